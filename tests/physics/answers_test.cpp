// The answers against oracles of their own: a 40-digit computation of the
// depth 800 °C reaches in the built-in case, a brute-force peak scan of the
// textbook form in extended precision on either side of every depth found,
// the similarity of the field in z/sqrt(a·to), and the surface closed form
// for t8/5.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/answers.h"
#include "support/cases.h"

namespace ph::answers {
namespace {

using LD = long double;

using support::builtInPhysical;
using support::c45Hardening;

double rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

// The peak temperature at depth z by brute force: the textbook rise
// 2·(q0/k)·sqrt(a·t)·ierfc(z/(2·sqrt(a·t))) minus the same at t - to, in
// extended precision, scanned on a log grid of the time since the pulse and
// refined by golden sections.
LD stepRise(const Case& c, LD z, LD x) {
  if (x <= 0) return 0;
  const LD a = c.diffusivity(), u = z / (2 * std::sqrt(a * x));
  const LD i = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u);
  return 2 * (LD)c.flux() / c.conductivity * std::sqrt(a * x) * i;
}
LD scannedPeak(const Case& c, LD z) {
  const LD to = c.pulseSeconds();
  const auto f = [&](LD logS) {
    const LD s = std::exp(logS);
    return stepRise(c, z, to + s) - stepRise(c, z, s);
  };
  const LD c0 = z * z / (4 * (LD)c.diffusivity());
  LD best = -1, at = 0;
  for (LD u = std::log(std::min(to * 1e-9L, c0 * 1e-3L)); u < std::log(to * 1e3L); u += 0.01L) {
    const LD v = f(u);
    if (v > best) {
      best = v;
      at = u;
    }
  }
  LD lo = at - 0.01L, hi = at + 0.01L;
  const LD g = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 0; i < 100; ++i) {
    const LD x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    (f(x1) > f(x2) ? hi : lo) = f(x1) > f(x2) ? x2 : x1;
  }
  return c.ambient + f(0.5L * (lo + hi));
}

// The depth found lies between two depths 1e-7 apart whose scanned peaks
// straddle the threshold.
void expectDepthOf(const Case& c, double celsius, double depthMm) {
  const LD z = depthMm * 1e-3L;
  EXPECT_GT(scannedPeak(c, z * (1 - 5e-8L)), celsius) << celsius;
  EXPECT_LT(scannedPeak(c, z * (1 + 5e-8L)), celsius) << celsius;
}

TEST(AnswersDepth, EightHundredInTheBuiltInCaseMatchesAFortyDigitComputation) {
  Case c = builtInPhysical();
  c.thresholds = {{"800", 800}};
  const Answers a = answer(c);
  ASSERT_TRUE(a.thresholds[0].depthMm);
  // 40 digits, in the dimensionless depth z/(2·sqrt(a·to)) with a golden
  // section for each peak and a bisection in depth.
  EXPECT_LT(rel(*a.thresholds[0].depthMm, 0.068240226623971), 1e-12);
  expectDepthOf(c, 800, *a.thresholds[0].depthMm);
}

TEST(AnswersDepth, EveryThresholdDepthStraddlesTheScannedPeak) {
  const Case steel = c45Hardening();
  Case aluminium;
  aluminium.builtIn = false;
  aluminium.density = 2700;
  aluminium.heatCapacity = 896;
  aluminium.conductivity = 167;
  aluminium.pulseMs = 20;
  aluminium.powerDensity = 2.0e5;
  for (const Case& c : {steel, aluminium}) {
    const exact::HalfSpace h(c);
    const double surface = c.ambient + h.surfaceRise();
    for (const double frac : {0.02, 0.3, 0.6, 0.97, 0.9999}) {
      const double celsius = c.ambient + frac * h.surfaceRise();
      const auto z = depthReached(h, celsius);
      ASSERT_TRUE(z) << celsius;
      expectDepthOf(c, celsius, *z * 1e3);
    }
    EXPECT_FALSE(depthReached(h, surface + 1));
    EXPECT_FALSE(depthReached(h, c.ambient));
  }
}

