#include "model/solution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ph {
namespace {

struct Case {
  const char* what;
  Real (*f)(Real);
  Real x;
  double expected;
  double tolerance;
};

Real t1(Real tau) {
  return tfun(tau, 1.0f);
}
Real v1(Real tau) {
  return vfun(tau, 1.0f);
}
Real g1(Real tau) {
  return gfun(tau, 1.0f);
}

class KnownValues : public testing::TestWithParam<Case> {};

TEST_P(KnownValues, MatchTheClosedForms) {
  const Case& c = GetParam();
  EXPECT_NEAR(c.f(c.x), c.expected, c.tolerance) << c.what << "(" << c.x << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownValues,
    testing::Values(
        Case{"erfcp", erfcp, 0.5f, 0.4795003, 2e-7}, Case{"erfcp", erfcp, 1.0f, 0.1572990, 2e-7},
        Case{"erfcp", erfcp, 4.99f, 3.8e-12, 0.1e-12}, Case{"ierfc", ierfc, 0.0f, 0.5641896, 1e-7},
        Case{"ierfc", ierfc, 1.0f, 0.0502548, 2e-7}, Case{"ierfc", ierfc, 3.464f, 1.1e-9, 0.3e-9},
        Case{"tfun", t1, 0.5f, 0.0084904, 2e-7}, Case{"tfun", t1, 1.0f, 0.0502548, 2e-7},
        Case{"tfun", t1, 2.0f, 0.1163760, 2e-7}, Case{"tfun", t1, 4.0f, 0.1133007, 2e-7},
        Case{"vfun", v1, 1.0f, 0.3678795, 1e-7}, Case{"vfun", v1, 2.0f, 0.0610025, 1e-7},
        Case{"vfun", v1, 4.0f, -0.0242892, 1e-7}, Case{"gfun", g1, 1.0f, -0.1572990, 2e-7},
        Case{"gfun", g1, 2.0f, -0.1600117, 2e-7}, Case{"gfun", g1, 4.0f, -0.0652839, 2e-7}));

TEST(Erfcp, IsOneAtZeroAndCutOffAtFive) {
  EXPECT_EQ(erfcp(0.0f), 1.0f);
  EXPECT_EQ(erfcp(5.0f), 0.0f);
  EXPECT_EQ(erfcp(7.0f), 0.0f);
  EXPECT_GT(erfcp(4.99f), 0.0f);
}

TEST(Ierfc, CutOffAt3465StaysPositiveBelow) {
  EXPECT_EQ(ierfc(3.465f), 0.0f);
  EXPECT_EQ(ierfc(4.0f), 0.0f);
  EXPECT_GT(ierfc(3.464f), 0.0f);
}

TEST(SolutionFunctions, NonPositiveAndTinyTimesGiveZero) {
  for (const Real tau : {0.0f, -1.0f, -1e-30f, 0.001f}) {
    EXPECT_EQ(tfun(tau, 1.0f), 0.0f) << tau;
    EXPECT_EQ(vfun(tau, 1.0f), 0.0f) << tau;
    EXPECT_EQ(gfun(tau, 1.0f), 0.0f) << tau;
  }
}

TEST(SolutionFunctions, EndOfPulseBelongsToThePulse) {
  // At tau = x0 the during-pulse forms apply: tfun(1) = ierfc(1).
  EXPECT_EQ(tfun(1.0f, 1.0f), ierfc(1.0f));
  EXPECT_EQ(gfun(1.0f, 1.0f), -erfcp(1.0f));
  EXPECT_EQ(vfun(1.0f, 1.0f), static_cast<Real>(std::exp(-1.0)));
}

TEST(SolutionFunctions, SecondTermVanishesJustAfterThePulse) {
  const Real x0 = 1.0f;
  const Real after = std::nextafter(x0, 2.0f);
  EXPECT_NEAR(tfun(after, x0), tfun(x0, x0), 1e-6);
  EXPECT_NEAR(vfun(after, x0), vfun(x0, x0), 1e-6);
  EXPECT_NEAR(gfun(after, x0), gfun(x0, x0), 1e-6);
}

TEST(SolutionFunctions, BoundFormsPassThePulseLength) {
  const Tfun t{2.0f};
  const Vfun v{2.0f};
  const Gfun g{2.0f};
  EXPECT_EQ(t(3.0f), tfun(3.0f, 2.0f));
  EXPECT_EQ(v(3.0f), vfun(3.0f, 2.0f));
  EXPECT_EQ(g(3.0f), gfun(3.0f, 2.0f));
}

TEST(Tfun, RootsAreRoundedToSinglePrecision) {
  // During the pulse the value is s * ierfc(1/s) with s the single-precision
  // root: a double root would differ in the last digit for this argument.
  const Real tau = 2.7f;
  const Real s = static_cast<Real>(std::sqrt(static_cast<double>(tau)));
  const Real expected =
      static_cast<Real>(static_cast<double>(s) * ierfc(static_cast<Real>(1.0 / s)));
  EXPECT_EQ(tfun(tau, 10.0f), expected);
}

}  // namespace
}  // namespace ph
