// The progress chart of a Compute run: one bar per point, its height in
// proportion to the point's maximum temperature, the point number under it
// and the rounded maximum on top.
#pragma once

#include "model/calc_observer.h"
#include "model/calc_state.h"
#include "terminal/screen.h"

namespace ph {

// The integer nearest to x, halves away from zero.
Integer nearest(double x);

// Bar of point j (2 .. 16) with maximum temperature tm (at most tmax).
void showPointBar(Screen& screen, Integer j, Real tm, Real tmax);

// The chart as a calculation goes: the progress screen with the full bar of
// the surface, a bar per depth point that fits the 80 columns, and the
// message when the last point stays below the first level.
class ProgressChart : public CalcObserver {
 public:
  explicit ProgressChart(Screen& screen) : screen_(screen) {}

  Proceed surfaceStarted(const CalcState& c) override;
  void pointEnded(const CalcState& c) override;
  void volumeEnded(const CalcState& c) override;

 private:
  Screen& screen_;
};

}  // namespace ph