TEST(AnswersDepth, ScalesWithTheDiffusionLengthOfThePulse) {
  // The same surface rise from a pulse four times as long: the field is a
  // function of z/sqrt(a·to) and t/to only, so every depth doubles.
  Case shortPulse = c45Hardening();
  Case longPulse = shortPulse;
  longPulse.pulseMs *= 4;
  const Answers s = answer(shortPulse), l = answer(longPulse);
  for (std::size_t i = 0; i < s.thresholds.size(); ++i) {
    ASSERT_EQ(s.thresholds[i].depthMm.has_value(), l.thresholds[i].depthMm.has_value());
    if (s.thresholds[i].depthMm) {
      EXPECT_LT(rel(*l.thresholds[i].depthMm, 2 * *s.thresholds[i].depthMm), 1e-12);
    }
  }
}

TEST(AnswersPoints, CrossingsOfEachThresholdLieOnIt) {
  const Case c = c45Hardening();
  const Answers a = answer(c);
  for (const ThresholdAnswer& t : a.thresholds) {
    ASSERT_EQ(t.points.size(), 16u);
    for (std::size_t j = 0; j < t.points.size(); ++j) {
      const ThresholdAtPoint& p = t.points[j];
      const double peak = a.coolingTimes[j].peakC;
      ASSERT_EQ(p.heatingMs.has_value(), peak > t.celsius) << t.name << " " << p.depthMm;
      if (!p.heatingMs) {
        EXPECT_FALSE(p.coolingMs || p.aboveMs || p.heatingRateKs || p.coolingRateKs);
        continue;
      }
      const LD z = p.depthMm * 1e-3L;
      const auto riseAt = [&](LD ms) { return stepRise(c, z, ms * 1e-3L) - stepRise(c, z, ms * 1e-3L - c.pulseSeconds()); };
      EXPECT_LT(rel((double)(c.ambient + riseAt(*p.heatingMs)), t.celsius), 1e-9) << t.name << " " << p.depthMm;
      EXPECT_LT(rel((double)(c.ambient + riseAt(*p.coolingMs)), t.celsius), 1e-9) << t.name << " " << p.depthMm;
      EXPECT_LT(rel(*p.aboveMs, *p.coolingMs - *p.heatingMs), 1e-9);
      EXPECT_GT(*p.heatingRateKs, 0);
      EXPECT_LT(*p.coolingRateKs, 0);
    }
  }
}

TEST(AnswersCooling, SurfaceT85IsTheClosedForm) {
  const Case c = c45Hardening();
  const exact::HalfSpace h(c);
  // After the pulse the surface rise is D·(sqrt(1 + σ) - sqrt(σ)), σ = s/to:
  // sqrt(σ) = (1/r - r)/2 for the rise fraction r.
  const double D = h.surfaceRise(), to = c.pulseSeconds();
  const auto sigma = [&](double celsius) {
    const double r = (celsius - c.ambient) / D, q = 0.5 * (1 / r - r);
    return q * q;
  };
  const auto t85 = coolingTime85(h, 0.0);
  ASSERT_TRUE(t85);
  EXPECT_LT(rel(*t85, to * (sigma(500) - sigma(800))), 1e-13);
}

TEST(AnswersCooling, T85ExistsWhereThePeakPasses800) {
  const Case c = c45Hardening();
  const Answers a = answer(c);
  for (const CoolingTimeAtPoint& p : a.coolingTimes) {
    EXPECT_EQ(p.t85Ms.has_value(), p.peakC > 800) << p.depthMm;
    if (p.t85Ms) {
      EXPECT_LT(rel(*p.meanCoolingRateKs, 300.0 / (*p.t85Ms * 1e-3)), 1e-14);
    }
  }
}

