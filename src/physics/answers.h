// The answers a hardening engineer asks of a case, from its exact field in
// double precision: how deep each threshold temperature reaches, when each
// point passes it and for how long, the cooling time from 800 °C to 500 °C,
// the depth the critical cooling rate holds down to, whether and how deep the
// surface melts, and the warnings where a figure leaves what the model
// covers. A figure that does not exist is std::nullopt. Units are in the
// member names: mm, ms, °C (C), K/s (Ks).
#pragma once

#include <optional>
#include <string>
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
};

struct MeltingAnswer {
  double meltingC = 0;
  bool melts = false;                   // the surface peak exceeds it
  std::optional<double> meltedDepthMm;  // the depth whose peak equals it
};

enum class WarningCode {
  ThresholdNotReached,        // subject, value = threshold °C, other = surface peak °C
  ThresholdNotAboveAmbient,   // subject, value = threshold °C, other = ambient °C
  SurfaceMelts,               // value = melting °C, other = surface peak °C, depth = melted depth mm
  BelowFirstLevel,            // value = first level °C, depth = where the peak falls to it, other = last depth mm
  BelowThreshold,             // subject, value = threshold °C, depth = the depth it reaches, other = last depth mm
  NoPointPasses800,           // other = surface peak °C
  SurfaceSlowerThanCritical,  // value = critical rate K/s, other = the surface's mean rate K/s
};

struct Warning {
  WarningCode code{};
  std::string subject;  // the threshold's name, where it concerns one
  double value = 0;
  double other = 0;
  double depthMm = 0;

  std::string english() const;
  std::string russian() const;  // UTF-8
};

struct Answers {
  double surfacePeakC = 0;  // ambient + the surface rise at the end of the pulse
  std::vector<ThresholdAnswer> thresholds;
  std::vector<CoolingTimeAtPoint> coolingTimes;  // one per depth asked for
  std::optional<double> criticalCoolingRateKs;   // the case's, when it has one
  // Down to this depth the mean cooling rate from 800 °C to 500 °C exceeds
  // the critical one. When it does so at every depth whose peak passes
  // 800 °C, this is the depth 800 °C reaches and the flag is set.
  std::optional<double> criticalRateDepthMm;
  bool criticalRateDepthIs800Depth = false;
  std::optional<MeltingAnswer> melting;  // when the case has a melting temperature
  // The depth below which the peak stays under the ladder's first level.
  std::optional<double> firstLevelDepthMm;
  std::vector<Warning> warnings;
};

// The answers at the case's own points (exact::pointDepths).
Answers answer(const Case& c);
// ... or at the given depths, mm.
Answers answer(const Case& c, const std::vector<double>& depthsMm);

// The building blocks, in SI units.

// The depth (m) where the peak temperature equals `celsius`; none when the
// surface does not exceed it or it is not above the ambient temperature.
// A root in depth, found to about 1e-14 relative.
std::optional<double> depthReached(const exact::HalfSpace& h, double celsius);
// t8/5 (s) at depth z (m), when the peak there exceeds 800 °C.
std::optional<double> coolingTime85(const exact::HalfSpace& h, double z);
// The depth (m) down to which 300 K / t8/5 exceeds `rate` (K/s); none when
// the surface already cools more slowly or never passes 800 °C. `limited`
// is set when the rate holds at every depth whose peak passes 800 °C.
std::optional<double> criticalRateDepth(const exact::HalfSpace& h, double rate, bool* limited = nullptr);

}  // namespace ph::answers
