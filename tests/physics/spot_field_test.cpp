// The field under a finite spot against values worked out apart from its
// code: closed forms of the disc on its axis and of the Gaussian's centre,
// the steady temperatures of a disc (elliptic integrals) and a rectangle,
// a disc off its axis by a brute-force integral over Cartesian strips,
// Rosenthal's moving point source and the 1-D pulse, all in long double
// where they cancel.
#include "physics/spot_field.h"

#include <gsl/gsl_integration.h>
#include <gtest/gtest.h>

#include <boost/math/quadrature/tanh_sinh.hpp>
#include <boost/math/special_functions/ellint_1.hpp>
#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <numbers>

#include "physics/beam.h"
#include "physics/history_search.h"

namespace ph::physics {
namespace {

using L = long double;
constexpr L kPiL = std::numbers::pi_v<long double>;

// C45 steel.
constexpr double kK = 49.8;
constexpr double kA = 49.8 / (7850.0 * 480.0);

L ierfc(L x) { return std::exp(-x * x) / std::sqrt(kPiL) - x * std::erfc(x); }

// A uniform flux q from t = 0 on the whole surface, at depth z.
L stepRise(L q, L z, L t) {
  if (t <= 0) return 0;
  const L w = std::sqrt(kA * t);
  return 2 * q * w / kK * ierfc(z / (2 * w));
}
L pulseRise(L q, L z, L t, L tp) { return stepRise(q, z, t) - stepRise(q, z, t - tp); }

// The disc of radius R from t = 0, on its axis.
L discStepRise(L q, L R, L z, L t) { return stepRise(q, z, t) - stepRise(q, std::sqrt(z * z + R * R), t); }
L discStepRate(L q, L R, L z, L t) {
  if (t <= 0) return 0;
  const L zeta2 = z * z + R * R;
  return q / kK * std::sqrt(kA / (kPiL * t)) * (std::exp(-z * z / (4 * kA * t)) - std::exp(-zeta2 / (4 * kA * t)));
}
L discStepGradient(L q, L R, L z, L t) {
  if (t <= 0) return 0;
  const L zeta = std::sqrt(z * z + R * R), w2 = 2 * std::sqrt(kA * t);
  return -q / kK * (std::erfc(z / w2) - z / zeta * std::erfc(zeta / w2));
}

void expectRelative(double got, L want, double tolerance, const std::string& what) {
  EXPECT_LE(std::abs(got - static_cast<double>(want)), tolerance * std::abs(static_cast<double>(want)))
      << what << ": got " << got << ", want " << static_cast<double>(want);
}

TEST(Beam, NamesTheFirstFault) {
  const auto pulse = PowerHistory::rectangle(5e-3);
  struct Case {
    Beam beam;
    std::optional<BeamFault> fault;
  };
  const std::vector<Case> cases = {
      {Beam::stationary(1000, 0.5, Spot::disc(0.6e-3), pulse), std::nullopt},
      {Beam::scanning(1000, 1, Spot::rectangle(2e-3, 1e-3), 0.01, 1e-3), std::nullopt},
      {Beam::stationary(1000, 0.5, Spot::disc(0), pulse), BeamFault::diameter},
      {Beam::stationary(1000, 0.5, Spot::gaussian(NAN), pulse), BeamFault::diameter},
      {Beam::stationary(1000, 0.5, Spot::rectangle(-1e-3, 1e-3), pulse), BeamFault::width},
      {Beam::stationary(1000, 0.5, Spot::rectangle(1e-3, INFINITY), pulse), BeamFault::length},
      {Beam::stationary(0, 0.5, Spot::disc(1e-3), pulse), BeamFault::power},
      {Beam::stationary(1000, 0, Spot::disc(1e-3), pulse), BeamFault::absorptivity},
      {Beam::stationary(1000, 1.0000001, Spot::disc(1e-3), pulse), BeamFault::absorptivity},
      {Beam::scanning(1000, 0.5, Spot::disc(1e-3), 0), BeamFault::speed},
      {Beam::scanning(1000, 0.5, Spot::disc(1e-3), 0.01, -1e-4), BeamFault::offset},
      {Beam::stationary(0, 2, Spot::disc(0), pulse), BeamFault::diameter},  // the spot first
  };
  for (const auto& c : cases) EXPECT_EQ(c.beam.check(), c.fault);
}

TEST(Beam, CentreDensityAndDwell) {
  const double P = 2000, A = 0.4;
  const auto pulse = PowerHistory::rectangle(5e-3);
  EXPECT_DOUBLE_EQ(Beam::stationary(P, A, Spot::disc(2e-3), pulse).centreDensity(), A * P / (std::numbers::pi * 1e-6));
  EXPECT_DOUBLE_EQ(Beam::stationary(P, A, Spot::gaussian(2e-3), pulse).centreDensity(),
                   2 * A * P / (std::numbers::pi * 1e-6));
  EXPECT_DOUBLE_EQ(Beam::stationary(P, A, Spot::rectangle(4e-3, 1e-3), pulse).centreDensity(), A * P / 4e-6);
  EXPECT_DOUBLE_EQ(Beam::stationary(P, A, Spot::disc(2e-3), pulse).dwell(), 5e-3);
  EXPECT_DOUBLE_EQ(Beam::scanning(P, A, Spot::disc(2e-3), 0.02).dwell(), 0.1);
  EXPECT_DOUBLE_EQ(Beam::scanning(P, A, Spot::rectangle(4e-3, 1e-3), 0.02).dwell(), 0.05);
  // The Gaussian's density falls to 1/e² at its diameter's end.
  EXPECT_NEAR(Spot::gaussian(2e-3).profile(0.6e-3, 0.8e-3), std::exp(-2.0), 1e-15);
}

// The disc on its axis: a rectangular pulse is two steps.
TEST(SpotField, DiscOnItsAxisIsTheClosedForm) {
  const double P = 1000, A = 0.5, tp = 5e-3;
  for (const double D : {0.6e-3, 2e-3, 0.05e-3}) {
    const Beam beam = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(tp));
    const L q = beam.centreDensity(), R = D / 2;
    for (const double z : {0.0, 1e-8, 0.1e-3, 0.33e-3, 1e-3}) {
      const SpotField field(beam, kA, kK, z);
      for (const double t : {1e-6, 1e-3, 4.999e-3, 5e-3, 5.001e-3, 7e-3, 20e-3, 1.0}) {
        const std::string at = "D " + std::to_string(D) + " z " + std::to_string(z) + " t " + std::to_string(t);
        const L rise = discStepRise(q, R, z, t) - discStepRise(q, R, z, t - tp);
        expectRelative(field.rise(t), rise, 1e-9, "rise, " + at);
        const L rate = discStepRate(q, R, z, t) - discStepRate(q, R, z, t - tp);
        const L gradient = discStepGradient(q, R, z, t) - discStepGradient(q, R, z, t - tp);
        // Near their zeros the slopes keep the precision of their parts.
        const L rateScale = std::max(std::abs(rate), std::abs(discStepRate(q, R, z, t)));
        const L gradientScale = std::max(std::abs(gradient), std::abs(discStepGradient(q, R, z, t)));
        // (1e-300: where the oracle's long double is below the range of a double.)
        EXPECT_LE(std::abs(field.rate(t) - rate), 1e-8 * rateScale + 1e-300) << "rate, " << at;
        EXPECT_LE(std::abs(field.gradient(t) - gradient), 1e-8 * gradientScale + 1e-300) << "gradient, " << at;
      }
    }
  }
}

TEST(SpotField, GaussianCentreUnderConstantPower) {
  const double P = 800, A = 0.6, D = 1.2e-3, w = D / 2, tp = 0.2;
  const Beam beam = Beam::stationary(P, A, Spot::gaussian(D), PowerHistory::rectangle(tp));
  const SpotField field(beam, kA, kK, 0);
  const L c = std::sqrt(2.0L) * A * P / (std::pow(kPiL, 1.5L) * kK * w);
  auto on = [&](L t) { return t <= 0 ? 0 : c * std::atan(std::sqrt(8 * kA * t) / w); };
  auto onRate = [&](L t) {
    return t <= 0 ? 0 : c * std::sqrt(8 * kA) / (2 * std::sqrt(t) * w) / (1 + 8 * kA * t / (w * w));
  };
  for (const double t : {1e-7, 1e-4, 5e-3, 0.05, 0.2, 0.2001, 0.3, 3.0}) {
    expectRelative(field.rise(t), on(t) - on(t - tp), 1e-9, "rise at " + std::to_string(t));
    expectRelative(field.rate(t), onRate(t) - onRate(t - tp), 1e-8, "rate at " + std::to_string(t));
  }
  // At the surface the gradient is the flux there.
  EXPECT_DOUBLE_EQ(field.gradient(0.1), -beam.centreDensity() / kK);
}

// Brute force by GSL's adaptive Gauss-Kronrod rule of 61 points, a
// library apart from the one the field uses.
template <class F>
double gslIntegral(F f, double from, double to, double relative) {
  if (!(to > from)) return 0;
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(2000);
  gsl_function g;
  g.function = [](double x, void* p) { return (*static_cast<F*>(p))(x); };
  g.params = &f;
  double result = 0, error = 0;
  gsl_integration_qag(&g, from, to, 0, relative, 2000, GSL_INTEG_GAUSS61, w, &result, &error);
  gsl_integration_workspace_free(w);
  return result;
}

// The part of the spread heat released from a uniform disc of radius R
// that a point at lateral distance r sees, by strips across the disc
// rather than by rings about its centre: ∫ g(x - r)·erf(sqrt(R² - x²)/√s) dx.
double discFractionByStrips(double r, double R, double s) {
  if (s < 1e-40) return r < R ? 1 : r == R ? 0.5 : 0;
  // In x = r + sqrt(s)·e, over the Gaussian's bump.
  const double root = std::sqrt(s);
  auto f = [&](double e) {
    const double x = r + root * e;
    const double half = std::sqrt(std::max(0.0, (R - x) * (R + x)));
    return std::exp(-e * e) / std::sqrt(std::numbers::pi) * std::erf(half / root);
  };
  const double lo = std::max(-9.0, (-R - r) / root), hi = std::min(9.0, (R - r) / root);
  if (lo < 0 && hi > 0) return gslIntegral(f, lo, 0.0, 1e-13) + gslIntegral(f, 0.0, hi, 1e-13);
  return gslIntegral(f, lo, hi, 1e-13);
}

// T - T0 of a disc of density q on from 0 to tp, at (z, r), at t: the
// half-space's depth kernel over the source's age, with the age taken as
// u² so that the surface's 1/√τ leaves the integrand.
L discBruteForce(double q, double R, double r, double z, double t, double tp) {
  auto f = [&](double u) {
    const double tau = u * u;
    if (tau == 0) return 0.0;
    return std::exp(-z * z / (4 * kA * tau)) * discFractionByStrips(r, R, 4 * kA * tau);
  };
  const double u0 = t > tp ? std::sqrt(t - tp) : 0, u1 = std::sqrt(t);
  const double uz = z / (2 * std::sqrt(kA));
  double sum = 0;
  if (uz > u0 && uz < u1)
    sum = gslIntegral(f, u0, uz, 1e-12) + gslIntegral(f, uz, u1, 1e-12);
  else
    sum = gslIntegral(f, u0, u1, 1e-12);
  return 2 * L(q) * std::sqrt(L(kA)) / (std::sqrt(kPiL) * kK) * sum;
}

TEST(SpotField, DiscOffItsAxisByStrips) {
  const double P = 1500, A = 0.7, D = 1e-3, R = D / 2, tp = 5e-3;
  const Beam base = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(tp));
  const L q = base.centreDensity();
  struct Point {
    double r, z, t;
  };
  const std::vector<Point> points = {
      {0.2e-3, 0, 5e-3},     {0.45e-3, 0, 2e-3},   {R, 0, 5e-3},        {0.6e-3, 0, 5e-3},
      {0.3e-3, 0.1e-3, 6e-3}, {R, 0.2e-3, 5e-3},   {0.9e-3, 0.05e-3, 8e-3}, {0.2e-3, 0.33e-3, 30e-3},
      {0.49e-3, 1e-8, 1e-5},
  };
  for (const auto& p : points) {
    Beam beam = base;
    beam.offset = p.r;
    const SpotField field(beam, kA, kK, p.z);
    const L want = discBruteForce(q, R, p.r, p.z, p.t, tp);
    expectRelative(field.rise(p.t), want, 1e-9,
                   "r " + std::to_string(p.r) + " z " + std::to_string(p.z) + " t " + std::to_string(p.t));
  }
}

