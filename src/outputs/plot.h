// The figures drawn by gnuplot, run as a program: the run's figure (thermal
// cycles over log time above, peak temperature over depth below, the
// thresholds and the depth each reaches marked) and the process window's heat
// map (the hardened depth over pulse length and power density, log axes; the
// cells that melt, with their boundary, those the threshold does not reach
// and those that reach it and harden nothing, each reason, in colours of
// their own; lines of constant hardened depth labelled in mm). Labels in the
// run's language, UTF-8.
#pragma once

#include <stdexcept>
#include <string>

#include "outputs/gnuplot.h"
#include "outputs/run_figures.h"
#include "outputs/window_figures.h"

namespace ph {

enum class PlotFormat { svg, png };

// A plot file whose name does not end in .svg or .png (in any case); the
// caller ends with status 64.
class PlotFileNameError : public std::invalid_argument {
 public:
  explicit PlotFileNameError(const std::string& path);
};

// The format the file name asks for; throws PlotFileNameError.
PlotFormat plotFormatFor(const std::string& path);

// The gnuplot scripts, data inline, drawing to gnuplot's standard output: no
// file name is part of a script. The window's map is one raster (binary,
// inline after its plot command) with the melting boundary and lines of
// constant depth over it, so that its cost grows with the cells' bytes and
// not with gnuplot objects per cell.
std::string runPlotScript(const RunFigures& figures, Language language, PlotFormat format);
std::string windowPlotScript(const WindowMap& map, Language language, PlotFormat format);

// Draw the figure into `path`, replacing it only once gnuplot has drawn it.
// Throws PlotFileNameError (status 64), GnuplotMissing (1), GnuplotFailed
// (70), OutputFileError (1).
void plotRun(const std::string& path, const RunFigures& figures, Language language);
void plotWindow(const std::string& path, const WindowMap& map, Language language);
// Draws a script of runPlotScript or windowPlotScript made for the format
// of `path`; throws as those do.
void plotScript(const std::string& path, const std::string& script);
void plotWindow(const std::string& path, const WindowFigures& window, Language language);

}  // namespace ph
