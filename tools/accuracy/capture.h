// The program's own calculation of a case, with the state of every point as
// its table was complete.
#pragma once

#include <vector>

#include "model/calc_state.h"
#include "physics/case.h"

namespace ph::accuracy {

// The surface stage and the volume stage, observed point by point. Throws
// std::runtime_error when a crossing search finds no bracket (where the
// program would stop for a key).
std::vector<CalcState> computedPoints();
// The same for any case, as the program computes it: the built-in case by
// the original method, an entered one exactly.
std::vector<CalcState> computedPoints(const Case& c);

}  // namespace ph::accuracy
