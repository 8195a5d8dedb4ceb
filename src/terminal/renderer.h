// Mirrors the grid to a terminal: each cell as the UTF-8 form of its CP866
// glyph, each attribute as SGR colours, in the top-left 80 x 25 cells of the
// terminal's normal screen. It remembers what it last sent and sends only
// what differs from that, so an unchanged grid costs nothing and an
// animation step costs the few cells it changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/grid.h"

namespace ph {

class Renderer {
 public:
  enum class Palette : std::uint8_t {
    kBright,         // bright foregrounds as SGR 90-97
    kBoldForBright,  // bold with 30-37, for the Linux console, which has no 90-97
  };
  // The palette for a value of TERM (null when it is not set).
  static Palette paletteForTerm(const char* term);

  explicit Renderer(Palette palette = Palette::kBright) : palette_(palette) {}

  // Appends to `out` what brings the terminal from what was last sent to the
  // grid's cells and cursor, the cursor hidden while cells are drawn. Appends
  // nothing when nothing changed.
  void render(const Grid& grid, std::string& out);

  // The terminal's contents are no longer known (a resize, a stop): the next
  // render clears the screen and draws every cell.
  void invalidate() { repaint_ = true; }

  // The SGR sequence that sets an attribute, always from SGR 0.
  std::string colours(std::uint8_t attr) const;

 private:
  static constexpr int kCells = Grid::kRows * Grid::kCols;
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static std::uint32_t key(const Cell& c) { return c.ch | (c.attr << 8); }

  void scrollIfCheaper(const Grid& grid, std::string& out);
  void moveTo(const Grid& grid, int row, int col, std::string& out);
  void draw(const Cell& cell, int row, int col, std::string& out);

  Palette palette_;
  bool repaint_ = true;
  // What the terminal shows, cell by cell (kUnknown: not known), and where
  // its cursor and colours are (-1: not known).
  std::array<std::uint32_t, kCells> shown_{};
  int colours_ = -1;
  int row_ = -1;
  int col_ = -1;
};

}  // namespace ph
