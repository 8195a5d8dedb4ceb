#include "terminal/keyboard.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/run_ended.h"
#include "records/layout.h"
#include "terminal/fields.h"
#include "terminal/pc_colours.h"
#include "terminal/primitives.h"

namespace ph {
namespace {

// The select-graphic-rendition sequence of a PC colour number, counted
// from 30 (foreground) or 40 (background).
std::string colourSequence(int base, Integer pcColour) {
  return "\x1b[" + std::to_string(base + ansiFromPc(pcColour)) + "m";
}

// The colour records are written at a cell far from anything the program
// draws, so the blank that positioning leaves behind does no harm.
constexpr Integer kColourRow = 23;
constexpr Integer kColourCol = 78;

void putRecord(ConsoleStream& console, std::string bytes) {
  static const Layout kText("A");
  writeRecords(console, kText, {Value::text(std::move(bytes))});
}

}  // namespace

std::uint8_t readKeyRaw(Screen& r) {
  return r.platform.readKeyByte();
}

Integer getKey(Screen& r) {
  const Integer k = readKeyRaw(r);
  if (k == 0) return kExtendedKey + readKeyRaw(r);
  if (k == kKeyCtrlC) abortRun(r);
  return k;
}

void abortRun(Screen& r) {
  setStreamColour(r, r.uiState.savedAttribute);
  // The stop message: a record of one blank, then its line ended, so the
  // prompt starts on a line of its own and no cell is overwritten.
  r.console.putRecord(" ", false);
  r.console.endRun();
  throw RunEnded(ExitStatus::kEnd, "");
}

void streamGoto(Screen& r, Integer row, Integer col) {
  streamGoto(r, r.console, row, col);
}

void setStreamColour(Screen& r, Integer attr) {
  setStreamColour(r, r.console, attr);
}

void beep(Screen& r) {
  beep(r, r.console);
}

void streamGoto(Screen& r, ConsoleStream& console, Integer row, Integer col) {
  col = std::clamp(col, 1, 80);
  row = std::max(row, 1);
  if (row > 25) {
    scrollUp(r, row - 25);
    row = 25;
  }
  const std::string position =
      "\x1b[" + intToZeroText(r, row, 2) + ";" + intToZeroText(r, col, 2) + "H";
  gotoRowCol(r, row, col);
  const std::uint8_t attr = r.platform.grid().readCell().attr;
  // The leading blank is the record's control character; the record stays
  // open so that the next record is shown whole from this cell on.
  static const Layout kGoto("1X, A, $");
  writeRecords(console, kGoto, {Value::text(position)});
  // Whether the control blank was shown here or ended the open line, the
  // target cell ends up blank in the colour it had.
  putCharAt(r, ' ', attr, row, col);
}

void setStreamColour(Screen& r, ConsoleStream& console, Integer attr) {
  const Integer byte = attr & 0xFF;
  const Integer background = (byte / 16) & 7;
  const Integer foreground = byte % 16;
  const Integer base = foreground % 8;
  saveCursor(r);
  streamGoto(r, console, kColourRow, kColourCol);
  static const Layout kColours("A, A, A");
  writeRecords(console, kColours,
               {Value::text("\x1b[0m"), Value::text(colourSequence(30, base)),
                Value::text(colourSequence(40, background))});
  if (foreground >= 8) {
    streamGoto(r, console, kColourRow, kColourCol);
    putRecord(console, "\x1b[1m");
  }
  restoreCursor(r);
}

void beep(Screen& r, ConsoleStream& console) {
  Integer row = 0;
  Integer col = 0;
  getCursor(r, row, col);
  const Integer cell = readCell(r);
  streamGoto(r, console, row, col);
  putRecord(console, "\a");
  gotoRowCol(r, row, col);
  writeCell(r, cell);
}

}  // namespace ph
