// A case that is not one rectangular pulse on a half-space (a train, a
// shaped pulse, a plate) computed from the field of its power history
// (physics/history_field.h) at each depth, with the searches of
// physics/history_search.h. Each depth's searches run once and are kept, so
// the report's points, the outputs and the answers, which ask for the same
// depths many times, share them; the answers read the case through
// answers::AnswerField, judged by the global peak and the last cooling.
// A HistoryCase is used from one thread.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "physics/answers.h"
#include "physics/case.h"
#include "physics/exact_solution.h"
#include "physics/history_field.h"
#include "physics/history_search.h"

namespace ph::physics {

class HistoryCase final : public answers::AnswerField {
 public:
  explicit HistoryCase(const Case& c);

  const Case& theCase() const { return case_; }
  double flux() const { return flux_; }  // W/m²
  const PowerHistory& history() const { return history_; }
  HistoryField field(double z) const;

  // The ladder Tk + m·Ti strictly below the surface's peak, °C, in rising
  // order, as the report's table and the outputs' crossings list it.
  const std::vector<double>& ladder() const;
  // Depth z's searches with the ladder's levels (and the answers' own:
  // the thresholds, 500 and 800 °C); its levels in HistoryPoint::levels
  // are those below its peak, by rise.
  const HistoryPoint& point(double z) const;
  // The level of `celsius` in a point's searches; none where the peak
  // does not pass it.
  const HistoryLevel* level(const HistoryPoint& p, double celsius) const;
  // Depth z as a single pulse's point is given (exact::pointAt): the global
  // peak and extremes, and each ladder level below the peak with its first
  // passage up and its last down (a level a plate stays above for ever: at
  // an infinite time, with no rate or gradient) and the whole time above.
  // At the surface the strongest heating is the state at the first level's
  // first passage (or the peak), the steepest gradient the flux's own at the
  // history's highest power.
  exact::PointResult pointResult(double z) const;

  // answers::AnswerField
  double ambient() const override { return case_.ambient; }
  double surfacePeakRise() const override;
  std::optional<double> depthReached(double celsius) const override;
  double peakRise(double z) const override;
  answers::ThresholdAtPoint thresholdAt(double z, double celsius) const override;
  std::optional<double> coolingTime85(double z) const override;
  std::optional<answers::CoolingMeasure> coolingMeasure(double z) const override;
  double timeAbove(double z, double celsius) const override;

 private:
  // Depth z's searches with the answers' levels only, or the point's when
  // it is known.
  const HistoryPoint& answersPoint(double z) const;
  std::vector<double> rises(const std::vector<double>& celsius) const;

  Case case_;
  PowerHistory history_;
  double flux_ = 0;
  std::vector<double> answerLevels_;  // °C
  mutable std::optional<std::vector<double>> ladder_;
  mutable std::map<double, HistoryPoint> points_, answerPoints_;
};

}  // namespace ph::physics
