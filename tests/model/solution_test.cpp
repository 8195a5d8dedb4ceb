#include "model/solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

namespace ph {
namespace {

struct Case {
  const char* what;
  Real (*f)(Real);
  Real x;
  double expected;
  double tolerance;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what << "(" << c.x << ")";
}

// "erfcp_at_0_5" for erfcp at 0.5: the function and its argument.
std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::ostringstream x;
  x << info.param.x;
  std::string name = std::string(info.param.what) + "_at_" + x.str();
  for (char& ch : name) {
    if (ch == '.' || ch == '-') ch = '_';
  }
  return name;
}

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
        Case{"gfun", g1, 2.0f, -0.1600117, 2e-7}, Case{"gfun", g1, 4.0f, -0.0652839, 2e-7}),
    caseName);

// The report's digits depend on every bit of erfcp: its results at chosen
// arguments across its range, bit for bit, as the program has always
// produced them (the closed-form table above only bounds its error).
TEST(Erfcp, BitForBitAtChosenArguments) {
  struct Point {
    Real x;
    Real bits;
  };
  constexpr Point kPoints[] = {
      {0.0f, 0x1p+0f},         {1e-6f, 0x1.ffffdap-1f},  {0.001f, 0x1.ff6c1ap-1f},
      {0.01f, 0x1.fa3912p-1f}, {0.1f, 0x1.c66b4ap-1f},   {0.25f, 0x1.728552p-1f},
      {0.5f, 0x1.eb0222p-2f},  {0.75f, 0x1.27c6d6p-2f},  {1.0f, 0x1.4225f8p-3f},
      {1.5f, 0x1.15ab2ap-5f},  {2.0f, 0x1.328b3p-8f},    {2.5f, 0x1.aaf002p-12f},
      {3.0f, 0x1.7589p-16f},   {3.5f, 0x1.9ff884p-21f},  {4.0f, 0x1.31aa9ep-26f},
      {4.5f, 0x1.3ad6a2p-32f}, {4.99f, 0x1.0cf71ap-38f},
  };
  for (const Point& p : kPoints) EXPECT_EQ(erfcp(p.x), p.bits) << std::hexfloat << p.x;
}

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
  // During the pulse the value is s * ierfc(1/s) with s = sqrt(2.7) rounded
  // to single precision, 0x1.a4a6a4p+0, and ierfc(1/s) = 0x1.3873f8p-3:
  // their product rounds to 0x1.00b4d4p-2. With the root kept in double the
  // result would be 0x1.00b4dp-2.
  EXPECT_EQ(tfun(2.7f, 10.0f), 0x1.00b4d4p-2f);
  EXPECT_NE(tfun(2.7f, 10.0f), 0x1.00b4dp-2f);
}

}  // namespace
}  // namespace ph
