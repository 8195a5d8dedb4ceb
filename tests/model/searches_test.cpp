#include "model/searches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
  // 0.618 * 1 + 0.382 * 5 = 2.528 and 0.382 * 1 + 0.618 * 5 = 3.472, each
  // weight taken in single precision: 0.618f * 1 + 0.382f * 5 rounds to
  // 0x1.43958p+1, one unit in the last place below the decimal weights'.
  EXPECT_EQ(probe.at[0], 0x1.43958p+1f);
  EXPECT_EQ(probe.at[1], 0x1.bc6a7ep+1f);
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

using Search = BracketFailure::Search;

TEST(Bisection, EachStepHalvesTheBracketAndKeepsTheSignOfItsLowerEnd) {
  // x - 0.3 on [0, 1]: the midpoints 0.5, 0.25, 0.375, 0.3125, ...
  Bisection s;
  s.a = 0.0f;
  s.fa = -0.3f;
  s.h = 1.0f;
  s.tolf = 0.0f;
  s.tolx = 0.0f;
  const Real expectedMidpoints[] = {0.5f, 0.25f, 0.375f, 0.3125f, 0.28125f};
  const Real expectedLowerEnds[] = {0.0f, 0.25f, 0.25f, 0.25f, 0.28125f};
  for (std::size_t k = 0; k < std::size(expectedMidpoints); ++k) {
    bisectionStep(s, identity, 0.3f);
    EXPECT_EQ(s.m, expectedMidpoints[k]) << k;
    EXPECT_EQ(s.a, expectedLowerEnds[k]) << k;
    EXPECT_LT(s.fa, 0.0f);
    EXPECT_FALSE(bisectionDone(s));
  }
  s.tolx = s.h;
  EXPECT_TRUE(bisectionDone(s));
}

TEST(Arc, ReturnsAnEndWithoutBisecting) {
  struct Case {
    Real (*f)(Real);
    Real a, b, y, expected;
  };
  for (const Case c :
       {Case{identity, 0, 1, 0, 0}, Case{identity, 1, 0, 0, 0}, Case{identity, 0, 1, 1, 1},
        Case{constant, 2, 3, 5, 2}, Case{constant, 3, 2, 5, 2}}) {
    Probe probe{c.f, {}};
    const Root root = arc(probe, c.a, c.b, c.y, kEps, 7.0f);
    EXPECT_EQ(root.x, c.expected);
    EXPECT_EQ(probe.at.size(), 2u);
    EXPECT_EQ(root.midpoint, 7.0f);  // the caller's memory passes through
    EXPECT_FALSE(root.failure);
  }
}

TEST(Arc, BisectsToTheTolerance) {
  const Root root = arc(square, 2.0f, 0.0f, 2.0f, kEps, 0.0f);
  EXPECT_NEAR(root.x, std::sqrt(2.0f), 2e-4);
  EXPECT_EQ(root.midpoint, root.x);
  // The midpoint of the first halving meets an exact target at once.
  Probe probe{identity, {}};
  const Root exact = arc(probe, 0.0f, 1.0f, 0.5f, kEps, 0.0f);
  EXPECT_EQ(exact.x, 0.5f);
  EXPECT_EQ(probe.at.size(), 3u);
  EXPECT_EQ(exact.midpoint, 0.5f);
}

TEST(Arc, StopsAtTheArgumentTolerance) {
  // A jump: the value is never met, the interval shrinks to 1e-5 of its
  // first length, which takes 17 halvings.
  Probe probe{[](Real x) { return x < 0.3f ? -1.0f : 1.0f; }, {}};
  const Root root = arc(probe, 0.0f, 1.0f, 0.0f, kEps, 0.0f);
  EXPECT_EQ(probe.at.size(), 2u + 17u);
  EXPECT_NEAR(root.x, 0.3f, 2e-5);
}

TEST(Arc, WithoutSignChangeReturnsTheFiguresOfItsDiagnostic) {
  const Root root = arc(constant, 2.0f, 1.0f, 3.0f, kEps, 0.5f);
  EXPECT_EQ(root.x, 1.0f);  // equal values: the lower end
  ASSERT_TRUE(root.failure);
  const BracketFailure& f = *root.failure;
  EXPECT_EQ(f.search, Search::kBisection);
  // The ends in order, the earlier search's midpoint, f itself (not f - y).
  EXPECT_EQ(f.a, 1.0f);
  EXPECT_EQ(f.c, 0.5f);
  EXPECT_EQ(f.b, 2.0f);
  EXPECT_EQ(f.fa, 5.0f);
  EXPECT_EQ(f.y, 3.0f);
  EXPECT_EQ(f.fb, 5.0f);
  EXPECT_EQ(root.midpoint, 0.5f);
}

TEST(Arc, FailureReturnsTheEndNearerTheTarget) {
  EXPECT_EQ(arc(shifted, 1.0f, 2.0f, 0.0f, kEps, 0.0f).x, 1.0f);
  EXPECT_EQ(arc(shifted, 2.0f, 1.0f, 20.0f, kEps, 0.0f).x, 2.0f);
}

TEST(Arch, BracketReachesBackToTheStart) {
  Probe probe{identity, {}};
  const Root root = arch(probe, 10.0f, 0.0f, 3.3f, 1.0f, kEps, 0.0f);
  EXPECT_NEAR(root.x, 3.3f, 3.3e-4);  // within tolf
  EXPECT_FALSE(root.failure);
  // The start, four steps, then arc's two ends: the start again and the step
  // that passed the value, and its first midpoint halfway between them.
  ASSERT_GE(probe.at.size(), 8u);
  EXPECT_EQ(probe.at[0], 0.0f);
  EXPECT_EQ(probe.at[4], 4.0f);
  EXPECT_EQ(probe.at[5], 0.0f);
  EXPECT_EQ(probe.at[6], 4.0f);
  EXPECT_EQ(probe.at[7], 2.0f);
  EXPECT_EQ(root.midpoint, probe.at.back());
}

TEST(Arch, FirstStepMayAlreadyBracket) {
  Probe probe{identity, {}};
  const Root root = arch(probe, 0.0f, 10.0f, 0.3f, 1.0f, kEps, 0.0f);
  EXPECT_NEAR(root.x, 0.3f, 1e-4);
  EXPECT_EQ(probe.at[2], 0.0f);
  EXPECT_EQ(probe.at[3], 1.0f);
}

TEST(Arch, DownwardsPastTheLowerEndReturnsTheFiguresOfItsDiagnostic) {
  // From 2 down by 0.5: 1.5 and 1.0 stay inside, 0.5 is the first below 1.
  const Root root = arch(identity, 1.0f, 2.0f, 10.0f, -0.5f, kEps, 0.25f);
  EXPECT_EQ(root.x, 2.0f);  // F(2) is nearer 10 than F(1)
  ASSERT_TRUE(root.failure);
  const BracketFailure& f = *root.failure;
  EXPECT_EQ(f.search, Search::kMarch);
  EXPECT_EQ(f.a, 1.0f);
  EXPECT_EQ(f.c, 0.5f);  // the step that left the interval
  EXPECT_EQ(f.b, 2.0f);
  EXPECT_EQ(f.fa, 2.0f);  // at the start of the march
  EXPECT_EQ(f.y, 10.0f);
  EXPECT_EQ(f.fb, 0.5f);
  EXPECT_EQ(root.midpoint, 0.25f);
}

}  // namespace
}  // namespace ph
