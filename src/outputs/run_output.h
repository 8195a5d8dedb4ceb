// What a run without a terminal hands back: one record with the figures of
// whatever it ran, which every writer (summary, JSON, CSV, plots) and a
// caller of the library take.
#pragma once

#include <optional>

#include "outputs/run_figures.h"
#include "outputs/window_figures.h"
#include "physics/solver.h"

namespace ph {

struct RunOutput {
  std::optional<RunFigures> figures;            // a calculated case's
  std::optional<solver::SolveResult> solution;  // a search for the pulse's
  std::optional<WindowFigures> window;          // a process window's
};

}  // namespace ph
