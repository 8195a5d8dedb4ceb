#include "terminal/primitives.h"

#include <algorithm>

#include "records/layout.h"
#include "terminal/clock.h"

namespace ph {
namespace {

constexpr Integer kRows = 25;
constexpr Integer kCols = 80;

Grid& device(Screen& r) {
  return r.platform.grid();
}

}  // namespace

void getCursor(Screen& r, Integer& row, Integer& col) {
  int devRow = 0;
  int devCol = 0;
  device(r).readCursor(devRow, devCol);
  row = devRow + 1;
  col = devCol + 1;
}

void saveCursor(Screen& r) {
  device(r).readCursor(r.savedRow, r.savedCol);
}

void restoreCursor(Screen& r) {
  device(r).setCursor(r.savedRow, r.savedCol);
}

void gotoRowCol(Screen& r, Integer row, Integer col) {
  col = std::clamp(col, 1, kCols);
  row = std::max(row, 1);
  if (row > kRows) {
    // A row below the screen brings the screen up to meet it.
    scrollUp(r, row - kRows);
    row = kRows;
  }
  device(r).setCursor(row - 1, col - 1);
}

void moveCursor(Screen& r, Integer rowStep, Integer col) {
  Integer row = 0;
  Integer current = 0;
  getCursor(r, row, current);
  gotoRowCol(r, row + rowStep, rowStep != 0 ? col : current + col);
}

void putCell(Screen& r, std::uint8_t ch, Integer attr) {
  device(r).writeCell(Cell{ch, static_cast<std::uint8_t>(attr & 0xFF)});
}

void putChar(Screen& r, Integer attr, std::uint8_t ch) {
  putCell(r, ch, attr);
  moveCursor(r, 0, 1);
}

void putText(Screen& r, Integer attr, std::string_view text) {
  for (const char c : text) putChar(r, attr, static_cast<std::uint8_t>(c));
}

void putTextAt(Screen& r, Integer attr, Integer row, Integer col, std::string_view text) {
  gotoRowCol(r, row, col);
  putText(r, attr, text);
}

void putCharAt(Screen& r, std::uint8_t ch, Integer attr, Integer row, Integer col) {
  gotoRowCol(r, row, col);
  putCell(r, ch, attr);
}

Integer readCell(Screen& r) {
  const Cell cell = device(r).readCell();
  return static_cast<Integer>(cell.ch) | (static_cast<Integer>(cell.attr) << 8);
}

void writeCell(Screen& r, Integer cell) {
  device(r).writeCell(
      Cell{static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>((cell >> 8) & 0xFF)});
}

Integer attrAtCursor(Screen& r) {
  saveCursor(r);
  const Integer attr = device(r).readCell().attr;
  restoreCursor(r);
  return attr;
}

void scrollUp(Screen& r, Integer n) {
  if (n < 1) return;
  Integer row = 0;
  Integer col = 0;
  getCursor(r, row, col);
  // Each empty record's line break on the bottom row moves the whole screen
  // up one line and brings in a blank line in the stream's colours.
  device(r).setCursor(kRows - 1, 0);
  for (Integer i = 0; i < n; ++i) {
    delayMs(r, 5);
    writeFree(r.console, std::span<const Value>());
  }
  device(r).setCursor(std::max(row - n - 1, 0), col - 1);
}

void scrollToRow(Screen& r, Integer limit) {
  Integer row = 0;
  Integer col = 0;
  getCursor(r, row, col);
  if (row - limit >= 1) scrollUp(r, row - limit);
}

void clearScreen(Screen& r) {
  static const Layout kBlankLine("T80, \" \"");
  device(r).setCursor(kRows - 1, 0);
  // 26 lines: the first paints the bottom row, the other 25 push every
  // earlier line off the top.
  for (int i = 0; i < 26; ++i) writeRecords(r.console, kBlankLine);
  device(r).setCursor(0, 0);
}

}  // namespace ph
