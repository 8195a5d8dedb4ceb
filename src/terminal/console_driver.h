// The console driver: turns the console stream's bytes into cells of the
// grid at the grid's cursor, in the stream's current colours.
//
// Honoured: printable bytes (shown, cursor advanced, wrap past column 80),
// CR, LF (scrolls on row 25, new line blank in the current colours), BS (not
// past column 1), FF (shown as its glyph), BEL (counted and reported, nothing
// shown), ESC [ r ; c H and ESC [ n ; ... m with 0, 1, 30-37, 40-47.
// Any other escape sequence is swallowed, never shown.
//
// Every byte that is not BEL, BS, LF, CR or ESC is shown as its glyph, as a
// PC's teletype output does (FF, TAB and NUL included).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "records/byte_sink.h"
#include "terminal/grid.h"

namespace ph {

class ConsoleDriver : public ByteSink {
 public:
  explicit ConsoleDriver(Grid& grid) : grid_(grid) {}

  void writeBytes(std::string_view bytes) override;

  // The stream's current colours as a PC attribute (bold lifts the
  // foreground to its bright form). Starts as the screen's own colour, 7.
  std::uint8_t attribute() const;
  // Sets the stream's default colours (what ESC [ 0 m returns to) and makes
  // them the current colours, as a reset of the stream would.
  void setDefaultAttribute(std::uint8_t attr);

  // Called once for every BEL byte.
  void onBell(std::function<void()> callback) { bell_ = std::move(callback); }
  int bellCount() const { return bells_; }

 private:
  // The parser is a table of byte ranges per state, after the ECMA-48
  // grammar: ESC [ parameters intermediates final, ESC intermediates final,
  // and the control strings that end with BEL or ESC \.
  enum class State : std::uint8_t {
    kGround,
    kEscape,              // after ESC
    kEscapeIntermediate,  // ESC, then bytes 0x20-0x2F
    kCsi,                 // ESC [ and its parameter bytes
    kCsiIgnore,           // a control sequence this driver will not act on
    kString,              // ESC ] / P / X / ^ / _ up to BEL or ESC backslash
    kStringEscape,        // ESC inside such a string
    kStay,                // not a state: "remain in the current state"
  };
  enum class Action : std::uint8_t {
    kNone,
    kPrint,
    kExecute,    // BEL, BS, LF, CR, also in the middle of a sequence
    kClear,      // ESC [ starts the parameters afresh
    kParam,      // a digit or ';'
    kPrivate,    // '<' '=' '>' '?': a private sequence, acted on by nobody here
    kCollect,    // an intermediate byte
    kDispatch,   // the final byte of ESC [ ...
    kReprocess,  // the byte ends the sequence and is taken again in the next state
  };
  struct Transition {
    std::uint8_t lo, hi;
    Action action;
    State next;
  };
  static const Transition& transition(State state, std::uint8_t byte);

  void feed(std::uint8_t byte);
  void execute(std::uint8_t byte);
  void printable(std::uint8_t byte);
  void lineFeed();
  void param(std::uint8_t byte);
  void finishSequence(std::uint8_t final);
  void selectGraphicRendition();
  void resetColours();

  Grid& grid_;
  std::function<void()> bell_;
  int bells_ = 0;
  std::uint8_t defaultAttr_ = 7;
  int fg_ = 7;  // PC colour 0-7
  int bg_ = 0;  // PC colour 0-15 (only a default attribute brings 8-15)
  bool bold_ = false;

  // A character written into column 80 leaves the cursor there with a wrap
  // pending, as terminals do; the wrap happens at the next printable byte,
  // provided the cursor has not been moved meanwhile (the cell operations
  // share the grid's cursor). See printable() for why.
  bool wrapPending_ = false;
  int wrapRow_ = 0;

  State state_ = State::kGround;
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParamValue = 9999;
  int params_[kMaxParams] = {};
  int paramCount_ = 0;
  bool privateMarker_ = false;  // '<', '=', '>' or '?' after ESC [
  bool intermediate_ = false;   // bytes 0x20-0x2F before the final byte
};

}  // namespace ph
