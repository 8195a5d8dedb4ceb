/*
 * Draws a menu at the cursor and, if asked, lets the keyboard pick an item. menuSelect measures
 * the box, scrolls to make room, draws frame, fill, title and items, and then, by mode, stops,
 * highlights one item, or reads keys until a hot key, Enter, Esc or Ctrl-C ends the loop. Items,
 * rows and columns count from 1, so span indexes subtract 1. The caller's mode and selection carry
 * the outcome back beside the return value.
 */
#include "terminal/menu.h"

#include <algorithm>
#include <vector>

#include "records/layout.h"
#include "terminal/fields.h"
#include "terminal/frames.h"
#include "terminal/keyboard.h"
#include "terminal/primitives.h"

namespace ph {
namespace {

constexpr std::uint8_t kDoubleVertical = 186;  // ║


// The same letter in the other case, in code page 866; anything that is not
// a letter stands for itself.
Integer otherCase(Integer code) {
  if (code >= 65 && code <= 90) return code + 32;    // A..Z
  if (code >= 97 && code <= 122) return code - 32;   // a..z
  if (code >= 128 && code <= 143) return code + 32;  // А..П
  if (code >= 144 && code <= 159) return code + 80;  // Р..Я
  if (code >= 160 && code <= 175) return code - 32;  // а..п
  if (code >= 224 && code <= 239) return code - 80;  // р..я
  return code;
}

// Geometry and colours shared by the drawing steps of one call.
struct Menu {
  Screen& run;
  std::span<const Integer> hotKeyPositions;
  std::span<const std::string> items;
  Integer top = 0;   // row of item 1
  Integer left = 0;  // column of the items' first character

  Integer colour(Integer i) const { return run.uiState.colours(i); }
  Integer row(Integer item) const { return top + item - 1; }
  Integer hotKeyColumn(Integer item) const {
    return left + hotKeyPositions[static_cast<std::size_t>(item - 1)] - 1;
  }
  std::string_view hotKeyChar(Integer item) const {
    const auto pos = static_cast<std::size_t>(hotKeyPositions[static_cast<std::size_t>(item - 1)]);
    // The view is taken before substr: std::string's own substr would return a temporary, and the
    // returned view would outlive it.
    return std::string_view(items[static_cast<std::size_t>(item - 1)]).substr(pos - 1, 1);
  }

