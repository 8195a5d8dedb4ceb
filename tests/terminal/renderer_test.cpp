/*
 * Checks that what the renderer sends turns the terminal's old picture into the new grid. Some
 * tests compare exact bytes; others feed the output to a small terminal model and compare its
 * cells and cursor with the grid. The renderer remembers what it last sent and sends differences,
 * so the order of renders matters: Sent makes the full first render, and next() then returns just
 * the update. The random test keeps one grid, renderer and model through all its rounds, so an
 * error in the remembered state carries on and shows up later.
 */
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "records/cp866.h"
#include "terminal/grid.h"

namespace ph {
namespace {

// A screen of 80 x 25 that understands what the renderer sends (UTF-8, CUP,
// relative moves, CR, BS, LF, SGR, ED, DECSTBM, DECTCEM), with the usual deferred wrap at
// the right edge, so that tests can check the picture rather than bytes.
class TerminalModel {
 public:
  // A cell starts with -1 in both fields, which matches no grid cell, so one never cleared or
  // drawn is noticed.
  struct Shown {
    int ch = -1;    // CP866 byte of the glyph
    int attr = -1;  // -1: the terminal's default colours
  };

  // Builds the way back from code point to byte. Byte 0 is left out because it is shown as a blank
  // and must not be what a printed glyph maps to.
  TerminalModel() {
    for (int b = 1; b < 256; ++b) fromGlyph_[cp866Glyph(static_cast<std::uint8_t>(b))] = b;
  }

  // Each call must hold whole sequences and whole characters, since an unfinished one is not
  // carried over to the next call.
  void write(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        ASSERT_LT(j, bytes.size());
        // For ESC [ 3;11H this passes the parameters "3;11" and the final byte 'H'.
        control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 0;
        pending_ = false;
        ++i;
      } else if (b == '\b') {
        col_ = std::max(col_ - 1, 0);
        pending_ = false;
        ++i;
      } else if (b == '\n') {
        lineFeed();
        ++i;
      } else {
        ASSERT_GE(b, 0x20);
        char32_t cp = b;
        int n = 0;
        // The lead byte gives the top bits and the number of bytes to follow. For 0xD0 0x90 that
        // is 0x10 and one more byte: 0x10 * 64 + 0x10 = 0x410, the letter А.
        if (b >= 0xf0)
          cp = b & 7, n = 3;
        else if (b >= 0xe0)
          cp = b & 15, n = 2;
        else if (b >= 0xc0)
          cp = b & 31, n = 1;
        for (int k = 1; k <= n; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3f);
        i += 1 + n;
        // Looking up an unknown glyph with [] would quietly add it as 0, so it has to be caught
        // first.
        ASSERT_TRUE(fromGlyph_.count(cp)) << "not a CP866 glyph: " << static_cast<unsigned>(cp);
        print(fromGlyph_[cp]);
      }
    }
  }

