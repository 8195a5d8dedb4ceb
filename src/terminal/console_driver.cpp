#include "terminal/console_driver.h"

#include <algorithm>
#include <array>
#include <span>

#include "terminal/pc_colours.h"

namespace ph {

const ConsoleDriver::Transition& ConsoleDriver::transition(State state, std::uint8_t byte) {
  using A = Action;
  using S = State;
  // Each state's own ranges are searched first, the first match wins.
  static constexpr Transition kGround[] = {
      {0x07, 0x08, A::kExecute, S::kStay}, {0x0A, 0x0A, A::kExecute, S::kStay},
      {0x0D, 0x0D, A::kExecute, S::kStay}, {0x1B, 0x1B, A::kNone, S::kEscape},
      {0x00, 0xFF, A::kPrint, S::kStay},
  };
  static constexpr Transition kEscape[] = {
      {0x20, 0x2F, A::kNone, S::kEscapeIntermediate},
      {0x50, 0x50, A::kNone, S::kString},  // DCS
      {0x58, 0x58, A::kNone, S::kString},  // SOS
      {0x5B, 0x5B, A::kClear, S::kCsi},
      {0x5D, 0x5D, A::kNone, S::kString},  // OSC
      {0x5E, 0x5F, A::kNone, S::kString},  // PM, APC
      {0x30, 0x7E, A::kNone, S::kGround},  // a two-byte escape: nothing we do
  };
  static constexpr Transition kEscapeIntermediate[] = {
      {0x20, 0x2F, A::kNone, S::kStay},
      {0x30, 0x7E, A::kNone, S::kGround},
  };
  static constexpr Transition kCsi[] = {
      {0x30, 0x39, A::kParam, S::kStay},   {0x3A, 0x3A, A::kNone, S::kCsiIgnore},
      {0x3B, 0x3B, A::kParam, S::kStay},   {0x3C, 0x3F, A::kPrivate, S::kStay},
      {0x20, 0x2F, A::kCollect, S::kStay}, {0x40, 0x7E, A::kDispatch, S::kGround},
  };
  static constexpr Transition kCsiIgnore[] = {
      {0x20, 0x3F, A::kNone, S::kStay},
      {0x40, 0x7E, A::kNone, S::kGround},
  };
  static constexpr Transition kString[] = {
      {0x07, 0x07, A::kNone, S::kGround}, {0x18, 0x18, A::kNone, S::kGround},
      {0x1A, 0x1A, A::kNone, S::kGround}, {0x1B, 0x1B, A::kNone, S::kStringEscape},
      {0x00, 0xFF, A::kNone, S::kStay},
  };
  static constexpr Transition kStringEscape[] = {
      {0x5C, 0x5C, A::kNone, S::kGround},
      {0x00, 0xFF, A::kReprocess, S::kEscape},
  };
  // What every sequence state does with the bytes its own ranges leave: the
  // four controls act at once without ending the sequence, CAN and SUB cancel
  // it, ESC starts another, DEL is dropped, and any other byte ends it and is
  // shown, so that a broken sequence cannot eat the text after it.
  static constexpr Transition kInSequence[] = {
      {0x07, 0x08, A::kExecute, S::kStay}, {0x0A, 0x0A, A::kExecute, S::kStay},
      {0x0D, 0x0D, A::kExecute, S::kStay}, {0x18, 0x18, A::kNone, S::kGround},
      {0x1A, 0x1A, A::kNone, S::kGround},  {0x1B, 0x1B, A::kNone, S::kEscape},
      {0x7F, 0x7F, A::kNone, S::kStay},    {0x00, 0xFF, A::kReprocess, S::kGround},
  };
  static constexpr std::span<const Transition> kTables[] = {
      kGround, kEscape, kEscapeIntermediate, kCsi, kCsiIgnore, kString, kStringEscape,
  };

  for (const Transition& t : kTables[static_cast<int>(state)]) {
    if (byte >= t.lo && byte <= t.hi) return t;
  }
  for (const Transition& t : kInSequence) {
    if (byte >= t.lo && byte <= t.hi) return t;
  }
  return kInSequence[std::size(kInSequence) - 1];  // not reached: the last range covers all
}

void ConsoleDriver::writeBytes(std::string_view bytes) {
  for (const char c : bytes) feed(static_cast<std::uint8_t>(c));
}

void ConsoleDriver::feed(std::uint8_t byte) {
  const Transition& t = transition(state_, byte);
  switch (t.action) {
    case Action::kNone:
      break;
    case Action::kPrint:
      printable(byte);
      break;
    case Action::kExecute:
      execute(byte);
      break;
    case Action::kClear:
      params_[0] = 0;
      paramCount_ = 1;
      privateMarker_ = false;
      intermediate_ = false;
      break;
    case Action::kParam:
      param(byte);
      break;
    case Action::kPrivate:
      privateMarker_ = true;
      break;
    case Action::kCollect:
      intermediate_ = true;
      break;
    case Action::kDispatch:
      finishSequence(byte);
      break;
    case Action::kReprocess:
      state_ = t.next;
      feed(byte);  // ends in the ground state after at most two more steps
      return;
  }
  if (t.next != State::kStay) state_ = t.next;
}

void ConsoleDriver::execute(std::uint8_t byte) {
  const int row = grid_.cursorRow();
  const int col = grid_.cursorCol();
  switch (byte) {
    case 0x07:
      ++bells_;
      if (bell_) bell_();
      return;  // the bell leaves the cursor and a pending wrap as they are
    case 0x08:
      grid_.setCursor(row, std::max(col - 1, 0));
      break;
    case 0x0A:
      lineFeed();
      break;
    case 0x0D:
      grid_.setCursor(row, 0);
      break;
    default:
      break;
  }
  wrapPending_ = false;
}

// Writing into column 80 leaves the cursor on column 80 with the wrap
// pending; only the next printable byte goes to the next line (scrolling on
// row 25). The screen is cleared by 26 records of 80 blanks written from
// row 25, each record's line break (CR LF) coming before its blanks: with
// the pending wrap every record paints row 25 exactly once and its CR LF
// scrolls once, so after 26 records every earlier line has left the screen
// and the cursor rests on row 25. Wrapping at once instead would scroll
// twice per record and put an empty line after every record that fills
// its line, such as the 80-column frame lines of the title screen.
void ConsoleDriver::printable(std::uint8_t byte) {
  if (wrapPending_ && grid_.cursorRow() == wrapRow_ && grid_.cursorCol() == Grid::kCols - 1) {
    if (wrapRow_ == Grid::kRows - 1) {
      grid_.scrollUp(attribute());
      grid_.setCursor(wrapRow_, 0);
    } else {
      grid_.setCursor(wrapRow_ + 1, 0);
    }
  }
  wrapPending_ = false;
  grid_.writeCell(Cell{byte, attribute()});
  const int row = grid_.cursorRow();
  const int col = grid_.cursorCol();
  if (col < Grid::kCols - 1) {
    grid_.setCursor(row, col + 1);
  } else {
    wrapPending_ = true;
    wrapRow_ = row;
  }
}

void ConsoleDriver::lineFeed() {
  const int row = grid_.cursorRow();
  if (row == Grid::kRows - 1) {
    grid_.scrollUp(attribute());
  } else {
    grid_.setCursor(row + 1, grid_.cursorCol());
  }
}

void ConsoleDriver::param(std::uint8_t byte) {
  if (byte == ';') {
    if (paramCount_ <= kMaxParams) {
      if (paramCount_ < kMaxParams) params_[paramCount_] = 0;
      ++paramCount_;
    }
    return;
  }
  const int i = paramCount_ - 1;
  if (i < kMaxParams) params_[i] = std::min(params_[i] * 10 + (byte - '0'), kMaxParamValue);
}

void ConsoleDriver::finishSequence(std::uint8_t final) {
  if (privateMarker_ || intermediate_) return;
  switch (final) {
    case 'H':
    case 'f': {
      // 1-based; an absent or zero parameter means 1, as in any terminal.
      const int row = std::clamp(params_[0], 1, Grid::kRows);
      const int col = paramCount_ > 1 ? std::clamp(params_[1], 1, Grid::kCols) : 1;
      grid_.setCursor(row - 1, col - 1);
      wrapPending_ = false;
      break;
    }
    case 'm':
      selectGraphicRendition();
      break;
    default:
      break;
  }
}

void ConsoleDriver::selectGraphicRendition() {
  const int count = std::min(paramCount_, kMaxParams);
  for (int i = 0; i < count; ++i) {
    const int p = params_[i];
    if (p == 0) {
      resetColours();
    } else if (p == 1) {
      bold_ = true;
    } else if (p >= 30 && p <= 37) {
      fg_ = pcFromAnsi(p - 30);
    } else if (p >= 40 && p <= 47) {
      bg_ = pcFromAnsi(p - 40);
    }
  }
}

void ConsoleDriver::resetColours() {
  fg_ = defaultAttr_ & 7;
  bold_ = (defaultAttr_ & 8) != 0;
  bg_ = defaultAttr_ >> 4;
}

std::uint8_t ConsoleDriver::attribute() const {
  return static_cast<std::uint8_t>(bg_ * 16 + fg_ + (bold_ ? 8 : 0));
}

void ConsoleDriver::setDefaultAttribute(std::uint8_t attr) {
  defaultAttr_ = attr;
  resetColours();
}

}  // namespace ph
