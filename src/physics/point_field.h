// The temperature at one point of the body (a depth, and under a finite spot a
// lateral position) as a function of time: what the searches for peaks,
// extreme rates, gradients and level crossings work on, whatever made the
// field (closed forms, quadrature over a spot, a numerical solution).
#pragma once

#include <vector>

namespace ph::physics {

class PointField {
 public:
  virtual ~PointField() = default;

  // Times in s; for a pulsed history from its start, for a scanned beam from
  // the moment the spot's centre passes above the point (negative before).
  virtual double rise(double t) const = 0;      // T - T0, K
  virtual double rate(double t) const = 0;      // dT/dt, K/s
  virtual double gradient(double t) const = 0;  // dT/dz, K/m (negative: hotter towards the surface)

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
};

}  // namespace ph::physics
