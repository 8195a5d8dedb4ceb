// A process window from the command line (--window-pulse with
// --window-power-density): the grid computed on every core, its cells as
// CSV and as a heat map, and one line on what it found.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "input/command_line.h"
#include "physics/solver.h"

namespace ph {

// exports/window_figures.h; not included here, so that this header goes
// beside the calculation's, whose names the outputs' record shares.
struct WindowFigures;

// The solver's request for the window the options give; `threads` 0 takes
// every core.
solver::WindowRequest windowRequest(const Options& options, unsigned threads = 0);

// The cells in the record the CSV and the plot take.
WindowFigures windowFigures(const solver::Window& window, const std::string& targetName);

// One line: the cells, how many melt, and the deepest hardened depth
// without melting and where it is.
std::string windowSummaryText(const solver::Window& window, const Case& c,
                              const std::string& targetName, Language language);

// The whole run; returns the exit status (0, 1 a file, data.inp or gnuplot
// missing, 70 gnuplot failed). `workDir` holds data.inp for the language.
// The line goes to `out`, or to `err` when the CSV goes to standard output;
// messages go to `err`.
int runWindow(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
              std::ostream& err);

}  // namespace ph
