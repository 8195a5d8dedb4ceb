// The console driver: turns the console stream's bytes into cells of the
// grid at the grid's cursor, in the stream's current colours.
//
// Honoured: printable bytes (shown, cursor advanced, wrap past column 80),
// CR, LF (scrolls on row 25, new line blank in the current colours), BS (not
// past column 1), FF (shown as its glyph), BEL (counted and reported, nothing
// shown), ESC [ r ; c H and ESC [ n ; ... m with 0, 1, 30-37, 40-47.
// Any other escape sequence is swallowed, never shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/byte_sink.h"
#include "platform/grid.h"

namespace ph {

class ConsoleDriver : public ByteSink {
 public:
  explicit ConsoleDriver(Grid& grid) : grid_(grid) {}

  void writeBytes(std::string_view bytes) override;

  // The stream's current colours as a PC attribute (bold lifts the
  // foreground to its bright form). Starts as the screen's own colour, 7.
  std::uint8_t attribute() const;
  // Sets the stream's default colours (what ESC [ 0 m returns to).
  void setDefaultAttribute(std::uint8_t attr);

  // Called once for every BEL byte.
  void onBell(std::function<void()> callback) { bell_ = std::move(callback); }
  int bellCount() const { return bells_; }

 private:
  void feed(std::uint8_t byte);
  void printable(std::uint8_t byte);
  void lineFeed();
  void finishSequence(std::uint8_t final);

  Grid& grid_;
  std::function<void()> bell_;
  int bells_ = 0;
  std::uint8_t defaultAttr_ = 7;
  int fg_ = 7;      // PC colour 0-7
  int bg_ = 0;      // PC colour 0-7
  bool bold_ = false;
  enum class State { kGround, kEscape, kCsi, kIgnore } state_ = State::kGround;
  int params_[16] = {};
  int paramCount_ = 0;
  bool paramStarted_ = false;
};

}  // namespace ph
