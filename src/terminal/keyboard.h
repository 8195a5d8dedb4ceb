// Keyboard input and console stream control.
#pragma once

#include <cstdint>

#include "records/console_stream.h"
#include "terminal/keys.h"
#include "terminal/screen.h"

namespace ph {

std::uint8_t readKeyRaw(Screen& r);
// A character code 1-255 (never 3), or 1000 + the PC extended key code.
Integer getKey(Screen& r);
// Restores the screen colour, writes the stop message and ends the run with
// status 0 (by throwing RunEnded, which main turns into the exit).
[[noreturn]] void abortRun(Screen& r);
void streamGoto(Screen& r, Integer row, Integer col);
void setStreamColour(Screen& r, Integer attr);
void beep(Screen& r);

// The same three, with their control records sent to `console` instead of
// the run's own stream; the cells and the cursor are still the run's. Lets a
// caller see the exact bytes (a stream over a sink that also forwards them).
void streamGoto(Screen& r, ConsoleStream& console, Integer row, Integer col);
void setStreamColour(Screen& r, ConsoleStream& console, Integer attr);
void beep(Screen& r, ConsoleStream& console);

}  // namespace ph