// Long after power is switched on the surface tends to its steady
// temperature as T∞ - (P/2πk)·[1/sqrt(πat) - <ρ²>/(12·sqrt(π)·(at)^1.5)]
// (the point source's erfc expanded, ρ the distance to the absorbed
// power), whatever the spot's shape; the steady temperature of a disc is
// its elliptic integrals', of a rectangle its asinh terms'.
TEST(SpotField, SteadySurfaceOfDiscAndRectangle) {
  const double P = 1000, A = 1, t = 400;  // s: sqrt(a·t) about 70 mm, far beyond the spots
  auto approach = [&](L power, L meanSquare) {
    const L at = kA * t;
    return power / (2 * kPiL * kK) * (1 / std::sqrt(kPiL * at) - meanSquare / (12 * std::sqrt(kPiL) * at * std::sqrt(at)));
  };
  {
    const double D = 2e-3, R = D / 2;
    for (const double r : {0.0, 0.4e-3, R, 1.7e-3}) {
      const Beam beam = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(2 * t), r);
      const L q = beam.centreDensity();
      L steady;
      if (r <= R)
        steady = 2 * q * R / (kPiL * kK) * boost::math::ellint_2(L(r / R));
      else
        steady = 2 * q * r / (kPiL * kK) *
                 (boost::math::ellint_2(L(R / r)) - (1 - L(R * R / (r * r))) * boost::math::ellint_1(L(R / r)));
      const L want = steady - approach(A * P, L(r) * r + L(R) * R / 2);
      expectRelative(SpotField(beam, kA, kK, 0).rise(t), want, 1e-8, "disc at r " + std::to_string(r));
    }
  }
  {
    const double W = 3e-3, Ln = 1e-3, b = W / 2, l = Ln / 2;
    const Beam beam = Beam::stationary(P, A, Spot::rectangle(W, Ln), PowerHistory::rectangle(2 * t));
    const L q = beam.centreDensity();
    const L steady = 2 * q / (kPiL * kK) * (l * std::asinh(L(b / l)) + b * std::asinh(L(l / b)));
    const L want = steady - approach(A * P, (L(l) * l + L(b) * b) / 3);
    expectRelative(SpotField(beam, kA, kK, 0).rise(t), want, 1e-8, "rectangle's centre");
  }
}

