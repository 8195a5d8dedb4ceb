// A spot's case through the program's searches and answers: the points,
// the depth each threshold reaches and the 1-D model's comparison, held to
// closed forms written here apart from the program's field (a disc on its
// axis, a Gaussian's surface centre, the uniform surface) and to brute-force
// scans and bisections of them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/solver.h"
#include "physics/spot_case.h"

namespace ph::physics {

using LD = long double;
constexpr LD kPi = std::numbers::pi_v<LD>;

Case c45() {
  Case c;
  c.material = "c45";
  c.density = 7850;
  c.heatCapacity = 480;
  c.conductivity = 49.8;
  c.builtIn = false;
  c.thresholds = {{"melt", 1450}, {"Ac1", 725}, {"Ac3", 798}};
  c.melting = 1450;
  c.ac1 = 725;
  c.ac3 = 798;
  c.criticalCoolingRate = 300;
  return c;
}

Case discCase(double diameterMm, double pulseMs, double powerW, double absorptivity = 0.5) {
  Case c = c45();
  c.pulseMs = pulseMs;
  BeamSettings b;
  b.shape = SpotShape::disc;
  b.diameterMm = diameterMm;
  b.powerW = powerW;
  b.absorptivity = absorptivity;
  c.beam = b;
  return c;
}

LD ierfc(LD x) { return std::exp(-x * x) / std::sqrt(kPi) - x * std::erfc(x); }

// The disc on its axis under a step of the centre's density q switched on x
// seconds ago: (2q·sqrt(a·x)/k)·[ierfc(z/(2·sqrt(a·x))) - ierfc(sqrt(z²+R²)/(2·sqrt(a·x)))].
LD discStep(LD q, LD k, LD a, LD R, LD z, LD x) {
  if (x <= 0) return 0;
  const LD s = 2 * std::sqrt(a * x);
  return 2 * q * std::sqrt(a * x) / k * (ierfc(z / s) - ierfc(std::sqrt(z * z + R * R) / s));
}

struct DiscOracle {
  LD q, k, a, R, to;
  explicit DiscOracle(const Case& c)
      : q(c.flux()), k(c.conductivity), a(c.diffusivity()), R(c.beam->diameterMm * 0.5e-3), to(c.pulseSeconds()) {}
  LD rise(LD z, LD t) const { return discStep(q, k, a, R, z, t) - discStep(q, k, a, R, z, t - to); }
  // The peak by a scan in the log of the time since the pulse's end and
  // golden sections about the best sample.
  std::pair<LD, LD> peak(LD z) const {
    if (z == 0) return {to, rise(0, to)};
    const auto f = [&](LD u) { return rise(z, to + std::exp(u)); };
    LD best = -1, at = 0;
    const LD own = z * z / (4 * a);
    for (LD u = std::log(std::min(to * 1e-9L, own * 1e-3L)); u < std::log(to * 1e3L); u += 0.01L) {
      if (f(u) > best) best = f(u), at = u;
    }
    LD lo = at - 0.01L, hi = at + 0.01L;
    for (int i = 0; i < 200; ++i) {
      const LD m1 = lo + (hi - lo) * 0.382L, m2 = lo + (hi - lo) * 0.618L;
      (f(m1) < f(m2) ? lo : hi) = f(m1) < f(m2) ? m1 : m2;
    }
    return {to + std::exp(0.5L * (lo + hi)), f(0.5L * (lo + hi))};
  }
  // The depth whose peak rise is `riseK`, by bisection.
  LD depth(LD riseK) const {
    LD lo = 0, hi = 1e-2L;
    for (int i = 0; i < 200; ++i) {
      const LD mid = 0.5L * (lo + hi);
      (peak(mid).second > riseK ? lo : hi) = mid;
    }
    return 0.5L * (lo + hi);
  }
};

double rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

namespace {

TEST(SpotCase, ADiscOnItsAxisIsItsClosedFormAtEveryPointAndDepthReached) {
  const Case c = discCase(0.6, 5, 300);
  const SpotBody body(c);
  const DiscOracle oracle(c);
  for (const double z : {0.0, 1e-8, 2.5e-5, 1e-4, 3.3e-4}) {
    SCOPED_TRACE(z);
    const auto [t, rise] = oracle.peak(z);
    const exact::PointResult p = pointAt(body, c.firstLevel, c.levelStep, z);
    EXPECT_LT(rel(p.peak.celsius - c.ambient, static_cast<double>(rise)), 1e-8);
    // The moment to 1e-6 of itself; its lag after the pulse where the
    // field's time holds it (at 0.01 µm it is 1.4e-13 s after 5 ms).
    EXPECT_LT(rel(p.peak.seconds, static_cast<double>(t)), 1e-8);
    if (z > 1e-6) {
      EXPECT_LT(rel(p.peak.seconds - c.pulseSeconds(), static_cast<double>(t - oracle.to)), 1e-6);
    }
    // Each crossing of the ladder lies on the closed form's level.
    for (const exact::LevelCrossing& x : p.levels) {
      EXPECT_LT(rel(static_cast<double>(oracle.rise(z, x.heating.seconds)) + c.ambient, x.level), 1e-8);
      EXPECT_LT(rel(static_cast<double>(oracle.rise(z, x.cooling.seconds)) + c.ambient, x.level), 1e-8);
      EXPECT_GT(x.secondsAbove, 0);
    }
    EXPECT_FALSE(p.levels.empty());
  }
  for (const double celsius : {1450.0, 798.0, 400.0}) {
    SCOPED_TRACE(celsius);
    const auto z = body.depthReached(celsius);
    ASSERT_TRUE(z);
    EXPECT_LT(rel(*z, static_cast<double>(oracle.depth(celsius - c.ambient))), 1e-7);
  }
  EXPECT_FALSE(body.depthReached(5000));
}

// The figures: a 0.6 mm disc on C45 for 5 ms heats the surface
// centre to 0.71 of the 1-D rise, a 2 mm disc for 50 ms to 0.73; the 1-D
// rise 2q·sqrt(a·t/π)/k, the disc's at its centre 2q·sqrt(a·t)/k·[1/√π - ierfc(R/(2√(a·t)))].
TEST(SpotCase, TheOneDimensionalModelsErrorIsTheClosedFormsRatio) {
  const struct {
    double diameterMm, pulseMs, powerW, ratio;
  } cases[] = {{0.6, 5, 300, 0.71}, {2, 50, 3000, 0.73}};
  for (const auto& k : cases) {
    Case c = discCase(k.diameterMm, k.pulseMs, k.powerW);
    const DiscOracle o(c);
    const LD model = 2 * o.q * std::sqrt(o.a * o.to / kPi) / o.k;
    const LD spot = o.rise(0, o.to);
    const answers::Answers a = answers::answer(c, {0.0, 0.1});
    ASSERT_TRUE(a.oneDimensional);
    const answers::OneDimensionalComparison& d = *a.oneDimensional;
    EXPECT_LT(rel(d.riseRatio, static_cast<double>(spot / model)), 1e-8);
    EXPECT_NEAR(d.riseRatio, k.ratio, 0.005);
    EXPECT_LT(rel(d.modelSurfacePeakC - c.ambient, static_cast<double>(model)), 1e-8);
    // The model's depths are the uniform surface's, whose closed form is
    // the program's exact 1-D field at the centre's density.
    Case uniform = c;
    uniform.beam.reset();
    uniform.powerDensity = c.flux() * 1e-4;
    const exact::HalfSpace h(uniform);
    for (const auto& t : d.thresholds) {
      const auto z = answers::depthReached(h, t.celsius);
      ASSERT_EQ(z.has_value(), t.modelMm.has_value()) << t.name;
      if (z) {
        EXPECT_LT(rel(*t.modelMm, *z * 1e3), 1e-7) << t.name;
      }
    }
    EXPECT_TRUE(d.off());
    bool warned = false;
    for (const answers::Warning& w : a.warnings) warned = warned || w.code == answers::WarningCode::OneDimensionalOff;
    EXPECT_TRUE(warned);
  }
}

TEST(SpotCase, AGaussiansSurfaceCentreIsItsClosedFormAndAVeryLargeSpotIsTheUniformSurface) {
  // (√2·AP/(π^{3/2}·k·w))·arctan(√(8at)/w), the peak at the pulse's end.
  Case g = c45();
  g.pulseMs = 5;
  BeamSettings b;
  b.shape = SpotShape::gaussian;
  b.diameterMm = 1;
  b.powerW = 400;
  b.absorptivity = 0.6;
  g.beam = b;
  const LD w = 0.5e-3L, AP = 240, k = g.conductivity, a = g.diffusivity(), t = 5e-3L;
  const LD want = std::sqrt(2.0L) * AP / (std::pow(kPi, 1.5L) * k * w) * std::atan(std::sqrt(8 * a * t) / w);
  EXPECT_LT(rel(SpotBody(g).surfaceRise(), static_cast<double>(want)), 1e-8);

  // A disc far wider than the heated depth: the uniform surface's answers.
  Case wide = discCase(200, 5, 2e6, 1);
  Case uniform = wide;
  uniform.beam.reset();
  uniform.powerDensity = wide.flux() * 1e-4;
  const std::vector<double> depths = {0, 0.05, 0.1, 0.2};
  const answers::Answers got = answers::answer(wide, depths), want1 = answers::answer(uniform, depths);
  EXPECT_LT(rel(got.surfacePeakC, want1.surfacePeakC), 1e-8);
  for (std::size_t i = 0; i < got.thresholds.size(); ++i) {
    ASSERT_EQ(got.thresholds[i].depthMm.has_value(), want1.thresholds[i].depthMm.has_value());
    if (got.thresholds[i].depthMm) {
      EXPECT_LT(rel(*got.thresholds[i].depthMm, *want1.thresholds[i].depthMm), 1e-7);
    }
  }
  ASSERT_TRUE(got.hardening && want1.hardening);
  EXPECT_LT(rel(got.hardening->depthMm.value_or(1), want1.hardening->depthMm.value_or(1)), 1e-5);
  ASSERT_TRUE(got.oneDimensional);
  EXPECT_FALSE(got.oneDimensional->off());
}

// A rectangle far wider than the diffusion length across the track and
// scanned fast: each point of its centre line takes the 1-D pulse of its
// dwell time, whose closed form is the uniform surface's.
TEST(SpotCase, AWideRectangleScannedFastIsTheOneDimensionalPulseOfItsDwell) {
  Case c = c45();
  BeamSettings b;
  b.shape = SpotShape::rectangle;
  b.widthMm = 40;
  b.lengthMm = 20;
  b.speedMmS = 20000;  // a dwell of 1 ms; √(a·dwell) = 0.11 mm against 20 mm along the track
  b.powerW = 8e5;
  b.absorptivity = 1;
  c.beam = b;
  const SpotBody body(c);
  Case pulse = c45();
  pulse.beam.reset();
  pulse.pulseMs = 1;
  pulse.powerDensity = c.flux() * 1e-4;
  const exact::HalfSpace h(pulse);
  // The heat spread along the track within the dwell leaves a few 1e-4.
  EXPECT_LT(rel(body.surfaceRise(), h.surfaceRise()), 1e-3);
  for (const double celsius : {1200.0, 800.0}) {
    const auto z = body.depthReached(celsius), want = answers::depthReached(h, celsius);
    ASSERT_TRUE(z && want);
    EXPECT_LT(rel(*z, *want), 1e-3) << celsius;
  }
  // The centre passes at 0: the pulse under its 1-D model starts half a
  // dwell before and the surface peaks as the rear edge passes.
  EXPECT_NEAR(body.peakMoment(0).offset, 0.5e-3, 1e-5);
}

// A threshold's depth is found by Newton's steps in depth on a peak tracked
// from nearby depths' moments; at that depth a full scan of the field (every
// interval sampled, its turns refined) peaks at the threshold, and a
// bisection in depth on full scans lands on the same depth. Every kind of
// field: a Gaussian and a rectangle standing still (one quadrature over
// time), a disc off its axis (over its rim), the three scanned.
TEST(SpotCase, AThresholdsDepthIsWhereAFullScanPeaksAtItForEveryKindOfField) {
  const auto spot = [](SpotShape shape, double speedMmS, double offsetMm) {
    Case c = c45();
    c.pulseMs = 5;
    BeamSettings b;
    b.shape = shape;
    b.diameterMm = 0.6;
    b.widthMm = 1;
    b.lengthMm = 0.5;
    b.powerW = 300;
    b.absorptivity = 0.5;
    if (speedMmS > 0) b.speedMmS = speedMmS;
    b.offsetMm = offsetMm;
    c.beam = b;
    return c;
  };
  const struct {
    const char* name;
    Case c;
  } cases[] = {{"Gaussian", spot(SpotShape::gaussian, 0, 0)},
               {"rectangle", spot(SpotShape::rectangle, 0, 0)},
               {"disc off its axis", spot(SpotShape::disc, 0, 0.2)},
               {"scanned Gaussian", spot(SpotShape::gaussian, 50, 0)},
               {"scanned rectangle off its centre line", spot(SpotShape::rectangle, 50, 0.2)},
               {"scanned disc", spot(SpotShape::disc, 50, 0)}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const SpotBody body(k.c);
    // The peak of a full scan of a fresh body's field at depth z.
    const auto scanned = [&](double z) {
      const auto f = SpotBody(k.c).field(z);
      return searchField(*f, z == 0, {}).peak.rise;
    };
    for (const double celsius : {1200.0, 798.0, 400.0}) {
      SCOPED_TRACE(celsius);
      const double riseK = celsius - k.c.ambient;
      const auto z = body.depthReached(celsius);
      if (!(body.peakRise(0) > riseK)) {
        EXPECT_FALSE(z);
        continue;
      }
      ASSERT_TRUE(z);
      EXPECT_LT(rel(scanned(*z), riseK), 1e-9);
      double lo = 0.5 * *z, hi = 2 * *z;
      ASSERT_GT(scanned(lo), riseK);
      ASSERT_LT(scanned(hi), riseK);
      for (int i = 0; i < 60 && hi - lo > 1e-11 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (scanned(mid) > riseK ? lo : hi) = mid;
      }
      EXPECT_LT(rel(*z, 0.5 * (lo + hi)), 1e-8);
    }
  }
}

TEST(SpotCase, APointOffTheAxisIsCoolerThanTheCentreWhereMeltingIsJudged) {
  Case c = discCase(0.6, 5, 300);
  c.beam->offsetMm = 0.2;
  const SpotBody off(c);
  const SpotBody centre(c, std::nullopt, SpotBody::Line::centre);
  EXPECT_EQ(off.surfaceRise(), centre.surfaceRise());
  EXPECT_LT(off.peakRise(0), 0.9 * centre.peakRise(0));
  const answers::Answers a = answers::answer(c, {0.0, 0.05});
  ASSERT_TRUE(a.melting && a.melting->meltedDepthMm);
  EXPECT_LT(rel(*a.melting->meltedDepthMm, *centre.depthReached(1450) * 1e3), 1e-9);
  const auto melt = a.thresholds.front();
  ASSERT_EQ(melt.name, "melt");
  EXPECT_LT(*melt.depthMm, *a.melting->meltedDepthMm);
}

}  // namespace
}  // namespace ph::physics

