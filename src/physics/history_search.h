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
#include <memory>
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

// One depth's field scanned once: its figures, then the crossings of any
// level asked for later (a threshold's, 800 °C's) without scanning again.
// The field must outlive the scan.
class HistoryScan {
 public:
  explicit HistoryScan(const HistoryField& field);
  // Any other field (a spot's, say), by its first(), breakpoints() and
  // last(); `surface`: a point of the surface, where the rate is unbounded
  // at the steps of the power; the pulses' starts (by default first()) for
  // the per-pulse figures.
  HistoryScan(const PointField& field, bool surface, std::vector<double> pulseStarts = {});
  ~HistoryScan();
  HistoryScan(HistoryScan&&) noexcept;
  HistoryScan& operator=(HistoryScan&&) noexcept;

  // Every figure but the levels (whose list is empty here).
  const HistoryPoint& point() const;
  // Every crossing of one rise (K above the ambient); none at or above the peak.
  HistoryLevel level(double rise) const;

  // The global peak alone (HistoryPoint's peak and peakIsLimit; the rest
  // empty), the same as a scan's: of a train only the periods that could
  // hold it are scanned, those whose bound (HistoryField::periodBounds)
  // passes the best found, the highest first, after the last interval.
  static HistoryPoint peak(const HistoryField& field);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// levelRises: K above the ambient; those not strictly between 0 and the
// peak are left out.
HistoryPoint searchHistory(const HistoryField& field, const std::vector<double>& levelRises);
HistoryPoint searchField(const PointField& field, bool surface, const std::vector<double>& levelRises,
                         std::vector<double> pulseStarts = {});

}  // namespace ph::physics
