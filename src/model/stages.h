// The two calculation stages: the surface point from closed forms, then the
// depth points by searches over the solution functions. Each tells the
// observer what it finds and stops when the observer says so.
#pragma once

#include "model/calc_observer.h"
#include "model/calc_state.h"

namespace ph {

Proceed surface(CalcState& c, CalcObserver& observer);
Proceed volume(CalcState& c, CalcObserver& observer);

}  // namespace ph
