// The run's figures as JSON: `program`, `case`, `points`, `answers` and
// `warnings`, values in full precision (shortest text that reads back to the
// same double), units in the key names, null for a figure that does not exist.
#pragma once

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "outputs/run_figures.h"

namespace ph {

// Keys in the order written, so that the text reads top-down like the run.
nlohmann::ordered_json runJson(const RunFigures& figures);

// The JSON text, two-space indented, ending in LF.
std::string runJsonText(const RunFigures& figures);

// Writes runJsonText to `path` ("-" for standard output); throws
// OutputFileError.
void writeRunJson(const std::string& path, const RunFigures& figures, std::ostream& standardOutput = std::cout);

}  // namespace ph
