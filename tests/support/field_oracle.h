// An oracle of the field that shares nothing with the program's: the
// textbook rise 2·(q0/k)·sqrt(a·t)·ierfc(z/(2·sqrt(a·t))) less the same from
// the end of the pulse, in extended precision; the peak of a point by a scan
// in the log of the time since the pulse and golden sections; every crossing
// by bisection in time; the depth a threshold reaches and the hardened depth
// by bisection in depth.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "physics/case.h"

namespace ph::support {

struct Oracle {
  using LD = long double;
  LD a, k, q, to, To;

  explicit Oracle(const Case& c)
      : a(c.diffusivity()), k(c.conductivity), q(c.flux()), to(c.pulseSeconds()), To(c.ambient) {}

  LD step(LD z, LD t) const {
    if (t <= 0) return 0;
    const LD u = z / (2 * std::sqrt(a * t));
    const LD ierfc = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u);
    return 2 * q / k * std::sqrt(a * t) * ierfc;
  }
  LD celsius(LD z, LD t) const { return To + step(z, t) - step(z, t - to); }

  struct Peak {
    LD t, celsius;
  };
  Peak peak(LD z) const {
    if (z == 0) return {to, celsius(0, to)};
    const auto f = [&](LD u) { return celsius(z, to + std::exp(u)); };
    LD best = -1e30L, at = 0;
    for (LD u = std::log(to * 1e-12L); u < std::log(to * 1e3L); u += 0.01L) {
      const LD v = f(u);
      if (v > best) {
        best = v;
        at = u;
      }
    }
    LD lo = at - 0.01L, hi = at + 0.01L;
    const LD g = (std::sqrt(5.0L) - 1) / 2;
    for (int i = 0; i < 120; ++i) {
      const LD x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
      (f(x1) > f(x2) ? hi : lo) = f(x1) > f(x2) ? x2 : x1;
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

}  // namespace ph::support
