// The hardened depth against an oracle of its own (support/field_oracle.h:
// the textbook field in extended precision, a scanned peak, crossings and
// the hardened depth by bisection); nothing of the answers' own search is
// used. The surface's cooling and time above are also held against their
// closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/answers.h"
#include "support/cases.h"
#include "support/field_oracle.h"

namespace ph::answers {
namespace {

using support::LD;
using support::Oracle;
using support::rel;

// 42CrMo4 under a 100 ms pulse of 4000 W/cm²: the surface peaks at 1155 °C,
// 800 °C reaches 0.436 mm and Ac3 (790 °C) 0.451 mm; the mean cooling rate
// to 500 °C falls from 3774 K/s at the surface to 3504 K/s at the Ac3 depth.
Case chromiumSteel() {
  Case c;
  c.builtIn = false;
  c.material = "42crmo4";
  c.density = 7850;
  c.heatCapacity = 473;
  c.conductivity = 42.6;
  c.pulseMs = 100;
  c.powerDensity = 4000;
  c.melting = 1416;
  c.ac1 = 745;
  c.ac3 = 790;
  c.criticalCoolingRate = 30;
  c.thresholds = {{"Ac1", 745}, {"Ac3", 790}, {"melt", 1416}};
  return c;
}

HardeningCriterion ac3(std::optional<double> rate, std::optional<double> minAboveMs = std::nullopt) {
  return {"Ac3", 790, rate, minAboveMs};
}

TEST(HardenedDepth, TheCoolingAndTheTimeAboveLimitItWhereTheOracleSays) {
  const Case c = chromiumSteel();
  const Oracle o(c);
  const exact::HalfSpace h(c);
  const double reach = *depthReached(h, 790);
  const double z800 = *depthReached(h, 800);
  struct Row {
    const char* what;
    HardeningCriterion k;
    HardeningVerdict verdict;
  };
  // 30 K/s, the preset's rate, holds at every depth Ac3 reaches: the depth is
  // the threshold's. 3550 K/s lies between the rates at the 800 °C depth and
  // at the Ac3 depth: the root lies where the peak is below 800 °C and the
  // measure starts at the peak. 3700 K/s lies between the surface's rate and
  // the 800 °C depth's: the root lies where t8/5 exists. 20 ms above Ac3
  // ends the depth well above the threshold's.
  const std::vector<Row> rows = {
      {"preset rate", ac3(30), HardeningVerdict::ByThreshold},
      {"below 800", ac3(3550), HardeningVerdict::ByCooling},
      {"t8/5 zone", ac3(3700), HardeningVerdict::ByCooling},
      {"time above", ac3(30, 20), HardeningVerdict::ByTimeAbove},
      {"both, time first", ac3(3550, 20), HardeningVerdict::ByTimeAbove},
      {"no rate", ac3(std::nullopt), HardeningVerdict::ByThreshold},
  };
  for (const Row& row : rows) {
    const HardeningAnswer a = harden(h, row.k);
    EXPECT_EQ(a.verdict, row.verdict) << row.what;
    ASSERT_TRUE(a.applicable()) << row.what;
    ASSERT_TRUE(a.depthMm) << row.what;
    std::optional<LD> rate, above;
    if (row.k.criticalRateKs) rate = *row.k.criticalRateKs;
    if (row.k.minTimeAboveMs) above = *row.k.minTimeAboveMs * 1e-3L;
    const double want = static_cast<double>(o.hardenedDepth(790, rate, above));
    EXPECT_LT(rel(*a.depthMm * 1e-3, want), 1e-8) << row.what << ": " << *a.depthMm << " mm";
    ASSERT_TRUE(a.thresholdDepthMm);
    EXPECT_LT(rel(*a.thresholdDepthMm * 1e-3, static_cast<double>(o.thresholdDepth(790))), 1e-9);
    if (row.verdict == HardeningVerdict::ByThreshold) {
      EXPECT_EQ(*a.depthMm, reach * 1e3) << row.what;
    } else {
      EXPECT_LT(*a.depthMm, reach * 1e3 * (1 - 1e-6)) << row.what;
    }
    // The cooling measure where the answer gives it is the oracle's.
    ASSERT_TRUE(a.atDepth);
    EXPECT_LT(rel(a.atDepth->rateKs, static_cast<double>(o.meanRate(*a.depthMm * 1e-3L))), 1e-9) << row.what;
  }
  // Where each cooling-limited root lies, as the rows' comments say.
  EXPECT_GT(*harden(h, ac3(3550)).depthMm * 1e-3, z800);
  EXPECT_LT(*harden(h, ac3(3700)).depthMm * 1e-3, z800);
  EXPECT_LT(harden(h, ac3(3550)).atDepth->fromC, 800);
  EXPECT_EQ(harden(h, ac3(3700)).atDepth->fromC, 800);
}

TEST(HardenedDepth, TheSurfaceDecidesWhetherAnythingHardensByItsClosedForm) {
  // After the pulse the surface rise is D·(sqrt(1 + σ) - sqrt(σ)), σ = s/to:
  // sqrt(σ) = (1/r - r)/2 for the rise fraction r; during it D·sqrt(t/to).
  const Case c = chromiumSteel();
  const exact::HalfSpace h(c);
  const double D = h.surfaceRise(), to = c.pulseSeconds();
  const auto sigma = [&](double celsius) {
    const double r = (celsius - c.ambient) / D, q = 0.5 * (1 / r - r);
    return q * q;
  };
  const double rate = 300.0 / (to * (sigma(500) - sigma(800)));
  const auto surface = coolingMeasure(h, 0.0);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->fromC, 800);
  EXPECT_LT(rel(surface->rateKs, rate), 1e-13);

