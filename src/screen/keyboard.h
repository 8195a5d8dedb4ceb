// Keyboard input and console stream control.
#pragma once

#include <cstdint>

#include "layout/console_stream.h"
#include "driver/run_state.h"

namespace ph {

std::uint8_t readKeyRaw(Run& r);
// A character code 1-255 (never 3), or 1000 + the PC extended key code.
Integer getKey(Run& r);
// Restores the screen colour, writes the stop message and ends the run with
// status 0 (by throwing RunEnded, which main turns into the exit).
[[noreturn]] void abortRun(Run& r);
void streamGoto(Run& r, Integer row, Integer col);
void setStreamColour(Run& r, Integer attr);
void beep(Run& r);

// The same three, with their control records sent to `console` instead of
// the run's own stream; the cells and the cursor are still the run's. Lets a
// caller see the exact bytes (a stream over a sink that also forwards them).
void streamGoto(Run& r, ConsoleStream& console, Integer row, Integer col);
void setStreamColour(Run& r, ConsoleStream& console, Integer attr);
void beep(Run& r, ConsoleStream& console);

inline constexpr Integer kKeyUp = 1072;
inline constexpr Integer kKeyDown = 1080;
inline constexpr Integer kKeyPgUp = 1073;
inline constexpr Integer kKeyPgDn = 1081;
inline constexpr Integer kKeyEnter = 13;
inline constexpr Integer kKeyEsc = 27;

}  // namespace ph
