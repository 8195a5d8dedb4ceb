// The outputs a run writes beside its report when the command line asks for
// them: the summary, the JSON, the CSV and the plot of a completed
// calculation. Each failure is one line on the error stream naming the file;
// the others are still written.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/command_line.h"
#include "outputs/run_figures.h"

namespace ph {

// True when --json or --csv goes to standard output, which the summary then
// leaves to it.
bool outputsUseStandardOutput(const Options& options);

// Runs one output's `write`. A failure is one line on `err` and leaves its
// status in `status` unless an earlier one is there (1 a file or a missing
// gnuplot, 64 a plot name, 70 gnuplot failing on the script), so that the
// next output is still tried and the first failure decides the exit.
void tryOutput(int& status, std::ostream& err, const std::function<void()>& write);

// True when the command line asks for --json, --csv or --plot.
bool outputsAsked(const Options& options);

// Writes the outputs of `options` for the figures of a calculated case:
// the summary on `out` when `summary` is set, then --json, --csv and --plot.
// Returns 0, or the status of the first that failed (1 a file or a missing
// gnuplot, 70 gnuplot failing on the script).
int writeRunOutputs(const Options& options, RunFigures figures, Language language,
                    std::ostream& out, std::ostream& err, bool summary);

}  // namespace ph
