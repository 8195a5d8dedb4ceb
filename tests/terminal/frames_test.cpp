/*
 * Draws lines, boxes, panels and filled rectangles on a test screen and checks the final cells as
 * well as the order in which they appear. Lines and fills take their coordinates by reference and
 * change them in place, so the tests check the caller's variables too. Where order matters, the
 * platform keeps a copy of the grid at each pause, and comparing those copies shows how the
 * drawing grew. The pause count also tells how many cells or steps were drawn, and the cursor's
 * resting place is checked as part of the result.
 */
#include "terminal/frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "screen_fixture.h"

namespace ph::testing {
namespace {

using Frames = ScreenTest;
using Pos = std::pair<Integer, Integer>;

// A printable character that the blank screen does not hold, so a cell that has it was drawn by
// the call under test.
constexpr std::uint8_t kFill = '#';

// Takes screen positions from 1, while the grid counts from 0. The colour is not looked at.
bool filled(const Grid& g, int row, int col) {
  return g.at(row - 1, col - 1).ch == kFill;
}

// The rows (or columns) that hold the fill character anywhere.
std::set<int> filledRows(const Grid& g) {
  std::set<int> rows;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (filled(g, r, c)) rows.insert(r);
  return rows;
}
std::set<int> filledColumns(const Grid& g) {
  std::set<int> cols;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (filled(g, r, c)) cols.insert(c);
  return cols;
}
std::set<int> range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}

// Rows are held to 1-25 and columns to 1-80. A reversed run stays reversed: 90 to 70 comes back as
// 80 to 70, yet columns 70 to 80 are drawn, 11 cells in all.
TEST_F(Frames, DrawHLineClampsInPlace) {
  struct Case {
    Integer row, from, to;
    Integer rowAfter, fromAfter, toAfter;
    int first, last;  // columns drawn
  } const cases[] = {
      {3, 5, 5, 3, 5, 5, 5, 5},
      {3, 90, 70, 3, 80, 70, 70, 80},
      {30, 0, 3, 25, 1, 3, 1, 3},
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    Integer row = c.row, from = c.from, to = c.to;
    drawHLine(r, kFill, 0x1F, row, from, to, 1);
    EXPECT_EQ(row, c.rowAfter);
    EXPECT_EQ(from, c.fromAfter);
    EXPECT_EQ(to, c.toAfter);
    int count = 0;
    for (int col = 1; col <= 80; ++col) count += p.charAt(c.rowAfter, col) == kFill;
    EXPECT_EQ(count, c.last - c.first + 1);
    EXPECT_EQ(p.charAt(c.rowAfter, c.first), kFill);
    EXPECT_EQ(p.charAt(c.rowAfter, c.last), kFill);
    // One pause per cell drawn, so the count is 11 for the run from 80 to 70.
    EXPECT_EQ(p.pauseCount(), count);
  }
}

TEST_F(Frames, DrawVLineClampsInPlace) {
  Integer from = 0, to = 30;
  drawVLine(run, kFill, 0x1F, from, 6, to, 0);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 25);
  EXPECT_EQ(filledRows(grid()), range(1, 25));
  EXPECT_EQ(filledColumns(grid()), std::set<int>{6});
}

// The first copy of the grid tells the two apart: the horizontal run already shows its first cell,
// the vertical one shows it only in the second copy.
TEST_F(Frames, HorizontalRunsPauseAfterEachCellVerticalRunsBefore) {
  platform.keepPauses = true;
  Integer row = 2, from = 1, to = 3;
  drawHLine(run, kFill, 7, row, from, to, 1);
  ASSERT_EQ(platform.atPause.size(), 3u);
  EXPECT_TRUE(filled(platform.atPause[0], 2, 1));

  // The copies of the horizontal run must go first, or index 0 would still be one of them.
  platform.atPause.clear();
  Integer top = 5, bottom = 7;
  drawVLine(run, kFill, 7, top, 9, bottom, 1);
  ASSERT_EQ(platform.atPause.size(), 3u);
  EXPECT_FALSE(filled(platform.atPause[0], 5, 9));
  EXPECT_TRUE(filled(platform.atPause[1], 5, 9));
}

