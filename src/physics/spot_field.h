// The temperature under a finite spot, stationary or scanning, at one depth
// and lateral offset: the point-source Green's function of the half-space
// with an insulated surface, integrated over the spot and over the past.
//
// With s = 4a·τ the spreading of heat released τ ago, the rise is
//   T - T0 = (a·qc/k) ∫_0^∞ S(t, τ)·exp(-z²/(4aτ))/sqrt(π·a·τ) dτ,
// qc the centre's power density and S the spot's density seen through the
// lateral heat kernel, over the centre's:
//   disc on its axis      1 - exp(-R²/s)
//   Gaussian              w²/(w² + 2s)·exp(-2r²/(w² + 2s))
//   rectangle             ½[erf((W/2+y)/√s) + erf((W/2-y)/√s)] · ½[erf((L/2+x)/√s) + erf((L/2-x)/√s)]
// times the power history at t - τ for a stationary spot; for a scanned one
// x = v(τ - t) is where the point lay from the centre when the heat was
// released, and the integral runs over the whole past.
//
// A stationary disc needs no quadrature over time: heat released at
// distance ρ from the point reaches it as the 1-D field at the depth
// sqrt(ρ² + z²) does, so on its axis the disc's field is the 1-D field of
// the history at z less the one at sqrt(z² + R²), and off its axis the 1-D
// field at z less an average of it over the depths of the rim's points (one
// quadrature over the rim). A scanned disc needs none either: the moving
// point source's quasi-steady field integrates in closed form along each
// strip of the disc parallel to the track (exponential integrals), leaving
// one quadrature across the strips. The Gaussian and the rectangle take one
// adaptive Gauss-Kronrod quadrature over u = sqrt(τ), which takes the
// τ^(-1/2) of the surface out of the integrand, cut where the integrand has
// a feature of its own (a breakpoint of the history, an edge of the spot
// passing, the depth's and the spot's own times). The rate and its slope
// differentiate the integrand in time (the history's slopes, kinks and
// steps; for a scanned spot the lateral factor along x), the gradient and
// its rate in depth: none of them is a difference of temperatures.
//
// On a plate of thickness L with an insulated back face the lateral factor
// is the same and only the depth's changes: exp(-z²/(4aτ)) becomes the sum
// over the images at z + 2nL (n over all integers), the plate's 1-D kernel
// (depth_kernel.h: the image series while a·τ/L² is small, the cosine
// series beyond, each to rounding in a few terms). Every field then takes
// the one quadrature over time, with this kernel in place of the
// half-space's: the closed forms of the disc and of the scanned strips hold
// per image depth, but their image sums need of the order of sqrt(a·t)/L
// (stationary) or a/(v·L) (scanning) terms, far too many on thin plates,
// where the cosine series converges in a few. A stationary disc keeps its
// 1-D part exact (the plate's own 1-D field at z) and integrates its rim's
// over time; off its axis, and scanning, the rim's lateral factor is
// itself a quadrature over the rim's angle (its slopes in closed form, by
// Bessel functions).
#pragma once

#include <memory>
#include <vector>

#include "physics/beam.h"
#include "physics/point_field.h"

namespace ph::physics {

// The relative precision every rise of the fields below keeps; the rate and
// the gradient keep it against the size of their integrands (near a zero of
// the rate, against the rates around it).
inline constexpr double kSpotPrecision = 1e-9;

class SpotField final : public PointField {
 public:
  // A beam that check()s, a material (m²/s, W/(m·K)) and a depth z >= 0 (m);
  // a thickness > 0 (m, at least the depth) makes the body a plate whose
  // back face is insulated, 0 the half-space.
  SpotField(const Beam& beam, double diffusivity, double conductivity, double depth, double thickness = 0);
  ~SpotField() override;
  SpotField(const SpotField&);
  SpotField& operator=(const SpotField&);

  // At a breakpoint of the history, the values just before its step acts
  // (the end of a pulse belongs to the pulse).
  double rise(double t) const override { return sample(t).rise; }
  double rate(double t) const override { return sample(t).rate; }
  double gradient(double t) const override { return sample(t).gradient; }
  PointSample sample(double t) const override;
  bool hasSlopes() const override { return true; }
  std::vector<double> breakpoints() const override;
  double first() const override;
  double last() const override;
  double precision() const override { return kSpotPrecision; }
  double featureTime() const override;

  const Beam& beam() const;
  double depth() const;
  double thickness() const;  // m, 0 for the half-space

  struct Impl;

 private:
  std::shared_ptr<const Impl> impl_;
};

// What the 1-D model says for the same beam at depth z: for a stationary
// spot the uniform surface at the centre's power density with the same power
// history; for a scanned one the uniform surface that takes the power
// density the centre line takes as the spot passes (a rectangular pulse of
// the dwell time for a uniform spot, a Gaussian one for a Gaussian spot).
// Its rise over the spot's is the error the 1-D model makes.
// On a plate (thickness > 0, m) the uniform surface of the same plate.
std::unique_ptr<PointField> oneDimensionalEquivalent(const Beam& beam, double diffusivity, double conductivity,
                                                     double depth, double thickness = 0);

}  // namespace ph::physics
