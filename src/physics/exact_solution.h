// The closed-form temperature field of a case in double precision: a
// half-space at the ambient temperature whose surface takes the flux q0 from
// t = 0 to the end of the pulse to and is insulated afterwards. An entered
// case's report is filled from it, and the answers and the solver build on
// it.
//
// Everything is in physical units (m, s, °C, K/s, K/m). With c = z²/(4a) and
// s = t - to the time since the end of the pulse, the field is the flux step
// at 0 minus the one at to:
//   T - To  = (q0/k)·2·sqrt(a)·[sqrt(t)·ierfc(sqrt(c/t)) - sqrt(s)·ierfc(sqrt(c/s))]
//   dT/dt   = (q0/k)·sqrt(a/pi)·[exp(-c/t)/sqrt(t) - exp(-c/s)/sqrt(s)]
//   dT/dz   = -(q0/k)·[erfc(sqrt(c/t)) - erfc(sqrt(c/s))]
// (the s terms only after the pulse). After the pulse a moment is held by s
// itself, not by t: 0.01 µm below the surface the features of the cycle lie
// about 1e-11 s after a 1 ms pulse, where t = to + s keeps only five digits
// of s. The extrema are roots of elementary equations in log s (the
// logarithms of the two terms of a slope made equal), and the crossings are
// Newton steps in log time, so every moment is found to about 1e-14 relative.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "physics/case.h"

namespace ph::exact {

// A moment of the cycle: while the flux is on (the end of the pulse
// included) the time since its start, afterwards the time since its end.
struct Moment {
  bool afterPulse = false;
  double offset = 0;  // s

  static Moment during(double t) { return {false, t}; }
  static Moment after(double s) { return {true, s}; }
};

// The temperature, rate and gradient at one depth and moment.
struct State {
  Moment at;
  double seconds = 0;   // s since the start of the pulse
  double celsius = 0;   // °C
  double rate = 0;      // K/s, dT/dt (negative while cooling)
  double gradient = 0;  // K/m, dT/dz (negative: hotter towards the surface)
};

// One level of the ladder at one depth: its crossing on the way up and on
// the way down, and the time in between.
struct LevelCrossing {
  double level = 0;  // °C
  State heating;
  State cooling;
  double secondsAbove = 0;  // s, cooling.seconds - heating.seconds, formed without cancellation
};

// What the report lists for one point.
struct PointResult {
  double depth = 0;  // m
  State peak;        // the maximum temperature; its rate and gradient are the table's peak row
  // The strongest heating. At the surface the true maximum is unbounded at
  // t = 0, so this holds the state at the first level's heating crossing (or
  // at the peak when no level lies below it), as the report's surface
  // section does.
  State maxHeating;
  // The strongest cooling; none at the surface, where the rate tends to
  // minus infinity just after the pulse.
  std::optional<State> maxCooling;
  // The most negative gradient. At the surface it is -q0/k during the whole
  // pulse; the end of the pulse is given as its moment.
  State steepestGradient;
  // Every level Tk + m·Ti strictly below the peak, in rising order.
  std::vector<LevelCrossing> levels;
};

class HalfSpace {
 public:
  explicit HalfSpace(const Case& c);
  HalfSpace(double diffusivity, double conductivity, double flux, double pulseSeconds, double ambient);

  double diffusivity() const { return a_; }  // m²/s
  double conductivity() const { return k_; }  // W/(m·K)
  double flux() const { return q0_; }          // W/m²
  double pulse() const { return to_; }         // s
  double ambient() const { return To_; }       // °C
  // The rise of the surface at the end of the pulse, 2·q0·sqrt(a·to/pi)/k, K.
  double surfaceRise() const;

  double seconds(Moment m) const { return m.afterPulse ? to_ + m.offset : m.offset; }
  // A moment from the time since the start (loses digits of s just after the
  // pulse; use Moment::after there).
  Moment at(double seconds) const;

  // The field at depth z >= 0 (m).
  double rise(double z, Moment m) const;      // T - To, K
  double rate(double z, Moment m) const;      // dT/dt, K/s
  double gradient(double z, Moment m) const;  // dT/dz, K/m
  State state(double z, Moment m) const;