TEST(AnswersCooling, CriticalRateDepthIsWhereTheMeanRateEqualsIt) {
  Case c = c45Hardening();
  const exact::HalfSpace h(c);
  const double surfaceRate = 300.0 / *coolingTime85(h, 0.0);
  const double z800 = *depthReached(h, 800);
  const double deepRate = 300.0 / *coolingTime85(h, 0.9 * z800);
  ASSERT_GT(surfaceRate, deepRate);

  c.criticalCoolingRate = 0.5 * (surfaceRate + deepRate);
  Answers a = answer(c);
  ASSERT_TRUE(a.criticalRateDepthMm);
  EXPECT_FALSE(a.criticalRateDepthIs800Depth);
  const double z = *a.criticalRateDepthMm * 1e-3;
  EXPECT_LT(rel(300.0 / *coolingTime85(h, z), *c.criticalCoolingRate), 1e-9);
  EXPECT_GT(300.0 / *coolingTime85(h, z * 0.999), *c.criticalCoolingRate);
  EXPECT_LT(300.0 / *coolingTime85(h, z * 1.001), *c.criticalCoolingRate);

  c.criticalCoolingRate = 0.1 * deepRate;  // every depth that passes 800 °C
  a = answer(c);
  ASSERT_TRUE(a.criticalRateDepthMm);
  EXPECT_TRUE(a.criticalRateDepthIs800Depth);
  EXPECT_LT(rel(*a.criticalRateDepthMm, z800 * 1e3), 1e-12);

  c.criticalCoolingRate = 2 * surfaceRate;  // not even the surface
  a = answer(c);
  EXPECT_FALSE(a.criticalRateDepthMm);
  bool warned = false;
  for (const Warning& w : a.warnings) warned = warned || w.code == WarningCode::SurfaceSlowerThanCritical;
  EXPECT_TRUE(warned);
}

TEST(AnswersMelting, MeltedDepthAndTheLatentHeatWarning) {
  Case c = c45Hardening();
  c.surfaceMax = 1700;
  const Answers a = answer(c);
  ASSERT_TRUE(a.melting);
  EXPECT_TRUE(a.melting->melts);
  ASSERT_TRUE(a.melting->meltedDepthMm);
  expectDepthOf(c, 1480, *a.melting->meltedDepthMm);
  bool warned = false;
  for (const Warning& w : a.warnings) {
    if (w.code != WarningCode::SurfaceMelts) continue;
    warned = true;
    EXPECT_NE(w.english().find("latent heat"), std::string::npos);
    EXPECT_NE(w.russian().find("скрытую теплоту"), std::string::npos);
  }
  EXPECT_TRUE(warned);

  c.surfaceMax = 1400;
  const Answers cold = answer(c);
  EXPECT_FALSE(cold.melting->melts);
  EXPECT_FALSE(cold.melting->meltedDepthMm);
}

TEST(AnswersWarnings, EachLeaveOfTheModelsValidityIsNamed) {
  Case c = c45Hardening();
  c.surfaceMax = 750;  // above Ac1, below Ac3 and 800 °C
  c.depthMm = 5.0;     // far below where the peak passes the first level
  c.thresholds.push_back({"cold", 10});
  const Answers a = answer(c);
  const auto has = [&](WarningCode code, const std::string& subject) {
    for (const Warning& w : a.warnings) {
      if (w.code == code && w.subject == subject) {
        EXPECT_FALSE(w.english().empty());
        EXPECT_FALSE(w.russian().empty());
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has(WarningCode::ThresholdNotReached, "Ac3"));
  EXPECT_TRUE(has(WarningCode::ThresholdNotReached, "melt"));
  EXPECT_FALSE(has(WarningCode::ThresholdNotReached, "Ac1"));
  EXPECT_TRUE(has(WarningCode::ThresholdNotAboveAmbient, "cold"));
  EXPECT_TRUE(has(WarningCode::NoPointPasses800, ""));
  EXPECT_TRUE(has(WarningCode::BelowFirstLevel, ""));
  EXPECT_TRUE(has(WarningCode::BelowThreshold, "Ac1"));  // reached near the surface only
  EXPECT_FALSE(has(WarningCode::BelowThreshold, "Ac3"));  // not reached at all: said once, above
  ASSERT_TRUE(a.firstLevelDepthMm);
  expectDepthOf(c, c.firstLevel, *a.firstLevelDepthMm);
}

}  // namespace
}  // namespace ph::answers

namespace ph::answers {
namespace {

// Seeded random cases over decades of material and pulse, thresholds from
// just above the ambient temperature to just below the surface peak.
TEST(AnswersProperty, RandomThresholdDepthsStraddleTheScannedPeak) {
  support::Draws draw(0x2545f4914f6cdd1dull);
  for (int n = 0; n < 150; ++n) {
    Case c = support::randomPulse(draw);
    const exact::HalfSpace h(c);
    const double celsius = c.ambient + h.surfaceRise() * (1 - draw.logUniform(1e-4, 0.999));
    const auto z = depthReached(h, celsius);
    ASSERT_TRUE(z) << n;
    expectDepthOf(c, celsius, *z * 1e3);
  }
}

}  // namespace
}  // namespace ph::answers
