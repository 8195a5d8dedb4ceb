#include "terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/date.h"
#include "base/run_ended.h"
#include "base/signal_watch.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "terminal/system_clock.h"
#include "terminal/terminal_mode.h"

namespace ph {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr std::uint8_t kCtrlC = 3;

// Colours back to the terminal's own, cursor shown.
constexpr char kReset[] = "\x1b[0m\x1b[?25h";
// Where a normal end leaves the prompt: below the screen's last line in use.
constexpr char kPromptRow[] = "\x1b[24;1H";

// How long the last screen may wait for a terminal that stopped reading,
// once a signal asks the program to end.
constexpr int kLastWriteMs = 300;
// A resize is repainted once the size has held this long, so that a storm of
// them (a window dragged by its corner) costs one repaint.
constexpr int kResizeSettleMs = 60;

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

// A terminal that moves its cursor only forward cannot show a screen.
bool cannotPlaceCursor(const char* term) {
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

// A second open file description of the terminal, non-blocking: writes to it
// cannot hold up a signal, and the shell's own descriptor keeps its flags.
// Standard output itself when the terminal cannot be opened by name.
int openOutput() {
  char name[256];
  if (ttyname_r(kOut, name, sizeof name) == 0) {
    const int fd = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return kOut;
}

std::int64_t msUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

timespec msFromNow(std::int64_t ms) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(ms / 1000);
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

[[noreturn]] void endBySignal(int sig) {
  throw RunEnded::bySignal(sig);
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
  int outFd = kOut;
  int bells = 0;
  bool tooSmall = false;  // resized below 80 x 25
  bool restored = false;
  bool gone = false;            // the terminal takes no more output
  bool repaintPending = false;  // resized, not yet repainted
  std::int64_t resizedAtMs = 0;
  std::int64_t pauseEndNs = 0;  // when the last pause was due to end; 0 before the first
};

TerminalPlatform::TerminalPlatform() : impl_(std::make_unique<Impl>()) {
  console_.onBell([this] { ++impl_->bells; });
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open() {
  if (isatty(kIn) == 0 || isatty(kOut) == 0) {
    throw RunEnded(ExitStatus::kTerminal, "pulseheat: standard input and output must be a terminal");
  }
  if (cannotPlaceCursor(std::getenv("TERM"))) {
    throw RunEnded(ExitStatus::kTerminal, "pulseheat: the terminal (TERM=dumb) cannot place the cursor; it needs an "
                      "80 x 25 terminal that can");
  }
  int cols = 0;
  int rows = 0;
  terminalSize(cols, rows);
  if (tooSmall(cols, rows)) throw RunEnded(ExitStatus::kTerminal, sizeMessage(cols, rows));
  if (!terminal_mode::snapshot(kIn)) {
    throw RunEnded(ExitStatus::kTerminal, "pulseheat: standard input and output must be a terminal");
  }
  std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform());
  platform->impl_->outFd = openOutput();
  terminal_mode::setOutput(platform->impl_->outFd);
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
    terminal_mode::discardInput();
    signal_watch::uninstall();
  }
  terminal_mode::setOutput(kOut);
  if (impl_->outFd != kOut) ::close(impl_->outFd);
}

void TerminalPlatform::restore() {
  if (impl_->restored) return;
  if (impl_->tooSmall) {
    // An 80 x 25 screen drawn on it would only be a jumble around the message.
    writeOut(std::string("\x1b[0m\x1b[2J\x1b[H") + kReset, Writing::kLast);
  } else {
    paint(Writing::kLast);  // the final screen
    writeOut(std::string(kReset) + kPromptRow, Writing::kLast);
  }
  impl_->restored = true;
  terminal_mode::restore();
  terminal_mode::discardInput();
  signal_watch::uninstall();
}

int TerminalPlatform::pendingSignal() {
  return signal_watch::terminationSignal();
}

void TerminalPlatform::reraiseSignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(signalExitCode(sig));
}

void TerminalPlatform::flush() {
  if (impl_->restored) return;
  if (const int sig = signal_watch::terminationSignal(); sig != 0) endBySignal(sig);
  paint(Writing::kMayEnd);
}

void TerminalPlatform::paint(Writing how) {
  std::string& out = impl_->out;
  out.clear();
  impl_->renderer.render(grid_, out);
  out.append(static_cast<std::size_t>(impl_->bells), '\a');
  impl_->bells = 0;
  writeOut(out, how);
  out.clear();
}

// The terminal's descriptor never blocks: when it is full, the wait for room
// also watches the signal pipe. A terminating signal ends the run at once
// (kMayEnd), or bounds how long the last screen may take (kLast). A terminal
// that has gone away takes nothing more; its hangup signal ends the run.
void TerminalPlatform::writeOut(const std::string& bytes, Writing how) {
  std::size_t done = 0;
  timespec lastDeadline{};
  bool bounded = false;
  while (done < bytes.size() && !impl_->gone) {
    const ssize_t n = write(impl_->outFd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN) {
      impl_->gone = true;
      break;
    }
    if (const int sig = signal_watch::terminationSignal(); sig != 0) {
      if (how == Writing::kMayEnd) {
        impl_->renderer.invalidate();  // the screen was cut off mid-way
        endBySignal(sig);
      }
      if (!bounded) {
        bounded = true;
        lastDeadline = msFromNow(kLastWriteMs);
      }
    }
    if (n < 0 && errno == EINTR) continue;
    int timeout = -1;
    if (bounded) {
      const std::int64_t left = msUntil(lastDeadline);
      if (left <= 0) break;  // the terminal does not read; give up the last screen
      timeout = static_cast<int>(left);
    }
    pollfd p[2] = {{impl_->outFd, POLLOUT, 0}, {signal_watch::wakeFd(), POLLIN, 0}};
    if (poll(p, p[1].fd >= 0 ? 2 : 1, timeout) > 0 && p[1].revents != 0) signal_watch::drain();
  }
}

std::uint8_t TerminalPlatform::readKeyByte() {
  KeyDecoder& keys = impl_->keys;
  for (;;) {
    flush();
    serviceSignals();
    keys.expire();
    if (keys.hasKey()) return keys.nextKey();

    int timeout = keys.msUntilTimeout();
    if (impl_->repaintPending) {
      const auto settle = static_cast<int>(
          std::max<std::int64_t>(0, impl_->resizedAtMs + kResizeSettleMs - impl_->clock.nowMs()));
      timeout = timeout < 0 ? settle : std::min(timeout, settle);
    }
    pollfd fds[2] = {{kIn, POLLIN, 0}, {signal_watch::wakeFd(), POLLIN, 0}};
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw RunEnded(ExitStatus::kFile, "pulseheat: cannot wait for the keyboard");
    }
    if (fds[1].revents != 0) signal_watch::drain();
    if ((fds[0].revents & POLLIN) != 0) {
      takeInput();
    } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      endBySignal(SIGHUP);  // the terminal is gone
    }
  }
}

