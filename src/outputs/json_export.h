// The run's figures as JSON: `program`, `case`, `points`, `answers` and
// `warnings`, values in full precision (shortest text that reads back to the
// same double), units in the key names, null for a figure that does not exist.
#pragma once

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "outputs/run_figures.h"
#include "outputs/sweep_figures.h"

namespace ph {

// Keys in the order written, so that the text reads top-down like the run;
// `depths_mm` after `case` when the points are at the depths of --depths.
nlohmann::ordered_json runJson(const RunFigures& figures);

// A sweep as an array of the per-case documents, in the rows' order: each
// with its `line` in the cases file, its `case_columns`, `status` (ok or
// refused) and `reason`, with --solve its `solution`, then runJson's keys
// for an answered row (a refused one has only `program`).
nlohmann::ordered_json sweepJson(const SweepFigures& sweep);
std::string sweepJsonText(const SweepFigures& sweep);

// The JSON text, two-space indented, ending in LF.
std::string runJsonText(const RunFigures& figures);

// Writes runJsonText to `path` ("-" for standard output); throws
// OutputFileError.
void writeRunJson(const std::string& path, const RunFigures& figures, std::ostream& standardOutput = std::cout);

}  // namespace ph
