// A finite spot on a plate with an insulated back face, against values
// worked out apart from the field's code: the half-space's disc closed form
// summed over the images explicitly, the 1-D plate by its cosine series, a
// Gaussian's axis by GSL's quadrature of the image sum over time, the thin
// plate's moving line source (Rosenthal's K0 form), and the half-space's
// own fields (a different way of computing each shape) for a plate far
// thicker than the heat travels.
#include <gsl/gsl_integration.h>
#include <gtest/gtest.h>

#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "physics/beam.h"
#include "physics/history_search.h"
#include "physics/spot_field.h"

namespace ph::physics {
namespace {

using L = long double;
constexpr L kPiL = std::numbers::pi_v<long double>;

// C45 steel.
constexpr double kK = 49.8;
constexpr double kA = 49.8 / (7850.0 * 480.0);

L ierfc(L x) { return std::exp(-x * x) / std::sqrt(kPiL) - x * std::erfc(x); }

// The half-space's disc of radius R on its axis at depth d, power from t = 0.
L halfSpaceDiscStep(L q, L R, L d, L t) {
  if (t <= 0) return 0;
  const L w = std::sqrt(kA * t);
  return 2 * q * w / kK * (ierfc(d / (2 * w)) - ierfc(std::sqrt(d * d + R * R) / (2 * w)));
}

// The plate's disc: the half-space's at every image depth |z + 2nL|, summed
// until the terms are below 1e-30 of the first.
L plateDiscStep(L q, L R, L z, L thickness, L t) {
  L sum = halfSpaceDiscStep(q, R, z, t);
  for (int n = 1; n < 100000; ++n) {
    const L add = halfSpaceDiscStep(q, R, 2 * n * thickness - z, t) + halfSpaceDiscStep(q, R, 2 * n * thickness + z, t);
    sum += add;
    if (add <= 1e-30L * std::abs(sum)) break;
  }
  return sum;
}
L plateDiscPulse(L q, L R, L z, L thickness, L t, L tp) {
  return plateDiscStep(q, R, z, thickness, t) - plateDiscStep(q, R, z, thickness, t - tp);
}

// The 1-D plate under a uniform flux from t = 0, by its cosine series:
//   (qL/k)[F + 1/3 - ξ + ξ²/2 - (2/π²) Σ cos(nπξ)·exp(-n²π²F)/n²],  F = at/L².
L plateStep1D(L q, L z, L thickness, L t) {
  if (t <= 0) return 0;
  const L F = kA * t / (thickness * thickness), xi = z / thickness;
  L series = 0;
  for (int n = 1; n < 2000000; ++n) {
    const L e = std::exp(-L(n) * n * kPiL * kPiL * F);
    series += std::cos(n * kPiL * xi) * e / (L(n) * n);
    if (e / (L(n) * n) < 1e-24L) break;
  }
  return q * thickness / kK * (F + L(1) / 3 - xi + xi * xi / 2 - 2 / (kPiL * kPiL) * series);
}
L platePulse1D(L q, L z, L thickness, L t, L tp) {
  return plateStep1D(q, z, thickness, t) - plateStep1D(q, z, thickness, t - tp);
}

void expectRelative(double got, L want, double tolerance, const std::string& what) {
  EXPECT_LE(std::abs(got - static_cast<double>(want)), tolerance * std::abs(static_cast<double>(want)))
      << what << ": got " << got << ", want " << static_cast<double>(want);
}

// The disc on its axis, through the plate to its back face, thin and thick,
// during the pulse and long after it (where a thin plate's images number
// in the hundreds).
TEST(SpotOnPlate, DiscOnItsAxisIsTheImageSumOfTheHalfSpacesClosedForm) {
  const double P = 800, A = 0.6, tp = 20e-3;
  for (const double D : {0.6e-3, 3e-3}) {
    const Beam beam = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(tp));
    const L q = beam.centreDensity();
    for (const double thickness : {0.2e-3, 1e-3, 4e-3}) {
      for (const double fraction : {0.0, 0.3, 1.0}) {
        const double z = fraction * thickness;
        const SpotField field(beam, kA, kK, z, thickness);
        for (const double t : {1e-3, 10e-3, 20e-3, 35e-3, 0.2, 1.0}) {
          const L want = plateDiscPulse(q, D / 2, z, thickness, t, tp);
          expectRelative(field.rise(t), want, 1e-9,
                         "D " + std::to_string(D) + " L " + std::to_string(thickness) + " z " + std::to_string(z) +
                             " t " + std::to_string(t));
        }
      }
    }
  }
}

// A plate far thicker than the heat travels in the times looked at is the
// half-space, for every shape, standing (on and off the axis, under a
// shaped pulse) and scanning: the plate's fields are computed apart from
// the half-space's (one quadrature over time with the plate's kernel, where
// the half-space's disc takes closed forms and its scanned disc strips).
TEST(SpotOnPlate, ThickPlateIsTheHalfSpace) {
  const double P = 1000, A = 0.5, thickness = 40e-3;
  const PowerHistory shaped = PowerHistory::fromPoints({{0, 0}, {2e-3, 1}, {4e-3, 1}, {4e-3, 0.5}, {6e-3, 0.5}});
  std::vector<Beam> beams;
  for (const Spot& spot : {Spot::disc(1e-3), Spot::gaussian(1e-3), Spot::rectangle(1.5e-3, 0.8e-3)}) {
    // On the axis, inside, on and just off the rim (where the disc's
    // lateral factor turns from its series to its expansion), outside.
    for (const double offset : {0.0, 0.3e-3, 0.49e-3, 0.5e-3, 0.51e-3, 1e-3}) {
      beams.push_back(Beam::stationary(P, A, spot, shaped, offset));
      beams.push_back(Beam::scanning(P, A, spot, 0.05, offset));
    }
  }
  for (const Beam& beam : beams) {
    for (const double z : {0.0, 0.05e-3, 0.3e-3}) {
      const SpotField plate(beam, kA, kK, z, thickness), half(beam, kA, kK, z);
      for (const double t : beam.isScanning() ? std::vector<double>{-5e-3, 0.0, 3e-3, 12e-3, 40e-3}
                                              : std::vector<double>{1e-3, 3e-3, 5e-3, 9e-3, 30e-3}) {
        const std::string at = std::string(beam.isScanning() ? "scanning" : "stationary") + " shape " +
                               std::to_string(int(beam.spot.shape)) + " y " + std::to_string(beam.offset) +
                               " z " + std::to_string(z) + " t " + std::to_string(t);
        const PointSample p = plate.sample(t), h = half.sample(t);
        EXPECT_NEAR(p.rise, h.rise, 2e-9 * std::abs(h.rise) + 1e-12) << at;
        // The rate and gradient to the precision against their integrands'
        // size: the rise over its time and depth scales.
        const double rateScale = std::abs(h.rise) / 1e-3 + std::abs(h.rate);
        EXPECT_NEAR(p.rate, h.rate, 1e-8 * rateScale) << at;
        if (z > 0) {
          EXPECT_NEAR(p.gradient, h.gradient, 1e-8 * (std::abs(h.rise) / 1e-4 + std::abs(h.gradient))) << at;
        }
      }
    }
  }
}

// A spot far wider than the heat travels sideways is the 1-D plate (its
// cosine series), to the back face and long after the pulse.
TEST(SpotOnPlate, VeryWideSpotIsTheOneDimensionalPlate) {
  const double P = 4e6, A = 0.5, tp = 50e-3, thickness = 1e-3;
  for (const Spot& spot : {Spot::rectangle(0.3, 0.3), Spot::disc(0.3)}) {
    const Beam beam = Beam::stationary(P, A, spot, PowerHistory::rectangle(tp));
    const L q = beam.centreDensity();
    for (const double z : {0.0, 0.5e-3, 1e-3}) {
      const SpotField field(beam, kA, kK, z, thickness);
      for (const double t : {1e-3, 20e-3, 50e-3, 60e-3, 0.3}) {
        expectRelative(field.rise(t), platePulse1D(q, z, thickness, t, tp), 1e-9,
                       "shape " + std::to_string(int(spot.shape)) + " z " + std::to_string(z) + " t " +
                           std::to_string(t));
      }
    }
  }
  // The 1-D model of a spot on a plate is that plate's.
  const Beam beam = Beam::stationary(300, 0.5, Spot::disc(1e-3), PowerHistory::rectangle(tp));
  const auto oneD = oneDimensionalEquivalent(beam, kA, kK, 0.4e-3, thickness);
  for (const double t : {10e-3, 50e-3, 0.2})
    expectRelative(oneD->rise(t), platePulse1D(beam.centreDensity(), 0.4e-3, thickness, t, tp), 1e-12, "1-D model");
  EXPECT_NEAR(oneD->limit(), beam.centreDensity() * tp * kA / (kK * thickness), 1e-12 * oneD->limit());
}

// The Gaussian's axis at the back face, by GSL's adaptive quadrature over
// the time of release of the lateral factor w²/(w² + 8aτ) times the image
// sum written out; and its field off the axis against the same with
// exp(-2r²/(w² + 8aτ)).
struct GaussianPlate {
  double q, w, z, thickness, t, tp, r;
};
double gaussianIntegrand(double tau, void* p) {
  const auto& g = *static_cast<const GaussianPlate*>(p);
  const L s = 4 * kA * L(tau), spread = L(g.w) * g.w + 2 * s;
  L images = 0;
  for (int n = -2000; n <= 2000; ++n) {
    const L d = L(g.z) + 2 * n * L(g.thickness);
    images += std::exp(-d * d / (4 * kA * L(tau)));
  }
  return static_cast<double>(g.q * kA / kK * L(g.w) * g.w / spread * std::exp(-2 * L(g.r) * g.r / spread) * images /
                             std::sqrt(kPiL * kA * tau));
}

TEST(SpotOnPlate, GaussianAgainstAQuadratureOfTheImageSum) {
  gsl_integration_workspace* ws = gsl_integration_workspace_alloc(2000);
  const double P = 600, A = 0.7, D = 1.2e-3, tp = 30e-3;
  for (const double thickness : {0.3e-3, 1.5e-3}) {
    for (const double r : {0.0, 0.4e-3}) {
      const Beam beam = Beam::stationary(P, A, Spot::gaussian(D), PowerHistory::rectangle(tp), r);
      for (const double z : {thickness, 0.5 * thickness}) {
        const SpotField field(beam, kA, kK, z, thickness);
        for (const double t : {5e-3, 30e-3, 80e-3, 0.5}) {
          GaussianPlate g{beam.centreDensity(), D / 2, z, thickness, t, tp, r};
          gsl_function f{&gaussianIntegrand, &g};
          // Over the lags from the pulse's end (or 0) to its start.
          double want = 0, error = 0;
          gsl_integration_qags(&f, t - std::min(t, tp), t, 0, 1e-12, 2000, ws, &want, &error);
          expectRelative(field.rise(t), want, 1e-9,
                         "L " + std::to_string(thickness) + " r " + std::to_string(r) + " z " + std::to_string(z) +
                             " t " + std::to_string(t));
        }
      }
    }
  }
  gsl_integration_workspace_free(ws);
}

// A small Gaussian scanned along a thin plate, far from it: the moving line
// source through the thickness, ΔT = AP/(2πkL)·exp(-vξ/(2a))·K0(vr/(2a)),
// ξ the lead along the track and r the distance in the plane; its depth's
// modes die as exp(-πr/L) and the spot's size counts as (w/r)².
TEST(SpotOnPlate, SmallScannedSpotOnAThinPlateIsTheMovingLineSource) {
  const double P = 500, A = 0.5, D = 0.1e-3, thickness = 0.4e-3;
  for (const double v : {0.005, 0.02}) {
    for (const auto& [behind, across] : {std::pair{4e-3, 0.0}, std::pair{2e-3, 3e-3}, std::pair{-3e-3, 2e-3}}) {
      const Beam beam = Beam::scanning(P, A, Spot::gaussian(D), v, across);
      for (const double z : {0.0, thickness}) {
        const SpotField field(beam, kA, kK, z, thickness);
        // The point trails the centre by `behind` at t = behind / v.
        const double t = behind / v, xi = -behind, r = std::hypot(behind, across);
        const double want = A * P / (2 * std::numbers::pi * kK * thickness) * std::exp(-v * xi / (2 * kA)) *
                            boost::math::cyl_bessel_k(0, v * r / (2 * kA));
        const double w = D / 2;
        expectRelative(field.rise(t), want, 4 * (w / r) * (w / r) * (1 + v * r / kA) + 1e-9,
                       "v " + std::to_string(v) + " behind " + std::to_string(behind) + " across " +
                           std::to_string(across) + " z " + std::to_string(z));
      }
    }
  }
}

// Energy: after the pulse every joule the surface absorbed is in the plate
// (no face loses heat), ρc·∫∫ ΔT 2πr dr dz = A·P·tp, the volume integral
// by GSL's adaptive rule in r and Gauss-Legendre through the thickness
// (the field is smooth in depth once the heat has crossed it).
struct Ring {
  const Beam* beam;
  double z, thickness, t;
};
double ringIntegrand(double r, void* p) {
  const auto& g = *static_cast<const Ring*>(p);
  Beam b = *g.beam;
  b.offset = r;
  return 2 * std::numbers::pi * r * SpotField(b, kA, kK, g.z, g.thickness).rise(g.t);
}

TEST(SpotOnPlate, AfterThePulseThePlateHoldsTheAbsorbedEnergy) {
  gsl_integration_workspace* ws = gsl_integration_workspace_alloc(200);
  const double P = 300, A = 0.6, tp = 5e-3, thickness = 0.5e-3, rhoC = kK / kA;
  // Gauss-Legendre, 12 nodes on [-1, 1].
  const double x[] = {0.1252334085114689, 0.3678314989981802, 0.5873179542866175,
                      0.7699026741943047, 0.9041172563704749, 0.9815606342467192};
  const double w[] = {0.2491470458134028, 0.2334925365383548, 0.2031674267230659,
                      0.1600783285433462, 0.1069393259953184, 0.0471753363865118};
  for (const Spot& spot : {Spot::gaussian(1e-3), Spot::disc(1e-3)}) {
    const Beam beam = Beam::stationary(P, A, spot, PowerHistory::rectangle(tp));
    for (const double t : {10e-3, 40e-3}) {
      double energy = 0;
      for (int i = 0; i < 12; ++i) {
        const double node = i < 6 ? -x[5 - i] : x[i - 6], weight = i < 6 ? w[5 - i] : w[i - 6];
        Ring ring{&beam, 0.5 * thickness * (1 + node), thickness, t};
        gsl_function f{&ringIntegrand, &ring};
        double layer = 0, error = 0;
        // Past 6 mm the heat of 40 ms (sqrt(4at) of 1.5 mm) is below e^-16.
        gsl_integration_qag(&f, 0, 6e-3, 0, 1e-10, 200, GSL_INTEG_GAUSS21, ws, &layer, &error);
        energy += 0.5 * thickness * weight * rhoC * layer;
      }
      EXPECT_NEAR(energy, A * P * tp, 1e-7 * A * P * tp) << "shape " << int(spot.shape) << " t " << t;
    }
  }
  gsl_integration_workspace_free(ws);
}

// The rate, the gradient and the slopes on a plate are the derivatives of
// the rise and the rate, every shape, standing and scanning, near the back
// face and at mid-thickness.
TEST(SpotOnPlate, RatesGradientsAndSlopesAreDerivatives) {
  const double P = 1000, A = 0.5, thickness = 0.5e-3;
  const PowerHistory shaped = PowerHistory::fromPoints({{0, 0}, {2e-3, 1}, {4e-3, 1}, {4e-3, 0.5}, {6e-3, 0.5}});
  std::vector<Beam> beams;
  for (const Spot& spot : {Spot::disc(1e-3), Spot::gaussian(1e-3), Spot::rectangle(1.5e-3, 0.8e-3)}) {
    for (const double offset : {0.0, 0.3e-3}) {
      beams.push_back(Beam::stationary(P, A, spot, shaped, offset));
      beams.push_back(Beam::scanning(P, A, spot, 0.05, offset));
    }
  }
  for (const Beam& beam : beams) {
    for (const double z : {0.25e-3, 0.45e-3}) {
      const SpotField field(beam, kA, kK, z, thickness);
      const SpotField below(beam, kA, kK, z + 1e-7, thickness), above(beam, kA, kK, z - 1e-7, thickness);
      for (const double t : beam.isScanning() ? std::vector<double>{-5e-3, 0.0, 3e-3, 12e-3, 40e-3}
                                              : std::vector<double>{1e-3, 3e-3, 5e-3, 9e-3, 30e-3}) {
        const std::string at = std::string(beam.isScanning() ? "scanning" : "stationary") + " shape " +
                               std::to_string(int(beam.spot.shape)) + " y " + std::to_string(beam.offset) +
                               " z " + std::to_string(z) + " t " + std::to_string(t);
        const double h = 1e-7;
        const PointSample s = field.sample(t), after = field.sample(t + h), before = field.sample(t - h);
        const double rate = (after.rise - before.rise) / (2 * h);
        const double gradient = (below.rise(t) - above.rise(t)) / 2e-7;
        EXPECT_NEAR(s.rate, rate, 1e-6 * std::abs(rate) + 2e-9 * s.rise / h) << at;
        EXPECT_NEAR(s.gradient, gradient, 1e-6 * std::abs(gradient) + 2e-9 * s.rise / 1e-7) << at;
        const double rateSlope = (after.rate - before.rate) / (2 * h);
        const double gradientRate = (after.gradient - before.gradient) / (2 * h);
        EXPECT_NEAR(s.rateSlope, rateSlope, 1e-5 * std::abs(rateSlope) + 2e-9 * std::abs(s.rate) / h) << at;
        EXPECT_NEAR(s.gradientRate, gradientRate, 1e-5 * std::abs(gradientRate) + 2e-9 * std::abs(s.gradient) / h)
            << at;
      }
    }
  }
}

// The searches on a plate's disc: its peak against a golden-section search
// of the image-summed closed form, at the back face whose peak comes late,
// and the field relaxing to the ambient (a finite spot on a plate spreads
// its heat sideways for ever: no uniform limit).
TEST(SpotOnPlate, SearchesFindTheBackFacesPeak) {
  const double P = 400, A = 0.6, D = 1e-3, tp = 5e-3, thickness = 0.5e-3;
  const Beam beam = Beam::stationary(P, A, Spot::disc(D), PowerHistory::rectangle(tp));
  const L q = beam.centreDensity();
  for (const double z : {0.0, 0.25e-3, thickness}) {
    const SpotField field(beam, kA, kK, z, thickness);
    EXPECT_EQ(field.limit(), 0.0);
    const HistoryPoint p = HistoryScan(field, z == 0, {0.0}).point();
    L lo = tp, hi = 1.0;
    const auto f = [&](L t) { return plateDiscPulse(q, D / 2, z, thickness, t, tp); };
    for (int i = 0; i < 200 && hi - lo > 1e-15L; ++i) {
      const L m1 = lo + (hi - lo) * 0.381966L, m2 = hi - (hi - lo) * 0.381966L;
      (f(m1) < f(m2) ? lo : hi) = f(m1) < f(m2) ? m1 : m2;
    }
    // At the surface the peak is the pulse's end.
    const L peak = std::max(f(0.5L * (lo + hi)), f(tp));
    expectRelative(p.peak.rise, peak, 1e-9, "peak at z " + std::to_string(z));
    if (z > 0) {
      EXPECT_NEAR(p.peak.seconds, static_cast<double>(0.5L * (lo + hi)), 1e-6 * p.peak.seconds);
    }
    EXPECT_FALSE(p.peakIsLimit);
  }
}

}  // namespace
}  // namespace ph::physics
