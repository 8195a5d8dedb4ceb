// A case's field as the linear response it is: the power history that its
// pulse (a rectangle or a schedule) and its train make, and the body (a
// half-space, or a plate of the case's thickness with an insulated back)
// that responds to it at each depth. Every field of a case that is not a
// single rectangular pulse on a half-space is built from these, whatever
// then computes it (the superposed closed forms, or the numerical solver).
#pragma once

#include <optional>
#include <vector>

#include "physics/case.h"
#include "physics/depth_kernel.h"
#include "physics/power_history.h"

namespace ph::physics {

// One pulse as fractions of the case's flux: its schedule, or a rectangle of
// its pulse length.
PowerHistory pulseHistory(const Case& c);
// The whole history: the pulse repeated as the train asks (once without).
PowerHistory powerHistory(const Case& c);
// The plate's thickness, m; none for a half-space.
std::optional<double> thicknessMetres(const Case& c);
// The body's responses at depth z (m).
DepthKernel depthKernel(const Case& c, double z);

// The surface's peak rise over the whole history, K, and its moment, s (a
// plate's surface that heats for ever has its limit as its peak, at an
// infinite time).
struct SurfacePeak {
  double rise = 0;
  double seconds = 0;
};
SurfacePeak surfacePeak(const Case& c);

}  // namespace ph::physics
