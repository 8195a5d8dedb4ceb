// The figures of one run in a neutral record that every machine-readable and
// human-readable output takes (summary, JSON, CSV, plot), so that they all
// name the same figures. Units are in the field names; a figure that does not
// exist for a point (a level it never reaches, the rate extremes of the
// surface) is an empty optional, written as null or an empty field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/language.h"
#include "physics/case.h"

namespace ph {

struct ProgramInfo {
  std::string name = "pulseheat";
  std::string version;
};

// An extreme of a point's cycle: its value (K/s or K/m), when it occurs and
// the temperature then.
struct Extreme {
  double value = 0;
  double timeMs = 0;
  double temperatureC = 0;
};

// One passage of a level at a point, up or down.
struct PassageFigures {
  bool heating = true;
  double timeMs = 0;
  double rateKs = 0;
  double gradientKm = 0;
  // A numerical case's estimate of the time (the difference to the level
  // before over 2^p - 1); none for the exact field, or where the level
  // before crosses the level a different number of times.
  std::optional<double> timeErrorMs = std::nullopt;
};

// One level of the ladder at one point: the passage on the way up and on the
// way down, with the rate and gradient then, and the time in between. A
// field of several pulses may pass a level many times: the first passage up
// and the last down are given here, every passage in `passages` and the
// whole time above in timeAboveMs (a level a plate stays above for ever has
// no cooling passage and no time above).
struct LevelCrossingFigures {
  double levelC = 0;
  std::optional<double> heatingTimeMs;
  std::optional<double> coolingTimeMs;
  std::optional<double> heatingRateKs;
  std::optional<double> coolingRateKs;  // negative
  std::optional<double> heatingGradientKm;
  std::optional<double> coolingGradientKm;
  std::optional<double> timeAboveMs;
  // Every passage in time order; only for a train, a schedule or a plate.
  std::vector<PassageFigures> passages;
  // A numerical case's estimate of the whole time above (as a passage's).
  std::optional<double> timeAboveErrorMs = std::nullopt;
};

// One pulse of a train at one point: the maximum over its period (from its
// start to the next one's, the last one's for ever after) and the
// temperature just before it starts (the first pulse's: the ambient).
struct PulseFigures {
  double peakC = 0;
  std::optional<double> timeOfPeakMs;  // none: the plate's limit, never reached
  double beforeC = 0;
  // A numerical case's estimates (the difference to the level before over
  // 2^p - 1, as its peaks'); none for the exact field.
  std::optional<double> peakErrorK = std::nullopt;
  std::optional<double> peakTimeErrorMs = std::nullopt;
  std::optional<double> beforeErrorK = std::nullopt;
};

struct PointFigures {
  int j = 0;
  double depthMm = 0;
  // Whether the point's peak passes the ladder's first level; one that does
  // not has no crossings but its peak, rates and gradient all the same.
  bool crossesLevels = true;
  // Whether data.out lists the point: its table ends at the first point
  // that crosses no level, the outputs go on to the last one asked for.
  bool inReport = true;
  double maxTemperatureC = 0;
  double timeOfMaxMs = 0;
  // The temperature rises for ever towards a plate's limit, which is its
  // peak: the peak has no time (timeOfMaxMs is then infinite).
  bool peakIsLimit = false;
  // A train's pulses, in order; empty for one pulse.
  std::vector<PulseFigures> pulses;
  std::optional<Extreme> maxHeatingRate;    // K/s
  std::optional<Extreme> maxCoolingRate;    // K/s, negative
  std::optional<Extreme> steepestGradient;  // K/m
  std::vector<LevelCrossingFigures> crossings;
};

// A threshold at one point: the moments its temperature is passed, the time
// the point stays above it and the cooling rate on the way down.
struct ThresholdAtPointFigures {
  std::optional<double> heatingTimeMs;
  std::optional<double> coolingTimeMs;
  std::optional<double> timeAboveMs;
  std::optional<double> coolingRateKs;  // negative
  // A train's, a schedule's or a plate's every passage, in time order (the
  // times above are then the first passage up, the last down and the whole
  // time above).
  std::vector<PassageFigures> passages = {};
};

struct ThresholdFigures {
  std::string name;
  double celsius = 0;
  std::optional<double> depthReachedMm;  // empty when the surface peak stays below it
  // One entry per point, in the order of RunFigures::points; a shorter list
  // leaves the remaining points empty.
  std::vector<ThresholdAtPointFigures> points;
};

// The mean cooling rate from min(800 °C, the peak) down to 500 °C: the
// measure the presets' critical cooling rates are given in, defined wherever
// the peak passes 500 °C (300 K / t8/5 where t8/5 exists).
struct CoolingFigures {
  double fromC = 0;
  double timeMs = 0;
  double rateKs = 0;
};

enum class HardeningVerdictFigures {
  ByThreshold,  // the cooling (and time above) suffice wherever the threshold is reached
  ByCooling,    // the cooling ends the hardened depth (none: not even the surface cools fast enough)
  ByTimeAbove,  // the time above the threshold ends it (none: not even at the surface)
  // The criterion is not applicable:
  NotReached,            // the surface peak does not pass the threshold
  AmbientNotBelow500,    // the ambient is at or above 500 °C: nothing cools to 500 °C
  ThresholdNotAbove500,  // the threshold is not above 500 °C, where the cooling measure ends
};

// The verdict as the JSON and CSV name it: threshold_depth, cooling,
// time_above, threshold_not_reached, ambient_not_below_500,
// threshold_not_above_500.
const char* hardeningVerdictName(HardeningVerdictFigures verdict);

// The hardened depth: the deepest point that passes the threshold, cools at
// least at the critical rate (when the material has one) and stays above the
// threshold at least the minimum time (when one is given).
struct HardeningFigures {
  std::string threshold;
  double thresholdC = 0;
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
  HardeningVerdictFigures verdict = HardeningVerdictFigures::NotReached;
  std::optional<double> hardenedDepthMm;
  std::optional<double> thresholdDepthMm;
  std::optional<CoolingFigures> atHardenedDepth;
  std::optional<CoolingFigures> atThresholdDepth;
  std::optional<CoolingFigures> atSurface;
  std::optional<double> surfaceTimeAboveMs;

