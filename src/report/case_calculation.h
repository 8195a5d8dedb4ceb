// A case calculated as Compute calculates it, without a screen: the points'
// states for the outputs, each point's section appended to the report as it
// is done. The header keeps the calculation's observer types out of sight,
// so that the outputs' record and the calculation's can be used side by side.
#pragma once

#include <vector>

#include "model/calc_state.h"
#include "physics/case.h"
#include "records/layout.h"

namespace ph {

// The state the calculation of `c` starts from, in `language`, as the report
// head shows it.
CalcState caseState(const Case& c, Language language);

// Calculates `state` (from caseState) to its end; appends each point's
// section to `report` when given. Returns every point's state at its end.
std::vector<CalcState> calculatePoints(const Case& c, CalcState& state, RecordDestination* report);

}  // namespace ph