// A spot far larger than the heat's spread is the 1-D model.
TEST(SpotField, VeryLargeSpotIsTheOneDimensionalModel) {
  const double P = 5e7, A = 0.5, tp = 5e-3;
  const std::vector<Spot> spots = {Spot::disc(0.2), Spot::rectangle(0.3, 0.2), Spot::gaussian(2000)};
  for (const auto& spot : spots) {
    const Beam beam = Beam::stationary(P, A, spot, PowerHistory::rectangle(tp), 1e-3);
    const L q = beam.centreDensity();
    for (const double z : {0.0, 0.1e-3, 0.5e-3}) {
      const SpotField field(beam, kA, kK, z);
      // The Gaussian's fall over 1 mm and 8at against w² are below 1e-11.
      for (const double t : {1e-4, 5e-3, 6e-3, 50e-3}) {
        expectRelative(field.rise(t), pulseRise(q, z, t, tp), 2e-9,
                       "z " + std::to_string(z) + " t " + std::to_string(t));
      }
    }
  }
}

// The figures the 1-D model misses: the surface centre at the end of the
// pulse on C45 against the 1-D rise of the centre's density.
TEST(SpotField, OneDimensionalModelErrorOfTwoDiscs) {
  struct Case {
    double diameter, pulse, ratio;
  };
  for (const auto& c : {Case{0.6e-3, 5e-3, 0.71}, Case{2e-3, 50e-3, 0.73}}) {
    const Beam beam = Beam::stationary(1000, 1, Spot::disc(c.diameter), PowerHistory::rectangle(c.pulse));
    const SpotField spot(beam, kA, kK, 0);
    const auto oneD = oneDimensionalEquivalent(beam, kA, kK, 0);
    const double ratio = spot.rise(c.pulse) / oneD->rise(c.pulse);
    EXPECT_NEAR(ratio, c.ratio, 0.005) << c.diameter;
    expectRelative(oneD->rise(c.pulse), pulseRise(beam.centreDensity(), 0, c.pulse, c.pulse), 1e-12, "1-D");
  }
}

