// The solve and the process window of a real material, held to references
// that share nothing with the numerical solver: for k and ρc both
// proportional to 1 + β(T - T0) the exact field of the constant properties
// k0, ρc0 maps onto the real one by T - T0 = (√(1 + 2βθ) - 1)/β, so the
// exact solve of the request with its threshold and limit mapped to
// θ = ΔT + βΔT²/2 is the real material's answer; for constant properties
// under the numerical solver, the exact solve and window themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "physics/answers.h"
#include "physics/numerical_solve.h"
#include "physics/solver.h"

namespace ph::solver {
namespace {

constexpr double kK0 = 30, kC0 = 450, kRho = 7800, kT0 = 20, kBeta = 1e-3;

double rel(double a, double b) { return std::abs(a - b) / std::abs(b); }

// ΔT of the real material from the constant-property rise θ, and back.
double real(double theta) { return (std::sqrt(1 + 2 * kBeta * theta) - 1) / kBeta; }
double mapped(double celsius) {
  const double dt = celsius - kT0;
  return kT0 + dt + kBeta * dt * dt / 2;
}

Case constantBase() {
  Case c;
  c.builtIn = false;
  c.material = "proportional";
  c.conductivity = kK0;
  c.heatCapacity = kC0;
  c.density = kRho;
  c.ambient = kT0;
  return c;
}

// The real material: its tables linear beyond any temperature reached, its
// limit 1400 °C and its threshold 800 °C.
Case proportional() {
  Case c = constantBase();
  const double top = 5000;
  c.real.conductivity = physics::PropertyTable::fromPoints({{kT0, kK0}, {top, kK0 * (1 + kBeta * (top - kT0))}});
  c.real.heatCapacity = physics::PropertyTable::fromPoints({{kT0, kC0}, {top, kC0 * (1 + kBeta * (top - kT0))}});
  c.melting = 1400;
  c.thresholds = {{"hot", 800}};
  return c;
}

// The same request on the constant properties, threshold and limit mapped.
SolveRequest mappedRequest(SolveRequest q) {
  q.base = constantBase();
  q.base.melting = mapped(1400);
  q.base.thresholds = {{"hot", mapped(800)}};
  q.targetCelsius = mapped(q.targetCelsius);
  if (q.surfaceLimitC) q.surfaceLimitC = mapped(*q.surfaceLimitC);
  return q;
}

SolveRequest request(double depthMm, std::optional<double> pulseMs, std::optional<double> powerDensity) {
  SolveRequest q;
  q.base = proportional();
  q.targetDepthMm = depthMm;
  q.targetCelsius = 800;
  q.pulseMs = pulseMs;
  q.powerDensity = powerDensity;
  return q;
}

TEST(NumericalSolve, MeetsTheKirchhoffMappedExactSolutionWithinItsStatedError) {
  for (const SolveRequest& q : {request(0.08, 5.0, std::nullopt), request(0.15, std::nullopt, 8000.0),
                                request(0.02, 0.5, std::nullopt)}) {
    SCOPED_TRACE(q.targetDepthMm);
    ASSERT_TRUE(q.base.numerical());
    const SolveResult r = solve(q);
    const SolveResult e = solve(mappedRequest(q));
    ASSERT_EQ(e.status, SolveStatus::Solved);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    ASSERT_TRUE(r.numerical && r.numerical->foundError);
    EXPECT_TRUE(r.numerical->converged) << r.numerical->estimatedError;
    const double found = q.pulseMs ? *r.powerDensity : *r.pulseMs;
    const double truth = q.pulseMs ? *e.powerDensity : *e.pulseMs;
    // The estimate is of the right size: the true error within it (with
    // the slack of an estimate), and both within the tolerance.
    EXPECT_LE(rel(found, truth), std::max(2 * *r.numerical->foundError, 1e-5)) << found << " vs " << truth;
    EXPECT_LE(*r.numerical->foundError, 2 * r.numerical->tolerance);
    // The surface peak maps back, and the forward check meets the target
    // far inside the stated error.
    EXPECT_LE(rel(*r.surfacePeakC - kT0, real(*e.surfacePeakC - kT0)), 1e-4);
    ASSERT_TRUE(r.depthError);
    EXPECT_LE(*r.depthError, 0.25 * r.numerical->tolerance);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(q.pulseMs ? r.solved->powerDensity : std::optional(r.solved->pulseMs), found);
  }
}

TEST(NumericalSolve, PastTheLimitGivesTheMappedNearestFigures) {
  for (const SolveRequest& q : {request(0.2, 5.0, std::nullopt), request(0.2, std::nullopt, 40000.0)}) {
    SCOPED_TRACE(q.pulseMs ? "pulse given" : "power density given");
    const SolveResult r = solve(q);
    const SolveResult e = solve(mappedRequest(q));
    ASSERT_EQ(e.status, SolveStatus::SurfaceLimitExceeded);
    ASSERT_EQ(r.status, SolveStatus::SurfaceLimitExceeded);
    EXPECT_LE(rel(*r.surfacePeakC - kT0, real(*e.surfacePeakC - kT0)), 1e-4);
    EXPECT_EQ(*r.surfaceLimitC, 1400);
    EXPECT_LE(rel(*r.marginK, *r.surfaceLimitC - *r.surfacePeakC), 1e-12);
    if (q.pulseMs) {
      EXPECT_LE(rel(*r.limitPowerDensity, *e.limitPowerDensity), 1e-4);
    } else {
      EXPECT_LE(rel(*r.limitPulseMs, *e.limitPulseMs), 2e-4);
    }
    EXPECT_LE(rel(*r.deepestDepthMm, *e.deepestDepthMm), 1e-4);
    EXPECT_LE(rel(*r.shortestPulseMs, *e.shortestPulseMs), 2e-4);
    EXPECT_LE(rel(*r.shortestPulsePowerDensity, *e.shortestPulsePowerDensity), 1e-4);
    // Each nearest figure's true error within its estimate.
    ASSERT_TRUE(r.numerical);
    const NumericalStatement& n = *r.numerical;
    ASSERT_TRUE(n.limitError && n.deepestError && n.shortestPulseError && n.shortestPowerDensityError);
    EXPECT_LE(q.pulseMs ? rel(*r.limitPowerDensity, *e.limitPowerDensity) : rel(*r.limitPulseMs, *e.limitPulseMs),
              *n.limitError);
    EXPECT_LE(rel(*r.deepestDepthMm, *e.deepestDepthMm), *n.deepestError);
    EXPECT_LE(rel(*r.shortestPulseMs, *e.shortestPulseMs), *n.shortestPulseError);
    EXPECT_LE(rel(*r.shortestPulsePowerDensity, *e.shortestPulsePowerDensity), *n.shortestPowerDensityError);
    // Of the figures' own size (found 2 to 5 times the true errors).
    for (const double x : {*n.limitError, *n.deepestError, *n.shortestPulseError, *n.shortestPowerDensityError}) {
      EXPECT_LE(x, 5 * n.tolerance);
    }
  }
}

// Constant properties under the numerical solver: the exact solve's own
// figures, including those of a cooling too slow for the critical rate.
// The rate is a difference of crossing times, good to a few 1e-4 when the
// peaks meet 1e-4; the pulse that hardens moves with it over the rate's
// slope in the pulse (about 0.2 here), so to about 1e-3.
TEST(NumericalSolve, ConstantPropertiesGiveTheExactSolveCoolingTooSlowlyIncluded) {
  Case c = constantBase();
  c.melting = 1400;
  c.thresholds = {{"hot", 800}};
  c.solver = SolverChoice::Numerical;
  SolveRequest q;
  q.base = c;
  q.targetDepthMm = 0.3;
  q.targetCelsius = 800;
  q.pulseMs = 50;
  q.surfaceLimitC = 3000;  // so that the shorter pulse that hardens lies within
  SolveRequest exactQ = q;
  exactQ.base.solver = SolverChoice::Automatic;
  // A critical rate half as much again as the target depth's cooling.
  const SolveResult without = solve(exactQ);
  ASSERT_EQ(without.status, SolveStatus::Solved);
  q.criticalRateKs = exactQ.criticalRateKs = 1.5 * without.coolingAtTarget.value().rateKs;
  const SolveResult e = solve(exactQ);
  ASSERT_EQ(e.status, SolveStatus::CoolsTooSlowly);
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::CoolsTooSlowly);
  EXPECT_LE(rel(*r.powerDensity, *e.powerDensity), 1e-4);
  ASSERT_TRUE(r.coolingAtTarget && e.coolingAtTarget);
  EXPECT_LE(rel(r.coolingAtTarget->rateKs, e.coolingAtTarget->rateKs), 2e-3);
  ASSERT_TRUE(e.deepestHardenedMm && r.deepestHardenedMm);
  EXPECT_LE(rel(*r.deepestHardenedMm, *e.deepestHardenedMm), 2e-3);
  ASSERT_TRUE(e.hardeningPulseMs && r.hardeningPulseMs);
  EXPECT_LE(rel(*r.hardeningPulseMs, *e.hardeningPulseMs), 2e-3);
  EXPECT_LE(rel(*r.hardeningPowerDensity, *e.hardeningPowerDensity), 2e-3);
}

// The hardened depth at a case's pulse and power density, °C thresholds
// as given: the exact field's for a constant case.
double hardenedAt(Case c, const answers::HardeningCriterion& k, const SolveResult& at) {
  c.pulseMs = *at.pulseMs;
  c.powerDensity = *at.powerDensity;
  c.surfaceMax.reset();
  const answers::Answers a = answers::answer(c, {0.0}, k);
  return a.hardening.value().depthMm.value();
}

// A least time above sets the figure found: the time above a threshold maps
// exactly (the map is monotone), so the mapped exact solve is the found
// figure's truth and the mapped exact field at the found point the hardened
// depth's. Each true error lies below its estimate.
TEST(NumericalSolve, ALeastTimeAboveStatesTheErrorOfTheFigureFoundAndOfTheHardenedDepth) {
  for (SolveRequest q : {request(0.1, 20.0, std::nullopt), request(0.05, std::nullopt, 12000.0)}) {
    SCOPED_TRACE(q.targetDepthMm);
    q.minTimeAboveMs = 4;
    const SolveResult r = solve(q);
    const SolveResult e = solve(mappedRequest(q));
    ASSERT_EQ(e.status, SolveStatus::Solved);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    ASSERT_TRUE(r.numerical && r.numerical->foundError && r.numerical->hardenedError);
    const double found = q.pulseMs ? *r.powerDensity : *r.pulseMs;
    const double truth = q.pulseMs ? *e.powerDensity : *e.pulseMs;
    EXPECT_LE(rel(found, truth), *r.numerical->foundError) << found << " vs " << truth;
    EXPECT_LE(*r.numerical->foundError, 2 * r.numerical->tolerance);
    const SolveRequest m = mappedRequest(q);
    const answers::HardeningCriterion k{"hot", m.targetCelsius, std::nullopt, q.minTimeAboveMs};
    const double exactDepth = hardenedAt(m.base, k, r);
    EXPECT_LE(rel(*r.checkedDepthMm, exactDepth), *r.numerical->hardenedError)
        << *r.checkedDepthMm << " vs " << exactDepth;
  }
}

// The cooling criterion ends the hardened depth (a root in depth of the
// cooling measure): constant properties under the numerical solver against
// the exact field at the same pulse and power density, at the checked
// depth and at the deepest hardened one.
TEST(NumericalSolve, TheCoolingCriterionsHardenedDepthsStateTheirErrors) {
  Case c = constantBase();
  c.melting = 1400;
  c.thresholds = {{"hot", 800}};
  c.solver = SolverChoice::Numerical;
  SolveRequest q;
  q.base = c;
  q.targetDepthMm = 0.3;
  q.targetCelsius = 800;
  q.pulseMs = 50;
  q.surfaceLimitC = 3000;
  SolveRequest exactQ = q;
  exactQ.base.solver = SolverChoice::Automatic;
  q.criticalRateKs = 1.5 * solve(exactQ).coolingAtTarget.value().rateKs;
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::CoolsTooSlowly);
  ASSERT_TRUE(r.numerical && r.numerical->deepestHardenedError);
  Case exact = c;
  exact.solver = SolverChoice::Automatic;
  const answers::HardeningCriterion k{"hot", 800, q.criticalRateKs, std::nullopt};
  // Here not even the surface of the found point cools fast enough.
  EXPECT_FALSE(r.checkedDepthMm || r.numerical->hardenedError);
  SolveResult deepest = r;
  deepest.powerDensity = r.deepestHardenedPowerDensity.value();
  const double deep = hardenedAt(exact, k, deepest);
  EXPECT_LE(rel(*r.deepestHardenedMm, deep), *r.numerical->deepestHardenedError)
      << *r.deepestHardenedMm << " vs " << deep;
  // Within ten times the tolerance: the cooling is a difference of
  // crossing times, its root in depth as good as the rate over its slope.
  EXPECT_LE(*r.numerical->deepestHardenedError, 10 * r.numerical->tolerance);
}