  // The moment of the maximum temperature at depth z (the end of the pulse
  // at the surface, after it below).
  Moment peakMoment(double z) const;
  double peakRise(double z) const { return rise(z, peakMoment(z)); }
  // The crossings of T - To = riseK at depth z on the way up and on the way
  // down; none when the peak does not exceed it or riseK <= 0.
  std::optional<Moment> heatingCrossing(double z, double riseK) const;
  std::optional<Moment> coolingCrossing(double z, double riseK) const;
  // The same, with the peak moment already known.
  std::optional<Moment> heatingCrossing(double z, double riseK, Moment peak) const;
  std::optional<Moment> coolingCrossing(double z, double riseK, Moment peak) const;

  Moment maxHeatingMoment(double z) const;          // z > 0
  Moment maxCoolingMoment(double z) const;          // z > 0
  Moment steepestGradientMoment(double z) const;    // z > 0

  // seconds(later) - seconds(earlier) without the cancellation of two
  // moments both after the pulse.
  double between(Moment earlier, Moment later) const;

 private:
  double a_, k_, q0_, to_, To_;
};

// The rise after the pulse, per unit q0/k, at one moment s after it
// (t = s + to) and depths given by c = z²/(4a), where the two steps' terms
// would cancel: the rate's integral over [s, t], in w = 1/x
//   sqrt(a/pi)·∫ w^(-3/2)·exp(-c·w) dw  over [1/t, 1/s].
// With w = m·(1 + e·u), u in [-1, 1], m = (1/s + 1/t)/2 and e = to/(s + t),
// that is
//   sqrt(a/pi)·e/sqrt(m)·exp(-c·m)·∫ (1 + e·u)^(-3/2)·exp(-v·u) du,  v = c·m·e,
// and where it is taken (s >= to and c·to <= s²) v = c·to/(2·s·t) < 1/2
// and e <= 1/3: the last integral is a short power series in v whose
// coefficients, the moments of (1 + e·u)^(-3/2), depend on the moment
// alone. A depth then costs one exp and a polynomial, and nothing cancels:
// the terms after the first add up to less than a tenth of it.
class LateRise {
 public:
  LateRise() = default;
  LateRise(double diffusivity, double pulseSeconds, double s);
  double operator()(double c) const;

 private:
  double middle_ = 0, half_ = 0, factor_ = 0;  // m, m·e (1/s), sqrt(a/pi)·e/sqrt(m)
  // Degree 14 leaves out less than 1e-18 of the series at v = 1/2.
  std::array<double, 15> coefficient_{};
};

// The rise at many depths at one moment, with what depends on the moment
// alone (the steps' square roots, the late series' coefficients) worked out
// once: for maps of the field. HalfSpace::rise(z, m) to the bit, except from
// one to four pulse lengths after the pulse: there the series, built once
// here, is cheaper than the two steps' difference, which HalfSpace::rise
// keeps (it would build the series at each call); the two agree within the
// difference's rounding (up to 3 bits).
class RiseAtMoment {
 public:
  RiseAtMoment(const HalfSpace& h, Moment m);
  double rise(double z) const;  // T - To, K, at depth z >= 0 (m)

 private:
  double a_, to_, scale_;
  Moment m_;
  double later_ = 0;  // the time since the flux was switched on, s
  double rootLater_ = 0, rootEarlier_ = 0;
  bool late_ = false;
  LateRise lateRise_;
};

// The point of a case at depth z (m); z = 0 is the surface point.
PointResult pointAt(const Case& c, double z);
PointResult pointAt(const HalfSpace& h, double firstLevel, double levelStep, double z);

// The depths of a case's points, m: the surface, 0.01 µm, then
// (j - 2)·depth/(points - 2) for j = 3 ... points (in double precision).
std::vector<double> pointDepths(const Case& c);

// The first integral of erfc, exp(-x²)/sqrt(pi) - x·erfc(x), x >= 0, to full
// relative precision also where the two terms cancel (x >= 3).
double ierfc(double x);

}  // namespace ph::exact
