// A train computed by the numerical solver fills the record every output
// takes (each point's pulses, every passage of each level and threshold)
// as the exact history case fills it, each figure with its estimate: with
// constant properties the exact history field (superposed closed forms) is
// the reference; with steel's tables the train's own shape is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "input/case_input.h"
#include "outputs/run_figures_of.h"
#include "report/case_calculation.h"

namespace ph {
namespace {

Case caseOf(const std::string& text) { return makeCase(readCaseText(text, "test")); }

RunFigures figuresOf(const Case& c) {
  CalcState s = caseState(c, kEnglish);
  return runFiguresOf(c, calculatePoints(c, s, nullptr), kEnglish);
}

const std::string kTrain =
    "material = \"c45\"\npulse = 2\npulses = 4\nperiod = 12\npower-density = 12000\n"
    "depth = 0.15\nfirst-level = 150\nlevel-step = 100\nthreshold = [\"warm=350\"]\n";

// The tolerance (1e-4) of a rise, taken as at least 1 % of the largest, as
// the solver states its peaks; a time through the rate there.
TEST(NumericalTrainFigures, ConstantPropertiesGiveTheExactHistorysPulsesAndPassages) {
  const Case exactCase = caseOf(kTrain);
  const Case numericalCase = caseOf(kTrain + "solver = \"numerical\"\n");
  ASSERT_FALSE(exactCase.numerical());
  ASSERT_TRUE(numericalCase.numerical());
  const RunFigures e = figuresOf(exactCase), n = figuresOf(numericalCase);
  ASSERT_TRUE(n.numerical && n.history);
  const double tolerance = n.numerical->tolerance;
  const double largest = e.points.front().maxTemperatureC - exactCase.ambient;
  ASSERT_EQ(n.points.size(), e.points.size());
  int passages = 0;
  // The largest true and stated errors of the pulses' peaks, relative.
  double trueError = 0, statedError = 0;
  // A passage's time through the rate there, or (just after a step of the
  // flux, where the rate near the surface is all but singular) to the
  // tolerance of the pulse's length.
  const auto agrees = [&](const PassageFigures& p, const PassageFigures& q, double scale) {
    const double off = std::abs(p.timeMs - q.timeMs);
    return off * std::abs(q.rateKs) * 1e-3 <= tolerance * scale || off <= tolerance * exactCase.pulseMs;
  };
  for (std::size_t i = 0; i < e.points.size(); ++i) {
    const PointFigures &a = n.points[i], &b = e.points[i];
    SCOPED_TRACE(testing::Message() << "point " << b.j << " at " << b.depthMm << " mm");
    const double scale = std::max(b.maxTemperatureC - exactCase.ambient, 0.01 * largest);
    ASSERT_EQ(a.pulses.size(), 4u);
    ASSERT_EQ(b.pulses.size(), 4u);
    for (std::size_t k = 0; k < b.pulses.size(); ++k) {
      const PulseFigures &p = a.pulses[k], &q = b.pulses[k];
      ASSERT_TRUE(p.peakErrorK && p.beforeErrorK);
      EXPECT_FALSE(q.peakErrorK);
      EXPECT_LE(std::abs(p.peakC - q.peakC), tolerance * scale) << "pulse " << k + 1;
      EXPECT_LE(std::abs(p.beforeC - q.beforeC), tolerance * scale) << "pulse " << k + 1;
      EXPECT_LE(*p.peakErrorK, tolerance * scale);
      trueError = std::max(trueError, std::abs(p.peakC - q.peakC) / scale);
      statedError = std::max(statedError, *p.peakErrorK / scale);
    }
    ASSERT_EQ(a.crossings.size(), b.crossings.size());
    for (std::size_t l = 0; l < b.crossings.size(); ++l) {
      const LevelCrossingFigures &x = a.crossings[l], &y = b.crossings[l];
      SCOPED_TRACE(testing::Message() << y.levelC << " °C");
      ASSERT_EQ(x.passages.size(), y.passages.size());
      for (std::size_t k = 0; k < y.passages.size(); ++k) {
        const PassageFigures &p = x.passages[k], &q = y.passages[k];
        EXPECT_EQ(p.heating, q.heating);
        ASSERT_TRUE(p.timeErrorMs);
        EXPECT_TRUE(agrees(p, q, scale)) << "passage " << k + 1 << ": " << p.timeMs << " vs " << q.timeMs;
        ++passages;
      }
      if (y.timeAboveMs) {
        ASSERT_TRUE(x.timeAboveMs && x.timeAboveErrorMs);
        EXPECT_NEAR(*x.timeAboveMs, *y.timeAboveMs, 1e-3 * *y.timeAboveMs + 3 * *x.timeAboveErrorMs);
      }
    }
  }
  EXPECT_GT(passages, 50);
  // The estimate is of the true error's size.
  EXPECT_LE(trueError, 3 * statedError);
  EXPECT_GE(trueError, 0.1 * statedError);
  // Each threshold's passages at each point, as the history case lists them.
  ASSERT_EQ(n.answers.thresholds.size(), e.answers.thresholds.size());
  for (std::size_t h = 0; h < e.answers.thresholds.size(); ++h) {
  const ThresholdFigures &t = n.answers.thresholds[h], &u = e.answers.thresholds[h];
  SCOPED_TRACE(u.name);
  ASSERT_EQ(t.points.size(), u.points.size());
  for (std::size_t i = 0; i < u.points.size(); ++i) {
    ASSERT_EQ(t.points[i].passages.size(), u.points[i].passages.size()) << "point " << i + 1;
    for (std::size_t k = 0; k < u.points[i].passages.size(); ++k) {
      EXPECT_EQ(t.points[i].passages[k].heating, u.points[i].passages[k].heating);
      const double scale = std::max(e.points[i].maxTemperatureC - exactCase.ambient, 0.01 * largest);
      EXPECT_TRUE(agrees(t.points[i].passages[k], u.points[i].passages[k], scale));
    }
  }
  }
}

// Steel's tables under a train that builds up heat: each pulse peaks higher
// than the one before at every point, and each level is passed up and down
// in turn from the first passage up, the first and the last of them being
// the level's heating and cooling times and the stays above summing to its
// time above.
TEST(NumericalTrainFigures, ATablesTrainBuildsUpAndListsEveryPassageInTurn) {
  const Case c = caseOf(
      "material = \"c45\"\nproperties = \"tables\"\npulse = 5\npulses = 5\nperiod = 40\n"
      "power-density = 9000\nthreshold = [\"warm=600\"]\n");
  ASSERT_TRUE(c.numerical());
  const RunFigures f = figuresOf(c);
  ASSERT_TRUE(f.numerical && f.history);
  int passed = 0;
  for (const PointFigures& p : f.points) {
    SCOPED_TRACE(testing::Message() << "point " << p.j << " at " << p.depthMm << " mm");
    ASSERT_EQ(p.pulses.size(), 5u);
    EXPECT_NEAR(p.pulses.front().beforeC, c.ambient, 1e-9);
    for (std::size_t k = 1; k < p.pulses.size(); ++k) {
      EXPECT_GT(p.pulses[k].peakC, p.pulses[k - 1].peakC) << "pulse " << k + 1;
      EXPECT_GT(p.pulses[k].beforeC, p.pulses[k - 1].beforeC) << "pulse " << k + 1;
      ASSERT_TRUE(p.pulses[k].timeOfPeakMs);
      EXPECT_GE(*p.pulses[k].timeOfPeakMs, 40.0 * static_cast<double>(k));
      EXPECT_LE(*p.pulses[k].timeOfPeakMs, 40.0 * static_cast<double>(k + 1));
    }
    // The global peak is the hottest pulse's.
    EXPECT_NEAR(p.maxTemperatureC, p.pulses.back().peakC, 1e-6 * p.maxTemperatureC);
    for (const LevelCrossingFigures& l : p.crossings) {
      if (l.passages.empty()) continue;
      SCOPED_TRACE(testing::Message() << l.levelC << " °C");
      double above = 0;
      for (std::size_t k = 0; k < l.passages.size(); ++k) {
        EXPECT_EQ(l.passages[k].heating, k % 2 == 0);
        if (k > 0) {
          EXPECT_GT(l.passages[k].timeMs, l.passages[k - 1].timeMs);
        }
        EXPECT_EQ(l.passages[k].rateKs > 0, l.passages[k].heating);
        if (k % 2 == 1) {
          above += l.passages[k].timeMs - l.passages[k - 1].timeMs;
        }
        ASSERT_TRUE(l.passages[k].timeErrorMs);
      }
      ASSERT_EQ(l.passages.size() % 2, 0u);
      // The report's moments are single-precision.
      EXPECT_NEAR(l.passages.front().timeMs, *l.heatingTimeMs, 1e-6 * *l.heatingTimeMs);
      EXPECT_NEAR(l.passages.back().timeMs, *l.coolingTimeMs, 1e-6 * *l.coolingTimeMs);
      EXPECT_NEAR(above, *l.timeAboveMs, 1e-9 * above);
      passed += l.passages.size() > 2;
    }
  }
  // Several levels are passed more than once.
  EXPECT_GT(passed, 5);
}

}  // namespace
}  // namespace ph