TEST_F(Frames, DoubleBoxCorners) {
  drawDoubleBox(run, 3, 0x7F, 2, 3, 6, 12, 0);
  EXPECT_EQ(platform.textAt(2, 3, 10), "╔════════╗");
  EXPECT_EQ(platform.textAt(4, 3, 10), "║        ║");
  EXPECT_EQ(platform.textAt(6, 3, 10), "╚════════╝");
  EXPECT_EQ(platform.attrAt(6, 12), 0x7F);
  EXPECT_EQ(cursor(), (Pos{6, 1}));

  // One row high: the bottom corners, drawn last, win.
  drawDoubleBox(run, 3, 0x7F, 20, 10, 20, 20, 0);
  // Top and bottom fall on the same row 20, so whichever is drawn later is what remains.
  EXPECT_EQ(platform.textAt(20, 10, 11), "╚═════════╝");
  EXPECT_EQ(cursor(), (Pos{20, 1}));
}

TEST_F(Frames, OutlineOfUnknownOrderOnlyPlacesTheCursor) {
  const Grid before = grid();
  drawOutline(run, 4, '-', '|', 7, 3, 3, 30, 9, 1);
  EXPECT_TRUE(sameCells(grid(), before));
  // The box was asked to reach row 30, but the cursor goes no lower than row 24.
  EXPECT_EQ(cursor(), (Pos{24, 1}));
  EXPECT_EQ(platform.pauseCount(), 0);
}

// Of columns 45 to 64 the outer two are blank and the double box takes 46 to 63.
TEST_F(Frames, PanelIsABoxBetweenTwoBlankColumns) {
  drawPanel(run, 7, 45, 11, 64);
  EXPECT_EQ(platform.textAt(7, 45, 20), " ╔════════════════╗ ");
  EXPECT_EQ(platform.textAt(9, 45, 20), " ║                ║ ");
  EXPECT_EQ(platform.textAt(11, 45, 20), " ╚════════════════╝ ");
  EXPECT_EQ(platform.attrAt(9, 45), 127);
  EXPECT_EQ(platform.attrAt(9, 46), 127);
  EXPECT_EQ(platform.attrAt(9, 47), 7);  // the inside is left alone
  EXPECT_EQ(cursor(), (Pos{11, 1}));
  EXPECT_EQ(platform.pauseCount(), 0);
}

// Rows 1 to 24 have two middle rows, so the first step fills 12 and 13 and the twelfth reaches 1
// and 24. Rows 1 to 25 have one, row 13, and need 13 steps. Giving the rows in reverse changes
// nothing.
TEST_F(Frames, RowsFromTheMiddle) {
  struct Case {
    Integer r1, r2;
    std::size_t steps;
    int firstLow, firstHigh;
  } const cases[] = {{1, 24, 12, 12, 13}, {1, 25, 13, 13, 13}, {24, 1, 12, 12, 13}};
  for (const auto& c : cases) {
    RecordingPlatform p;
    p.keepPauses = true;
    Screen r(p);
    Integer r1 = c.r1, c1 = 3, r2 = c.r2, c2 = 70;
    fillRect(r, 2, kFill, 0x1F, r1, c1, r2, c2, 1);
    ASSERT_EQ(p.atPause.size(), c.steps) << c.r1 << "-" << c.r2;
    for (std::size_t i = 0; i < c.steps; ++i) {
      const int k = static_cast<int>(i);
      EXPECT_EQ(filledRows(p.atPause[i]), range(c.firstLow - k, c.firstHigh + k)) << i;
    }
    EXPECT_EQ(filledColumns(p.grid()), range(3, 70));
  }
}

// The corners are given in reverse. The first step fills columns 40 and 41, and each of the 39
// that follow adds one column on either side.
TEST_F(Frames, ColumnsFromTheMiddle) {
  platform.keepPauses = true;
  Integer r1 = 1, c1 = 80, r2 = 25, c2 = 1;
  fillRect(run, 4, kFill, 0x1F, r1, c1, r2, c2, 1);
  ASSERT_EQ(platform.atPause.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    const int k = static_cast<int>(i);
    EXPECT_EQ(filledColumns(platform.atPause[i]), range(40 - k, 41 + k)) << i;
  }
  EXPECT_EQ(filledRows(grid()), range(1, 25));
  EXPECT_EQ(cursor(), (Pos{24, 1}));
}

