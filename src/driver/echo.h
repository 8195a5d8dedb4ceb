// The title and input-data echo that heads the console screen and data.out.
#pragma once

#include <string_view>

#include "layout/layout.h"
#include "driver/run_state.h"

namespace ph {

// Writes echo statement `number` (1 to 17) of the run's language to `dest`;
// `date` is today's date as 8 CP866 characters (used by statement 3).
void writeEchoStatement(Run& r, RecordDestination& dest, int number, std::string_view date);

}  // namespace ph
