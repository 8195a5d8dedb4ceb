#include "terminal/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "base/signal_watch.h"

namespace ph::terminal_mode {
namespace {

// Shared with the fatal-signal handler, hence plain static storage: the
// handler may read gSnapshot and gFd only while gRaw is set, and gRaw is set
// after both are written and cleared before they change.
termios gSnapshot{};
int gFd = -1;
volatile std::sig_atomic_t gOut = STDOUT_FILENO;
volatile std::sig_atomic_t gRaw = 0;

// Colours reset, cursor shown, on the prompt's row below the screen.
constexpr char kLast[] = "\x1b[0m\x1b[?25h\x1b[24;1H";

}  // namespace

bool snapshot(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  gRaw = 0;
  gSnapshot = t;
  gFd = fd;
  return true;
}

void setOutput(int fd) {
  gOut = fd;
}

void enterRaw() {
  if (gFd < 0) return;
  termios raw = gSnapshot;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  signal_watch::setFaultHook(&emergencyRestore);
  gRaw = 1;  // from here on a crash restores the snapshot
  tcsetattr(gFd, TCSANOW, &raw);
}

void restore() {
  if (gFd < 0) return;
  tcsetattr(gFd, TCSANOW, &gSnapshot);
  gRaw = 0;
}

void discardInput() {
  if (gFd >= 0) tcflush(gFd, TCIFLUSH);
}

int suspendByte() {
  if (gFd < 0) return -1;
  const cc_t c = gSnapshot.c_cc[VSUSP];
  if (c == _POSIX_VDISABLE || (gSnapshot.c_lflag & ISIG) == 0) return -1;
  return c;
}

void emergencyRestore() noexcept {
  if (gRaw == 0) return;
  gRaw = 0;
  tcsetattr(gFd, TCSANOW, &gSnapshot);
  tcflush(gFd, TCIFLUSH);
  [[maybe_unused]] const ssize_t n = write(gOut, kLast, sizeof kLast - 1);
}

}  // namespace ph::terminal_mode
