// Everything one run of the program owns: the two shared records, the
// platform it draws on and reads keys from, the console stream, the report
// file and the few values the library and the searches keep between calls.
// One Run exists per program run (and per test); it is passed by reference.
#pragma once

#include <filesystem>
#include <functional>

#include "layout/console_stream.h"
#include "layout/report_file.h"
#include "core/records.h"
#include "platform/platform.h"

namespace ph {

struct Run {
  explicit Run(Platform& p, std::filesystem::path folder = ".")
      : platform(p), console(p.console()), workDir(std::move(folder)) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  CalcState calcState{};
  UiState uiState{};

  Platform& platform;
  ConsoleStream console;
  ReportFile report;
  std::filesystem::path workDir;  // holds data.inp and receives data.out

  // Kept by the text-screen library between calls.
  int savedRow = 0;  // save slot of saveCursor, device (0-based) row
  int savedCol = 0;
  Integer loopRate = 0;  // delayMs's one-time measurement; 0 until the first call

  // Kept by the root finders: arc's last bisection midpoint, shown in its
  // next failure diagnostic.
  Real arcMidpoint = 0;

  // Called after each point's report section, with the point's state: lets
  // the accuracy check and the tests see every point, not only the last.
  std::function<void(const CalcState&)> pointReported;
};

}  // namespace ph
