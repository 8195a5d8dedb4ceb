// Lines of constant value against fields whose level sets are known in
// closed form: a plane (a straight line, exact under linear interpolation)
// and a cone (a circle), with samples that are not numbers, a saddle, and
// the levels' choice against hand-worked cases.
#include "outputs/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace ph {
namespace {

TEST(ContourLines, APlaneCutsAlongOneStraightLineFromBorderToBorder) {
  // x + 2y = 4.5 on a 6 x 5 grid: interpolation is exact on a plane.
  const auto lines = contourLines(6, 5, [](std::size_t i, std::size_t j) { return i + 2.0 * j; }, 4.5);
  ASSERT_EQ(lines.size(), 1u);
  const Polyline& line = lines[0];
  ASSERT_GE(line.size(), 2u);
  for (const GridPoint& p : line) EXPECT_NEAR(p.x + 2 * p.y, 4.5, 1e-12);
  // From (4.5, 0) on the bottom to (0, 2.25) on the left, in either order.
  const GridPoint a = line.front(), b = line.back();
  const bool forward = a.y < b.y;
  const GridPoint bottom = forward ? a : b, left = forward ? b : a;
  EXPECT_NEAR(bottom.x, 4.5, 1e-12);
  EXPECT_NEAR(bottom.y, 0, 1e-12);
  EXPECT_NEAR(left.x, 0, 1e-12);
  EXPECT_NEAR(left.y, 2.25, 1e-12);
  // Straight: the simplification keeps its two ends only.
  const auto simple = contourLines(6, 5, [](std::size_t i, std::size_t j) { return i + 2.0 * j; }, 4.5, 1e-6);
  ASSERT_EQ(simple.size(), 1u);
  EXPECT_EQ(simple[0].size(), 2u);
}

TEST(ContourLines, AConeGivesOneClosedCircle) {
  const auto cone = [](std::size_t i, std::size_t j) { return std::hypot(i - 10.0, j - 10.0); };
  for (double tolerance : {0.0, 0.05}) {
    const auto lines = contourLines(21, 21, cone, 6.3, tolerance);
    ASSERT_EQ(lines.size(), 1u) << tolerance;
    const Polyline& circle = lines[0];
    EXPECT_NEAR(circle.front().x, circle.back().x, 1e-12);
    EXPECT_NEAR(circle.front().y, circle.back().y, 1e-12);
    double turned = 0;
    for (std::size_t k = 0; k < circle.size(); ++k) {
      // Linear interpolation across a square misses the circle by a little.
      EXPECT_NEAR(std::hypot(circle[k].x - 10, circle[k].y - 10), 6.3, 0.06);
      if (k > 0) {
        double d = std::atan2(circle[k].y - 10, circle[k].x - 10) - std::atan2(circle[k - 1].y - 10, circle[k - 1].x - 10);
        if (d > std::numbers::pi) d -= 2 * std::numbers::pi;
        if (d < -std::numbers::pi) d += 2 * std::numbers::pi;
        turned += d;
      }
    }
    EXPECT_NEAR(std::fabs(turned), 2 * std::numbers::pi, 1e-9) << "once round";
  }
  // The simplified circle has fewer points than the squares it crosses.
  EXPECT_LT(contourLines(21, 21, cone, 6.3, 0.05)[0].size(), contourLines(21, 21, cone, 6.3)[0].size());
}

TEST(ContourLines, SamplesThatAreNotNumbersEndTheLineAtTheirSquares) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The plane x - 0.8y with column 3 missing: the line at 1.5 stops on
  // either side of the squares beside it.
  const auto lines = contourLines(
      8, 6, [&](std::size_t i, std::size_t j) { return i == 3 ? nan : static_cast<double>(i) - 0.8 * j; }, 1.5);
  ASSERT_EQ(lines.size(), 2u);
  for (const Polyline& line : lines) {
    for (const GridPoint& p : line) {
      EXPECT_TRUE(p.x <= 2 || p.x >= 4) << p.x;
      EXPECT_NEAR(p.x - 0.8 * p.y, 1.5, 1e-12);
    }
  }
  EXPECT_TRUE(contourLines(4, 4, [&](std::size_t, std::size_t) { return nan; }, 0).empty());
}

TEST(ContourLines, ASaddleSplitsIntoTwoLinesAndFlatOrTinyGridsGiveNone) {
  // 1 0 / 0 1: the centre, 0.5, is at the level and counts as above.
  const auto lines = contourLines(2, 2, [](std::size_t i, std::size_t j) { return i == j ? 1.0 : 0.0; }, 0.5);
  ASSERT_EQ(lines.size(), 2u);
  for (const Polyline& line : lines) EXPECT_EQ(line.size(), 2u);
  EXPECT_TRUE(contourLines(5, 5, [](std::size_t, std::size_t) { return 3.0; }, 1).empty());
  EXPECT_TRUE(contourLines(1, 5, [](std::size_t, std::size_t j) { return j; }, 1.5).empty());
}

TEST(NiceLevels, MultiplesOfOneTwoOrFiveBelowTheTop) {
  struct Case {
    double top;
    std::vector<double> levels;
  };
  const std::vector<Case> cases = {
      {0.75, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
      {5.9, {1, 2, 3, 4, 5}},
      {2.17, {0.5, 1, 1.5, 2}},
      {1.0, {0.2, 0.4, 0.6, 0.8}},  // not the top itself
      {0.03, {0.005, 0.01, 0.015, 0.02, 0.025}},
      {0, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = niceLevels(c.top, 6);
    ASSERT_EQ(got.size(), c.levels.size()) << c.top;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.levels[k], 1e-12 * c.top) << c.top;
  }
}

}  // namespace
}  // namespace ph
