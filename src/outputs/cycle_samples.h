// Samples of each point's thermal cycle T(t) for the plot, on a log time
// axis, from a function of the temperature rise (the exact solution).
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

}  // namespace ph
