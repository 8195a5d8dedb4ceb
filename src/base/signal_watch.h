// The signals the program acts on while it runs on a terminal.
//
// Every signal whose default action ends the process (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, the timer and
// I/O signals, the real-time signals, ...) only sets a flag and wakes
// whatever the program waits in (key wait, pause, terminal write) through a
// pipe; the handlers are installed without SA_RESTART, so a blocked system
// call returns EINTR and the flag is seen at once. The program then restores
// the terminal and ends by the same signal.
//
// Faults (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) cannot
// be resumed from: their handler restores the terminal on the spot (the
// fault hook) and goes on to the handler that was there before (normally
// the default action).
//
// SIGTSTP, SIGCONT and SIGWINCH are noted and acted on where the program
// waits. A signal that was ignored when the program started stays ignored
// (nohup, a background job of a shell without job control); SIGXFSZ is
// ignored so that a file-size limit fails the report's write with a message.
//
// The flags and the pipe are static storage because signal handlers can
// reach nothing else.
#pragma once

namespace ph::signal_watch {

// Installs the handlers, remembering the ones they replace. Repeating it
// without uninstall() in between does nothing.
void install();
// Puts the earlier handlers back.
void uninstall();

// Readable once a signal has arrived; drain() empties it.
int wakeFd();
void drain();

// The first terminating signal that arrived (0 for none); it stays set.
int terminationSignal();
// Each says whether that signal arrived since the last call.
bool takeStop();
bool takeContinue();
bool takeResize();

// Whether a stop (SIGTSTP's default action) would stop the process: SIGTSTP
// was not ignored at start and a shell with job control can continue it.
bool underJobControl();

// Who a stop stops: the process alone (it was sent SIGTSTP), or the
// terminal's foreground process group, as the terminal's own suspend key
// does (the program read that key itself), so that a shell script around
// the program stops with it and its shell gets the terminal back.
enum class StopWhom { kProcess, kForegroundGroup };

// Stops as SIGTSTP's default action would, returning when continued. The
// terminal (standard input) must have been restored before.
void stopProcess(StopWhom whom = StopWhom::kProcess);

// A scope in which the terminating signals are noted as install() notes
// them, whether or not install() was called, so that a wait in it (for a
// child program) can end early and its child and files be cleaned up by
// unwinding. At its end the earlier handlers are back, and a signal it
// noted ends the program by that signal's earlier action. Under install()
// it does nothing: the terminal acts on the signal as ever.
class TerminationHeld {
 public:
  TerminationHeld();
  ~TerminationHeld();
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  bool ours_ = false;
};

// A file to unlink should a fault end the process (the report's named
// temporary file); nullptr for none. The text must stay valid while set.
void setDoomedFile(const char* path) noexcept;

// What a fault's handler runs first, async-signal-safe (the terminal's
// emergency restore, set once raw mode is entered); nullptr for nothing.
// Kept as a hook so that the runs without a terminal link no terminal code.
void setFaultHook(void (*hook)() noexcept) noexcept;

}  // namespace ph::signal_watch
