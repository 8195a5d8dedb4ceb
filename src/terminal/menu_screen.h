// The main menu screen: title and input data on the console, the menu, and
// for a calculation the head of data.out.
#pragma once

#include "terminal/run_state.h"

namespace ph {

void menuScreen(Run& r);

}  // namespace ph