  const Shown& at(int r, int c) const { return cells_[r][c]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursorVisible() const { return visible_; }

 private:
  // A character in the last column leaves the cursor there, and only the next printed one wraps.
  // That is how the bottom right cell can be drawn without scrolling the screen.
  void print(int ch) {
    if (pending_) {
      col_ = 0;
      lineFeed();
    }
    cells_[row_][col_] = Shown{ch, attr()};
    if (col_ == 79)
      pending_ = true;
    else
      ++col_;
  }
  // Keeps the column. At the bottom margin the region scrolls and the new line gets the default
  // colours, which match no grid attribute, so the renderer has to draw that line in full.
  void lineFeed() {
    pending_ = false;
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) cells_[r] = cells_[r + 1];
      for (auto& s : cells_[bottom_]) s = Shown{' ', -1};
    } else if (row_ < 24) {
      ++row_;
    }
  }
  int attr() const {
    if (fg_ < 0 || bg_ < 0) return -1;
    // For 97;44, foreground 7 with the bright flag and background 1 give 1 * 16 + 7 + 8 = 31, or
    // 0x1F.
    return bg_ * 16 + kPc[fg_] + (bright_ || bold_ ? 8 : 0);
  }
  void control(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') {
      ASSERT_EQ(params, "?25");
      visible_ = final == 'h';
      return;
    }
    std::vector<int> p;
    std::string cur;
    // The added semicolon closes the last number. Empty parameters thus give a single 0, so p[0]
    // exists in every case below.
    for (const char ch : params + ";") {
      if (ch == ';') {
        p.push_back(cur.empty() ? 0 : std::stoi(cur));
        cur.clear();
      } else {
        cur += ch;
      }
    }
    // Even a colour change drops a waiting wrap here, so text sent after it would land on the last
    // column again.
    pending_ = false;
    switch (final) {
      case 'H':
        row_ = std::max(p[0], 1) - 1;
        col_ = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
        break;
      case 'A':
        row_ = std::max(row_ - std::max(p[0], 1), 0);
        break;
      case 'B':
        row_ = std::min(row_ + std::max(p[0], 1), 24);
        break;
      case 'C':
        col_ = std::min(col_ + std::max(p[0], 1), 79);
        break;
      case 'D':
        col_ = std::max(col_ - std::max(p[0], 1), 0);
        break;
      case 'J':
        ASSERT_EQ(p[0], 2);
        for (auto& line : cells_) line.fill(Shown{' ', -1});
        break;
      case 'r':
        // Setting the margins also moves the cursor to the top left, so it must be placed again
        // afterwards. The empty form is recognised from params, because p then holds a 0.
        top_ = params.empty() ? 0 : p[0] - 1;
        bottom_ = params.empty() ? 24 : p[1] - 1;
        row_ = col_ = 0;
        break;
      case 'm':
        // Codes apply from left to right, so a leading 0 clears bold and bright before the new
        // colours are set.
        for (const int n : p) {
          if (n == 0)
            fg_ = bg_ = -1, bold_ = bright_ = false;
          else if (n == 1)
            bold_ = true;
          else if (n >= 30 && n <= 37)
            fg_ = n - 30, bright_ = false;
          else if (n >= 90 && n <= 97)
            fg_ = n - 90, bright_ = true;
          else if (n >= 40 && n <= 47)
            bg_ = kPc[n - 40];
          else
            ADD_FAILURE() << "SGR " << n;
        }
        break;
      default:
        ADD_FAILURE() << "sequence " << params << final;
    }
  }

  // Turns an SGR colour number into the attribute's number; the two orders have red and blue
  // swapped, so 1 becomes 4.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::map<char32_t, int> fromGlyph_;
  std::array<std::array<Shown, 80>, 25> cells_{};
  int row_ = 0, col_ = 0, top_ = 0, bottom_ = 24;
  bool pending_ = false, visible_ = true;
  // fg_ holds the SGR number and bg_ the converted one, which is why attr() looks up only the
  // foreground. -1 means the default colour.
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, bright_ = false;
};

// A grid byte of 0 counts as a blank. The cursor must be visible at the end, as the renderer hides
// it while drawing.
void expectShows(const TerminalModel& term, const Grid& grid) {
  for (int r = 0; r < Grid::kRows; ++r) {
    for (int c = 0; c < Grid::kCols; ++c) {
      const Cell& cell = grid.at(r, c);
      ASSERT_EQ(term.at(r, c).ch, cell.ch == 0 ? ' ' : cell.ch) << "row " << r << " col " << c;
      ASSERT_EQ(term.at(r, c).attr, cell.attr) << "row " << r << " col " << c;
    }
  }
  EXPECT_EQ(term.row(), grid.cursorRow());
  EXPECT_EQ(term.col(), grid.cursorCol());
  EXPECT_TRUE(term.cursorVisible());
}

// A renderer that has sent the initial grid (blanks in attribute 7).
struct Sent {
  Sent() { renderer.render(grid, first); }
  std::string next() {
    std::string out;
    renderer.render(grid, out);
    return out;
  }
  Grid grid;
  Renderer renderer;
  std::string first;
};

TEST(Renderer, FirstRenderClearsAndDrawsEverything) {
  Sent s;
  // The clear is sent in the default colours, before the first cell colour is set.
  EXPECT_EQ(s.first.substr(0, 28), "\x1b[?25l\x1b[0m\x1b[2J\x1b[1H\x1b[0;37;40m");
  TerminalModel term;
  term.write(s.first);
  expectShows(term, s.grid);
}

