// The depth points of the built-in calculation held against the exact
// solution, each result to the bound its method allows: the erfc
// approximation, the golden-section and bisection tolerances, and single
// precision. The bounds are worked out per result from the exact solution's
// own slopes and curvatures at that moment, so a wrong scale factor, search
// interval, rounding point or table index shows as a breach far beyond them.
#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <numbers>
#include <string>
#include <vector>

#include "accuracy/capture.h"
#include "accuracy/deviation.h"
#include "accuracy/exact.h"

namespace ph::accuracy {
namespace {

// Half a unit in the last place of single precision, relative: what one
// rounding to float can change.
constexpr double kUnit = 0x1p-24;

// |erfcp(x) - erfc(x)|: the published bound of the polynomial approximation.
// The shortened coefficient 4228.2 moves the polynomial by 1.2e-9·x², under
// 1e-9 in erfc, and the cut to 0 from 5 up drops at most erfc(5) = 1.5e-12.
constexpr double kErfcError = 3e-7;

// ierfc is cut to 0 from 3.465 up; sqrt(s)·ierfc(1/sqrt(s)) is dropped there,
// at most 3.71e-8 (its value at the cut).
constexpr double kIerfcCut = 3.8e-8;

// Roundings to float inside one term sqrt(s)·ierfc(1/sqrt(s)) of tfun: the
// root, its reciprocal, erfcp's result, ierfc's result and the constant
// 1/sqrt(pi). Each moves the term by at most kUnit times its magnitude
// sqrt(s)·exp(-1/s)/sqrt(pi), which bounds both parts of ierfc.
constexpr double kRiseTermRoundings = 5;

// Roundings of each argument 1/sqrt(s) of erfcp in gfun (the root and, after
// the pulse, d itself); erfc' ·x is 2·s·(erfc term slope), hence the factor 2
// where it is used.
constexpr double kGradientArgumentRoundings = 2;

// x0 = to/p1 with p1 = zj²·cp1 and cp1 = 0.25/a: three roundings, so the
// program's pulse ends up to 3 kUnit·x0 away from the exact one in tau.
constexpr double kPulseRoundings = 3;

// A stored result passes through its scale (the parameters a and q0, the
// coefficient cp, the scale p, each rounded), the product and the ms factor:
// at most 6 roundings.
constexpr double kStoreRoundings = 6;

// Golden section: the loop ends once the interval is below err·L; the result
// is the midpoint of the interval before, at most err·L/0.618 long, which
// held the extremum. So the result lies within err·L/(2·0.618).
constexpr double kGoldenReach = 1.0 / (2.0 * 0.618);

// Search intervals, in units of the pulse x0 (t3) or of the moment x3 of the
// maximum (the others).
constexpr double kMaxTemperatureInterval = 100;  // [0, 100·x0]
constexpr double kHeatingInterval = 1;           // [0, x3]
constexpr double kCoolingInterval = 99;          // [x3, 100·x3]
constexpr double kGradientInterval = 100;        // [0, 100·x3]

// Values within e of the truth can mislead a comparison only where they
// differ by less than 2e; the search then still ends where f is within 4e of
// its extremum, i.e. within sqrt(8e/K) for the curvature K there. Near a
// flat extremum this, not err·L, sets the moment.
constexpr double kFlatZone = 8;

// Bisection ends when the half-step falls below 0.1·err·(first interval), or
// when |f - y| <= err·max(|f - y| at the ends), at most err·(peak value).
constexpr double kBisectionReach = 0.1;

// Every bound is derived for the worst case of each term; the test allows
// three times that.
constexpr double kMargin = 3;

constexpr Integer kFirstDeepPoint = 3;

const double kSqrtPi = std::sqrt(std::numbers::pi);

// The exact dimensionless solution at a moment, with the bounds of the
// program's single-precision functions there.
struct Local {
  double F, dF, ddF;  // rise over q0·z/k and its tau derivatives
  double V, dV, ddV;  // rate over 2·q0·a/(k·z·sqrt(pi))
  double G, dG, ddG;  // gradient over q0/k
  double eF, eV, eG;  // bounds of |tfun - F|, |vfun - V|, |gfun - G|
};

double riseTermMagnitude(double s) {
  return s <= 0 ? 0 : std::sqrt(s) * std::exp(-1.0 / s) / kSqrtPi;
}

Local localAt(const DepthSolution& sol, Moment m) {
  const double x0 = sol.pulse();
  const double tau = m.tau, d = m.d;
  Local l{};
  l.F = riseTerm(tau) - riseTerm(d);
  l.V = rateTerm(tau) - rateTerm(d);
  l.dV = rateTermSlope(tau) - rateTermSlope(d);
  l.ddV = rateTermCurvature(tau) - rateTermCurvature(d);
  l.dF = l.V / (2.0 * kSqrtPi);
  l.ddF = l.dV / (2.0 * kSqrtPi);
  l.G = gradientTerm(d) - gradientTerm(tau);
  l.dG = gradientTermSlope(d) - gradientTermSlope(tau);
  l.ddG = gradientTermCurvature(d) - gradientTermCurvature(tau);
  const double pulseShift = kPulseRoundings * kUnit * x0;

  // tfun: the erfc error enters each term once (sqrt(s)·x·erfc with
  // x = 1/sqrt(s)); then the roundings inside the terms, of the result, and
  // the pulse end moved by pulseShift.
  l.eF = kUnit * std::fabs(l.F) + std::fabs(rateTerm(d)) / (2.0 * kSqrtPi) * pulseShift;
  // vfun is formed in double from tau; d is rounded, and so is the result.
  l.eV = kUnit * (rateTerm(tau) + rateTerm(d)) +
         std::fabs(rateTermSlope(d)) * (kUnit * std::fabs(d) + pulseShift);
  l.eG = kUnit * std::fabs(l.G) + gradientTermSlope(d) * pulseShift;
  for (const double s : {tau, d}) {
    if (s <= 0) continue;
    l.eF += kErfcError + kIerfcCut + kRiseTermRoundings * kUnit * riseTermMagnitude(s);
    l.eG += kErfcError +
            kUnit * (gradientTerm(s) + kGradientArgumentRoundings * 2.0 * s * gradientTermSlope(s));
  }
  return l;
}

// The program's rise is F·p2 + To stored: besides F, the scale roundings and
// the rounding of the absolute temperature.
double riseStore(double rise, double To) {
  return kStoreRoundings * kUnit + kUnit * (rise + To) / rise;
}

class AccuracyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      points_ = new std::vector<CalcState>(computedPoints());
    } catch (const std::exception& e) {
      failure_ = e.what();
      return;
    }
    problem_ = problemOf(points_->front());
    exact_ = new std::vector<ExactPoint>(exactPoints(problem_, *points_));
  }
  static void TearDownTestSuite() {
    delete points_;
    delete exact_;
  }
  void SetUp() override { ASSERT_TRUE(failure_.empty()) << failure_; }

  // The bound of one compared value, relative.
  static double bound(const Deviation& dev) {
    const std::size_t n = static_cast<std::size_t>(dev.j - 1);
    const CalcState& s = (*points_)[n];
    const ExactPoint& e = (*exact_)[n];
    const DepthSolution sol(problem_, s.zj);
    const double err = s.err, x0 = sol.pulse(), To = problem_.To;
    const Moment m3 = e.maxRise.at;
    const double tau3 = m3.tau;
    const Local at3 = localAt(sol, m3);
    const double pulseShift = kPulseRoundings * kUnit * x0;

    // Moment error in tau of a golden-section search over the interval L
    // for an extremum of a function with error bound eps and curvature K.
    const auto reach = [&](double L, double eps, double K) {
      return kGoldenReach * err * L + std::sqrt(kFlatZone * eps / std::fabs(K)) + pulseShift;
    };
    const double store = kStoreRoundings * kUnit;
    const auto moment = [&](double delta, double tau) { return delta / tau + store; };
    // The extreme value: the function is flat there, so the moment error
    // enters squared.
    const auto extremeValue = [&](double delta, double K, double eps, double f) {
      return (0.5 * std::fabs(K) * delta * delta + eps) / std::fabs(f);
    };
    // The rise at a moment that is off by delta: the rise is not flat there.
    const auto riseAt = [&](double delta, const Local& l) {
      const double rise = l.F * sol.riseScale();
      return (std::fabs(l.dF) * delta + l.eF) / l.F + riseStore(rise, To);
    };

    const double d3 = reach(kMaxTemperatureInterval * x0, at3.eF, at3.ddF);
    const Local at2 = localAt(sol, e.maxHeating.at);
    const double d2 = reach(kHeatingInterval * tau3, at2.eV, at2.ddV);
    const Local at4 = localAt(sol, e.maxCooling.at);
    const double d4 = reach(kCoolingInterval * tau3, at4.eV, at4.ddV);
    const Local at5 = localAt(sol, e.maxGradient.at);
    const double d5 = reach(kGradientInterval * tau3, at5.eG, at5.ddG);

    // A crossing found by bisection: the step tolerance, the value tolerance
    // and the error of tfun turned into a moment by the slope there.
    const auto crossingReach = [&](const Crossing& c, bool heating) {
      const Local l = localAt(sol, c.at);
      const double firstInterval = heating ? tau3 : c.at.tau + x0 - tau3;
      return kBisectionReach * err * firstInterval + (err * at3.F + 2.0 * l.eF) / std::fabs(l.dF) +
             pulseShift;
    };

    switch (dev.kind) {
      case Kind::kT3:
        return moment(d3, tau3);
      case Kind::kU3:
        return extremeValue(d3, at3.ddF, at3.eF, at3.F) + riseStore(e.maxRise.rise, To);
      case Kind::kT2:
        return moment(d2, e.maxHeating.at.tau);
      case Kind::kU2:
        return riseAt(d2, at2);
      case Kind::kV2:
        return extremeValue(d2, at2.ddV, at2.eV, at2.V) + store;
      case Kind::kT4:
        return moment(d4, e.maxCooling.at.tau);
      case Kind::kU4:
        return riseAt(d4, at4);
      case Kind::kV4:
        return extremeValue(d4, at4.ddV, at4.eV, at4.V) + store;
      case Kind::kT5:
        return moment(d5, e.maxGradient.at.tau);
      case Kind::kU5:
        return riseAt(d5, at5);
      case Kind::kG5:
        return extremeValue(d5, at5.ddG, at5.eG, at5.G) + store;
      default:
        break;
    }

    const auto level = static_cast<std::size_t>(dev.level);
    const Crossing& c = dev.heating ? e.heating[level] : e.cooling[level];
    const double delta = crossingReach(c, dev.heating);
    const Local l = localAt(sol, c.at);
    switch (dev.kind) {
      case Kind::kCrossingTime:
        return moment(delta, c.at.tau);
      case Kind::kCrossingRate:
        return (std::fabs(l.dV) * delta + l.eV) / std::fabs(l.V) + store;
      case Kind::kCrossingGradient:
        return (std::fabs(l.dG) * delta + l.eG) / std::fabs(l.G) + store;
      case Kind::kTimeAbove: {
        const Crossing& up = e.heating[level];
        const Crossing& down = e.cooling[level];
        const double span = down.at.tau - up.at.tau;
        // Each stored moment carries its own error, and both their
        // roundings count against the difference.
        return (crossingReach(up, true) + crossingReach(down, false)) / span +
               store * (up.at.tau + down.at.tau) / span + kUnit;
      }
      default:
        return 0;
    }
  }

  static std::vector<CalcState>* points_;
  static std::vector<ExactPoint>* exact_;
  static Problem problem_;
  static std::string failure_;  // why the calculation did not finish
};

