// The figures of a process window in a neutral record the window's CSV and
// heat map take: one cell per pulse length and power density.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "outputs/run_figures.h"
#include "physics/case.h"

namespace ph {

struct WindowCell {
  double pulseMs = 0;
  double powerDensityWcm2 = 0;
  double surfacePeakC = 0;
  bool melts = false;  // the surface peak passes the surface limit
  // The depth each threshold reaches, in the order of WindowFigures::thresholds;
  // empty where the surface peak stays below it.
  std::vector<std::optional<double>> depthReachedMm;
  std::optional<double> t85Ms;  // at the hardened depth
};

struct WindowFigures {
  ProgramInfo program;
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;  // the threshold whose depth is the hardened depth
  double surfaceLimitC = 0;
  std::vector<WindowCell> cells;
};

}  // namespace ph
