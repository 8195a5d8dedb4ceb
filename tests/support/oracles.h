// Oracles the tests hold the program's figures to, written apart from the
// program's own field: the textbook rise under a step of flux in extended
// precision, the peak at a depth found by scanning it, and the depth a peak
// temperature reaches found by bisecting that scan.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/case.h"

namespace ph::support {

using LD = long double;

inline double rel(double got, double want) {
  return std::fabs(got - want) / std::fabs(want);
}

// The rise at depth z of one flux step q0 switched on x seconds ago:
// 2·(q0/k)·sqrt(a·x)·ierfc(z/(2·sqrt(a·x))).
inline LD stepRise(LD q0, LD k, LD a, LD z, LD x) {
  if (x <= 0) return 0;
  const LD u = z / (2 * std::sqrt(a * x));
  const LD i = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u);
  return 2 * q0 / k * std::sqrt(a * x) * i;
}

// ... of the case's flux.
inline LD stepRise(const Case& c, LD z, LD x) {
  return stepRise(c.flux(), c.conductivity, c.diffusivity(), z, x);
}

// The peak temperature (°C) at depth z (m) under the case's pulse: the rise
// of the pulse scanned on a log grid of the time since its end, from well
// before the peak of the surface to well after the peak of the depth, and
// refined by golden sections around the highest sample.
inline LD scannedPeak(const Case& c, LD z) {
  const LD to = c.pulseSeconds(), c0 = z * z / (4 * (LD)c.diffusivity());
  const auto f = [&](LD logS) {
    const LD s = std::exp(logS);
    return stepRise(c, z, to + s) - stepRise(c, z, s);
  };
  LD best = -1, at = 0;
  for (LD u = std::log(std::min(to * 1e-9L, c0 * 1e-3L)); u < std::log(to * 1e3L + c0 * 10);
       u += 0.01L) {
    if (const LD v = f(u); v > best) {
      best = v;
      at = u;
    }
  }
  LD lo = at - 0.01L, hi = at + 0.01L;
  const LD g = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 0; i < 100; ++i) {
    const LD x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    if (f(x1) > f(x2)) {
      hi = x2;
    } else {
      lo = x1;
    }
  }
  return c.ambient + f(0.5L * (lo + hi));
}

// The depth (mm) whose scanned peak is `celsius`, by bisection in log depth
// between 1 nm and 1 m.
inline double scannedDepthOf(const Case& c, double celsius) {
  LD lo = std::log(1e-9L), hi = std::log(1.0L);
  for (int i = 0; i < 60; ++i) {
    const LD mid = 0.5L * (lo + hi);
    (scannedPeak(c, std::exp(mid)) > celsius ? lo : hi) = mid;
  }
  return (double)(std::exp(0.5L * (lo + hi)) * 1e3L);
}

}  // namespace ph::support
