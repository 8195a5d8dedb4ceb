// A process window from the command line (--window-pulse with
// --window-power-density): the grid computed on every core, its cells as
// CSV and as a heat map, and one line on what it found.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "input/command_line.h"
#include "physics/solver.h"

namespace ph {

// The solver's request for the window the options give, on `threads`
// threads (0 every core), the mode's --threads unless given.
solver::WindowRequest windowRequest(const Options& options, const WindowMode& mode,
                                    std::optional<unsigned> threads = std::nullopt);

// The whole run; returns the exit status (0, 1 a file, data.inp or gnuplot
// missing, 70 gnuplot failed). `workDir` holds data.inp for the language.
// The line goes to `out`, or to `err` when the CSV goes to standard output;
// messages go to `err`. The cells stream into the CSV as they are computed;
// the plot keeps a few bytes a cell. `progress`: `err` is a terminal, on
// which a run longer than a second shows how far it has got.
int runWindow(const Options& options, const WindowMode& mode, const std::filesystem::path& workDir,
              std::ostream& out, std::ostream& err, bool progress = false);

}  // namespace ph
