// The diagnostic of a crossing search that found no bracket: two lines on
// the console, then a wait for a key.
#include "terminal/failed_search.h"

#include <gtest/gtest.h>

#include <string>

#include "model/searches.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

// Screen row (1-based) holding `needle`, or 0.
int rowWith(const TestPlatform& p, const std::string& needle) {
  // Rows count from 1, so 0 is free to mean that no row matched.
  for (int row = 1; row <= 25; ++row) {
    if (p.rowText(row).find(needle) != std::string::npos) return row;
  }
  return 0;
}

// A console record as the screen shows it: without its control character,
// padded to the 80 columns.
std::string shown(const std::string& record) {
  // The record must not be empty, or substr throws. In the records below the dropped character is
  // the first of the 20 blanks, so the text starts in screen column 20.
  std::string s = record.substr(1);
  s.resize(80, ' ');
  return s;
}

Real identity(Real x) {
  return x;
}
// Stays at 5.0, so it never crosses the 3.0 sought below and the bisection has no bracket.
Real constant(Real) {
  return 5.0f;
}

class FailedSearch : public testing::Test {
 protected:
  TestPlatform p;
  Screen screen{p};
};

TEST_F(FailedSearch, BisectionShowsItsTwoLinesAndWaitsForAKey) {
  // This search succeeds and is run for its midpoint alone: the failing search is handed it and
  // shows it as c, not a midpoint of its own.
  const Real midpoint = arc(identity, 0.0f, 1.0f, 0.5f, 1.0e-4f, 0.0f).midpoint;  // 0.5
  const Root root = arc(constant, 1.0f, 2.0f, 3.0f, 1.0e-4f, midpoint);
  ASSERT_TRUE(root.failure);
  // Queued before the call, because the wait throws when no key is ready.
  p.pressKey('x');
  showFailedSearch(screen, *root.failure);
  EXPECT_EQ(p.keysRead(), 1);

  const int row = rowWith(p, "arc:a =");
  ASSERT_GT(row, 0) << p.screenText();
  EXPECT_EQ(p.rowText(row), shown(std::string(20, ' ') + "arc:a =" + "  1.00    " + "     " +
                                  "c=" + "  .500    " + "     " + "b =" + "  2.00    "));
  EXPECT_EQ(p.rowText(row + 1), shown(std::string(20, ' ') + "    fa=" + "  5.00    " + "     " +
                                      "y=" + "  3.00    " + "     " + "fb=" + "  5.00    "));
  EXPECT_EQ(p.rowText(row - 1), std::string(80, ' '));
}

TEST_F(FailedSearch, BisectionBeforeAnyEarlierSearchShowsZero) {
  // The last argument stands for the earlier midpoint; 0.0 is shown as .000.
  const Root root = arc(constant, 1.0f, 2.0f, 3.0f, 1.0e-4f, 0.0f);
  p.pressKey(13);
  showFailedSearch(screen, *root.failure);
  const int row = rowWith(p, "arc:a =");
  ASSERT_GT(row, 0);
  EXPECT_NE(p.rowText(row).find("c=  .000    "), std::string::npos) << p.rowText(row);
}

TEST_F(FailedSearch, MarchShowsItsOwnTwoLines) {
  // From 2.0 in steps of -0.5 the march ends at 0.5, one step beyond 1.0. The identity falls from
  // 2.00 to .500 on the way and never meets the 10.0 sought.
  const Root root = arch(identity, 1.0f, 2.0f, 10.0f, -0.5f, 1.0e-4f, 0.0f);
  p.pressKey(' ');
  showFailedSearch(screen, *root.failure);
  EXPECT_EQ(p.keysRead(), 1);
  const int row = rowWith(p, "arch:a1=");
  ASSERT_GT(row, 0) << p.screenText();
  EXPECT_EQ(p.rowText(row), shown(std::string(20, ' ') + "arch:a1=" + "  1.00    " + "     " +
                                  "b=" + "  .500    " + "     " + "b1=" + "  2.00    "));
  EXPECT_EQ(p.rowText(row + 1), shown(std::string(20, ' ') + "     fa=" + "  2.00    " + "     " +
                                      "y=" + "  10.0    " + "     " + "fb=" + "  .500    "));
}

TEST_F(FailedSearch, WithoutAKeyWaits) {
  const Root root = arc(constant, 1.0f, 2.0f, 3.0f, 1.0e-4f, 0.0f);
  // The exception proves that a key was asked for; a plain return would fail the test.
  EXPECT_THROW(showFailedSearch(screen, *root.failure), KeysExhausted);
}

}  // namespace
}  // namespace ph
