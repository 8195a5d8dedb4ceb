#include "physics/case_field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "physics/roots.h"

namespace ph::physics {

PowerHistory pulseHistory(const Case& c) {
  if (c.schedule.empty()) return PowerHistory::rectangle(c.pulseSeconds());
  std::vector<Breakpoint> points;
  // A schedule that starts late has no power before its first point.
  if (c.schedule.front().ms > 0) points.push_back({0, 0});
  for (const SchedulePoint& p : c.schedule) points.push_back({p.ms * 1e-3, p.fraction});
  return PowerHistory::fromPoints(std::move(points));
}

PowerHistory powerHistory(const Case& c) {
  const PowerHistory pulse = pulseHistory(c);
  if (c.pulses <= 1) return pulse;
  return pulse.train(c.pulses, c.periodMs.value_or(0) * 1e-3);
}

std::optional<double> thicknessMetres(const Case& c) {
  if (!c.thicknessMm) return std::nullopt;
  return *c.thicknessMm * 1e-3;
}

DepthKernel depthKernel(const Case& c, double z) {
  // The back face's point, formed from the depth's own digits, may round a
  // bit past the thickness.
  if (c.thicknessMm) {
    const double L = *c.thicknessMm * 1e-3;
    return DepthKernel::plate(c.diffusivity(), c.conductivity, L, std::min(z, L));
  }
  return DepthKernel::halfSpace(c.diffusivity(), c.conductivity, z);
}

namespace {

// The surface's rise per W/m² under `history` at time t.
double surfaceRiseAt(const DepthKernel& k, const PowerHistory& history, double t) {
  double rise = 0;
  for (const Segment& s : history.segments()) {
    if (t <= s.start) break;
    if (s.from == 0 && s.to == 0) continue;
    rise += k.piece(s.from, s.to, s.end - s.start, t - s.start).rise;
  }
  return rise;
}

// The surface's highest rise per W/m² under `history`. The surface is the
// hottest point of the body while the flux heats it and cools as soon as it
// stops, so its peak lies within the history's duration: each interval
// between breakpoints is sampled, denser after its start where the surface
// answers a change as sqrt(t), and the best sample refined. Each pulse of
// a train adds to the field its predecessor left one period earlier a
// response that is nowhere negative, so the hottest moment of the train is
// in its last pulse: the intervals before it are not searched.
SurfacePeak surfacePeakPerFlux(const DepthKernel& k, const PowerHistory& history) {
  std::vector<double> times = history.times();
  const double last = history.pulseStarts().back();
  std::erase_if(times, [&](double t) { return t < last; });
  const auto rise = [&](double t) { return surfaceRiseAt(k, history, t); };
  SurfacePeak best{0, 0};
  constexpr int kSamples = 48;
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const double from = times[i], span = times[i + 1] - times[i];
    double bestT = from, bestRise = -1;
    std::vector<double> at;
    for (int n = 0; n <= kSamples; ++n) {
      const double x = static_cast<double>(n) / kSamples;
      at.push_back(n == kSamples ? times[i + 1] : from + span * x * x);
    }
    std::size_t bestN = 0;
    for (std::size_t n = 0; n < at.size(); ++n) {
      const double r = rise(at[n]);
      if (r > bestRise) bestRise = r, bestT = at[n], bestN = n;
    }
    if (bestN > 0 && bestN + 1 < at.size()) {
      const roots::Minimum m = roots::maximise(rise, at[bestN - 1], at[bestN + 1]);
      const double r = rise(m.x);
      if (r > bestRise) bestRise = r, bestT = m.x;
    }
    if (bestRise > best.rise) best = {bestRise, bestT};
  }
  return best;
}

}  // namespace

double singlePulseSurfacePeakPerFlux(const Case& c);

SurfacePeak surfacePeak(const Case& c) {
  const double flux = c.flux();
  const DepthKernel k = depthKernel(c, 0.0);
  const PowerHistory h = powerHistory(c);
  SurfacePeak p = surfacePeakPerFlux(k, h);
  p.rise *= flux;
  return p;
}

double singlePulseSurfacePeakPerFlux(const Case& c) {
  const DepthKernel kernel = depthKernel(c, 0.0);
  // A rectangle heats the surface until it ends.
  if (c.schedule.empty()) return kernel.at(c.pulseSeconds()).step;
  return surfacePeakPerFlux(kernel, pulseHistory(c)).rise;
}

}  // namespace ph::physics

namespace ph {

double pulseSurfacePeakPerFlux(const Case& c) {
  const double a = c.diffusivity(), k = c.conductivity;
  if (c.schedule.empty() && !c.thicknessMm) return 2.0 * std::sqrt(a * c.pulseSeconds() / std::numbers::pi) / k;
  return physics::singlePulseSurfacePeakPerFlux(c);
}

}  // namespace ph
