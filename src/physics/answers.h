// The answers a hardening engineer asks of a case, from its exact field in
// double precision: how deep each threshold temperature reaches, when each
// point passes it and for how long, the cooling time from 800 °C to 500 °C,
// the hardened depth (the threshold reached, cooling fast enough, optionally
// long enough above the threshold), whether and how deep the surface melts,
// and the warnings where a figure leaves what the model covers. A figure that does not exist is std::nullopt. Units are in the
// member names: mm, ms, °C (C), K/s (Ks).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "physics/case.h"
#include "physics/exact_solution.h"

namespace ph::answers {

// One threshold at one point.
struct ThresholdAtPoint {
  double depthMm = 0;
  std::optional<double> heatingMs;       // the moment the point passes it on the way up
  std::optional<double> coolingMs;       // ... and on the way down
  std::optional<double> aboveMs;         // the time in between
  std::optional<double> heatingRateKs;   // dT/dt at the heating crossing
  std::optional<double> coolingRateKs;   // dT/dt at the cooling crossing (negative)
};

struct ThresholdAnswer {
  std::string name;
  double celsius = 0;
  // The depth at which the peak temperature equals the threshold.
  std::optional<double> depthMm;
  std::vector<ThresholdAtPoint> points;  // one per depth asked for
};

// The cooling from 800 °C to 500 °C at one point; only for a point whose
// peak passes 800 °C.
struct CoolingTimeAtPoint {
  double depthMm = 0;
  double peakC = 0;
  std::optional<double> t85Ms;
  std::optional<double> meanCoolingRateKs;  // 300 K / t8/5
  // The cooling measure of the hardening criterion (see CoolingMeasure);
  // none where the peak stays at or below 500 °C.
  std::optional<double> coolingFromC;
  std::optional<double> coolingMs;
  std::optional<double> coolingRateKs;
};

// The presets' critical cooling rates are mean rates over 800 -> 500 °C. A
// point whose peak stays below 800 °C still cools through 500 °C, from its
// peak: the measure is the mean rate from min(800 °C, peak) to 500 °C, which
// exists at every depth a threshold above 500 °C reaches and equals 300 K /
// t8/5 wherever t8/5 exists.
struct CoolingMeasure {
  double fromC = 0;      // min(800 °C, the peak)
  double seconds = 0;    // from there (the 800 °C crossing or the peak) to the 500 °C crossing
  double rateKs = 0;     // (fromC - 500) / seconds, positive
};

// What a point must do to count as hardened: pass the threshold, cool at
// least at the critical rate (when there is one), and stay above the
// threshold at least the minimum time (when one is given).
struct HardeningCriterion {
  std::string threshold;  // its name
  double thresholdC = 0;
  std::optional<double> criticalRateKs;
  std::optional<double> minTimeAboveMs;
};

enum class HardeningVerdict {
  ByThreshold,  // the rest of the criterion holds wherever the threshold is reached
  ByCooling,    // below the hardened depth the cooling is too slow (no depth: not even the surface)
  ByTimeAbove,  // below it the time above the threshold is too short (no depth: not even the surface)
  // Not applicable:
  NotReached,            // the surface peak does not pass the threshold
  AmbientNotBelow500,    // a critical rate, but the ambient is at or above 500 °C
  ThresholdNotAbove500,  // a critical rate, but the threshold is at or below 500 °C
};

struct HardeningAnswer {
  HardeningCriterion criterion;
  HardeningVerdict verdict = HardeningVerdict::NotReached;
  bool applicable() const {
    return verdict == HardeningVerdict::ByThreshold || verdict == HardeningVerdict::ByCooling ||
           verdict == HardeningVerdict::ByTimeAbove;
  }
  // The deepest point that meets the whole criterion, a root in depth; none
  // when not applicable or when the surface itself fails.
  std::optional<double> depthMm;
  std::optional<double> thresholdDepthMm;  // the depth the threshold reaches
  // The cooling measure at the hardened depth and at the threshold's depth
  // (where the threshold passes 500 °C), and the surface's.
  std::optional<CoolingMeasure> atDepth;
  std::optional<CoolingMeasure> atThresholdDepth;
  std::optional<CoolingMeasure> atSurface;
  // The time above the threshold at the surface, ms, when it is reached.
  std::optional<double> surfaceTimeAboveMs;
};

struct MeltingAnswer {
  double meltingC = 0;
  bool melts = false;                   // the surface peak exceeds it
  std::optional<double> meltedDepthMm;  // the depth whose peak equals it
  // With latent heat (the numerical solver): meltingC is the solidus, the
  // melted depth the liquidus's reach (fully melted) and the mushy depth
  // the solidus's (melting begun).
  bool latentHeat = false;
  std::optional<double> liquidusC;
  std::optional<double> mushyDepthMm;
  // How long the surface melts: above the solidus (melting begun) and
  // above the liquidus (fully melted), every stay summed; none when it
  // never gets there or never comes back below (a plate's limit).
  std::optional<double> meltingMs;
  std::optional<double> liquidMs;
};

// Where a figure leaves what the model covers: a code and the figures it
// concerns, never a sentence (texts::warningText makes one in either
// language).
enum class WarningCode {
  ThresholdNotReached,        // subject, value = threshold °C, other = surface peak °C
  ThresholdNotAboveAmbient,   // subject, value = threshold °C, other = ambient °C
  SurfaceMelts,               // value = melting °C, other = surface peak °C, depth = melted depth mm
  BelowFirstLevel,            // value = first level °C, depth = where the peak falls to it, other = last depth mm
  SurfaceBelowFirstLevel,     // value = first level °C, other = surface peak °C
  BelowThreshold,             // subject, value = threshold °C, depth = the depth it reaches, other = last depth mm
  NoPointPasses800,           // other = surface peak °C
  SurfaceSlowerThanCritical,  // value = critical rate K/s, other = the surface's mean rate K/s, depth = from °C
  SurfaceTooBrieflyAbove,     // subject, value = minimum ms, other = the surface's time above ms
  ThresholdsOutOfOrder,       // subject at value °C should lie above otherSubject at other °C
  SurfaceBoils,               // value = boiling °C, other = surface peak °C, depth = the depth it reaches
  // A spot's case: the 1-D model of a uniform surface is off by more than
  // 5 % (OneDimensionalComparison). value = the spot's rise over the
  // model's, other = the model's surface peak °C.
  OneDimensionalOff,
};

struct Warning {
  Warning() = default;
  Warning(WarningCode c, std::string s, double v, double o, double d, std::string os = {})
      : code(c), subject(std::move(s)), value(v), other(o), depthMm(d), otherSubject(std::move(os)) {}

