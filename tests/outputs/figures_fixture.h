// A small hand-made record of a run, with every kind of figure present and
// missing, and the exact temperature rise of the pulse for the plots.
#pragma once

#include <cmath>
#include <numbers>

#include "outputs/run_figures.h"
#include "outputs/window_figures.h"

namespace ph::test {

// Builds fixed records for the export and plot tests, so that expected values can be written down
// without running a simulation. The run has three points chosen for their gaps: the surface lacks
// rate and gradient extremes, the middle has them, and the deep point does not reach Ac3. Lists in
// the answers match the points by index, so a point added to one must be added to the others. The
// window is a grid of pulses and power densities whose peaks come from the Case, while its depths
// are invented. Each call returns a fresh record that a test may change.
inline RunFigures handMadeFigures() {
  RunFigures f;
  f.program = {"pulseheat", "1.0"};
  f.inputCase.material = "carbon steel";
  f.inputCase.builtIn = false;
  f.inputCase.points = 3;
  f.inputCase.depthMm = 0.1;
  f.inputCase.thresholds = {{"Ac3", 850}, {"melt", 2500}};
  f.inputCase.ac3 = 850;

  PointFigures surface;
  surface.j = 1;
  surface.depthMm = 0;
  surface.maxTemperatureC = 2000;
  surface.timeOfMaxMs = 1;
  // The time above is the cooling time less the heating time: 60.5 - 0.0025 = 60.4975 ms. The
  // second level equals the peak, so both times are 1 ms, the time above is 0 and the rates and
  // gradients do not exist.
  surface.crossings = {{200, 0.0025, 60.5, 3.2e6, -1.5e4, 1.1e6, 2.0e4, 60.4975, {}},
                       {2000, 1, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, {}}};

  PointFigures middle;
  middle.j = 2;
  middle.depthMm = 0.05;
  middle.maxTemperatureC = 0.1 + 0.2 + 900;  // not a short decimal: shows the full precision
  middle.timeOfMaxMs = 1.25;
  middle.maxHeatingRate = Extreme{2.5e6, 0.4, 350};
  middle.maxCoolingRate = Extreme{-1.75e5, 1.9, 700};
  middle.steepestGradient = Extreme{9.5e6, 0.7, 420};
  middle.crossings = {{200, 0.3, 9.75, 2.0e6, -4.0e4, 8.0e6, 1.0e6, 9.45, {}}};

  PointFigures deep;
  deep.j = 3;
  deep.depthMm = 0.1;
  deep.maxTemperatureC = 450.5;
  deep.timeOfMaxMs = 2.5;
  deep.maxHeatingRate = Extreme{9.0e5, 1.1, 260};
  deep.maxCoolingRate = Extreme{-6.0e4, 4.2, 380};
  deep.steepestGradient = Extreme{3.0e6, 1.2, 300};
  deep.crossings = {{200, 0.9, 14.0, 8.0e5, -2.0e4, 3.0e6, 4.0e5, 13.1, {}}};

  f.points = {surface, middle, deep};

  ThresholdFigures ac3{"Ac3", 850, 0.068, {}};
  // The deep point peaks at 450.5 °C, below 850, so its entry is empty.
  ac3.points = {{0.2, 9.5, 9.3, -8.5e4}, {0.9, 1.6, 0.7, -2.1e5}, {}};
  ThresholdFigures melt{"melt", 2500, std::nullopt, {}};  // never reached, and no per-point entries
  f.answers.thresholds = {ac3, melt};
  f.answers.t85Ms = {4.5, 2.25, std::nullopt};
  f.answers.coolingTo500 = {CoolingFigures{800, 4.5, 300.0 / 4.5e-3}, CoolingFigures{800, 2.25, 300.0 / 2.25e-3},
                            std::nullopt};
  HardeningFigures h;
  h.threshold = "Ac3";
  h.thresholdC = 850;
  h.criticalRateKs = 600;
  h.verdict = HardeningVerdictFigures::ByCooling;
  // The cooling ends the hardened depth short of the threshold's 0.068 mm: at 0.0625 mm the 300 K
  // from 800 to 500 °C take 500 ms, just the critical 600 K/s, while at 0.068 mm they take 600 ms,
  // 500 K/s.
  h.hardenedDepthMm = 0.0625;
  h.thresholdDepthMm = 0.068;
  h.atHardenedDepth = CoolingFigures{800, 500, 600};
  h.atThresholdDepth = CoolingFigures{800, 600, 500};
  h.atSurface = CoolingFigures{800, 4.5, 300.0 / 4.5e-3};
  h.surfaceTimeAboveMs = 9.3;
  f.answers.hardening = h;
  f.answers.melting = Melting{2500, false, std::nullopt};
  return f;
}

// The rise of a semi-infinite body under a rectangular flux pulse, K:
// 2·q0·sqrt(a·t)/k·ierfc(z/(2·sqrt(a·t))), less the same from the pulse's end.
inline double pulseRise(const Case& c, double zM, double tS) {
  auto part = [&](double t) {
    // Before its start a part adds nothing; this also keeps a negative time out of the square root
    // and a zero s out of the division. During the pulse the second part is therefore 0.
    if (t <= 0) return 0.0;
    double s = std::sqrt(c.diffusivity() * t);
    double x = zM / (2 * s);
    double ierfc = std::exp(-x * x) / std::sqrt(std::numbers::pi) - x * std::erfc(x);
    return 2 * c.flux() * s / c.conductivity * ierfc;
  };
  return part(tS) - part(tS - c.pulseSeconds());
}

inline WindowFigures handMadeWindow() {
  WindowFigures w;
  w.program = {"pulseheat", "1.0"};
  w.thresholds = {{"Ac1", 727}, {"Ac3", 850}};
  w.hardening = 1;
  w.surfaceLimitC = 1450;
  Case c;
  c.ambient = 20;
  // The tests rely on this order, pulse outside and density inside: the third cell is 0.5 ms at
  // 9e4 W/cm².
  for (double pulse : {0.5, 2.0, 8.0}) {
    for (double density : {1.0e4, 3.0e4, 9.0e4}) {
      c.pulseMs = pulse;
      c.powerDensity = density;
      double peak = c.surfaceMaxCelsius();
      WindowCellFigures cell;
      cell.pulseMs = pulse;
      cell.powerDensityWcm2 = density;
      cell.surfacePeakC = peak;
      cell.melts = peak > 1450;
      cell.meltingMarginK = 1450 - peak;
      // A stand-in for the depth: grows with the surface peak, none below Ac1.
      for (const Threshold& t : w.thresholds) {
        // One entry per threshold, empty or not, keeps the indices aligned with w.thresholds,
        // which w.hardening relies on. A peak of 1000 °C at 2 ms would give Ac1 (1000 -
        // 727)·1e-4·2 = 0.0546 mm.
        cell.depthReachedMm.push_back(peak > t.celsius ? std::optional((peak - t.celsius) * 1.0e-4 * pulse)
                                                       : std::nullopt);
      }
      if (cell.depthReachedMm[w.hardening]) {
        cell.t85Ms = 3.0 * pulse;
        cell.verdict = HardeningVerdictFigures::ByThreshold;
        cell.hardenedDepthMm = cell.depthReachedMm[w.hardening];
        cell.coolingAtThresholdDepth = CoolingFigures{800, 3.0 * pulse, 100.0 / pulse};
      }
      w.cells.push_back(cell);
    }
  }
  return w;
}

}  // namespace ph::test