  bool applicable() const {
    return verdict == HardeningVerdictFigures::ByThreshold || verdict == HardeningVerdictFigures::ByCooling ||
           verdict == HardeningVerdictFigures::ByTimeAbove;
  }
};

struct Melting {
  double meltingC = 0;
  bool melts = false;
  std::optional<double> meltedDepthMm;
  // With latent heat: meltingC is the solidus, the melted depth the
  // liquidus's reach and the mushy depth the solidus's.
  bool latentHeat = false;
  std::optional<double> liquidusC = std::nullopt;
  std::optional<double> mushyDepthMm = std::nullopt;
  // The surface's time above the solidus and above the liquidus, ms.
  std::optional<double> meltingMs = std::nullopt;
  std::optional<double> liquidMs = std::nullopt;
};

// A case the numerical solver computed: the flux it took (found for a
// surface maximum), the surface peak it gave and what it states of its own
// error (relative, of the peaks' rises and the thresholds' depths).
struct NumericalFigures {
  double fluxWm2 = 0;
  double surfacePeakC = 0;
  double estimatedError = 0;
  double tolerance = 0;
  bool converged = false;
  int level = 0, nodes = 0, steps = 0;
  // The estimates beside the tolerance's: the rates' and gradients'
  // (relative) and the crossing times' (ms) at the case's own points; none
  // where the solution has no level to compare with.
  std::optional<double> rateError, crossingErrorMs;
};

struct AnswerFigures {
  std::vector<ThresholdFigures> thresholds;
  // t8/5 at each point, in the order of RunFigures::points; empty where the
  // peak stays below 800 °C.
  std::vector<std::optional<double>> t85Ms;
  // The cooling measure at each point, in the same order; empty where the
  // peak stays at or below 500 °C.
  std::vector<std::optional<CoolingFigures>> coolingTo500;
  std::optional<HardeningFigures> hardening;  // when the case has a hardening threshold
  std::optional<Melting> melting;                  // when a melting temperature is known
};

// T(t) at one point, for the plot: samples on a log time axis.
struct ThermalCycle {
  int j = 0;
  double depthMm = 0;
  std::vector<double> timeMs;
  std::vector<double> temperatureC;
};

// The peak temperature over depth, for the plot.
struct PeakProfile {
  std::vector<double> depthMm;
  std::vector<double> peakC;
};

// What a train, a schedule or a plate adds to the case's figures.
struct HistoryFigures {
  double surfacePeakC = 0;             // the hottest the surface gets over the whole history
  double pulseSurfacePeakC = 0;        // ... under one pulse alone (the case's surface maximum)
  double durationMs = 0;               // from the first power to the last
  double energyJcm2 = 0;               // absorbed per area
  std::optional<double> plateLimitC;   // the uniform temperature a plate tends to
};

// What the 1-D model of a uniform surface says of a spot's case, under the
// hottest surface point (answers::OneDimensionalComparison).
struct OneDimensionalFigures {
  double modelSurfacePeakC = 0;
  double spotSurfacePeakC = 0;
  double riseRatio = 0;  // the spot's rise over the model's
  struct ThresholdDepth {
    std::string name;
    double celsius = 0;
    std::optional<double> spotMm;
    std::optional<double> modelMm;
  };
  std::vector<ThresholdDepth> thresholds;
  double largestDifference = 0;  // relative
  bool off = false;              // by more than 5 %
};

// What a spot's beam (Case::beam) adds to the case's figures.
struct SpotFigures {
  double absorbedPowerW = 0;
  double centrePowerDensityWcm2 = 0;  // AP/area; 2AP/(πw²) for the Gaussian
  std::optional<double> dwellMs;      // scanning: the spot's length along the track over its speed
  double surfacePeakC = 0;            // the hottest surface point's, over the whole history
  std::optional<OneDimensionalFigures> oneDimensional;
};

struct RunFigures {
  ProgramInfo program;
  Case inputCase;
  // Only for a spot's case.
  std::optional<SpotFigures> spot;
  std::optional<NumericalFigures> numerical;  // when the numerical solver computed the case
  // The depths asked for (--depths), mm, when the points are at them rather
  // than at the case's own (which the report keeps).
  std::optional<std::vector<double>> depthsMm;
  // Only for a train, a schedule or a plate.
  std::optional<HistoryFigures> history;
  std::vector<PointFigures> points;
  AnswerFigures answers;
  std::vector<std::string> warnings;
  // Only the plot reads these; when empty it draws the cycles through the
  // points' crossings and the peak profile through the points.
  std::vector<ThermalCycle> cycles;
  PeakProfile peakProfile;
};

// Helpers for the entries that are parallel to RunFigures::points.
inline const ThresholdAtPointFigures* thresholdAt(const ThresholdFigures& answer,
                                                  std::size_t point) {
  return point < answer.points.size() ? &answer.points[point] : nullptr;
}
inline std::optional<double> t85At(const AnswerFigures& answers, std::size_t point) {
  return point < answers.t85Ms.size() ? answers.t85Ms[point] : std::nullopt;
}
inline std::optional<CoolingFigures> coolingAt(const AnswerFigures& answers, std::size_t point) {
  return point < answers.coolingTo500.size() ? answers.coolingTo500[point] : std::nullopt;
}

}  // namespace ph
