// What the text-screen library works on: the platform it draws on and reads
// keys from, the console stream, the screen and run-mode record (colour
// table, saved attribute, last key, menu choice) and the few values the
// library keeps between its own calls. It knows nothing of the calculation.
#pragma once

#include "records/console_stream.h"
#include "terminal/platform.h"
#include "terminal/ui_state.h"

namespace ph {

struct Screen {
  explicit Screen(Platform& p) : platform(p), console(p.console()) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Platform& platform;
  ConsoleStream console;
  UiState uiState{};

  int savedRow = 0;  // save slot of saveCursor, device (0-based) row
  int savedCol = 0;
  Integer loopRate = 0;  // set by the first delayMs
};

}  // namespace ph
