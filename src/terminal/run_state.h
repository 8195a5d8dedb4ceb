// Everything one run of the program owns: the screen (platform, console
// stream, screen record and the library's own values), the calculation
// state, the report file and the working folder. One Run exists per program
// run (and per test); the screen functions get its screen, the calculation
// its calcState, the report writer its report.
#pragma once

#include <filesystem>

#include "model/calc_state.h"
#include "report/report_file.h"
#include "terminal/platform.h"
#include "terminal/screen.h"

namespace ph {

class CalcObserver;

struct Run {
  explicit Run(Platform& p, std::filesystem::path folder = ".")
      : screen(p), workDir(std::move(folder)) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Screen screen;
  CalcState calcState{};
  ReportFile report;
  std::filesystem::path workDir;  // holds data.inp and receives data.out
  std::filesystem::path reportName = "data.out";  // --report; an absolute path leaves workDir
  // Told of the calculation after the views, when one runs.
  CalcObserver* watcher = nullptr;
};

}  // namespace ph