std::vector<CalcState>* AccuracyTest::points_ = nullptr;
std::vector<ExactPoint>* AccuracyTest::exact_ = nullptr;
Problem AccuracyTest::problem_;
std::string AccuracyTest::failure_;

// The comparisons are made at the depths the program stored, so the depths
// themselves are checked here: 0.01 um, then (j - 2)·zlast/14.
TEST_F(AccuracyTest, EveryPointIsComputedAtItsDepth) {
  ASSERT_EQ(points_->size(), 16u);
  for (Integer j = 1; j <= 16; ++j) {
    const CalcState& s = (*points_)[static_cast<std::size_t>(j - 1)];
    EXPECT_EQ(s.j, j);
    const double depth = j == 1 ? 0.0 : j == 2 ? 1e-8 : (j - 2) * double{s.zlast} / 14.0;
    EXPECT_NEAR(s.zj, depth, 4 * kUnit * depth) << "point " << j;
  }
}

TEST_F(AccuracyTest, DepthTablesHoldTheExactLevels) {
  for (std::size_t n = kFirstDeepPoint - 1; n < points_->size(); ++n) {
    const CalcState& s = (*points_)[n];
    EXPECT_EQ(s.i0 - 1, static_cast<Integer>((*exact_)[n].heating.size())) << "point " << s.j;
    for (Integer i = 1; i < s.i0; ++i) {
      const double level = problem_.Tk + (i - 1) * problem_.Ti;
      EXPECT_NEAR(s.T(i), level, 1e-3) << "point " << s.j << " row " << i;
      EXPECT_NEAR(s.T(2 * s.i0 - i), level, 1e-3) << "point " << s.j << " row " << 2 * s.i0 - i;
    }
  }
}

TEST_F(AccuracyTest, DepthResultsStayWithinTheMethodsBounds) {
  const std::vector<Deviation> all = compare(problem_, *points_, *exact_);
  int compared = 0;
  for (const Deviation& d : all) {
    if (d.j < kFirstDeepPoint) continue;
    ++compared;
    const double limit = kMargin * bound(d);
    EXPECT_LE(d.relative, limit) << kindName(d.kind) << " at point " << d.j << " row " << d.row
                                 << ": program " << d.program << ", exact " << d.exact;
  }
  // 11 named results per point and 7 values per level: nothing was skipped.
  int expected = 0;
  for (std::size_t n = kFirstDeepPoint - 1; n < points_->size(); ++n) {
    expected += 11 + 7 * static_cast<int>((*exact_)[n].heating.size());
  }
  EXPECT_EQ(compared, expected);
}

}  // namespace
}  // namespace ph::accuracy
