// The real platform: the grid mirrored to the user's terminal (UTF-8, SGR
// colours, only changed cells sent), keys read in raw mode and decoded to
// the PC keyboard's codes, pauses slept on the monotonic clock, and the
// terminal put back exactly as it was on every way out.
//
// Nothing here can keep a signal from taking effect: the terminal is written
// through a descriptor of its own that never blocks, every wait also watches
// the signal pipe, and keys typed during a pause are read then (Ctrl+C ends
// the run at once, Ctrl+Z suspends it, the others wait for the next key
// wait).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/signal_watch.h"
#include "terminal/platform.h"

namespace ph {

class TerminalPlatform : public Platform {
 public:
  // Checks that standard input and output are terminals of at least 80 x 25
  // that can place the cursor (not TERM=dumb), snapshots the terminal settings, installs the signal handlers and enters
  // raw mode. Throws RunEnded (non-zero status, a message naming what is
  // wrong) when the terminal will not do; the terminal is then untouched.
  static std::unique_ptr<TerminalPlatform> open();
  ~TerminalPlatform() override;

  std::uint8_t readKeyByte() override;
  std::uint32_t tickCount() override;
  Date today() override;
  void sleepMs(std::int32_t ms) override;
  void flush() override;

  // Shows the final screen, resets colours, shows the cursor, leaves it at
  // row 24, column 1 (where the prompt comes after a normal end), restores
  // the terminal settings and drops keys typed but not read. Never waits
  // long for a terminal that does not read once a signal has come.
  // Idempotent; also run by the destructor.
  void restore();

  // The terminating signal that has arrived (0 for none), also one that
  // came where the program no longer waited.
  static int pendingSignal();

  // After restore(): ends the process by `sig` with its default action, as
  // if the program had never caught it (exit status 128 + sig should the
  // signal not end it).
  [[noreturn]] static void reraiseSignal(int sig);

  struct Impl;

 private:
  TerminalPlatform();
  enum class Writing { kMayEnd, kLast };
  void serviceSignals();
  void stopAndContinue(signal_watch::StopWhom whom);
  void checkSize();
  void waitUntil(const struct timespec& deadline);
  void takeInput();
  void writeOut(const std::string& bytes, Writing how = Writing::kMayEnd);
  void paint(Writing how);

  std::unique_ptr<Impl> impl_;
};

}  // namespace ph
