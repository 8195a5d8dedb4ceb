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

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "physics/case.h"
#include "physics/answers.h"

namespace ph::solver {

struct SolveRequest {
  Case base;  // the material and the ambient temperature; its pulse and flux are not used
  double targetDepthMm = 0;
  double targetCelsius = 0;              // the threshold to bring to that depth
  std::optional<double> pulseMs;         // exactly one of these two is given,
  std::optional<double> powerDensity;    // W/cm², absorbed; the other is found
  std::optional<double> surfaceLimitC;   // default: base.melting; none: no limit
  // The rest of the hardening criterion (answers::HardeningCriterion): the
  // target depth is then the hardened depth, which must also cool at least
  // at the critical rate and stay above the threshold at least the time.
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
  // A spot's case (base.beam): of its beam's power (W), its pulse
  // (pulseMs, standing still) and its speed (mm/s, scanning), the one left
  // out is found; findSpeed: the spot scans and its speed is found.
  std::optional<double> powerW = std::nullopt;
  std::optional<double> speedMmS = std::nullopt;
  bool findSpeed = false;
};

// The error a numerical answer states: the found figure's (relative, from
// the estimated error of the depth it meets and that depth's slope in the
// figure) and the largest estimate of the solution there, against the
// tolerance.
struct NumericalStatement {
  std::optional<double> foundError;  // none: the figure met is not one the solver estimates
  double estimatedError = 0;
  double tolerance = 0;
  bool converged = false;
  // A hardened depth the criterion's cooling or time above ends (the
  // checked depth, and past the cooling the deepest hardened one): its
  // estimated error relative to it, from the same depth on the level before
  // the reported one; none where the threshold's reach ends it (that
  // depth's estimate is the solution's) or nothing is hardened.
  std::optional<double> hardenedError = std::nullopt;
  std::optional<double> deepestHardenedError = std::nullopt;
  // A cooling too slow: the cooling rate's at the target depth (relative,
  // the difference to the level before), and the pulse's or power
  // density's that hardens the target depth (the figure held by the
  // request, then the one met with it), relative. None where the figure is
  // not given or has no estimate.
  std::optional<double> coolingError = std::nullopt;
  std::optional<double> hardeningError = std::nullopt;
  std::optional<double> hardeningMetError = std::nullopt;
  // Past the limit: the limit's pulse or power density's, the deepest
  // reach's there and the shortest pulse's and its power density's that
  // reach the target depth within the limit, relative.
  std::optional<double> limitError = std::nullopt;
  std::optional<double> deepestError = std::nullopt;
  std::optional<double> shortestPulseError = std::nullopt;
  std::optional<double> shortestPowerDensityError = std::nullopt;
};

enum class SolveStatus {
  Solved,
  SurfaceLimitExceeded,   // the solution exists but the surface passes the limit
  ThresholdNotBelowLimit, // the threshold is not below the surface limit: no pulse reaches any depth
  CoolsTooSlowly,         // the solution exists within the limit but cools too slowly at the target depth
  BadRequest,             // not exactly one of pulse and power density, or a value out of its range
  // A train's: not even a pulse as long as the period (its longest)
  // brings the threshold to the depth at the power density given.
  PulseLongerThanPeriod,
  // A spot's: its steady state (a pulse for ever, a speed tending to 0)
  // keeps the target depth below the threshold; steadyCelsius is the
  // asymptote there.
  SteadyStateShort,
};

struct SolveResult {
  // Why there is no solution, with the figures below (the sentence is the
  // text catalogue's, texts::solveRefusal).
  SolveStatus status = SolveStatus::BadRequest;
  // The solution (also when it passes the limit, so that the caller can
  // show by how much); absent for a bad request.
  std::optional<double> pulseMs;
  std::optional<double> powerDensity;  // W/cm²
  std::optional<double> surfacePeakC;
  std::optional<double> surfaceLimitC;
  std::optional<double> marginK;       // limit - surface peak; negative when passed
  // The forward exact computation of the solution: the hardened depth (the
  // depth the threshold reaches when there is nothing else to the
  // criterion), mm, and its relative deviation from the target.
  std::optional<double> checkedDepthMm;
  std::optional<double> depthError;
  // The cooling measure at the target depth of the solution, and its time
  // above the threshold there, ms.
  std::optional<answers::CoolingMeasure> coolingAtTarget;
  std::optional<double> timeAboveAtTargetMs;
  // The nearest feasible figures when the limit is passed:
  std::optional<double> deepestDepthMm;       // the deepest reach within the limit with the given pulse or power density
  std::optional<double> limitPulseMs;         // for a given power density: the longest pulse within the limit (a train's: its period)
  std::optional<double> limitPowerDensity;    // for a given pulse: the highest power density within the limit, W/cm²
  std::optional<double> shortestPulseMs;      // the shortest pulse that reaches the depth within the limit
  std::optional<double> shortestPulsePowerDensity;  // ... and its power density (the surface at the limit), W/cm²
  // ... and when the cooling is too slow: the deepest hardened depth with
  // the given pulse or power density within the limit, the power density or
  // pulse that gives it, and the longest pulse (for a given pulse) or the
  // lowest power density (for a given power density) that hardens the
  // target depth, with the other figure; none when nothing within the limit
  // does.
  std::optional<double> deepestHardenedMm;
  std::optional<double> deepestHardenedPowerDensity;  // W/cm²
  std::optional<double> deepestHardenedPulseMs;
  std::optional<double> hardeningPulseMs;
  std::optional<double> hardeningPowerDensity;  // W/cm²
  // With a critical rate, past the limit: the cooling measure at the target
  // depth of the shortest pulse that reaches it within the limit, K/s, the
  // fastest cooling of all that do (a longer pulse cools it more slowly).
  std::optional<double> shortestPulseCoolingKs;
  // A spot's: the power (W) and speed (mm/s) given or found, and the
  // steady temperature at the target depth (°C) where no pulse or speed
  // reaches it; the limit's power, pulse or speed and the deepest reach
  // within it where the surface passes the limit.
  std::optional<double> powerW = std::nullopt;
  std::optional<double> speedMmS = std::nullopt;
  std::optional<double> steadyCelsius;
  std::optional<double> limitPowerW;
  std::optional<double> limitSpeedMmS;
  // The base case with the solution's pulse and power density, for the
  // forward answers (when a solution exists).
  std::optional<Case> solved;
  // A case the numerical solver computes states its error; none for the
  // exact field.
  std::optional<NumericalStatement> numerical;
};

SolveResult solve(const SolveRequest& r);
// The checks a solve for a pulse or a power density makes before it
// computes: exactly one of them given, each figure positive and finite, the
// threshold above the ambient (else BadRequest) and below the surface limit,
// the request's or the material's melting (else ThresholdNotBelowLimit).
// Sets r.surfaceLimitC, and r.status when it refuses.
bool admitted(const SolveRequest& q, SolveResult& r);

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
  unsigned threads = 0;                 // 0: every core (at most kMaxThreads)
  // The rest of the hardening criterion (answers::HardeningCriterion).
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
  // A spot's window (base.beam): the power density axis holds its powers
  // (W), the pulse axis its pulses, or with speedAxis its speeds (mm/s).
  bool speedAxis = false;
};

