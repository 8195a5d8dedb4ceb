#include "physics/spot_case.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "physics/roots.h"
#include "physics/spot_field.h"

namespace ph::physics {

Beam beamOf(const Case& c, std::optional<double> powerW) {
  if (!c.beam) throw std::logic_error("beamOf: a case without a beam");
  const BeamSettings& b = *c.beam;
  const double power = powerW ? *powerW : b.powerW.value_or(0);
  if (b.scanning()) return Beam::scanning(power, b.absorptivity, b.spot(), *b.speedMmS * 1e-3, b.offsetMm * 1e-3);
  return Beam::stationary(power, b.absorptivity, b.spot(), PowerHistory::rectangle(c.pulseSeconds()),
                          b.offsetMm * 1e-3);
}

Beam centreBeamOf(const Case& c, std::optional<double> powerW) {
  Beam b = beamOf(c, powerW);
  b.offset = 0;
  return b;
}

double peakRise(const PointField& f) {
  const double first = f.first(), last = f.last();
  std::vector<double> times = f.breakpoints();
  constexpr int kSamples = 64;
  for (int i = 0; i <= kSamples; ++i) times.push_back(first + (last - first) * i / kSamples);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::size_t best = 0;
  std::vector<double> rises;
  for (const double t : times) {
    rises.push_back(f.rise(t));
    if (rises.back() > rises[best]) best = rises.size() - 1;
  }
  const double lo = times[best == 0 ? 0 : best - 1];
  const double hi = times[std::min(best + 1, times.size() - 1)];
  if (!(hi > lo)) return rises[best];
  const roots::Minimum m = roots::maximise([&](double t) { return f.rise(t); }, lo, hi);
  return std::max(rises[best], m.value);
}

}  // namespace ph::physics

namespace ph {

double beamSurfaceRise(const Case& c) {
  const physics::Beam beam = physics::centreBeamOf(c);
  if (!(beam.power > 0)) return 0;
  const physics::SpotField surface(beam, c.diffusivity(), c.conductivity, 0.0);
  // Under a constant power every point only warms, so a pulse's surface
  // peaks as it ends.
  if (!beam.isScanning()) return surface.rise(c.pulseSeconds());
  return physics::peakRise(surface);
}

}  // namespace ph
