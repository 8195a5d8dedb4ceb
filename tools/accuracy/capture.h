// The program's own calculation of the built-in parameter set, run on the
// in-memory platform in Compute mode, with the state of every point as its
// report section was written.
#pragma once

#include <vector>

#include "core/records.h"

namespace ph::accuracy {

// The surface stage and the volume stage, as the run sequence calls them
// after Compute is chosen; data.out goes to a scratch folder that is removed
// afterwards. Throws std::runtime_error when a search stops for a key.
std::vector<CalcState> computedPoints();

}  // namespace ph::accuracy
