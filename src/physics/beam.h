// A beam as the engineer gives it: a power with the part of it the surface
// absorbs, the shape and size of the spot it makes, and either a power
// history while it stands still or a speed along a track. The fields of
// spot_field.h are computed from this description; the 1-D model of the
// rest of the program sees only the centre's power density.
//
// Lengths in m, times in s, powers in W. The track runs along x; a point
// below the surface lies at a lateral offset y from the spot's axis
// (stationary) or from the track's centre line (scanning).
#pragma once

#include <optional>

#include "physics/power_history.h"

namespace ph::physics {

// What makes a beam unusable, for the input layer to name the option.
enum class BeamFault {
  diameter,      // not a positive, finite length
  width,         // the rectangle's, across the track
  length,        // the rectangle's, along the track
  power,         // not a positive, finite number of watts
  absorptivity,  // outside (0, 1]
  speed,         // scanning, not a positive, finite speed
  offset,        // negative or not finite
};

enum class SpotShape {
  disc,       // uniform over a disc of diameter D
  gaussian,   // q(r) = 2AP/(πw²)·exp(-2r²/w²), w = D/2 (D the 1/e², or D4σ, diameter)
  rectangle,  // uniform over W across the track × L along it
};

struct Spot {
  SpotShape shape = SpotShape::disc;
  double diameter = 0;  // disc, Gaussian
  double width = 0;     // rectangle, across the track (y)
  double length = 0;    // rectangle, along the track (x)

  static Spot disc(double diameter);
  static Spot gaussian(double diameter);
  static Spot rectangle(double width, double length);

  // The absorbed power over the centre's power density: πR², πw²/2, W·L.
  double area() const;
  // What a scanned point's dwell time is measured on: D, or L.
  double alongTrack() const;
  // The spot's density at (x along, y across) from its centre over the
  // centre's; on an edge of a uniform spot one half (the mean of the two
  // sides, as the field there is).
  double profile(double x, double y) const;
  // The first size that is not positive and finite, if any.
  std::optional<BeamFault> check() const;
};

struct Beam {
  double power = 0;         // W, as emitted
  double absorptivity = 1;  // the part absorbed, 0 < A <= 1
  Spot spot;
  // Stationary: the power over time as a fraction of the full power, from
  // t = 0. Absent for a scanned beam, which is on for ever.
  std::optional<PowerHistory> history;
  double speed = 0;   // m/s along +x; > 0 scanning, the centre passing above the point at t = 0
  double offset = 0;  // m, the point's lateral distance from the axis or the centre line

  static Beam stationary(double power, double absorptivity, const Spot& spot, const PowerHistory& history,
                         double offset = 0);
  static Beam scanning(double power, double absorptivity, const Spot& spot, double speed, double offset = 0);

  bool isScanning() const { return !history.has_value(); }
  double absorbedPower() const { return absorptivity * power; }  // W
  // The power density at the spot's centre at full power, W/m²: AP/area, or
  // 2AP/(πw²) for the Gaussian.
  double centreDensity() const { return absorbedPower() / spot.area(); }
  // Scanning: the time the spot takes to pass a point of its centre line,
  // D/v or L/v. Stationary: the duration of the power history.
  double dwell() const;
  // The power density the surface at lateral distance `across` from the
  // axis or centre line takes at time t, W/m². Stationary, the point lies
  // across the track (y) for a rectangle.
  double surfaceFlux(double t, double across) const;
  // The first fault, in the order of BeamFault, if any.
  std::optional<BeamFault> check() const;
};

}  // namespace ph::physics
