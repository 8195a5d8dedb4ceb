// The run's figures and the process window's cells as CSV: a header row with
// the units in the column names, '.' as decimal mark whatever the locale,
// UTF-8, LF line ends, an empty field for a figure that does not exist.
#pragma once

#include <iostream>
#include <string>

#include "outputs/run_figures.h"
#include "outputs/window_figures.h"

namespace ph {

// One row per point. Columns: j, depth_mm, max_temperature_C,
// time_of_max_ms; the three extremes (value, _time_ms, _temperature_C) as
// max_heating_rate_K_s, max_cooling_rate_K_s, steepest_gradient_K_m; for
// each threshold NAME: NAME_heating_time_ms, NAME_cooling_time_ms,
// NAME_time_above_ms, NAME_cooling_rate_K_s; last t8_5_ms.
std::string runCsvText(const RunFigures& figures);

// Long format, one row per cell. Columns: pulse_ms, power_density_W_cm2,
// surface_peak_C, melts (0 or 1), NAME_depth_mm for each threshold, and
// t8_5_ms at the hardened depth.
std::string windowCsvText(const WindowFigures& window);

// Write the texts to `path` ("-" for standard output); throw OutputFileError.
void writeRunCsv(const std::string& path, const RunFigures& figures, std::ostream& standardOutput = std::cout);
void writeWindowCsv(const std::string& path, const WindowFigures& window, std::ostream& standardOutput = std::cout);

}  // namespace ph
