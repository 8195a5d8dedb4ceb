// A calculation as the program shows it in a run mode: the screen painted,
// then the trace (Trace) or the progress chart (Compute), the diagnostics of
// failed searches and the report section of each point, in that order, and
// any further observer (a test's, a tool's) last.
#pragma once

#include <vector>

#include "model/calc_observer.h"
#include "records/layout.h"
#include "report/report_section.h"
#include "terminal/failed_search.h"
#include "terminal/progress_chart.h"
#include "terminal/screen.h"
#include "terminal/trace_view.h"

namespace ph {

// Tells each observer in turn; a stop from any of them stops.
class Observers : public CalcObserver {
 public:
  void add(CalcObserver& o) { list_.push_back(&o); }

  Proceed surfaceStarted(const CalcState& c) override;
  void volumeStarted(const CalcState& c) override;
  void pointStarted(const PointStart& p) override;
  Proceed extremesFound(const CalcState& c, const Extremes& e) override;
  void searchFailed(const BracketFailure& f) override;
  void crossingFound(const Crossing& x) override;
  void pointEnded(const CalcState& c) override;
  void volumeEnded(const CalcState& c) override;

 private:
  std::vector<CalcObserver*> list_;
};

class RunViews : public Observers {
 public:
  // mode: kCompute or kTrace.
  RunViews(Screen& screen, RecordDestination& report, Integer mode, Language language,
           CalcObserver* extra = nullptr);

  Proceed surfaceStarted(const CalcState& c) override;

 private:
  Screen& screen_;
  TraceView trace_;
  ProgressChart chart_;
  FailedSearchView failures_;
  ReportSection report_;
};

// The whole calculation of `state` in `mode` with its views.
Proceed runCalculation(Screen& screen, RecordDestination& report, Integer mode, CalcState& state,
                       CalcObserver* extra = nullptr);

}  // namespace ph
