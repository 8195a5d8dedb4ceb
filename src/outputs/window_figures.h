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
  // A numerical cell's largest estimated error (relative) and whether it
  // meets its tolerance; none for the exact field.
  std::optional<double> estimatedError;
  bool converged = true;
};

// What a window's line says of its cells, gathered as they come.
struct WindowTally {
  std::size_t cells = 0;
  std::size_t melting = 0;
  // The cells whose surface peak passes the boiling point, where one is set
  // before the first cell is added.
  std::optional<double> boilingC;
  std::size_t boiling = 0;
  // The deepest hardened depth without melting, the first such cell in the
  // window's order on a tie.
  std::optional<double> deepestMm;
  double deepestPulseMs = 0;
  double deepestPowerDensityWcm2 = 0;
  // Of numerical cells: the largest estimated error within the surface
  // limit and past it, and the cells that miss their tolerance.
  std::optional<double> worstErrorWithin, worstErrorPast;
  std::size_t missed = 0;

  void add(const WindowCellFigures& cell);
};

// What a window's two axes hold: a uniform surface's pulses by its power
// densities, or a spot's powers (W) by its pulses or by its speeds (mm/s).
enum class WindowAxes { pulsePowerDensity, pulsePower, speedPower };

struct WindowFigures {
  ProgramInfo program;
  WindowAxes axes = WindowAxes::pulsePowerDensity;
  // The grid's pulse lengths (a spot's scanning window: its speeds),
  // ascending, and power densities (a spot's: its powers).
  std::vector<double> pulsesMs;
  std::vector<double> powerDensitiesWcm2;
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;  // the hardening threshold
  double targetCelsius = 0;   // ... and its temperature
  std::optional<double> criticalRateKs;  // of the criterion, when the material has one
  std::optional<double> minTimeAboveMs;
  double surfaceLimitC = 0;
  unsigned threadsUsed = 0;  // the threads that computed the cells
  // The material's boiling point, past which a cell's figures are not
  // physical (the model has no evaporation); none when it has none.
  std::optional<double> boilingC;
  // The numerical solver's tolerances of the cells within the surface limit
  // and past it; none for the exact field.
  std::optional<double> tolerance;
  std::optional<double> pastLimitTolerance;
  // Pulse-major: the cell of pulse i and power density j is cells[i·M + j];
  // empty when the run handed its cells on as they came.
  std::vector<WindowCellFigures> cells;
  WindowTally tally;  // of every cell, whether or not `cells` holds them
};

// Why a cell whose surface passes the hardening threshold hardens no depth.
enum class NotHardened : unsigned char {
  kNo,             // it hardens, or the threshold is not reached at all
  kCoolsTooSlowly,  // not even the surface cools at the critical rate
  kTooShortAbove,   // not even the surface stays above the threshold long enough
  kNotApplicable,   // the criterion is not (ambient or threshold against 500 °C)
};

// The window as the heat map draws it, a few bytes a cell: the grid of pulse
// lengths (x) by power densities (y), both ascending and log-spaced, and per
// cell the hardened depth (0 where nothing hardens), why nothing hardens and
// the surface peak, pulse-major as the window's
// cells ([i · densities + j]). Single precision is plenty for a picture.
struct WindowMap {
  ProgramInfo program;
  WindowAxes axes = WindowAxes::pulsePowerDensity;
  std::string material;
  std::vector<Threshold> thresholds;
  std::size_t hardening = 0;
  // The rest of the hardening criterion, when there is more to it than the
  // threshold.
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
  std::optional<double> surfaceLimitC;  // none: no cell melts
  std::vector<double> pulsesMs;
  std::vector<double> powerDensitiesWcm2;
  std::vector<float> depthMm;
  std::vector<float> surfacePeakC;
  std::vector<unsigned char> melts;
  std::vector<NotHardened> notHardened;

  // Sizes the arrays for the axes.
  void resize();
  // Puts the figures of the cell of pulse i and power density j.
  void put(std::size_t i, std::size_t j, const WindowCellFigures& cell);
  std::size_t at(std::size_t i, std::size_t j) const { return i * powerDensitiesWcm2.size() + j; }
};

// The map of a window's cells, on the record's axes, or when it has none on
// the distinct pulses and power densities of its cells (a cell missing from
// the grid stays at depth 0, unmelted).
WindowMap windowMapOf(const WindowFigures& window);

}  // namespace ph
