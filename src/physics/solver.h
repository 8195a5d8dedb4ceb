// The inverse problems: the pulse that brings a threshold temperature to a
// target depth without the surface passing a limit, and the process window,
// a grid of pulse lengths and power densities with what each cell does.
//
// Two facts make both cheap. The rise is linear in q0, so for a fixed pulse
// the power density is a division. And the field depends on the depth only
// through z/sqrt(a·to): with the surface held at the limit, the depth a
// threshold reaches grows as sqrt(to), so the shortest pulse that reaches a
// depth within the limit follows from the depth reached at any one pulse.
// For a fixed power density both the depth reached and the surface peak
// grow with the pulse, and the pulse is a root in log(to).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "physics/case.h"

namespace ph::solver {

struct SolveRequest {
  Case base;  // the material and the ambient temperature; its pulse and flux are not used
  double targetDepthMm = 0;
  double targetCelsius = 0;              // the threshold to bring to that depth
  std::optional<double> pulseMs;         // exactly one of these two is given,
  std::optional<double> powerDensity;    // W/cm², absorbed; the other is found
  std::optional<double> surfaceLimitC;   // default: base.melting; none: no limit
};

enum class SolveStatus {
  Solved,
  SurfaceLimitExceeded,   // the solution exists but the surface passes the limit
  ThresholdNotBelowLimit, // the threshold is not below the surface limit: no pulse reaches any depth
  BadRequest,             // not exactly one of pulse and power density, or a value out of its range
};

struct SolveResult {
  SolveStatus status = SolveStatus::BadRequest;
  std::string reason;         // English, empty when solved
  std::string reasonRussian;  // UTF-8
  // The solution (also when it passes the limit, so that the caller can
  // show by how much); absent for a bad request.
  std::optional<double> pulseMs;
  std::optional<double> powerDensity;  // W/cm²
  std::optional<double> surfacePeakC;
  std::optional<double> surfaceLimitC;
  std::optional<double> marginK;       // limit - surface peak; negative when passed
  // The forward exact computation of the solution: the depth the threshold
  // reaches, mm, and its relative deviation from the target.
  std::optional<double> checkedDepthMm;
  std::optional<double> depthError;
  // The nearest feasible figures when the limit is passed:
  std::optional<double> deepestDepthMm;       // the deepest reach within the limit with the given pulse or power density
  std::optional<double> limitPulseMs;         // for a given power density: the longest pulse within the limit
  std::optional<double> limitPowerDensity;    // for a given pulse: the highest power density within the limit, W/cm²
  std::optional<double> shortestPulseMs;      // the shortest pulse that reaches the depth within the limit
  std::optional<double> shortestPulsePowerDensity;  // ... and its power density (the surface at the limit), W/cm²
  // The base case with the solution's pulse and power density, for the
  // forward answers (when a solution exists).
  std::optional<Case> solved;
};

SolveResult solve(const SolveRequest& r);

// N values from lo to hi, evenly spaced in log, both ends exact.
std::vector<double> logSpaced(double lo, double hi, int n);

struct WindowRequest {
  Case base;  // the material, the ambient temperature and the thresholds (Case::thresholds)
  double pulseMinMs = 0, pulseMaxMs = 0;
  int pulseCount = 0;
  double powerDensityMin = 0, powerDensityMax = 0;  // W/cm²
  int powerDensityCount = 0;
  double targetCelsius = 0;             // the hardening threshold
  std::optional<double> surfaceLimitC;  // default: base.melting; none: no cell melts
  unsigned threads = 0;                 // 0: every core
};

struct WindowCell {
  int pulseIndex = 0, powerDensityIndex = 0;
  double pulseMs = 0;
  double powerDensity = 0;  // W/cm²
  double surfacePeakC = 0;
  bool melts = false;       // the surface peak passes the limit
  std::vector<std::optional<double>> thresholdDepthMm;  // per threshold of the request, in its order
  std::optional<double> hardenedDepthMm;                // the depth the target threshold reaches
  std::optional<double> t85AtHardenedMs;                // t8/5 there (only when the target exceeds 800 °C)
};

struct Window {
  std::vector<double> pulsesMs;
  std::vector<double> powerDensities;  // W/cm²
  std::vector<std::string> thresholdNames;
  std::vector<double> thresholdC;
  double targetCelsius = 0;
  std::optional<double> surfaceLimitC;
  // Pulse-major: the cell of pulse i and power density j is cells[i·M + j].
  std::vector<WindowCell> cells;
  unsigned threadsUsed = 0;

  const WindowCell& at(int pulse, int powerDensity) const {
    return cells[static_cast<std::size_t>(pulse) * powerDensities.size() + powerDensity];
  }
};

// Throws std::invalid_argument for a grid that is not 1 ... 10000 values
// per side of positive, ordered bounds.
Window window(const WindowRequest& r);
// One cell computed on its own, as the window does.
WindowCell windowCell(const WindowRequest& r, double pulseMs, double powerDensity);

}  // namespace ph::solver
