// Frames and animated fills. Operations that clamp their positions do so in
// the caller's variables (hence the references).
#pragma once

#include <cstdint>

#include "terminal/colours.h"
#include "terminal/screen.h"

namespace ph {

inline constexpr std::uint8_t kBlank = ' ';
inline constexpr std::uint8_t kShade = 176;  // ░

// The mode of fillRect: the order in which the rectangle is filled, with the
// pause after each step.
inline constexpr Integer kFillRows = 1;               // a row at a time, from r1 to r2
inline constexpr Integer kFillRowsFromMiddle = 2;     // pairs of rows, from the middle out
inline constexpr Integer kFillColumns = 3;            // a column at a time, from c1 to c2
inline constexpr Integer kFillColumnsFromMiddle = 4;  // pairs of columns, from the middle out
inline constexpr Integer kFillRings = 5;              // rings, from the border in

// The order of an outline's four sides.
inline constexpr Integer kOutlineRowsFirst = 1;     // top, bottom, left, right
inline constexpr Integer kOutlineColumnsFirst = 2;  // left, right, top, bottom
inline constexpr Integer kOutlineClockwise = 3;     // top, right, bottom, left, as one line

void drawHLine(Screen& r, std::uint8_t ch, Integer attr, Integer& row, Integer& from, Integer& to,
               Integer delay);
void drawVLine(Screen& r, std::uint8_t ch, Integer attr, Integer& from, Integer column, Integer& to,
               Integer delay);
void drawOutline(Screen& r, Integer order, std::uint8_t h, std::uint8_t v, Integer attr, Integer r1,
                 Integer c1, Integer r2, Integer c2, Integer delay);
void drawDoubleBox(Screen& r, Integer order, Integer attr, Integer r1, Integer c1, Integer r2,
                   Integer c2, Integer delay);
void drawPanel(Screen& r, Integer r1, Integer c1, Integer r2, Integer c2);
void fillRect(Screen& r, Integer mode, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
              Integer& r2, Integer& c2, Integer delay);
void fillRows(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
              Integer& c2, Integer delay);
void fillRowsFromMiddle(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                        Integer& r2, Integer& c2, Integer delay);
void fillColumns(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
                 Integer& c2, Integer delay);
void fillColumnsFromMiddle(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                           Integer& r2, Integer& c2, Integer delay);
void fillRings(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
               Integer& c2, Integer delay);
void paintScreen(Screen& r);

}  // namespace ph
