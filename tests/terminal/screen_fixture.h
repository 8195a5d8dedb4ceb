// A fresh screen on the test platform for every test, with the colour table the
// program uses, and a platform that can keep the screen at every pause and
// the cursor at every key read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/colours.h"
#include "terminal/primitives.h"
#include "terminal/test_platform.h"

namespace ph::testing {

class RecordingPlatform : public TestPlatform {
 public:
  void sleepMs(std::int32_t ms) override {
    if (ms >= 1 && keepPauses) atPause.push_back(grid());
    TestPlatform::sleepMs(ms);
  }
  std::uint8_t readKeyByte() override {
    keyCursors.emplace_back(grid().cursorRow() + 1, grid().cursorCol() + 1);
    return TestPlatform::readKeyByte();
  }

  bool keepPauses = false;
  std::vector<Grid> atPause;                    // the screen as each pause began
  std::vector<std::pair<int, int>> keyCursors;  // 1-based, at each key byte read
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    storeColourTable(run.uiState);
    run.uiState.savedAttribute = 7;
  }

  // As the program starts: the screen cleared, so the console line is open.
  void startScreen() { clearScreen(run); }

  std::pair<Integer, Integer> cursor() {
    Integer row = 0;
    Integer col = 0;
    getCursor(run, row, col);
    return {row, col};
  }

  // Every row gets its own number at column 1, to follow the lines around.
  void numberRows() {
    for (Integer row = 1; row <= 25; ++row) {
      putTextAt(run, 7, row, 1, "row" + std::to_string(row));
    }
  }

  Grid& grid() { return platform.grid(); }

  RecordingPlatform platform;
  Screen run{platform};
};

inline bool sameCells(const Grid& a, const Grid& b) {
  for (int r = 0; r < Grid::kRows; ++r) {
    for (int c = 0; c < Grid::kCols; ++c) {
      if (!(a.at(r, c) == b.at(r, c))) return false;
    }
  }
  return true;
}

}  // namespace ph::testing
