// The run's figures and the process window's cells as CSV: a header row with
// the units in the column names, '.' as decimal mark whatever the locale,
// UTF-8, LF line ends, an empty field for a figure that does not exist.
#pragma once

#include <iostream>
#include <string>

#include "outputs/output_file.h"
#include "outputs/run_figures.h"
#include "outputs/sweep_figures.h"
#include "outputs/window_figures.h"

namespace ph {

// One row per point. Columns: j, depth_mm, max_temperature_C,
// time_of_max_ms; the three extremes (value, _time_ms, _temperature_C) as
// max_heating_rate_K_s, max_cooling_rate_K_s, steepest_gradient_K_m; for
// each threshold NAME: NAME_heating_time_ms, NAME_cooling_time_ms,
// NAME_time_above_ms, NAME_cooling_rate_K_s; last t8_5_ms.
std::string runCsvText(const RunFigures& figures);

// Long format, one row per cell. Columns: pulse_ms, power_density_W_cm2,
// surface_peak_C, melts (0 or 1), melting_margin_K, NAME_depth_mm for each
// threshold, hardened_depth_mm, hardening (the verdict),
// TARGET_depth_cooling_from_C and TARGET_depth_mean_cooling_rate_K_s at the
// hardening threshold's depth, and t8_5_ms at the hardened depth.
std::string windowCsvText(const WindowFigures& window);

// One row per case of a sweep: its case columns as the cases file names
// them, status (ok or refused) and reason, with --solve what was solved for
// and the check, then the case's answers: material (unless a case column
// names it), pulse_ms,
// power_density_W_cm2, surface_peak_C, ambient_C, NAME_depth_mm for every
// threshold of any row, the hardening criterion and its answer, the melting
// and the warnings (joined by " | "). A refused row leaves the answers empty.
std::string sweepCsvText(const SweepFigures& sweep);

// Write the texts to `path` ("-" for standard output); throw OutputFileError.
void writeRunCsv(const std::string& path, const RunFigures& figures, std::ostream& standardOutput = std::cout);
void writeWindowCsv(const std::string& path, const WindowFigures& window, std::ostream& standardOutput = std::cout);

// The window's CSV written as its cells come, row by row, the same bytes as
// windowCsvText: a window of any size is never held whole. The header goes
// out at once; the file takes its name at finish() (see StreamedOutput).
// Throws OutputFileError.
class WindowCsvWriter {
 public:
  // `window`: the window's thresholds and hardening threshold; its cells
  // are not written.
  WindowCsvWriter(const std::string& path, const WindowFigures& window,
                  std::ostream& standardOutput = std::cout);
  void add(const WindowCellFigures& cell);
  void finish();

 private:
  StreamedOutput out_;
  std::size_t thresholds_;
  std::string row_;
};

}  // namespace ph
