// The real platform: the grid mirrored to the user's terminal (UTF-8, SGR
// colours, only changed cells sent), keys read in raw mode and decoded to
// the PC keyboard's codes, pauses slept on the monotonic clock, and the
// terminal put back exactly as it was on every way out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace ph {

class TerminalPlatform : public Platform {
 public:
  // Checks that standard input and output are terminals of at least 80 x 25,
  // snapshots the terminal settings, installs the signal handlers and enters
  // raw mode. Throws RunEnded (non-zero status, a message naming what is
  // wrong) when the terminal will not do; the terminal is then untouched.
  static std::unique_ptr<TerminalPlatform> open();
  ~TerminalPlatform() override;

  std::uint8_t readKeyByte() override;
  std::uint32_t tickCount() override;
  Date today() override;
  void sleepMs(std::int32_t ms) override;
  void flush() override;

  // Shows the final screen, leaves the cursor where the grid's cursor is,
  // resets colours, shows the cursor and restores the terminal settings.
  // Idempotent; also run by the destructor.
  void restore();

  // After restore(): ends the process by `sig` with its default action, as
  // if the program had never caught it (exit status 128 + sig should the
  // signal not end it).
  [[noreturn]] static void reraiseSignal(int sig);

  struct Impl;

 private:
  TerminalPlatform();
  void serviceSignals();
  void stopAndContinue();
  void checkSize();
  void writeOut(const std::string& bytes);

  std::unique_ptr<Impl> impl_;
};

}  // namespace ph
