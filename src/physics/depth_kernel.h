// The one-dimensional conduction response of a body heated on its surface,
// at one depth: what every 1-D field of a power history is a superposition
// of. Two bodies: a half-space, and a plate of thickness L whose back face
// z = L is insulated.
//
// With w = sqrt(a·τ) and x = z/(2w), the half-space's responses are closed
// forms in the repeated integrals of erfc (i^n erfc, n = 0...3):
//   step    (1 W/m² from τ = 0)           2·w·ierfc(x)/k          K
//   ramp    (flux rising 1 W/m² per s)    8·τ·w·i³erfc(x)/k       K
//   impulse (1 J/m² at τ = 0)             a·exp(-x²)/(sqrt(pi)·k·w)  K
// and their depth derivatives -erfc(x)/k, -4·τ·i²erfc(x)/k and
// -impulse·x/w. A plate's are the sum over the images at z + 2nL and
// 2nL - z (n >= 1), which converges fast while a·τ/L² is small, or the
// cosine series in cos(nπz/L)·exp(-n²π²aτ/L²) beyond, which converges fast
// when it is large; the switch at a·τ/L² = 1/π makes both need about four
// terms for 1e-16.
//
// A linear piece of the flux contributes the difference of the step and
// ramp responses at the time since its start and at the time since its
// end. Long after a short piece those agree in their leading digits; there
// the contribution is taken instead as the integral of the impulse response
// over the piece (Gauss-Legendre: the integrand is smooth far from its
// singularity at τ = 0), each term of which is positive for the temperature.
#pragma once

#include "physics/point_field.h"

namespace ph::physics {

// The repeated integrals of erfc at x >= 0, each to about 2e-16 relative
// until it underflows (past x of about 26): gauss = i^-1 erfc =
// 2·exp(-x²)/sqrt(pi), then erfc, and i^n erfc(x) = ∫_x^∞ i^(n-1) erfc.
struct ErfcIntegrals {
  double gauss = 0;
  double erfc = 0;
  double ierfc = 0;
  double i2erfc = 0;
  double i3erfc = 0;
};
ErfcIntegrals erfcIntegrals(double x);

// The responses of one depth to unit heating of the surface, at the lag τ
// after it started; all 0 for τ <= 0.
struct DepthResponse {
  double ramp = 0;          // K per (W/m² per s): the flux τ W/m²
  double step = 0;          // K per W/m²
  double impulse = 0;       // K per J/m²
  double impulseRate = 0;   // d(impulse)/dτ, K/s per J/m²
  double impulseRate2 = 0;  // d²(impulse)/dτ², K/s² per J/m²
  double rampGradient = 0;         // ∂(ramp)/∂z, K/m per (W/m² per s)
  double stepGradient = 0;         // ∂(step)/∂z, K/m per W/m²
  double impulseGradient = 0;      // ∂(impulse)/∂z, K/m per J/m²
  double impulseRateGradient = 0;  // ∂²(impulse)/∂z∂τ, K/(m·s) per J/m²
  // stepGradient + 1/k and rampGradient + τ/k: what the gradients add to the
  // surface's, where the flux fixes them. Near the surface both gradients
  // are nearly those constants, which cancel exactly between the start and
  // the end of a piece; differenced as they are they would lose the digits
  // of the small remainder.
  double stepGradientExcess = 0;
  double rampGradientExcess = 0;
};

class DepthKernel {
 public:
  // a: diffusivity, m²/s; k: conductivity, W/(m·K); z: depth, m.
  static DepthKernel halfSpace(double a, double k, double z);
  static DepthKernel plate(double a, double k, double thickness, double z);

  double diffusivity() const { return a_; }
  double conductivity() const { return k_; }
  double depth() const { return z_; }
  bool isPlate() const { return L_ > 0; }
  double thickness() const { return L_; }  // 0 for the half-space

  DepthResponse at(double tau) const;
  // The impulse response and its slopes alone (impulse, impulseRate,
  // impulseRate2, impulseGradient, impulseRateGradient; the rest 0).
  DepthResponse impulses(double tau) const;

  // The field, per unit flux, of one linear piece of the flux going from
  // `from` at lag 0 to `to` at lag `span` (then nothing), `tau` after its
  // start: during the piece (tau <= span) the response to its step and its
  // ramp, afterwards the response to the whole piece. The slopes are set.
  PointSample piece(double from, double to, double span, double tau) const;
  // The same `after` its end, which is then held exactly (just after an
  // end near the surface, tau = span + after would keep few of its digits).
  PointSample endedPiece(double from, double to, double span, double after) const;

  // The uniform rise the body tends to, per J/m²: a/(k·L) for a plate.
  double limitPerEnergy() const { return isPlate() ? a_ / (k_ * L_) : 0.0; }
  // z²/(4a): the lag around which a heating change of the surface is felt.
  double timeScale() const { return z_ * z_ / (4 * a_); }
  // Beyond this lag the impulse response's slope, its curvature and its
  // gradient's slope keep their signs for ever, so a field that has had no
  // power for as long only relaxes monotonically.
  double settleLag() const { return settle_; }

 private:
  DepthKernel(double a, double k, double L, double z);
  DepthResponse images(double tau, bool impulsesOnly) const;
  DepthResponse cosines(double tau, bool impulsesOnly) const;
  PointSample afterPiece(double from, double to, double span, double tau, double after) const;

  double a_, k_, L_, z_;
  double settle_ = 0;
};

// The half-space's responses at depth z (the plate's image terms).
DepthResponse halfSpaceResponse(double a, double k, double z, double tau, bool impulsesOnly = false);

}  // namespace ph::physics
