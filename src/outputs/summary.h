// The short text a batch run prints to standard output: the case in one
// line, one row per point in aligned columns with the units in the header,
// and the answers below (threshold depths, critical cooling, melting,
// warnings). UTF-8, LF, in English or Russian. A process window's line.
#pragma once

#include <string>

#include "outputs/run_figures.h"
#include "outputs/sweep_figures.h"
#include "outputs/window_figures.h"

namespace ph {

std::string summaryText(const RunFigures& figures, Language language);

// A process window in one line: the cells, how many melt, and the deepest
// hardened depth without melting and where it is.
std::string windowSummaryText(const WindowFigures& window, const std::string& material,
                              Language language);

// A sweep in one line: how many cases, answered and refused, and the
// lines of the refused ones.
std::string sweepSummaryText(const SweepFigures& sweep, Language language);

}  // namespace ph
