#include "base/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

namespace ph::signal_watch {
namespace {

// Default action "terminate" or "dump core", delivered from outside or by a
// timer: acted on where the program waits.
constexpr int kTermination[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kControl[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Raised by the program's own fault: nothing can be resumed.
constexpr int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// A file-size limit then fails the write with EFBIG, which the report file
// names like a full disk, instead of killing the program in raw mode.
constexpr int kIgnored[] = {SIGXFSZ};

volatile std::sig_atomic_t gTermination = 0;
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gContinue = 0;
volatile std::sig_atomic_t gResize = 0;
int gPipe[2] = {-1, -1};
bool gInstalled = false;
bool gStopIgnored = false;
struct sigaction gPrevious[NSIG];
bool gOurs[NSIG];
std::atomic<const char*> gDoomed{nullptr};
std::atomic<void (*)() noexcept> gFaultHook{nullptr};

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
  if (void (*hook)() noexcept = gFaultHook.load(); hook != nullptr) hook();
  if (const char* doomed = gDoomed.load(); doomed != nullptr) unlink(doomed);
  // The earlier handler (the default action, or a sanitizer's report) takes
  // over when the signal is delivered again on return.
  sigaction(sig, &gPrevious[sig], nullptr);
  raise(sig);
}

// Installs handler for sig unless sig was ignored at start (then it stays so).
void handle(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction previous {};
  sigaction(sig, nullptr, &previous);
  if (keepIgnored && previous.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = 0;  // no SA_RESTART: a blocked call returns, the flag is seen
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, &gPrevious[sig]);
  gOurs[sig] = true;
}

std::vector<int> terminationSignals() {
  std::vector<int> all(std::begin(kTermination), std::end(kTermination));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

}  // namespace

void install() {
  if (gInstalled) return;
  if (gPipe[0] < 0 && pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
  gTermination = 0;
  gStop = 0;
  gContinue = 0;
  gResize = 0;
  struct sigaction tstp {};
  sigaction(SIGTSTP, nullptr, &tstp);
  gStopIgnored = tstp.sa_handler == SIG_IGN;
  for (const int sig : terminationSignals()) handle(sig, onSignal, true);
  for (const int sig : kControl) handle(sig, onSignal, true);
  for (const int sig : kFatal) handle(sig, onFatal, false);
  for (const int sig : kIgnored) handle(sig, SIG_IGN, false);
  gInstalled = true;
}

void uninstall() {
  if (!gInstalled) return;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!gOurs[sig]) continue;
    sigaction(sig, &gPrevious[sig], nullptr);
    gOurs[sig] = false;
  }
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

bool underJobControl() {
  // A shell without job control runs the program in its own process group,
  // the session leader's; the kernel does not stop such a group for SIGTSTP.
  return !gStopIgnored && getpgrp() != getsid(0);
}

void stopProcess(StopWhom whom) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  // The foreground group holds the program whenever it reads its keys;
  // the signal to the group reaches the program too, and stops it here
  // (unless the process group is orphaned).
  const pid_t group = whom == StopWhom::kForegroundGroup ? tcgetpgrp(STDIN_FILENO) : -1;
  if (group <= 0 || kill(-group, SIGTSTP) != 0) raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}

TerminationHeld::TerminationHeld() {
  if (gInstalled) return;
  ours_ = true;
  if (gPipe[0] < 0 && pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) gPipe[0] = gPipe[1] = -1;
  gTermination = 0;
  for (const int sig : terminationSignals()) handle(sig, onSignal, true);
  gInstalled = true;
}

TerminationHeld::~TerminationHeld() {
  if (!ours_) return;
  const int sig = gTermination;
  uninstall();
  if (sig != 0) raise(sig);
}

void setDoomedFile(const char* path) noexcept {
  gDoomed.store(path);
}

void setFaultHook(void (*hook)() noexcept) noexcept {
  gFaultHook.store(hook);
}

}  // namespace ph::signal_watch
