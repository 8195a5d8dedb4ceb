#include "platform/terminal_platform.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/run_ended.h"
#include "platform/signal_watch.h"
#include "platform/system_clock.h"
#include "platform/terminal_mode.h"

namespace ph {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// Colours back to the terminal's own, cursor shown.
constexpr char kReset[] = "\x1b[0m\x1b[?25h";

// The terminal's size, or 0 x 0 when it does not tell (then it is taken on
// trust).
void terminalSize(int& cols, int& rows) {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  cols = ws.ws_col;
  rows = ws.ws_row;
}

bool tooSmall(int cols, int rows) {
  const bool known = cols > 0 && rows > 0;
  return known && (cols < Grid::kCols || rows < Grid::kRows);
}

std::string sizeMessage(int cols, int rows) {
  return "pulseheat: the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
         "; it needs at least 80 x 25";
}

std::int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

struct TerminalPlatform::Impl {
  MonotonicClock clock;
  KeyDecoder keys{clock};
  Renderer renderer{Renderer::paletteForTerm(std::getenv("TERM"))};
  std::string out;
  int bells = 0;
  bool tooSmall = false;  // resized below 80 x 25
  bool restored = false;
  std::int64_t pauseEndNs = 0;  // when the last pause was due to end; 0 before the first
};

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {
  console_.onBell([this] { ++impl_->bells; });
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open() {
  if (isatty(kIn) == 0 || isatty(kOut) == 0) {
    throw RunEnded(2, "pulseheat: standard input and output must be a terminal");
  }
  int cols = 0;
  int rows = 0;
  terminalSize(cols, rows);
  if (tooSmall(cols, rows)) throw RunEnded(2, sizeMessage(cols, rows));
  if (!terminal_mode::snapshot(kIn)) {
    throw RunEnded(2, "pulseheat: standard input and output must be a terminal");
  }
  std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform());
  signal_watch::install();
  terminal_mode::enterRaw();
  return platform;
}

TerminalPlatform::~TerminalPlatform() {
  try {
    restore();
  } catch (...) {
    // Out of memory while composing the last screen: the settings matter more.
    terminal_mode::restore();
    signal_watch::uninstall();
  }
}

void TerminalPlatform::restore() {
  if (impl_->restored) return;
  if (impl_->tooSmall) {
    // An 80 x 25 screen drawn on it would only be a jumble around the message.
    writeOut(std::string("\x1b[0m\x1b[2J\x1b[H") + kReset);
  } else {
    flush();  // the final screen, and the cursor where the grid's cursor is
    writeOut(kReset);
  }
  impl_->restored = true;
  terminal_mode::restore();
  signal_watch::uninstall();
}

void TerminalPlatform::reraiseSignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void TerminalPlatform::flush() {
  if (impl_->restored) return;
  std::string& out = impl_->out;
  impl_->renderer.render(grid_, out);
  out.append(static_cast<std::size_t>(impl_->bells), '\a');
  impl_->bells = 0;
  writeOut(out);
  out.clear();
}

// One write loop per flush. A terminal that has gone away takes nothing
// more; its hangup signal ends the run at the next key wait or pause.
void TerminalPlatform::writeOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(kOut, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{kOut, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return;
    }
  }
}

std::uint8_t TerminalPlatform::readKeyByte() {
  KeyDecoder& keys = impl_->keys;
  for (;;) {
    flush();
    serviceSignals();
    keys.expire();
    if (keys.hasKey()) return keys.nextKey();

    pollfd fds[2] = {{kIn, POLLIN, 0}, {signal_watch::wakeFd(), POLLIN, 0}};
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, keys.msUntilTimeout());
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw RunEnded(1, "pulseheat: cannot wait for the keyboard");
    }
    if (fds[1].revents != 0) signal_watch::drain();
    if ((fds[0].revents & POLLIN) != 0) {
      char buf[256];
      const ssize_t n = read(kIn, buf, sizeof buf);
      if (n > 0) {
        keys.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      throw RunEnded(128 + SIGHUP, "", SIGHUP);  // end of input: the terminal is gone
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw RunEnded(128 + SIGHUP, "", SIGHUP);
    }
  }
}

void TerminalPlatform::sleepMs(std::int32_t ms) {
  flush();
  if (ms < 1) return;
  pausedMs_ += ms;
  // Each pause ends a step after the previous one's end, so an animation
  // keeps its pace whatever its drawing, flushing and late wake-ups cost;
  // it starts from now when it is more than a step behind (after a key
  // wait, or the first pause of a run).
  const std::int64_t step = static_cast<std::int64_t>(ms) * 1000000;
  const std::int64_t now = monotonicNs();
  std::int64_t due = impl_->pauseEndNs + step;
  if (impl_->pauseEndNs == 0 || due < now) due = now + step;
  impl_->pauseEndNs = due;
  const timespec deadline{static_cast<time_t>(due / 1000000000),
                          static_cast<long>(due % 1000000000)};
  for (;;) {
    serviceSignals();
    const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    if (rc != EINTR) break;
  }
}

std::uint32_t TerminalPlatform::tickCount() {
  return ticksSinceLocalMidnight();
}

Date TerminalPlatform::today() {
  return localDate();
}

// What the signal handlers only noted is done here, where the program waits.
void TerminalPlatform::serviceSignals() {
  if (const int sig = signal_watch::terminationSignal(); sig != 0) {
    throw RunEnded(128 + sig, "", sig);
  }
  bool repaint = false;
  if (signal_watch::takeStop()) {
    stopAndContinue();
    repaint = true;
  }
  if (signal_watch::takeContinue()) {
    // Continued after a stop we did not see coming (SIGSTOP): whoever had the
    // terminal meanwhile may have changed it.
    terminal_mode::enterRaw();
    repaint = true;
  }
  if (signal_watch::takeResize()) {
    checkSize();
    repaint = true;
  }
  if (repaint) {
    impl_->renderer.invalidate();
    flush();
  }
}

void TerminalPlatform::stopAndContinue() {
  // The terminal as found while we are stopped, the shell's lines below ours.
  flush();
  writeOut(std::string("\x1b[25H\r\n") + kReset);
  terminal_mode::restore();
  signal_watch::stopProcess();
  terminal_mode::enterRaw();
  signal_watch::takeContinue();
  checkSize();  // it may have been resized meanwhile
}

void TerminalPlatform::checkSize() {
  int cols = 0;
  int rows = 0;
  terminalSize(cols, rows);
  if (tooSmall(cols, rows)) {
    impl_->tooSmall = true;
    throw RunEnded(2, sizeMessage(cols, rows));
  }
}

}  // namespace ph
