// --solve and the window of a train, held to the superposed closed form of
// its flux steps, written here apart from the code: the flux found for a
// pulse brings the global peak at the target depth to the threshold, the
// pulse found for a power density likewise, and past the surface limit the
// highest power density within it heats the surface to the limit exactly.
#include "physics/history_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/history_case.h"
#include "physics/materials.h"

namespace ph::solver {
namespace {

using LD = long double;

Case c45Train() {
  Case c;
  const Material* m = findMaterial("c45");
  c.material = m->name;
  c.density = m->density;
  c.heatCapacity = m->heatCapacity;
  c.conductivity = m->conductivity;
  c.melting = m->melting;
  c.ac3 = m->ac3;
  c.criticalCoolingRate = m->criticalCoolingRate;
  c.thresholds = {{"Ac3", *m->ac3}};
  c.builtIn = false;
  c.pulses = 10;
  c.periodMs = 100;
  return c;
}

// The train's rise per W/m² at depth z: the sum of its steps.
LD risePerFlux(const Case& c, LD pulse, LD z, LD t) {
  const LD a = c.diffusivity(), k = c.conductivity;
  const auto step = [&](LD s) -> LD {
    if (s <= 0) return 0;
    const LD u = z / (2 * std::sqrt(a * s));
    return 2 / k * std::sqrt(a * s) * (std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u));
  };
  LD sum = 0;
  for (int n = 0; n < c.pulses; ++n) {
    const LD start = n * *c.periodMs * 1e-3L;
    sum += step(t - start) - step(t - start - pulse);
  }
  return sum;
}

// The global peak per W/m²: the last pulse's is the train's highest (each
// pulse adds a response nowhere negative to the previous one's field); a
// scan after its end in the log of the time, refined by golden sections.
LD peakPerFlux(const Case& c, LD pulse, LD z) {
  const LD end = (c.pulses - 1) * *c.periodMs * 1e-3L + pulse;
  if (z == 0) return risePerFlux(c, pulse, 0, end);
  LD best = 0, at = 0;
  for (int i = 0; i <= 2000; ++i) {
    const LD u = std::log(1e-9L) + (std::log(0.2L) - std::log(1e-9L)) * i / 2000;
    if (const LD r = risePerFlux(c, pulse, z, end + std::exp(u)); r > best) best = r, at = u;
  }
  const LD h = (std::log(0.2L) - std::log(1e-9L)) / 2000;
  LD lo = at - h, hi = at + h;
  for (int i = 0; i < 100; ++i) {
    const LD m1 = lo + (hi - lo) * 0.381966L, m2 = lo + (hi - lo) * 0.618034L;
    if (risePerFlux(c, pulse, z, end + std::exp(m1)) > risePerFlux(c, pulse, z, end + std::exp(m2))) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return std::max(best, risePerFlux(c, pulse, z, end + std::exp((lo + hi) / 2)));
}

TEST(HistorySolve, TheFluxOfAGivenPulseBringsTheTrainsGlobalPeakToTheThreshold) {
  SolveRequest q;
  q.base = c45Train();
  q.targetDepthMm = 0.3;
  q.targetCelsius = 798;
  q.pulseMs = 5;
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::Solved);
  const LD want = (798 - 20) / peakPerFlux(q.base, 5e-3L, 0.3e-3L);
  EXPECT_NEAR(*r.powerDensity * 1e4, static_cast<double>(want), 1e-9 * static_cast<double>(want));
  EXPECT_NEAR(*r.surfacePeakC, static_cast<double>(20 + want * peakPerFlux(q.base, 5e-3L, 0)), 1e-6);
  EXPECT_LT(*r.depthError, 1e-12);
  ASSERT_TRUE(r.solved);
  EXPECT_EQ(r.solved->pulses, 10);
}

TEST(HistorySolve, ThePulseOfAGivenPowerDensityIsAtMostThePeriod) {
  SolveRequest q;
  q.base = c45Train();
  q.targetDepthMm = 0.3;
  q.targetCelsius = 798;
  q.powerDensity = 3000;
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::Solved);
  const LD peak = 20 + 3e7L * peakPerFlux(q.base, *r.pulseMs * 1e-3L, 0.3e-3L);
  EXPECT_NEAR(static_cast<double>(peak), 798, 1e-7);
  // Too little power for even a pulse of the whole period.
  q.powerDensity = 300;
  const SolveResult none = solve(q);
  EXPECT_EQ(none.status, SolveStatus::PulseLongerThanPeriod);
  EXPECT_EQ(none.limitPulseMs, 100);
  EXPECT_FALSE(none.solved);
}

TEST(HistorySolve, PastTheLimitTheHighestPowerDensityWithinItHeatsTheSurfaceToIt) {
  SolveRequest q;
  q.base = c45Train();
  q.targetDepthMm = 0.8;
  q.targetCelsius = 798;
  q.pulseMs = 5;
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::SurfaceLimitExceeded);
  const LD limitFlux = (1450 - 20) / peakPerFlux(q.base, 5e-3L, 0);
  EXPECT_NEAR(*r.limitPowerDensity * 1e4, static_cast<double>(limitFlux), 1e-9 * static_cast<double>(limitFlux));
  ASSERT_TRUE(r.deepestDepthMm);
  EXPECT_LT(*r.deepestDepthMm, 0.8);
  // The shortest pulse that reaches the depth within the limit: longer, at
  // most the period, its surface at the limit.
  ASSERT_TRUE(r.shortestPulseMs);
  EXPECT_GT(*r.shortestPulseMs, 5);
  EXPECT_LE(*r.shortestPulseMs, 100);
  const LD surface = 20 + *r.shortestPulsePowerDensity * 1e4L * peakPerFlux(q.base, *r.shortestPulseMs * 1e-3L, 0);
  EXPECT_NEAR(static_cast<double>(surface), 1450, 1e-6);
}

TEST(HistorySolve, AWindowsCellIsTheForwardCaseOfItsPulseAndPowerDensity) {
  WindowRequest q;
  q.base = c45Train();
  q.targetCelsius = 798;
  q.criticalRateKs = q.base.criticalCoolingRate;
  const WindowCell cell = windowCell(q, 5, 15000);
  Case forward = q.base;
  forward.pulseMs = 5;
  forward.powerDensity = 15000;
  const physics::HistoryCase h(forward);
  EXPECT_DOUBLE_EQ(cell.surfacePeakC, 20 + h.surfacePeakRise());
  ASSERT_EQ(cell.thresholdDepthMm.size(), 1u);
  EXPECT_DOUBLE_EQ(*cell.thresholdDepthMm[0], *h.depthReached(798) * 1e3);
  EXPECT_EQ(cell.verdict, answers::HardeningVerdict::ByThreshold);
  EXPECT_EQ(longestPulseMs(q.base), 100);
}

}  // namespace
}  // namespace ph::solver
