// The short text a batch run prints to standard output: the case in one
// line, one row per point in aligned columns with the units in the header,
// and the answers below (threshold depths, critical cooling, melting,
// warnings). UTF-8, LF, in English or Russian.
#pragma once

#include <string>

#include "outputs/run_figures.h"

namespace ph {

std::string summaryText(const RunFigures& figures, Language language);

}  // namespace ph
