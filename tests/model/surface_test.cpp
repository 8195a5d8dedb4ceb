// The surface point from the closed forms of the surface temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calculation_fixture.h"
#include "records/cp866.h"

namespace ph {
namespace {

// Runs the calculation with the volume stage switched off, so last_, lastKey_ and the returned
// text reflect the surface point alone. The helpers then read the test platform's 80 by 25 screen,
// with rows and columns counted from 1.
class SurfaceTest : public CalculationTest {
 protected:
  std::string surfaceOnly(TestPlatform& p, Integer mode, Options o = {}) {
    // The options are a by-value copy, so the caller's own object keeps its volumeStage setting.
    o.volumeStage = false;
    return calculate(p, mode, o);
  }
  static bool rowHas(const TestPlatform& p, const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (p.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // CP866 bytes of a row from column col on.
  static std::string bytesAt(const TestPlatform& p, int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(p.charAt(row, c));
    return s;
  }
  static int shadeCells(const TestPlatform& p) {
    int n = 0;
    for (int row = 1; row <= 25; ++row) {
      // Code 176 is the light shade of CP866. The whole screen is counted, so a shaded cell
      // outside the expected bar also shows up.
      for (int col = 1; col <= 80; ++col) n += p.charAt(row, col) == 176;
    }
    return n;
  }
};

// T must match exactly, while tTol and vTol are absolute tolerances for t and v.
struct RowCase {
  Integer row;
  double T, t, v, g;
  double tTol, vTol;
};

TEST_F(SurfaceTest, BuiltInTableRows) {
  TestPlatform p;
  surfaceOnly(p, kCompute);
  const CalcState& s = last_;
  // Levels from 200 to 2000 in steps of 100 give (2000 - 200) / 100 + 1 = 19 rows up to the peak,
  // and mirroring the 18 below it makes 2 * 19 - 1 = 37.
  ASSERT_EQ(s.i0, 19);
  ASSERT_EQ(s.nrow, 37);
  const double gradient = -s.q0 / static_cast<double>(s.k);
  EXPECT_NEAR(gradient, -2.7086e7, 0.0001e7);
  // Row 1 follows from (180 / 1980)^2 = 0.0082645, the time in units of the pulse length. After
  // the peak the gradient is expected to be 0.
  for (const RowCase c : {RowCase{1, 200, 0.0082645, 1.089e7, gradient, 1e-7, 0.001e7},
                          RowCase{19, 2000, 1.0, 9.9e5, gradient, 0, 1},
                          RowCase{20, 1900, 1.002688, -1.8106e7, 0, 1e-6, 0.0001e7},
                          RowCase{37, 200, 30.752, -2975.4, 0, 1e-3, 0.1}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(s.T(c.row), c.T);
    EXPECT_NEAR(s.t(c.row), c.t, c.tTol);
    EXPECT_NEAR(s.v(c.row), c.v, c.vTol);
    // The tolerance is relative, so it becomes 0 for the cooling rows and demands an exact zero
    // there.
    EXPECT_NEAR(s.g(c.row), c.g, std::fabs(c.g) * 1e-6);
  }
  EXPECT_EQ(s.j, 1);
  EXPECT_EQ(s.zj, 0.0f);
  EXPECT_EQ(s.u3, 2000.0f);
  EXPECT_EQ(s.t3, 1.0f);
  EXPECT_EQ(s.v2, s.v(1));
  EXPECT_EQ(s.g5, s.g(1));
}

TEST_F(SurfaceTest, RowsFollowTheClosedForms) {
  TestPlatform p;
  surfaceOnly(p, kCompute);
  const CalcState& s = last_;
  // D is the rise from To = 20 to Tmax = 2000. The table keeps times in thousandths of the unit of
  // to, hence the factor 1e-3 below.
  const double D = 1980.0, to = 1e-3;
  for (Integer i = 1; i <= s.nrow; ++i) {
    SCOPED_TRACE(i);
    const double theta = s.T(i) - 20.0;
    // The peak row i0 falls in neither branch, because at t = to the cooling rate contains 1 /
    // sqrt(0).
    if (i < s.i0) {
      // T - To = D sqrt(t/to) and its derivative D / (2 sqrt(t to)).
      const double t = s.t(i) * 1e-3;
      EXPECT_NEAR(D * std::sqrt(t / to), theta, 1e-3);
      EXPECT_NEAR(s.v(i), D / (2 * std::sqrt(t * to)), 1e-5 * s.v(i));
    } else if (i > s.i0) {
      // T - To = D (sqrt(t/to) - sqrt(t/to - 1)).
      const double q = s.t(i) * 1e-3 / to;
      EXPECT_NEAR(D * (std::sqrt(q) - std::sqrt(q - 1)), theta, 1e-2);
      const double rate = D / (2 * to) * (1 / std::sqrt(q) - 1 / std::sqrt(q - 1));
      EXPECT_NEAR(s.v(i), rate, 1e-4 * std::fabs(rate));
      EXPECT_EQ(s.g(i), 0.0f);
    }
  }
}

TEST_F(SurfaceTest, FirstLevelAtOrAboveTheMaximumLeavesThePeakRowAlone) {
  TestPlatform p;
  Options o;
  // With the first level already at Tmax, one row is both first and peak, and its rate is 1980 /
  // (2 * 0.001) = 990000.
  o.adjust = [](CalcState& s) { s.Tk = 2000.0f; };
  surfaceOnly(p, kCompute, o);
  const CalcState& s = last_;
  EXPECT_EQ(s.i0, 1);
  EXPECT_EQ(s.nrow, 1);
  EXPECT_EQ(s.T(1), 2000.0f);
  EXPECT_EQ(s.t(1), 1.0f);
  EXPECT_NEAR(s.v(1), 990000.0, 0.1);  // D / (2 to)
  EXPECT_EQ(s.v2, s.v(1));
  EXPECT_EQ(s.g(1), s.g5);
}

TEST_F(SurfaceTest, LevelsNotEndingOnTheMaximumMirrorExactly) {
  TestPlatform p;
  Options o;
  // From 200 in steps of 700 the levels are 200, 900 and 1600. The next, 2300, would pass the
  // maximum, so 2000 takes its place as row 4.
  o.adjust = [](CalcState& s) { s.Ti = 700.0f; };
  surfaceOnly(p, kCompute, o);
  const CalcState& s = last_;
  ASSERT_EQ(s.nrow, 7);
  const float levels[] = {200, 900, 1600, 2000, 1600, 900, 200};
  for (Integer i = 1; i <= 7; ++i) EXPECT_EQ(s.T(i), levels[i - 1]) << i;
  // Rows i and 8 - i share a temperature, and the cooling one must be reached later.
  for (Integer i = 1; i <= 3; ++i) EXPECT_GT(s.t(8 - i), s.t(i)) << i;
}

TEST_F(SurfaceTest, ComputeDrawsTheProgressScreenAndTheFirstBar) {
  TestPlatform p;
  surfaceOnly(p, kCompute);
  EXPECT_EQ(lastKey_, 0);
  // Compute mode finishes without reading a key, unlike trace mode, which pauses.
  EXPECT_EQ(p.keysRead(), 0);
  EXPECT_EQ(bytesAt(p, 7, 42, 16), " Calculating... ");
  for (int col = 42; col < 58; ++col) EXPECT_EQ(p.attrAt(7, col), 60) << col;
  EXPECT_EQ(bytesAt(p, 25, 1, 5), "  1  ");
  EXPECT_EQ(p.attrAt(25, 1), 49);
  EXPECT_EQ(bytesAt(p, 1, 1, 5), "2000 ");
  EXPECT_EQ(p.attrAt(1, 1), 78);
  for (int row = 2; row <= 24; ++row) {
    for (int col = 1; col <= 4; ++col) {
      EXPECT_EQ(p.charAt(row, col), 176);
      EXPECT_EQ(p.attrAt(row, col), 31);
    }
  }
  // The bar fills rows 2 to 24 in four columns, 92 cells, and no other cell may be shaded.
  EXPECT_EQ(shadeCells(p), 23 * 4);
  // The rest of the screen is the background.
  EXPECT_EQ(p.attrAt(12, 40), 113);
  EXPECT_EQ(p.attrAt(25, 80), 113);
  EXPECT_EQ(p.attrAt(1, 80), 113);
  EXPECT_FALSE(rowHas(p, "end surface"));
}

TEST_F(SurfaceTest, RussianCaption) {
  TestPlatform p;
  Options o;
  o.language = kRussian;
  surfaceOnly(p, kCompute, o);
  // Screen cells hold CP866 bytes, so the UTF-8 literal is converted before comparing.
  EXPECT_EQ(bytesAt(p, 7, 42, 16), toCp866(" Идет расчет... "));
}

TEST_F(SurfaceTest, TraceWritesItsLinesPausesAndDrawsNoChart) {
  TestPlatform p;
  // The key is queued before the run because the trace pauses for one.
  p.pressKey(13);
  const std::string traced = surfaceOnly(p, kTrace);
  EXPECT_EQ(lastKey_, 13);
  EXPECT_EQ(p.keysLeft(), 0u);
  EXPECT_TRUE(rowHas(p, "           point   1"));
  EXPECT_TRUE(rowHas(p, "           number of the Peak i0= 19"));
  EXPECT_TRUE(rowHas(p, "    end surface"));
  EXPECT_EQ(shadeCells(p), 0);
  EXPECT_FALSE(rowHas(p, "Calculating"));

  // The mode may change only the screen: a compute run on a fresh platform must return the same
  // text. The check for non-empty text keeps two blank results from passing.
  TestPlatform q;
  EXPECT_EQ(surfaceOnly(q, kCompute), traced);
  EXPECT_FALSE(traced.empty());
}

TEST_F(SurfaceTest, RussianTraceLines) {
  TestPlatform p;
  p.pressKey(13);
  Options o;
  o.language = kRussian;
  surfaceOnly(p, kTrace, o);
  EXPECT_TRUE(rowHas(p, "           точка   1"));
  EXPECT_TRUE(rowHas(p, "           номер вершины i0= 19"));
  EXPECT_TRUE(rowHas(p, "    конец surface"));
}

TEST_F(SurfaceTest, EscAtThePauseEndsTheStageAtOnce) {
  TestPlatform p;
  p.pressKey(27);
  const std::string out = surfaceOnly(p, kTrace);
  EXPECT_EQ(lastKey_, 27);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(last_.j, 1);
  EXPECT_EQ(last_.i0, 19);
  // The pause comes after i0 is found but before nrow and u3 are set, so Esc leaves those two at
  // their initial zeros and no text or points are produced.
  EXPECT_EQ(last_.nrow, 0);  // never set
  EXPECT_EQ(last_.u3, 0.0f);
  EXPECT_FALSE(rowHas(p, "end surface"));
  EXPECT_TRUE(points_.empty());
}

}  // namespace
}  // namespace ph
