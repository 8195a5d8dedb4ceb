// Every way the program ends early (Ctrl+C, a signal, an error the user can
// cause) unwinds to main as this exception, so the terminal is restored in
// one place and nothing is left half-done in the middle of the library.
#pragma once

#include <stdexcept>
#include <string>

namespace ph {

class RunEnded : public std::runtime_error {
 public:
  // status: the process exit status; message: what the user is told on the
  // restored terminal (empty for none); signal: a signal to re-raise with its
  // default action after the restore (0 for none).
  RunEnded(int status, std::string message, int signal = 0)
      : std::runtime_error(message), status_(status), signal_(signal) {}
  int status() const { return status_; }
  int signal() const { return signal_; }
  std::string message() const { return what(); }

 private:
  int status_;
  int signal_;
};

// Ctrl+C typed where the program awaits no key (a pause, the animation): the
// driver ends the run as Ctrl+C at a key wait does.
class Interrupted : public RunEnded {
 public:
  Interrupted() : RunEnded(0, "") {}
};

}  // namespace ph
