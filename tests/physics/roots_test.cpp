#include "physics/roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace ph::physics::roots {
namespace {

using Fn = std::function<double(double)>;

struct RootCase {
  std::string name;
  Fn f;
  double lower, upper;
  double root;     // worked by hand (or a classical constant)
  double allowed;  // |found - root|
};

// Smooth roots of a few classical equations, where every method must reach
// the last bits.
std::vector<RootCase> smoothCases() {
  return {
      {"square root of 2", [](double x) { return x * x - 2; }, 0, 2, std::numbers::sqrt2, 4e-16},
      {"Dottie number", [](double x) { return std::cos(x) - x; }, 0, 1, 0.7390851332151607, 4e-16},
      {"Wallis's cubic", [](double x) { return x * x * x - 2 * x - 5; }, 2, 3, 2.0945514815423265, 9e-16},
      {"log near 1", [](double x) { return std::log(x); }, 0.5, 3, 1.0, 4e-16},
      {"tiny scale", [](double x) { return 1e-300 * (x - 0.25); }, 0, 1, 0.25, 1e-16},
      {"far from 0", [](double x) { return x - 1e30 / 3; }, 1e29, 1e31, 1e30 / 3, 1e30 * 5e-16},
      {"steep step", [](double x) { return std::atan(1e6 * (x - 0.7)); }, 0, 1, 0.7, 3e-16},
  };
}

TEST(Roots, BracketedMethodsFindClassicalRoots) {
  for (const auto& c : smoothCases()) {
    SCOPED_TRACE(c.name);
    const Root b = brent(c.f, c.lower, c.upper);
    ASSERT_TRUE(b.ok());
    EXPECT_NEAR(b.x, c.root, c.allowed);
    EXPECT_LE(b.lower, c.root + c.allowed);
    EXPECT_GE(b.upper, c.root - c.allowed);
    const Root s = bisection(c.f, c.lower, c.upper);
    ASSERT_TRUE(s.ok());
    EXPECT_NEAR(s.x, c.root, c.allowed);
    // Brent is superlinear on these, bisection halves 50-odd times.
    EXPECT_LT(b.iterations, s.iterations);
    EXPECT_LE(b.iterations, 60);
  }
}

TEST(Roots, NewtonFindsClassicalRootsQuickly) {
  struct Case {
    std::string name;
    std::function<Slope(double)> fdf;
    double lower, upper, root;
  };
  const std::vector<Case> cases = {
      {"square root of 2", [](double x) { return Slope{x * x - 2, 2 * x}; }, 0, 2, std::numbers::sqrt2},
      {"Dottie number", [](double x) { return Slope{std::cos(x) - x, -std::sin(x) - 1}; }, 0, 1,
       0.7390851332151607},
      {"Wallis's cubic", [](double x) { return Slope{x * x * x - 2 * x - 5, 3 * x * x - 2}; }, 2, 3,
       2.0945514815423265},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Root r = newton(c.fdf, c.lower, c.upper);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.x, c.root, 4e-16 * c.root);
    EXPECT_LE(r.iterations, 12);
  }
}

TEST(Roots, PathologicalFunctionsStillConverge) {
  // A jump: every method closes onto it.
  const auto jump = [](double x) { return x < 1.0 / 3 ? -1.0 : 1.0; };
  for (const Root& r : {brent(jump, 0, 1), bisection(jump, 0, 1)}) {
    ASSERT_TRUE(r.ok());
    EXPECT_LE(r.lower, 1.0 / 3);
    EXPECT_GE(r.upper, 1.0 / 3);
    EXPECT_NEAR(r.x, 1.0 / 3, 1e-15);
  }
  // A ninefold root: the interpolation steps crawl, the bisection guard
  // keeps the bracket shrinking.
  const auto flat = [](double x) { return std::pow(x - 1, 9); };
  const Root f = brent(flat, 0, 2.5);
  ASSERT_TRUE(f.ok());
  EXPECT_NEAR(f.x, 1.0, 1e-15);
  EXPECT_LE(f.iterations, 200);
  // Zero in floating point over a whole interval around the root: the
  // search stops on an exact zero somewhere in it.
  const auto underflow = [](double x) { return 1e-300 * std::pow(x - 1, 25); };
  const Root u = brent(underflow, 0, 3);
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(underflow(u.x), 0.0);
  EXPECT_NEAR(u.x, 1.0, 0.2);
  // A singular derivative at the root: plain Newton doubles its distance
  // from 0 at each step; kept in the bracket it converges.
  const auto cubeRoot = [](double x) {
    return Slope{std::cbrt(x), 1.0 / (3.0 * std::cbrt(x) * std::cbrt(x))};
  };
  const Root c = newton(cubeRoot, -1, 2, Tolerance{1e-12, 0}, 0.5);
  ASSERT_TRUE(c.ok());
  EXPECT_NEAR(c.x, 0.0, 1e-12);
  // The 2-cycle of x³ - 2x + 2 (0 -> 1 -> 0 for plain Newton) and a zero
  // derivative inside the bracket.
  const auto cycle = [](double x) { return Slope{x * x * x - 2 * x + 2, 3 * x * x - 2}; };
  const Root y = newton(cycle, -3, 0.5, {}, 0.0);
  ASSERT_TRUE(y.ok());
  EXPECT_NEAR(y.x, -1.7692923542386314, 1e-15);
}

