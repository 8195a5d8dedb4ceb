#include "terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "records/cp866.h"
#include "terminal/pc_colours.h"

namespace ph {
namespace {

// The display glyphs of the control bytes are pictographs whose width some
// terminals and fonts disagree on; after one of them the cursor is placed
// anew instead of trusted.
bool uncertainWidth(std::uint8_t ch) {
  return (ch >= 0x01 && ch < 0x20) || ch == 0x7F;
}

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

std::string cursorPosition(int row, int col) {
  std::string s = "\x1b[";
  appendNumber(s, row + 1);
  if (col > 0) {
    s += ';';
    appendNumber(s, col + 1);
  }
  s += 'H';
  return s;
}

// ESC [ n X for a move of n in one direction (n omitted when it is 1).
std::string relativeMove(int by, char forward, char back) {
  std::string s = "\x1b[";
  if (by > 1 || by < -1) appendNumber(s, by > 0 ? by : -by);
  s += by > 0 ? forward : back;
  return s;
}

}  // namespace

Renderer::Palette Renderer::paletteForTerm(const char* term) {
  return term != nullptr && std::strncmp(term, "linux", 5) == 0 ? Palette::kBoldForBright
                                                                : Palette::kBright;
}

std::string Renderer::colours(std::uint8_t attr) const {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;  // bit 7 (blink) is never set by the program
  std::string s = "\x1b[0;";
  if (fg < 8) {
    appendNumber(s, 30 + ansiFromPc(fg));
  } else if (palette_ == Palette::kBright) {
    appendNumber(s, 90 + ansiFromPc(fg - 8));
  } else {
    s += "1;";
    appendNumber(s, 30 + ansiFromPc(fg - 8));
  }
  s += ';';
  appendNumber(s, 40 + ansiFromPc(bg));
  s += 'm';
  return s;
}

void Renderer::render(const Grid& grid, std::string& out) {
  std::string body;
  if (repaint_) {
    // Also clears what lies beyond our 80 x 25 cells on a larger terminal.
    body += "\x1b[0m\x1b[2J";
    shown_.fill(kUnknown);
    colours_ = row_ = col_ = -1;
    repaint_ = false;
  } else {
    scrollIfCheaper(grid, body);
  }
  bool drew = false;
  for (int r = 0; r < Grid::kRows; ++r) {
    for (int c = 0; c < Grid::kCols; ++c) {
      const Cell& cell = grid.at(r, c);
      if (shown_[r * Grid::kCols + c] == key(cell)) continue;
      moveTo(grid, r, c, body);
      draw(cell, r, c, body);
      drew = true;
    }
  }
  moveTo(grid, grid.cursorRow(), grid.cursorCol(), body);
  if (body.empty()) return;
  if (drew) out += "\x1b[?25l";
  out += body;
  if (drew) out += "\x1b[?25h";
}

// When the console stream has scrolled the grid, most rows equal rows the
// terminal already shows a few lines lower; scrolling the terminal's top 25
// lines moves them there for a few bytes, and only the rest is drawn.
void Renderer::scrollIfCheaper(const Grid& grid, std::string& out) {
  // Cells of grid row gridRow that differ from terminal row shownRow, counted
  // no further than `limit`.
  const auto differing = [&](int gridRow, int shownRow, int limit) {
    int n = 0;
    for (int c = 0; c < Grid::kCols && n < limit; ++c) {
      if (shown_[shownRow * Grid::kCols + c] != key(grid.at(gridRow, c))) ++n;
    }
    return n;
  };
  // The scroll sequence and the colours set again after it cost about as
  // much as this many cells.
  constexpr int kScrollCost = 40;
  int cellsNow = 0;
  for (int r = 0; r < Grid::kRows; ++r) cellsNow += differing(r, r, Grid::kCols);
  if (cellsNow < 2 * Grid::kCols) return;  // not what a scroll leaves

  int bestLines = 0;
  int bestCells = cellsNow - kScrollCost;
  for (int k = 1; k < Grid::kRows && k * Grid::kCols < bestCells; ++k) {
    int cells = k * Grid::kCols;  // the lines scrolled in are drawn whole
    for (int r = 0; r + k < Grid::kRows && cells < bestCells; ++r) {
      cells += differing(r, r + k, bestCells - cells);
    }
    if (cells < bestCells) {
      bestCells = cells;
      bestLines = k;
    }
  }
  if (bestLines == 0) return;

  // SGR 0 first: the lines scrolled in take the current background, which on
  // a wider terminal also shows beyond column 80.
  out += "\x1b[0m\x1b[1;25r\x1b[25H";
  out.append(static_cast<std::size_t>(bestLines), '\n');
  out += "\x1b[r";
  const auto lineStart = shown_.begin() + bestLines * Grid::kCols;
  std::copy(lineStart, shown_.end(), shown_.begin());
  std::fill(shown_.end() - bestLines * Grid::kCols, shown_.end(), kUnknown);
  colours_ = row_ = col_ = -1;
}

// The shortest way there: an absolute position, or, from a known position,
// relative moves (CR, BS, CUU/CUD/CUF/CUB), or writing again the cells in
// between when they already show what they should in the current colours.
void Renderer::moveTo(const Grid& grid, int row, int col, std::string& out) {
  if (row_ == row && col_ == col) return;
  std::string best = cursorPosition(row, col);
  if (row_ >= 0 && col_ >= 0) {
    std::string vertical;
    if (row != row_) vertical = relativeMove(row - row_, 'B', 'A');
    std::string horizontal;
    if (col == 0 && col_ != 0) {
      horizontal = "\r";
    } else if (col == col_ - 1) {
      horizontal = "\b";
    } else if (col != col_) {
      horizontal = relativeMove(col - col_, 'C', 'D');
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
    std::string cells = vertical;
    for (int c = col_; c < col; ++c) {
      const Cell& cell = grid.at(row, c);
      const bool shownRight = shown_[row * Grid::kCols + c] == key(cell);
      if (!shownRight || cell.attr != colours_ || uncertainWidth(cell.ch)) break;
      appendUtf8(cells, cp866Glyph(cell.ch));
      if (cells.size() > best.size()) break;
      if (c == col - 1) best = cells;
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

void Renderer::draw(const Cell& cell, int row, int col, std::string& out) {
  if (cell.attr != colours_) {
    out += colours(cell.attr);
    colours_ = cell.attr;
  }
  appendUtf8(out, cp866Glyph(cell.ch));
  shown_[row * Grid::kCols + col] = key(cell);
  // After column 80 terminals differ on where the cursor stands.
  if (col == Grid::kCols - 1 || uncertainWidth(cell.ch)) {
    row_ = col_ = -1;
  } else {
    row_ = row;
    col_ = col + 1;
  }
}

}  // namespace ph
