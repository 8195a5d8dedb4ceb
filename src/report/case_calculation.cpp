/*
 * Runs the case's calculation under an observer that writes each ended point's section to the
 * report, if there is one, and then passes the point to PointLog, whose points are returned.
 */
#include "report/case_calculation.h"

#include "model/calculation.h"
#include "report/report_section.h"

namespace ph {

namespace {

class Sections : public PointLog {
 public:
  explicit Sections(RecordDestination* report) : report_(report) {}
  void pointEnded(const CalcState& c) override {
    if (report_) ReportSection(*report_, nullptr).pointEnded(c);
    PointLog::pointEnded(c);
  }

 private:
  RecordDestination* report_;
};

}  // namespace

CalcState caseState(const Case& c, Language language) {
  return calculationOf(c, language);
}

std::vector<CalcState> calculatePoints(const Case& c, CalcState& state, RecordDestination* report) {
  Sections observer(report);
  calculateCase(c, state, observer);
  // A member of a local object is not moved implicitly; without std::move the states would be
  // copied.
  return std::move(observer.points);
}

}  // namespace ph
