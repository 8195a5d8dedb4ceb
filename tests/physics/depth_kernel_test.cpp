#include "physics/depth_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "physics/conduction_oracle.h"

namespace ph::physics {
namespace {

using oracle::Real;

// C45 steel: density 7850 kg/m³, heat capacity 480 J/(kg·K).
constexpr double kK = 49.8;
constexpr double kA = 49.8 / (7850.0 * 480.0);

double toDouble(const Real& r) { return static_cast<double>(r); }

TEST(ErfcIntegrals, AgreeWithFiftyDigitsFromZeroToUnderflow) {
  // Each method (upward, Taylor about the table, downward ratios) and the
  // seams between them at 1 and 5.
  double worst = 0, worstAt = 0;
  for (double x = 0; x <= 26.0; x += x < 6 ? 0.00731 : 0.0937) {
    const ErfcIntegrals e = erfcIntegrals(x);
    const std::array<double, 5> got{e.gauss, e.erfc, e.ierfc, e.i2erfc, e.i3erfc};
    for (int n = -1; n <= 3; ++n) {
      const Real ref = n < 0 ? 2 / sqrt(boost::math::constants::pi<Real>()) * exp(-Real(x) * x)
                             : oracle::repeatedErfc(n, Real(x));
      if (ref < Real(1e-290)) continue;  // near underflow the last bits go
      const double err = std::fabs(toDouble((got[n + 1] - ref) / ref));
      if (err > worst) {
        worst = err;
        worstAt = x;
      }
    }
  }
  EXPECT_LT(worst, 8e-16) << "at x = " << worstAt;
  // Both sides of a seam between table nodes (1.0625, 2.9375) and between
  // the table and the downward ratios (5).
  for (const double seam : {1.0625, 2.9375, 5.0}) {
    for (const double x : {std::nextafter(seam, 0.0), seam}) {
      const ErfcIntegrals e = erfcIntegrals(x);
      const std::array<double, 4> got{e.erfc, e.ierfc, e.i2erfc, e.i3erfc};
      for (int n = 0; n <= 3; ++n) {
        const Real ref = oracle::repeatedErfc(n, Real(x));
        EXPECT_LT(std::fabs(toDouble((got[n] - ref) / ref)), 8e-16) << "i^" << n << " erfc at " << x;
      }
    }
  }
  const ErfcIntegrals zero = erfcIntegrals(0);  // i^n erfc(0) = 1/(2^n Γ(n/2 + 1))
  EXPECT_DOUBLE_EQ(zero.erfc, 1.0);
  EXPECT_DOUBLE_EQ(zero.ierfc, 1.0 / std::sqrt(std::numbers::pi));
  EXPECT_DOUBLE_EQ(zero.i2erfc, 0.25);
  EXPECT_DOUBLE_EQ(zero.i3erfc, 1.0 / (6.0 * std::sqrt(std::numbers::pi)));
  EXPECT_EQ(erfcIntegrals(40).i3erfc, 0.0);
}

// Every response of a body at depth z and lag tau, from the oracle.
std::array<Real, 9> reference(const oracle::Body& b, double z, double tau) {
  const oracle::Response step = [&](const Real& zz, const Real& t) { return oracle::stepResponse(b, zz, t); };
  const oracle::Response ramp = [&](const Real& zz, const Real& t) { return oracle::rampResponse(b, zz, t); };
  return {oracle::rampResponse(b, z, tau),
          oracle::stepResponse(b, z, tau),
          oracle::timeDerivative(step, z, tau, 1),
          oracle::timeDerivative(step, z, tau, 2),
          oracle::timeDerivative(step, z, tau, 3),
          oracle::depthDerivative(ramp, b, z, tau, 0),
          oracle::depthDerivative(step, b, z, tau, 0),
          oracle::depthDerivative(step, b, z, tau, 1),
          oracle::depthDerivative(step, b, z, tau, 2)};
}

std::array<double, 9> values(const DepthResponse& r) {
  return {r.ramp,         r.step,         r.impulse,         r.impulseRate,        r.impulseRate2,
          r.rampGradient, r.stepGradient, r.impulseGradient, r.impulseRateGradient};
}

const std::array<std::string, 9> kNames{"ramp",          "step",          "impulse",
                                        "impulse rate",  "impulse rate2", "ramp gradient",
                                        "step gradient", "impulse gradient", "impulse rate gradient"};

// The error of each response against the oracle, relative to the value
// itself, but never finer than 1e-6 of the largest magnitude the response
// takes over the depths compared at one lag (a slope passes through zero
// at its turning lag), nor finer than the response's natural size: the
// value it is the slope of over the lag, or over the depth the heat has
// reached. A gradient vanishes at an insulated face and a plate's slopes
// decay as exp(-pi²·a·τ/L²); there the 50-digit differences of the oracle
// are noise far below the natural size, and the kernel's exact zeros and
// decayed modes are compared with it absolutely.
struct Comparison {
  double worst = 0;
  std::string where;
  void add(const std::vector<std::array<double, 9>>& got, const std::vector<std::array<Real, 9>>& ref, double tau,
           double reach, const std::string& label) {
    // What each response is the slope of (-1: none needed), and whether in time.
    constexpr std::array<int, 9> of{-1, -1, -1, 2, 3, 0, 1, 2, 3};
    for (int q = 0; q < 9; ++q) {
      double scale = 0;
      for (const auto& r : ref) scale = std::max(scale, std::fabs(toDouble(r[q])));
      for (std::size_t i = 0; i < got.size(); ++i) {
        const double ref_ = toDouble(ref[i][q]);
        double natural = 0;
        if (of[q] >= 0) {
          natural = std::fabs(toDouble(ref[i][of[q]])) / (q < 5 ? tau : reach);
          if (q == 4 || q == 8) natural = std::fabs(toDouble(ref[i][2])) / (tau * (q == 4 ? tau : reach));
        }
        const double err = std::fabs(got[i][q] - ref_) / std::max({std::fabs(ref_), 1e-6 * scale, natural});
        if (err > worst) {
          worst = err;
          where = label + ", depth " + std::to_string(i) + ", " + kNames[q];
        }
      }
    }
  }
};

TEST(DepthKernel, HalfSpaceResponsesAgreeWithTheOracle) {
  const oracle::Body body{kA, kK, 0};
  Comparison c;
  const std::vector<double> depths{0.0, 1e-8, 2e-5, 3e-4, 2e-3};
  // Lags from the surface's scale to past the deepest point's, so that x
  // runs from 0 to about 20 at every method of the erfc integrals.
  for (const double tau : {1e-14, 3e-9, 1e-6, 4e-5, 1e-3, 0.02, 0.3, 7.0, 100.0}) {
    std::vector<std::array<double, 9>> got;
    std::vector<std::array<Real, 9>> ref;
    for (const double z : depths) {
      if (z * z / (4 * kA * tau) > 300) continue;  // underflows
      got.push_back(values(DepthKernel::halfSpace(kA, kK, z).at(tau)));
      ref.push_back(reference(body, z, tau));
    }
    c.add(got, ref, tau, std::sqrt(kA * tau), "lag " + std::to_string(tau));
  }
  EXPECT_LT(c.worst, 3e-15) << c.where;
}

TEST(DepthKernel, PlateResponsesAgreeWithTheImageSeriesSummedLong) {
  constexpr double L = 1e-3;
  const oracle::Body body{kA, kK, L};
  Comparison c;
  const std::vector<double> xis{0.0, 0.05, 0.25, 0.5, 0.77, 0.98, 1.0};
  const double tL = L * L / kA;  // the plate's time: a·τ/L² = 1 there
  for (const double fourier : {1e-4, 3e-3, 0.03, 0.1, 0.25, 1 / std::numbers::pi * (1 - 1e-9),
                               1 / std::numbers::pi * (1 + 1e-9), 0.5, 1.0, 2.5, 8.0}) {
    const double tau = fourier * tL;
    std::vector<std::array<double, 9>> got;
    std::vector<std::array<Real, 9>> ref;
    for (const double xi : xis) {
      const double z = xi * L;
      if (z * z / (4 * kA * tau) > 300) continue;
      got.push_back(values(DepthKernel::plate(kA, kK, L, z).at(tau)));
      ref.push_back(reference(body, z, tau));
    }
    c.add(got, ref, tau, std::sqrt(kA * tau), "a·τ/L² " + std::to_string(fourier));
  }
  EXPECT_LT(c.worst, 5e-15) << c.where;
}

TEST(DepthKernel, PlateTendsToItsUniformRiseAndAThinPlateLooksLikeAHalfSpaceEarly) {
  constexpr double L = 1e-3;
  // Long after, the impulse is uniform: a/(k·L) per J/m².
  for (const double xi : {0.0, 0.4, 1.0}) {
    const auto k = DepthKernel::plate(kA, kK, L, xi * L);
    EXPECT_NEAR(k.at(50 * L * L / kA).impulse / k.limitPerEnergy(), 1.0, 1e-15);
  }
  // Early, the front face does not yet feel the back one.
  const auto plate = DepthKernel::plate(kA, kK, L, 0.1 * L);
  const auto half = DepthKernel::halfSpace(kA, kK, 0.1 * L);
  const double early = 1e-3 * L * L / kA;
  EXPECT_EQ(plate.at(early).step, half.at(early).step);
  EXPECT_EQ(half.limitPerEnergy(), 0.0);
}

TEST(DepthKernel, PiecesAgreeWithTheOracleLongAfterAndDuring) {
  // The contribution of a short linear piece long after it is where the
  // difference of its step and ramp terms cancels; the integral of the
  // impulse over the piece must keep every digit.
  struct Case {
    std::string name;
    oracle::Body body;
    double z, from, to, span;
  };
  const std::vector<Case> cases = {
      {"half-space surface, rectangle", {kA, kK, 0}, 0.0, 1, 1, 1e-3},
      {"half-space 0.1 mm, ramp up", {kA, kK, 0}, 1e-4, 0, 1, 2e-3},
      {"half-space 1 mm, ramp down", {kA, kK, 0}, 1e-3, 1, 0.25, 5e-3},
      {"half-space 10 nm, rectangle", {kA, kK, 0}, 1e-8, 1, 1, 1e-3},
      {"plate 1 mm, front, rectangle", {kA, kK, 1e-3}, 0.0, 1, 1, 5e-3},
      {"plate 1 mm, middle, ramp up", {kA, kK, 1e-3}, 0.5e-3, 0.2, 1, 2e-3},
      {"plate 1 mm, back, ramp down", {kA, kK, 1e-3}, 1e-3, 1, 0, 1e-3},
      {"plate 0.2 mm, 0.9 deep, long pulse", {kA, kK, 0.2e-3}, 0.18e-3, 1, 1, 0.05},
  };
  double worst = 0;
  std::string where;
  for (const auto& c : cases) {
    const auto kernel = c.body.L > 0 ? DepthKernel::plate(c.body.a, c.body.k, c.body.L, c.z)
                                     : DepthKernel::halfSpace(c.body.a, c.body.k, c.z);
    // (Not at the end itself: the surface's rate jumps there, which the
    // oracle's central differences straddle.)
    for (const double ratio : {0.3, 0.999, 1.001, 2.0, 2.999, 3.001, 3.5, 4.9, 5.1, 9.0, 40.0, 300.0, 1e4, 1e6}) {
      const double tau = ratio * c.span;
      // A plate is uniform to 1e-40 long before a·τ/L² = 20, and its image
      // series grows long beyond.
      if (c.body.L > 0 && c.body.a * tau / (c.body.L * c.body.L) > 20) continue;
      const PointSample got = kernel.piece(c.from, c.to, c.span, tau);
      const auto ref = oracle::piece(c.body, c.from, c.to, c.span, Real(c.z), Real(tau));
      const double rise = toDouble(ref.rise);
      if (rise < 1e-300) continue;
      const double scale[3] = {rise, rise / tau, rise / std::sqrt(c.body.a * tau)};
      const double gotv[3] = {got.rise, got.rate, got.gradient};
      const Real refv[3] = {ref.rise, ref.rate, ref.gradient};
      // Where the heat has barely arrived the field goes as exp(-x²), x =
      // z/(2·sqrt(a·τ)), whose relative condition in z and τ is 2x²: the
      // rounding of the double arguments alone moves it by about 2x²·ε.
      const double lag = tau > c.span ? tau - c.span : tau;
      const double x2 = c.z * c.z / (4 * c.body.a * lag);
      for (int q = 0; q < 3; ++q) {
        const double r = toDouble(refv[q]);
        const double err =
            std::fabs(gotv[q] - r) / std::max(std::fabs(r), 1e-3 * scale[q]) / std::max(1.0, x2 / 4);
        if (err > worst) {
          worst = err;
          where = c.name + ", " + std::to_string(ratio) + " spans after its start, quantity " + std::to_string(q);
        }
      }
    }
  }
  // A few digits' worth of ε: a plate's rate is the difference of images of
  // opposite slopes (or of modes of alternating signs) in the middle of its
  // heating, and a piece's terms cancel a little shortly after its end.
  EXPECT_LT(worst, 1e-14) << where;
}

TEST(DepthKernel, SlopesKeepTheirSignsBeyondTheSettlingLag) {
  struct Case {
    double L, z;
  };
  for (const Case c : {Case{0, 0}, Case{0, 1e-8}, Case{0, 3e-4}, Case{1e-3, 0}, Case{1e-3, 0.3e-3},
                       Case{1e-3, 0.5e-3}, Case{1e-3, 0.7e-3}, Case{1e-3, 1e-3}, Case{5e-3, 0.2e-3}}) {
    SCOPED_TRACE("L " + std::to_string(c.L) + " z " + std::to_string(c.z));
    const auto k = c.L > 0 ? DepthKernel::plate(kA, kK, c.L, c.z) : DepthKernel::halfSpace(kA, kK, c.z);
    const double from = std::max(k.settleLag(), 1e-9);
    const DepthResponse first = k.at(from);
    for (double tau = from; tau < 1000 * from; tau *= 1.01) {
      const DepthResponse r = k.at(tau);
      // Zero counts as either sign (a slope that has decayed to nothing).
      const auto same = [](double a, double b) { return a == 0 || b == 0 || (a > 0) == (b > 0); };
      ASSERT_TRUE(same(r.impulseRate, first.impulseRate)) << tau;
      ASSERT_TRUE(same(r.impulseRate2, first.impulseRate2)) << tau;
      ASSERT_TRUE(same(r.impulseRateGradient, first.impulseRateGradient)) << tau;
    }
  }
  // A half-space's impulse peaks at τ = 2c and its slope turns at 3.63c, so
  // the settling lag lies beyond both.
  const auto h = DepthKernel::halfSpace(kA, kK, 1e-4);
  EXPECT_GT(h.settleLag(), 3.64 * h.timeScale());
}

TEST(DepthKernel, RefusesBodiesThatAreNot) {
  EXPECT_THROW(DepthKernel::halfSpace(0, kK, 0), std::invalid_argument);
  EXPECT_THROW(DepthKernel::halfSpace(kA, kK, -1e-3), std::invalid_argument);
  EXPECT_THROW(DepthKernel::plate(kA, kK, 0, 0), std::invalid_argument);
  EXPECT_THROW(DepthKernel::plate(kA, kK, 1e-3, 2e-3), std::invalid_argument);
  EXPECT_EQ(DepthKernel::halfSpace(kA, kK, 1e-3).at(0).step, 0.0);
  EXPECT_EQ(DepthKernel::halfSpace(kA, kK, 1e-3).piece(1, 1, 1e-3, -1).rise, 0.0);
}

}  // namespace
}  // namespace ph::physics
