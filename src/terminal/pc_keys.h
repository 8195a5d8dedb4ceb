// The PC keyboard's codes as its direct console input delivers them: a
// character byte, or 0 followed by an extended (scan) code. The key decoder
// produces them and the test platform feeds them; the program's own key
// codes (core/keys.h) are built from these.
#pragma once

#include <cstdint>

namespace ph {

inline constexpr std::uint8_t kByteCtrlC = 3;
inline constexpr std::uint8_t kByteEnter = 13;
inline constexpr std::uint8_t kByteEsc = 27;

// A key code above this is an extended key: kExtendedKey + its scan code.
inline constexpr int kExtendedKey = 1000;

namespace scan {
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr std::uint8_t kInsert = 82, kDelete = 83, kShiftTab = 15;
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
inline constexpr std::uint8_t kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
}  // namespace scan

}  // namespace ph