void fastPassAgainstPulse(const Beam& beam, double spreading);

// A rectangle far wider than the heat spreads and far longer than
// sqrt(a·dwell), passing fast, heats its centre line as the 1-D pulse of
// its dwell time does (from the leading edge's passing, -dwell/2). What
// the 1-D pulse leaves out is the heat spreading along the track over the
// time 4a/v² it takes the spot to move by its own diffusion length, which
// changes the rise by about sqrt(a/(vL)) of the peak; a ten times faster
// pass comes ten times closer.
TEST(SpotField, FastWideSpotIsTheOneDimensionalPulse) {
  const double P = 2e5, A = 0.5, W = 100e-3, Ln = 20e-3;
  for (const double v : {2.0, 20.0, 200.0}) {
    const Beam beam = Beam::scanning(P * v / 20, A, Spot::rectangle(W, Ln), v);
    fastPassAgainstPulse(beam, std::sqrt(kA / (v * Ln)));
  }
  // A disc as large: its centre line takes a pulse of D/v.
  for (const double v : {2.0, 20.0})
    fastPassAgainstPulse(Beam::scanning(2e5 * v / 20, A, Spot::disc(Ln), v), std::sqrt(kA / (v * Ln)));
}

void fastPassAgainstPulse(const Beam& beam, double spreading) {
  {
    const double v = beam.speed;
    SCOPED_TRACE("shape " + std::to_string(int(beam.spot.shape)));
    const double dwell = beam.dwell();
    const L q = beam.centreDensity();
    for (const double z : {0.0, 0.05e-3, 0.2e-3}) {
      const SpotField field(beam, kA, kK, z);
      const auto oneD = oneDimensionalEquivalent(beam, kA, kK, z);
      L peak = 0;
      for (int i = 1; i <= 400; ++i) peak = std::max(peak, pulseRise(q, z, dwell * i / 100, dwell));
      double worst = 0;
      for (const double f : {0.1, 0.5, 1.0, 1.5, 3.0}) {
        const double t = dwell * (f - 0.5);
        const L want = pulseRise(q, z, t + dwell / 2, dwell);
        worst = std::max(worst, static_cast<double>(std::abs(field.rise(t) - want) / peak));
        expectRelative(oneD->rise(t), want, 1e-9, "1-D at z " + std::to_string(z) + " t " + std::to_string(t));
      }
      EXPECT_LT(worst, spreading) << "v " << v << " z " << z;
      // At the surface the difference is of that order: the 3-D field is no 1-D copy.
      if (z == 0) {
        EXPECT_GT(worst, 0.1 * spreading) << "v " << v;
      }
    }
  }
}

