/*
 * Turns a beam's power, spot and timing into the flux at the surface. The spot supplies an area
 * and a relative profile, and the flux is the centre's density times that profile, times the
 * history's fraction when the beam stands still. Whether a history is present selects the scanning
 * or stationary branch throughout. The divisions by area and speed rely on check() having found no
 * fault.
 */
#include "physics/beam.h"

#include <cmath>
#include <numbers>

namespace ph::physics {

namespace {

bool positive(double x) { return std::isfinite(x) && x > 0; }

// A uniform spot's density along one direction: 1 inside, 1/2 on the edge.
double inside(double distance, double half) {
  const double d = std::abs(distance);
  return d < half ? 1.0 : d == half ? 0.5 : 0.0;
}

}  // namespace

Spot Spot::disc(double diameter) { return {SpotShape::disc, diameter, 0, 0}; }
Spot Spot::gaussian(double diameter) { return {SpotShape::gaussian, diameter, 0, 0}; }
Spot Spot::rectangle(double width, double length) { return {SpotShape::rectangle, 0, width, length}; }

double Spot::area() const {
  const double r = diameter / 2;
  switch (shape) {
    case SpotShape::disc: return std::numbers::pi * r * r;
    // Integral of the profile over the plane, half the disc's area: for D = 2 mm, 1.57 mm² against
    // 3.14, so equal power gives twice the centre density.
    case SpotShape::gaussian: return std::numbers::pi * r * r / 2;
    case SpotShape::rectangle: return width * length;
  }
  return 0;
}

double Spot::alongTrack() const { return shape == SpotShape::rectangle ? length : diameter; }

double Spot::profile(double x, double y) const {
  const double r = diameter / 2;
  switch (shape) {
    case SpotShape::disc: return inside(std::hypot(x, y), r);
    case SpotShape::gaussian: return std::exp(-2 * (x * x + y * y) / (r * r));
    // The product gives 1/2 on a side and 1/4 at a corner.
    case SpotShape::rectangle: return inside(x, length / 2) * inside(y, width / 2);
  }
  return 0;
}

std::optional<BeamFault> Spot::check() const {
  // Only the sizes this shape uses are tested; the others stay 0.
  if (shape == SpotShape::rectangle) {
    if (!positive(width)) return BeamFault::width;
    if (!positive(length)) return BeamFault::length;
  } else if (!positive(diameter)) {
    return BeamFault::diameter;
  }
  return std::nullopt;
}

Beam Beam::stationary(double power, double absorptivity, const Spot& spot, const PowerHistory& history,
                      double offset) {
  Beam b;
  b.power = power;
  b.absorptivity = absorptivity;
  b.spot = spot;
  b.history = history;
  b.offset = offset;
  return b;
}

// History stays unset, which is what marks the beam as scanning.
Beam Beam::scanning(double power, double absorptivity, const Spot& spot, double speed, double offset) {
  Beam b;
  b.power = power;
  b.absorptivity = absorptivity;
  b.spot = spot;
  b.speed = speed;
  b.offset = offset;
  return b;
}

double Beam::dwell() const { return isScanning() ? spot.alongTrack() / speed : history->duration(); }

double Beam::surfaceFlux(double t, double across) const {
  // At time t the centre is at x = speed·t, so the point lies at -speed·t from it: ahead of the
  // spot while t < 0.
  if (isScanning()) return centreDensity() * spot.profile(-speed * t, across);
  return centreDensity() * history->at(t) * spot.profile(0, across);
}

std::optional<BeamFault> Beam::check() const {
  if (auto fault = spot.check()) return fault;
  if (!positive(power)) return BeamFault::power;
  if (!(std::isfinite(absorptivity) && absorptivity > 0 && absorptivity <= 1)) return BeamFault::absorptivity;
  if (isScanning() && !positive(speed)) return BeamFault::speed;
  if (!std::isfinite(offset) || offset < 0) return BeamFault::offset;
  return std::nullopt;
}

}  // namespace ph::physics
