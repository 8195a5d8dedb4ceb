// The menu selection widget.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "terminal/keys.h"
#include "terminal/screen.h"

namespace ph {

// What a call does (mode); a choice leaves it at kMenuHighlight.
inline constexpr Integer kMenuDraw = 1;
inline constexpr Integer kMenuHighlight = 2;  // draw, and highlight the selection
inline constexpr Integer kMenuChoose = 3;
// The frame of the menu (style); any other value draws none.
inline constexpr Integer kMenuDoubleLines = 1;  // double vertical lines at both sides
inline constexpr Integer kMenuPanel = 2;
inline constexpr Integer kMenuPlain = 0;

// Items are CP866 texts of one length. Returns the chosen item, or kKeyEsc
// for Esc (kMenuChoose).
Integer menuSelect(Screen& r, Integer& mode, Integer style, std::string_view title, Integer n,
                   std::span<const Integer> hotKeyPositions, std::span<const std::string> items,
                   Integer& selection);

}  // namespace ph
