// The temperature at one point of the body (a depth, and under a finite spot a
// lateral position) as a function of time: what the searches for peaks,
// extreme rates, gradients and level crossings work on, whatever made the
// field (closed forms, quadrature over a spot, a numerical solution).
#pragma once

#include <cmath>
#include <limits>
#include <vector>

namespace ph::physics {

// Everything a search reads of the field at one moment. The two slopes are
// NaN where a field does not have them; the searches then find the extreme
// rates and the steepest gradient from the values alone (to about 1e-8 in
// time instead of the last bits).
struct PointSample {
  double rise = 0;      // T - T0, K
  double rate = 0;      // dT/dt, K/s
  double gradient = 0;  // dT/dz, K/m
  double rateSlope = std::numeric_limits<double>::quiet_NaN();     // d²T/dt², K/s²
  double gradientRate = std::numeric_limits<double>::quiet_NaN();  // d²T/dz dt, K/(m·s)
};

class PointField {
 public:
  virtual ~PointField() = default;

  // Times in s; for a pulsed history from its start, for a scanned beam from
  // the moment the spot's centre passes above the point (negative before).
  virtual double rise(double t) const = 0;      // T - T0, K
  virtual double rate(double t) const = 0;      // dT/dt, K/s
  virtual double gradient(double t) const = 0;  // dT/dz, K/m (negative: hotter towards the surface)
  // All of them at once (a field that shares work between them overrides
  // this), the slopes included where the field has them.
  virtual PointSample sample(double t) const { return {rise(t), rate(t), gradient(t)}; }
  virtual bool hasSlopes() const { return false; }

  // The times at which the power the point sees has a step or a kink, in
  // ascending order: the derivatives of the field may jump there, so a
  // search brackets at them and never steps across one.
  virtual std::vector<double> breakpoints() const = 0;
  // Where the searches look: before `first()` the point is at the ambient
  // temperature (or, scanning, its rise is below the stated precision), after
  // `last()` the field only relaxes monotonically towards `limit()`.
  virtual double first() const = 0;
  virtual double last() const = 0;
  // The rise the field tends to for t -> infinity: 0 for a half-space, the
  // uniform rise of a plate.
  virtual double limit() const { return 0; }
  // The relative precision of rise(), rate() and gradient(): about 1e-14 for
  // closed forms, the quadrature's tolerance otherwise, the stated error of a
  // numerical solution.
  virtual double precision() const = 0;
  // The shortest time over which the field changes its shape after a
  // breakpoint (z²/(4a) at depth z in 1-D); the searches sample at least
  // that finely just after each breakpoint. 0: unknown, or a surface where
  // the field is singular at the breakpoints themselves.
  virtual double featureTime() const { return 0; }
};

}  // namespace ph::physics
