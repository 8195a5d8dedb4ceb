// The program's own calculation of the built-in parameter set, with the
// state of every point as its table was complete.
#pragma once

#include <vector>

#include "core/records.h"

namespace ph::accuracy {

// The surface stage and the volume stage, observed point by point. Throws
// std::runtime_error when a crossing search finds no bracket (where the
// program would stop for a key).
std::vector<CalcState> computedPoints();

}  // namespace ph::accuracy
