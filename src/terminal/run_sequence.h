// The program's run sequence, from the colour table to the final screen.
#pragma once

#include <filesystem>
#include <optional>

#include "model/calc_state.h"
#include "physics/case.h"
#include "terminal/run_state.h"

namespace ph {

// The whole run of a case. Returns normally at its end; an early end
// (Ctrl+C, an error the user can cause, a signal) arrives as RunEnded. The
// built-in case runs the original calculation, an entered one the exact one;
// both show and report through the same views. A language given on the
// command line takes the place of data.inp's.
void runProgram(Run& r, const Case& theCase = Case{}, std::optional<Language> language = std::nullopt);

}  // namespace ph
