// A scanned uniform disc against the moving point source's quasi-steady
// field integrated over the disc by brute force: GSL's qags in both
// directions (across the track outside, along it inside), a library and a
// way apart from the field's (closed-form strips with exponential
// integrals on the half-space; a quadrature over time of the rim's lateral
// factor with Bessel series and their large-argument expansion on a
// plate). On a plate the point source is its image sum over depths
// 2nL ± z, which converges fast where the scan outruns the spreading
// across the thickness (a/(v·L) of order 1 here).
#include <gsl/gsl_integration.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "physics/beam.h"
#include "physics/spot_field.h"

namespace ph::physics {
namespace {

// C45 steel.
constexpr double kK = 49.8;
constexpr double kA = 49.8 / (7850.0 * 480.0);

template <class F>
double qags(F f, double from, double to, double relative) {
  if (!(to > from)) return 0;
  gsl_integration_workspace* w = gsl_integration_workspace_alloc(4000);
  gsl_function g;
  g.function = [](double x, void* p) { return (*static_cast<F*>(p))(x); };
  g.params = &f;
  double result = 0, error = 0;
  gsl_integration_qags(&g, from, to, 0, relative, 4000, w, &result, &error);
  gsl_integration_workspace_free(w);
  return result;
}

// ∫ f over [from, to], cut where the integrand peaks.
template <class F>
double qagsAbout(F f, double from, double to, double peak, double relative) {
  if (peak > from && peak < to) return qags(f, from, peak, relative) + qags(f, peak, to, relative);
  return qags(f, from, to, relative);
}

// T - T0 at lateral offset y and depth z of a disc of radius R and
// density q moving at v along +x, its centre above the point at t = 0:
// ∫∫ q/(2πk)·Σ_d exp(-α(r + ξ))/r over the disc, ξ the point's lead on
// the source element, r its distance at the image depth d, α = v/(2a).
// thickness 0: the half-space (d = z only).
double bruteForce(double q, double R, double v, double y, double z, double t, double thickness) {
  const double alpha = v / (2 * kA), X = -v * t;  // the point's lead on the centre
  std::vector<double> depths = {z};
  if (thickness > 0) {
    // The least r + ξ of an image at depth d over the disc: on the track,
    // from the element farthest ahead of the point.
    const double back = X - R;
    const auto leastLead = [&](double d) {
      return back >= 0 ? std::hypot(back, d) + back : d * d / (std::hypot(back, d) - back);
    };
    for (int n = 1; n < 4000; ++n) {
      const double d1 = 2 * n * thickness - z, d2 = 2 * n * thickness + z;
      // Past e^-40 of the direct image's largest factor.
      if (alpha * (leastLead(d1) - leastLead(z)) > 40) break;
      depths.push_back(d1);
      depths.push_back(d2);
    }
  }
  const auto kernel = [&](double xi, double eta) {
    double sum = 0;
    for (const double d : depths) {
      const double across = eta * eta + d * d, r = std::sqrt(xi * xi + across);
      const double lead = xi >= 0 ? r + xi : across / (r - xi);  // r + ξ without cancellation
      sum += std::exp(-alpha * lead) / r;
    }
    return sum;
  };
  const auto strip = [&](double yy) {
    const double half = std::sqrt(std::max(0.0, (R - yy) * (R + yy)));
    // Source elements at x' along the strip; the point's lead ξ = X - x'.
    return qagsAbout([&](double x) { return kernel(X - x, y - yy); }, -half, half, X, 1e-12);
  };
  const double integral = qagsAbout(strip, -R, R, y, 1e-11);
  return q / (2 * std::numbers::pi * kK) * integral;
}

TEST(SpotScannedDisc, MovingPointSourceOverTheDiscOnTheHalfSpace) {
  const double P = 300, A = 0.5, D = 0.6e-3, R = D / 2;
  struct Point {
    double v, y, z, t;
  };
  const std::vector<Point> points = {
      {0.05, 0, 0.02e-3, -4e-3},    {0.05, 0, 0.02e-3, 0},         {0.05, 0, 0.1e-3, 3e-3},
      {0.05, 0, 0.1e-3, 20e-3},     {0.05, 0.2e-3, 0.02e-3, 2e-3}, {0.05, 0.2e-3, 0.1e-3, -1e-3},
      {0.05, 0.4e-3, 0.05e-3, 4e-3}, {0.05, 0.4e-3, 0.1e-3, 30e-3}, {0.5, 0, 0.02e-3, 0.3e-3},
      {0.5, 0.25e-3, 0.05e-3, -0.2e-3}, {0.005, 0.1e-3, 0.1e-3, 40e-3}, {0.005, 0.5e-3, 0.2e-3, 0.2},
      // Ahead of the disc, where every strip's exponential integrals have
      // large arguments (the continued fraction's) and the rise is small.
      {0.05, 0, 0.05e-3, -12e-3}, {0.5, 0.1e-3, 0.02e-3, -0.8e-3},
  };
  for (const auto& p : points) {
    const Beam beam = Beam::scanning(P, A, Spot::disc(D), p.v, p.y);
    const SpotField field(beam, kA, kK, p.z);
    const double want = bruteForce(beam.centreDensity(), R, p.v, p.y, p.z, p.t, 0);
    EXPECT_NEAR(field.rise(p.t), want, 1e-9 * want)
        << "v " << p.v << " y " << p.y << " z " << p.z << " t " << p.t;
  }
}

TEST(SpotScannedDisc, MovingPointSourceImagesOverTheDiscOnAPlate) {
  const double P = 300, A = 0.5, D = 0.6e-3, R = D / 2;
  struct Point {
    double v, L, y, z, t;
  };
  const std::vector<Point> points = {
      {0.05, 0.5e-3, 0, 0.02e-3, 0},       {0.05, 0.5e-3, 0, 0.25e-3, 4e-3},
      {0.05, 0.5e-3, 0.2e-3, 0.5e-3, 6e-3}, {0.05, 0.5e-3, 0.35e-3, 0.1e-3, -2e-3},
      {0.2, 0.3e-3, 0.1e-3, 0.3e-3, 2e-3},  {0.2, 0.3e-3, 0.29e-3, 0.05e-3, 1e-3},
  };
  for (const auto& p : points) {
    const Beam beam = Beam::scanning(P, A, Spot::disc(D), p.v, p.y);
    const SpotField field(beam, kA, kK, p.z, p.L);
    const double want = bruteForce(beam.centreDensity(), R, p.v, p.y, p.z, p.t, p.L);
    EXPECT_NEAR(field.rise(p.t), want, 1e-9 * want)
        << "v " << p.v << " L " << p.L << " y " << p.y << " z " << p.z << " t " << p.t;
  }
}

}  // namespace
}  // namespace ph::physics