// Reads what was typed into the key decoder. Ctrl+C ends the run at once,
// wherever the program is; the suspend key stops it as SIGTSTP does when a
// shell with job control can continue it (otherwise it stays a key, which
// the menu answers with the bell).
void TerminalPlatform::takeInput() {
  char buf[256];
  const ssize_t n = read(kIn, buf, sizeof buf);
  if (n == 0) endBySignal(SIGHUP);  // end of input: the terminal is gone
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    endBySignal(SIGHUP);
  }
  std::string_view bytes(buf, static_cast<std::size_t>(n));
  if (bytes.find(static_cast<char>(kCtrlC)) != std::string_view::npos) throw Interrupted();
  const int suspend = terminal_mode::suspendByte();
  std::size_t at = suspend < 0 ? std::string_view::npos : bytes.find(static_cast<char>(suspend));
  while (at != std::string_view::npos && signal_watch::underJobControl()) {
    impl_->keys.feed(bytes.substr(0, at));
    bytes.remove_prefix(at + 1);
    stopAndContinue(signal_watch::StopWhom::kForegroundGroup);
    impl_->renderer.invalidate();
    at = bytes.find(static_cast<char>(suspend));
  }
  impl_->keys.feed(bytes);
}

void TerminalPlatform::sleepMs(std::int32_t ms) {
  flush();
  if (ms < 1) return;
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
  waitUntil(deadline);
}

// A pause: signals are acted on and keys read (into the decoder, for the
// next key wait) while it lasts.
void TerminalPlatform::waitUntil(const timespec& deadline) {
  for (;;) {
    serviceSignals();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
      left.tv_sec -= 1;
      left.tv_nsec += 1000000000L;
    }
    if (left.tv_sec < 0 || (left.tv_sec == 0 && left.tv_nsec == 0)) return;
    pollfd fds[2] = {{kIn, POLLIN, 0}, {signal_watch::wakeFd(), POLLIN, 0}};
    const int ready = ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &left, nullptr);
    if (ready <= 0) continue;
    if (fds[1].revents != 0) signal_watch::drain();
    if ((fds[0].revents & POLLIN) != 0) {
      takeInput();
      flush();  // a suspend and continue repaints at once
    } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      endBySignal(SIGHUP);
    }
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
  if (const int sig = signal_watch::terminationSignal(); sig != 0) endBySignal(sig);
  bool repaint = false;
  if (signal_watch::takeStop()) {
    stopAndContinue(signal_watch::StopWhom::kProcess);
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
    impl_->repaintPending = true;
    impl_->resizedAtMs = impl_->clock.nowMs();
  }
  if (impl_->repaintPending && impl_->clock.nowMs() - impl_->resizedAtMs >= kResizeSettleMs) {
    impl_->repaintPending = false;
    repaint = true;
  }
  if (repaint) {
    impl_->renderer.invalidate();
    flush();
  }
}

void TerminalPlatform::stopAndContinue(signal_watch::StopWhom whom) {
  // The terminal as found while we are stopped, the shell's lines below ours.
  flush();
  writeOut(std::string("\x1b[25H\r\n") + kReset);
  terminal_mode::restore();
  signal_watch::stopProcess(whom);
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
    throw RunEnded(ExitStatus::kTerminal, sizeMessage(cols, rows));
  }
}

}  // namespace ph