TEST(Roots, RefusalsAndBudgetsAreReported) {
  const auto square = [](double x) { return x * x + 1; };
  EXPECT_EQ(brent(square, -1, 1).status, Status::kNoBracket);
  EXPECT_EQ(bisection(square, -1, 1).status, Status::kNoBracket);
  const auto holed = [](double x) { return x > 0.6 ? std::nan("") : x - 0.7; };
  EXPECT_EQ(brent(holed, 0, 0.65).status, Status::kNotFinite);
  EXPECT_EQ(brent([](double x) { return x < 0.2 ? -1.0 : std::nan(""); }, 0, 0.1).status, Status::kNoBracket);
  const auto nanInside = [](double x) { return x > 0.4 && x < 0.6 ? std::nan("") : x - 0.5; };
  EXPECT_EQ(brent(nanInside, 0, 1).status, Status::kNotFinite);
  EXPECT_EQ(bisection(nanInside, 0, 1).status, Status::kNotFinite);
  EXPECT_EQ(brent(nanInside, 0, std::nan("")).status, Status::kNotFinite);
  // A root at an end is found at once.
  const Root end = brent([](double x) { return x - 2; }, 2, 5);
  EXPECT_TRUE(end.ok());
  EXPECT_EQ(end.x, 2.0);
  EXPECT_EQ(end.iterations, 0);
  // Out of steps: not converged, but the bracket still holds the root.
  const auto f = [](double x) { return x * x - 2; };
  const Root short_ = bisection(f, 0, 2, {}, 5);
  EXPECT_EQ(short_.status, Status::kMaxIterations);
  EXPECT_LT(short_.lower, std::numbers::sqrt2);
  EXPECT_GT(short_.upper, std::numbers::sqrt2);
  EXPECT_NEAR(short_.upper - short_.lower, 2.0 / 32, 1e-15);
}

TEST(Roots, StatesStepUnderTheCallersOwnTest) {
  // The GSL way round: the caller steps and decides when to stop; the
  // bracket is valid after every step.
  const auto f = [](double x) { return std::exp(x) - 10; };
  Brent s(0, 5, f(0), f(5));
  int steps = 0;
  while (!intervalSmall(s.lower(), s.upper(), {0, 1e-6})) {
    s.step(f);
    ++steps;
    ASSERT_TRUE(signsDiffer(f(s.lower()), f(s.upper())));
    ASSERT_LT(steps, 50);
  }
  EXPECT_NEAR(s.root(), std::log(10.0), 1e-6 * 3);
  // Asked for less than the last bits, it stops sooner than the driver.
  EXPECT_LT(steps, brent(f, 0, 5).iterations + 1);

  const auto fdf = [](double x) { return Slope{std::exp(x) - 10, std::exp(x)}; };
  SafeNewton n(fdf, 0, 5, f(0), f(5), 4.9);
  for (int i = 0; i < 100 && !n.done({1e-14, 0}); ++i) {
    n.step(fdf);
    ASSERT_LE(n.lower(), std::log(10.0));
    ASSERT_GE(n.upper(), std::log(10.0));
  }
  EXPECT_NEAR(n.root(), std::log(10.0), 1e-14);

  // Kept to its bracket only, Newton still converges, also where its steps
  // overshoot (from the shallow end of atan) and bisections must bring it back.
  for (const auto guard : {SafeNewton::Guard::kBracket, SafeNewton::Guard::kHalving}) {
    SafeNewton g(fdf, 0, 5, f(0), f(5), 4.9, guard);
    for (int i = 0; i < 100 && !g.done({0, 4 * kEpsilon}); ++i) g.step(fdf);
    EXPECT_NEAR(g.root(), std::log(10.0), 1e-15);
  }
  const auto flat = [](double x) { return Slope{std::atan(x - 1), 1 / (1 + (x - 1) * (x - 1))}; };
  SafeNewton a(flat, -40, 1.5, flat(-40).f, flat(1.5).f, -30, SafeNewton::Guard::kBracket);
  for (int i = 0; i < 200 && !a.done({0, 4 * kEpsilon}); ++i) a.step(flat);
  EXPECT_NEAR(a.root(), 1.0, 1e-15);

  EXPECT_TRUE(intervalSmall(1.0, 1.0 + 1e-16, {}));
  EXPECT_FALSE(intervalSmall(-1e-20, 1e-20, {}));  // around 0: absolute part only
  EXPECT_TRUE(intervalSmall(-1e-20, 1e-20, {1e-19, 0}));
  EXPECT_TRUE(stepSmall(1e-20, 1.0, {}));
  EXPECT_TRUE(residualSmall(-1e-9, 1e-8));
}

