// A sweep from the command line (--cases FILE.csv): every row a case (with
// --solve a target) run on every core, without a terminal and without a
// report; one CSV row per case and, with --json, an array of the per-case
// documents; a refused row says why and the other rows go on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>

#include "input/command_line.h"
#include "outputs/sweep_figures.h"

namespace ph {

// The rows' figures, in the rows' order; `threads` 0 takes every core.
// `finished`, when given, is told from the worker threads how many rows are
// done each time one is, for a progress line.
SweepFigures sweepFigures(const SweepMode& mode, Language language, unsigned threads = 0,
                          const std::function<void(std::size_t)>& finished = {});

// The whole run: the CSV to --csv (standard output when neither --csv nor
// --json is given), the JSON to --json, one line on what was answered (on
// `err` when an output takes standard output) and one line on `err` for
// each refused row; `progress` (whether `err` is a terminal) shows a sweep
// that runs longer than about a second on `err`. Returns 0; 64 when a row
// was refused, once every row is written; 1 an output that cannot be
// written (or data.inp); 70 a fault.
int runSweep(const Options& options, const SweepMode& mode, const std::filesystem::path& workDir,
             std::ostream& out, std::ostream& err, bool progress = false);

}  // namespace ph
