#include "model/searches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/test_platform.h"

namespace ph {
namespace {

// A function that records where it was evaluated.
struct Probe {
  Real (*f)(Real);
  mutable std::vector<Real> at;
  Real operator()(Real x) const {
    at.push_back(x);
    return f(x);
  }
};

Real identity(Real x) {
  return x;
}
Real rising(Real x) {
  return x * x * x + x;
}
Real constant(Real) {
  return 5.0f;
}
Real parabola(Real x) {
  return -(x - 2.0f) * (x - 2.0f);
}
Real shifted(Real x) {
  return x + 10.0f;
}
Real square(Real x) {
  return x * x;
}

constexpr Real kEps = 1.0e-4f;

// Screen row (1-based) holding `needle`, or 0.
int rowWith(const TestPlatform& p, const std::string& needle) {
  for (int row = 1; row <= 25; ++row) {
    if (p.rowText(row).find(needle) != std::string::npos) return row;
  }
  return 0;
}

// A console record as the screen shows it: without its control character,
// padded to the 80 columns.
std::string shown(const std::string& record) {
  std::string s = record.substr(1);
  s.resize(80, ' ');
  return s;
}

TEST(Golden, EvaluatesBothPointsInEveryIteration) {
  struct Interval {
    Real a, b;
  };
  for (const Interval iv :
       {Interval{0, 1}, Interval{5, 1}, Interval{0, 1.7e10f}, Interval{3, 3.5f}}) {
    Probe up{rising, {}};
    goldmax(up, iv.a, iv.b, kEps);
    EXPECT_EQ(up.at.size(), 40u) << iv.a << " " << iv.b;
    Probe down{rising, {}};
    goldmin(down, iv.a, iv.b, kEps);
    EXPECT_EQ(down.at.size(), 40u) << iv.a << " " << iv.b;
  }
}

TEST(Golden, FirstPointsUseTheTwoWeights) {
  Probe probe{identity, {}};
  goldmax(probe, 1.0f, 5.0f, kEps);
  EXPECT_EQ(probe.at[0], static_cast<Real>(0.618f * 1.0 + 0.382f * 5.0));
  EXPECT_EQ(probe.at[1], static_cast<Real>(0.382f * 1.0 + 0.618f * 5.0));
}

TEST(Golden, BoundsInEitherOrder) {
  EXPECT_EQ(goldmax(rising, 5.0f, 1.0f, kEps), goldmax(rising, 1.0f, 5.0f, kEps));
  EXPECT_EQ(goldmin(rising, 5.0f, 1.0f, kEps), goldmin(rising, 1.0f, 5.0f, kEps));
}

TEST(Golden, MonotoneFunctionEndsAtTheRightEnd) {
  const Real hi = goldmax(rising, 1.0f, 5.0f, kEps);
  EXPECT_LE(hi, 5.0f);
  EXPECT_NEAR(hi, 5.0f, kEps * 4.0f);
  const Real lo = goldmin(rising, 1.0f, 5.0f, kEps);
  EXPECT_GE(lo, 1.0f);
  EXPECT_NEAR(lo, 1.0f, kEps * 4.0f);
}

TEST(Golden, EqualValuesKeepTheUpperPartForMaximaTheLowerForMinima) {
  EXPECT_NEAR(goldmax(constant, 0.0f, 1.0f, kEps), 1.0f, kEps);
  EXPECT_NEAR(goldmin(constant, 0.0f, 1.0f, kEps), 0.0f, kEps);
}

TEST(Golden, FindsAnInteriorMaximum) {
  EXPECT_NEAR(goldmax(parabola, 0.0f, 5.0f, kEps), 2.0f, 5.0f * kEps);
  EXPECT_NEAR(goldmin([](Real x) { return -parabola(x); }, 5.0f, 0.0f, kEps), 2.0f, 5.0f * kEps);
}

class SearchTest : public testing::Test {
 protected:
  TestPlatform p;
  ph::Run r{p};
};

TEST_F(SearchTest, ArcReturnsAnEndWithoutBisecting) {
  r.arcMidpoint = 7.0f;
  struct Case {
    Real (*f)(Real);
    Real a, b, y, expected;
  };
  for (const Case c :
       {Case{identity, 0, 1, 0, 0}, Case{identity, 1, 0, 0, 0}, Case{identity, 0, 1, 1, 1},
        Case{constant, 2, 3, 5, 2}, Case{constant, 3, 2, 5, 2}}) {
    Probe probe{c.f, {}};
    EXPECT_EQ(arc(r, probe, c.a, c.b, c.y, kEps), c.expected);
    EXPECT_EQ(probe.at.size(), 2u);
  }
  EXPECT_EQ(r.arcMidpoint, 7.0f);
  EXPECT_EQ(p.keysRead(), 0);
}

TEST_F(SearchTest, ArcBisectsToTheTolerance) {
  const Real x = arc(r, square, 2.0f, 0.0f, 2.0f, kEps);
  EXPECT_NEAR(x, std::sqrt(2.0f), 2e-4);
  EXPECT_EQ(r.arcMidpoint, x);
  // The midpoint of the first halving meets an exact target at once.
  Probe probe{identity, {}};
  EXPECT_EQ(arc(r, probe, 0.0f, 1.0f, 0.5f, kEps), 0.5f);
  EXPECT_EQ(probe.at.size(), 3u);
  EXPECT_EQ(r.arcMidpoint, 0.5f);
}

TEST_F(SearchTest, ArcStopsAtTheArgumentTolerance) {
  // A jump: the value is never met, the interval shrinks to 1e-5 of its
  // first length, which takes 17 halvings.
  Probe probe{[](Real x) { return x < 0.3f ? -1.0f : 1.0f; }, {}};
  const Real x = arc(r, probe, 0.0f, 1.0f, 0.0f, kEps);
  EXPECT_EQ(probe.at.size(), 2u + 17u);
  EXPECT_NEAR(x, 0.3f, 2e-5);
}

TEST_F(SearchTest, ArcWithoutSignChangeShowsItsTwoLinesAndWaitsForAKey) {
  arc(r, identity, 0.0f, 1.0f, 0.5f, kEps);  // leaves its midpoint 0.5
  p.pressKey('x');
  const Real x = arc(r, constant, 1.0f, 2.0f, 3.0f, kEps);
  EXPECT_EQ(p.keysRead(), 1);
  EXPECT_EQ(x, 1.0f);  // equal values: the lower end

  const int row = rowWith(p, "arc:a =");
  ASSERT_GT(row, 0) << p.screenText();
  EXPECT_EQ(p.rowText(row), shown(std::string(20, ' ') + "arc:a =" + "  1.00    " + "     " +
                                  "c=" + "  .500    " + "     " + "b =" + "  2.00    "));
  EXPECT_EQ(p.rowText(row + 1), shown(std::string(20, ' ') + "    fa=" + "  5.00    " + "     " +
                                      "y=" + "  3.00    " + "     " + "fb=" + "  5.00    "));
  EXPECT_EQ(p.rowText(row - 1), std::string(80, ' '));
}

TEST_F(SearchTest, ArcFailureReturnsTheEndNearerTheTarget) {
  p.pressKey(13);
  p.pressKey(13);
  EXPECT_EQ(arc(r, shifted, 1.0f, 2.0f, 0.0f, kEps), 1.0f);
  EXPECT_EQ(arc(r, shifted, 2.0f, 1.0f, 20.0f, kEps), 2.0f);
  EXPECT_EQ(p.keysRead(), 2);
}

TEST_F(SearchTest, ArcFailureBeforeAnyBisectionShowsZero) {
  p.pressKey(13);
  arc(r, shifted, 1.0f, 2.0f, 0.0f, kEps);
  const int row = rowWith(p, "arc:a =");
  ASSERT_GT(row, 0);
  EXPECT_NE(p.rowText(row).find("c=  .000    "), std::string::npos) << p.rowText(row);
}

TEST_F(SearchTest, ArchBracketReachesBackToTheStart) {
  Probe probe{identity, {}};
  const Real x = arch(r, probe, 10.0f, 0.0f, 3.3f, 1.0f, kEps);
  EXPECT_NEAR(x, 3.3f, 3.3e-4);  // within tolf
  // The start, four steps, then arc's two ends: the start again and the step
  // that passed the value, and its first midpoint halfway between them.
  ASSERT_GE(probe.at.size(), 8u);
  EXPECT_EQ(probe.at[0], 0.0f);
  EXPECT_EQ(probe.at[4], 4.0f);
  EXPECT_EQ(probe.at[5], 0.0f);
  EXPECT_EQ(probe.at[6], 4.0f);
  EXPECT_EQ(probe.at[7], 2.0f);
}

TEST_F(SearchTest, ArchFirstStepMayAlreadyBracket) {
  Probe probe{identity, {}};
  const Real x = arch(r, probe, 0.0f, 10.0f, 0.3f, 1.0f, kEps);
  EXPECT_NEAR(x, 0.3f, 1e-4);
  EXPECT_EQ(probe.at[2], 0.0f);
  EXPECT_EQ(probe.at[3], 1.0f);
}

TEST_F(SearchTest, ArchDownwardsPastTheLowerEndShowsItsDiagnostic) {
  p.pressKey(' ');
  // From 2 down by 0.5: 1.5 and 1.0 stay inside, 0.5 is the first below 1.
  const Real x = arch(r, identity, 1.0f, 2.0f, 10.0f, -0.5f, kEps);
  EXPECT_EQ(p.keysRead(), 1);
  EXPECT_EQ(x, 2.0f);  // F(2) is nearer 10 than F(1)

  const int row = rowWith(p, "arch:a1=");
  ASSERT_GT(row, 0) << p.screenText();
  EXPECT_EQ(p.rowText(row), shown(std::string(20, ' ') + "arch:a1=" + "  1.00    " + "     " +
                                  "b=" + "  .500    " + "     " + "b1=" + "  2.00    "));
  EXPECT_EQ(p.rowText(row + 1), shown(std::string(20, ' ') + "     fa=" + "  2.00    " + "     " +
                                      "y=" + "  10.0    " + "     " + "fb=" + "  .500    "));
}

TEST_F(SearchTest, FailedSearchWithoutAKeyWaits) {
  EXPECT_THROW(arc(r, constant, 1.0f, 2.0f, 3.0f, kEps), KeysExhausted);
}

}  // namespace
}  // namespace ph
