// The screen and run-mode record of the interactive run: the colour table,
// the saved attribute, the last key and the menu's choice. Fields in their
// fixed order, INTEGER = 32-bit signed.
#pragma once

#include "model/calc_state.h"

namespace ph {

struct UiState {
  Array1<Integer, 11> colours;  // colour 1 ... colour 11
  Integer savedAttribute = 0;
  Integer lastKey = 0;
  Integer menuChoice = 0;  // terminal/run_mode.h: 1 Compute, 2 Trace, 3 Exit, 27 Esc
};

}  // namespace ph
