/*
 * Feeds byte strings to the console driver and checks what they leave behind: cells, cursor,
 * current colours and bells. The table holds short streams, each run on a fresh grid and driver
 * from its own starting cursor. The separate tests cover a whole screen cleared by repeated
 * records, a cursor moved between two writes, and a default colour other than 7. Driver and test
 * share the grid, so the test places the cursor and reads the results there without sending bytes.
 */
#include "terminal/console_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/grid.h"

namespace ph {
namespace {

// One cell to check after the stream. Character and attribute must both match, so a right glyph in
// a wrong colour fails.
struct CellAt {
  int row, col;  // 0-based
  int ch, attr;
};

struct Case {
  const char* name;
  // Zero-based, unlike the numbers in a cursor sequence: ESC [5;7H ends at row 4, column 6.
  int startRow, startCol;
  // A std::string with its own length, since one case sends a NUL, which would end a C string
  // early.
  std::string input;
  int row, col;  // the cursor afterwards
  // The background is in the high four bits and the foreground in the low ones, in PC colour
  // order. For ESC [36;41m the cyan 6 becomes 3 and the red 1 becomes 4, which gives 0x43.
  int attr;      // the stream's colours afterwards
  // Cells that are not listed go unchecked; with an empty list the cursor, colours and bells alone
  // decide.
  std::vector<CellAt> cells;
  int bells = 0;
};

// Cases print as their names in test listings.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Every case starts from a grid whose rows carry the letters a ... y in
// column 1, so that scrolling shows.
const Case kCases[] = {
    {"PrintableAdvances", 0, 0, "AB", 0, 2, 7, {{0, 0, 'A', 7}, {0, 1, 'B', 7}}},
    {"CarriageReturn", 3, 10, "\r", 3, 0, 7, {}},
    {"LineFeedKeepsColumn", 3, 10, "\n", 4, 10, 7, {{3, 0, 'd', 7}, {4, 0, 'e', 7}}},
    {"LineFeedOnRow25ScrollsInCurrentColours",
     24,
     5,
     "\x1b[44m\n",
     24,
     5,
     0x17,
     {{0, 0, 'b', 7}, {23, 0, 'y', 7}, {24, 0, ' ', 0x17}, {24, 79, ' ', 0x17}}},
    {"BackspaceOneLeft", 2, 5, "\b", 2, 4, 7, {}},
    {"BackspaceStopsAtColumn1", 2, 0, "\b\b", 2, 0, 7, {{2, 0, 'c', 7}}},
    {"Column80KeepsCursor", 0, 78, "XY", 0, 79, 7, {{0, 78, 'X', 7}, {0, 79, 'Y', 7}}},
    {"WrapAtNextPrintable", 0, 78, "XYZ", 1, 1, 7, {{0, 79, 'Y', 7}, {1, 0, 'Z', 7}}},
    {"WrapOnRow25Scrolls",
     24,
     79,
     "\x1b[32mPQ",
     24,
     1,
     2,
     {{0, 0, 'b', 7}, {23, 79, 'P', 2}, {24, 0, 'Q', 2}, {24, 1, ' ', 2}}},
    {"CarriageReturnCancelsWrap", 0, 79, "P\rQ", 0, 1, 7, {{0, 0, 'Q', 7}, {0, 79, 'P', 7}}},
    {"LineFeedCancelsWrap", 0, 79, "P\nQ", 1, 79, 7, {{0, 79, 'P', 7}, {1, 79, 'Q', 7}}},
    {"CursorPositionCancelsWrap", 0, 79, "P\x1b[3;5HQ", 2, 5, 7, {{2, 4, 'Q', 7}}},
    {"FormFeedShownAsGlyph", 0, 0, "\f", 0, 1, 7, {{0, 0, 12, 7}}},
    {"TabAndNulShownAsGlyphs", 0, 0, std::string("\t\0", 2), 0, 2, 7, {{0, 0, 9, 7}, {0, 1, 0, 7}}},
    {"BellShowsNothing", 0, 0, "\a", 0, 0, 7, {{0, 0, 'a', 7}}, 1},
    {"CursorPosition", 0, 0, "\x1b[5;7H", 4, 6, 7, {}},
    {"CursorPositionTwoDigits", 0, 0, "\x1b[05;07H", 4, 6, 7, {}},
    {"CursorPositionHome", 9, 9, "\x1b[H", 0, 0, 7, {}},
    {"CursorPositionZeroIsOne", 9, 9, "\x1b[0;0H", 0, 0, 7, {}},
    {"CursorPositionClamped", 0, 0, "\x1b[30;99H", 24, 79, 7, {}},
    {"CursorPositionRowOnly", 0, 9, "\x1b[12H", 11, 0, 7, {}},
    {"CursorPositionEmptyRow", 9, 9, "\x1b[;5H", 0, 4, 7, {}},
    {"CursorPositionHugeNumber", 0, 0, "\x1b[99999999999;3H", 24, 2, 7, {}},
    {"Foreground", 0, 0, "\x1b[34mA", 0, 1, 1, {{0, 0, 'A', 1}}},
    {"ForegroundYellowIsPcBrown", 0, 0, "\x1b[33mA", 0, 1, 6, {{0, 0, 'A', 6}}},
    {"SeveralParameters", 0, 0, "\x1b[36;41mA", 0, 1, 0x43, {{0, 0, 'A', 0x43}}},
    {"BoldLiftsForeground",
     0,
     0,
     "\x1b[0m\x1b[37m\x1b[44m\x1b[1mA",
     0,
     1,
     0x1F,
     {{0, 0, 'A', 0x1F}}},
    {"BoldBlack", 0, 0, "\x1b[1;30m", 0, 0, 8, {}},
    {"ResetToDefault", 0, 0, "\x1b[1;31;42m\x1b[0mA", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"EmptyParameterIsReset", 0, 0, "\x1b[1;32m\x1b[;34m", 0, 0, 1, {}},
    {"NoParameterIsReset", 0, 0, "\x1b[1;32m\x1b[m", 0, 0, 7, {}},
    {"UnknownRenditionIgnored", 0, 0, "\x1b[32m\x1b[4;5;7;99m", 0, 0, 2, {}},
    {"EraseDisplaySwallowed", 0, 0, "\x1b[2JA", 0, 1, 7, {{0, 0, 'A', 7}, {1, 0, 'b', 7}}},
    {"PrivateModeSwallowed", 0, 0, "\x1b[?25lA", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"PrivateRenditionNotApplied", 0, 0, "\x1b[>4;2m", 0, 0, 7, {}},
    {"IntermediateSequenceSwallowed", 0, 0, "\x1b[1 qA", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"SubParametersSwallowed", 0, 0, "\x1b[38:5:1mA", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"TwoByteEscapeSwallowed",
     0,
     0,
     "\x1b"
     "7\x1b(BA",
     0,
     1,
     7,
     {{0, 0, 'A', 7}}},
    {"OscEndedByBellSwallowed", 0, 0, "\x1b]0;title\aA", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"DcsEndedByStSwallowed", 0, 0, "\x1bPq#0\x1b\\A", 0, 1, 7, {{0, 0, 'A', 7}}},
    {"EscInsideSequenceStartsAnother", 0, 0, "\x1b[3\x1b[34mA", 0, 1, 1, {{0, 0, 'A', 1}}},
    {"ControlInsideSequenceActs", 0, 5, "\x1b[3\r4mA", 0, 1, 1, {{0, 0, 'A', 1}}},
    {"CancelEndsSequence", 0, 0, "\x1b[34\x18mA", 0, 2, 7, {{0, 0, 'm', 7}, {0, 1, 'A', 7}}},
    {"Cp866ByteEndsSequenceAndShows", 0, 0, "\x1b[3\x80", 0, 1, 7, {{0, 0, 0x80, 7}}},
};

class ConsoleDriverTest : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleDriverTest, Bytes) {
  const Case& c = GetParam();
  Grid grid;
  for (int r = 0; r < Grid::kRows; ++r) grid.at(r, 0).ch = static_cast<std::uint8_t>('a' + r);
  ConsoleDriver driver(grid);
  int bells = 0;
  driver.onBell([&] { ++bells; });
  // Set through the grid after the driver is made, so the driver has seen no bytes but the case's
  // own and no wrap is pending, even for a start in the last column.
  grid.setCursor(c.startRow, c.startCol);

