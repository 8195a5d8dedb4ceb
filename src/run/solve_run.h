// --solve from the command line: the pulse length or the power density that
// brings a threshold to a depth with the surface below its limit, printed
// with its surface peak and margin, then the found case run as --batch runs
// a case. A target that cannot be met ends with status 64 and a line that
// says why and gives the nearest feasible figures.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "base/date.h"
#include "input/command_line.h"
#include "physics/solver.h"

namespace ph {

// The solver's request for what the options ask.
solver::SolveRequest solveRequest(const Options& options, const SolveMode& mode);

// The lines above the found case's summary: what was solved for, the pulse
// and power density (which was given, which found), the surface peak and its
// margin to the limit, and the forward check of the depth.
std::string solutionText(const Options& options, const SolveMode& mode,
                         const solver::SolveResult& result, Language language);

// The line on standard error for a target that cannot be met.
std::string infeasibleText(const solver::SolveRequest& request, const solver::SolveResult& result,
                           Language language);

// The line for a solution whose found pulse or power density lies outside
// the range an entered one is held to; none when it lies inside.
std::optional<std::string> foundOutsideRange(const SolveMode& mode, const solver::SolveResult& result,
                                             Language language);

// The whole run, as runBatch runs a case (`workDir` holds data.inp and the
// report; `today` is the report head's date): the solution on `out` (on `err`
// when --json or --csv takes standard output), then the found case's report,
// summary and outputs. Returns the exit status: 0, 64 a target that cannot
// be met, else runBatch's.
int runSolve(const Options& options, const SolveMode& mode, const std::filesystem::path& workDir,
             std::ostream& out, std::ostream& err, std::optional<Date> today = std::nullopt);

}  // namespace ph