namespace ph::solver {
namespace {

// The found case's forward answers meet the target; a power too small for
// any pulse is refused with the disc's steady state on its axis,
// (q/k)·(sqrt(z² + R²) - z), as the nearest figure.
TEST(SpotSolve, EachFiguresFoundCaseMeetsTheTargetAndTheSteadyStateBoundsThePulse) {
  Case base = physics::discCase(2, 50, 1);
  base.beam->powerW.reset();
  const auto request = [&] {
    SolveRequest q;
    q.base = base;
    q.targetDepthMm = 0.3;
    q.targetCelsius = 798;
    return q;
  };
  SolveRequest power = request();
  power.pulseMs = 50;
  SolveRequest pulse = request();
  pulse.powerW = 500;
  // Scanning, a Gaussian of the same size.
  SolveRequest speed = request();
  speed.base.beam->shape = physics::SpotShape::gaussian;
  speed.powerW = 400;
  speed.findSpeed = true;
  SolveRequest scanned = speed;
  scanned.powerW.reset();
  scanned.findSpeed = false;
  scanned.speedMmS = 20;
  for (const SolveRequest* q : {&power, &pulse, &speed, &scanned}) {
    SCOPED_TRACE(q->powerW ? *q->powerW : -1);
    const SolveResult r = solve(*q);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    ASSERT_TRUE(r.solved && r.solved->beam && r.powerW);
    const physics::SpotBody found(*r.solved);
    EXPECT_LT(physics::rel(*found.depthReached(798), 0.3e-3), 1e-7);
    EXPECT_LT(found.surfaceRise() + base.ambient, 1450);
  }
  // 30 W over a 2 mm disc: at most 71.3 K at 0.3 mm for ever.
  SolveRequest weak = request();
  weak.powerW = 30;
  const SolveResult r = solve(weak);
  ASSERT_EQ(r.status, SolveStatus::SteadyStateShort);
  const double q = 0.5 * 30 / (std::numbers::pi * 1e-6), R = 1e-3, z = 0.3e-3;
  EXPECT_LT(physics::rel(*r.steadyCelsius - base.ambient, q / base.conductivity * (std::hypot(z, R) - z)), 1e-6);
}

}  // namespace
}  // namespace ph::solver
