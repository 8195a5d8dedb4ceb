// Frames and animated fills. Operations that clamp their positions do so in
// the caller's variables (hence the references).
#pragma once

#include <cstdint>

#include "driver/run_state.h"

namespace ph {

inline constexpr std::uint8_t kBlank = ' ';
// A single CP866 byte, not a Unicode code point.
inline constexpr std::uint8_t kShade = 176;  // ░

// The three positions are non-const references, so the caller needs variables, not literals, and
// must keep a copy where the unclamped position matters later.
void drawHLine(Run& r, std::uint8_t ch, Integer attr, Integer& row, Integer& from, Integer& to,
               Integer delay);
// Here the column comes by value, so only the two ends can come back changed.
void drawVLine(Run& r, std::uint8_t ch, Integer attr, Integer& from, Integer column, Integer& to,
               Integer delay);
// The corners come by value, so the caller's coordinates survive the call, unlike those given to
// the fills below.
void drawOutline(Run& r, Integer order, std::uint8_t h, std::uint8_t v, Integer attr, Integer r1,
                 Integer c1, Integer r2, Integer c2, Integer delay);
void drawDoubleBox(Run& r, Integer order, Integer attr, Integer r1, Integer c1, Integer r2,
                   Integer c2, Integer delay);
// Has no colour or delay parameter: the caller chooses only the corners.
void drawPanel(Run& r, Integer r1, Integer c1, Integer r2, Integer c2);
// All four corners are references, so variables reused for a second fill carry any clamping into
// it.
void fillRect(Run& r, Integer mode, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
              Integer& r2, Integer& c2, Integer delay);
void fillRows(Run& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
              Integer& c2, Integer delay);
void fillRowsFromMiddle(Run& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                        Integer& r2, Integer& c2, Integer delay);
void fillColumns(Run& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
                 Integer& c2, Integer delay);
void fillColumnsFromMiddle(Run& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                           Integer& r2, Integer& c2, Integer delay);
void fillRings(Run& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
               Integer& c2, Integer delay);
void paintScreen(Run& r);

}  // namespace ph
