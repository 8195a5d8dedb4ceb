#include "terminal/progress_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/colours.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

constexpr int kShadeByte = 176;

class PointBar : public testing::Test {
 protected:
  PointBar() { storeColourTable(r.uiState); }

  // The four cells of point j's column span on a row.
  std::string cells(int row, Integer j) const {
    std::string s;
    for (int c = 5 * j - 4; c <= 5 * j - 1; ++c) s += static_cast<char>(p.charAt(row, c));
    return s;
  }
  bool barRow(int row, Integer j) const {
    for (int c = 5 * j - 4; c <= 5 * j - 1; ++c) {
      if (p.charAt(row, c) != kShadeByte || p.attrAt(row, c) != 31) return false;
    }
    return true;
  }
  // The first bar row from the top, or 0.
  int barTop(Integer j) const {
    for (int row = 1; row <= 24; ++row) {
      if (barRow(row, j)) return row;
    }
    return 0;
  }
  int valueRow(Integer j) const {
    for (int row = 1; row <= 24; ++row) {
      if (p.attrAt(row, 5 * j - 4) == 78) return row;
    }
    return 0;
  }

  TestPlatform p;
  Screen r{p};
  Real tmax = 2000.0f;
};

TEST(Nearest, HalvesGoAwayFromZero) {
  EXPECT_EQ(nearest(11.5), 12);
  EXPECT_EQ(nearest(10.5), 11);
  EXPECT_EQ(nearest(-0.5), -1);
  EXPECT_EQ(nearest(0.49), 0);
  EXPECT_EQ(nearest(1234.5), 1235);
}

TEST_F(PointBar, FullHeightBarForTheMaximum) {
  showPointBar(r, 2, 2000.0f, tmax);
  EXPECT_EQ(barTop(2), 2);
  for (int row = 2; row <= 24; ++row) EXPECT_TRUE(barRow(row, 2)) << row;
  EXPECT_EQ(valueRow(2), 1);
  EXPECT_EQ(cells(1, 2), "2000");
  EXPECT_EQ(cells(25, 2), "  2 ");
  for (int c = 6; c <= 9; ++c) EXPECT_EQ(p.attrAt(25, c), 49);
  // The column after the bar stays free.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(p.charAt(row, 10), ' ') << row;
}

TEST_F(PointBar, HalfTheMaximum) {
  showPointBar(r, 5, 1000.0f, tmax);
  EXPECT_EQ(barTop(5), 13);    // 24 - nearest(11)
  EXPECT_EQ(valueRow(5), 12);  // 24 - nearest(11.5)
  EXPECT_EQ(cells(12, 5), "1000");
  EXPECT_EQ(cells(25, 5), "  5 ");
  EXPECT_EQ(p.charAt(11, 21), ' ');
}

TEST_F(PointBar, ValueIsTheNearestWholeDegree) {
  showPointBar(r, 3, 1234.5f, tmax);
  EXPECT_EQ(cells(valueRow(3), 3), "1235");
  showPointBar(r, 4, 605.4f, tmax);
  EXPECT_EQ(cells(valueRow(4), 4), " 605");
}

TEST_F(PointBar, TinyMaximaKeepOneBarRow) {
  // Below Tmax/44 the bar is row 24 alone; from Tmax/46 up the value stands
  // above it, below that on it.
  showPointBar(r, 6, 44.0f, tmax);
  EXPECT_EQ(barTop(6), 24);
  EXPECT_EQ(valueRow(6), 23);
  EXPECT_EQ(cells(23, 6), "  44");

  showPointBar(r, 7, 40.0f, tmax);
  EXPECT_EQ(valueRow(7), 24);
  EXPECT_EQ(cells(24, 7), "  40");
  EXPECT_FALSE(barRow(23, 7));
}

TEST_F(PointBar, LastPointLeavesTheEightiethColumnFree) {
  showPointBar(r, 16, 190.0f, tmax);
  EXPECT_EQ(cells(25, 16), " 16 ");
  // Bar rows 22 ... 24 (24 - nearest(2.09)); the value, 24 - nearest(2.185),
  // is written over its top row.
  EXPECT_EQ(barTop(16), 23);
  EXPECT_EQ(valueRow(16), 22);
  EXPECT_EQ(p.charAt(21, 76), ' ');
  EXPECT_EQ(cells(22, 16), " 190");
  EXPECT_EQ(p.charAt(25, 80), ' ');
}

TEST_F(PointBar, OverwideValueShowsTheFiller) {
  tmax = 20000.0f;
  showPointBar(r, 2, 12345.0f, tmax);
  EXPECT_EQ(cells(valueRow(2), 2), "ssss");
}

}  // namespace
}  // namespace ph
