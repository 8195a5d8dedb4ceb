/*
 * Checks reading keys, the end of the run on Ctrl+C, cursor and colour commands sent through the
 * output stream, and the bell. The byte tests build their own platform and put a tee between the
 * stream and the console, so one call shows both the bytes sent and their effect on the grid.
 * Calls count rows and columns from 1 and the grid cursor counts from 0, hence the + 1.
 */
#include "terminal/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_ended.h"
#include "records/layout.h"
#include "screen_fixture.h"

namespace ph::testing {
namespace {

using Keyboard = ScreenTest;
using Pos = std::pair<Integer, Integer>;

// Keeps a copy of the console bytes and passes them on to the screen.
class TeeSink : public ByteSink {
 public:
  explicit TeeSink(ByteSink& next) : next_(next) {}
  void writeBytes(std::string_view bytes) override {
    bytes_.append(bytes);
    next_.writeBytes(bytes);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  ByteSink& next_;
  std::string bytes_;
};

// All keys are queued before the first read, so the codes must also come back in the order typed,
// one per call.
TEST_F(Keyboard, KeyCodes) {
  struct Case {
    int pressed;
    Integer code;
  } const cases[] = {{27, 27},       {13, 13},     {'a', 'a'},       {224, 224},
                     {1072, kKeyUp}, {1059, 1059}, {1081, kKeyPgDn}, {8, 8}};
  for (const auto& c : cases) platform.pressKey(c.pressed);
  for (const auto& c : cases) EXPECT_EQ(getKey(run), c.code) << c.pressed;
}

TEST_F(Keyboard, CtrlCEndsTheRunWithTheScreenColourBack) {
  startScreen();
  setStreamColour(run, 31);
  // Without this check the later 7 would prove nothing, as the colour might never have changed.
  ASSERT_EQ(platform.console().attribute(), 31);
  gotoRowCol(run, 8, 48);
  putCell(run, '1', 60);
  platform.pressKey(3);
  try {
    getKey(run);
    FAIL() << "getKey returned after Ctrl+C";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status(), 0);
    EXPECT_EQ(e.message(), "");
  }
  EXPECT_EQ(platform.console().attribute(), 7);
  EXPECT_EQ(platform.charAt(8, 48), '1');  // the stop message overwrites nothing
  EXPECT_EQ(cursor(), (Pos{10, 1}));       // its line is ended
  EXPECT_FALSE(run.console.lineOpen());
}

// Row and column are clamped to the screen and sent as two digits: (0, 99) goes out as 01;80.
TEST_F(Keyboard, StreamGotoBytes) {
  struct Case {
    Integer row, col;
    const char* bytes;
    Pos cursorAfter;
  } const cases[] = {
      {5, 7, "\x1b[05;07H", {5, 7}},
      {0, 99, "\x1b[01;80H", {1, 80}},
      {25, 1, "\x1b[25;01H", {25, 1}},
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    TeeSink tee(p.console());
    ConsoleStream stream(tee);
    streamGoto(r, stream, c.row, c.col);
    EXPECT_EQ(tee.bytes(), c.bytes) << c.row << "," << c.col;
    EXPECT_EQ(p.grid().cursorRow() + 1, c.cursorAfter.first);
    EXPECT_EQ(p.grid().cursorCol() + 1, c.cursorAfter.second);
    EXPECT_TRUE(stream.continues());
  }
}

// The old 'Q' must vanish while its attribute 0x3E stays, whether or not the stream was continuing
// beforehand.
TEST_F(Keyboard, StreamGotoBlanksTheCellAndTheNextRecordStartsThere) {
  startScreen();
  for (const bool continuing : {false, true}) {
    if (continuing) streamGoto(run, 3, 3);  // leaves the stream continuing
    putCharAt(run, 'Q', 0x3E, 5, 7);
    gotoRowCol(run, 12, 40);
    streamGoto(run, 5, 7);
    EXPECT_EQ(platform.charAt(5, 7), ' ') << continuing;
    EXPECT_EQ(platform.attrAt(5, 7), 0x3E) << continuing;
    EXPECT_EQ(cursor(), (Pos{5, 7}));
    writeRecords(run.console, Layout("\"Time\""));
    EXPECT_EQ(platform.textAt(5, 7, 4), "Time") << continuing;
  }
}

// The attribute is background * 16 + foreground. 60 is 3 * 16 + 12: background 3 is SGR 46, and
// foreground 12 is red, 31, plus bold. Bold goes out separately, after a line end and a second
// move to the same cell.
TEST_F(Keyboard, SetStreamColour) {
  struct Case {
    Integer attr;
    const char* bytes;
  } const cases[] = {
      {31, "\x1b[23;78H\x1b[0m\x1b[37m\x1b[44m\r\n\x1b[23;78H\x1b[1m"},
      {7, "\x1b[23;78H\x1b[0m\x1b[37m\x1b[40m"},
      {113, "\x1b[23;78H\x1b[0m\x1b[34m\x1b[47m"},
      {60, "\x1b[23;78H\x1b[0m\x1b[31m\x1b[46m\r\n\x1b[23;78H\x1b[1m"},
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    TeeSink tee(p.console());
    ConsoleStream stream(tee);
    // This is cell (23, 78), where the sequence puts the cursor; its 'Z' is blanked but 0x5A
    // survives.
    p.grid().setCursor(22, 77);
    p.grid().writeCell(Cell{'Z', 0x5A});
    p.grid().setCursor(9, 30);
    setStreamColour(r, stream, c.attr);
    EXPECT_EQ(tee.bytes(), c.bytes) << c.attr;
    EXPECT_EQ(p.console().attribute(), c.attr);
    // No expected byte leads back here, so the cursor is restored outside the stream.
    EXPECT_EQ(p.grid().cursorRow(), 9);
    EXPECT_EQ(p.grid().cursorCol(), 30);
    EXPECT_EQ(p.charAt(23, 78), ' ');
    EXPECT_EQ(p.attrAt(23, 78), 0x5A);
  }
}

TEST_F(Keyboard, BeepLeavesTheScreenAsItWas) {
  for (const bool lineOpen : {false, true}) {
    RecordingPlatform p;
    Screen r(p);
    if (lineOpen) clearScreen(r);
    putTextAt(r, 0x1E, 10, 15, "Zebra");
    // Column 17 lies inside "Zebra", so a stray character from the bell would show.
    gotoRowCol(r, 10, 17);
    const Grid before = p.grid();
    beep(r);
    EXPECT_TRUE(sameCells(p.grid(), before)) << lineOpen;
    EXPECT_EQ(p.grid().cursorRow(), 9);
    EXPECT_EQ(p.grid().cursorCol(), 16);
    EXPECT_EQ(p.console().bellCount(), 1);
  }
}

}  // namespace
}  // namespace ph::testing