// The figures of a cooling too slow, each with its estimate, against the
// exact solve of the same constant-property request: the rate at the
// target depth, and the boundary that hardens it (the figure held by the
// request, a root along its axis of the rate at the meeting point, and
// the figure met there). Pulse given and power density given.
TEST(NumericalSolve, TheFiguresOfACoolingTooSlowStateTheirErrors) {
  Case c = constantBase();
  c.melting = 1400;
  c.thresholds = {{"hot", 800}};
  c.solver = SolverChoice::Numerical;
  struct Given {
    std::optional<double> pulseMs, powerDensity;
    double depthMm;
  };
  double worst = 0;  // the largest ratio of true to stated error of the boundary
  for (const Given& g : {Given{50.0, std::nullopt, 0.3}, Given{std::nullopt, 6000.0, 0.25}}) {
    SCOPED_TRACE(g.pulseMs ? "pulse given" : "power density given");
    SolveRequest q;
    q.base = c;
    q.targetDepthMm = g.depthMm;
    q.targetCelsius = 800;
    q.pulseMs = g.pulseMs;
    q.powerDensity = g.powerDensity;
    q.surfaceLimitC = 3000;
    SolveRequest exactQ = q;
    exactQ.base.solver = SolverChoice::Automatic;
    const SolveResult without = solve(exactQ);
    ASSERT_EQ(without.status, SolveStatus::Solved);
    q.criticalRateKs = exactQ.criticalRateKs = 1.5 * without.coolingAtTarget.value().rateKs;
    const SolveResult e = solve(exactQ);
    const SolveResult r = solve(q);
    ASSERT_EQ(e.status, SolveStatus::CoolsTooSlowly);
    ASSERT_EQ(r.status, SolveStatus::CoolsTooSlowly);
    ASSERT_TRUE(r.numerical);
    const NumericalStatement& n = *r.numerical;
    ASSERT_TRUE(n.coolingError && n.hardeningError && n.hardeningMetError);
    ASSERT_TRUE(r.hardeningPulseMs && e.hardeningPulseMs);
    const double rate = rel(r.coolingAtTarget.value().rateKs, e.coolingAtTarget.value().rateKs);
    const double pulse = rel(*r.hardeningPulseMs, *e.hardeningPulseMs);
    const double density = rel(*r.hardeningPowerDensity, *e.hardeningPowerDensity);
    const double held = g.pulseMs ? pulse : density, met = g.pulseMs ? density : pulse;
    // The rate at the found point moves with the found point too; that
    // point is within 1e-4, the rate's slope in it below 1.
    EXPECT_LE(rate, *n.coolingError + n.foundError.value());
    EXPECT_LE(held, *n.hardeningError) << *r.hardeningPulseMs << " vs " << *e.hardeningPulseMs;
    EXPECT_LE(met, *n.hardeningMetError) << *r.hardeningPowerDensity << " vs " << *e.hardeningPowerDensity;
    // Of the size the rate's error over its slope along the axis (about
    // 0.2 here) makes it: a few 1e-3, not a guess.
    EXPECT_LE(*n.hardeningError, 0.02);
    EXPECT_LE(*n.hardeningMetError, 0.02);
    worst = std::max(worst, held / *n.hardeningError);
  }
  // A bound need not be tight, but one of the two is within ten times its
  // true error (the other boundary's true error is lucky-small).
  EXPECT_GE(worst, 0.1);
}

