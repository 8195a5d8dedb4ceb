/*
 * Moves and clears cells, and clamps the cursor, which the header's readCell and writeCell use as
 * an unchecked index.
 */
#include "terminal/grid.h"

#include <algorithm>

namespace ph {

void Grid::setCursor(int row, int col) {
  row_ = std::clamp(row, 0, kRows - 1);
  col_ = std::clamp(col, 0, kCols - 1);
}

void Grid::scrollUp(std::uint8_t attr) {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  // Without this the old bottom line would show twice.
  cells_.back().fill(Cell{' ', attr});
}

void Grid::clear(std::uint8_t attr) {
  for (auto& line : cells_) line.fill(Cell{' ', attr});
}

}  // namespace ph
