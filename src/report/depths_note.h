// The note that closes data.out when the outputs were asked at depths of the
// user's choosing (--depths): the report keeps the case's own points, and
// says so where a reader of it looks for the others.
#pragma once

#include <vector>

#include "base/language.h"
#include "physics/case.h"
#include "records/layout.h"

namespace ph {

// The note's lines, UTF-8, in `language`.
std::vector<std::string> depthsNoteLines(const Case& c, const std::vector<double>& depthsMm, Language language);

// Appends an empty line and the note to `report`, CP866 as every report line.
void writeDepthsNote(RecordDestination& report, const Case& c, const std::vector<double>& depthsMm,
                     Language language);

}  // namespace ph
