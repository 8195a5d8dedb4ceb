// The test platform: the real grid and console driver, with scripted keys, a
// clock that counts pauses instead of sleeping, and a fixed date, so a test
// runs the whole program in milliseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal/platform.h"

namespace ph {

// Thrown when the program waits for a key the script does not have.
class KeysExhausted : public std::runtime_error {
 public:
  KeysExhausted()
      : std::runtime_error("test platform: the program waits for a key, none is left") {}
};

class TestPlatform : public Platform {
 public:
  TestPlatform();

  // Key codes as getKey returns them: 1-255 a character, 1000 + e an
  // extended key (delivered as 0 followed by e).
  void pressKey(int code);
  // CP866 bytes, one key each.
  void typeBytes(std::string_view bytes);
  std::size_t keysLeft() const { return keys_.size(); }
  int keysRead() const { return keysRead_; }

  std::uint8_t readKeyByte() override;
  std::uint32_t tickCount() override { return ticks_; }
  Date today() override { return date_; }
  void sleepMs(std::int32_t ms) override;

  void setDate(Date d) { date_ = d; }
  void setTicks(std::uint32_t t) { ticks_ = t; }

  // Pauses asked for: how many (of at least 1 ms) and their sum.
  long pauseCount() const { return pauses_; }
  long pausedMs() const { return pausedMs_; }

  // The whole screen as 25 lines of 80 UTF-8 characters (CP866 glyphs), or
  // one row (1-based) of it; and the attribute of a cell (1-based).
  std::string screenText() const;
  std::string rowText(int row) const;
  // `length` cells of a row from a column (1-based), as UTF-8.
  std::string textAt(int row, int col, int length) const;
  int attrAt(int row, int col) const;
  std::uint8_t charAt(int row, int col) const;

 private:
  std::deque<std::uint8_t> keys_;
  int keysRead_ = 0;
  std::uint32_t ticks_ = 12 * 3600 * 182 / 10;  // noon
  double tickRemainder_ = 0;
  Date date_{1996, 3, 5};
  long pauses_ = 0;
  long pausedMs_ = 0;
};

}  // namespace ph
