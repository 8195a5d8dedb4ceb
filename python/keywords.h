// The Python functions' keyword arguments as the command line's options.
// Each keyword is the long option of its name with '_' for '-' (the case
// file's key as well), its value written as the option's text; the command
// line's own parser then makes the case, so that a Python caller meets every
// check the command line and the case files have, in the same words. A
// refusal comes back as the Python exception of its exit status, its message
// naming the keywords where the command line names options.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "input/command_line.h"

namespace ph::python {

// Which function the keywords are for: each takes the case's keywords and
// a few of its own.
enum class Call {
  Run,     // the case, `case` (a case file), `lang`, the hardening criterion
           // (target_threshold, min_time_above)
  Field,   // the case and `case`
  Solve,   // Run's and target_depth, surface_limit
  Window,  // the case, `case`, window_pulse, window_power_density,
           // surface_limit, the hardening criterion
};

// The options and the mode the keywords give: BatchMode for Run and Field,
// SolveMode for Solve, WindowMode for Window. A keyword the call does not
// take, or a value of a type the keyword cannot have, raises TypeError; what
// the command line refuses raises the exception of its status (raise below).
// A value of None is a keyword not given.
CommandLine commandOf(Call call, const pybind11::dict& keywords);

// A command-line message in the keywords' terms: without the program's name
// in front or the line end, "--power-density" as "power_density", "--solve"
// as "solve()", "pulseheat --help" as "help(pulseheat)", quoted values left
// as they are.
std::string keywordText(const std::string& message);

// Raises the Python exception of a command-line exit status with the message
// in keywordText's terms: ValueError for 64 (a usage error or a value),
// OSError for 1 (a file), RuntimeError for any other (70, an internal fault).
[[noreturn]] void raise(int status, const std::string& message);

}  // namespace ph::python