TEST(Roots, MinimiserFindsHandWorkedExtrema) {
  struct Case {
    std::string name;
    Fn f;
    double lower, upper, at, allowed;
  };
  const std::vector<Case> cases = {
      {"parabola", [](double x) { return (x - 2) * (x - 2) + 1; }, 0, 5, 2.0, 1e-7},
      {"cosine", [](double x) { return std::cos(x); }, 2, 5, std::numbers::pi, 1e-7},
      {"kink", [](double x) { return std::fabs(x - 0.3); }, 0, 1, 0.3, 1e-7},
      {"monotone: the lower end", [](double x) { return x; }, 1, 2, 1.0, 1e-7},
      {"monotone: the upper end", [](double x) { return -std::exp(x); }, 1, 2, 2.0, 1e-7},
      {"quartic, flat at the bottom", [](double x) { return std::pow(x - 1, 4); }, -3, 2, 1.0, 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Minimum m = minimise(c.f, c.lower, c.upper);
    ASSERT_TRUE(m.ok());
    EXPECT_NEAR(m.x, c.at, c.allowed);
    EXPECT_EQ(m.value, c.f(m.x));
    EXPECT_LE(m.lower, m.x);
    EXPECT_GE(m.upper, m.x);
    EXPECT_LE(m.iterations, 100);
  }
  const Minimum top = maximise([](double x) { return std::sin(x); }, 0, 3);
  ASSERT_TRUE(top.ok());
  EXPECT_NEAR(top.x, std::numbers::pi / 2, 1e-7);
  EXPECT_NEAR(top.value, 1.0, 1e-15);
  // Two minima: one of them, not a point between.
  const Minimum two = minimise([](double x) { return (x * x - 1) * (x * x - 1); }, -2, 2.5);
  EXPECT_NEAR(std::fabs(two.x), 1.0, 1e-7);
  // A tighter resolution with an absolute part reaches a minimum at 0.
  const Minimum zero = minimise([](double x) { return x * x; }, -1, 3, {1e-12, 1e-10});
  EXPECT_NEAR(zero.x, 0.0, 1e-9);
}

TEST(Roots, BracketingHelpers) {
  // Geometric widening reaches a far root, in either direction.
  const auto far = expandBracket([](double x) { return x - 1000; }, 1, 2);
  ASSERT_TRUE(far);
  EXPECT_LE(far->lower, 1000);
  EXPECT_GE(far->upper, 1000);
  EXPECT_TRUE(signsDiffer(far->fLower, far->fUpper));
  const auto left = expandBracket([](double x) { return std::exp(x) - 1e-10; }, 0, 1);
  ASSERT_TRUE(left);
  EXPECT_LE(left->lower, std::log(1e-10));
  EXPECT_FALSE(expandBracket([](double x) { return x * x + 1; }, -1, 1));
  EXPECT_FALSE(expandBracket([](double x) { return std::log(x) + 10; }, 2, 3));  // log of a negative: NaN

  EXPECT_EQ(scaleUntil(1.0, 2.0, [](double x) { return x > 1e6; }), std::pow(2.0, 20));
  EXPECT_EQ(scaleUntil(1.0, 0.5, [](double x) { return x < 1e-3; }), std::pow(2.0, -10));
  EXPECT_FALSE(scaleUntil(1.0, 2.0, [](double) { return false; }, 10));

  // sin on 0.5, 1, ..., 10: the roots near pi, 2 pi and 3 pi.
  std::vector<double> grid;
  for (int i = 1; i <= 20; ++i) grid.push_back(0.5 * i);
  const auto brackets = scanSignChanges([](double x) { return std::sin(x); }, grid);
  ASSERT_EQ(brackets.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_LT(brackets[k - 1].lower, k * std::numbers::pi);
    EXPECT_GT(brackets[k - 1].upper, k * std::numbers::pi);
  }
  // A zero on the grid closes a bracket at it and opens none; a double root
  // between grid points shows no change of sign.
  const auto onGrid = scanSignChanges([](double x) { return x - 2; }, std::vector<double>{1, 2, 3});
  ASSERT_EQ(onGrid.size(), 1u);
  EXPECT_EQ(onGrid[0].upper, 2.0);
  EXPECT_TRUE(scanSignChanges([](double x) { return (x - 1.5) * (x - 1.5); }, std::vector<double>{1, 2, 3}).empty());
  const std::vector<double> xs{0, 1, 2, 3}, fs{1, -1, -2, 5};
  ASSERT_EQ(signChanges(xs, fs).size(), 2u);
  EXPECT_EQ(signChanges(xs, fs)[1].lower, 2.0);

  const auto g = geometricGrid(1e-6, 1, 7);
  ASSERT_EQ(g.size(), 7u);
  EXPECT_EQ(g.front(), 1e-6);
  EXPECT_EQ(g.back(), 1.0);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(g[i], std::pow(10.0, i - 6), 1e-15 * std::pow(10.0, i - 6) * 8);
}

}  // namespace
}  // namespace ph::physics::roots
