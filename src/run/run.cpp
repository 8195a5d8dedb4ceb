/*
 * Turns one job into one output by the alternative the variant holds: a case is calculated into
 * figures, a solve goes to the solver, and a window is collected whole or, given a sink, streamed
 * in blocks. A case is figured at the depths it was given or from the points just calculated, with
 * the report written on the way when a path is set. The settings matter to the case branch alone.
 */
#include "run/run.h"

#include <span>
#include <vector>

#include "outputs/run_figures_of.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "report/case_calculation.h"
#include "report/depths_note.h"
#include "report/echo.h"
#include "report/report_file.h"

namespace ph {
namespace {

RunOutput runCase(const CaseJob& job, const RunSettings& s) {
  const Case& c = job.theCase;
  const auto criterion = answers::hardeningCriterion(c, job.hardeningThreshold, job.minTimeAboveMs);
  RunOutput out;
  // A surface that stays below the first level has no table to calculate
  // (a sweep, which writes no report, answers such a case): its points
  // come from the exact field.
  if (!s.report && !(c.firstLevel < c.surfaceMaxCelsius())) {
    // The test above is negated, so a surface peak equal to the first level comes here too.
    std::vector<double> depths = job.depthsMm.value_or(std::vector<double>{});
    if (!job.depthsMm) {
      // The factor brings the depths to the millimetres of depthsMm: 0.00025 becomes 0.25.
      for (const double z : exact::pointDepths(c)) depths.push_back(z * 1e3);
    }
    out.figures = runFiguresAt(c, depths, s.language, criterion);
    // These depths were the case's own, so the figures must not carry them as depths that were
    // asked for.
    if (!job.depthsMm) out.figures->depthsMm.reset();
    return out;
  }
  // Stays empty when depths are given without a report; the figures are then taken at the depths
  // and these points are not read.
  std::vector<CalcState> points;
  if (s.report) {
    CalcState state = caseState(c, s.language);
    ReportFile report;
    report.open(*s.report);
    writeReportHead(state, report, reportDate(s.today));
    points = calculatePoints(c, state, &report);
    // The built-in case's report stays as it always was.
    if (job.depthsMm && !c.builtIn) writeDepthsNote(report, c, *job.depthsMm, s.language);
    report.close();
  } else if (!job.depthsMm) {
    CalcState state = caseState(c, s.language);
    points = calculatePoints(c, state, nullptr);
  }
  out.figures = job.depthsMm ? runFiguresAt(c, *job.depthsMm, s.language, criterion)
                             : runFiguresOf(c, points, s.language, criterion);
  return out;
}

// The window streamed: a few blocks of cells at a time, whatever its size.
WindowAxes axesOf(const solver::WindowRequest& q) {
  if (!q.base.beam) return WindowAxes::pulsePowerDensity;
  return q.speedAxis ? WindowAxes::speedPower : WindowAxes::pulsePower;
}

WindowFigures streamWindow(const WindowJob& job, const WindowCellSink& take) {
  const solver::Window grid = solver::windowGrid(job.request);
  WindowFigures window = windowFiguresOf(grid, job.targetName);
  window.axes = axesOf(job.request);
  std::vector<WindowCellFigures> figures;
  std::size_t first = 0;
  window.threadsUsed = solver::streamWindow(job.request, grid, [&](std::span<solver::WindowCell> block) {
    figures.clear();
    for (const solver::WindowCell& cell : block) figures.push_back(windowCellFiguresOf(cell));
    // The sink runs before the tally takes the block in, and its span views a buffer that the next
    // block clears, so a sink that keeps cells must copy them. With blocks of 64, `first` is 0,
    // then 64.
    take(window, first, figures);
    for (const WindowCellFigures& cell : figures) window.tally.add(cell);
    first += block.size();
  });
  return window;
}

}  // namespace

RunOutput run(const Job& job, const RunSettings& settings, const WindowCellSink& windowCells) {
  if (const auto* j = std::get_if<CaseJob>(&job)) return runCase(*j, settings);
  RunOutput out;
  if (const auto* j = std::get_if<SolveJob>(&job)) {
    out.solution = solver::solve(j->request);
  } else if (const auto* j = std::get_if<WindowJob>(&job)) {
    if (windowCells) {
      out.window = streamWindow(*j, windowCells);
    } else {
      out.window = windowFiguresOf(solver::window(j->request), j->targetName);
      out.window->axes = axesOf(j->request);
    }
  }
  return out;
}

}  // namespace ph
