/*
 * Stands in for keyboard, clock and screen reader when the program runs under a test. Scripted
 * keys wait in a queue that readKeyByte empties from the front, and pauses only advance counters
 * and the tick count. The text and attribute readers look at the grid, taking rows and columns
 * from 1 and subtracting 1 for its 0-based cells.
 */
#include "terminal/test_platform.h"

#include "records/cp866.h"
#include "terminal/pc_keys.h"

namespace ph {

TestPlatform::TestPlatform() = default;

void TestPlatform::pressKey(int code) {
  if (code >= kExtendedKey) {
    // Two bytes make one extended key: 1072 is queued as 0, then 72.
    keys_.push_back(0);
    keys_.push_back(static_cast<std::uint8_t>(code - kExtendedKey));
  } else {
    keys_.push_back(static_cast<std::uint8_t>(code));
  }
}

void TestPlatform::typeBytes(std::string_view bytes) {
  for (const char c : bytes) keys_.push_back(static_cast<std::uint8_t>(c));
}

std::uint8_t TestPlatform::readKeyByte() {
  if (keys_.empty()) throw KeysExhausted();
  const std::uint8_t b = keys_.front();
  keys_.pop_front();
  ++keysRead_;
  return b;
}

void TestPlatform::sleepMs(std::int32_t ms) {
  if (ms < 1) return;
  ++pauses_;
  pausedMs_ += ms;
  // The fake clock moves with the pauses, 18.2 ticks per second.
  tickRemainder_ += ms * 0.0182;
  // Only whole ticks are counted and the fraction is carried, so short pauses add up: 100 ms is
  // 1.82 ticks, giving 1 now and 2 after the next 100 ms.
  const auto whole = static_cast<std::uint32_t>(tickRemainder_);
  ticks_ += whole;
  tickRemainder_ -= whole;
}

std::string TestPlatform::rowText(int row) const {
  std::string out;
  for (int c = 0; c < Grid::kCols; ++c) appendUtf8(out, cp866Glyph(grid_.at(row - 1, c).ch));
  return out;
}

std::string TestPlatform::textAt(int row, int col, int length) const {
  std::string out;
  // A length that runs past the last column is cut there.
  for (int c = col - 1; c < col - 1 + length && c < Grid::kCols; ++c) {
    appendUtf8(out, cp866Glyph(grid_.at(row - 1, c).ch));
  }
  return out;
}

std::string TestPlatform::screenText() const {
  std::string out;
  for (int r = 1; r <= Grid::kRows; ++r) {
    out += rowText(r);
    out += '\n';
  }
  return out;
}

int TestPlatform::attrAt(int row, int col) const {
  return grid_.at(row - 1, col - 1).attr;
}

std::uint8_t TestPlatform::charAt(int row, int col) const {
  return grid_.at(row - 1, col - 1).ch;
}

}  // namespace ph
