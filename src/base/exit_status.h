// The exit statuses of the program, as the manual page and --help list
// them; a status is one of these or an end by a signal.
#pragma once

namespace ph {

enum class ExitStatus : int {
  kEnd = 0,         // a normal end, also of --help, --version, --list-materials, --print-case
  kFile = 1,        // data.inp, data.out, the case file or an output unreadable or unwritable; no gnuplot
  kTerminal = 2,    // not a terminal, or smaller than 80 x 25 (never without a terminal)
  kUsage = 64,      // a bad option or value, or a --solve target no pulse meets (EX_USAGE)
  kInternal = 70,   // an internal fault, or gnuplot failing on the script (EX_SOFTWARE)
};

// The process's exit code.
constexpr int exitCode(ExitStatus status) {
  return static_cast<int>(status);
}

// The exit code of an end by signal n, as a shell reports it.
constexpr int signalExitCode(int signal) {
  return 128 + signal;
}

}  // namespace ph
