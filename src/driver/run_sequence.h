// The program's run sequence, from the colour table to the final screen.
#pragma once

#include <filesystem>
#include <optional>

#include "driver/run_state.h"

namespace ph {

// The eleven text attributes of the screen elements.
void storeColourTable(UiState& ui);
// The built-in parameter set and its derived a and q0, in single precision.
void storeParameters(CalcState& s);
// cp1, cp2, cp3: stored when a calculation starts.
void storeCoefficients(CalcState& s);
// 1 (Russian) when a line of the file selects it, else 2 (English). Throws
// RunEnded naming the file when it cannot be opened.
Integer chooseLanguage(const std::filesystem::path& dataInp);

// The whole run. Returns normally at its end; an early end (Ctrl+C, an error
// the user can cause, a signal) arrives as RunEnded. A language given on the
// command line takes the place of data.inp's.
void runProgram(Run& r, std::optional<Integer> language = std::nullopt);

}  // namespace ph
