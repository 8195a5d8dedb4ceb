// The exact field of a case against formulations of its own: the textbook
// forms of the rise evaluated plainly in extended precision, finite
// differences for the rate and the gradient, dense scans for the extrema, and
// figures of a 50-digit computation for the point 0.01 µm deep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <numbers>
#include <vector>

#include "physics/conduction_oracle.h"
#include "physics/exact_solution.h"
#include "support/cases.h"
#include "support/field_oracle.h"

namespace ph::exact {
namespace {

using support::LD;
const LD kPiL = std::numbers::pi_v<long double>;

using support::builtInPhysical;
using support::rel;
using support::stepRise;

LD plainRise(const HalfSpace& h, LD z, LD t) {
  return stepRise(h.flux(), h.conductivity(), h.diffusivity(), z, t) -
         stepRise(h.flux(), h.conductivity(), h.diffusivity(), z, t - h.pulse());
}

TEST(ExactIerfc, MatchesFiftyDigitValuesAcrossTheCancellingRange) {
  struct Row {
    double x, value;
  };
  // exp(-x²)/sqrt(pi) - x·erfc(x) to 50 digits.
  const Row rows[] = {{0.0, 0.56418958354775628},  {0.5, 0.19964122837424567},
                      {2.9, 6.4215997719339394e-6}, {3.0, 3.3550349776176028e-6},
                      {3.1, 1.7207955599522067e-6}, {5.0, 1.481342933684934e-13},
                      {10.0, 1.0340531914663688e-46}, {26.0, 1.08747033053763e-297}};
  for (const Row& r : rows) EXPECT_LT(rel(ierfc(r.x), r.value), 2e-14) << r.x;
}

// Across the pieces, at the values of the doubles given (not of the
// decimals): within 4 ulp (2.9 at worst of 30000 random points), where
// exp(-x²)/sqrt(pi) - x·erfc(x) in doubles is off by up to 100 ulp before
// x = 3 and exp(-x·x) alone by x²/2 ulp.
TEST(ExactIerfc, IsWithinAFewUlpOfFortyDigitValues) {
  struct Row {
    double x, value;
  };
  const Row rows[] = {
      {0.1, 0.46982209499629695586},     {0.7, 0.12009826589146223142},
      {1.0, 0.050254541660012221011},    {1.3, 0.018314321820883003814},
      {1.9, 0.0015641857647131078993},   {2.0, 0.00097802271495149525267},
      {2.5, 0.000071762071563957511283}, {2.75, 0.000016428337717894861662},
      {2.99, 3.5830438470627471922e-6},  {3.3, 4.2816289354422310301e-7},
      {3.75, 1.4238883479164533554e-8},  {4.2, 3.2294493905453134732e-10},
      {4.9, 4.1419914230074585939e-13},  {5.5, 6.4841667745542065598e-16},
      {5.99, 1.9754648749526670907e-18}, {6.0, 1.7466416874697627613e-18},
  };
  const double ulp = std::numeric_limits<double>::epsilon();
  for (const Row& r : rows) EXPECT_LT(rel(ierfc(r.x), r.value), 4 * ulp) << r.x;
}

// The pieces meet: on both sides of each joint the function goes on as the
// derivative -erfc(x) says, to the rounding.
TEST(ExactIerfc, ThePiecesJoinWithoutASeam) {
  for (int k = 1; k <= 24; ++k) {
    const double joint = 0.25 * k;
    const double below = std::nextafter(joint, 0.0), at = ierfc(joint);
    const double expected = at + std::erfc(joint) * (joint - below);
    EXPECT_LT(rel(ierfc(below), expected), 4 * std::numeric_limits<double>::epsilon()) << joint;
  }
}

// Where the continued fraction is cut shorter for speed it must still give
// the double that 60 terms give, most of all just above each place the
// depth changes, where it converges slowest.
TEST(ExactIerfc, TheFractionCutShortIsTheFullFractionToTheBit) {
  const auto full = [](double x) {
    double K = 0;
    for (int n = 60; n >= 1; --n) K = (0.5 * n) / (x + K);
    return std::exp(-x * x) / std::sqrt(std::numbers::pi) * K / (x + K);
  };
  int checked = 0;
  for (const double from : {6.0, 8.0, 12.0, 20.0}) {
    double x = from;
    for (int i = 0; i < 2000; ++i, x = std::nextafter(x, 99.0)) {
      ASSERT_EQ(ierfc(x), full(x)) << x;
      ++checked;
    }
  }
  for (double x = 6.0; x < 30.0; x += 1.0 / 4096) {
    ASSERT_EQ(ierfc(x), full(x)) << x;
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

TEST(ExactSurface, RiseIsTheSquareRootLawDuringAndAfterThePulse) {
  const Case c = builtInPhysical();
  const HalfSpace h(c);
  const double to = c.pulseSeconds(), q0 = c.flux(), k = c.conductivity, a = c.diffusivity();
  EXPECT_LT(rel(h.surfaceRise(), 2000.0), 1e-13);
  for (const double t : {1e-9, 1e-6, 3e-4, 1e-3}) {
    const double want = 2 * q0 * std::sqrt(a * t / std::numbers::pi) / k;
    EXPECT_LT(rel(h.rise(0, Moment::during(t)), want), 1e-13) << t;
    EXPECT_LT(rel(h.rate(0, Moment::during(t)), want / (2 * t)), 1e-13) << t;
    EXPECT_DOUBLE_EQ(h.gradient(0, Moment::during(t)), -q0 / k);
  }
  for (const double s : {1e-7, 1e-4, 1e-3, 0.05, 3.0}) {
    const LD t = to + (LD)s;
    const LD want = 2 * (LD)q0 * std::sqrt((LD)a / kPiL) / k * (std::sqrt(t) - std::sqrt((LD)s));
    EXPECT_LT(rel(h.rise(0, Moment::after(s)), (double)want), 1e-12) << s;
    EXPECT_EQ(h.gradient(0, Moment::after(s)), 0.0);
  }
}

TEST(ExactField, RiseAtDepthMatchesThePlainFormulation) {
  const Case c = builtInPhysical();
  const HalfSpace h(c);
  const double to = c.pulseSeconds();
  for (const double z : {1e-8, 1e-6, 2e-5, 6.8e-5, 3.3e-4, 2e-3}) {
    for (const double t : {2e-4, 1e-3, 1.0000001e-3, 1.3e-3, 4e-3, 0.03, 0.5}) {
      const double want = (double)plainRise(h, z, t);
      if (want < 1e-30) continue;
      // The plain form after the pulse loses digits of s = t - to; the
      // tolerance covers it.
      EXPECT_LT(rel(h.rise(z, h.at(t)), want), 1e-11) << z << " " << t;
    }
  }
  EXPECT_LT(to, 1.0000001e-3);
}

// Every way the rise is formed: the one step during the pulse, the two
// steps' difference after it, the series long after it, and the moments
// where the series begins and ends (s = to for a map, 4·to for one rise,
// c·to = s²); at the surface and at depths down to where the heat does not
// arrive. From one to four pulse lengths a map has the series where one
// rise has the difference: there the two agree to the difference's
// rounding (it loses up to 3 bits).
TEST(ExactField, RiseAtOneMomentForManyDepthsIsRiseToTheBit) {
  const HalfSpace h(builtInPhysical());
  const double to = h.pulse(), a = h.diffusivity();
  std::vector<Moment> moments = {Moment::during(0), Moment::during(1e-12), Moment::during(0.4 * to),
                                 Moment::during(to), Moment::after(0), Moment::after(1e-9),
                                 Moment::after(0.5 * to), Moment::after(std::nextafter(to, 0.0)),
                                 Moment::after(to), Moment::after(2 * to), Moment::after(4 * to),
                                 Moment::after(std::nextafter(4 * to, 0.0)), Moment::after(30 * to),
                                 Moment::after(1e4 * to)};
  std::vector<double> depths = {0, 1e-8, 1e-6};
  for (double z = 2e-6; z < 5e-3; z *= 1.07) depths.push_back(z);
  // The depths where c·to = s² for the moments after the pulse.
  for (const Moment& m : moments) {
    if (m.afterPulse && m.offset > 0) depths.push_back(std::sqrt(4 * a * m.offset * m.offset / to));
  }
  int late = 0, mapOnly = 0;
  for (const Moment& m : moments) {
    const RiseAtMoment at(h, m);
    for (const double z : depths) {
      const double c = z * z / (4 * a);
      const bool series = m.afterPulse && c * to <= m.offset * m.offset;
      const std::string where = std::to_string(z) + (m.afterPulse ? " after " : " during ") +
                                std::to_string(m.offset);
      if (series && m.offset >= to && m.offset < 4 * to) {
        EXPECT_LT(rel(at.rise(z), h.rise(z, m)), 40 * std::numeric_limits<double>::epsilon()) << where;
        ++mapOnly;
      } else {
        ASSERT_EQ(at.rise(z), h.rise(z, m)) << where;
      }
      late += series && m.offset >= to;
    }
  }
  EXPECT_GT(late, 50);
  EXPECT_GT(mapOnly, 20);
}

// After the pulse the two steps' terms agree in more and more of their
// leading digits, so the field there is checked against the same closed
// forms in 50 digits (the differences of the two steps, at t = to + s
// exactly), on a table of depths and moments from just before the rise's
// series takes over (s < to) and the rate's and gradient's integrals do
// (s < 4·to) to 10⁸ pulse lengths after the pulse, for a pulse of 1 ms and
// one of 1 µs: the rise by HalfSpace::rise and RiseAtMoment, the rate
// (which changes sign at the peak, so relative to the larger of itself and
// its first term's change over the pulse) and, where its integral is taken,
// the gradient. Where c/s, the exponent of the heat's arrival, is large, a
// figure is 2·c/s times as sensitive to the last bit of the depth as to its
// own rounding, so there the bound grows with it.
TEST(ExactField, LongAfterThePulseTheFieldIsTheClosedFormToItsDigits) {
  using physics::oracle::Real;
  const Real pi = boost::math::constants::pi<Real>();
  int checked = 0, late = 0;
  for (const double pulseMs : {1.0, 1e-3}) {
    Case c = builtInPhysical();
    c.pulseMs = pulseMs;
    const HalfSpace h(c);
    const double to = h.pulse(), a = h.diffusivity(), q = h.flux() / h.conductivity();
    const physics::oracle::Body body{a, 1.0, 0.0};
    std::vector<double> offsets;
    for (const double n : {0.9, 1.0, 2.0, 3.9, 4.0, 4.5, 10.0, 1e2, 1e3, 1e4, 1e6, 1e8}) {
      offsets.push_back(n * to);
    }
    for (const double s : offsets) {
      std::vector<double> depths = {0.0, 1e-8, 1e-6, 1e-5, 1e-4, 3.3e-4, 1e-3, 1e-2, 0.1};
      // Just inside and outside c·to = s², where the late forms end.
      const double edge = std::sqrt(4 * a * s * s / to);
      depths.insert(depths.end(), {edge * 0.999999, std::nextafter(edge, 0.0), edge * 1.000001});
      const Moment m = Moment::after(s);
      const RiseAtMoment at(h, m);
      const Real t = Real(to) + Real(s);
      for (const double z : depths) {
        const Real cz = Real(z) * z / (4 * Real(a));
        const Real rise = q * (physics::oracle::stepResponse(body, z, t) -
                               physics::oracle::stepResponse(body, z, s));
        if (rise < Real(1e-280)) continue;
        const Real first = q * sqrt(a / (pi * t)) * exp(-cz / t);
        const Real rate = first - q * sqrt(a / (pi * s)) * exp(-cz / s);
        const Real gradient = -q * (boost::math::erfc(sqrt(cz / t)) - boost::math::erfc(sqrt(cz / s)));
        const double exponent = z * z / (4 * a * s);
        const double bound = 1e-14 + 2 * exponent * std::numeric_limits<double>::epsilon();
        const std::string where = std::to_string(to) + " s pulse, s = " + std::to_string(s) +
                                  " s, z = " + std::to_string(z) + " m";
        EXPECT_LT(rel(h.rise(z, m), static_cast<double>(rise)), bound) << where;
        EXPECT_LT(rel(at.rise(z), static_cast<double>(rise)), bound) << where;
        const double rateScale = std::max(std::fabs(static_cast<double>(rate)), static_cast<double>(first) * (to / s));
        EXPECT_LT(std::fabs(h.rate(z, m) - static_cast<double>(rate)) / rateScale, bound) << where;
        const double cTo = z * z / (4 * a) * to;
        if (z > 0 && s >= 4 * to && cTo <= s * s) {
          EXPECT_LT(rel(h.gradient(z, m), static_cast<double>(gradient)), bound) << where;
        }
        ++checked;
        late += s >= to && cTo <= s * s;
      }
    }
  }
  EXPECT_GT(late, 80);
  EXPECT_GT(checked, 120);
}

TEST(ExactField, IsLinearInTheFluxWithTheMomentsUnchanged) {
  Case one = builtInPhysical();
  Case three = one;
  three.powerDensity = *one.powerDensity * 3.0;
  const HalfSpace h1(one), h3(three);
  for (const double z : {1e-8, 5e-5, 3e-4}) {
    const Moment m = h1.peakMoment(z);
    EXPECT_DOUBLE_EQ(m.offset, h3.peakMoment(z).offset);
    EXPECT_LT(rel(h3.rise(z, m), 3 * h1.rise(z, m)), 1e-14);
    EXPECT_LT(rel(h3.gradient(z, m), 3 * h1.gradient(z, m)), 1e-14);
    const Moment e = Moment::during(0.7e-3);
    EXPECT_LT(rel(h3.rate(z, e), 3 * h1.rate(z, e)), 1e-14);
  }
}

TEST(ExactField, RateAndGradientAreTheDerivativesOfTheRise) {
  const HalfSpace h(builtInPhysical());
  struct Probe {
    double z;
    Moment m;
  };
  const std::vector<Probe> probes = {
      {1e-8, Moment::after(3e-12)}, {1e-6, Moment::during(2e-4)},  {1e-6, Moment::after(2e-8)},
      {5e-5, Moment::during(8e-4)}, {5e-5, Moment::after(3e-4)},   {3e-4, Moment::after(0.02)},
      {1e-4, Moment::after(0.2)},   {2e-5, Moment::after(4e-3)}};
  for (const Probe& p : probes) {
    // Five-point differences: steps small against the time scale z²/(4a)
    // and large against the rounding of the rise.
    const double ds = p.m.offset * 1e-3;
    const auto riseAt = [&](double z, double k) { return h.rise(z, {p.m.afterPulse, p.m.offset + k * ds}); };
    const double dTdt =
        (8 * (riseAt(p.z, 1) - riseAt(p.z, -1)) - (riseAt(p.z, 2) - riseAt(p.z, -2))) / (12 * ds);
    EXPECT_NEAR(h.rate(p.z, p.m), dTdt, 1e-7 * std::fabs(dTdt) + 1e-9) << p.z << " " << p.m.offset;
    const double dz = p.z * 1e-3;
    const auto riseZ = [&](double k) { return h.rise(p.z + k * dz, p.m); };
    const double dTdz = (8 * (riseZ(1) - riseZ(-1)) - (riseZ(2) - riseZ(-2))) / (12 * dz);
    EXPECT_NEAR(h.gradient(p.z, p.m), dTdz, 1e-6 * std::fabs(dTdz)) << p.z << " " << p.m.offset;
  }
}

// The best of a dense log-spaced scan of f over the moments during the pulse
// and after it.
struct Scan {
  Moment at;
  double value;
};
template <typename F>
Scan scan(const HalfSpace& h, double z, bool maximum, const F& f) {
  Scan best{Moment::during(h.pulse()), f(Moment::during(h.pulse()))};
  const auto consider = [&](Moment m) {
    const double v = f(m);
    if (maximum ? v > best.value : v < best.value) best = {m, v};
  };
  const double c = z * z / (4 * h.diffusivity());
  for (double t = std::min(h.pulse() * 1e-6, c * 1e-2); t < h.pulse(); t *= 1.0005) consider(Moment::during(t));
  for (double s = c * 1e-3; s < 1e4 * (c + h.pulse()); s *= 1.0005) consider(Moment::after(s));
  return best;
}

TEST(ExactPoint, ExtremaAreTheBestOfADenseScan) {
  const Case c = builtInPhysical();
  const HalfSpace h(c);
  for (const double z : {1e-8, 3e-7, 1e-5, 6.8e-5, 1.2e-4, 3.3e-4, 1.5e-3}) {
    const PointResult p = pointAt(c, z);
    const auto rise = [&](Moment m) { return h.rise(z, m); };
    const auto rate = [&](Moment m) { return h.rate(z, m); };
    const auto grad = [&](Moment m) { return h.gradient(z, m); };
    const Scan peak = scan(h, z, true, rise), heat = scan(h, z, true, rate), cool = scan(h, z, false, rate),
               steep = scan(h, z, false, grad);
    // Never beaten by the scan, and the scan's best lies next to it.
    EXPECT_GE(p.peak.celsius - c.ambient, peak.value * (1 - 1e-15)) << z;
    EXPECT_GE(p.maxHeating.rate, heat.value * (1 - 1e-15)) << z;
    EXPECT_LE(p.maxCooling->rate, cool.value * (1 - 1e-15)) << z;
    EXPECT_LE(p.steepestGradient.gradient, steep.value * (1 - 1e-15)) << z;
    // Where the extremum is flat to rounding (the gradient 0.01 µm deep)
    // any moment of the flat stretch is as good.
    const auto near = [&](const State& s, const Scan& b, double found) {
      return std::fabs(h.between(s.at, b.at)) <= 2e-3 * (b.at.afterPulse ? b.at.offset : h.seconds(b.at)) ||
             rel(b.value, found) < 1e-13;
    };
    EXPECT_TRUE(near(p.peak, peak, p.peak.celsius - c.ambient)) << z;
    EXPECT_TRUE(near(p.maxHeating, heat, p.maxHeating.rate)) << z;
    EXPECT_TRUE(near(*p.maxCooling, cool, p.maxCooling->rate)) << z;
    EXPECT_TRUE(near(p.steepestGradient, steep, p.steepestGradient.gradient)) << z;
    // At the peak the rate vanishes to rounding of its two terms.
    EXPECT_LT(std::fabs(p.peak.rate), 1e-12 * p.maxHeating.rate) << z;
  }
}

TEST(ExactPoint, ShallowestPointMatchesFiftyDigitFigures) {
  // 1980 K at the surface, the report's built-in surface rise, 0.01 µm deep:
  // the features lie within 1e-11 s of the end of the pulse.
  Case c;
  const PointResult p = pointAt(c, 1e-8);
  ASSERT_TRUE(p.peak.at.afterPulse);
  EXPECT_LT(rel(p.peak.at.offset, 5.4754174960843975e-13), 1e-10);
  EXPECT_LT(rel(p.peak.celsius, 1999.7318581068359), 1e-14);
  ASSERT_TRUE(p.maxCooling->at.afterPulse);
  EXPECT_LT(rel(p.maxCooling->at.offset, 1.1676646706611117e-11), 1e-10);
  EXPECT_LT(rel(p.maxCooling->rate, -5555862684.6120523), 1e-12);
  // The heating rate peaks during the pulse at t = z²/(2a).
  EXPECT_FALSE(p.maxHeating.at.afterPulse);
  EXPECT_LT(rel(p.maxHeating.seconds, 1e-16 / (2 * c.diffusivity())), 1e-15);

  const PointResult deep = pointAt(c, 3.3e-4);
  EXPECT_LT(rel(deep.peak.at.offset, 0.012228965802988837), 1e-12);
  EXPECT_LT(rel(deep.peak.celsius, 188.3677962221351), 1e-14);
  EXPECT_LT(rel(deep.maxHeating.at.offset, 0.001899525706212187), 1e-12);
  EXPECT_LT(rel(deep.maxCooling->at.offset, 0.022609554460492274), 1e-12);
  EXPECT_LT(rel(deep.maxCooling->rate, -1521.6353802968392), 1e-12);
}

TEST(ExactPoint, CrossingsLieOnTheirLevelsInOrder) {
  const Case c = builtInPhysical();
  const HalfSpace h(c);
  for (const double z : {0.0, 1e-8, 2e-5, 6.8e-5, 2.5e-4}) {
    const PointResult p = pointAt(c, z);
    ASSERT_FALSE(p.levels.empty()) << z;
    int expected = 0;
    for (double level = c.firstLevel; level < p.peak.celsius; level += c.levelStep) ++expected;
    EXPECT_EQ((int)p.levels.size(), expected) << z;
    for (std::size_t i = 0; i < p.levels.size(); ++i) {
      const LevelCrossing& x = p.levels[i];
      EXPECT_DOUBLE_EQ(x.level, c.firstLevel + i * c.levelStep);
      const double riseK = x.level - c.ambient;
      // Held against the plain form where the moment keeps its digits.
      EXPECT_LT(rel(h.rise(z, x.heating.at), riseK), 1e-12) << z << " " << x.level;
      EXPECT_LT(rel(h.rise(z, x.cooling.at), riseK), 1e-12) << z << " " << x.level;
      if (z == 0) {
        EXPECT_LT(rel((double)plainRise(h, 0, x.heating.seconds), riseK), 1e-12);
        EXPECT_LT(rel((double)plainRise(h, 0, x.cooling.seconds), riseK), 1e-9);
      }
      EXPECT_GT(x.heating.rate, 0);
      EXPECT_LT(x.cooling.rate, 0);
      EXPECT_LT(rel(x.secondsAbove, x.cooling.seconds - x.heating.seconds), 1e-9);
      if (i > 0) {
        EXPECT_GT(x.heating.seconds, p.levels[i - 1].heating.seconds);
        EXPECT_LT(x.cooling.seconds, p.levels[i - 1].cooling.seconds);
      }
    }
  }
}

TEST(ExactPoint, SurfaceLimitsAreTheReportsConventions) {
  const Case c = builtInPhysical();
  const PointResult p = pointAt(c, 0.0);
  const double to = c.pulseSeconds(), D = 2000.0;
  EXPECT_EQ(p.peak.seconds, to);
  EXPECT_LT(rel(p.peak.celsius, 2020.0), 1e-13);
  EXPECT_LT(rel(p.peak.rate, D / (2 * to)), 1e-13);
  EXPECT_FALSE(p.maxCooling.has_value());
  // The rate at the first level, 200 °C: D/(2·to·r) with r = 180/2000.
  EXPECT_LT(rel(p.maxHeating.rate, D / (2 * to * 0.09)), 1e-13);
  EXPECT_LT(rel(p.maxHeating.seconds, to * 0.09 * 0.09), 1e-13);
  EXPECT_DOUBLE_EQ(p.steepestGradient.gradient, -c.flux() / c.conductivity);
  // The cooling rate at a level: the slope of D·(sqrt(t/to) - sqrt(t/to - 1)).
  const LevelCrossing& x = p.levels.front();
  const double th = x.cooling.seconds / to;
  EXPECT_LT(rel(x.cooling.rate, D / (2 * to) * (1 / std::sqrt(th) - 1 / std::sqrt(th - 1))), 1e-10);
}

TEST(ExactPoint, PointDepthsOfTheBuiltInLayout) {
  const Case c;
  const std::vector<double> z = pointDepths(c);
  ASSERT_EQ(z.size(), 16u);
  EXPECT_EQ(z[0], 0.0);
  EXPECT_EQ(z[1], 1e-8);
  EXPECT_DOUBLE_EQ(z[2], 0.33e-3 / 14);
  EXPECT_DOUBLE_EQ(z[15], 0.33e-3);
}

TEST(ExactPoint, RejectsALadderThatCannotBeCrossed) {
  Case c = builtInPhysical();
  c.levelStep = 0;
  EXPECT_THROW(pointAt(c, 1e-5), std::invalid_argument);
  c.levelStep = 100;
  c.firstLevel = c.ambient;
  EXPECT_THROW(pointAt(c, 1e-5), std::invalid_argument);
}

}  // namespace
}  // namespace ph::exact

namespace ph::exact {
namespace {

// Seeded random cases over decades of material, pulse and depth: every
// extremum is one (the quantity falls away on both sides of it), in the
// order heating, peak, cooling, and every crossing lies on its level.
TEST(ExactProperty, RandomCasesKeepTheShapeOfTheCycle) {
  support::Draws draw(0x9e3779b97f4a7c15ull);
  for (int n = 0; n < 1000; ++n) {
    Case c = support::randomPulse(draw);
    const double D = *c.surfaceMax - c.ambient;
    c.firstLevel = c.ambient + D * draw.logUniform(1e-3, 0.5);
    c.levelStep = D * draw.logUniform(1e-2, 0.5);
    const double scale = 2 * std::sqrt(c.diffusivity() * c.pulseSeconds());
    const double z = scale * draw.logUniform(1e-6, 3);
    const HalfSpace h(c);
    const PointResult p = pointAt(c, z);
    const std::string where = "case " + std::to_string(n) + " z/scale " + std::to_string(z / scale);

    const auto off = [&](Moment m, double k) {
      return Moment{m.afterPulse, m.offset * (1 + k)};
    };
    ASSERT_TRUE(p.peak.at.afterPulse) << where;
    // The rate changes sign within 1e-6 of the peak moment.
    EXPECT_GT(h.rate(z, off(p.peak.at, -1e-6)), 0) << where;
    EXPECT_LT(h.rate(z, off(p.peak.at, 1e-6)), 0) << where;
    // Each extreme beats its neighbours 1e-3 away (nearer, the change is
    // below the rounding of the flattest cycles), to a few units of rounding.
    const double d = 1e-3;
    const auto atLeast = [](double v, double other) { return v >= other - 4e-16 * std::fabs(v); };
    EXPECT_TRUE(atLeast(h.rise(z, p.peak.at), h.rise(z, off(p.peak.at, -d)))) << where;
    EXPECT_TRUE(atLeast(h.rise(z, p.peak.at), h.rise(z, off(p.peak.at, d)))) << where;
    EXPECT_TRUE(atLeast(p.maxHeating.rate, h.rate(z, off(p.maxHeating.at, -d)))) << where;
    EXPECT_TRUE(atLeast(p.maxHeating.rate, h.rate(z, off(p.maxHeating.at, d)))) << where;
    EXPECT_TRUE(atLeast(-p.maxCooling->rate, -h.rate(z, off(p.maxCooling->at, -d)))) << where;
    EXPECT_TRUE(atLeast(-p.maxCooling->rate, -h.rate(z, off(p.maxCooling->at, d)))) << where;
    EXPECT_TRUE(atLeast(-p.steepestGradient.gradient, -h.gradient(z, off(p.steepestGradient.at, -d)))) << where;
    EXPECT_TRUE(atLeast(-p.steepestGradient.gradient, -h.gradient(z, off(p.steepestGradient.at, d)))) << where;
    EXPECT_GT(h.between(p.maxHeating.at, p.peak.at), 0) << where;
    EXPECT_GT(h.between(p.peak.at, p.maxCooling->at), 0) << where;
    EXPECT_GT(p.maxHeating.rate, 0) << where;
    EXPECT_LT(p.maxCooling->rate, 0) << where;
    for (const LevelCrossing& x : p.levels) {
      const double riseK = x.level - c.ambient;
      EXPECT_LT(std::fabs(h.rise(z, x.heating.at) - riseK), 1e-11 * riseK) << where << " level " << x.level;
      EXPECT_LT(std::fabs(h.rise(z, x.cooling.at) - riseK), 1e-11 * riseK) << where << " level " << x.level;
      EXPECT_GT(x.secondsAbove, 0) << where;
    }
  }
}

}  // namespace
}  // namespace ph::exact