// A small Gaussian seen from far away is Rosenthal's moving point source,
// to O((w/R)²).
TEST(SpotField, SmallScannedSpotIsRosenthalsPointSource) {
  const double P = 500, A = 0.5, D = 0.04e-3, w = D / 2, v = 0.02;
  struct Point {
    double y, z, t;  // t < 0: the source approaches
  };
  for (const Spot& spot : {Spot::gaussian(D), Spot::disc(D), Spot::rectangle(D, D)}) {
    for (const auto& p : {Point{0, 1e-3, 0}, Point{0, 0.5e-3, -0.1}, Point{1e-3, 0.5e-3, 0.1},
                          Point{2e-3, 0, 0.05}, Point{0, 1.5e-3, 0.3}}) {
      const Beam beam = Beam::scanning(P, A, spot, v, p.y);
      const SpotField field(beam, kA, kK, p.z);
      const L xi = -v * L(p.t);  // the point ahead of the source
      const L R = std::sqrt(xi * xi + L(p.y) * p.y + L(p.z) * p.z);
      const L want = A * P / (2 * kPiL * kK * R) * std::exp(-v * (R + xi) / (2 * kA));
      const double bound = 2 * (w / R) * (w / R) * (1 + v * R / kA);
      expectRelative(field.rise(p.t), want, bound,
                     "shape " + std::to_string(int(spot.shape)) + " y " + std::to_string(p.y) + " z " +
                         std::to_string(p.z));
    }
  }
}

