// One-dimensional searches over a solution function: golden-section searches
// for the moment of an extremum, bisection for the moment a value is
// reached, and a march that brackets a value before bisecting.
//
// Bounds may be given in either order. eps is a relative tolerance. The
// searches return the argument, never the function value.
#pragma once

#include "driver/run_state.h"
#include "model/real_function.h"

namespace ph {

// The golden-section state: the current interval [p, q] and the two inner
// points of the last iteration.
struct GoldenSection {
  Real p = 0;
  Real q = 0;
  Real c1 = 0;
  Real c2 = 0;
  Real length = 0;  // q - p
};

enum class Extremum { kMaximum, kMinimum };

GoldenSection goldenStart(Real a, Real b);
// One iteration: both inner points are evaluated anew, no value is carried.
void goldenStep(GoldenSection& s, RealFunction f, Extremum which);
bool goldenDone(const GoldenSection& s, Real tol);
Real goldenResult(const GoldenSection& s);

Real goldmax(RealFunction f, Real a, Real b, Real eps);
Real goldmin(RealFunction f, Real a, Real b, Real eps);

// The argument in [min(a,b), max(a,b)] where f reaches y. Without a sign
// change between the ends it writes its two diagnostic lines to the
// console, waits for a key and returns the end whose value is nearer y.
// Each bisection step leaves its midpoint in r.arcMidpoint.
Real arc(Run& r, RealFunction f, Real a, Real b, Real y, Real eps);

// Marches from min(a,b) (h > 0) or max(a,b) (h < 0) in steps of h until f
// passes y, then bisects the bracket reaching back to the start. Stepping
// past the far end writes its diagnostic, waits for a key and returns the
// end of [min(a,b), max(a,b)] whose value is nearer y. h must not be 0.
Real arch(Run& r, RealFunction f, Real a, Real b, Real y, Real h, Real eps);

}  // namespace ph
