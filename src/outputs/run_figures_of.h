// The figures of a calculated case in the record every output takes
// (outputs/run_figures.h): the points as the calculation left them, the
// answers from the case's exact field, the warnings in the run's language.
#pragma once

#include <string>
#include <vector>

#include "model/calc_state.h"
#include "outputs/run_figures.h"
#include "outputs/window_figures.h"
#include "physics/case.h"
#include "physics/answers.h"
#include "physics/solver.h"

namespace ph {

// The program's name and version, as every output names them.
ProgramInfo programInfo();

// `points`: the state at the end of each point, in order (a PointLog's).
// Each point's crossings list the levels of the first point's table (the
// surface's, the hottest), so every point has the same levels and a level
// it never reaches is empty. The surface has no rate or gradient extremes:
// its report lists none, the true ones being unbounded or spread over the
// whole pulse.
// The hardening answer is the case's default criterion's (Ac3, the
// material's critical rate) unless one is given; none gives no answer.
RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language);
RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language,
                        const std::optional<answers::HardeningCriterion>& criterion);

// The same figures at the given depths, mm (rising), from the case's exact
// field in double precision instead of a calculation's points; the points
// are numbered from 1 in that order. The built-in set is taken as the
// field of its flux, as above.
RunFigures runFiguresAt(const Case& c, const std::vector<double>& depthsMm, Language language,
                        const std::optional<answers::HardeningCriterion>& criterion);

// The answers, the warnings among them, at `depthsMm` (the points'), from
// the exact field of the record's case; returns its surface peak, °C.
double addAnswers(RunFigures& figures, const std::vector<double>& depthsMm, Language language,
                  const std::optional<answers::HardeningCriterion>& criterion);

// The answers' hardening in the outputs' record.
HardeningVerdictFigures hardeningVerdictOf(answers::HardeningVerdict verdict);
HardeningFigures hardeningFiguresOf(const answers::HardeningAnswer& answer);
std::optional<CoolingFigures> coolingFiguresOf(const std::optional<answers::CoolingMeasure>& measure);

// The curves only the plot draws: each point's cycle T(t) and the peak
// temperature over depth, from the exact field of the record's case.
void addPlotCurves(RunFigures& figures);

// One cell of a process window in the record the outputs take.
WindowCellFigures windowCellFiguresOf(const solver::WindowCell& cell);

// A process window's cells in the record the window's CSV, heat map and
// summary take; `targetName` names the hardening threshold, one of the
// window's thresholds.
WindowFigures windowFiguresOf(const solver::Window& window, const std::string& targetName);

}  // namespace ph
