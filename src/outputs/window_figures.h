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

struct WindowCellFigures {
  double pulseMs = 0;
  double powerDensityWcm2 = 0;
  double surfacePeakC = 0;
  bool melts = false;  // the surface peak passes the surface limit
  // The depth each threshold reaches, in the order of WindowFigures::thresholds;
  // empty where the surface peak stays below it.
  std::vector<std::optional<double>> depthReachedMm;
  std::optional<double> t85Ms;  // at the hardened depth
  // The depth the hardening threshold reaches (the threshold's entry of
  // depthReachedMm when it is one of them).
  std::optional<double> hardenedDepthMm;
};

struct WindowFigures {
  ProgramInfo program;
  std::vector<double> pulsesMs;            // the grid's pulse lengths, ascending
  std::vector<double> powerDensitiesWcm2;  // ... and power densities
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;  // the threshold whose depth is the hardened depth
  double targetCelsius = 0;  // the hardening threshold's temperature
  double surfaceLimitC = 0;
  // Pulse-major: the cell of pulse i and power density j is cells[i·M + j].
  std::vector<WindowCellFigures> cells;
};

}  // namespace ph
