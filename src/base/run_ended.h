// Every way the program ends early (Ctrl+C, a signal, an error the user can
// cause) unwinds to main as this exception, so the terminal is restored in
// one place and nothing is left half-done in the middle of the library.
#pragma once

#include <stdexcept>
#include <string>

#include "base/exit_status.h"

namespace ph {

class RunEnded : public std::runtime_error {
 public:
  // status: the process's exit status; message: what the user is told on
  // the restored terminal (empty for none).
  RunEnded(ExitStatus status, std::string message)
      : std::runtime_error(message), status_(exitCode(status)), signal_(0) {}
  // Ended by `signal`, to be re-raised with its default action after the
  // restore; the status is 128 + signal.
  static RunEnded bySignal(int signal) { return RunEnded(signalExitCode(signal), signal); }
  // The process's exit code.
  int status() const { return status_; }
  int signal() const { return signal_; }
  std::string message() const { return what(); }

 private:
  RunEnded(int status, int signal) : std::runtime_error(""), status_(status), signal_(signal) {}
  int status_;
  int signal_;
};

// Ctrl+C typed where the program awaits no key (a pause, the animation): the
// driver ends the run as Ctrl+C at a key wait does.
class Interrupted : public RunEnded {
 public:
  Interrupted() : RunEnded(ExitStatus::kEnd, "") {}
};

}  // namespace ph