// The rate and the gradient come from their own integrands; here they
// are checked against differences of the rise, for every shape and both
// kinds of beam, on the axis and off it.
TEST(SpotField, RateAndGradientAreTheRisesDerivatives) {
  const double P = 1000, A = 0.5;
  std::vector<Beam> beams;
  const PowerHistory shaped = PowerHistory::fromPoints({{0, 0}, {2e-3, 1}, {4e-3, 1}, {4e-3, 0.5}, {6e-3, 0.5}});
  for (const Spot& spot : {Spot::disc(1e-3), Spot::gaussian(1e-3), Spot::rectangle(1.5e-3, 0.8e-3)}) {
    for (const double offset : {0.0, 0.3e-3, 1e-3}) {
      beams.push_back(Beam::stationary(P, A, spot, shaped, offset));
      beams.push_back(Beam::scanning(P, A, spot, 0.05, offset));
    }
  }
  for (const Beam& beam : beams) {
    for (const double z : {0.05e-3, 0.3e-3}) {
      const SpotField field(beam, kA, kK, z);
      const SpotField below(beam, kA, kK, z + 1e-7), above(beam, kA, kK, z - 1e-7);
      for (const double t : beam.isScanning() ? std::vector<double>{-5e-3, 0.0, 3e-3, 12e-3, 40e-3}
                                              : std::vector<double>{1e-3, 3e-3, 5e-3, 9e-3, 30e-3}) {
        const std::string at = std::string(beam.isScanning() ? "scanning" : "stationary") + " shape " +
                               std::to_string(int(beam.spot.shape)) + " y " + std::to_string(beam.offset) +
                               " z " + std::to_string(z) + " t " + std::to_string(t);
        const double h = 1e-7;
        const double rate = (field.rise(t + h) - field.rise(t - h)) / (2 * h);
        const double gradient = (below.rise(t) - above.rise(t)) / 2e-7;
        const double rise = field.rise(t);
        // Central differences of step h: about 1e-9·rise/h of rounding.
        EXPECT_NEAR(field.rate(t), rate, 1e-6 * std::abs(rate) + 2e-9 * rise / h) << at;
        EXPECT_NEAR(field.gradient(t), gradient, 1e-6 * std::abs(gradient) + 2e-9 * rise / 1e-7) << at;
      }
    }
  }
}

