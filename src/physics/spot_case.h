// A case whose surface takes a beam through a finite spot: the physics'
// beam of the case's values, and the fields the rest of the program asks
// of it. The point lies at the case's offset from the spot's axis (or the
// track's centre line); melting and the surface limit are judged at the
// hottest surface point, the centre (or the centre line), whatever the
// offset.
#pragma once

#include <optional>

#include "physics/beam.h"
#include "physics/case.h"
#include "physics/point_field.h"

namespace ph::physics {

// The beam of a case with one (Case::beam), in SI units, at `powerW` (the
// case's own power when none is given). Stationary, it is on for the
// case's pulse.
Beam beamOf(const Case& c, std::optional<double> powerW = std::nullopt);
// The same beam seen from the hottest surface point: no offset.
Beam centreBeamOf(const Case& c, std::optional<double> powerW = std::nullopt);

// The largest rise of a field over all time, K, found by sampling it
// through its range and its breakpoints and refining the best sample.
double peakRise(const PointField& field);

}  // namespace ph::physics
