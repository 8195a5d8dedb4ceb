#include "terminal/key_decoder.h"

#include <algorithm>
#include <span>

#include "records/cp866.h"
#include "terminal/pc_keys.h"

namespace ph {
namespace {

using namespace scan;  // NOLINT: the tables below read as the key names

struct KeyOf {
  int key;  // a final byte, or the number before ~
  std::uint8_t code;
};

// Final bytes that mean the same key after ESC [ and after ESC O, whatever
// modifier parameters come before them (lower-case arrows: rxvt's
// modified forms).
constexpr KeyOf kFinals[] = {
    {'A', kUp},   {'B', kDown},  {'C', kRight}, {'D', kLeft}, {'a', kUp},
    {'b', kDown}, {'c', kRight}, {'d', kLeft},  {'H', kHome}, {'F', kEnd},
    {'P', kF1},   {'Q', kF2},    {'R', kF3},    {'S', kF4},
};

// ESC [ n ~, and rxvt's ESC [ n ^ / $ / @ for the modified forms.
constexpr KeyOf kNumbered[] = {
    {1, kHome}, {7, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},  {8, kEnd},  {5, kPgUp},
    {6, kPgDn}, {11, kF1},  {12, kF2},    {13, kF3},    {14, kF4},  {15, kF5},  {17, kF6},
    {18, kF7},  {19, kF8},  {20, kF9},    {21, kF10},   {23, kF11}, {24, kF12},
};

// The Linux console's ESC [ [ A ... E.
constexpr KeyOf kLinuxFinals[] = {{'A', kF1}, {'B', kF2}, {'C', kF3}, {'D', kF4}, {'E', kF5}};

int lookUp(std::span<const KeyOf> table, int key) {
  for (const KeyOf& k : table) {
    if (k.key == key) return k.code;
  }
  return -1;
}

}  // namespace

bool KeyDecoder::isExtendedCode(std::uint8_t code) {
  const auto has = [code](std::span<const KeyOf> table) {
    return std::any_of(table.begin(), table.end(),
                       [code](const KeyOf& k) { return k.code == code; });
  };
  return code == kShiftTab || has(kFinals) || has(kNumbered) || has(kLinuxFinals);
}

void KeyDecoder::feed(std::string_view bytes) {
  for (const char c : bytes) feed(static_cast<std::uint8_t>(c));
}

void KeyDecoder::feed(std::uint8_t byte) {
  // Bytes that come after the pause are not part of what came before it.
  if (msUntilTimeout() == 0) expire();
  lastByteMs_ = clock_.nowMs();
  switch (state_) {
    case State::kGround:
      ground(byte);
      break;
    case State::kEscape:
      escape(byte);
      break;
    case State::kCsi:
    case State::kLinuxF:
    case State::kSs3:
      sequence(byte);
      break;
    case State::kUtf8:
      utf8(byte);
      break;
  }
}

int KeyDecoder::msUntilTimeout() const {
  if (state_ == State::kGround) return -1;
  const std::int64_t left = lastByteMs_ + timeoutMs_ - clock_.nowMs();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, timeoutMs_));
}

void KeyDecoder::expire() {
  if (msUntilTimeout() != 0) return;
  if (state_ == State::kEscape) {
    keys_.push_back(kByteEsc);
  } else if ((state_ == State::kCsi || state_ == State::kSs3) && !anyByte_) {
    keys_.push_back(kByteEsc);
    keys_.push_back(state_ == State::kCsi ? '[' : 'O');
  }
  state_ = State::kGround;
}

std::uint8_t KeyDecoder::nextKey() {
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::startSequence(State state) {
  state_ = state;
  firstParam_ = 0;
  inFirstParam_ = true;
  anyByte_ = false;
  foreign_ = false;
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte == 0x1B) {
    startSequence(State::kEscape);
  } else if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(8);
  } else if (byte == 0) {
    // Ctrl+Space: a 0 of its own would be taken for the start of an extended key.
  } else if (byte < 0x80) {
    keys_.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // The lead byte of a UTF-8 character; C0, C1 and F5-FF never start one.
    continuationBytes_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    minCodePoint_ = byte < 0xE0 ? 0x80 : byte < 0xF0 ? 0x800 : 0x10000;
    codePoint_ = byte & (0x3F >> continuationBytes_);
    state_ = State::kUtf8;
  }
  // Any other byte (a stray continuation byte, an invalid lead) is dropped.
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[') {
    startSequence(State::kCsi);
  } else if (byte == 'O') {
    startSequence(State::kSs3);
  } else if (byte == 0x1B) {
    keys_.push_back(kByteEsc);  // Esc pressed twice; the second may start a sequence
  } else {
    // Esc and then a key (or Alt with it): both keys, in order.
    keys_.push_back(kByteEsc);
    state_ = State::kGround;
    ground(byte);
  }
}

void KeyDecoder::sequence(std::uint8_t byte) {
  if (byte < 0x20 || byte >= 0x7F) {
    // Not part of any sequence: what came before is dropped, the byte is a key.
    state_ = State::kGround;
    ground(byte);
    return;
  }
  if (state_ == State::kLinuxF) {
    const int key = lookUp(kLinuxFinals, byte);
    if (key >= 0) extended(static_cast<std::uint8_t>(key));
    if (byte >= 0x40) state_ = State::kGround;
    return;
  }
  if (state_ == State::kCsi && !anyByte_ && byte == '[') {
    state_ = State::kLinuxF;
    return;
  }
  anyByte_ = true;
  if (byte >= '0' && byte <= '9') {
    if (inFirstParam_) firstParam_ = std::min(firstParam_ * 10 + (byte - '0'), 9999);
  } else if (byte == ';' || byte == ':') {
    inFirstParam_ = false;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    foreign_ = true;  // a private marker: a report, not a key
  } else if (byte >= 0x40 || byte == '$') {
    // rxvt ends its shifted keys with '$', which the grammar counts among
    // the intermediates; as a key it only ever comes last.
    dispatch(byte);
    state_ = State::kGround;
  } else {
    foreign_ = true;  // an intermediate byte: no key sequence has one
  }
}

void KeyDecoder::dispatch(std::uint8_t final) {
  if (foreign_) return;
  int key = lookUp(kFinals, final);
  if (state_ == State::kCsi) {
    if (final == '~' || final == '^' || final == '$' || final == '@')
      key = lookUp(kNumbered, firstParam_);
    if (final == 'Z') key = kShiftTab;
  } else if (key < 0) {
    // The keypad in application mode, left so by an earlier program: its keys
    // are characters.
    static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j ... ESC O y
    if (final == 'M') character('\r');
    if (final == 'X') character('=');
    if (final >= 'j' && final <= 'y') character(static_cast<char32_t>(kKeypad[final - 'j']));
    return;
  }
  if (key >= 0) extended(static_cast<std::uint8_t>(key));
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;  // the character is cut short; the byte starts afresh
    ground(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationBytes_ > 0) return;
  state_ = State::kGround;
  const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  if (codePoint_ >= minCodePoint_ && codePoint_ <= 0x10FFFF && !surrogate) character(codePoint_);
}

void KeyDecoder::extended(std::uint8_t code) {
  keys_.push_back(0);
  keys_.push_back(code);
}

void KeyDecoder::character(char32_t ch) {
  const int byte = cp866FromUnicode(ch);
  if (byte > 0) keys_.push_back(static_cast<std::uint8_t>(byte));
}

}  // namespace ph