  HardeningAnswer a = harden(h, ac3(rate * (1 + 1e-9)));
  EXPECT_EQ(a.verdict, HardeningVerdict::ByCooling);
  EXPECT_FALSE(a.depthMm);
  a = harden(h, ac3(rate * (1 - 1e-9)));
  EXPECT_EQ(a.verdict, HardeningVerdict::ByCooling);
  ASSERT_TRUE(a.depthMm);
  // The rate is flat in depth at the surface (no gradient there after the
  // pulse), so a part in 10^9 below its rate reaches some microns.
  EXPECT_LT(*a.depthMm, 0.01);

  const double r790 = (790 - c.ambient) / D;
  const double aboveMs = to * (1 + sigma(790) - r790 * r790) * 1e3;
  ASSERT_TRUE(harden(h, ac3(30)).surfaceTimeAboveMs);
  EXPECT_LT(rel(*harden(h, ac3(30)).surfaceTimeAboveMs, aboveMs), 1e-12);
  a = harden(h, ac3(30, aboveMs * (1 + 1e-9)));
  EXPECT_EQ(a.verdict, HardeningVerdict::ByTimeAbove);
  EXPECT_FALSE(a.depthMm);

  // A surface that peaks below 800 °C cools from its peak at the end of the
  // pulse: 800 °C in the closed form becomes the peak, σ(peak) = 0.
  Case cool = c;
  cool.powerDensity = 2600;
  const exact::HalfSpace hc(cool);
  const double Dc = hc.surfaceRise();
  ASSERT_LT(cool.ambient + Dc, 800);
  const double r = 480 / Dc, sig = std::pow(0.5 * (1 / r - r), 2);
  const auto m = coolingMeasure(hc, 0.0);
  ASSERT_TRUE(m);
  EXPECT_LT(rel(m->fromC, cool.ambient + Dc), 1e-15);
  EXPECT_LT(rel(m->rateKs, (cool.ambient + Dc - 500) / (to * sig)), 1e-12);
}

TEST(HardenedDepth, NotApplicableCasesSayWhy) {
  Case c = chromiumSteel();
  c.powerDensity = 2600;  // the surface peaks at 770 °C, below Ac3
  const Answers cold = answer(c, {0.0, 0.1});
  ASSERT_TRUE(cold.hardening);
  EXPECT_EQ(cold.hardening->verdict, HardeningVerdict::NotReached);
  EXPECT_FALSE(cold.hardening->applicable());
  EXPECT_FALSE(cold.hardening->depthMm);
  // The cooling measure still exists at every point above 500 °C.
  EXPECT_TRUE(cold.coolingTimes[0].coolingRateKs);

  c = chromiumSteel();
  c.ambient = 500;
  EXPECT_EQ(harden(exact::HalfSpace(c), ac3(30)).verdict, HardeningVerdict::AmbientNotBelow500);
  // Without a critical rate the ambient does not matter: the depth alone.
  EXPECT_EQ(harden(exact::HalfSpace(c), ac3(std::nullopt)).verdict, HardeningVerdict::ByThreshold);

  c = chromiumSteel();
  const HardeningAnswer low = harden(exact::HalfSpace(c), {"temper", 450, 30, std::nullopt});
  EXPECT_EQ(low.verdict, HardeningVerdict::ThresholdNotAbove500);
  // An aluminium's softening threshold has no critical rate: its depth alone.
  Case al;
  al.builtIn = false;
  al.density = 2700;
  al.heatCapacity = 896;
  al.conductivity = 167;
  al.pulseMs = 20;
  al.powerDensity = 2.0e5;
  al.thresholds = {{"soften", 300}};
  const auto k = hardeningCriterion(al, std::string("soften"));
  ASSERT_TRUE(k);
  EXPECT_FALSE(k->criticalRateKs);
  const Answers soft = answer(al, {0.0}, k);
  ASSERT_TRUE(soft.hardening);
  EXPECT_EQ(soft.hardening->verdict, HardeningVerdict::ByThreshold);
  EXPECT_EQ(soft.hardening->depthMm, soft.thresholds[0].depthMm);
  // No Ac3 and none named: no hardening answer.
  EXPECT_FALSE(hardeningCriterion(al));
  EXPECT_FALSE(answer(al, {0.0}).hardening);
}

TEST(HardenedDepth, TheMeasureIsTheOraclesAtEveryPointAndT85WhereItExists) {
  const Case c = chromiumSteel();
  const Oracle o(c);
  const Answers a = answer(c, {0.0, 0.2, 0.43, 0.45, 0.6, 0.9, 1.2});
  for (const CoolingTimeAtPoint& p : a.coolingTimes) {
    const LD z = p.depthMm * 1e-3L;
    const Oracle::Peak peak = o.peak(z);
    ASSERT_EQ(p.coolingRateKs.has_value(), peak.celsius > 500) << p.depthMm;
    if (!p.coolingRateKs) continue;
    EXPECT_LT(rel(*p.coolingRateKs, static_cast<double>(o.meanRate(z))), 1e-9) << p.depthMm;
    EXPECT_LT(rel(*p.coolingFromC, static_cast<double>(std::min<LD>(800, peak.celsius))), 1e-12);
    if (p.meanCoolingRateKs) {
      EXPECT_LT(rel(*p.coolingRateKs, *p.meanCoolingRateKs), 1e-14) << p.depthMm;
    }
  }
}

}  // namespace
}  // namespace ph::answers