// With the first row below the second the fill starts at row 24 and climbs to row 2, one pause per
// row, 23 in all.
TEST_F(Frames, RowsUpwards) {
  platform.keepPauses = true;
  Integer r1 = 24, c1 = 1, r2 = 2, c2 = 80;
  fillRows(run, kFill, 0x1F, r1, c1, r2, c2, 1);
  ASSERT_EQ(platform.atPause.size(), 23u);
  EXPECT_EQ(filledRows(platform.atPause[0]), std::set<int>{24});
  EXPECT_EQ(filledRows(grid()), range(2, 24));
}

// Fills from the outside inwards, ring by ring, leaving the corners of the innermost ring in the
// caller's variables. Pauses outnumber cells because a corner belongs to two sides: the 4 by 4
// square has 16 cells, but its rings take 2*(4+4) = 16 and 2*(2+2) = 8 pauses, 24 in all.
TEST_F(Frames, Rings) {
  struct Case {
    Integer r1, c1, r2, c2;
    Integer after[4];
    long pauses;
    // In the 4 by 4 case the early return leaves the cursor on row 3, the bottom of the inner
    // ring, not on row 4.
    Pos cursorAfter;
  } const cases[] = {
      {1, 1, 25, 80, {13, 40, 24, 79}, 2160, {24, 1}},
      {25, 80, 1, 1, {13, 40, 24, 79}, 2160, {24, 1}},
      {1, 1, 4, 4, {2, 2, 3, 3}, 24, {3, 1}},  // H = W odd: back early
      {1, 1, 9, 3, {5, 2, 8, 2}, 45, {9, 1}},  // H > W: a run down the middle
      {3, 3, 7, 7, {5, 5, 4, 4}, 36, {7, 1}},  // H = W even: the middle cell
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    Integer r1 = c.r1, c1 = c.c1, r2 = c.r2, c2 = c.c2;
    fillRect(r, 5, kFill, 0x1F, r1, c1, r2, c2, 1);
    EXPECT_EQ((std::array<Integer, 4>{r1, c1, r2, c2}),
              (std::array<Integer, 4>{c.after[0], c.after[1], c.after[2], c.after[3]}));
    EXPECT_EQ(p.pauseCount(), c.pauses);
    Integer row = 0, col = 0;
    getCursor(r, row, col);
    EXPECT_EQ((Pos{row, col}), c.cursorAfter);
    const int top = std::min(c.r1, c.r2), bottom = std::max(c.r1, c.r2);
    const int left = std::min(c.c1, c.c2), right = std::max(c.c1, c.c2);
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) {
        // Inside must be filled and outside untouched, so both a gap between rings and a spill
        // over the edge fail.
        const bool inside = y >= top && y <= bottom && x >= left && x <= right;
        ASSERT_EQ(p.charAt(y, x) == kFill, inside) << y << "," << x;
      }
  }
}

TEST_F(Frames, UnknownModeDrawsNothing) {
  for (const Integer mode : {0, 6}) {
    const Grid before = grid();
    Integer r1 = 30, c1 = 2, r2 = 5, c2 = 9;
    fillRect(run, mode, kFill, 7, r1, c1, r2, c2, 1);
    EXPECT_TRUE(sameCells(grid(), before));
    EXPECT_EQ(r1, 25);  // clamped in place all the same
    EXPECT_EQ(cursor(), (Pos{24, 1}));
  }
}

// 80 pauses, one per column, add up to 400 ms. At the first pause column 80 has the new colour 31
// and column 79 still has 7.
TEST_F(Frames, PaintScreen) {
  platform.keepPauses = true;
  paintScreen(run);
  ASSERT_EQ(platform.atPause.size(), 80u);
  EXPECT_EQ(platform.pausedMs(), 400);
  // Column by column from the right.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(platform.atPause[0].at(row - 1, 79).attr, 31);
    EXPECT_EQ(platform.atPause[0].at(row - 1, 78).attr, 7);
  }
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(platform.charAt(row, col), ' ');
      ASSERT_EQ(platform.attrAt(row, col), 31);
    }
  EXPECT_EQ(cursor(), (Pos{1, 1}));
}

}  // namespace
}  // namespace ph::testing
