// The figures of a calculated case in the record every output takes
// (exports/run_figures.h): the points as the calculation left them, the
// answers from the case's exact field, the warnings in the run's language.
#pragma once

#include <string>
#include <vector>

#include "model/calc_state.h"
#include "outputs/run_figures.h"
#include "outputs/window_figures.h"
#include "physics/case.h"
#include "physics/solver.h"

namespace ph {

// `points`: the state at the end of each point, in order (a PointLog's).
// Each point's crossings list the levels of the first point's table (the
// surface's, the hottest), so every point has the same levels and a level
// it never reaches is empty. The surface has no rate or gradient extremes:
// its report lists none, the true ones being unbounded or spread over the
// whole pulse.
RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language);

// The curves only the plot draws: each point's cycle T(t) and the peak
// temperature over depth, from the exact field of the record's case.
void addPlotCurves(RunFigures& figures);

// A process window's cells in the record the window's CSV, heat map and
// summary take; `targetName` names the hardening threshold, one of the
// window's thresholds.
WindowFigures windowFiguresOf(const solver::Window& window, const std::string& targetName);

}  // namespace ph
