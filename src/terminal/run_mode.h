// What the menu can return, stored as uiState.menuChoice: the run mode of a
// calculation, or the two ways of leaving without one.
#pragma once

#include "model/calc_state.h"
#include "terminal/keys.h"

namespace ph {

inline constexpr Integer kCompute = 1;
inline constexpr Integer kTrace = 2;
inline constexpr Integer kExit = 3;
inline constexpr Integer kEsc = kKeyEsc;  // the menu left by Esc

}  // namespace ph