// The most threads a window is computed on.
inline constexpr unsigned kMaxThreads = 1024;

struct WindowCell {
  int pulseIndex = 0, powerDensityIndex = 0;
  double pulseMs = 0;
  double powerDensity = 0;  // W/cm²
  double surfacePeakC = 0;
  bool melts = false;       // the surface peak passes the limit
  std::vector<std::optional<double>> thresholdDepthMm;  // per threshold of the request, in its order
  // The hardening criterion's answer: its verdict, the hardened depth (none
  // where nothing hardens or it is not applicable), the depth the target
  // threshold reaches and the cooling measure there, t8/5 at the hardened
  // depth (where its peak passes 800 °C), and the surface limit less the
  // surface peak, K (negative when it melts).
  answers::HardeningVerdict verdict = answers::HardeningVerdict::NotReached;
  std::optional<double> hardenedDepthMm;
  std::optional<double> targetDepthMm;
  std::optional<answers::CoolingMeasure> coolingAtTargetDepth;
  std::optional<double> t85AtHardenedMs;
  std::optional<double> meltingMarginK;
  // A numerical cell's largest estimated error (relative), the tolerance
  // it is held to and whether it meets it; none for the exact field.
  std::optional<double> estimatedError;
  double tolerance = 0;
  bool converged = true;
};

