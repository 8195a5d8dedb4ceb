// A case that is not one rectangular pulse on a half-space (a train, a
// shaped pulse, a plate) computed from the field of its power history
// (physics/history_field.h) at each depth, with the searches of
// physics/history_search.h. Each depth's searches run once and are kept, so
// the report's points, the outputs and the answers, which ask for the same
// depths many times, share them. The answers (physics/answers.h) take a
// field of several pulses by its global peak and its last cooling: a
// threshold's depth is where the global peak equals it, t8/5 and the
// cooling measure start at the last passage of 800 °C (or at the peak
// below it), and a point's time above a temperature is the sum over all
// its passages. A HistoryCase is used from one thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "physics/answers.h"
#include "physics/case.h"
#include "physics/exact_solution.h"
#include "physics/history_field.h"
#include "physics/history_search.h"

namespace ph::physics {

class HistoryCase {
 public:
  explicit HistoryCase(const Case& c);

  const Case& theCase() const { return case_; }
  double flux() const { return flux_; }  // W/m²
  const PowerHistory& history() const { return history_; }
  HistoryField field(double z) const;

  // The ladder Tk + m·Ti strictly below the surface's peak, °C, in rising
  // order, as the report's table and the outputs' crossings list it.
  const std::vector<double>& ladder() const;
  // Depth z's figures with the ladder's levels below its peak (by rise, in
  // rising order) in HistoryPoint::levels.
  const HistoryPoint& point(double z) const;
  // Depth z's figures without levels: each depth is scanned once, its
  // levels' crossings found when asked for.
  const HistoryPoint& scanned(double z) const;
  // Every crossing of `celsius` at depth z; none where the peak does not
  // pass it.
  const HistoryLevel* levelAt(double z, double celsius) const;
  // Depth z as a single pulse's point is given (exact::pointAt): the global
  // peak and extremes, and each ladder level below the peak with its first
  // passage up and its last down (a level a plate stays above for ever: at
  // an infinite time, with no rate or gradient) and the whole time above.
  // At the surface the strongest heating is the state at the first level's
  // first passage (or the peak), the steepest gradient the flux's own at the
  // history's highest power.
  exact::PointResult pointResult(double z) const;

  // What the answers read, depths in m, times in s, rises in K.
  double ambient() const { return case_.ambient; }  // °C
  // The hottest the surface gets over the whole history.
  double surfacePeakRise() const;
  double surfaceRise() const { return surfacePeakRise(); }
  // Where the global peak equals `celsius`; none where the surface does not
  // pass it; in a plate whose back face passes it, the thickness.
  std::optional<double> depthReached(double celsius) const;
  double peakRise(double z) const;
  // The first passage up and the last down, the whole time above and the
  // rates then (a point above it for ever: no cooling, no time above).
  answers::ThresholdAtPoint thresholdAt(double z, double celsius) const;
  // From the last passage of 800 °C down to the first of 500 °C after it.
  std::optional<double> coolingTime85(double z) const;
  // The mean rate from the last passage of min(800 °C, the peak) to the
  // first of 500 °C after it.
  std::optional<answers::CoolingMeasure> coolingMeasure(double z) const;
  // The whole time above `celsius`, s: infinite for a plate that stays
  // above it.
  double timeAbove(double z, double celsius) const;

 private:
  // One depth's field (which its scan reads), its scan and the levels
  // asked of it, by rise.
  struct Depth {
    std::unique_ptr<HistoryField> field;
    std::unique_ptr<HistoryScan> scan;         // made when a figure beyond the peak is asked for
    std::optional<HistoryPoint> peak;          // the peak alone (HistoryScan::peak), or the scan's
    std::map<double, HistoryLevel> levels;
    std::optional<HistoryPoint> withLadder;
  };
  Depth& depth(double z) const;
  HistoryScan& scanOf(Depth& d) const;
  // The global peak: a threshold's depth is searched for by it alone.
  const HistoryPoint& peakOf(Depth& d) const;
  std::optional<double> findDepthReached(double celsius) const;

  Case case_;
  PowerHistory history_;
  double flux_ = 0;
  mutable std::optional<std::vector<double>> ladder_;
  mutable std::map<double, Depth> depths_;
  mutable std::map<double, std::optional<double>> reached_;  // by °C
};

// The history case of `c`, kept for the last case asked for on this thread:
// a run's report points, outputs and answers share its searches.
std::shared_ptr<const HistoryCase> historyCaseOf(const Case& c);

}  // namespace ph::physics