  driver.writeBytes(c.input);

  EXPECT_EQ(grid.cursorRow(), c.row);
  EXPECT_EQ(grid.cursorCol(), c.col);
  EXPECT_EQ(driver.attribute(), c.attr);
  for (const CellAt& e : c.cells) {
    EXPECT_EQ(grid.at(e.row, e.col).ch, e.ch) << "row " << e.row << " col " << e.col;
    EXPECT_EQ(grid.at(e.row, e.col).attr, e.attr) << "row " << e.row << " col " << e.col;
  }
  // A bell must both call the handler and raise the driver's own count.
  EXPECT_EQ(bells, c.bells);
  EXPECT_EQ(driver.bellCount(), c.bells);
}

// The case names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleDriverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen is cleared by 26 records of 80 blanks from row 25, each
// preceded by its line break.
TEST(ConsoleDriver, TwentySixBlankRecordsLeaveNothingAndCursorOnRow25) {
  Grid grid;
  for (int r = 0; r < Grid::kRows; ++r) {
    for (int c = 0; c < Grid::kCols; ++c) grid.at(r, c) = Cell{'#', 0x4E};
  }
  ConsoleDriver driver(grid);
  grid.setCursor(24, 0);
  // The 80th blank leaves the cursor in the last column with a wrap pending, and the CR of the
  // next record cancels it, so a record scrolls the screen once. After 25 scrolls the last row of
  // # is gone.
  for (int i = 0; i < 26; ++i) driver.writeBytes("\r\n" + std::string(80, ' '));

  for (int r = 0; r < Grid::kRows; ++r) {
    for (int c = 0; c < Grid::kCols; ++c) {
      ASSERT_EQ(grid.at(r, c), (Cell{' ', 7})) << "row " << r << " col " << c;
    }
  }
  EXPECT_EQ(grid.cursorRow(), 24);
  // A wrap made at once, not at the next printable, would have left column 0 here.
  EXPECT_EQ(grid.cursorCol(), 79);
}

// The cell operations move the same cursor: a wrap left pending by the
// stream does not apply once the cursor has been placed elsewhere.
TEST(ConsoleDriver, PendingWrapDroppedWhenCursorMovedByCellOperations) {
  Grid grid;
  ConsoleDriver driver(grid);
  grid.setCursor(3, 79);
  driver.writeBytes("P");
  grid.setCursor(10, 20);
  // Were the wrap of P still pending, Q would go to the start of another row and not to row 10,
  // column 20.
  driver.writeBytes("Q");
  EXPECT_EQ(grid.at(10, 20).ch, 'Q');
  EXPECT_EQ(grid.cursorRow(), 10);
  EXPECT_EQ(grid.cursorCol(), 21);
}

TEST(ConsoleDriver, DefaultAttributeIsWhatResetReturnsTo) {
  Grid grid;
  ConsoleDriver driver(grid);
  EXPECT_EQ(driver.attribute(), 7);
  driver.setDefaultAttribute(0x1E);
  EXPECT_EQ(driver.attribute(), 0x1E);
  // ANSI red 1 becomes PC 4, the bold bit 8 of 0x1E is kept, and 40 clears the background: 0x0C.
  driver.writeBytes("\x1b[31;40m");
  EXPECT_EQ(driver.attribute(), 0x0C);  // bold stays until a reset
  driver.writeBytes("\x1b[0m");
  EXPECT_EQ(driver.attribute(), 0x1E);
}

}  // namespace
}  // namespace ph