// A window cell of the body `h` computed for the cell's pulse and power:
// `surfaceRise` its hottest surface point's peak rise (K), `reach(°C)` the
// depth a temperature reaches (m), `harden(criterion, target)` the hardening
// answer given the target threshold's depth, `t85(z)` t8/5 at depth z (s).
template <typename Reach, typename Harden, typename T85>
WindowCell windowCellOf(const WindowRequest& q, double pulse, double power, double surfaceRise, const Reach& reach,
                        const Harden& harden, const T85& t85) {
  const Case& c = q.base;
  const std::optional<double> limit = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  WindowCell cell;
  cell.pulseMs = pulse;
  cell.powerDensity = power;
  cell.surfacePeakC = c.ambient + surfaceRise;
  cell.melts = limit && cell.surfacePeakC > *limit;
  if (limit) cell.meltingMarginK = *limit - cell.surfacePeakC;
  std::optional<double> target;
  bool targetFound = false;
  for (const Threshold& t : c.thresholds) {
    const std::optional<double> z = reach(t.celsius);
    cell.thresholdDepthMm.push_back(z ? std::optional<double>(*z * 1e3) : std::nullopt);
    if (t.celsius == q.targetCelsius) {
      target = z;
      targetFound = true;
    }
  }
  if (!targetFound) target = reach(q.targetCelsius);
  const answers::HardeningAnswer a =
      harden(answers::HardeningCriterion{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs}, target);
  cell.verdict = a.verdict;
  cell.hardenedDepthMm = a.depthMm;
  cell.targetDepthMm = a.thresholdDepthMm;
  cell.coolingAtTargetDepth = a.atThresholdDepth;
  if (a.depthMm) {
    if (const std::optional<double> t = t85(*a.depthMm * 1e-3)) cell.t85AtHardenedMs = *t * 1e3;
  }
  return cell;
}

struct Window {
  std::vector<double> pulsesMs;
  std::vector<double> powerDensities;  // W/cm²
  std::vector<std::string> thresholdNames;
  std::vector<double> thresholdC;
  double targetCelsius = 0;
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
  std::optional<double> surfaceLimitC;
  // The base's boiling point, past which a cell's peak is not physical (the
  // field has no evaporation); none when its material has none.
  std::optional<double> boilingC;
  // The numerical solver's tolerances when it computes the cells (each then
  // states its estimated error): within the surface limit and past it; none
  // for the exact field.
  std::optional<double> tolerance;
  std::optional<double> pastLimitTolerance;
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

// The window `r` asks for without its cells: the axes, the thresholds, the
// limit. Throws as window() does.
Window windowGrid(const WindowRequest& r);

// Computes the cells of `grid` (from windowGrid(r)) and hands them to `take`
// in the order of Window::cells, a block at a time, on the calling thread,
// while the other threads go on with the cells after: a window of any size
// holds only a few blocks at once. The calling thread computes too, so that
// a process that may start no further thread still gets its window. An
// exception from a cell or from `take` ends the computation and comes out
// here. Returns the threads that computed (the caller's among them).
unsigned streamWindow(const WindowRequest& r, const Window& grid,
                      const std::function<void(std::span<WindowCell> block)>& take);
// One cell computed on its own, as the window does. `previous`, when
// given, is the cell before it in the window's order, whose figures may
// speed this one up (a numerical cell past the limit at a lower power
// density tells the next that it melts too); the figures are the same to
// their stated error.
WindowCell windowCell(const WindowRequest& r, double pulseMs, double powerDensity,
                      const WindowCell* previous = nullptr);

}  // namespace ph::solver
