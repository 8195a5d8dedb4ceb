// The menu selection widget.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "driver/run_state.h"

namespace ph {

// mode: 1 draw, 2 draw and highlight, 3 choose (set to 2 after a choice).
// style: 1 double vertical lines, 2 panel, other none. Items are CP866 texts
// of one length. Returns the chosen item, or 27 for Esc (mode 3).
Integer menuSelect(Run& r, Integer& mode, Integer style, std::string_view title, Integer n,
                   std::span<const Integer> hotKeyPositions, std::span<const std::string> items,
                   Integer& selection);

}  // namespace ph
