/*
 * Turns a function of the temperature rise into curves to plot, one ThermalCycle per point, for a
 * single pulse, a train of pulses and a scanned spot. Each sampler makes a grid of times in ms,
 * adds the moments the grid would miss, sorts them, and asks the rise at each. The figures are in
 * mm and ms while the rise takes m and s, hence the factors of 1.0e-3 at each call.
 */
#include "outputs/cycle_samples.h"

#include <algorithm>
#include <cmath>

namespace ph {

std::vector<ThermalCycle> sampleCycles(const std::vector<PointFigures>& points, double pulseMs, double ambientC,
                                       const RiseFunction& rise, int samples) {
  double lastMs = pulseMs;
  // A plate's limit, never reached, has no time to be on the axis.
  for (const PointFigures& p : points) {
    if (std::isfinite(p.timeOfMaxMs)) lastMs = std::max(lastMs, p.timeOfMaxMs);
  }
  // A 1 ms pulse whose latest maximum comes at 5 ms gives an axis from 0.001 to 500 ms. The pulse
  // must be longer than zero, as the spacing below divides by fromMs.
  const double fromMs = pulseMs * 1.0e-3;
  const double toMs = lastMs * 1.0e2;
  // With a single sample the exponent below would divide by zero.
  samples = std::max(samples, 2);
  std::vector<ThermalCycle> cycles;
  for (const PointFigures& p : points) {
    ThermalCycle cycle{p.j, p.depthMm, {}, {}};
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
      // Equal ratios between neighbours: i = 0 gives fromMs, the last i gives toMs.
      times.push_back(fromMs * std::pow(toMs / fromMs, static_cast<double>(i) / (samples - 1)));
    }
    // The end of the pulse and the point's maximum fall between samples; the
    // surface's cusp and every peak are drawn at their true height only if
    // they are samples too.
    times.push_back(pulseMs);
    // An infinite time of maximum fails the upper test, so it never becomes a sample.
    if (p.timeOfMaxMs > fromMs && p.timeOfMaxMs < toMs) times.push_back(p.timeOfMaxMs);
    std::sort(times.begin(), times.end());
    // Drops only exact repeats, such as a maximum at the very end of the pulse; unique needs the
    // times sorted first.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (double tMs : times) {
      cycle.timeMs.push_back(tMs);
      cycle.temperatureC.push_back(ambientC + rise(p.depthMm * 1.0e-3, tMs * 1.0e-3));
    }
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

std::vector<ThermalCycle> sampleTrainCycles(const std::vector<PointFigures>& points, double pulseMs,
                                            double periodMs, int pulses, double ambientC, const RiseFunction& rise,
                                            int samples) {
  pulses = std::max(pulses, 1);
  // The division is a whole-number one and gives 0 for a very long train; two keeps every period
  // sampled.
  const int perPeriod = std::max(2, samples / (pulses + 3));
  std::vector<double> common;
  const double endMs = (pulses + 2) * periodMs;
  for (int k = 0; k < pulses + 3; ++k) {
    const double start = k * periodMs;
    if (k < pulses) common.push_back(start + pulseMs);
    for (int i = 0; i < perPeriod; ++i) {
      const double u = static_cast<double>(i) / perPeriod;
      // Squaring u crowds the samples towards the period's start: u = 0.5 falls at a quarter of
      // the period, so half the samples lie in its first quarter.
      common.push_back(start + periodMs * u * u);
    }
  }
  common.push_back(endMs);
  std::vector<ThermalCycle> cycles;
  for (const PointFigures& p : points) {
    ThermalCycle cycle{p.j, p.depthMm, {}, {}};
    std::vector<double> times = common;
    for (const PulseFigures& q : p.pulses) {
      if (q.timeOfPeakMs && *q.timeOfPeakMs < endMs) times.push_back(*q.timeOfPeakMs);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (const double tMs : times) {
      cycle.timeMs.push_back(tMs);
      cycle.temperatureC.push_back(ambientC + rise(p.depthMm * 1.0e-3, tMs * 1.0e-3));
    }
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

std::vector<ThermalCycle> sampleScanCycles(const std::vector<PointFigures>& points, double fromMs, double toMs,
                                           double ambientC, const RiseFunction& rise, int samples) {
  std::vector<ThermalCycle> cycles;
  for (const PointFigures& p : points) {
    ThermalCycle cycle{p.j, p.depthMm, {}, {}};
    std::vector<double> times;
    // Both ends are included, so this makes samples + 1 times: -10 to 30 ms with 400 samples is a
    // step of 0.1 ms.
    for (int i = 0; i <= samples; ++i) times.push_back(fromMs + (toMs - fromMs) * i / samples);
    if (p.timeOfMaxMs > fromMs && p.timeOfMaxMs < toMs) times.push_back(p.timeOfMaxMs);
    std::sort(times.begin(), times.end());
    for (const double tMs : times) {
      cycle.timeMs.push_back(tMs);
      cycle.temperatureC.push_back(ambientC + rise(p.depthMm * 1.0e-3, tMs * 1.0e-3));
    }
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

}  // namespace ph
