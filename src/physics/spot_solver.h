// --solve and the process window for a spot's case. The rise is linear in
// the beam's power, so for a fixed pulse or speed the power is a division
// by the peak a watt gives; a pulse (standing still) or a speed (scanning)
// for a fixed power is a bisection, the peak at the target depth growing
// with the pulse and falling with the speed. A finite spot has a steady
// state: past it no pulse is long and no speed slow enough, and the steady
// temperature at the target depth is the nearest figure.
#pragma once

#include "physics/solver.h"

namespace ph::solver {

// solve() for a request whose base has a beam.
SolveResult solveSpot(const SolveRequest& q);

// A process window's cell of a spot: the power (W) by the pulse (ms, the
// beam standing still) or by the speed (mm/s, scanning). The cell's
// pulseMs holds the pulse or the speed, its powerDensity the power.
WindowCell spotWindowCell(const WindowRequest& q, double pulseOrSpeed, double powerW);

}  // namespace ph::solver
