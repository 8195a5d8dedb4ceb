// The command line: GNU-style options parsed with CLI11 into the run's mode
// and the case in force, every option, value and combination checked before
// anything runs or the terminal is taken. The parse goes in stages: the
// syntax (CLI11: options, their values as text, --help), the case (the
// values, the case file, the flux the mode gives), then the checks of the
// options of the run and of the mode.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/exit_status.h"
#include "base/language.h"
#include "physics/case.h"

namespace ph {

// MIN:MAX:N, N log-spaced values with both ends.
struct LogGrid {
  double min = 0;
  double max = 0;
  int count = 0;
};

// What the modes that run a case share.
struct Options {
  Case theCase;  // builtIn unless a value differs from the built-in set
  std::optional<Language> language;       // kRussian or kEnglish from --lang; else data.inp decides
  std::optional<std::string> reportFile;  // --report, default data.out
  std::optional<std::string> jsonFile;    // "-" for standard output
  std::optional<std::string> csvFile;     // "-" for standard output
  std::optional<std::string> plotFile;    // .svg or .png
};

// The interactive program on the terminal.
struct TerminalMode {};

// --batch: the case computed without a terminal.
struct BatchMode {};

// --solve: the one of --pulse and --power-density given (the other is
// found); the case then has neither.
struct SolveMode {
  std::optional<double> pulseMs;
  std::optional<double> powerDensity;  // W/cm²
  double targetDepthMm = 0;
  std::string targetThreshold;          // a name of the case's thresholds (Ac3 unless given)
  std::optional<double> surfaceLimit;  // °C; else the material's melting
};

// A process window: --window-pulse with --window-power-density.
struct WindowMode {
  LogGrid pulse;         // ms
  LogGrid powerDensity;  // W/cm²
  std::string targetThreshold;          // a name of the case's thresholds (Ac3 unless given)
  std::optional<double> surfaceLimit;  // °C; else the material's melting
};

// The run ends at the parse: --help, --version, --list-materials,
// --print-case (status kEnd, the text for standard output), or a refusal
// (kUsage a bad option, value or combination, kFile a case file that cannot
// be read, kInternal a fault; the text for standard error).
struct PrintAndExit {
  ExitStatus status = ExitStatus::kEnd;
  std::string text;
};

using RunMode = std::variant<PrintAndExit, TerminalMode, BatchMode, SolveMode, WindowMode>;

struct CommandLine {
  RunMode mode;
  Options options;  // the run's, unless the mode is PrintAndExit
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace ph
