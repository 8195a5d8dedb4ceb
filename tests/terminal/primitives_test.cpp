/*
 * Checks moving the cursor, reading and writing single cells, scrolling and clearing on a screen
 * of 25 rows by 80 columns, both counted from 1. The scrolling tests first number the rows, so the
 * text found in a row tells where it came from. Scrolling pauses once for each row moved, which
 * makes the pause count a measure of the rows scrolled.
 */
#include "terminal/primitives.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace ph::testing {
namespace {

using Primitives = ScreenTest;
using Pos = std::pair<Integer, Integer>;

// Row and column are clamped separately: (-5, 200) becomes (1, 80).
TEST_F(Primitives, GotoRowColClampsWithoutScrollingOnScreen) {
  struct Case {
    Integer row, col;
    Pos expected;
  } const cases[] = {
      {0, 0, {1, 1}}, {-5, 200, {1, 80}}, {25, 80, {25, 80}}, {12, -3, {12, 1}}, {3, 81, {3, 80}},
  };
  for (const auto& c : cases) {
    gotoRowCol(run, c.row, c.col);
    EXPECT_EQ(cursor(), c.expected) << c.row << "," << c.col;
  }
  EXPECT_EQ(platform.pauseCount(), 0);
}

// Row 27 is two below the last, so the text moves up by two, row 3 comes to the top and two pauses
// of 5 ms add up to 10.
TEST_F(Primitives, GotoRowColBelowTheScreenScrollsUp) {
  startScreen();
  numberRows();
  gotoRowCol(run, 27, 5);
  EXPECT_EQ(cursor(), (Pos{25, 5}));
  EXPECT_EQ(platform.textAt(1, 1, 4), "row3");
  EXPECT_EQ(platform.textAt(23, 1, 5), "row25");
  EXPECT_EQ(platform.rowText(24), std::string(80, ' '));
  EXPECT_EQ(platform.rowText(25), std::string(80, ' '));
  EXPECT_EQ(platform.pauseCount(), 2);
  EXPECT_EQ(platform.pausedMs(), 10);
}

// 'A' to 'F' fill columns 75 to 80, then 'G' to 'J' each overwrite column 80, leaving 'J'.
TEST_F(Primitives, TextPastColumn80PilesUpInColumn80) {
  putTextAt(run, 0x1E, 3, 75, "ABCDEFGHIJ");
  EXPECT_EQ(platform.textAt(3, 74, 7), " ABCDEJ");
  EXPECT_EQ(platform.attrAt(3, 80), 0x1E);
  EXPECT_EQ(cursor(), (Pos{3, 80}));
}

// With a row step of 0 the column is a distance: 20 + 70 is cut to 80, and 20 - 30 to 1. With any
// other step in these cases it is the column itself.
TEST_F(Primitives, MoveCursor) {
  struct Case {
    Integer rowStep, col;
    Pos expected;
  } const cases[] = {
      {1, 5, {11, 5}}, {0, 5, {10, 25}}, {0, 70, {10, 80}}, {-1, 3, {9, 3}}, {0, -30, {10, 1}},
  };
  for (const auto& c : cases) {
    gotoRowCol(run, 10, 20);
    moveCursor(run, c.rowStep, c.col);
    EXPECT_EQ(cursor(), c.expected) << c.rowStep << "," << c.col;
  }
}

// putCharAt stays on its cell, while putChar moves on by one but stops at column 80.
TEST_F(Primitives, WhereTheCellWritesLeaveTheCursor) {
  gotoRowCol(run, 4, 9);
  putText(run, 0x70, "");
  EXPECT_EQ(cursor(), (Pos{4, 9}));
  putCharAt(run, 'Q', 0x4E, 6, 12);
  EXPECT_EQ(cursor(), (Pos{6, 12}));
  EXPECT_EQ(platform.charAt(6, 12), 'Q');
  EXPECT_EQ(platform.attrAt(6, 12), 0x4E);
  putChar(run, 0x4E, 'R');
  EXPECT_EQ(cursor(), (Pos{6, 13}));
  gotoRowCol(run, 6, 80);
  putChar(run, 0x4E, 'S');
  EXPECT_EQ(cursor(), (Pos{6, 80}));
  putCell(run, 'T', 0x12F);  // only the low byte of the attribute counts
  EXPECT_EQ(platform.attrAt(6, 80), 0x2F);
}

// A cell is one number, attribute * 256 + character: 0x3C and 0xB0 give 0x3CB0.
TEST_F(Primitives, ReadCellAndWriteCellRoundTrip) {
  putCharAt(run, 0xB0, 0x3C, 2, 2);
  const Integer cell = readCell(run);
  EXPECT_EQ(cell, 0x3CB0);
  gotoRowCol(run, 9, 9);
  writeCell(run, cell);
  EXPECT_EQ(platform.charAt(9, 9), 0xB0);
  EXPECT_EQ(platform.attrAt(9, 9), 0x3C);
  EXPECT_EQ(cursor(), (Pos{9, 9}));
}

// There is one save slot, so a position saved before attrAtCursor is lost: (2, 2) is replaced by
// (14, 33).
TEST_F(Primitives, AttrAtCursorKeepsTheCursorAndUsesTheSaveSlot) {
  putCharAt(run, 'x', 0x5A, 14, 33);
  gotoRowCol(run, 2, 2);
  saveCursor(run);
  gotoRowCol(run, 14, 33);
  EXPECT_EQ(attrAtCursor(run), 0x5A);
  EXPECT_EQ(cursor(), (Pos{14, 33}));
  gotoRowCol(run, 1, 1);
  restoreCursor(run);  // the slot now holds attrAtCursor's position
  EXPECT_EQ(cursor(), (Pos{14, 33}));
}

TEST_F(Primitives, ScrollUp) {
  startScreen();
  numberRows();
  const Grid before = grid();
  gotoRowCol(run, 2, 7);
  scrollUp(run, 0);
  scrollUp(run, -1);
  EXPECT_TRUE(sameCells(grid(), before));
  EXPECT_EQ(platform.pauseCount(), 0);

  scrollUp(run, 3);
  // The cursor moves up with the text, but 2 - 3 is cut to row 1.
  EXPECT_EQ(cursor(), (Pos{1, 7}));
  EXPECT_EQ(platform.textAt(1, 1, 4), "row4");
  EXPECT_EQ(platform.textAt(22, 1, 5), "row25");
  EXPECT_EQ(platform.pauseCount(), 3);

  gotoRowCol(run, 20, 11);
  scrollUp(run, 2);
  EXPECT_EQ(cursor(), (Pos{18, 11}));  // the same place in the moved text
}

// Scrolls only when the cursor is below the given row: from 23 to 20 takes three rows.
TEST_F(Primitives, ScrollToRow) {
  startScreen();
  numberRows();
  gotoRowCol(run, 20, 4);
  scrollToRow(run, 20);
  EXPECT_EQ(platform.pauseCount(), 0);
  EXPECT_EQ(platform.textAt(1, 1, 4), "row1");

  gotoRowCol(run, 23, 4);
  scrollToRow(run, 20);
  EXPECT_EQ(cursor(), (Pos{20, 4}));
  EXPECT_EQ(platform.textAt(20, 1, 5), "row23");
  EXPECT_EQ(platform.pauseCount(), 3);
}

// The blanks take background 1 from the stream and its foreground 7, giving 0x17, and nothing of
// the old 0x4E.
TEST_F(Primitives, ClearScreenBlanksEverythingInTheStreamColours) {
  for (Integer row = 1; row <= 25; ++row) putTextAt(run, 0x4E, row, 1, std::string(80, '#'));
  platform.console().writeBytes("\x1b[44m");  // the stream on blue
  clearScreen(run);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(platform.rowText(row), std::string(80, ' ')) << row;
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(platform.attrAt(row, col), 0x17) << row << "," << col;
  }
  EXPECT_EQ(cursor(), (Pos{1, 1}));
  EXPECT_EQ(platform.pauseCount(), 0);
}

}  // namespace
}  // namespace ph::testing
