#include "model/searches.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

// Two separate single-precision weights; their sum is not exactly 1.
constexpr Real kFar = 0.618f;
constexpr Real kNear = 0.382f;

// A sign test on the product formed in double, so that two tiny values of
// the same sign never multiply to 0.
bool sameSign(Real u, Real w) {
  return static_cast<double>(u) * w > 0.0;
}

// After a failed bracket: the end whose value is nearer the target, the
// lower one on a tie.
Real nearerEnd(Real lo, Real flo, Real hi, Real fhi, Real y) {
  const double dlo = std::fabs(static_cast<double>(flo) - y);
  const double dhi = std::fabs(static_cast<double>(fhi) - y);
  return dhi < dlo ? hi : lo;
}

}  // namespace

GoldenSection goldenStart(Real a, Real b) {
  GoldenSection s;
  s.p = std::min(a, b);
  s.q = std::max(a, b);
  s.c1 = s.p;
  s.c2 = s.q;
  s.length = single(static_cast<double>(s.q) - s.p);
  return s;
}

void goldenStep(GoldenSection& s, RealFunction f, Extremum which) {
  s.c1 = single(static_cast<double>(kFar) * s.p + static_cast<double>(kNear) * s.q);
  s.c2 = single(static_cast<double>(kNear) * s.p + static_cast<double>(kFar) * s.q);
  const Real f1 = f(s.c1);
  const Real f2 = f(s.c2);
  // On equal values the maximum keeps the upper part, the minimum the lower.
  const bool keepUpper = which == Extremum::kMaximum ? f1 <= f2 : f1 > f2;
  if (keepUpper) {
    s.p = s.c1;
  } else {
    s.q = s.c2;
  }
  s.length = single(static_cast<double>(s.q) - s.p);
}

bool goldenDone(const GoldenSection& s, Real tol) {
  return !(s.length > tol);
}

Real goldenResult(const GoldenSection& s) {
  return single((static_cast<double>(s.c1) + s.c2) / 2.0);
}

namespace {

Real golden(RealFunction f, Real a, Real b, Real eps, Extremum which) {
  GoldenSection s = goldenStart(a, b);
  const Real tol = single(static_cast<double>(eps) * s.length);
  while (!goldenDone(s, tol)) goldenStep(s, f, which);
  return goldenResult(s);
}

}  // namespace

Real goldmax(RealFunction f, Real a, Real b, Real eps) {
  return golden(f, a, b, eps, Extremum::kMaximum);
}

Real goldmin(RealFunction f, Real a, Real b, Real eps) {
  return golden(f, a, b, eps, Extremum::kMinimum);
}

void bisectionStep(Bisection& s, RealFunction f, Real y) {
  s.h = single(static_cast<double>(s.h) / 2.0);
  s.m = single(static_cast<double>(s.a) + s.h);
  s.fm = single(static_cast<double>(f(s.m)) - y);
  // The half that keeps the sign change; its upper end is a + h.
  if (sameSign(s.fa, s.fm)) {
    s.a = s.m;
    s.fa = s.fm;
  }
}

bool bisectionDone(const Bisection& s) {
  return std::fabs(s.fm) <= s.tolf || std::fabs(s.h) <= s.tolx;
}

Root arc(RealFunction f, Real a, Real b, Real y, Real eps, Real lastMidpoint) {
  const Real lo = std::min(a, b);
  const Real hi = std::max(a, b);
  Bisection s;
  s.a = lo;
  s.fa = single(static_cast<double>(f(lo)) - y);
  const Real fb = single(static_cast<double>(f(hi)) - y);
  s.tolf = single(static_cast<double>(eps) * std::max(std::fabs(s.fa), std::fabs(fb)));
  s.h = single(static_cast<double>(hi) - lo);
  s.tolx = single(static_cast<double>(0.1f) * eps * s.h);

  if (std::fabs(s.fa) <= s.tolf) return {lo, lastMidpoint, {}};
  if (std::fabs(fb) <= s.tolf) return {hi, lastMidpoint, {}};

  if (sameSign(s.fa, fb)) {
    const Real flo = f(lo);
    const Real fhi = f(hi);
    return {nearerEnd(lo, flo, hi, fhi, y), lastMidpoint,
            BracketFailure{BracketFailure::Search::kBisection, lo, lastMidpoint, hi, flo, y, fhi}};
  }

  do {
    bisectionStep(s, f, y);
  } while (!bisectionDone(s));
  return {s.m, s.m, {}};
}

Root arch(RealFunction f, Real a, Real b, Real y, Real h, Real eps, Real lastMidpoint) {
  const Real a1 = std::min(a, b);
  const Real b1 = std::max(a, b);
  const Real s = h > 0 ? a1 : b1;
  const Real fa = single(static_cast<double>(f(s)) - y);
  Real m = s;  // the marching point
  for (;;) {
    // Stored in single precision, so the steps accumulate its rounding.
    m = single(static_cast<double>(m) + h);
    if ((h > 0 && m > b1) || (h < 0 && m < a1)) break;
    const Real fm = single(static_cast<double>(f(m)) - y);
    // The bracket reaches back to the start, which never moves.
    if (!sameSign(fa, fm)) return arc(f, s, m, y, eps, lastMidpoint);
  }
  return {nearerEnd(a1, f(a1), b1, f(b1), y), lastMidpoint,
          BracketFailure{BracketFailure::Search::kMarch, a1, m, b1, f(s), y, f(m)}};
}

}  // namespace ph
