// Whole calculations with the built-in parameter set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calculation_fixture.h"
#include "model/crossing_table.h"
#include "model/solution.h"
#include "records/cp866.h"
#include "records/layout.h"
#include "screen_lines.h"

namespace ph {
namespace {

// A test platform that keeps the screen as it stood at every key read.
class CapturingPlatform : public TestPlatform {
 public:
  std::uint8_t readKeyByte() override {
    screens.push_back(screenText());
    return TestPlatform::readKeyByte();
  }
  std::vector<std::string> screens;
};

// The records of a free-form statement.
class Records : public RecordDestination {
 public:
  void putRecord(std::string_view record, bool) override { all.emplace_back(record); }
  std::vector<std::string> all;
};

std::vector<std::string> lines(const std::string& screen) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(screen.substr(start, end - start));
  }
  return out;
}

std::string shownFree(const std::string& label, Value value) {
  Records records;
  writeFree(records, {Value::text(toCp866(label)), std::move(value)});
  return shown(records.all.at(0));
}

bool rowHas(const TestPlatform& p, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (p.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string cellBytes(const TestPlatform& p, int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(p.charAt(row, c));
  return s;
}

TEST_F(CalculationTest, ComputeRunNeedsNoKeyAndEndsWithTheMessage) {
  TestPlatform p;
  calculate(p, kCompute);
  // A search that fails to bracket waits for a key: none may be needed.
  EXPECT_EQ(p.keysRead(), 0);
  EXPECT_EQ(lastKey_, 0);
  ASSERT_EQ(points_.size(), 16u);
  EXPECT_EQ(last_.j, 16);
  EXPECT_EQ(last_.i0, 1);  // the last point stays below the first level
  const std::string message = " max temperature is below than final calculated one ";
  EXPECT_EQ(cellBytes(p, 3, 22, 52), message);
  EXPECT_EQ(p.attrAt(3, 22), 62);
  EXPECT_EQ(p.attrAt(3, 73), 62);
  // Every point got its bar and label.
  for (Integer j = 1; j <= 16; ++j) {
    EXPECT_EQ(p.charAt(24, 5 * j - 4), 176) << j;
    EXPECT_EQ(cellBytes(p, 25, 5 * j - 4, 4), (j < 10 ? "  " : " ") + std::to_string(j) + " ") << j;
  }
}

TEST_F(CalculationTest, EveryPointKeepsTheTableInvariants) {
  TestPlatform p;
  calculate(p, kCompute);
  ASSERT_EQ(points_.size(), 16u);
  for (const CalcState& s : points_) {
    SCOPED_TRACE("point " + std::to_string(s.j));
    EXPECT_EQ(s.j, static_cast<Integer>(&s - points_.data()) + 1);
    if (s.j == 2) {
      EXPECT_EQ(s.zj, 1.0e-8f);
    } else if (s.j >= 3) {
      // Equally spaced down to 0.33 mm at point 16, to the last bit of the
      // single-precision depth.
      EXPECT_NEAR(s.zj, (s.j - 2) * (0.33e-3 / 14), 1.2e-7 * s.zj);
    }
    EXPECT_LE(s.u3, s.Tmax);
    EXPECT_EQ(s.i0, peakIndex(s.Tk, s.Ti, s.u3));
    EXPECT_EQ(s.nrow, 2 * s.i0 - 1);
    EXPECT_EQ(s.T(s.i0), s.u3);
    EXPECT_EQ(s.t(s.i0), s.t3);
    for (Integer i = 1; i <= s.i0; ++i) {
      EXPECT_EQ(s.T(i), s.T(2 * s.i0 - i)) << i;
      EXPECT_GE(s.t(2 * s.i0 - i), s.t(i)) << i;
    }
    for (Integer i = 2; i <= s.i0; ++i) {
      EXPECT_GT(s.T(i), s.T(i - 1)) << i;
      EXPECT_GT(s.t(i), s.t(i - 1)) << i;
    }
    for (Integer i = s.i0 + 1; i <= s.nrow; ++i) EXPECT_GT(s.t(i), s.t(i - 1)) << i;
    if (s.j == 1) continue;
    for (Integer i = 1; i < s.i0; ++i) {
      EXPECT_GT(s.v(i), 0.0f) << i;
      EXPECT_LT(s.v(2 * s.i0 - i), 0.0f) << i;
      EXPECT_GE(s.g(i), s.g5) << i;
    }
    EXPECT_LE(s.t2, s.t3);
    EXPECT_GE(s.t4, s.t3);
    EXPECT_LT(s.v4, 0.0f);
    EXPECT_GE(s.g5, static_cast<Real>(-(s.q0 / static_cast<double>(s.k))));
  }
}

TEST_F(CalculationTest, CrossingsMeetTheirLevels) {
  // The temperature at each crossing moment, from the solution itself, lies
  // on the row's level to within the searches' tolerance and the rounding of
  // the moment to single precision in ms.
  TestPlatform p;
  calculate(p, kCompute);
  for (const CalcState& s : points_) {
    if (s.j == 1) continue;
    SCOPED_TRACE("point " + std::to_string(s.j));
    const double p1 = static_cast<double>(s.zj) * s.zj * s.cp1;
    const double p2 = static_cast<double>(s.cp2) * s.zj;
    for (Integer i = 1; i <= s.nrow; ++i) {
      if (i == s.i0) continue;
      const Real tau = static_cast<Real>(s.t(i) / 1000.0 / p1);
      const double reached = tfun(tau, s.x0) * p2 + s.To;
      // tolf is eps times the larger end value of the bracket, at most the
      // whole rise of the point.
      EXPECT_NEAR(reached, s.T(i), 1.2e-4 * (s.u3 - s.To) + 0.005) << i;
    }
  }
}

TEST_F(CalculationTest, FirstDepthPointIsBelowTheSearchesResolution) {
  // At 0.01 um the maximum comes out above Tmax and is limited; the
  // temperature at the steepest gradient is not.
  TestPlatform p;
  calculate(p, kCompute);
  const CalcState& s = points_.at(1);
  EXPECT_EQ(s.u3, s.Tmax);
  EXPECT_GT(s.u5, s.Tmax);
  EXPECT_EQ(s.i0, 19);
  // Its strongest heating lies far before the end of the pulse, far above
  // the surface's rate at the first level.
  EXPECT_LT(s.t2, 0.01f);
  EXPECT_GT(s.v2, 10 * points_.at(0).v2);
}

TEST_F(CalculationTest, StopsAfterThePointBelowTheFirstLevel) {
  TestPlatform p;
  Options o;
  o.adjust = [](CalcState& s) { s.zlast = 1.0e-3f; };
  calculate(p, kCompute, o);
  ASSERT_LT(points_.size(), 16u);
  EXPECT_EQ(points_.back().i0, 1);
  EXPECT_EQ(points_.back().nrow, 1);
  for (std::size_t k = 1; k + 1 < points_.size(); ++k) EXPECT_GE(points_[k].i0, 2) << k;
  EXPECT_EQ(cellBytes(p, 3, 22, 52), " max temperature is below than final calculated one ");
}

TEST_F(CalculationTest, NoMessageWhenTheLastPointStillCrossesALevel) {
  TestPlatform p;
  Options o;
  o.adjust = [](CalcState& s) { s.zlast = 0.1e-3f; };
  calculate(p, kCompute, o);
  EXPECT_EQ(points_.size(), 16u);
  EXPECT_GE(last_.i0, 2);
  EXPECT_FALSE(rowHas(p, "max temperature is below"));
}

TEST_F(CalculationTest, TwoPointsComputeOnlyTheFirstDepth) {
  TestPlatform p;
  Options o;
  o.adjust = [](CalcState& s) { s.n = 2; };
  calculate(p, kCompute, o);
  EXPECT_EQ(points_.size(), 2u);
  EXPECT_EQ(last_.j, 2);
  EXPECT_EQ(last_.dz, 0.0f);
}

TEST_F(CalculationTest, RussianEndMessage) {
  TestPlatform p;
  Options o;
  o.language = kRussian;
  calculate(p, kCompute, o);
  const std::string message =
      toCp866(" конечная максимальная температура ниже конечной расчетной ");
  ASSERT_EQ(message.size(), 59u);
  EXPECT_EQ(cellBytes(p, 3, 22, 59), message);
}

TEST_F(CalculationTest, TraceAndComputeWriteTheSameReport) {
  for (const Language language : {kEnglish, kRussian}) {
    SCOPED_TRACE(language);
    TestPlatform compute;
    Options o;
    o.language = language;
    o.file = "compute.out";
    const std::string computed = calculate(compute, kCompute, o);

    TestPlatform trace;
    for (int k = 0; k < 16; ++k) trace.pressKey(13);
    o.file = "trace.out";
    const std::string traced = calculate(trace, kTrace, o);
    EXPECT_EQ(trace.keysLeft(), 0u);
    EXPECT_EQ(points_.size(), 16u);
    EXPECT_FALSE(computed.empty());
    EXPECT_TRUE(computed == traced);
  }
}

TEST_F(CalculationTest, TracePausesOnceAfterEveryPoint) {
  TestPlatform p;
  for (int k = 0; k < 16; ++k) p.pressKey(' ');
  // Keys read by the time each point is complete.
  struct KeysAtPointEnd : CalcObserver {
    explicit KeysAtPointEnd(const TestPlatform& p) : platform(p) {}
    void pointEnded(const CalcState&) override { keys.push_back(platform.keysRead()); }
    const TestPlatform& platform;
    std::vector<int> keys;
  } observer(p);
  std::vector<int>& keysBeforeSection = observer.keys;
  ph::Run r(p, dir_);
  storeColourTable(r.screen.uiState);
  r.calcState = prepared(kEnglish);
  r.report.open(dir_ / "data.out");
  runCalculation(r.screen, r.report, kTrace, r.calcState, &observer);
  r.report.close();
  ASSERT_EQ(keysBeforeSection.size(), 16u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(keysBeforeSection[k], k + 1) << k;
  EXPECT_EQ(r.screen.uiState.lastKey, ' ');
  // No chart and no end message in Trace mode.
  EXPECT_FALSE(rowHas(p, "max temperature is below"));
  EXPECT_FALSE(rowHas(p, "░"));
}

TEST_F(CalculationTest, EscAtTheFirstDepthPauseLeavesTheSurfaceSectionOnly) {
  TestPlatform full;
  const std::string computed = calculate(full, kCompute);
  const std::string surfaceSection = computed.substr(0, computed.find("\r\n\r\n  "));

  TestPlatform p;
  p.pressKey(13);
  p.pressKey(27);
  const std::string traced = calculate(p, kTrace);
  EXPECT_EQ(lastKey_, 27);
  EXPECT_EQ(p.keysLeft(), 0u);
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(last_.j, 2);
  EXPECT_FALSE(traced.empty());
  EXPECT_EQ(computed.compare(0, traced.size(), traced), 0) << "not a prefix of the full report";
  // What follows in the full report is point 2's heading.
  EXPECT_EQ(computed.substr(traced.size(), 4), "\r\n\r\n");
  EXPECT_NE(computed.substr(traced.size(), 40).find("2."), std::string::npos);
  EXPECT_FALSE(rowHas(p, "heating    arc:t ="));
}

TEST_F(CalculationTest, TraceLinesOfEveryDepthPoint) {
  CapturingPlatform p;
  for (int k = 0; k < 16; ++k) p.pressKey(13);
  calculate(p, kTrace);
  ASSERT_EQ(p.screens.size(), 16u);
  for (std::size_t k = 1; k < 16; ++k) {
    const CalcState& s = points_.at(k);
    SCOPED_TRACE("point " + std::to_string(s.j));
    const std::vector<std::string> rows = lines(p.screens[k]);
    ASSERT_EQ(rows.size(), 25u);
    // The pause comes right after the peak line, on the last screen row.
    EXPECT_EQ(rows[24], shownLayout("/, 12X, \"number of the Peak i0=\", I3", {s.i0}, 1));
    const std::string expected[] = {
        shownFree("           point  ", s.j),
        std::string(80, ' '),
        shownFree("           z   =", static_cast<Real>(static_cast<double>(s.zj) * 1000)),
        "",  // p1 ... p3 are not kept in the state
        "",
        "",
        shownFree("           x0  =", s.x0),
        std::string(80, ' '),
        shownLayout("/, 12X, \"maximum value\", /", {}, 1),
        std::string(80, ' '),
        shownLayout("12X, \"t3=\", G11.4", {s.t3}),
        shownLayout("12X, \"u3=\", G11.4", {s.u3}),
        shownLayout("12X, \"v3=\", G11.4", {s.v(s.i0)}),
        shownLayout("12X, \"g3=\", G11.4", {s.g(s.i0)}),
        shownLayout("12X, \"t2=\", G11.4", {s.t2}),
        shownLayout("12X, \"u2=\", G11.4", {s.u2}),
        shownLayout("12X, \"v2=\", G11.4", {s.v2}),
        shownLayout("12X, \"t4=\", G11.4", {s.t4}),
        shownLayout("12X, \"u4=\", G11.4", {s.u4}),
        shownLayout("12X, \"v4=\", G9.2", {s.v4}),
        shownLayout("12X, \"t5=\", G11.4", {s.t5}),
        shownLayout("12X, \"u5=\", G11.4", {s.u5}),
        shownLayout("12X, \"g5=\", G11.4", {s.g5}),
        std::string(80, ' '),
    };
    for (int row = 0; row < 24; ++row) {
      if (row >= 3 && row <= 5) {
        EXPECT_EQ(rows[row].substr(0, 16),
                  std::string("           p") + char('1' + row - 3) + "  =");
        continue;
      }
      EXPECT_EQ(rows[row], expected[row]) << "screen row " << row + 1;
    }
  }
}

}  // namespace
}  // namespace ph
