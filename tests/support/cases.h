// The cases and the random draws the tests and benchmarks share. Each named
// case keeps the exact values the tests written against it depend on: a
// case that differs in any figure is a case of its own, not a variant.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "physics/case.h"

namespace ph::support {

// A seeded xorshift64 generator: the same seed gives the same cases on every
// machine and standard library, which std::uniform_real_distribution does not
// promise.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : seed_(seed) {}

  // Uniform in [0, 1), 53 bits.
  double uniform() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    return (seed_ >> 11) * (1.0 / 9007199254740992.0);
  }
  // Uniform in the logarithm between lo and hi: decades drawn alike.
  double logUniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }

 private:
  std::uint64_t seed_;
};

// A made-up material drawn over decades of density, heat capacity and
// conductivity.
inline Case randomMaterial(Draws& draw) {
  Case c;
  c.builtIn = false;
  c.density = draw.logUniform(1000, 20000);
  c.heatCapacity = draw.logUniform(100, 2000);
  c.conductivity = draw.logUniform(1, 400);
  return c;
}

// Such a material heated by a pulse of 1 µs to 10 s, from an ambient
// temperature of -50 to 450 °C to a surface 50 to 5000 K above it.
inline Case randomPulse(Draws& draw) {
  Case c = randomMaterial(draw);
  c.pulseMs = draw.logUniform(1e-3, 1e4);
  c.ambient = -50 + 500 * draw.uniform();
  c.surfaceMax = c.ambient + draw.logUniform(50, 5000);
  return c;
}

// The built-in material with the flux that brings its surface 2000 K up at
// the end of a 1 ms pulse, given as a power density: computed exactly.
inline Case builtInPhysical() {
  Case c;
  c.builtIn = false;
  c.powerDensity = 2000.0 * std::sqrt(7800.0 * 500.0 * 16.7 * std::numbers::pi / 1e-3) / 2.0 / 1e4;
  return c;
}

// A carbon steel with its transformation and melting temperatures as
// thresholds, the pulse and flux left as a case has them by default.
inline Case c45() {
  Case c;
  c.builtIn = false;
  c.material = "c45";
  c.density = 7850;
  c.heatCapacity = 470;
  c.conductivity = 45;
  c.melting = 1480;
  c.ac1 = 725;
  c.ac3 = 780;
  c.thresholds = {{"Ac1", 725}, {"Ac3", 780}, {"melt", 1480}};
  return c;
}

// That steel hardened by a 5 ms pulse to 1400 °C, 1 mm deep, with its
// critical cooling rate.
inline Case c45Hardening() {
  Case c = c45();
  c.criticalCoolingRate = 500;
  c.pulseMs = 5;
  c.surfaceMax = 1400;
  c.depthMm = 1.0;
  return c;
}

// A carbon steel of other handbook figures, no thresholds: a 5 ms pulse to
// 1300 °C from 20 °C, the ladder and the depths left to the test.
inline Case c45Pulse() {
  Case c;
  c.builtIn = false;
  c.material = "c45";
  c.density = 7850;
  c.heatCapacity = 480;
  c.conductivity = 49.8;
  c.pulseMs = 5;
  c.surfaceMax = 1300;
  return c;
}

// The built-in material to 2500 °C with the levels 25, 30, ...: 495 levels
// below the surface maximum, 991 rows in the surface's table, 5 points.
inline Case rows991() {
  Case c;
  c.builtIn = false;
  c.surfaceMax = 2500;
  c.firstLevel = 25;
  c.levelStep = 5;
  c.points = 5;
  return c;
}

}  // namespace ph::support
