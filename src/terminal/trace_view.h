// The trace of a Trace run: the intermediate values of every step written
// to the console as the calculation finds them, and the pause for a key
// after the surface's head and after each depth point's extrema, where Esc
// stops the calculation.
#pragma once

#include "model/calc_observer.h"
#include "terminal/screen.h"

namespace ph {

class TraceView : public CalcObserver {
 public:
  TraceView(Screen& screen, Language language) : screen_(screen), language_(language) {}

  Proceed surfaceStarted(const CalcState& c) override;
  void volumeStarted(const CalcState& c) override;
  void pointStarted(const PointStart& p) override;
  Proceed extremesFound(const CalcState& c, const Extremes& e) override;
  void crossingFound(const Crossing& x) override;
  void pointEnded(const CalcState& c) override;

 private:
  // The key read at a pause is kept in uiState.lastKey; Esc stops.
  Proceed pause();

  Screen& screen_;
  Language language_;
};

}  // namespace ph
