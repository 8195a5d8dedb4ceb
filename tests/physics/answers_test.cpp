// The answers against oracles of their own: a 40-digit computation of the
// depth 800 °C reaches in the built-in case, a brute-force peak scan of the
// textbook form in extended precision on either side of every depth found,
// the similarity of the field in z/sqrt(a·to), and the surface closed form
// for t8/5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "physics/answers.h"
#include "support/cases.h"
#include "support/field_oracle.h"

namespace ph::answers {
namespace {

using support::builtInPhysical;
using support::c45Hardening;
using support::LD;
using support::rel;
using support::scannedPeak;
using support::stepRise;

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

TEST(AnswersCooling, HardenedDepthIsWhereTheMeanRateEqualsTheCriticalOne) {
  Case c = c45Hardening();
  const exact::HalfSpace h(c);
  const double surfaceRate = coolingMeasure(h, 0.0)->rateKs;
  const double reach = *depthReached(h, 780);
  const double deepRate = coolingMeasure(h, reach)->rateKs;
  ASSERT_GT(surfaceRate, deepRate);

  c.criticalCoolingRate = 0.5 * (surfaceRate + deepRate);
  Answers a = answer(c);
  ASSERT_TRUE(a.hardening && a.hardening->depthMm);
  EXPECT_EQ(a.hardening->verdict, HardeningVerdict::ByCooling);
  const double z = *a.hardening->depthMm * 1e-3;
  EXPECT_LT(rel(coolingMeasure(h, z)->rateKs, *c.criticalCoolingRate), 1e-12);
  EXPECT_GT(coolingMeasure(h, z * 0.999)->rateKs, *c.criticalCoolingRate);
  EXPECT_LT(coolingMeasure(h, z * 1.001)->rateKs, *c.criticalCoolingRate);

  c.criticalCoolingRate = 0.1 * deepRate;  // every depth Ac3 reaches
  a = answer(c);
  ASSERT_TRUE(a.hardening && a.hardening->depthMm);
  EXPECT_EQ(a.hardening->verdict, HardeningVerdict::ByThreshold);
  EXPECT_EQ(*a.hardening->depthMm, *a.thresholds[1].depthMm);

  c.criticalCoolingRate = 2 * surfaceRate;  // not even the surface
  a = answer(c);
  ASSERT_TRUE(a.hardening);
  EXPECT_FALSE(a.hardening->depthMm);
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
    EXPECT_EQ(w.value, 1480);
    EXPECT_EQ(w.other, a.surfacePeakC);
    EXPECT_EQ(w.depthMm, *a.melting->meltedDepthMm);
  }
  EXPECT_TRUE(warned);

  c.surfaceMax = 1400;
  const Answers cold = answer(c);
  EXPECT_FALSE(cold.melting->melts);
  EXPECT_FALSE(cold.melting->meltedDepthMm);
}

// Past the boiling point the field, without evaporation, is not physical:
// 3298 °C at the surface of a stainless steel whose iron boils at 2861 °C.
// The warning gives the depth the boiling point reaches, the independent
// scan's straddle, and there is none below it.
TEST(AnswersBoiling, ASurfacePastTheBoilingPointIsWarnedOfWithItsDepth) {
  Case c;
  c.material = "x5crni18-10";
  c.density = 7900, c.heatCapacity = 500, c.conductivity = 15;
  c.surfaceMax = 3298;
  c.boiling = 2861;
  c.builtIn = false;
  const Answers hot = answer(c);
  const auto boils = std::find_if(hot.warnings.begin(), hot.warnings.end(),
                                  [](const Warning& w) { return w.code == WarningCode::SurfaceBoils; });
  ASSERT_NE(boils, hot.warnings.end());
  expectDepthOf(c, 2861, boils->depthMm);
  // Its figures; the sentences are the catalogue's.
  EXPECT_EQ(boils->value, 2861);
  EXPECT_NEAR(boils->other, 3298, 1e-9);

  for (const std::optional<double> boiling : {std::optional<double>(3300), std::optional<double>()}) {
    c.boiling = boiling;
    const Answers a = answer(c);
    EXPECT_TRUE(std::none_of(a.warnings.begin(), a.warnings.end(),
                             [](const Warning& w) { return w.code == WarningCode::SurfaceBoils; }));
  }
}

TEST(AnswersWarnings, EachLeaveOfTheModelsValidityIsNamed) {
  Case c = c45Hardening();
  c.surfaceMax = 750;  // above Ac1, below Ac3 and 800 °C
  c.depthMm = 5.0;     // far below where the peak passes the first level
  c.thresholds.push_back({"cold", 10});
  const Answers a = answer(c);
  const auto has = [&](WarningCode code, const std::string& subject) {
    for (const Warning& w : a.warnings) {
      if (w.code == code && w.subject == subject) return true;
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

namespace ph::answers {
namespace {

// A steel's ladder out of its physical order is warned with both values, in
// both languages; one in order is not.
TEST(AnswersWarnings, ALadderOutOfOrderNamesBothValues) {
  struct Row {
    std::optional<double> ac1, ac3, melt;
    std::vector<std::string> english;  // each pair as the warning names it
  };
  const std::vector<Row> rows = {
      {745, 790, 1416, {}},
      {745, 700, 1416, {"Ac3 (700 °C) is not above Ac1 (745 °C)"}},
      {725, 798, 780, {"melt (780 °C) is not above Ac3 (798 °C)"}},
      {1500, 798, 1450, {"Ac3 (798 °C) is not above Ac1 (1500 °C)", "melt (1450 °C) is not above Ac1 (1500 °C)"}},
      {790, 790, std::nullopt, {"Ac3 (790 °C) is not above Ac1 (790 °C)"}},
      {std::nullopt, 700, 650, {"melt (650 °C) is not above Ac3 (700 °C)"}},
  };
  for (const Row& row : rows) {
    Case c = c45Hardening();
    c.ac1 = row.ac1;
    c.ac3 = row.ac3;
    c.melting = row.melt;
    std::vector<std::string> got;
    for (const Warning& w : answer(c, {0.0}).warnings) {
      if (w.code != WarningCode::ThresholdsOutOfOrder) continue;
      got.push_back(w.subject + " (" + generalText(w.value, 6) + " °C) is not above " + w.otherSubject + " (" +
                    generalText(w.other, 6) + " °C)");
    }
    EXPECT_EQ(got, row.english);
  }
}

}  // namespace
}  // namespace ph::answers
