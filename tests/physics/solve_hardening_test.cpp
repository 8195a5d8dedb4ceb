// --solve with the hardening criterion: a solution is held against the
// oracle of support/field_oracle.h (its hardened depth and its time above the
// threshold at the target depth), a target the cooling forbids is refused
// with nearest figures that a brute-force scan and the solve itself confirm.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/solver.h"
#include "support/field_oracle.h"

namespace ph::solver {
namespace {

using support::LD;
using support::Oracle;
using support::rel;

Case preset(double density, double heatCapacity, double conductivity, double melting, double ac3) {
  Case c;
  c.builtIn = false;
  c.density = density;
  c.heatCapacity = heatCapacity;
  c.conductivity = conductivity;
  c.melting = melting;
  c.ac3 = ac3;
  c.thresholds = {{"Ac3", ac3}};
  return c;
}
Case carbonSteel() { return preset(7850, 480, 49.8, 1450, 798); }     // C45, 300 K/s
Case chromiumSteel() { return preset(7850, 473, 42.6, 1416, 790); }   // 42CrMo4, 30 K/s

SolveRequest request(const Case& c, double depthMm, double celsius, std::optional<double> pulseMs,
                     std::optional<double> powerDensity, double rate, std::optional<double> minAboveMs = {},
                     std::optional<double> limit = {}) {
  return {c, depthMm, celsius, pulseMs, powerDensity, limit, rate, minAboveMs};
}

// The hardened depth of a pulse, by the program's own criterion; the scans
// below look for a deeper one than the solver reports.
double hardenedMm(const SolveRequest& q, double pulseMs, double powerDensity) {
  Case c = q.base;
  c.pulseMs = pulseMs;
  c.powerDensity = powerDensity;
  return answers::harden(exact::HalfSpace(c), {"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs})
      .depthMm.value_or(0);
}

TEST(SolveHardening, ASolutionHardensTheTargetDepthByTheOracle) {
  struct Row {
    const char* what;
    SolveRequest q;
  };
  const std::vector<Row> rows = {
      {"pulse given", request(chromiumSteel(), 0.3, 790, 20.0, std::nullopt, 30)},
      {"power density given", request(chromiumSteel(), 0.3, 790, std::nullopt, 8000, 30)},
      {"time above, pulse given", request(chromiumSteel(), 0.3, 790, 40.0, std::nullopt, 30, 5.0)},
      {"time above, power density given", request(chromiumSteel(), 0.3, 790, std::nullopt, 8000, 30, 5.0)},
      {"slow steel, long pulse", request(carbonSteel(), 1.5, 798, 1000.0, std::nullopt, 300)},
  };
  for (const Row& row : rows) {
    const SolveResult r = solve(row.q);
    ASSERT_EQ(r.status, SolveStatus::Solved) << row.what << ": " << static_cast<int>(r.status);
    ASSERT_TRUE(r.solved && r.depthError && r.coolingAtTarget);
    EXPECT_LT(*r.depthError, 1e-12) << row.what;
    const Oracle o(*r.solved);
    const LD z = row.q.targetDepthMm * 1e-3L;
    std::optional<LD> above;
    if (row.q.minTimeAboveMs) above = *row.q.minTimeAboveMs * 1e-3L;
    const double hardened = static_cast<double>(o.hardenedDepth(row.q.targetCelsius, *row.q.criticalRateKs, above));
    EXPECT_LT(rel(hardened, row.q.targetDepthMm * 1e-3), 1e-8) << row.what;
    EXPECT_GE(r.coolingAtTarget->rateKs, *row.q.criticalRateKs) << row.what;
    EXPECT_LT(rel(r.coolingAtTarget->rateKs, static_cast<double>(o.meanRate(z))), 1e-9) << row.what;
    if (above) {
      EXPECT_LT(rel(static_cast<double>(o.timeAbove(z, row.q.targetCelsius)), static_cast<double>(*above)), 1e-9)
          << row.what;
      ASSERT_TRUE(r.timeAboveAtTargetMs);
      EXPECT_LT(rel(*r.timeAboveAtTargetMs, *row.q.minTimeAboveMs), 1e-12) << row.what;
    }
  }
  // Without the criterion the same pulse solves as before: the least time
  // above asks for more power than the reach alone.
  const SolveResult reach = solve(request(chromiumSteel(), 0.3, 790, 40.0, std::nullopt, 30));
  const SolveResult held = solve(request(chromiumSteel(), 0.3, 790, 40.0, std::nullopt, 30, 5.0));
  EXPECT_GT(*held.powerDensity, *reach.powerDensity * 1.01);
}

TEST(SolveHardening, ATargetTheCoolingForbidsIsRefusedWithTheNearestFigures) {
  // C45 at 700 W/cm² brings Ac3 to 3 mm with a 3.9 s pulse, which cools there
  // at 90 K/s: too slow for its 300 K/s. And with a 1 s pulse 2 mm.
  for (const bool pulseGiven : {false, true}) {
    const SolveRequest q = pulseGiven ? request(carbonSteel(), 2.0, 798, 1000.0, std::nullopt, 300)
                                      : request(carbonSteel(), 3.0, 798, std::nullopt, 700, 300);
    const SolveResult r = solve(q);
    ASSERT_EQ(r.status, SolveStatus::CoolsTooSlowly) << pulseGiven;
    ASSERT_TRUE(r.coolingAtTarget);
    EXPECT_LT(r.coolingAtTarget->rateKs, 300);
    // Nothing within the melting limit hardens the depth (a shorter pulse
    // that would cools fast enough only above 1450 °C at the surface).
    EXPECT_FALSE(r.hardeningPulseMs);

    // The deepest hardened depth with the given figure: the one reported is
    // given by its own pulse, and no pulse of a fine scan below the solution's
    // gives more.
    ASSERT_TRUE(r.deepestHardenedMm) << static_cast<int>(r.status);
    const double pulse = pulseGiven ? *q.pulseMs : *r.deepestHardenedPulseMs;
    const double density = pulseGiven ? *r.deepestHardenedPowerDensity : *q.powerDensity;
    EXPECT_LT(rel(hardenedMm(q, pulse, density), *r.deepestHardenedMm), 1e-12);
    EXPECT_LT(*r.deepestHardenedMm, q.targetDepthMm);
    const double top = pulseGiven ? *r.powerDensity : *r.pulseMs;
    double best = 0;
    for (int i = 0; i <= 2000; ++i) {
      const double x = top * std::pow(10.0, -1.0 * i / 2000);
      best = std::max(best, pulseGiven ? hardenedMm(q, *q.pulseMs, x) : hardenedMm(q, x, *q.powerDensity));
    }
    EXPECT_GT(best, 0);
    EXPECT_LE(best, *r.deepestHardenedMm * (1 + 1e-9)) << pulseGiven;
    EXPECT_GT(best, *r.deepestHardenedMm * 0.99) << pulseGiven;
  }
}

TEST(SolveHardening, TheFigureThatHardensTheDepthSolvesWhenGivenBack) {
  // Without a surface limit a shorter pulse (or a higher power density)
  // hardens the depth: given back a part in 10^6 on the hardening side it
  // solves, on the other side it cools too slowly.
  const SolveRequest byPulse = request(carbonSteel(), 2.0, 798, 1000.0, std::nullopt, 300, std::nullopt, 10000.0);
  const SolveResult p = solve(byPulse);
  ASSERT_EQ(p.status, SolveStatus::CoolsTooSlowly);
  ASSERT_TRUE(p.hardeningPulseMs && p.hardeningPowerDensity) << static_cast<int>(p.status);
  EXPECT_LT(*p.hardeningPulseMs, 1000);
  SolveRequest back = byPulse;
  back.pulseMs = *p.hardeningPulseMs * (1 - 1e-6);
  EXPECT_EQ(solve(back).status, SolveStatus::Solved);
  back.pulseMs = *p.hardeningPulseMs * (1 + 1e-6);
  EXPECT_EQ(solve(back).status, SolveStatus::CoolsTooSlowly);
  back.pulseMs = *p.hardeningPulseMs;
  EXPECT_LT(rel(*solve(back).powerDensity, *p.hardeningPowerDensity), 1e-9);

  const SolveRequest byDensity = request(carbonSteel(), 2.0, 798, std::nullopt, 1000, 300, std::nullopt, 10000.0);
  const SolveResult d = solve(byDensity);
  ASSERT_EQ(d.status, SolveStatus::CoolsTooSlowly);
  ASSERT_TRUE(d.hardeningPowerDensity) << static_cast<int>(d.status);
  back = byDensity;
  back.powerDensity = *d.hardeningPowerDensity * (1 + 1e-6);
  EXPECT_EQ(solve(back).status, SolveStatus::Solved);
  back.powerDensity = *d.hardeningPowerDensity * (1 - 1e-6);
  EXPECT_EQ(solve(back).status, SolveStatus::CoolsTooSlowly);
}

TEST(SolveHardening, PastTheLimitTheShortestPulseTellsHowFastItCools) {
  // The shortest pulse that reaches the depth within the limit, given back,
  // cools the depth as the refusal says.
  for (const auto& [q, hardens] : {std::pair{request(carbonSteel(), 2.0, 798, 300.0, std::nullopt, 300), false},
                                   std::pair{request(chromiumSteel(), 0.3, 790, 2.0, std::nullopt, 30), true}}) {
    const SolveResult r = solve(q);
    ASSERT_EQ(r.status, SolveStatus::SurfaceLimitExceeded);
    ASSERT_TRUE(r.shortestPulseCoolingKs && r.shortestPulseMs);
    EXPECT_EQ(*r.shortestPulseCoolingKs >= *q.criticalRateKs, hardens);
    SolveRequest back = q;
    back.pulseMs = *r.shortestPulseMs * (1 + 1e-9);
    const SolveResult atLimit = solve(back);
    ASSERT_TRUE(atLimit.coolingAtTarget);
    EXPECT_LT(rel(atLimit.coolingAtTarget->rateKs, *r.shortestPulseCoolingKs), 1e-6);
  }
}

}  // namespace
}  // namespace ph::solver
