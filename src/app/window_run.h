// A process window from the command line (--window-pulse with
// --window-power-density): the grid computed on every core, its cells as
// CSV and as a heat map, and one line on what it found.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "input/command_line.h"
#include "physics/solver.h"

namespace ph {

// exports/window_figures.h; not included here, so that this header goes
// beside the calculation's, whose names the outputs' record shares.
struct WindowCell;

// The solver's request for the window the options give; `threads` 0 takes
// every core.
solver::WindowRequest windowRequest(const Options& options, unsigned threads = 0);

// A cell in the record the CSV and the plot take.
WindowCell windowCellFigures(const solver::WindowCell& cell);

// What the summary line says of the cells, gathered as they come.
struct WindowTally {
  std::size_t cells = 0;
  std::size_t melting = 0;
  // The deepest hardened depth without melting (the first such cell in the
  // window's order on a tie).
  std::optional<double> deepestMm;
  double deepestPulseMs = 0;
  double deepestPowerDensity = 0;  // W/cm²

  void add(const solver::WindowCell& cell);
};

// One line: the cells, how many melt, and the deepest hardened depth
// without melting and where it is.
std::string windowSummaryText(const solver::Window& grid, const WindowTally& tally, const Case& c,
                              const std::string& targetName, Language language);

// The whole run; returns the exit status (0, 1 a file, data.inp or gnuplot
// missing, 70 gnuplot failed). `workDir` holds data.inp for the language.
// The line goes to `out`, or to `err` when the CSV goes to standard output;
// messages go to `err`. The cells stream into the CSV as they are computed;
// the plot keeps a few bytes a cell. `progress`: `err` is a terminal, on
// which a run longer than a second shows how far it has got.
int runWindow(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
              std::ostream& err, bool progress = false);

}  // namespace ph
