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

// What the heat map's colours and lines of constant depth show of a cell.
enum class MapDepth {
  kThresholdReached,  // the depth the hardening threshold reaches
};

// The depth the map shows for `cell`: 0 where the threshold is not reached.
double mapDepthMm(const WindowCell& cell, std::size_t hardening, MapDepth shown);

// The window as the heat map draws it, a few bytes a cell: the grid of pulse
// lengths (x) by power densities (y), both ascending and log-spaced, and per
// cell the depth shown and the surface peak, pulse-major as the window's
// cells ([i · densities + j]). Single precision is plenty for a picture.
struct WindowMap {
  ProgramInfo program;
  std::string material;
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;
  MapDepth shown = MapDepth::kThresholdReached;
  std::optional<double> surfaceLimitC;  // none: no cell melts
  std::vector<double> pulsesMs;
  std::vector<double> powerDensitiesWcm2;
  std::vector<float> depthMm;
  std::vector<float> surfacePeakC;
  std::vector<unsigned char> melts;

  // Sizes the arrays for the axes.
  void resize();
  // Puts the figures of the cell of pulse i and power density j.
  void put(std::size_t i, std::size_t j, const WindowCell& cell);
  std::size_t at(std::size_t i, std::size_t j) const { return i * powerDensitiesWcm2.size() + j; }
};

// The map of a window's cells, its axes the distinct pulses and power
// densities of the cells (a cell missing from the grid stays at depth 0,
// unmelted).
WindowMap windowMapOf(const WindowFigures& window);

}  // namespace ph
