// The figures at depths of the user's choosing, against the field oracle of
// tests/support (the textbook field in extended precision, its peak by a
// scan, its crossings by bisection): nothing of the program's own root
// searches is used.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/number_text.h"
#include "outputs/run_figures_of.h"
#include "physics/answers.h"
#include "support/field_oracle.h"

namespace ph {
namespace {

using support::rel;

// 42CrMo4 under a 100 ms pulse of 4000 W/cm², the surface at 1155 °C.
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

TEST(RunFiguresAt, EveryDepthHoldsTheOraclesField) {
  const Case c = chromiumSteel();
  const support::Oracle o(c);
  // The surface, a depth inside the first level step, one past Ac3 and one
  // where the peak stays below the first levels.
  const std::vector<double> depths = {0, 0.004, 0.3, 0.47, 1.2, 2.5};
  const RunFigures f = runFiguresAt(c, depths, kEnglish, answers::hardeningCriterion(c));
  ASSERT_EQ(f.points.size(), depths.size());
  EXPECT_EQ(f.depthsMm, depths);
  // The ladder's levels below the surface's peak, 200 to 1100 °C.
  for (const PointFigures& p : f.points) {
    ASSERT_EQ(p.crossings.size(), 10u);
    EXPECT_EQ(p.crossings.front().levelC, 200);
    EXPECT_EQ(p.crossings.back().levelC, 1100);
  }
  for (std::size_t i = 0; i < depths.size(); ++i) {
    SCOPED_TRACE(depths[i]);
    const PointFigures& p = f.points[i];
    EXPECT_EQ(p.j, static_cast<int>(i) + 1);
    EXPECT_EQ(p.depthMm, depths[i]);
    const long double z = depths[i] * 1e-3L;
    const support::Oracle::Peak peak = o.peak(z);
    EXPECT_LT(rel(p.maxTemperatureC, static_cast<double>(peak.celsius)), 1e-12);
    // The peak is flat in time: its moment is known to the square root of
    // the rounding.
    EXPECT_LT(rel(p.timeOfMaxMs, static_cast<double>(peak.t * 1e3L)), 1e-6);
    EXPECT_EQ(p.maxHeatingRate.has_value(), i > 0);
    EXPECT_EQ(p.maxCoolingRate.has_value(), i > 0);
    for (const LevelCrossingFigures& x : p.crossings) {
      ASSERT_EQ(x.heatingTimeMs.has_value(), peak.celsius > x.levelC) << x.levelC;
      if (!x.heatingTimeMs) continue;
      EXPECT_LT(rel(*x.heatingTimeMs, static_cast<double>(o.heatingTo(z, peak, x.levelC) * 1e3L)), 1e-9);
      EXPECT_LT(rel(*x.coolingTimeMs, static_cast<double>(o.coolingTo(z, peak, x.levelC) * 1e3L)), 1e-9);
      EXPECT_LT(rel(*x.timeAboveMs, static_cast<double>(o.timeAbove(z, x.levelC) * 1e3L)), 1e-9);
    }
  }
  // The answers at the same depths: Ac3's time above at 0.3 mm, and the
  // hardened depth, which the depths do not move.
  const ThresholdFigures& ac3 = f.answers.thresholds[1];
  ASSERT_EQ(ac3.name, "Ac3");
  EXPECT_LT(rel(*ac3.points[2].timeAboveMs, static_cast<double>(o.timeAbove(0.3e-3L, 790) * 1e3L)), 1e-9);
  EXPECT_FALSE(ac3.points[3].timeAboveMs);  // 0.47 mm lies below Ac3's 0.4506 mm
  ASSERT_TRUE(f.answers.hardening && f.answers.hardening->hardenedDepthMm);
  EXPECT_LT(rel(*f.answers.hardening->hardenedDepthMm * 1e-3, static_cast<double>(o.thresholdDepth(790))), 1e-9);
}

TEST(RunFiguresAt, ASurfaceBelowTheFirstLevelIsAnsweredWithoutALadder) {
  Case c = chromiumSteel();
  c.powerDensity = 300;  // the surface peaks at 105 °C
  c.thresholds.push_back({"warm", 60});
  const support::Oracle o(c);
  const RunFigures f = runFiguresAt(c, {0, 0.1, 0.5}, kEnglish, answers::hardeningCriterion(c));
  ASSERT_EQ(f.points.size(), 3u);
  EXPECT_TRUE(f.points[0].crossings.empty());
  EXPECT_LT(rel(f.points[1].maxTemperatureC, static_cast<double>(o.peak(0.1e-3L).celsius)), 1e-12);
  // A threshold below the first level is still answered.
  const ThresholdFigures& warm = f.answers.thresholds.back();
  ASSERT_TRUE(warm.depthReachedMm);
  EXPECT_LT(rel(*warm.depthReachedMm * 1e-3, static_cast<double>(o.thresholdDepth(60))), 1e-9);
  ASSERT_TRUE(f.answers.hardening);
  EXPECT_EQ(f.answers.hardening->verdict, HardeningVerdictFigures::NotReached);
  EXPECT_EQ(f.warnings.back(), "the surface peaks at " + generalText(static_cast<double>(o.celsius(0, o.to)), 6) +
                                  " °C, not above the first level 200 °C: no point crosses a level of the ladder");
}

TEST(RunFiguresAt, ThePlotsPeakProfileReachesTheLastDepth) {
  RunFigures f = runFiguresAt(chromiumSteel(), {0, 0.7, 1.5}, kEnglish, std::nullopt);
  addPlotCurves(f);
  ASSERT_FALSE(f.peakProfile.depthMm.empty());
  EXPECT_EQ(f.peakProfile.depthMm.back(), 1.5);
  EXPECT_EQ(f.cycles.size(), 3u);
}

}  // namespace
}  // namespace ph
