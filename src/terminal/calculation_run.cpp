/*
 * Passes the events of a calculation on to a list of observers and sets up that list for a run
 * mode. runCalculation builds a RunViews on the stack, and calculate reports to it; the views are
 * told in the order they were added. Only surfaceStarted and extremesFound can ask for a stop, by
 * returning kStop.
 */
#include "terminal/calculation_run.h"

#include "model/calculation.h"
#include "terminal/frames.h"
#include "terminal/run_mode.h"

namespace ph {

Proceed Observers::surfaceStarted(const CalcState& c) {
  for (CalcObserver* o : list_) {
    // Returns at the first kStop, so observers later in the list do not hear of this surface.
    if (o->surfaceStarted(c) == Proceed::kStop) return Proceed::kStop;
  }
  return Proceed::kGoOn;
}

void Observers::volumeStarted(const CalcState& c) {
  for (CalcObserver* o : list_) o->volumeStarted(c);
}

void Observers::pointStarted(const PointStart& p) {
  for (CalcObserver* o : list_) o->pointStarted(p);
}

Proceed Observers::extremesFound(const CalcState& c, const Extremes& e) {
  for (CalcObserver* o : list_) {
    if (o->extremesFound(c, e) == Proceed::kStop) return Proceed::kStop;
  }
  return Proceed::kGoOn;
}

void Observers::searchFailed(const BracketFailure& f) {
  for (CalcObserver* o : list_) o->searchFailed(f);
}

void Observers::crossingFound(const Crossing& x) {
  for (CalcObserver* o : list_) o->crossingFound(x);
}

void Observers::pointEnded(const CalcState& c) {
  for (CalcObserver* o : list_) o->pointEnded(c);
}

void Observers::volumeEnded(const CalcState& c) {
  for (CalcObserver* o : list_) o->volumeEnded(c);
}

RunViews::RunViews(Screen& screen, RecordDestination& report, Integer mode, Language language,
                   CalcObserver* extra)
    : screen_(screen),
      trace_(screen, language),
      chart_(screen),
      failures_(screen),
      report_(report, mode == kTrace ? &screen.console : nullptr) {
  // The list keeps pointers to these members, so a copied RunViews would still point to the
  // original's views. Both trace_ and chart_ exist in either mode, but only the added one is told
  // anything.
  if (mode == kTrace) add(trace_);
  if (mode == kCompute) add(chart_);
  add(failures_);
  add(report_);
  if (extra) add(*extra);
}

Proceed RunViews::surfaceStarted(const CalcState& c) {
  // Every mode starts from a blank screen.
  paintScreen(screen_);
  return Observers::surfaceStarted(c);
}

Proceed runCalculation(Screen& screen, RecordDestination& report, Integer mode, CalcState& state,
                       CalcObserver* extra) {
  RunViews views(screen, report, mode, state.language, extra);
  return calculate(state, views);
}

}  // namespace ph
