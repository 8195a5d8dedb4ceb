// The results report: one section of data.out for one calculated point.
#pragma once

#include "model/calc_state.h"
#include "records/layout.h"

namespace ph {

// The section of point s.j to `report`. In Trace mode `banners` is the
// console, which gets the three banners that frame the section.
void writeF(RecordDestination& report, const CalcState& s, RecordDestination* banners = nullptr);

}  // namespace ph
