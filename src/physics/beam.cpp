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
    case SpotShape::rectangle: return inside(x, length / 2) * inside(y, width / 2);
  }
  return 0;
}

std::optional<std::string> Spot::check() const {
  if (shape == SpotShape::rectangle) {
    if (!positive(width)) return std::string("the spot's width must be a positive length");
    if (!positive(length)) return std::string("the spot's length must be a positive length");
  } else if (!positive(diameter)) {
    return std::string("the spot's diameter must be a positive length");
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
  if (isScanning()) return centreDensity() * spot.profile(-speed * t, across);
  return centreDensity() * history->at(t) * spot.profile(0, across);
}

std::optional<std::string> Beam::check() const {
  if (auto why = spot.check()) return why;
  if (!positive(power)) return std::string("the power must be a positive number of watts");
  if (!(std::isfinite(absorptivity) && absorptivity > 0 && absorptivity <= 1))
    return std::string("the absorptivity must lie in (0, 1]");
  if (isScanning() && !positive(speed)) return std::string("the speed must be a positive number");
  if (!std::isfinite(offset) || offset < 0) return std::string("the offset must be a length of at least 0");
  return std::nullopt;
}

}  // namespace ph::physics
