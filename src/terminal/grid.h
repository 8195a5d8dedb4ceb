// The screen device: an in-memory 80 x 25 grid of cells with one cursor.
// Rows and columns are 0-based here, as the display device counts them.
#pragma once

#include <array>
#include <cstdint>

namespace ph {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Grid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // The four device operations. Positions outside the grid are clamped.
  void setCursor(int row, int col);
  void readCursor(int& row, int& col) const {
    row = row_;
    col = col_;
  }
  Cell readCell() const { return cells_[row_][col_]; }
  void writeCell(Cell cell) { cells_[row_][col_] = cell; }

  // Direct access for the console driver, the renderer and tests.
  const Cell& at(int row, int col) const { return cells_[row][col]; }
  Cell& at(int row, int col) { return cells_[row][col]; }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

  // Moves every line up by one and blanks the bottom line in `attr`.
  void scrollUp(std::uint8_t attr);
  // Every cell blank in `attr`; the cursor is not moved.
  void clear(std::uint8_t attr);

 private:
  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int row_ = 0;
  int col_ = 0;
};

}  // namespace ph
