/*
 * Checks the small text editors of the screen: widths of integers, blank- and zero-padded numbers,
 * single digits, trimmed text and dates. A number too wide for its field gives a field of marks
 * without a word, while an impossible request also prints a Russian message and waits for a key.
 * The tests tell the two apart by the count of keys read, and queue a key before a call that will
 * complain.
 */
#include "terminal/fields.h"

#include <gtest/gtest.h>

#include <string>

#include "records/cp866.h"
#include "report/echo.h"
#include "screen_fixture.h"

namespace ph::testing {
namespace {

using Fields = ScreenTest;

// The minus sign takes a place, so -10 overflows a width of 2 and gives ss, where the zero-padded
// form marks an overflow with asterisks. Digit positions count from 1 at the left: position 3 of
// 1996 is 9. The search for a non-blank counts from 1 too, takes a NUL for a blank, and returns 0
// when there is none.
TEST_F(Fields, Examples) {
  struct Case {
    const char* what;
    std::string got;
    std::string expected;
  } const cases[] = {
      {"intWidth(0)", std::to_string(intWidth(0)), "1"},
      {"intWidth(-5)", std::to_string(intWidth(-5)), "2"},
      {"intWidth(1996)", std::to_string(intWidth(1996)), "4"},
      {"intWidth(min)", std::to_string(intWidth(-2147483647 - 1)), "11"},
      {"intToText(7, 2)", intToText(7, 2), " 7"},
      {"intToText(-7, 2)", intToText(-7, 2), "-7"},
      {"intToText(123, 2)", intToText(123, 2), "ss"},
      {"intToText(-10, 2)", intToText(-10, 2), "ss"},
      {"intToText(0, 5)", intToText(0, 5), "    0"},
      {"intToZeroText(9, 2)", intToZeroText(run, 9, 2), "09"},
      {"intToZeroText(80, 2)", intToZeroText(run, 80, 2), "80"},
      {"intToZeroText(5, 2)", intToZeroText(run, 5, 2), "05"},
      {"intToZeroText(0, 2)", intToZeroText(run, 0, 2), "00"},
      {"intToZeroText(123, 2)", intToZeroText(run, 123, 2), "**"},
      {"digitChar(3, 2, 1)", std::string(1, static_cast<char>(digitChar(run, 3, 2, 1))), "0"},
      {"digitChar(1996, 4, 3)", std::string(1, static_cast<char>(digitChar(run, 1996, 4, 3))), "9"},
      {"digitChar(5, 2, 2)", std::string(1, static_cast<char>(digitChar(run, 5, 2, 2))), "5"},
      {"firstNonBlank(NUL NUL A)", std::to_string(firstNonBlank(std::string_view("\0\0A", 3))),
       "3"},
      {"firstNonBlank(blanks)", std::to_string(firstNonBlank("   ")), "0"},
      {"trimmedLength(  Exit  )", std::to_string(trimmedLength("  Exit  ")), "4"},
      {"trimmedLength(blanks)", std::to_string(trimmedLength("      ")), "0"},
      {"trimmedLength(empty)", std::to_string(trimmedLength("")), "0"},
      {"dateText(1996, 3, 5)", dateText(run, 1996, 3, 5), " 5.03.96"},
      {"dateText(1995, 12, 24)", dateText(run, 1995, 12, 24), "24.12.95"},
      {"dateText(2001, 1, 9)", dateText(run, 2001, 1, 9), " 9.01.01"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(platform.keysRead(), 0);  // none of them complained
}

TEST_F(Fields, TodayText) {
  platform.setDate({2024, 11, 30});
  EXPECT_EQ(todayText(run), "30.11.24");
}

// The runs without a terminal write the report head's date without the
// screen's editor: the same text for every date the editor takes without a
// complaint, padded days and short years included.
TEST_F(Fields, TheReportsDateIsTheScreenEditorsDate) {
  // 13 years, 13 months and 9 days make 1521 combinations. Month 0 and days 0, 99 and 100 are no
  // real dates, but both writers must still agree on them; day 100 does not even fit its two
  // places.
  for (int year : {1, 9, 10, 99, 100, 1900, 1996, 1999, 2000, 2009, 2024, 2099, 9999}) {
    for (int month = 0; month <= 12; ++month) {
      for (int day : {0, 1, 5, 9, 10, 29, 31, 99, 100}) {
        ASSERT_EQ(reportDate(Date{year, month, day}), dateText(run, year, month, day))
            << year << "-" << month << "-" << day;
      }
    }
  }
  EXPECT_EQ(platform.keysRead(), 0);
}

// The screen row that holds `text`, or 0.
int rowWith(const TestPlatform& p, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (p.rowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST_F(Fields, NegativeNumberForZeroPaddingComplainsAndWaits) {
  platform.pressKey(13);
  EXPECT_EQ(intToZeroText(run, -1, 3), "***");
  EXPECT_EQ(platform.keysRead(), 1);
  const int row = rowWith(platform, "Число n должно быть > 0.");
  ASSERT_NE(row, 0);
  // The length is in characters: the word has 5, though it takes ten bytes in UTF-8.
  EXPECT_EQ(platform.textAt(row, 10, 5), "Число");
}

TEST_F(Fields, ImpossibleDigitRequestsComplainInRedAndLeaveTheStreamOnBlue) {
  struct Case {
    // In the first case 100 needs three characters and gets two; in the second, position 3 lies
    // beyond the width of 2.
    Integer n, width, position;
    const char* message;
  } const cases[] = {
      {100, 2, 1, "  Ошибка:для n=      100 число символов i=2 мало.  "},
      {5, 2, 3, "  Ошибка:должно быть:Ns(номер символа)<=i(число символов)  "},
  };
  for (const auto& c : cases) {
    // A new platform for each case, so the message found is its own and the key count starts at 0.
    TestPlatform p;
    Screen r(p);
    p.pressKey('x');
    EXPECT_EQ(digitChar(r, c.n, c.width, c.position), '*');
    EXPECT_EQ(p.keysRead(), 1);
    const int row = rowWith(p, c.message);
    ASSERT_NE(row, 0) << c.message;
    const auto col = static_cast<int>(p.rowText(row).find(c.message)) + 1;
    EXPECT_EQ(col, 10);                        // only blanks precede it, one byte each
    EXPECT_EQ(p.attrAt(row, 10), 0x47);        // grey on red
    EXPECT_EQ(p.console().attribute(), 0x17);  // the stream stays on blue
  }
}

}  // namespace
}  // namespace ph::testing
