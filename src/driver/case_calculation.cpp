#include "driver/case_calculation.h"

#include "model/calculation.h"
#include "views/report_section.h"

namespace ph {

// How a case is calculated, in one place: the built-in calculation, which
// the model's own choice between it and the exact calculation of an entered
// case is to replace.
CalcState calculationOf(const Case&, Language language) {
  return builtInCalculation(language);
}

Proceed calculateCase(const Case&, CalcState& s, CalcObserver& observer) {
  return calculate(s, observer);
}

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
  return std::move(observer.points);
}

}  // namespace ph
