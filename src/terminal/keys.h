// Key codes as getKey returns them: a character code 1-255, or
// kExtendedKey + the PC scan code of a key without a character.
#pragma once

#include "model/calc_state.h"
#include "terminal/pc_keys.h"

namespace ph {

inline constexpr Integer kKeyCtrlC = kByteCtrlC;  // never returned: it ends the run
inline constexpr Integer kKeyEnter = kByteEnter;
inline constexpr Integer kKeyEsc = kByteEsc;
inline constexpr Integer kKeyUp = kExtendedKey + scan::kUp;
inline constexpr Integer kKeyDown = kExtendedKey + scan::kDown;
inline constexpr Integer kKeyPgUp = kExtendedKey + scan::kPgUp;
inline constexpr Integer kKeyPgDn = kExtendedKey + scan::kPgDn;

}  // namespace ph
