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

// One level of the ladder at one point: the passage on the way up and on the
// way down, with the rate and gradient then, and the time in between.
struct LevelCrossingFigures {
  double levelC = 0;
  std::optional<double> heatingTimeMs;
  std::optional<double> coolingTimeMs;
  std::optional<double> heatingRateKs;
  std::optional<double> coolingRateKs;  // negative
  std::optional<double> heatingGradientKm;
  std::optional<double> coolingGradientKm;
  std::optional<double> timeAboveMs;
};

struct PointFigures {
  int j = 0;
  double depthMm = 0;
  double maxTemperatureC = 0;
  double timeOfMaxMs = 0;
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
};

struct ThresholdFigures {
  std::string name;
  double celsius = 0;
  std::optional<double> depthReachedMm;  // empty when the surface peak stays below it
  // One entry per point, in the order of RunFigures::points; a shorter list
  // leaves the remaining points empty.
  std::vector<ThresholdAtPointFigures> points;
};

// The depth down to which the mean cooling rate from 800 °C to 500 °C
// exceeds a steel's critical cooling rate.
struct CriticalCooling {
  double rateKs = 0;
  std::optional<double> depthMm;  // empty when no depth cools fast enough
};

struct Melting {
  double meltingC = 0;
  bool melts = false;
  std::optional<double> meltedDepthMm;
};

struct AnswerFigures {
  std::vector<ThresholdFigures> thresholds;
  // t8/5 at each point, in the order of RunFigures::points; empty where the
  // peak stays below 800 °C.
  std::vector<std::optional<double>> t85Ms;
  std::optional<CriticalCooling> criticalCooling;  // for a preset with a critical rate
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

struct RunFigures {
  ProgramInfo program;
  Case inputCase;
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

}  // namespace ph
