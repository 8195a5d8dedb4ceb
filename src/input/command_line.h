// The command line: GNU-style options parsed with CLI11 into the case in
// force and the options of the run, every value checked before the terminal
// is taken.
#pragma once

#include <optional>
#include <string>

#include "base/language.h"
#include "physics/case.h"

namespace ph {

// MIN:MAX:N, N log-spaced values with both ends.
struct Window {
  double min = 0;
  double max = 0;
  int count = 0;
};

struct Options {
  Case theCase;                     // builtIn unless a value differs from the built-in set
  std::optional<Language> language;  // kRussian or kEnglish from --lang; else data.inp decides
  bool batch = false;
  std::optional<std::string> reportFile;  // --report, default data.out
  std::optional<std::string> jsonFile;    // "-" for standard output
  std::optional<std::string> csvFile;     // "-" for standard output
  std::optional<std::string> plotFile;    // .svg or .png
  bool solve = false;
  // --solve: the one of --pulse and --power-density given (the other is
  // found); theCase then has neither set by the user.
  std::optional<double> solvePulseMs;
  std::optional<double> solvePowerDensity;  // W/cm²
  std::optional<double> targetDepthMm;
  // A name of theCase.thresholds; with --solve or a window always set
  // (Ac3 unless given).
  std::optional<std::string> targetThreshold;
  std::optional<double> surfaceLimit;          // °C; else the material's melting
  std::optional<Window> windowPulse;           // ms; given together with windowPowerDensity
  std::optional<Window> windowPowerDensity;    // W/cm²
};

struct CommandLine {
  // Set when the run ends here: text goes to standard output with status 0
  // (--help, --version, --list-materials, --print-case) or to standard error
  // with 64 or 1 (a bad option or value, a case file that cannot be read).
  std::optional<int> exitStatus;
  std::string text;
  Options options;  // the run's, when exitStatus is empty
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace ph
