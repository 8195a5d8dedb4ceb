// The signals the program acts on while it runs on a terminal.
//
// Ordinary signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT from outside; SIGTSTP,
// SIGCONT, SIGWINCH) only set a flag and wake the key wait through a pipe;
// the key wait and the pauses act on the flags. Fatal signals (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL) restore the terminal at once and go on to
// the handler that was there before (normally the default action).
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

// The first termination signal that arrived (0 for none); it stays set.
int terminationSignal();
// Each says whether that signal arrived since the last call.
bool takeStop();
bool takeContinue();
bool takeResize();

// Stops the process as SIGTSTP's default action would, returning when it
// is continued. The terminal must have been restored before.
void stopProcess();

}  // namespace ph::signal_watch
