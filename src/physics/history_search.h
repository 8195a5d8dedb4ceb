// The searches of a history's field at one depth: the global peak and the
// peak of each pulse, the temperature just before each pulse, every
// crossing of each level with the total time above it, the extreme rates
// and the steepest gradient. They assume nothing of the number of peaks:
// each interval between two breakpoints is sampled from its start on a
// grid that resolves the depth's own time scale, the sign changes of the
// rate (and of its slope, and of the gradient's) are bracketed and refined
// there, and between the turning points found the field is monotone, so
// each level is crossed at most once in each of those stretches.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "physics/history_field.h"

namespace ph::physics {

struct FieldState {
  Instant at;
  double seconds = 0;   // s since the start of the history; infinite for "never"
  double rise = 0;      // T - T0, K
  double rate = 0;      // K/s
  double gradient = 0;  // K/m
};

struct HistoryCrossing {
  bool heating = true;  // crossed on the way up
  FieldState state;
};

struct HistoryLevel {
  double rise = 0;                         // K above the ambient
  std::vector<HistoryCrossing> crossings;  // in time order, up and down in turn
  // The total time above the level; infinite when the field stays above
  // it for ever (a plate whose uniform limit lies above the level).
  double secondsAbove = 0;
};

struct HistoryPoint {
  // The global maximum. A depth whose temperature rises for ever towards a
  // plate's limit has that limit as its peak, at no time (seconds infinite).
  FieldState peak;
  bool peakIsLimit = false;
  // For each pulse of the history, the maximum over its period (from its
  // start to the next pulse's start; the last pulse's for ever after) and
  // the state just before its start (the first: at 0, the ambient).
  std::vector<FieldState> pulsePeaks;
  std::vector<FieldState> beforePulse;
  // The fastest heating and cooling and the most negative gradient; none at
  // the surface, where the rate is unbounded at the steps of the flux and
  // the gradient is the flux's own (-q/k).
  std::optional<FieldState> maxHeating;
  std::optional<FieldState> maxCooling;
  std::optional<FieldState> steepestGradient;
  // Each rise asked for that lies strictly below the peak, in the order given.
  std::vector<HistoryLevel> levels;
};

// levelRises: K above the ambient, each > 0.
HistoryPoint searchHistory(const HistoryField& field, const std::vector<double>& levelRises);

// The same searches on any field at one point (a spot's, say): its range
// from first() is split at its breakpoints, and the per-pulse figures are
// taken over the pulses starting at `pulseStarts` (none: one over the whole
// range). `surface`: the point is on the surface, where the rate is
// unbounded at the steps of the flux. A field without slopes has its
// extreme rates and steepest gradient refined from their values alone;
// without `extremes` they are not sought (the point's maxHeating,
// maxCooling and steepestGradient are then empty).
HistoryPoint searchField(const PointField& field, const std::vector<double>& levelRises,
                         const std::vector<double>& pulseStarts, bool surface, bool extremes = true);

}  // namespace ph::physics
