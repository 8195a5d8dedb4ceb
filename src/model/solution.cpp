#include "model/solution.h"

#include <cmath>
#include <limits>

// Single precision (single()) where a value is stored under its name;
// everything in between is carried in double.
namespace ph {

namespace {

// p^16 as the real power std::pow(p, 16.0) gives it. Four squarings with the
// x87's 64-bit mantissa, rounded once to double, give the same float result
// of erfcp for every argument below its cut-off (checked one by one over all
// of them); squaring in double does not (five arguments differ). Elsewhere
// the power stays.
double power16(double p) {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    const long double p2 = static_cast<long double>(p) * p;
    const long double p4 = p2 * p2;
    const long double p8 = p4 * p4;
    return static_cast<double>(p8 * p8);
  } else {
    return std::pow(p, static_cast<double>(16.0f));
  }
}

}  // namespace

Real erfcp(Real x) {
  if (x >= 5.0f) return 0.0f;
  const double xd = x;
  // Coefficients times 1e5, as the approximation is written; 4228.2 is the
  // program's own value of the second coefficient.
  const double s =
      ((((((4.30638f * xd + 27.65672f) * xd + 15.20143f) * xd + 927.05272f) * xd + 4228.2f) * xd +
        7052.30784f) *
       xd);
  const double p = 1.0 + static_cast<double>(0.00001f) * s;
  return single(1.0 / power16(p));
}

Real ierfc(Real x) {
  if (x >= 3.465f) return 0.0f;
  const double xd = x;
  const Real e = erfcp(x);
  return single(std::exp(-(xd * xd)) * static_cast<double>(0.5641896f) - xd * e);
}

Real tfun(Real tau, Real x0) {
  if (tau <= 0.0f) return 0.0f;
  const Real s = single(std::sqrt(static_cast<double>(tau)));
  const Real i1 = ierfc(single(1.0 / s));
  if (tau <= x0) return single(static_cast<double>(s) * i1);
  // The difference stays in double here: only its root is stored.
  const Real s2 = single(std::sqrt(static_cast<double>(tau) - x0));
  const Real i2 = ierfc(single(1.0 / s2));
  return single(static_cast<double>(s) * i1 - static_cast<double>(s2) * i2);
}

Real vfun(Real tau, Real x0) {
  if (tau <= 0.0f) return 0.0f;
  const double td = tau;
  const double on = std::exp(-1.0 / td) / std::sqrt(td);
  if (tau <= x0) return single(on);
  const double d = single(td - x0);
  return single(on - std::exp(-1.0 / d) / std::sqrt(d));
}

Real gfun(Real tau, Real x0) {
  if (tau <= 0.0f) return 0.0f;
  const Real e1 = erfcp(single(1.0 / std::sqrt(static_cast<double>(tau))));
  if (tau <= x0) return single(-static_cast<double>(e1));
  const double d = single(static_cast<double>(tau) - x0);
  const Real e2 = erfcp(single(1.0 / std::sqrt(d)));
  return single(-static_cast<double>(e1) + e2);
}

}  // namespace ph
