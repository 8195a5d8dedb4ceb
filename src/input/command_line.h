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
#include <vector>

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
  // The hardening criterion's: the threshold (a name of the case's; --solve
  // and a window keep theirs in the mode, and without one the answers take
  // Ac3) and the least time a point must stay above it, ms.
  std::optional<std::string> hardeningThreshold;
  std::optional<double> minTimeAboveMs;
  // --depths: the depths, mm, rising, of the summary, JSON, CSV and plot in
  // place of the case's own points (which the report keeps).
  std::optional<std::vector<double>> depthsMm;
  bool noReport = false;  // --no-report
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
  // A spot's: the power (W) or the speed (mm/s) given, and whether the
  // speed (scanning) is what is found; else the pulse or the power.
  std::optional<double> powerW;
  std::optional<double> speedMmS;
  bool findSpeed = false;
  double targetDepthMm = 0;
  std::string targetThreshold;          // a name of the case's thresholds (Ac3 unless given)
  std::optional<double> surfaceLimit;  // °C; else the material's melting
};

// A process window: --window-pulse with --window-power-density.
struct WindowMode {
  LogGrid pulse;         // ms; a spot's scanning window: speeds, mm/s (speedAxis)
  LogGrid powerDensity;  // W/cm²; a spot's window: powers, W
  bool speedAxis = false;
  std::string targetThreshold;          // a name of the case's thresholds (Ac3 unless given)
  std::optional<double> surfaceLimit;  // °C; else the material's melting
  std::optional<unsigned> threads;     // --threads, 1 to kMaxThreads; else every core
};

// The most --threads accepts.
inline constexpr unsigned kMaxThreads = 1024;

// --cases FILE.csv: one case per row, the command line's options the
// defaults of every row, each row checked as a command line of its own
// would be. A row the checks refuse keeps its one line and the others go
// on; a row whose surface stays below the first level is answered (nothing
// reached), not refused.
struct SweepRow {
  int line = 0;                    // the file's line
  std::vector<std::string> cells;  // the case columns as the row holds them, the
                                   // command line's value where a cell is empty
  std::optional<std::string> refusal;  // the line without "pulseheat: "; else:
  Options options;                 // the row's case and hardening criterion
  std::optional<SolveMode> solve;  // with --solve
};

struct SweepMode {
  std::string file;
  std::vector<std::string> columns;  // the header's option names
  bool solve = false;
  std::optional<unsigned> threads;  // --threads; else every core
  std::vector<SweepRow> rows;
};

// The run ends at the parse: --help, --version, --list-materials,
// --print-case (status kEnd, the text for standard output), or a refusal
// (kUsage a bad option, value or combination, kFile a case file that cannot
// be read, kInternal a fault; the text for standard error).
struct PrintAndExit {
  ExitStatus status = ExitStatus::kEnd;
  std::string text;
};

using RunMode = std::variant<PrintAndExit, TerminalMode, BatchMode, SolveMode, WindowMode, SweepMode>;

struct CommandLine {
  RunMode mode;
  Options options;  // the run's, unless the mode is PrintAndExit
};

CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace ph