// The slopes the searches step with: the rate's own rate and the
// gradient's, against differences of the rate and the gradient.
TEST(SpotField, SlopesAreTheRateAndGradientsDerivatives) {
  const double P = 1000, A = 0.5;
  std::vector<Beam> beams;
  const PowerHistory shaped = PowerHistory::fromPoints({{0, 0}, {2e-3, 1}, {4e-3, 1}, {4e-3, 0.5}, {6e-3, 0.5}});
  for (const Spot& spot : {Spot::disc(1e-3), Spot::gaussian(1e-3), Spot::rectangle(1.5e-3, 0.8e-3)}) {
    for (const double offset : {0.0, 0.3e-3}) {
      beams.push_back(Beam::stationary(P, A, spot, shaped, offset));
      beams.push_back(Beam::scanning(P, A, spot, 0.05, offset));
    }
  }
  for (const Beam& beam : beams) {
    const SpotField field(beam, kA, kK, 0.1e-3);
    for (const double t : beam.isScanning() ? std::vector<double>{-5e-3, 0.0, 3e-3, 12e-3}
                                            : std::vector<double>{1e-3, 3e-3, 5e-3, 9e-3}) {
      const std::string at = std::string(beam.isScanning() ? "scanning" : "stationary") + " shape " +
                             std::to_string(int(beam.spot.shape)) + " y " + std::to_string(beam.offset) + " t " +
                             std::to_string(t);
      const double h = 1e-7;
      const PointSample s = field.sample(t), after = field.sample(t + h), before = field.sample(t - h);
      const double rateSlope = (after.rate - before.rate) / (2 * h);
      const double gradientRate = (after.gradient - before.gradient) / (2 * h);
      EXPECT_NEAR(s.rateSlope, rateSlope, 1e-5 * std::abs(rateSlope) + 2e-9 * std::abs(s.rate) / h) << at;
      EXPECT_NEAR(s.gradientRate, gradientRate, 1e-5 * std::abs(gradientRate) + 2e-9 * std::abs(s.gradient) / h) << at;
    }
  }
}

// The history searches take a spot's field: the disc on its axis, whose
// peak and crossings the closed form gives by a search of its own (golden
// sections and bisections in long double), and a scanned Gaussian, whose
// search starts before the spot arrives.
TEST(SpotField, HistorySearchesTakeASpotsField) {
  const double P = 300, A = 0.5, D = 1e-3, tp = 5e-3, z = 0.1e-3;
  const Beam beam = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(tp));
  const L q = beam.centreDensity();
  auto oracle = [&](L t) { return discStepRise(q, D / 2, z, t) - discStepRise(q, D / 2, z, t - tp); };
  L lo = tp, hi = 0.1;
  for (int i = 0; i < 200; ++i) {
    const L m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (oracle(m1) < oracle(m2) ? lo : hi) = oracle(m1) < oracle(m2) ? m1 : m2;
  }
  const L peakTime = (lo + hi) / 2, peak = oracle(peakTime);
  const double level = 0.5 * static_cast<double>(peak);
  auto bisect = [&](L a, L b) {
    for (int i = 0; i < 200; ++i) {
      const L m = (a + b) / 2;
      ((oracle(a) - level) * (oracle(m) - level) <= 0 ? b : a) = m;
    }
    return (a + b) / 2;
  };
  const SpotField field(beam, kA, kK, z);
  const HistoryPoint p = searchField(field, false, {level});
  expectRelative(p.peak.rise, peak, 1e-9, "peak");
  EXPECT_NEAR(p.peak.seconds, static_cast<double>(peakTime), 1e-5 * static_cast<double>(peakTime));
  ASSERT_EQ(p.levels.size(), 1u);
  ASSERT_EQ(p.levels[0].crossings.size(), 2u);
  expectRelative(p.levels[0].crossings[0].state.seconds, bisect(0, peakTime), 1e-8, "heating");
  expectRelative(p.levels[0].crossings[1].state.seconds, bisect(peakTime, 1.0), 1e-8, "cooling");
  ASSERT_TRUE(p.maxHeating && p.maxCooling && p.steepestGradient);
  EXPECT_GT(p.maxHeating->rate, 0);
  EXPECT_LT(p.maxCooling->rate, 0);

  const Beam scanned = Beam::scanning(P, A, Spot::gaussian(D), 0.02);
  const SpotField moving(scanned, kA, kK, z);
  const HistoryPoint m = searchField(moving, false, {});
  double best = 0;
  for (int i = 0; i <= 2000; ++i) best = std::max(best, moving.rise(-0.01 + 0.06 * i / 2000));
  EXPECT_GE(m.peak.rise, best);
  EXPECT_LT(m.peak.rise, best * (1 + 1e-6));
  EXPECT_GT(m.peak.seconds, 0);  // the point peaks after the centre has passed above it
}

