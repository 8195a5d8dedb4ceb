/*
 * Draws lines, outlines, double-line boxes and timed rectangle fills on the 80 x 25 screen, with
 * rows and columns counted from 1. Every shape comes down to drawHLine and drawVLine, which place
 * the cursor and write one cell at a time; only box corners and the centre cell of a square ring
 * fill go through putCharAt. The line routines also enforce the limits, changing positions through
 * references so that later edges, and the callers of the fills, see the corrected values.
 */
#include "terminal/frames.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/clock.h"
#include "terminal/primitives.h"

namespace ph {
namespace {

constexpr std::uint8_t kHorizontal = 205;   // ═
constexpr std::uint8_t kVertical = 186;     // ║
constexpr std::uint8_t kTopLeft = 201;      // ╔
constexpr std::uint8_t kTopRight = 187;     // ╗
constexpr std::uint8_t kBottomLeft = 200;   // ╚
constexpr std::uint8_t kBottomRight = 188;  // ╝

// Where a drawing leaves the cursor: the lower of its two rows, kept off the
// bottom line so that a console record after it does not scroll the screen.
Integer endRow(Integer r1, Integer r2) {
  return std::min(std::max(r1, r2), 24);
}

// Equal ends give +1, so the count formula (to - from + step) / step yields one cell. From 80 to 1
// it gives (1 - 80 - 1) / -1 = 80.
Integer stepFor(Integer from, Integer to) {
  return from > to ? -1 : 1;
}

Integer colourOf(const Screen& r, Integer i) {
  return r.uiState.colours(i);
}

// The edges pass the corner variables on, so a clamp made by one edge holds
// for the edges after it (and for a box's corners).
void outline(Screen& r, Integer order, std::uint8_t h, std::uint8_t v, Integer attr, Integer& r1,
             Integer& c1, Integer& r2, Integer& c2, Integer delay) {
  const Integer end = endRow(r1, r2);
  switch (order) {
    case kOutlineRowsFirst:
      drawHLine(r, h, attr, r1, c1, c2, delay);
      drawHLine(r, h, attr, r2, c1, c2, delay);
      drawVLine(r, v, attr, r1, c1, r2, delay);
      drawVLine(r, v, attr, r1, c2, r2, delay);
      break;
    case kOutlineColumnsFirst:
      drawVLine(r, v, attr, r1, c1, r2, delay);
      drawVLine(r, v, attr, r1, c2, r2, delay);
      drawHLine(r, h, attr, r1, c1, c2, delay);
      drawHLine(r, h, attr, r2, c1, c2, delay);
      break;
    // The bottom runs right to left and the left side upwards, so each side starts on the corner
    // where the previous one ended.
    case kOutlineClockwise:
      drawHLine(r, h, attr, r1, c1, c2, delay);
      drawVLine(r, v, attr, r1, c2, r2, delay);
      drawHLine(r, h, attr, r2, c2, c1, delay);
      drawVLine(r, v, attr, r2, c1, r1, delay);
      break;
    // An unknown order draws nothing, but the cursor is still moved.
    default:
      break;
  }
  gotoRowCol(r, end, 1);
}

// The rings close in from the border; what they leave in the middle (one
// cell, or a run along the longer side) is drawn last. Returns false when
// nothing is left, the last ring having covered it.
bool fillRingsFrom(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
                   Integer& c2, Integer delay) {
  const Integer rmin = std::min(r1, r2);
  const Integer rmax = std::max(r1, r2);
  const Integer cmin = std::min(c1, c2);
  const Integer cmax = std::max(c1, c2);
  const Integer midRow = (rmin + rmax) / 2;
  const Integer midCol = (cmin + cmax) / 2;
  const Integer height = rmax - rmin;
  const Integer width = cmax - cmin;
  // The bounds are saved above, so the caller's variables now carry results: the centre in r1 and
  // c1, the extents in r2 and c2. Rows 1 to 5 and columns 1 to 9 come back as 3, 5, 4 and 8.
  r1 = midRow;
  c1 = midCol;
  r2 = height;
  c2 = width;
  // Half the shorter extent keeps opposite sides from crossing. For rows 1 to 5 and columns 1 to
  // 9, n is 2: the rings span rows 1-5, then 2-4, then row 3 alone over columns 3-7.
  const Integer n = std::min(height, width) / 2;
  for (Integer k = 0; k <= n; ++k) {
    drawOutline(r, kOutlineClockwise, ch, ch, attr, rmin + k, cmin + k, rmax - k, cmax - k, delay);
  }
  if (width == height) {
    // An odd extent ends in a ring two cells across, which has no centre: rows 1 to 4 give rings
    // 1-4 and 2-3.
    if (height % 2 != 0) return false;
    putCharAt(r, ch, attr, midRow, midCol);
  } else if (height > width) {
    if (width % 2 != 0) return false;
    Integer from = rmin + n + 1;
    Integer to = rmax - n - 1;
    gotoRowCol(r, from, midCol);
    drawVLine(r, ch, attr, from, midCol, to, delay);
  } else {
    if (height % 2 != 0) return false;
    // drawHLine needs a row variable it may change, and midRow is const.
    Integer row = midRow;
    Integer from = cmin + n + 1;
    Integer to = cmax - n - 1;
    gotoRowCol(r, midRow, from);
    drawHLine(r, ch, attr, row, from, to, delay);
  }
  return true;
}

}  // namespace

void drawHLine(Screen& r, std::uint8_t ch, Integer attr, Integer& row, Integer& from, Integer& to,
               Integer delay) {
  from = std::clamp(from, 1, 80);
  to = std::clamp(to, 1, 80);
  // The row is only capped at 25; unlike the columns it has no lower limit here.
  row = std::min(row, 25);
  const Integer step = stepFor(from, to);
  const Integer count = (to - from + step) / step;
  for (Integer i = 0, col = from; i < count; ++i, col += step) {
    gotoRowCol(r, row, col);
    putCell(r, ch, attr);
    delayMs(r, delay);
  }
}

// Both row ends are clamped for the caller, while column comes by value and is passed on as given.
void drawVLine(Screen& r, std::uint8_t ch, Integer attr, Integer& from, Integer column, Integer& to,
               Integer delay) {
  from = std::clamp(from, 1, 25);
  to = std::clamp(to, 1, 25);
  const Integer step = stepFor(from, to);
  const Integer count = (to - from + step) / step;
  for (Integer i = 0, row = from; i < count; ++i, row += step) {
    gotoRowCol(r, row, column);
    // The pause falls between placing the cursor and writing the cell; drawHLine pauses after
    // writing.
    delayMs(r, delay);
    putCell(r, ch, attr);
  }
}

void drawOutline(Screen& r, Integer order, std::uint8_t h, std::uint8_t v, Integer attr, Integer r1,
                 Integer c1, Integer r2, Integer c2, Integer delay) {
  outline(r, order, h, v, attr, r1, c1, r2, c2, delay);
}

// r1, c1 must be the top left and r2, c2 the bottom right: the lines can run either way, but each
// corner character is tied to its own pair of variables.
void drawDoubleBox(Screen& r, Integer order, Integer attr, Integer r1, Integer c1, Integer r2,
                   Integer c2, Integer delay) {
  const Integer end = endRow(r1, r2);
  // Each of the three orders draws both kinds of line, so all four positions come back clamped: a
  // c2 of 90 puts the right-hand corners in column 80.
  outline(r, order, kHorizontal, kVertical, attr, r1, c1, r2, c2, delay);
  // Drawn last, the corners replace the edge characters under them.
  putCharAt(r, kTopLeft, attr, r1, c1);
  putCharAt(r, kTopRight, attr, r1, c2);
  putCharAt(r, kBottomLeft, attr, r2, c1);
  putCharAt(r, kBottomRight, attr, r2, c2);
  gotoRowCol(r, end, 1);
}

void drawPanel(Screen& r, Integer r1, Integer c1, Integer r2, Integer c2) {
  const Integer attr = colourOf(r, colour::kFrame);
  // Blank columns at c1 and c2 form a margin outside the frame. For columns 10 to 30 the box
  // itself stands at 11 and 29.
  drawVLine(r, kBlank, attr, r1, c1, r2, 0);
  drawVLine(r, kBlank, attr, r1, c2, r2, 0);
  drawDoubleBox(r, kOutlineClockwise, attr, r1, c1 + 1, r2, c2 - 1, 0);
}

void fillRect(Screen& r, Integer mode, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
              Integer& r2, Integer& c2, Integer delay) {
  r1 = std::min(r1, 25);
  r2 = std::min(r2, 25);
  // Taken before the fill, because ring mode overwrites r1 and r2.
  const Integer end = endRow(r1, r2);
  switch (mode) {
    case kFillRows: {
      const Integer step = stepFor(r1, r2);
      const Integer count = (r2 - r1 + step) / step;
      for (Integer i = 0, row = r1; i < count; ++i, row += step) {
        // drawHLine may change its row argument, so it gets a copy and the loop variable stays
        // intact.
        Integer line = row;
        drawHLine(r, ch, attr, line, c1, c2, 0);
        delayMs(r, delay);
      }
      break;
    }
    case kFillRowsFromMiddle: {
      const Integer step = stepFor(r1, r2);
      const Integer h = std::abs(r2 - r1) + 1;
      // The number of steps out from the middle. Rows 1 to 5 give half 2 and a = b = 3, then 2 and
      // 4, then 1 and 5; rows 1 to 4 give half 1 and start with the pair 2 and 3.
      const Integer half = h % 2 + h / 2 - 1;
      const Integer a = r1 + step * half;
      const Integer b = r2 - step * half;
      for (Integer i = 0; i <= half; ++i) {
        Integer upper = a - step * i;
        Integer lower = b + step * i;
        drawHLine(r, ch, attr, upper, c1, c2, 0);
        drawHLine(r, ch, attr, lower, c1, c2, 0);
        delayMs(r, delay);
      }
      break;
    }
    // The columns are used as given in both column modes, since drawVLine clamps only the rows.
    case kFillColumns: {
      const Integer step = stepFor(c1, c2);
      const Integer count = (c2 - c1 + step) / step;
      for (Integer i = 0, col = c1; i < count; ++i, col += step) {
        drawVLine(r, ch, attr, r1, col, r2, 0);
        delayMs(r, delay);
      }
      break;
    }
    case kFillColumnsFromMiddle: {
      const Integer step = stepFor(c1, c2);
      const Integer w = std::abs(c2 - c1) + 1;
      // Same arithmetic as for rows: columns 10 to 15 give half 2 and the pairs 12 and 13, 11 and
      // 14, 10 and 15.
      const Integer half = w % 2 + w / 2 - 1;
      const Integer a = c1 + step * half;
      const Integer b = c2 - step * half;
      for (Integer i = 0; i <= half; ++i) {
        drawVLine(r, ch, attr, r1, a - step * i, r2, 0);
        drawVLine(r, ch, attr, r1, b + step * i, r2, 0);
        delayMs(r, delay);
      }
      break;
    }
    // Here the delay applies to each cell, as it is handed down to the line routines; the other
    // modes pause once per line or pair.
    case kFillRings:
      // Nothing left in the middle: the cursor stays where the last ring
      // put it.
      if (!fillRingsFrom(r, ch, attr, r1, c1, r2, c2, delay)) return;
      break;
    default:
      break;
  }
  gotoRowCol(r, end, 1);
}

void fillRows(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
              Integer& c2, Integer delay) {
  fillRect(r, kFillRows, ch, attr, r1, c1, r2, c2, delay);
}

void fillRowsFromMiddle(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                        Integer& r2, Integer& c2, Integer delay) {
  fillRect(r, kFillRowsFromMiddle, ch, attr, r1, c1, r2, c2, delay);
}

void fillColumns(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
                 Integer& c2, Integer delay) {
  fillRect(r, kFillColumns, ch, attr, r1, c1, r2, c2, delay);
}

void fillColumnsFromMiddle(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1,
                           Integer& r2, Integer& c2, Integer delay) {
  fillRect(r, kFillColumnsFromMiddle, ch, attr, r1, c1, r2, c2, delay);
}

// Afterwards the four variables hold the centre and extents, so they can't be reused as the
// rectangle's bounds.
void fillRings(Screen& r, std::uint8_t ch, Integer attr, Integer& r1, Integer& c1, Integer& r2,
               Integer& c2, Integer delay) {
  fillRect(r, kFillRings, ch, attr, r1, c1, r2, c2, delay);
}

// The swapped corners make the sweep run from column 80 to column 1, each column drawn bottom up,
// with 80 pauses of 5. The corners are variables because the fill takes references.
void paintScreen(Screen& r) {
  Integer r1 = 25;
  Integer c1 = 80;
  Integer r2 = 1;
  Integer c2 = 1;
  fillColumns(r, kBlank, colourOf(r, colour::kBar), r1, c1, r2, c2, 5);
  // The fill leaves the cursor on row 24, so it is sent home here.
  gotoRowCol(r, 1, 1);
}

}  // namespace ph
