// The oracle the tests hold the program's figures to, written apart from the
// program's own field and sharing nothing with it: the textbook rise under a
// step of flux, 2·(q0/k)·sqrt(a·t)·ierfc(z/(2·sqrt(a·t))), less the same from
// the end of the pulse, in extended precision; the peak of a point by a scan
// in the log of the time since the pulse and golden sections; every crossing
// by bisection in time; the depth a peak temperature reaches and the
// hardened depth by bisection in depth. Slow on purpose: brute force is what
// makes it independent.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "physics/case.h"

namespace ph::support {

using LD = long double;

inline double rel(double got, double want) {
  return std::fabs(got - want) / std::fabs(want);
}

// The rise at depth z of one flux step q0 switched on x seconds ago.
inline LD stepRise(LD q0, LD k, LD a, LD z, LD x) {
  if (x <= 0) return 0;
  const LD u = z / (2 * std::sqrt(a * x));
  const LD ierfc = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u);
  return 2 * q0 / k * std::sqrt(a * x) * ierfc;
}

// ... of the case's flux.
inline LD stepRise(const Case& c, LD z, LD x) {
  return stepRise(c.flux(), c.conductivity, c.diffusivity(), z, x);
}

struct Oracle {
  LD a, k, q, to, To;

  explicit Oracle(const Case& c)
      : a(c.diffusivity()), k(c.conductivity), q(c.flux()), to(c.pulseSeconds()), To(c.ambient) {}

  LD step(LD z, LD t) const { return stepRise(q, k, a, z, t); }
  LD celsius(LD z, LD t) const { return To + step(z, t) - step(z, t - to); }

  struct Peak {
    LD t, celsius;
  };
  // The surface peaks at the end of the pulse. Below it the rise is scanned
  // on a log grid of the time since the pulse's end, from well before the
  // surface's peak and the depth's own time scale z²/(4a) to well after
  // both, and refined by golden sections around the highest sample.
  Peak peak(LD z) const {
    if (z == 0) return {to, celsius(0, to)};
    const LD own = z * z / (4 * a);
    const auto f = [&](LD u) { return celsius(z, to + std::exp(u)); };
    LD best = -1e30L, at = 0;
    for (LD u = std::log(std::min(to * 1e-12L, own * 1e-3L)); u < std::log(to * 1e3L + own * 10); u += 0.01L) {
      if (const LD v = f(u); v > best) {
        best = v;
        at = u;
      }
    }
    LD lo = at - 0.01L, hi = at + 0.01L;
    const LD g = (std::sqrt(5.0L) - 1) / 2;
    for (int i = 0; i < 120; ++i) {
      const LD x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
      if (f(x1) > f(x2)) {
        hi = x2;
      } else {
        lo = x1;
      }
    }
    const LD u = 0.5L * (lo + hi);
    return {to + std::exp(u), f(u)};
  }

  // The moment after the peak when the point falls to `level`.
  LD coolingTo(LD z, const Peak& p, LD level) const {
    LD lo = p.t, span = to * 1e-6L;
    while (celsius(z, p.t + span) > level) span *= 2;
    LD hi = p.t + span;
    for (int i = 0; i < 200; ++i) (celsius(z, 0.5L * (lo + hi)) > level ? lo : hi) = 0.5L * (lo + hi);
    return 0.5L * (lo + hi);
  }
  LD heatingTo(LD z, const Peak& p, LD level) const {
    LD lo = 0, hi = p.t;
    for (int i = 0; i < 200; ++i) (celsius(z, 0.5L * (lo + hi)) < level ? lo : hi) = 0.5L * (lo + hi);
    return 0.5L * (lo + hi);
  }

  // The mean rate from min(800 °C, peak) down to 500 °C.
  LD meanRate(LD z) const {
    const Peak p = peak(z);
    const LD from = std::min<LD>(800, p.celsius);
    const LD start = p.celsius > 800 ? coolingTo(z, p, 800) : p.t;
    return (from - 500) / (coolingTo(z, p, 500) - start);
  }
  LD timeAbove(LD z, LD level) const {
    const Peak p = peak(z);
    if (!(p.celsius > level)) return 0;
    return coolingTo(z, p, level) - heatingTo(z, p, level);
  }
  // The depth (m) whose peak is `level`, for a level the surface passes.
  LD thresholdDepth(LD level) const {
    LD lo = 0, hi = 2 * std::sqrt(a * to);
    while (peak(hi).celsius > level) hi *= 2;
    for (int i = 0; i < 70; ++i) (peak(0.5L * (lo + hi)).celsius > level ? lo : hi) = 0.5L * (lo + hi);
    return 0.5L * (lo + hi);
  }
  // The deepest point that passes: bisection between the surface (passing)
  // and the threshold's depth (failing).
  LD hardenedDepth(LD level, std::optional<LD> rate, std::optional<LD> minAbove) const {
    const auto passes = [&](LD z) {
      return (!rate || meanRate(z) >= *rate) && (!minAbove || timeAbove(z, level) >= *minAbove);
    };
    LD lo = 0, hi = thresholdDepth(level);
    for (int i = 0; i < 48; ++i) (passes(0.5L * (lo + hi)) ? lo : hi) = 0.5L * (lo + hi);
    return 0.5L * (lo + hi);
  }
};

// The peak temperature (°C) at depth z (m) under the case's pulse.
inline LD scannedPeak(const Case& c, LD z) {
  return Oracle(c).peak(z).celsius;
}

// The depth (mm) whose peak is `celsius`.
inline double scannedDepthOf(const Case& c, double celsius) {
  return static_cast<double>(Oracle(c).thresholdDepth(celsius) * 1e3L);
}

}  // namespace ph::support