// What the searches rely on: nothing before first(), a monotonic fall
// after last(), the history's times as breakpoints.
TEST(SpotField, SearchWindow) {
  const double P = 1000, A = 0.5;
  const PowerHistory pulse = PowerHistory::rectangle(5e-3);
  for (const Spot& spot : {Spot::disc(1e-3), Spot::gaussian(1e-3), Spot::rectangle(1.5e-3, 0.8e-3)}) {
    for (const double offset : {0.0, 0.8e-3}) {
      for (const bool scanning : {false, true}) {
        const Beam beam = scanning ? Beam::scanning(P, A, spot, 0.05, offset) : Beam::stationary(P, A, spot, pulse, offset);
        for (const double z : {0.0, 0.3e-3}) {
          const SpotField field(beam, kA, kK, z);
          const std::string at = std::string(scanning ? "scanning" : "stationary") + " shape " +
                                 std::to_string(int(spot.shape)) + " y " + std::to_string(offset) + " z " +
                                 std::to_string(z);
          double peak = 0;
          const double first = field.first(), last = field.last();
          ASSERT_LT(first, last) << at;
          for (int i = 0; i <= 100; ++i) peak = std::max(peak, field.rise(first + (last - first) * i / 100));
          EXPECT_LE(field.rise(first), 1e-9 * peak) << at;
          double previous = field.rise(last);
          for (const double factor : {1.01, 1.1, 1.5, 2.0, 4.0, 16.0}) {
            const double t = last + (last - first) * (factor - 1);
            const double now = field.rise(t);
            EXPECT_LE(now, previous) << at << " at " << t;
            previous = now;
          }
          const auto breaks = field.breakpoints();
          EXPECT_TRUE(std::is_sorted(breaks.begin(), breaks.end())) << at;
          if (!scanning) {
            EXPECT_EQ(breaks, (std::vector<double>{0, 5e-3})) << at;
          }
        }
      }
    }
  }
}

// The 1-D model of a scanned Gaussian: the surface takes the centre line's
// density qc·exp(-2(vt)²/w²), the temperature its 1-D response, here by
// brute-force quadrature of the surface's response to each instant.
TEST(SpotField, OneDimensionalModelOfAScannedGaussian) {
  const double P = 1000, A = 0.5, D = 1e-3, w = D / 2, v = 0.05;
  const Beam beam = Beam::scanning(P, A, Spot::gaussian(D), v, 0.2e-3);
  const L q = beam.centreDensity();
  boost::math::quadrature::tanh_sinh<L> rule;
  for (const double z : {0.0, 0.2e-3}) {
    const auto oneD = oneDimensionalEquivalent(beam, kA, kK, z);
    for (const double t : {-5e-3, 0.0, 8e-3, 40e-3}) {
      // Over u = sqrt(age); the density is negligible beyond 10 w/v ago.
      auto f = [&](L u) {
        const L x = v * (L(t) - u * u);
        const L depth = z == 0 ? 1 : u == 0 ? 0 : std::exp(-L(z) * z / (4 * kA * u * u));
        return std::exp(-2 * x * x / (L(w) * w)) * depth;
      };
      const L reach = std::sqrt(std::max<L>(0, t + 10 * w / v));
      const L want = 2 * q * std::sqrt(L(kA)) / (std::sqrt(kPiL) * kK) * rule.integrate(f, L(0), reach, 1e-13L);
      expectRelative(oneD->rise(t), want, 1e-9, "z " + std::to_string(z) + " t " + std::to_string(t));
    }
  }
}

}  // namespace
}  // namespace ph::physics
