// The exact solution of the program's problem in double precision: a
// half-space at To heated through its surface by a constant flux q0 for the
// pulse length to, insulated afterwards. It is the reference the accuracy
// check holds the single-precision results against, so it uses the C++
// library's erfc and finds every extremum and crossing to full precision.
#pragma once

#include <vector>

#include "model/calc_state.h"

namespace ph::accuracy {

// The problem in SI units, taken from the values the program has stored, so
// both solve the same problem.
struct Problem {
  double q0 = 0;    // W/m²
  double k = 0;     // W/(m·K)
  double a = 0;     // m²/s
  double to = 0;    // s
  double To = 0;    // °C
  double Tmax = 0;  // °C
  double Tk = 0;    // °C   first level
  double Ti = 0;    // °C   level step
};

Problem problemOf(const CalcState& s);

// ierfc(x) = exp(-x²)/sqrt(pi) - x·erfc(x), with the library's erfc.
double ierfcExact(double x);

// The dimensionless terms the solution is built of: each is taken at tau for
// the flux switched on at 0 and at d = tau - x0 for the opposite flux
// switched on at the end of the pulse, and is 0 for s <= 0. The rise over
// q0·z/k is riseTerm(tau) - riseTerm(d), its slope in tau is the rate term
// difference over 2·sqrt(pi); the rate over 2·q0·a/(k·z·sqrt(pi)) is
// rateTerm(tau) - rateTerm(d); the gradient over q0/k is gradientTerm(d) -
// gradientTerm(tau). Slopes and curvatures are derivatives in s.
double riseTerm(double s);  // sqrt(s)·ierfc(1/sqrt(s))
double rateTerm(double s);  // exp(-1/s)/sqrt(s)
double rateTermSlope(double s);
double rateTermCurvature(double s);
double gradientTerm(double s);  // erfc(1/sqrt(s))
double gradientTermSlope(double s);
double gradientTermCurvature(double s);

// A moment in the dimensionless time tau = t / p1, p1 = z²/(4a). After the
// pulse the time since its end, d = tau - x0, is kept as given: near the
// surface x0 is about 1e8 while the features after the pulse lie at d of
// order 1, and tau - x0 formed anew would lose eight digits of d.
struct Moment {
  double tau = 0;
  double d = 0;  // tau - x0; not above 0 while the flux is on
};

// The rise, rate and gradient at one depth z > 0 and their time derivatives,
// all in closed form.
class DepthSolution {
 public:
  DepthSolution(const Problem& p, double z);

  double z() const { return z_; }
  double timeScale() const { return p1_; }  // s per unit of tau
  double pulse() const { return x0_; }      // pulse length in tau
  // Rise, rate and gradient per unit of their dimensionless terms.
  double riseScale() const { return riseScale_; }
  double rateScale() const { return rateScale_; }
  double gradientScale() const { return gradientScale_; }

  Moment atTau(double tau) const { return {tau, tau - x0_}; }
  Moment afterPulse(double d) const { return {x0_ + d, d}; }
  double seconds(Moment m) const;

  double rise(Moment m) const;           // T - To, K
  double rate(Moment m) const;           // dT/dt, K/s (also the slope of the rise)
  double gradient(Moment m) const;       // dT/dz, K/m
  double rateSlope(Moment m) const;      // d(rate)/dt, K/s²
  double gradientSlope(Moment m) const;  // d(gradient)/dt, K/(m·s)

 private:
  double z_, to_, p1_, x0_;
  double riseScale_, rateScale_, gradientScale_;
};

// The surface under the same pulse: rise = D·sqrt(t/to) while the flux is on,
// D·(sqrt(t/to) - sqrt(t/to - 1)) after it. D is the rise at the end of the
// pulse: 2·q0·sqrt(a·to/pi)/k for the physical surface (physicalSurfaceRise),
// or any other value a report assumes.
double physicalSurfaceRise(const Problem& p);

struct Extreme {
  Moment at;
  double t = 0;  // s
  double rise = 0;
  double rate = 0;
  double gradient = 0;
};

struct Crossing {
  Moment at;
  double level = 0;  // °C
  double t = 0;      // s
  double rate = 0;
  double gradient = 0;
};

// Everything the program reports for a point, exact. heating[m] and
// cooling[m] are the crossings of the level Tk + m·Ti on either side of the
// maximum, for every level strictly below it; above[m] the time between them.
struct ExactPoint {
  double z = 0;
  Extreme maxRise;      // t3, u3 (rate 0) and the gradient then
  Extreme maxHeating;   // t2, u2, v2
  Extreme maxCooling;   // t4, u4, v4
  Extreme maxGradient;  // t5, u5, g5 (most negative gradient)
  std::vector<Crossing> heating;
  std::vector<Crossing> cooling;
  std::vector<double> above;  // s
};

ExactPoint exactDepthPoint(const Problem& p, double z);

// The surface with the rise D at the end of the pulse: maximum D at to,
// heating rate D/(2·sqrt(t·to)), gradient -q0/k while the flux is on and 0
// after it. maxHeating holds the rate at the first level, as the report's
// surface section does (the true maximum is unbounded at t = 0).
ExactPoint exactSurfacePoint(const Problem& p, double D);

}  // namespace ph::accuracy
