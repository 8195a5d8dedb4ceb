// The stand-in for the PC's screen, console driver, keyboard and clock.
// A Platform owns the screen grid and the console driver that writes the
// console stream into it; the keyboard, the clock and the presentation of
// the grid differ between the real terminal and the test platform.
#pragma once

#include <cstdint>

#include "base/date.h"
#include "terminal/console_driver.h"
#include "terminal/grid.h"

namespace ph {

class Platform {
 public:
  Platform() : console_(grid_) {}
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  Grid& grid() { return grid_; }
  ConsoleDriver& console() { return console_; }

  // One byte as the PC's direct console input delivers it: a CP866 character
  // code, or 0 followed (on the next call) by the extended key code. Blocks;
  // shows the screen first.
  virtual std::uint8_t readKeyByte() = 0;
  // Timer ticks since local midnight, 18.2 per second.
  virtual std::uint32_t tickCount() = 0;
  virtual Date today() = 0;
  // Pauses for ms milliseconds (returns at once for ms < 1); shows the
  // screen first so that every animation step is seen as drawn.
  virtual void sleepMs(std::int32_t ms) = 0;
  // Mirrors the grid to whatever shows it. Nothing to do on the test platform.
  virtual void flush() {}

 protected:
  Grid grid_;
  ConsoleDriver console_;
};

}  // namespace ph
