// Turns the bytes a terminal sends for key presses into the bytes of the PC
// keyboard: a character key gives its CP866 code (UTF-8 decoded; a character
// code page 866 lacks is dropped), a key without a character gives 0 and
// then its extended key code. Backspace (DEL or BS) gives 8; CR, LF, Tab,
// Ctrl+C and the other control bytes stay themselves. A lone Esc is told from
// the start of a sequence by a pause after the last byte; the decoder never
// waits itself, it says when it wants to be asked again (msUntilTimeout).
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace ph {

class KeyDecoder {
 public:
  // A monotonic clock in milliseconds, so that tests can move time by hand.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
  };

  static constexpr int kEscTimeoutMs = 50;

  // Every extended code the decoder can deliver after a 0.
  static bool isExtendedCode(std::uint8_t code);

  explicit KeyDecoder(const Clock& clock, int timeoutMs = kEscTimeoutMs)
      : clock_(clock), timeoutMs_(timeoutMs) {}

  void feed(std::string_view bytes);
  void feed(std::uint8_t byte);

  // Milliseconds until an unfinished sequence is given up (0 once that is
  // due), or -1 when none is waiting.
  int msUntilTimeout() const;
  // Gives up an unfinished sequence whose time has come: a lone Esc becomes
  // the Esc key, ESC [ and ESC O become Esc and that character, anything
  // longer is dropped.
  void expire();

  bool hasKey() const { return !keys_.empty(); }
  std::uint8_t nextKey();

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,  // ESC
    kCsi,     // ESC [ ...
    kLinuxF,  // ESC [ [ (the Linux console's F1-F5)
    kSs3,     // ESC O ...
    kUtf8,    // inside a multi-byte character
  };

  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequence(std::uint8_t byte);
  void utf8(std::uint8_t byte);
  void dispatch(std::uint8_t final);
  void extended(std::uint8_t code);
  void character(char32_t ch);
  void startSequence(State state);

  const Clock& clock_;
  int timeoutMs_;
  std::deque<std::uint8_t> keys_;
  State state_ = State::kGround;
  std::int64_t lastByteMs_ = 0;

  // The sequence being read: its first parameter, whether any byte followed
  // the introducer, and whether it carries a private marker or an
  // intermediate byte (then it is none of the keys).
  int firstParam_ = 0;
  bool inFirstParam_ = true;
  bool anyByte_ = false;
  bool foreign_ = false;

  char32_t codePoint_ = 0;
  char32_t minCodePoint_ = 0;
  int continuationBytes_ = 0;
};

}  // namespace ph
