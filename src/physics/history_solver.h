// --solve and the process window for a case of a power history (a train, a
// shaped pulse, a plate). The field is still linear in the flux, so for a
// fixed pulse the power density is a division by the peak a unit flux
// gives; everything else that the half-space's scaling laws give the single
// pulse in closed form (the pulse for a power density, the nearest figures
// within the surface limit) is a bisection here, each step a scan of the
// history at one depth. A train's pulse is at most its period; a schedule
// is the pulse, so only its power density can be found.
#pragma once

#include "physics/solver.h"

namespace ph::solver {

// solve() for a request whose base is a train, a schedule or a plate.
SolveResult solveHistory(const SolveRequest& q);

// windowCell() for such a request.
WindowCell historyWindowCell(const WindowRequest& q, double pulseMs, double powerDensity);

// The longest pulse a history's base case takes, ms: its period for a
// train, 10000 ms (the pulse's range) otherwise.
double longestPulseMs(const Case& base);

}  // namespace ph::solver