  WarningCode code{};
  std::string subject;  // the threshold's name, where it concerns one
  double value = 0;
  double other = 0;
  double depthMm = 0;
  std::string otherSubject;  // a second threshold's, where it concerns two
};

// What the 1-D model of a uniform surface says of a spot's case, under the
// spot's centre or its track's centre line: the uniform surface at the
// centre's power density for the spot's power history (stationary), or
// taking the density the centre line takes as the spot passes (scanning).
struct OneDimensionalComparison {
  double spotSurfacePeakC = 0;   // the spot's hottest surface point
  double modelSurfacePeakC = 0;  // the 1-D model's surface
  double riseRatio = 0;          // the spot's rise over the model's
  struct ThresholdDepth {
    std::string name;
    double celsius = 0;
    std::optional<double> spotMm;   // under the hottest surface point
    std::optional<double> modelMm;  // in the 1-D model
  };
  std::vector<ThresholdDepth> thresholds;
  // The largest relative difference of the two, of the rises and of each
  // threshold's depth (one that only one of them reaches counts as 1).
  double largestDifference = 0;
  static constexpr double kTolerated = 0.05;
  bool off() const { return largestDifference > kTolerated; }
};

struct Answers {
  double surfacePeakC = 0;  // ambient + the surface rise at the end of the pulse
  std::vector<ThresholdAnswer> thresholds;
  std::vector<CoolingTimeAtPoint> coolingTimes;  // one per depth asked for
  // When the case has a hardening threshold (or one was named).
  std::optional<HardeningAnswer> hardening;
  std::optional<MeltingAnswer> melting;  // when the case has a melting temperature
  // The depth below which the peak stays under the ladder's first level.
  std::optional<double> firstLevelDepthMm;
  // A spot's case: what the 1-D model says of it.
  std::optional<OneDimensionalComparison> oneDimensional;
  std::vector<Warning> warnings;
};

// The criterion of a case: the threshold `name` (Ac3 when none is named)
// with the case's critical cooling rate and the minimum time above; none
// when the case has no threshold of that name.
std::optional<HardeningCriterion> hardeningCriterion(const Case& c,
                                                     const std::optional<std::string>& name = std::nullopt,
                                                     std::optional<double> minTimeAboveMs = std::nullopt);

// The answers at the case's own points (exact::pointDepths), with the
// case's default criterion.
Answers answer(const Case& c);
// ... or at the given depths, mm, and with the given criterion (none: no
// hardening answer).
Answers answer(const Case& c, const std::vector<double>& depthsMm);
Answers answer(const Case& c, const std::vector<double>& depthsMm,
               const std::optional<HardeningCriterion>& criterion);

// A spot's hardening and t8/5 (s) at depth z (m) on its body.
}  // namespace ph::answers
namespace ph::physics {
class SpotBody;
}
namespace ph::answers {
HardeningAnswer harden(const physics::SpotBody& body, const HardeningCriterion& criterion);
std::optional<double> coolingTime85(const physics::SpotBody& body, double z);

// The same on a case's numerical solution already made.
}  // namespace ph::answers
namespace ph::numerical {
class NumericalBody;
}
namespace ph::answers {
Answers answer(const numerical::NumericalBody& body, const Case& c, const std::vector<double>& depthsMm,
               const std::optional<HardeningCriterion>& criterion);

// The criterion judged on a power history's field (physics/history_case.h):
// by its global peak and its last cooling.
}  // namespace ph::answers
namespace ph::physics {
class HistoryCase;
}
namespace ph::answers {
HardeningAnswer harden(const physics::HistoryCase& h, const HardeningCriterion& criterion);
HardeningAnswer harden(const physics::HistoryCase& h, const HardeningCriterion& criterion,
                       std::optional<double> reach);

// The building blocks, in SI units.

// The depth (m) where the peak temperature equals `celsius`; none when the
// surface does not exceed it or it is not above the ambient temperature.
// A root in depth, found to about 1e-14 relative.
std::optional<double> depthReached(const exact::HalfSpace& h, double celsius);
// t8/5 (s) at depth z (m), when the peak there exceeds 800 °C.
std::optional<double> coolingTime85(const exact::HalfSpace& h, double z);
// A steel's Ac1 < Ac3 < melting, as the case has them (a --threshold of
// that name replaces the preset's): one warning per pair out of that order.
std::vector<Warning> ladderWarnings(const Case& c);

// The cooling measure at depth z (m); none where the peak does not pass
// 500 °C.
std::optional<CoolingMeasure> coolingMeasure(const exact::HalfSpace& h, double z);
// The time (s) depth z (m) spends above `celsius`; 0 where its peak does not
// pass it.
double timeAbove(const exact::HalfSpace& h, double z, double celsius);
// The criterion judged on the field; `reach`, when given, is the threshold's
// depthReached (m), already known to the caller.
HardeningAnswer harden(const exact::HalfSpace& h, const HardeningCriterion& criterion);
HardeningAnswer harden(const exact::HalfSpace& h, const HardeningCriterion& criterion,
                       std::optional<double> reach);

// The same on a numerical solution, to well below its stated error.
std::optional<double> coolingTime85(const numerical::NumericalBody& b, double z);
std::optional<CoolingMeasure> coolingMeasure(const numerical::NumericalBody& b, double z);
double timeAbove(const numerical::NumericalBody& b, double z, double celsius);
HardeningAnswer harden(const numerical::NumericalBody& b, const HardeningCriterion& criterion,
                       std::optional<double> reach);

}  // namespace ph::answers
