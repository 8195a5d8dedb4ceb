#include "model/searches.h"

#include <algorithm>
#include <cmath>

#include "layout/layout.h"
#include "screen/keyboard.h"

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

Real arc(Run& r, RealFunction f, Real a, Real b, Real y, Real eps) {
  const Real lo = std::min(a, b);
  const Real hi = std::max(a, b);
  a = lo;
  b = hi;
  Real fa = single(static_cast<double>(f(a)) - y);
  Real fb = single(static_cast<double>(f(b)) - y);
  const Real tolf = single(static_cast<double>(eps) * std::max(std::fabs(fa), std::fabs(fb)));
  Real h = single(static_cast<double>(b) - a);
  const Real tolx = single(static_cast<double>(0.1f) * eps * h);

  if (std::fabs(fa) <= tolf) return a;
  if (std::fabs(fb) <= tolf) return b;

  if (sameSign(fa, fb)) {
    static const Layout kFailure(
        "/, 20X, \"arc:a =\", G10.3, 5X, \"c=\", G10.3, 5X, \"b =\", G10.3, /, "
        "20X, \"    fa=\", G10.3, 5X, \"y=\", G10.3, 5X, \"fb=\", G10.3, /");
    const Real flo = f(lo);
    const Real fhi = f(hi);
    writeRecords(r.console, kFailure, {lo, r.arcMidpoint, hi, flo, y, fhi});
    getKey(r);
    return nearerEnd(lo, flo, hi, fhi, y);
  }

  for (;;) {
    h = single(static_cast<double>(h) / 2.0);
    const Real m = single(static_cast<double>(a) + h);
    r.arcMidpoint = m;
    const Real fm = single(static_cast<double>(f(m)) - y);
    if (std::fabs(fm) <= tolf) return m;
    if (std::fabs(h) <= tolx) return m;
    if (sameSign(fa, fm)) {
      a = m;
      fa = fm;
    } else {
      b = m;
      fb = fm;
    }
  }
}

Real arch(Run& r, RealFunction f, Real a, Real b, Real y, Real h, Real eps) {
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
    if (!sameSign(fa, fm)) return arc(r, f, s, m, y, eps);
  }
  static const Layout kFailure(
      "/, 20X, \"arch:a1=\", G10.3, 5X, \"b=\", G10.3, 5X, \"b1=\", G10.3, /, "
      "20X, \"     fa=\", G10.3, 5X, \"y=\", G10.3, 5X, \"fb=\", G10.3, /");
  writeRecords(r.console, kFailure, {a1, m, b1, f(s), y, f(m)});
  getKey(r);
  return nearerEnd(a1, f(a1), b1, f(b1), y);
}

}  // namespace ph
