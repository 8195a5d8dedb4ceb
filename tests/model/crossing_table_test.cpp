/*
 * Checks how many temperature levels lie below a point's maximum, and how the table of crossing
 * moments is filled from that count. The count is tested alone on a list of ladders and maxima.
 * For the fill, a fixture computes one depth point's state and scales by hand, and
 * fillCrossingTable then writes the rows into that state while telling an observer of each
 * crossing. One test records these events and compares them with the table; the other passes a
 * TraceView and reads the lines it draws on the test screen.
 */
#include "model/crossing_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "calculation_fixture.h"
#include "model/searches.h"
#include "model/solution.h"
#include "screen_lines.h"
#include "terminal/trace_view.h"

namespace ph {
namespace {

// The ladder is first, first + step and so on. The expected value is the one-based row of the
// peak, one more than the number of levels strictly below the maximum: for 200 by 100 below 1234
// the eleven levels 200 to 1200 give 12.
struct PeakCase {
  Real first, step, maximum;
  Integer expected;
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// PeakCase.
void PrintTo(const PeakCase& c, std::ostream* os) {
  *os << std::setprecision(8) << c.first << " + m*" << c.step << " below " << c.maximum;
}

// "levels_200_by_100_below_1200_0001": the ladder and the maximum.
std::string peakCaseName(const testing::TestParamInfo<PeakCase>& info) {
  std::ostringstream name;
  // With the default six digits, 1200.0001 and 1199.9999 would both print as 1200 and repeat the
  // name of the 1200 case; GoogleTest requires unique names.
  name << std::setprecision(8) << "levels_" << info.param.first << "_by_" << info.param.step
       << "_below_" << info.param.maximum;
  std::string s = name.str();
  // Test names may hold only letters, digits and underscores, so 203.2 becomes 203_2.
  for (char& ch : s) {
    if (ch == '.' || ch == '-') ch = '_';
  }
  return s;
}

class PeakIndex : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakIndex, CountsTheLevelsStrictlyBelowTheMaximum) {
  const PeakCase& c = GetParam();
  EXPECT_EQ(peakIndex(c.first, c.step, c.maximum), c.expected)
      << c.first << " + m*" << c.step << " below " << c.maximum;
}

// The cases around 1200 use the nearest single-precision values on either side of it: one float
// step above, the level 1200 counts and the peak row moves from 11 to 12.
INSTANTIATE_TEST_SUITE_P(
    Table, PeakIndex,
    testing::Values(PeakCase{200, 100, 2000, 19},  // 2000 itself is the peak row
                    PeakCase{200, 100, 250, 2},    // one level below
                    PeakCase{200, 100, 200, 1},    // the maximum on the first level
                    PeakCase{200, 100, 150, 1},    // below the first level
                    PeakCase{200, 100, 1234, 12},  // levels 200 ... 1200
                    PeakCase{200, 100, 1200, 11},  // exactly on a level
                    PeakCase{200, 100, 1200.0001f, 12}, PeakCase{200, 100, 1199.9999f, 11},
                    PeakCase{200, 700, 2000, 4},  // 200, 900, 1600
                    PeakCase{200, 100, 203.2f, 2}, PeakCase{200, 100, 190.0f, 1}),
    peakCaseName);

// One depth point with a single level below its maximum: the fill's trace
// lines fit the screen.
class CrossingFill : public CalculationTest {
 protected:
  // Sets up point 3, one fourteenth of the way to zlast. The scales come first, because x0, the
  // maximum and the ladder are all expressed through them. Each product is formed in double and
  // rounded to single once, when stored.
  PointScales preparePoint(ph::Run& r, Language language) {
    r.calcState = prepared(language);
    CalcState& c = r.calcState;
    c.j = 3;
    c.zj = static_cast<Real>(static_cast<double>(c.zlast) / 14);
    PointScales s;
    s.p1 = static_cast<Real>(static_cast<double>(c.zj) * c.zj * c.cp1);
    s.p2 = static_cast<Real>(static_cast<double>(c.cp2) * c.zj);
    s.p3 = static_cast<Real>(static_cast<double>(c.cp3) / c.zj);
    // The pulse length in the dimensionless time of the solution functions; multiplying by p1
    // leads back to seconds.
    c.x0 = static_cast<Real>(static_cast<double>(c.to) / s.p1);
    s.x3 = goldmax(Tfun{c.x0}, 0.0f, static_cast<Real>(100.0 * c.x0), c.err);
    c.t3 = static_cast<Real>(static_cast<double>(s.x3) * s.p1 * 1000);
    c.u3 = static_cast<Real>(static_cast<double>(tfun(s.x3, c.x0)) * s.p2 + c.To);
    s.v3 = static_cast<Real>(static_cast<double>(vfun(s.x3, c.x0)) * s.p3);
    s.g3 = static_cast<Real>(static_cast<double>(gfun(s.x3, c.x0)) * c.cp2);
    // Lowering the maximum by 50 to get the first level leaves one level below it as long as the
    // step Ti is at least 50. This must come before uk and i0, which are derived from Tk.
    c.Tk = c.u3 - 50.0f;
    // A level is measured from the ambient To before scaling, while the step, being a difference,
    // is only scaled.
    s.uk = static_cast<Real>((static_cast<double>(c.Tk) - c.To) / s.p2);
    s.du = static_cast<Real>(static_cast<double>(c.Ti) / s.p2);
    s.gmin = static_cast<Real>(-(static_cast<double>(c.q0) / c.k) / c.cp2);
    c.i0 = peakIndex(c.Tk, c.Ti, c.u3);
    // Each level has a heating row and a cooling row around the peak: i0 = 2 gives three rows,
    // with the peak in row 2.
    c.nrow = 2 * c.i0 - 1;
    return s;
  }
};

TEST_F(CrossingFill, OneLevelEachWay) {
  TestPlatform p;
  ph::Run r(p, dir_);
  const PointScales s = preparePoint(r, kEnglish);
  // The rows as the observer hears of them, in order.
  struct Rows : CalcObserver {
    void crossingFound(const Crossing& x) override { rows.push_back(x); }
    std::vector<Crossing> rows;
  } observer;
  Real midpoint = 0.0f;
  fillCrossingTable(r.calcState, s, observer, midpoint);
  const CalcState& c = r.calcState;
  ASSERT_EQ(c.i0, 2);
  // Rows i and 2*i0 - i share a level, here 1 and 3.
  EXPECT_EQ(c.T(1), c.T(3));
  EXPECT_NEAR(c.T(1), c.Tk, 1e-3);
  EXPECT_EQ(c.T(2), c.u3);
  // The peak row takes the extremes already found, unchanged, so these comparisons are exact.
  EXPECT_EQ(c.t(2), c.t3);
  EXPECT_EQ(c.v(2), s.v3);
  EXPECT_EQ(c.g(2), s.g3);
  EXPECT_LT(c.t(1), c.t(2));
  EXPECT_LT(c.t(2), c.t(3));
  EXPECT_GT(c.v(1), 0.0f);
  EXPECT_LT(c.v(3), 0.0f);
  // The peak row is not told as a crossing, so three table rows give two events.
  ASSERT_EQ(observer.rows.size(), 2u);
  EXPECT_EQ(observer.rows[0].row, 1);
  EXPECT_EQ(observer.rows[0].side, Side::kHeating);
  EXPECT_EQ(observer.rows[0].t, c.t(1));
  EXPECT_EQ(observer.rows[1].row, 3);
  EXPECT_EQ(observer.rows[1].side, Side::kCooling);
  EXPECT_EQ(observer.rows[1].g, c.g(3));
  EXPECT_NE(midpoint, 0.0f);  // the bisections' last midpoint, for a later failure
  // Nothing on the screen: the table alone draws nothing.
  EXPECT_EQ(p.rowText(1), std::string(80, ' '));
}

TEST_F(CrossingFill, TraceLinesInBothLanguages) {
  for (const Language language : {kEnglish, kRussian}) {
    SCOPED_TRACE(language);
    TestPlatform p;
    ph::Run r(p, dir_);
    const PointScales s = preparePoint(r, language);
    TraceView trace(r.screen, language);
    Real midpoint = 0.0f;
    fillCrossingTable(r.calcState, s, trace, midpoint);
    const CalcState& c = r.calcState;
    ASSERT_EQ(c.nrow, 3);
    const bool ru = language == kRussian;
    const std::string heating = ru ? "нагревание arc:t =" : "heating    arc:t =";
    const std::string cooling = ru ? "охлаждение arc:t =" : "cooling    arc:t =";
    const std::string levels =
        "45X, \"Tm=\", G11.4, /, 45X, \"Tw=\", G11.4, /, 45X, \"Tu=\", G11.4";
    int row = 1;
    // Row 2 is the peak and draws no lines. Each of the other two rows takes six screen lines.
    for (const Integer i : {1, 3}) {
      SCOPED_TRACE(i);
      const bool heats = i == 1;
      EXPECT_EQ(p.rowText(row++),
                shownLayout("30X, \"" + (heats ? heating : cooling) + "\", G11.4", {c.t(i)}));
      // The 0.0f only fills the layout's third value, Tu. The lines compared here are Tm and Tw;
      // Tu is checked separately below.
      EXPECT_EQ(p.rowText(row++), shownLayout(levels, {c.u3, c.T(i), 0.0f}, 0));
      EXPECT_EQ(p.rowText(row++), shownLayout(levels, {c.u3, c.T(i), 0.0f}, 1));
      // The temperature reached: its label, and a value on the level.
      const std::string reached = p.rowText(row++);
      EXPECT_EQ(reached.substr(0, 47), std::string(44, ' ') + "Tu=");
      // The 44 blanks and "Tu=" fill 47 characters, so the number is read from there. It is the
      // temperature at the moment found, printed to four digits, hence near the level and not
      // equal to it.
      EXPECT_NEAR(std::strtod(reached.c_str() + 47, nullptr), c.T(i), 0.5);
      EXPECT_EQ(p.rowText(row++),
                shownLayout(heats ? "45X, \"v=\", G11.4" : "48X, \"v =\", G11.4", {c.v(i)}));
      EXPECT_EQ(p.rowText(row++),
                shownLayout(heats ? "45X, \"g=\", G11.4" : "48X, \"g =\", G11.4", {c.g(i)}));
    }
    // Two crossings fill rows 1 to 12, so row 13 must still be blank.
    EXPECT_EQ(p.rowText(row), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace ph