TEST(Renderer, UnchangedGridSendsNothing) {
  Sent s;
  EXPECT_EQ(s.next(), "");
}

TEST(Renderer, SmallChangeSendsOnlyItsCells) {
  Sent s;
  s.grid.at(2, 10) = Cell{'A', 0x1F};
  s.grid.at(2, 11) = Cell{'B', 0x1F};
  s.grid.setCursor(2, 12);
  // Cell (2, 10) counts from 0 and is sent as 3;11. After "AB" the cursor already stands at its
  // target, so no second move follows.
  EXPECT_EQ(s.next(), "\x1b[?25l\x1b[3;11H\x1b[0;97;44mAB\x1b[?25h");
  EXPECT_EQ(s.next(), "");
}

TEST(Renderer, CursorMoveAloneIsOnePosition) {
  Sent s;
  s.grid.setCursor(5, 5);
  // With no cell to draw, the cursor is not hidden for the move.
  EXPECT_EQ(s.next(), "\x1b[6;6H");
}

TEST(Renderer, ColoursChangeOnlyWhereTheAttributeDoes) {
  Sent s;
  s.grid.at(0, 0) = Cell{'x', 0x4E};
  s.grid.at(0, 1) = Cell{'y', 0x4E};
  s.grid.at(0, 2) = Cell{'z', 0x07};
  // No move comes first, since the cursor is already at (0, 0); a carriage return is enough to
  // bring it back.
  EXPECT_EQ(s.next(), "\x1b[?25l\x1b[0;93;41mxy\x1b[0;37;40mz\r\x1b[?25h");
}

// The unchanged cell between 'a' and 'b' is sent again as a blank. After 'b' the cursor is in
// column 3, so reaching column 20 takes a move of 17.
TEST(Renderer, ShortGapRewrittenLongGapSkipped) {
  Sent s;
  s.grid.at(0, 0) = Cell{'a', 7};
  s.grid.at(0, 2) = Cell{'b', 7};
  s.grid.at(0, 20) = Cell{'c', 7};
  EXPECT_EQ(s.next(),
            "\x1b[?25l"
            "a b\x1b[17Cc\r\x1b[?25h");
}

TEST(Renderer, GlyphsInUtf8) {
  Sent s;
  s.grid.at(0, 0) = Cell{0x80, 7};  // А
  s.grid.at(0, 1) = Cell{0xC9, 7};  // ╔
  s.grid.at(0, 2) = Cell{0xB0, 7};  // ░
  s.grid.at(0, 3) = Cell{0x00, 7};  // shown blank, though the cell changed
  EXPECT_EQ(s.next(), "\x1b[?25l\xd0\x90\xe2\x95\x94\xe2\x96\x91 \r\x1b[?25h");
}

// After column 80 a wrap may be waiting, and a terminal may draw ☺ in another width. The next
// position is therefore sent as an absolute one, even for 'b' in the very next cell.
TEST(Renderer, CursorPlacedAgainAfterColumn80AndUncertainGlyphs) {
  Sent s;
  s.grid.at(0, 79) = Cell{'a', 7};
  s.grid.at(1, 0) = Cell{0x01, 7};  // ☺
  s.grid.at(1, 1) = Cell{'b', 7};
  EXPECT_EQ(s.next(), "\x1b[?25l\x1b[79Ca\x1b[2H\xe2\x98\xba\x1b[2;2Hb\x1b[1H\x1b[?25h");
}

TEST(Renderer, ScrolledGridScrollsTheTerminal) {
  Sent s;
  for (int r = 0; r < Grid::kRows; ++r) {
    // Each row starts one letter later than the one above, so neighbouring rows differ and the
    // shift can be recognised.
    for (int c = 0; c < 30; ++c) s.grid.at(r, c).ch = static_cast<std::uint8_t>('A' + (r + c) % 26);
  }
  s.next();
  s.grid.scrollUp(0x17);
  s.grid.at(24, 0).ch = '>';
  s.grid.setCursor(24, 1);
  const std::string out = s.next();
  // A line feed in the last row does the scrolling. Resetting the margins moves the cursor home,
  // hence the second move to row 25.
  EXPECT_EQ(out.substr(0, 42), "\x1b[?25l\x1b[0m\x1b[1;25r\x1b[25H\n\x1b[r\x1b[25H\x1b[0;37;44m>");
  // The 42 bytes above end with '>', and the other 79 cells of the new line bring the total to
  // about 121.
  EXPECT_LT(out.size(), 140u);  // the new line (80 cells) and little else
}

