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
  // The hardening criterion's answer for the cell: the hardened depth (empty
  // where nothing hardens or the criterion is not applicable), the cooling
  // measure at the hardening threshold's depth, t8/5 at the hardened depth
  // (where its peak passes 800 °C), and the surface limit less the surface
  // peak (negative when it melts).
  HardeningVerdictFigures verdict = HardeningVerdictFigures::NotReached;
  std::optional<double> hardenedDepthMm;
  std::optional<CoolingFigures> coolingAtThresholdDepth;
  std::optional<double> t85Ms;
  std::optional<double> meltingMarginK;
};

struct WindowFigures {
  ProgramInfo program;
  std::vector<double> pulsesMs;            // the grid's pulse lengths, ascending
  std::vector<double> powerDensitiesWcm2;  // ... and power densities
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;  // the hardening threshold
  double targetCelsius = 0;   // ... and its temperature
  std::optional<double> criticalRateKs;  // of the criterion, when the material has one
  std::optional<double> minTimeAboveMs;
  double surfaceLimitC = 0;
  // Pulse-major: the cell of pulse i and power density j is cells[i·M + j].
  std::vector<WindowCellFigures> cells;
};

}  // namespace ph
