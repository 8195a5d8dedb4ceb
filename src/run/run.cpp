#include "run/run.h"

#include <vector>

#include "outputs/run_figures_of.h"
#include "report/case_calculation.h"
#include "report/echo.h"
#include "report/report_file.h"

namespace ph {
namespace {

RunOutput runCase(const Case& c, const RunSettings& s) {
  CalcState state = caseState(c, s.language);
  std::vector<CalcState> points;
  if (s.report) {
    ReportFile report;
    report.open(*s.report);
    writeReportHead(state, report, reportDate(s.today));
    points = calculatePoints(c, state, &report);
    report.close();
  } else {
    points = calculatePoints(c, state, nullptr);
  }
  RunOutput out;
  out.figures = runFiguresOf(c, points, s.language);
  return out;
}

}  // namespace

RunOutput run(const Job& job, const RunSettings& settings) {
  if (const auto* j = std::get_if<CaseJob>(&job)) return runCase(j->theCase, settings);
  RunOutput out;
  if (const auto* j = std::get_if<SolveJob>(&job)) {
    out.solution = solver::solve(j->request);
  } else if (const auto* j = std::get_if<WindowJob>(&job)) {
    out.window = windowFiguresOf(solver::window(j->request), j->targetName);
  }
  return out;
}

}  // namespace ph
