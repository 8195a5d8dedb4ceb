/*
 * Runs menuSelect on queued keys and checks its result, the mode and selection it writes back, the
 * bells, the cursor and the cells drawn. The box opens at the cursor, so each test calls
 * gotoRowCol first. Mode 3 reads keys until an item is chosen or Esc is pressed, while modes 1 and
 * 2 draw and return at once. Colours come from a table in uiState, which two tests copy from the
 * fixture's screen into their own.
 */
#include "terminal/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/run_ended.h"
#include "records/cp866.h"
#include "screen_fixture.h"
#include "terminal/keyboard.h"

namespace ph::testing {
namespace {

using Pos = std::pair<Integer, Integer>;

// All items are 16 characters wide. With the box at column 45 the margin is 45, the frame 46, the
// text 47 to 62, and the closing frame and margin 63 and 64.
const std::array<std::string, 3> kMainItems = {" 1. Compute     ", " 2. Trace       ",
                                               " 3. Exit        "};
// Positions within the item, counted from 1: character 2 is the digit, shown in column 48.
const std::array<Integer, 3> kMainHotKeys = {2, 2, 2};

class Menu : public ScreenTest {
 protected:
  // The main menu as the menu screen runs it.
  Integer mainMenu(Integer& mode, Integer& selection) {
    gotoRowCol(run, 7, 45);
    return menuSelect(run, mode, 2, " ", 3, kMainHotKeys, kMainItems, selection);
  }
};

// A choice returns the item number and turns mode 3 into 2; Esc returns 27, leaves the mode at 3
// and keeps the selection where Down had moved it. After a choice the cursor is at (8, 62), the
// end of the first item, even when item 2 or 3 was chosen. A key the menu doesn't know rings once
// and the menu reads on.
TEST_F(Menu, Keys) {
  struct Case {
    const char* what;
    Integer selection;
    std::vector<int> keys;
    Integer result, selectionAfter, modeAfter;
    int bells;
    Pos cursorAfter;
  } const cases[] = {
      {"Enter", 2, {13}, 2, 2, 2, 0, {8, 62}},
      {"Up on 1 wraps", 1, {kKeyUp, 13}, 3, 3, 2, 0, {8, 62}},
      {"Down on 3 wraps", 3, {kKeyDown, 13}, 1, 1, 2, 0, {8, 62}},
      {"Down, Down", 1, {kKeyDown, kKeyDown, 13}, 3, 3, 2, 0, {8, 62}},
      {"PgDn", 1, {kKeyPgDn, 13}, 3, 3, 2, 0, {8, 62}},
      {"PgUp", 3, {kKeyPgUp, 13}, 1, 1, 2, 0, {8, 62}},
      {"hot key 2", 3, {'2'}, 2, 2, 2, 0, {8, 62}},
      {"Esc", 1, {kKeyDown, 27}, 27, 2, 3, 0, {9, 62}},
      {"Home beeps", 1, {1071, 1079, 13}, 1, 1, 2, 2, {8, 62}},
      {"a letter beeps", 2, {'x', 13}, 2, 2, 2, 1, {8, 62}},
  };
  for (const auto& c : cases) {
    RecordingPlatform p;
    Screen r(p);
    for (Integer i = 1; i <= 11; ++i) r.uiState.colours(i) = run.uiState.colours(i);
    for (const int key : c.keys) p.pressKey(key);
    Integer mode = 3;
    Integer selection = c.selection;
    gotoRowCol(r, 7, 45);
    const Integer result = menuSelect(r, mode, 2, " ", 3, kMainHotKeys, kMainItems, selection);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(selection, c.selectionAfter) << c.what;
    EXPECT_EQ(mode, c.modeAfter) << c.what;
    EXPECT_EQ(p.console().bellCount(), c.bells) << c.what;
    // Shows that a hot key chooses by itself, with no Enter, and that no key is read beyond the
    // choice.
    EXPECT_EQ(p.keysLeft(), 0u) << c.what;
    EXPECT_EQ(p.grid().cursorRow() + 1, c.cursorAfter.first) << c.what;
    EXPECT_EQ(p.grid().cursorCol() + 1, c.cursorAfter.second) << c.what;
    // The cursor waits on the hot key of the highlighted item.
    EXPECT_EQ(p.keyCursors.front(), (std::pair<int, int>{7 + c.selection, 48})) << c.what;
  }
}

// Down and then Up return to item 1, so the picture also shows that item 2 got its normal colours
// back after being highlighted.
TEST_F(Menu, MainMenuPanel) {
  platform.pressKey(kKeyDown);
  platform.pressKey(kKeyUp);
  platform.pressKey(13);
  Integer mode = 3;
  Integer selection = 1;
  EXPECT_EQ(mainMenu(mode, selection), 1);

  // Reads one column more on each side than the box covers, to show that nothing is drawn outside
  // it.
  EXPECT_EQ(platform.textAt(7, 44, 22), "  ╔════════════════╗  ");
  EXPECT_EQ(platform.textAt(8, 45, 20), " ║ 1. Compute     ║ ");
  EXPECT_EQ(platform.textAt(9, 45, 20), " ║ 2. Trace       ║ ");
  EXPECT_EQ(platform.textAt(10, 45, 20), " ║ 3. Exit        ║ ");
  EXPECT_EQ(platform.textAt(11, 45, 20), " ╚════════════════╝ ");
  for (int row = 7; row <= 11; ++row) {
    for (const int col : {45, 46, 63, 64}) EXPECT_EQ(platform.attrAt(row, col), 127) << row;
    EXPECT_EQ(platform.attrAt(row, 44), 7);
    EXPECT_EQ(platform.attrAt(row, 65), 7);
  }
  for (int col = 45; col <= 64; ++col) {
    EXPECT_EQ(platform.attrAt(7, col), 127);
    EXPECT_EQ(platform.attrAt(11, col), 127);
    EXPECT_EQ(platform.attrAt(6, col), 7);
    EXPECT_EQ(platform.attrAt(12, col), 7);
  }
  for (int col = 47; col <= 62; ++col) {
    const bool hot = col == 48;
    EXPECT_EQ(platform.attrAt(8, col), hot ? 60 : 62) << col;    // highlighted
    EXPECT_EQ(platform.attrAt(9, col), hot ? 112 : 113) << col;  // normal
    EXPECT_EQ(platform.attrAt(10, col), hot ? 112 : 113) << col;
  }
  // The box opens column by column, 5 ms a column.
  EXPECT_EQ(platform.pauseCount(), 16);
  EXPECT_EQ(platform.pausedMs(), 80);
  // Each arrow key accounts for two entries and Enter for one: row 8 twice for Down, row 9 twice
  // for Up, then row 8.
  EXPECT_EQ(platform.keyCursors,
            (std::vector<std::pair<int, int>>{{8, 48}, {8, 48}, {9, 48}, {9, 48}, {8, 48}}));
}

// Mode 1 draws without a highlight and leaves the cursor at the end of the last item, row 10. Mode
// 2 highlights item 2 and leaves it at the end of that item, row 9. Both return the selection
// unchanged.
TEST_F(Menu, DrawOnlyModes) {
  struct Case {
    Integer mode;
    Pos cursorAfter;
    int highlightedAttr;
  } const cases[] = {{1, {10, 62}, 113}, {2, {9, 62}, 62}};
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    for (Integer i = 1; i <= 11; ++i) r.uiState.colours(i) = run.uiState.colours(i);
    Integer mode = c.mode;
    Integer selection = 2;
    gotoRowCol(r, 7, 45);
    EXPECT_EQ(menuSelect(r, mode, 2, " ", 3, kMainHotKeys, kMainItems, selection), 2);
    EXPECT_EQ(mode, c.mode);
    // Column 50 is past the hot key in column 48, so this is the attribute of the ordinary item
    // text.
    EXPECT_EQ(p.attrAt(9, 50), c.highlightedAttr);
    EXPECT_EQ(p.grid().cursorRow() + 1, c.cursorAfter.first);
    EXPECT_EQ(p.grid().cursorCol() + 1, c.cursorAfter.second);
    EXPECT_EQ(p.keysRead(), 0);
  }
}

// In CP866 the distance between the cases is not constant: П and п are 0x8F and 0xAF, but Р and р
// are 0x90 and 0xE0. The letters are therefore taken from both halves of the alphabet. A single
// typed letter must end the menu.
TEST_F(Menu, LetterHotKeysInEitherCase) {
  const std::array<std::string, 6> items = {toCp866("Рис "), toCp866("Ящик"), toCp866("Пуск"),
                                            toCp866("абв "), toCp866("Exit"), toCp866("hop ")};
  // Item 4 answers to its second letter, б.
  const std::array<Integer, 6> hotKeys = {1, 1, 1, 2, 1, 1};
  struct Case {
    std::string typed;
    Integer item;
  } const cases[] = {
      {toCp866("Р"), 1}, {toCp866("р"), 1}, {toCp866("я"), 2}, {toCp866("Я"), 2}, {toCp866("п"), 3},
      {toCp866("Б"), 4}, {toCp866("б"), 4}, {"e", 5},          {"E", 5},          {"H", 6},
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    p.typeBytes(c.typed);
    Integer mode = 3;
    Integer selection = 1;
    gotoRowCol(r, 2, 2);
    EXPECT_EQ(menuSelect(r, mode, 0, "", 6, hotKeys, items, selection), c.item)
        << cp866ToUtf8(c.typed);
  }
}

// In this style the frame stands in the cursor's own column, with no margin. The title takes the
// top row and a blank row separates it from the items.
TEST_F(Menu, FramelessAndDoubleLineStylesWithATitle) {
  const std::array<std::string, 2> items = {"Alpha ", "Beta  "};
  const std::array<Integer, 2> hotKeys = {1, 1};
  Integer mode = 2;
  Integer selection = 1;
  gotoRowCol(run, 5, 10);
  menuSelect(run, mode, 1, "Pick", 2, hotKeys, items, selection);
  // Double lines in columns 10 and 17 on rows 5 to 8; the title line on row
  // 5, the items on rows 7 and 8.
  for (int row = 5; row <= 8; ++row) {
    EXPECT_EQ(platform.charAt(row, 10), 186) << row;
    EXPECT_EQ(platform.charAt(row, 17), 186) << row;
  }
  EXPECT_EQ(platform.textAt(5, 11, 6), "Pick  ");
  // Column 16 is past the end of "Pick", so the title colour fills the whole item width.
  EXPECT_EQ(platform.attrAt(5, 16), 126);
  EXPECT_EQ(platform.textAt(6, 11, 6), "      ");
  EXPECT_EQ(platform.attrAt(6, 11), 113);
  EXPECT_EQ(platform.textAt(7, 11, 6), "Alpha ");
  EXPECT_EQ(platform.attrAt(7, 11), 60);
  EXPECT_EQ(platform.attrAt(7, 12), 62);
  EXPECT_EQ(platform.textAt(8, 11, 6), "Beta  ");
  EXPECT_EQ(platform.attrAt(8, 11), 112);
  EXPECT_EQ(cursor(), (Pos{7, 16}));
}

// 23 items and two frame rows would fill rows 1 to 25 and are reported as one row short, so row 25
// cannot be used. A box 20 columns wide at column 70 would end at 89, which is 9 past column 80.
TEST_F(Menu, ABoxThatDoesNotFitStopsTheRun) {
  struct Case {
    Integer n, row, col;
    const char* message;
  } const cases[] = {
      {23, 1, 1, "не хватает    1  строк"},
      {3, 7, 70, "не хватает    9  позиций"},
  };
  for (const auto& c : cases) {
    TestPlatform p;
    Screen r(p);
    // The stop reads one key before it throws, so a key has to be waiting.
    p.pressKey(13);
    const std::vector<std::string> items(static_cast<std::size_t>(c.n), " 1. Compute     ");
    const std::vector<Integer> hotKeys(static_cast<std::size_t>(c.n), 2);
    Integer mode = 3;
    Integer selection = 1;
    gotoRowCol(r, c.row, c.col);
    EXPECT_THROW(menuSelect(r, mode, 2, " ", c.n, hotKeys, items, selection), RunEnded);
    EXPECT_EQ(p.keysRead(), 1);
    EXPECT_NE(p.screenText().find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(p.pauseCount(), 0);  // nothing was drawn
  }
}

}  // namespace
}  // namespace ph::testing