TEST(Renderer, InvalidateRepaintsEverything) {
  Sent s;
  s.renderer.invalidate();
  EXPECT_EQ(s.next(), s.first);
}

struct PaletteCase {
  int attr;
  const char* bright;
  const char* linux;
};

// Foregrounds 8 to 15 are sent as 90 to 97, or as bold with 30 to 37. 0x6D has background 6, sent
// as 43, and foreground 13, sent as 95 or as 1;35. The leading 0 removes any bold left from the
// colours before.
TEST(Renderer, ColoursFromSgrZeroInBothPalettes) {
  const PaletteCase cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},   {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m"},
      {0x70, "\x1b[0;30;47m", "\x1b[0;30;47m"},   {0x4E, "\x1b[0;93;41m", "\x1b[0;1;33;41m"},
      {0x31, "\x1b[0;34;46m", "\x1b[0;34;46m"},   {0x08, "\x1b[0;90;40m", "\x1b[0;1;30;40m"},
      {0x6D, "\x1b[0;95;43m", "\x1b[0;1;35;43m"}, {0x2A, "\x1b[0;92;42m", "\x1b[0;1;32;42m"},
  };
  const Renderer bright(Renderer::Palette::kBright);
  const Renderer linux(Renderer::Palette::kBoldForBright);
  for (const PaletteCase& c : cases) {
    EXPECT_EQ(bright.colours(static_cast<std::uint8_t>(c.attr)), c.bright) << c.attr;
    EXPECT_EQ(linux.colours(static_cast<std::uint8_t>(c.attr)), c.linux) << c.attr;
  }
  EXPECT_EQ(Renderer::paletteForTerm("linux"), Renderer::Palette::kBoldForBright);
  EXPECT_EQ(Renderer::paletteForTerm("xterm-256color"), Renderer::Palette::kBright);
  EXPECT_EQ(Renderer::paletteForTerm(nullptr), Renderer::Palette::kBright);
}

// Random drawing, scrolling and cursor moves: after every render the
// terminal shows exactly the grid.
TEST(Renderer, TerminalAlwaysShowsTheGrid) {
  // The fixed seed repeats the same rounds on each run, so the round number in a failure message
  // can be followed up.
  std::mt19937 rng(866);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::uint8_t attrs[] = {0x07, 0x1F, 0x4E, 0x70, 0x17};
  Grid grid;
  Renderer renderer;
  TerminalModel term;
  for (int round = 0; round < 400; ++round) {
    switch (pick(6)) {
      case 0:
        for (int k = pick(40); k > 0; --k) {
          // Characters cover all 256 values, including 0 and the bytes below 32, which must go out
          // as glyphs and not as control codes.
          grid.at(pick(25), pick(80)) = Cell{static_cast<std::uint8_t>(pick(256)), attrs[pick(5)]};
        }
        break;
      case 1: {
        // The length may be 0 and from + len is at most 80, so the run stays within its row.
        const int row = pick(25), from = pick(80), len = pick(81 - from);
        const std::uint8_t attr = attrs[pick(5)];
        for (int c = from; c < from + len; ++c) {
          grid.at(row, c) = Cell{static_cast<std::uint8_t>('a' + pick(26)), attr};
        }
        break;
      }
      case 2:
        for (int k = 1 + pick(3); k > 0; --k) {
          grid.scrollUp(attrs[pick(5)]);
          for (int c = 0; c < pick(80); ++c)
            grid.at(24, c).ch = static_cast<std::uint8_t>('0' + c % 10);
        }
        break;
      case 3:
        grid.setCursor(pick(25), pick(80));
        break;
      case 4:
        // Now and then forces a full repaint in the middle of the sequence, to show that updates
        // after it still fit.
        if (pick(10) == 0) renderer.invalidate();
        break;
      default:
        break;
    }
    std::string out;
    renderer.render(grid, out);
    term.write(out);
    ASSERT_NO_FATAL_FAILURE(expectShows(term, grid)) << "round " << round;
  }
}

}  // namespace
}  // namespace ph
