// Reference values of 1-D conduction for the physics tests, computed apart
// from the code under test: in 50-digit arithmetic (Boost.Multiprecision),
// from the step response alone (the one closed form taken as known: the
// half-space's 2·sqrt(a·τ)·ierfc(z/(2·sqrt(a·τ)))/k), the plate's as its
// image series summed until its terms fall below 1e-40, every other
// response by finite differences or by quadrature of it. Slow; for tests.
#pragma once

#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cmath>
#include <functional>

namespace ph::physics::oracle {

using Real = boost::multiprecision::cpp_bin_float_50;

// i^n erfc(x) for n = 0...3 by the upward recurrence (whose cancellation
// 50 digits absorb for the arguments used here).
inline Real repeatedErfc(int n, const Real& x) {
  const Real pi = boost::math::constants::pi<Real>();
  Real below = 2 / sqrt(pi) * exp(-x * x);  // i^-1
  Real value = boost::math::erfc(x);        // i^0
  for (int m = 1; m <= n; ++m) {
    const Real next = (below - 2 * x * value) / (2 * m);
    below = value;
    value = next;
  }
  return value;
}

struct Body {
  double a = 0, k = 0;
  double L = 0;  // 0: a half-space
};

// The rise per unit flux switched on at 0 (the step) and per unit flux rising
// 1 W/m² per s (the ramp) at depth z and lag tau.
inline Real stepResponse(const Body& b, const Real& z, const Real& tau) {
  if (tau <= 0) return 0;
  const Real a = b.a, k = b.k;
  const Real w = sqrt(a * tau);
  const auto term = [&](const Real& depth) { return 2 * w * repeatedErfc(1, depth / (2 * w)) / k; };
  if (b.L == 0) return term(z);
  const Real L = b.L;
  Real sum = term(z);
  for (int n = 1; n < 100000; ++n) {
    const Real t = term(2 * n * L - z) + term(2 * n * L + z);
    sum += t;
    if (t < sum * Real(1e-40)) break;
  }
  return sum;
}

inline Real rampResponse(const Body& b, const Real& z, const Real& tau) {
  if (tau <= 0) return 0;
  const Real a = b.a, k = b.k;
  const Real w = sqrt(a * tau);
  const auto term = [&](const Real& depth) { return 8 * tau * w * repeatedErfc(3, depth / (2 * w)) / k; };
  if (b.L == 0) return term(z);
  const Real L = b.L;
  Real sum = term(z);
  for (int n = 1; n < 100000; ++n) {
    const Real t = term(2 * n * L - z) + term(2 * n * L + z);
    sum += t;
    if (t < sum * Real(1e-40)) break;
  }
  return sum;
}

using Response = std::function<Real(const Real& z, const Real& tau)>;

// The m-th derivative in τ (m = 0...3) by central differences; their
// truncation errors (h/τ)² and rounding errors 1e-50/(h/τ)^m stay below
// 1e-19.
inline Real timeDerivative(const Response& f, const Real& z, const Real& tau, int m) {
  const Real h = tau * Real(1e-10);
  switch (m) {
    case 0: return f(z, tau);
    case 1: return (f(z, tau + h) - f(z, tau - h)) / (2 * h);
    case 2: return (f(z, tau + h) - 2 * f(z, tau) + f(z, tau - h)) / (h * h);
    default:
      return (f(z, tau + 2 * h) - 2 * f(z, tau + h) + 2 * f(z, tau - h) - f(z, tau - 2 * h)) / (2 * h * h * h);
  }
}

// ∂/∂z of the m-th derivative in τ, in steps of 1e-10 of the depth the
// heat has reached; one-sided at the faces (z = 0, z = L), of fourth order
// there so that a gradient that vanishes at a face comes out as 1e-40 of
// its size, not 1e-20.
inline Real depthDerivative(const Response& f, const Body& b, const Real& z, const Real& tau, int m) {
  const Real h = Real(1e-10) * sqrt(Real(b.a) * tau);
  const auto g = [&](const Real& zz) { return timeDerivative(f, zz, tau, m); };
  const auto oneSided = [&](const Real& dz) {
    return (-25 * g(z) + 48 * g(z + dz) - 36 * g(z + 2 * dz) + 16 * g(z + 3 * dz) - 3 * g(z + 4 * dz)) / (12 * dz);
  };
  if (z <= 0) return oneSided(h);
  if (b.L > 0 && z >= b.L) return oneSided(-h);
  return (g(z + h) - g(z - h)) / (2 * h);
}

// The field per unit flux of a linear piece from `from` at 0 to `to` at
// `span`, `tau` after its start: Duhamel's integral of the flux's
// derivative against the step response, its steps and its ramp written
// out, in 50 digits so that nothing is lost to cancellation.
struct PieceValues {
  Real rise, rate, gradient;
};
inline PieceValues piece(const Body& b, double from, double to, double span, const Real& z, const Real& tau) {
  const Response step = [&](const Real& zz, const Real& t) { return stepResponse(b, zz, t); };
  const Response ramp = [&](const Real& zz, const Real& t) { return rampResponse(b, zz, t); };
  const Real slope = (Real(to) - Real(from)) / Real(span);
  const auto field = [&](const Response& s, const Response& r) {
    return [&, s, r](const Real& zz, const Real& t) {
      Real v = from * s(zz, t) + slope * r(zz, t);
      if (t > span) v -= to * s(zz, t - span) + slope * r(zz, t - span);
      return v;
    };
  };
  const Response rise = field(step, ramp);
  return {rise(z, tau), timeDerivative(rise, z, tau, 1), depthDerivative(rise, b, z, tau, 0)};
}

}  // namespace ph::physics::oracle
