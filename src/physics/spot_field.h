// The temperature under a finite spot, stationary or scanning, at one depth
// and lateral offset: the point-source Green's function of the half-space
// with an insulated surface, integrated over the spot in closed form (a disc
// off its axis by one more quadrature, over the polar angle about the point)
// and over the past by adaptive Gauss-Kronrod quadrature.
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
// released, and the integral runs over the whole past. The quadrature runs
// in u = sqrt(τ), which takes the τ^(-1/2) of the surface out of the
// integrand, and is split wherever the integrand has a feature of its own
// (a step of the history, an edge of the spot passing, the depth's own
// time z²/(4a)). The rate differentiates the integrand (the history's
// slope and steps; for a scanned spot the lateral factor along x), the
// gradient the depth factor: neither is a difference of temperatures.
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
  // A beam that check()s, a material (m²/s, W/(m·K)) and a depth z >= 0 (m).
  SpotField(const Beam& beam, double diffusivity, double conductivity, double depth);
  ~SpotField() override;
  SpotField(const SpotField&);
  SpotField& operator=(const SpotField&);

  double rise(double t) const override;
  double rate(double t) const override;
  double gradient(double t) const override;
  std::vector<double> breakpoints() const override;
  double first() const override;
  double last() const override;
  double precision() const override { return kSpotPrecision; }

  const Beam& beam() const;
  double depth() const;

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
std::unique_ptr<PointField> oneDimensionalEquivalent(const Beam& beam, double diffusivity, double conductivity,
                                                     double depth);

}  // namespace ph::physics
