#include "platform/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/terminal_mode.h"

namespace ph::signal_watch {
namespace {

constexpr int kTermination[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kControl[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// A file-size limit then fails the write with EFBIG, which the report file
// names like a full disk, instead of killing the program in raw mode.
constexpr int kIgnored[] = {SIGXFSZ};

volatile std::sig_atomic_t gTermination = 0;
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gContinue = 0;
volatile std::sig_atomic_t gResize = 0;
int gPipe[2] = {-1, -1};
bool gInstalled = false;
struct sigaction gPrevious[NSIG];

void wake() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(gPipe[1], &byte, 1);  // a full pipe wakes anyway
  errno = saved;
}

void onSignal(int sig) {
  switch (sig) {
    case SIGTSTP:
      gStop = 1;
      break;
    case SIGCONT:
      gContinue = 1;
      break;
    case SIGWINCH:
      gResize = 1;
      break;
    default:
      if (gTermination == 0) gTermination = sig;
      break;
  }
  wake();
}

void onFatal(int sig) {
  terminal_mode::emergencyRestore();
  // The earlier handler (the default action, or a sanitizer's report) takes
  // over when the signal is delivered again on return.
  sigaction(sig, &gPrevious[sig], nullptr);
  raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, &gPrevious[sig]);
}

}  // namespace

void install() {
  if (gInstalled) return;
  if (gPipe[0] < 0 && pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
  gTermination = 0;
  gStop = 0;
  gContinue = 0;
  gResize = 0;
  // SA_RESTART keeps the terminal writes going; poll() and the sleep return
  // EINTR all the same.
  for (const int sig : kTermination) handle(sig, onSignal, SA_RESTART);
  for (const int sig : kControl) handle(sig, onSignal, SA_RESTART);
  for (const int sig : kFatal) handle(sig, onFatal, 0);
  for (const int sig : kIgnored) handle(sig, SIG_IGN, 0);
  gInstalled = true;
}

void uninstall() {
  if (!gInstalled) return;
  for (const int sig : kTermination) sigaction(sig, &gPrevious[sig], nullptr);
  for (const int sig : kControl) sigaction(sig, &gPrevious[sig], nullptr);
  for (const int sig : kFatal) sigaction(sig, &gPrevious[sig], nullptr);
  for (const int sig : kIgnored) sigaction(sig, &gPrevious[sig], nullptr);
  gInstalled = false;
}

int wakeFd() {
  return gPipe[0];
}

void drain() {
  char buf[64];
  while (gPipe[0] >= 0 && read(gPipe[0], buf, sizeof buf) > 0) {
  }
}

int terminationSignal() {
  return gTermination;
}

bool takeStop() {
  const bool set = gStop != 0;
  gStop = 0;
  return set;
}

bool takeContinue() {
  const bool set = gContinue != 0;
  gContinue = 0;
  return set;
}

bool takeResize() {
  const bool set = gResize != 0;
  gResize = 0;
  return set;
}

void stopProcess() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  raise(SIGTSTP);  // stops here (unless the process group is orphaned)
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace ph::signal_watch
