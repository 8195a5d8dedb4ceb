// A real material under a train, a shaped pulse or in a plate, answered by
// the numerical solver, held to the exact field of the power history
// (superposed closed forms and images, physics/history_case.h) through the
// Kirchhoff map: with k and ρc both proportional to 1 + β(T - T0) the
// real field is T - T0 = (√(1 + 2βθ) - 1)/β of the constant-property rise θ
// under any flux history, on a half-space or a plate with an insulated back,
// so a threshold is passed when θ passes its image θ* = ΔT + βΔT²/2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/answers.h"

namespace ph::answers {
namespace {

constexpr double kK0 = 30, kC0 = 450, kRho = 7800, kT0 = 20, kBeta = 1e-3;

double mapped(double celsius) {
  const double dt = celsius - kT0;
  return kT0 + dt + kBeta * dt * dt / 2;
}
double real(double theta) { return (std::sqrt(1 + 2 * kBeta * theta) - 1) / kBeta; }

Case constantBase() {
  Case c;
  c.builtIn = false;
  c.material = "proportional";
  c.conductivity = kK0;
  c.heatCapacity = kC0;
  c.density = kRho;
  c.ambient = kT0;
  c.depthMm = 0.2;
  return c;
}

struct History {
  std::string name;
  double pulseMs;
  std::vector<SchedulePoint> schedule;
  int pulses;
  std::optional<double> periodMs, thicknessMm;
  double powerDensity;
};

TEST(NumericalHistory, TrainsSchedulesAndPlatesMapToTheExactHistoryField) {
  const std::vector<History> histories = {
      {"train", 2, {}, 4, 6.0, std::nullopt, 12000},
      {"ramp and hold", 4, {{0, 0}, {2, 1}, {4, 1}}, 1, std::nullopt, std::nullopt, 15000},
      {"plate", 5, {}, 1, std::nullopt, 0.3, 9000},
  };
  // 300 °C lies below the plate's limit (381 °C): passed once, never left.
  const std::vector<double> thresholds = {300, 400, 600, 800};
  for (const History& h : histories) {
    SCOPED_TRACE(h.name);
    Case c = constantBase();
    c.pulseMs = h.pulseMs;
    c.schedule = h.schedule;
    c.pulses = h.pulses;
    c.periodMs = h.periodMs;
    c.thicknessMm = h.thicknessMm;
    c.powerDensity = h.powerDensity;
    Case e = c;
    const double top = 5000;
    c.real.conductivity = physics::PropertyTable::fromPoints({{kT0, kK0}, {top, kK0 * (1 + kBeta * (top - kT0))}});
    c.real.heatCapacity = physics::PropertyTable::fromPoints({{kT0, kC0}, {top, kC0 * (1 + kBeta * (top - kT0))}});
    for (const double t : thresholds) {
      c.thresholds.push_back({std::to_string(static_cast<int>(t)), t});
      e.thresholds.push_back({std::to_string(static_cast<int>(t)), mapped(t)});
    }
    ASSERT_TRUE(c.numerical());
    ASSERT_FALSE(e.numerical());
    ASSERT_FALSE(c.singlePulse());
    const std::vector<double> depths = {0, 0.02, 0.05, 0.1};
    const Answers a = answer(c, depths, std::nullopt), b = answer(e, depths, std::nullopt);
    EXPECT_LE(std::abs(a.surfacePeakC - kT0 - real(b.surfacePeakC - kT0)), 1e-4 * (a.surfacePeakC - kT0));
    // The depth of reach to the tolerance of the longer of itself and the
    // pulse's diffusion length; a passage's time to the temperature's
    // tolerance (of the surface's rise) over the rate there, twice over
    // for the slack of an estimate.
    const double length = std::sqrt(kK0 / (kRho * kC0) * h.pulseMs * 1e-3) * 1e3;
    int passages = 0;
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
      SCOPED_TRACE(thresholds[i]);
      const ThresholdAnswer &x = a.thresholds[i], &y = b.thresholds[i];
      ASSERT_EQ(x.depthMm.has_value(), y.depthMm.has_value());
      if (y.depthMm) {
        EXPECT_LE(std::abs(*x.depthMm - *y.depthMm), 1e-4 * std::max(*y.depthMm, length));
      }
      for (std::size_t k = 0; k < depths.size(); ++k) {
        const ThresholdAtPoint &p = x.points[k], &q = y.points[k];
        ASSERT_EQ(p.heatingMs.has_value(), q.heatingMs.has_value()) << depths[k];
        ASSERT_EQ(p.aboveMs.has_value(), q.aboveMs.has_value()) << depths[k];
        if (!q.heatingMs) continue;
        ++passages;
        const double kelvin = 2e-4 * (a.surfacePeakC - kT0);
        const double up = kelvin / std::abs(*p.heatingRateKs) * 1e3;
        EXPECT_NEAR(*p.heatingMs, *q.heatingMs, up) << depths[k];
        if (q.aboveMs) {
          const double down = kelvin / std::abs(*p.coolingRateKs) * 1e3;
          EXPECT_NEAR(*p.coolingMs, *q.coolingMs, down) << depths[k];
          // Summed over every passage under the train: as many as pulses.
          EXPECT_NEAR(*p.aboveMs, *q.aboveMs, h.pulses * (up + down)) << depths[k];
        }
      }
    }
    EXPECT_GE(passages, 4);
  }
}

}  // namespace
}  // namespace ph::answers
