// The inverse problems of physics/solver.h for a case the numerical solver
// computes (temperature tables, latent or transformation heat, surface
// losses, or the solver asked for): the same questions, the same answers
// and refusals with the same nearest figures, without the exact field's
// shortcuts. A real material's field is neither linear in the flux nor
// similar in z/sqrt(a·to), so every figure is a root over whole solutions.
//
// What keeps that affordable, and every figure within its stated error:
// - Each search runs on quick solutions (the adaptive level alone, about a
//   fifth of a full solution's work, good to a few parts in 10^4), from the
//   constant properties' answer to the same request.
// - It ends with Newton steps on full solutions, with the slope of the
//   quick ones: that slope is right to about 10^-3, so each full step gains
//   about three digits, and one or two bring the residual to a twentieth of
//   the full solution's own stated error. A full solution is not smooth in
//   the figure to better than its error (its adaptive steps change with
//   it), so the steps use no secant of full solutions.
// - Every reported figure is of a full solution; the found case's is the
//   one its own run then takes (numerical::bodyOf).
#pragma once

#include "physics/case.h"
#include "physics/solver.h"

namespace ph::solver {

// solve() for a case with Case::numerical(); the result carries its
// NumericalStatement.
SolveResult solveNumerically(const SolveRequest& r);

// windowCell() for such a base: the cell's figures from one full solution,
// with its estimated error. A cell whose surface passes the limit is
// outside the window's process and is held to ten times the tolerance
// only: latent heat refines at first order, and holding such a cell to
// 1e-4 costs some twenty times a cell within the limit (a melting cell
// meets 1e-3 at the first check, 1e-4 three halvings later). Its own
// estimate says what it holds.
// `melts`: the cell is expected to pass the limit (its steps are chosen for
// the looser tolerance from the start).
WindowCell numericalWindowCell(const WindowRequest& r, double pulseMs, double powerDensity, bool melts = false);

// The tolerances the cells of such a base are solved to, within the limit
// and past it.
double numericalTolerance(const Case& c);
double pastLimitTolerance(const Case& c);

}  // namespace ph::solver
