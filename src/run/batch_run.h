// A run without a terminal (--batch): the case calculated as Compute
// calculates it, the report written as an interactive Compute writes it,
// the summary on standard output and the outputs the command line asks for.
// Standard input and output may be files or pipes; the terminal is never
// opened.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "base/date.h"
#include "input/command_line.h"
#include "run/run.h"

namespace ph {

// The exit status of a run without a terminal: `body`'s own, or that of the
// RunEnded it throws (its message on `err`), or 70 for any other fault, told
// as an internal error.
int statusOfRun(std::ostream& err, const std::function<int()>& body);

// What a run without a terminal is given: the language (data.inp in
// `workDir` read here, at most once), `today` (the local date when empty)
// and the report's path in `workDir` (none with --no-report).
RunSettings runSettings(const Options& options, const std::filesystem::path& workDir,
                        std::optional<Date> today);

// The job of a case `c` with what the options add to it: the hardening
// criterion and the depths.
CaseJob caseJob(const Options& options, const Case& c);

// Returns the exit status: 0, 1 a file (data.inp, the report, an output,
// gnuplot missing), 70 an internal fault. `workDir` holds
// data.inp, which sets the language when it exists (English when it does
// not; --lang before either); `today` is the report head's date (the local
// date when empty). Messages go to `err`, one line each.
int runBatch(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
             std::ostream& err, std::optional<Date> today = std::nullopt);

}  // namespace ph
