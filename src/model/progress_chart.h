// The progress chart of a Compute run: one bar per point, its height in
// proportion to the point's maximum temperature, the point number under it
// and the rounded maximum on top.
#pragma once

#include "driver/run_state.h"

namespace ph {

// The integer nearest to x, halves away from zero.
Integer nearest(double x);

// Bar of point j (2 .. 16) with maximum temperature tm (at most Tmax).
void showPointBar(Run& r, Integer j, Real tm);

}  // namespace ph
