#include "platform/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace ph::terminal_mode {
namespace {

// Shared with the fatal-signal handler, hence plain static storage: the
// handler may read gSnapshot and gFd only while gRaw is set, and gRaw is set
// after both are written and cleared before they change.
termios gSnapshot{};
int gFd = -1;
volatile std::sig_atomic_t gRaw = 0;

constexpr char kReset[] = "\x1b[0m\x1b[?25h";

}  // namespace

bool snapshot(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  gRaw = 0;
  gSnapshot = t;
  gFd = fd;
  return true;
}

void enterRaw() {
  if (gFd < 0) return;
  termios raw = gSnapshot;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gRaw = 1;  // from here on a crash restores the snapshot
  tcsetattr(gFd, TCSANOW, &raw);
}

void restore() {
  if (gFd < 0) return;
  tcsetattr(gFd, TCSANOW, &gSnapshot);
  gRaw = 0;
}

void emergencyRestore() noexcept {
  if (gRaw == 0) return;
  gRaw = 0;
  tcsetattr(gFd, TCSANOW, &gSnapshot);
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
}

}  // namespace ph::terminal_mode