TEST(NumericalWindow, CellsMapToTheExactWindowOfTheMappedThresholdsAndStateTheirErrors) {
  WindowRequest q;
  q.base = proportional();
  q.base.thresholds = {{"warm", 400}, {"hot", 800}};
  q.pulseMinMs = 1;
  q.pulseMaxMs = 20;
  q.pulseCount = 3;
  q.powerDensityMin = 3000;
  q.powerDensityMax = 30000;
  q.powerDensityCount = 4;
  q.targetCelsius = 800;
  q.threads = 2;
  WindowRequest m = q;
  m.base = constantBase();
  m.base.melting = mapped(1400);
  m.base.thresholds = {{"warm", mapped(400)}, {"hot", mapped(800)}};
  m.targetCelsius = mapped(800);
  const Window w = window(q), e = window(m);
  ASSERT_TRUE(w.tolerance && w.pastLimitTolerance);
  EXPECT_FALSE(e.tolerance);
  ASSERT_EQ(w.cells.size(), e.cells.size());
  int melting = 0, within = 0;
  for (std::size_t k = 0; k < w.cells.size(); ++k) {
    const WindowCell &a = w.cells[k], &b = e.cells[k];
    SCOPED_TRACE(testing::Message() << a.pulseMs << " ms, " << a.powerDensity << " W/cm²");
    ASSERT_TRUE(a.estimatedError);
    EXPECT_TRUE(a.converged);
    const double tolerance = a.melts ? *w.pastLimitTolerance : *w.tolerance;
    EXPECT_EQ(a.tolerance, tolerance);
    EXPECT_LE(*a.estimatedError, tolerance);
    (a.melts ? melting : within)++;
    EXPECT_LE(rel(a.surfacePeakC - kT0, real(b.surfacePeakC - kT0)), tolerance);
    if (std::abs(b.surfacePeakC - *m.base.melting) > 1) {
      EXPECT_EQ(a.melts, b.melts);
    }
    // A depth's error is stated relative to the depth, or to the pulse's
    // diffusion length where that is longer.
    const double length = std::sqrt(kK0 / (kRho * kC0) * a.pulseMs * 1e-3) * 1e3;
    const auto nearDepth = [&](double got, double want) {
      EXPECT_LE(std::abs(got - want), tolerance * std::max(want, length)) << got << " vs " << want;
    };
    for (std::size_t t = 0; t < 2; ++t) {
      ASSERT_EQ(a.thresholdDepthMm[t].has_value(), b.thresholdDepthMm[t].has_value());
      if (b.thresholdDepthMm[t]) nearDepth(*a.thresholdDepthMm[t], *b.thresholdDepthMm[t]);
    }
    EXPECT_EQ(a.verdict, b.verdict);
    ASSERT_EQ(a.hardenedDepthMm.has_value(), b.hardenedDepthMm.has_value());
    if (b.hardenedDepthMm) nearDepth(*a.hardenedDepthMm, *b.hardenedDepthMm);
  }
  // The grid spans the limit.
  EXPECT_GT(melting, 0);
  EXPECT_GT(within, 0);
}

}  // namespace
}  // namespace ph::solver
