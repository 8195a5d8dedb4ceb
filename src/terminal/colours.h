// The eleven entries of the colour table (uiState.colours), by the screen
// element that uses them.
#pragma once

#include "terminal/ui_state.h"

namespace ph::colour {

inline constexpr Integer kHighlighted = 1;     // highlighted menu item; the volume end message
inline constexpr Integer kBox = 2;             // menu box and items; progress screen background
inline constexpr Integer kHighlightedKey = 3;  // its hot key; the progress caption
inline constexpr Integer kHotKey = 4;          // hot keys of the other items
inline constexpr Integer kFrame = 5;           // menu frames, panels and boxes
inline constexpr Integer kSpare = 6;           // no screen element
inline constexpr Integer kBarValue = 7;        // maximum temperature above a bar
inline constexpr Integer kSpareCyan = 8;       // no screen element of the running program
inline constexpr Integer kBarLabel = 9;        // point number under a bar
inline constexpr Integer kTitle = 10;          // menu title line
inline constexpr Integer kBar = 11;            // whole-screen fill; the bars

}  // namespace ph::colour

namespace ph {

// The colour table of the program, in the order of the entries above.
inline constexpr Integer kColourTable[11] = {62, 113, 60, 112, 127, 127, 78, 123, 49, 126, 31};

// The eleven text attributes of the screen elements.
inline void storeColourTable(UiState& ui) {
  for (Integer i = 1; i <= 11; ++i) ui.colours(i) = kColourTable[i - 1];
}

}  // namespace ph