  void draw(Integer item, Integer textColour, Integer keyColour) {
    putTextAt(run, colour(textColour), row(item), left, items[static_cast<std::size_t>(item - 1)]);
    putTextAt(run, colour(keyColour), row(item), hotKeyColumn(item), hotKeyChar(item));
  }
  void drawNormal(Integer item) { draw(item, colour::kBox, colour::kHotKey); }
  void drawHighlighted(Integer item) { draw(item, colour::kHighlighted, colour::kHighlightedKey); }
};

[[noreturn]] void doesNotFit(Screen& r, const char* notation, Integer excess) {
  writeRecords(r.console, Layout(notation), {excess});
  getKey(r);
  abortRun(r);
}

}  // namespace

Integer menuSelect(Screen& r, Integer& mode, Integer style, std::string_view title, Integer n,
                   std::span<const Integer> hotKeyPositions, std::span<const std::string> items,
                   Integer& selection) {
  const bool hasTitle = trimmedLength(title) != 0;
  const Integer titleLength = hasTitle ? static_cast<Integer>(title.size()) : 0;
  // Of the three styles only the panel has style / 2 equal to 1, for its top and bottom edges: 3
  // items give 3 + 2 = 5 rows, or 7 with a title and the blank row below it.
  const Integer height = n + 2 * (style / 2) + (hasTitle ? 2 : 0);
  if (height - 24 > 0) {
    doesNotFit(r, "/, /, /, 19X, \"не хватает\", I5, \"  строк\", /, /, /", height - 24);
  }

  // Keeps the last row no lower than 24. With 5 rows and the cursor in row 23 the limit is 20, so
  // the screen moves up 3 lines and the cursor with it; that is why the position is read only
  // afterwards.
  scrollToRow(r, 25 - height);
  Integer top = 0;
  Integer left = 0;
  getCursor(r, top, left);
  const Integer itemLength = n > 0 ? static_cast<Integer>(items[0].size()) : 0;
  const Integer width = std::max(itemLength, titleLength);
  Integer right = left + 2 * style + width - 1;
  Integer bottom = top + height - 1;
  if (right - 80 > 0) {
    doesNotFit(r, "/, /, /, 19X, \"не хватает\", I5, \"  позиций\", /, /, /", right - 80);
  }

  std::vector<Integer> hotKey(static_cast<std::size_t>(n));
  std::vector<Integer> altKey(static_cast<std::size_t>(n));
  for (Integer i = 1; i <= n; ++i) {
    const auto idx = static_cast<std::size_t>(i - 1);
    const auto pos = static_cast<std::size_t>(hotKeyPositions[idx]);
    // at() throws for a position of 0 or past the text's end, before any of the box is drawn. The
    // cast keeps codes above 127 positive where char is signed, so they can equal the byte read
    // from the keyboard.
    hotKey[idx] = static_cast<std::uint8_t>(items[idx].at(pos - 1));
    altKey[idx] = otherCase(hotKey[idx]);
  }

  if (style == kMenuDoubleLines) {
    Integer from = top;
    Integer to = bottom;
    drawVLine(r, kDoubleVertical, r.uiState.colours(colour::kFrame), from, left, to, 0);
    from = top;
    to = bottom;
    drawVLine(r, kDoubleVertical, r.uiState.colours(colour::kFrame), from, right, to, 0);
    left += 1;
    right -= 1;
  } else if (style == kMenuPanel) {
    drawPanel(r, top, left, bottom, right);
    top += 1;
    left += 2;
    right -= 2;
    bottom -= 1;
  }

  // The box opens column by column.
  fillRect(r, kFillColumns, kBlank, r.uiState.colours(colour::kBox), top, left, bottom, right, 5);

  if (hasTitle) {
    Integer row = top;
    Integer from = left;
    Integer to = right;
    drawHLine(r, kBlank, r.uiState.colours(colour::kTitle), row, from, to, 0);
    putTextAt(r, r.uiState.colours(colour::kTitle), top, left + (width - titleLength) / 2 - 1, title);
    top += 2;
  }

  Menu menu{r, hotKeyPositions, items, top, left};
  for (Integer i = 1; i <= n; ++i) menu.drawNormal(i);
  if (mode == kMenuDraw) {
    gotoRowCol(r, bottom, right);
    return selection;
  }

  Integer k = std::clamp(selection, 1, std::max(n, 1));
  menu.drawHighlighted(k);
  bottom = std::min(bottom - 1, 24);
  if (mode == kMenuHighlight) {
    gotoRowCol(r, bottom, right);
    return k;
  }

  Integer last = k;
  for (;;) {
    // Normal before highlighted: on the first pass, and after a rejected key, last equals k and
    // the other order would erase the highlight.
    menu.drawNormal(last);
    menu.drawHighlighted(k);
    last = k;
    selection = k;
    gotoRowCol(r, menu.row(k), menu.hotKeyColumn(k));

    const std::uint8_t key = readKeyRaw(r);
    if (key == 0) {
      switch (readKeyRaw(r)) {
        case scan::kUp:
          k = k > 1 ? k - 1 : n;
          break;
        case scan::kDown:
          k = k < n ? k + 1 : 1;
          break;
        case scan::kPgUp:
          k = 1;
          break;
        case scan::kPgDn:
          k = n;
          break;
        default:
          beep(r);
          break;
      }
      continue;
    }

    bool chosen = false;
    for (Integer i = 1; i <= n && !chosen; ++i) {
      const auto idx = static_cast<std::size_t>(i - 1);
      // Hot keys are tried before Ctrl-C, Esc and Enter, and the first item wins if two share a
      // letter.
      if (key == hotKey[idx] || key == altKey[idx]) {
        k = i;
        chosen = true;
      }
    }
    if (!chosen) {
      if (key == kKeyCtrlC) abortRun(r);
      // selection already holds the item last highlighted, and mode stays kMenuChoose.
      if (key == kKeyEsc) {
        gotoRowCol(r, bottom, right);
        return kKeyEsc;
      }
      if (key == kKeyEnter) {
        chosen = true;
      } else {
        beep(r);
      }
    }
    if (chosen) break;
  }

  mode = kMenuHighlight;
  // A hot key leaves the loop without another pass, so the old item is still highlighted and
  // selection still holds it; both are brought up to date here.
  for (Integer i = 1; i <= n; ++i) menu.drawNormal(i);
  menu.drawHighlighted(k);
  bottom = std::min(bottom - 1, 24);
  gotoRowCol(r, bottom, right);
  selection = k;
  return k;
}

}  // namespace ph
