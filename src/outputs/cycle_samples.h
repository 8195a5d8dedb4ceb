// Samples of each point's thermal cycle T(t) for the plot, on a log time
// axis (a train's on a linear one), from a function of the temperature rise
// (the exact solution, a history's field).
#pragma once

#include <functional>
#include <vector>

#include "outputs/run_figures.h"

namespace ph {

// The rise above the ambient temperature, K, at depth zM (m) and time tS (s).
using RiseFunction = std::function<double(double zM, double tS)>;

// `samples` log-spaced times per point from a thousandth of the pulse to a
// hundred times the later of the pulse's end and the latest maximum, so that
// the heating, the peak and most of the cooling are on the axis; the end of
// the pulse and the point's time of maximum are samples as well.
std::vector<ThermalCycle> sampleCycles(const std::vector<PointFigures>& points, double pulseMs, double ambientC,
                                       const RiseFunction& rise, int samples = 200);

// A train's cycles on a linear time axis, from its start to three periods
// after its last pulse's start: each period sampled densest after its
// start, about `samples` times in all (at least the start and the end of
// each pulse), each pulse's peak and the moment just before each pulse
// (PointFigures::pulses) samples as well, so that every peak and valley is
// drawn at its true height.
std::vector<ThermalCycle> sampleTrainCycles(const std::vector<PointFigures>& points, double pulseMs,
                                            double periodMs, int pulses, double ambientC, const RiseFunction& rise,
                                            int samples = 1200);

// A scanned spot's cycles on a linear time axis from `fromMs` (before the
// spot's centre passes, at 0) to `toMs`, evenly, each point's time of
// maximum a sample as well.
std::vector<ThermalCycle> sampleScanCycles(const std::vector<PointFigures>& points, double fromMs, double toMs,
                                           double ambientC, const RiseFunction& rise, int samples = 400);

}  // namespace ph
