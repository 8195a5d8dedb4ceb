// One-dimensional searches over a solution function: golden-section searches
// for the moment of an extremum, bisection for the moment a value is
// reached, and a march that brackets a value before bisecting.
//
// Bounds may be given in either order. eps is a relative tolerance. The
// searches return the argument, never the function value.
#pragma once

#include <optional>

#include "model/calc_observer.h"
#include "model/calc_state.h"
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

// Bisection for the argument where f reaches y, on a bracket whose ends
// have f - y of opposite signs. The bracket is [a, a + h]: its lower end and
// its length are all a step needs.
struct Bisection {
  Real a = 0;
  Real fa = 0;  // f(a) - y
  Real h = 0;   // length of the bracket
  Real m = 0;   // the last midpoint
  Real fm = 0;  // f(m) - y
  Real tolf = 0;
  Real tolx = 0;
};

// One halving: the new midpoint is evaluated and becomes one end.
void bisectionStep(Bisection& s, RealFunction f, Real y);
// Stops on a small enough value or bracket; the answer is then s.m.
bool bisectionDone(const Bisection& s);

// What a root search hands back: the argument, and when the ends did not
// bracket y the figures of that failure (the argument is then the end whose
// value is nearer y). midpoint is the last bisection midpoint, or the one
// passed in when no step was taken: a later failure shows it.
struct Root {
  Real x = 0;
  Real midpoint = 0;
  std::optional<BracketFailure> failure;
};

// The argument in [min(a,b), max(a,b)] where f reaches y. lastMidpoint is
// the caller's memory of the previous search's last midpoint, which a
// failure reports as its middle figure.
Root arc(RealFunction f, Real a, Real b, Real y, Real eps, Real lastMidpoint);

// Marches from min(a,b) (h > 0) or max(a,b) (h < 0) in steps of h until f
// passes y, then bisects the bracket reaching back to the start. Stepping
// past the far end is a failure. h must not be 0.
Root arch(RealFunction f, Real a, Real b, Real y, Real h, Real eps, Real lastMidpoint);

}  // namespace ph
