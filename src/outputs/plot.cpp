#include "outputs/plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "outputs/output_file.h"

namespace ph {

PlotFileNameError::PlotFileNameError(const std::string& path)
    : std::invalid_argument("the plot file " + path + " must end in .svg or .png") {}

PlotFormat plotFormatFor(const std::string& path) {
  auto endsWith = [&](const std::string& suffix) {
    if (path.size() <= suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), path.rbegin(), [](char a, char b) {
      return a == std::tolower(static_cast<unsigned char>(b));
    });
  };
  if (endsWith(".svg")) return PlotFormat::svg;
  if (endsWith(".png")) return PlotFormat::png;
  throw PlotFileNameError(path);
}

namespace {

struct PlotTexts {
  const char* cyclesTitle;
  const char* timeAxis;
  const char* temperatureAxis;
  const char* peakTitle;
  const char* depthAxis;
  const char* peakAxis;
  const char* mm;
  const char* peak;
  const char* points;
  const char* windowTitle;
  const char* pulseAxis;
  const char* powerDensityAxis;
  const char* depthScale;
  const char* meltingCells;
  const char* meltingBoundary;
};

const PlotTexts kEnglishTexts{"Thermal cycles",
                         "time t, ms",
                         "temperature T, °C",
                         "Peak temperature over depth",
                         "depth z, mm",
                         "peak temperature, °C",
                         "mm",
                         "peak temperature",
                         "points",
                         "Hardened depth",
                         "pulse length, ms",
                         "absorbed power density, W/cm²",
                         "depth, mm",
                         "surface melts",
                         "melting boundary"};

const PlotTexts kRussianTexts{"Термические циклы",
                         "время t, мс",
                         "температура T, °C",
                         "Максимальная температура по глубине",
                         "глубина z, мм",
                         "максимальная температура, °C",
                         "мм",
                         "максимальная температура",
                         "точки",
                         "Глубина закалки",
                         "длительность импульса, мс",
                         "поглощённая плотность мощности, Вт/см²",
                         "глубина, мм",
                         "поверхность плавится",
                         "граница плавления"};

const PlotTexts& textsFor(Language language) {
  return language == Language::kRussian ? kRussianTexts : kEnglishTexts;
}

std::string q(const std::string& text) {
  return gnuplotQuoted(text);
}

std::string num(double value) {
  return shortestText(value);
}

std::string head(PlotFormat format, const std::string& outputPath, int width, int height) {
  std::string size = std::to_string(width) + "," + std::to_string(height);
  std::string s = "set encoding utf8\n";
  // Texts are the user's (material and threshold names): no enhanced-text
  // markup may act on them.
  if (format == PlotFormat::svg) {
    s += "set terminal svg size " + size + " font 'sans,12' noenhanced background '#ffffff'\n";
  } else {
    s += "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
         "  set terminal pngcairo size " + size + " font 'sans,11' noenhanced background '#ffffff'\n"
         "} else {\n"
         "  set terminal png size " + size + " noenhanced\n"
         "}\n";
  }
  s += "set output " + q(outputPath) + "\n";
  return s;
}

// A datablock of rows; rows with a value that is not finite are left out
// (gnuplot reads them as data it cannot draw anyway).
// gnuplot refuses a plot of a block without rows, so the caller leaves out
// a block for which `written` comes back 0.
std::string datablock(const std::string& name, const std::vector<std::vector<double>>& rows,
                      std::size_t* written = nullptr) {
  std::string s = "$" + name + " << EOD\n";
  std::size_t count = 0;
  for (const auto& row : rows) {
    if (!std::all_of(row.begin(), row.end(), [](double v) { return std::isfinite(v); })) continue;
    for (std::size_t k = 0; k < row.size(); ++k) s += (k ? " " : "") + num(row[k]);
    s += "\n";
    ++count;
  }
  if (written) *written = count;
  return s + "EOD\n";
}

// A point's cycle through the moments the run knows when no samples were
// given: the heating crossings, the maximum, the cooling crossings.
ThermalCycle cycleThroughCrossings(const PointFigures& p) {
  std::vector<std::pair<double, double>> at;
  for (const LevelCrossingFigures& c : p.crossings) {
    if (c.heatingTimeMs) at.emplace_back(*c.heatingTimeMs, c.levelC);
    if (c.coolingTimeMs) at.emplace_back(*c.coolingTimeMs, c.levelC);
  }
  at.emplace_back(p.timeOfMaxMs, p.maxTemperatureC);
  std::sort(at.begin(), at.end());
  ThermalCycle cycle{p.j, p.depthMm, {}, {}};
  for (auto [t, T] : at) {
    if (t <= 0) continue;  // not on a log axis
    cycle.timeMs.push_back(t);
    cycle.temperatureC.push_back(T);
  }
  return cycle;
}

std::string depthText(double mm, const PlotTexts& x) {
  return "z = " + generalText(mm, 4) + " " + x.mm;
}

}  // namespace

std::string runPlotScript(const RunFigures& figures, Language language, PlotFormat format,
                          const std::string& outputPath) {
  const PlotTexts& x = textsFor(language);
  std::string s = head(format, outputPath, 1000, 1200);

  std::vector<ThermalCycle> cycles = figures.cycles;
  if (cycles.empty()) {
    for (const PointFigures& p : figures.points) cycles.push_back(cycleThroughCrossings(p));
  }
  std::vector<std::string> cycleNames;
  std::vector<std::size_t> drawn;  // the cycles with rows to draw
  double low = figures.inputCase.ambient;
  double high = low;
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    std::vector<std::vector<double>> rows;
    const ThermalCycle& c = cycles[i];
    for (std::size_t k = 0; k < std::min(c.timeMs.size(), c.temperatureC.size()); ++k) {
      if (c.timeMs[k] <= 0) continue;
      rows.push_back({c.timeMs[k], c.temperatureC[k]});
      if (std::isfinite(c.temperatureC[k])) {
        low = std::min(low, c.temperatureC[k]);
        high = std::max(high, c.temperatureC[k]);
      }
    }
    cycleNames.push_back("cycle" + std::to_string(i + 1));
    std::size_t written = 0;
    s += datablock(cycleNames.back(), rows, &written);
    if (written) drawn.push_back(i);
  }

  std::vector<std::vector<double>> pointRows;
  for (const PointFigures& p : figures.points) {
    pointRows.push_back({p.depthMm, p.maxTemperatureC});
    if (std::isfinite(p.maxTemperatureC)) high = std::max(high, p.maxTemperatureC);
  }
  std::size_t pointsWritten = 0;
  s += datablock("points", pointRows, &pointsWritten);
  std::size_t profileWritten = 0;
  {
    std::vector<std::vector<double>> rows;
    const PeakProfile& pp = figures.peakProfile;
    for (std::size_t k = 0; k < std::min(pp.depthMm.size(), pp.peakC.size()); ++k) {
      rows.push_back({pp.depthMm[k], pp.peakC[k]});
      if (std::isfinite(pp.peakC[k])) high = std::max(high, pp.peakC[k]);
    }
    s += datablock("profile", rows, &profileWritten);
  }
  const auto& thresholds = figures.answers.thresholds;
  for (const ThresholdFigures& t : thresholds) high = std::max(high, t.celsius);
  const double margin = (high - low) * 0.05 + 1.0;
  const std::string yrange = "set yrange [" + num(low - margin) + ":" + num(high + margin) + "]\n";

  std::string title = figures.program.name + " — " + figures.inputCase.material;
  s += "set multiplot layout 2,1 title " + q(title) + "\n";
  s += "set grid\nset key outside right top\n" + yrange;

  // Upper panel: the cycles, thresholds as dashed horizontal lines.
  s += "set title " + q(x.cyclesTitle) + "\n";
  s += "set logscale x\nset format x '%g'\n";
  s += "set xlabel " + q(x.timeAxis) + "\nset ylabel " + q(x.temperatureAxis) + "\n";
  int tag = 1;
  for (const ThresholdFigures& t : thresholds) {
    s += "set arrow " + std::to_string(tag) + " from graph 0, first " + num(t.celsius) + " to graph 1, first " +
         num(t.celsius) + " nohead dashtype 2 linecolor rgb '#606060'\n";
    s += "set label " + std::to_string(tag) + " " + q(t.name + " " + generalText(t.celsius, 6) + " °C") +
         " at graph 0.01, first " + num(t.celsius) + " offset 0,0.6 textcolor rgb '#404040'\n";
    ++tag;
  }
  if (drawn.empty()) {
    s += "set xrange [" + num(figures.inputCase.pulseMs * 1.0e-3) + ":" + num(figures.inputCase.pulseMs * 1.0e2) +
         "]\nplot NaN notitle\nset autoscale x\n";
  } else {
    s += "plot ";
    for (std::size_t i : drawn) {
      s += (i != drawn.front() ? ", \\\n     " : "") + std::string("$") + cycleNames[i] +
           " using 1:2 with lines linewidth 1.5 title " + q(depthText(cycles[i].depthMm, x));
    }
    s += "\n";
  }
  s += "unset arrow\nunset label\nunset logscale x\nset format x '% h'\n";

  // Lower panel: the peak over depth, each threshold's depth marked.
  s += "set title " + q(x.peakTitle) + "\n";
  s += "set xlabel " + q(x.depthAxis) + "\nset ylabel " + q(x.peakAxis) + "\n";
  tag = 1;
  for (const ThresholdFigures& t : thresholds) {
    s += "set arrow " + std::to_string(tag++) + " from graph 0, first " + num(t.celsius) + " to graph 1, first " +
         num(t.celsius) + " nohead dashtype 2 linecolor rgb '#606060'\n";
  }
  int label = 1;
  for (const ThresholdFigures& t : thresholds) {
    std::string text = t.name + " " + generalText(t.celsius, 6) + " °C";
    if (t.depthReachedMm) {
      const std::string d = num(*t.depthReachedMm);
      s += "set arrow " + std::to_string(tag++) + " from first " + d + ", graph 0 to first " + d + ", first " +
           num(t.celsius) + " nohead dashtype 3 linecolor rgb '#c00000'\n";
      text += ": " + depthText(*t.depthReachedMm, x);
      s += "set label " + std::to_string(label++) + " " + q(text) + " at first " + d + ", first " + num(t.celsius) +
           " point pointtype 7 pointsize 1 linecolor rgb '#c00000' offset 0.8,0.6 textcolor rgb '#c00000'\n";
    } else {
      s += "set label " + std::to_string(label++) + " " + q(text) + " at graph 0.99, first " + num(t.celsius) +
           " right offset 0,0.6 textcolor rgb '#404040'\n";
    }
  }
  if (profileWritten && pointsWritten) {
    s += "plot $profile using 1:2 with lines linewidth 2 title " + q(x.peak) +
         ", \\\n     $points using 1:2 with points pointtype 7 title " + q(x.points) + "\n";
  } else if (profileWritten) {
    s += "plot $profile using 1:2 with lines linewidth 2 title " + q(x.peak) + "\n";
  } else if (pointsWritten) {
    s += "plot $points using 1:2 with linespoints linewidth 2 pointtype 7 title " + q(x.peak) + "\n";
  } else {
    s += "set xrange [0:" + num(std::max(figures.inputCase.depthMm, 1.0e-3)) + "]\nplot NaN notitle\n";
  }
  s += "unset multiplot\nset output\n";
  return s;
}

namespace {

// The edges of the cells around each grid value, halfway between
// neighbours on the log scale.
std::map<double, std::pair<double, double>> logCellEdges(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::map<double, std::pair<double, double>> edges;
  for (std::size_t i = 0; i < values.size(); ++i) {
    double v = values[i];
    double below = i > 0 ? std::sqrt(values[i - 1] * v) : 0;
    double above = i + 1 < values.size() ? std::sqrt(v * values[i + 1]) : 0;
    if (values.size() == 1) {
      below = v / 1.5;
      above = v * 1.5;
    } else if (i == 0) {
      below = v * v / above;
    } else if (i + 1 == values.size()) {
      above = v * v / below;
    }
    edges[v] = {below, above};
  }
  return edges;
}

}  // namespace

std::string windowPlotScript(const WindowFigures& window, Language language, PlotFormat format,
                             const std::string& outputPath) {
  const PlotTexts& x = textsFor(language);
  std::string s = head(format, outputPath, 1000, 800);

  std::vector<double> pulses;
  std::vector<double> densities;
  for (const WindowCellFigures& c : window.cells) {
    if (c.pulseMs > 0 && c.powerDensityWcm2 > 0) {
      pulses.push_back(c.pulseMs);
      densities.push_back(c.powerDensityWcm2);
    }
  }
  auto pulseEdges = logCellEdges(pulses);
  auto densityEdges = logCellEdges(densities);

  // A threshold not reached at all leaves no hardened layer: depth 0. Where
  // the surface melts, the depth a threshold reaches means little and grows
  // without bound with the flux; coloured, it would stretch the scale over
  // the cells that matter, so those cells show only their melting mark.
  std::vector<std::vector<double>> cells;
  std::map<double, std::vector<const WindowCellFigures*>> columns;
  for (const WindowCellFigures& c : window.cells) {
    if (!(c.pulseMs > 0 && c.powerDensityWcm2 > 0)) continue;
    double depth = 0;
    if (!c.melts && window.hardening < c.depthReachedMm.size() &&
        c.depthReachedMm[window.hardening]) {
      depth = *c.depthReachedMm[window.hardening];
    }
    auto [xlo, xhi] = pulseEdges[c.pulseMs];
    auto [ylo, yhi] = densityEdges[c.powerDensityWcm2];
    cells.push_back({c.pulseMs, c.powerDensityWcm2, xlo, xhi, ylo, yhi, depth, c.melts ? 1.0 : 0.0});
    columns[c.pulseMs].push_back(&c);
  }
  std::size_t cellsWritten = 0;
  s += datablock("cells", cells, &cellsWritten);

  // The surface peak is linear in the power density at a given pulse, so the
  // boundary between two cells of a column is found exactly by interpolation.
  std::vector<std::vector<double>> boundary;
  for (auto& [pulse, column] : columns) {
    std::sort(column.begin(), column.end(),
              [](const WindowCellFigures* a, const WindowCellFigures* b) {
                return a->powerDensityWcm2 < b->powerDensityWcm2;
              });
    for (std::size_t i = 1; i < column.size(); ++i) {
      double p0 = column[i - 1]->surfacePeakC - window.surfaceLimitC;
      double p1 = column[i]->surfacePeakC - window.surfaceLimitC;
      if ((p0 < 0) != (p1 < 0) && p1 != p0) {
        double q0 = column[i - 1]->powerDensityWcm2;
        double q1 = column[i]->powerDensityWcm2;
        boundary.push_back({pulse, q0 + (q1 - q0) * (0 - p0) / (p1 - p0)});
        break;
      }
    }
  }
  std::size_t boundaryWritten = 0;
  s += datablock("boundary", boundary, &boundaryWritten);

  std::string title = std::string(x.windowTitle) + " (";
  if (window.hardening < window.thresholds.size()) {
    const Threshold& t = window.thresholds[window.hardening];
    title += t.name + " " + generalText(t.celsius, 6) + " °C";
  }
  title += ")";
  if (!window.program.name.empty()) title = window.program.name + " — " + title;
  s += "set title " + q(title) + "\n";
  s += "set logscale xy\nset format x '%g'\nset format y '%g'\n";
  if (pulseEdges.empty()) {
    s += "set xrange [0.1:10]\nset yrange [1000:100000]\n";
  } else {
    s += "set xrange [" + num(pulseEdges.begin()->second.first) + ":" + num(pulseEdges.rbegin()->second.second) +
         "]\n";
    s += "set yrange [" + num(densityEdges.begin()->second.first) + ":" +
         num(densityEdges.rbegin()->second.second) + "]\n";
  }
  s += "set xlabel " + q(x.pulseAxis) + "\nset ylabel " + q(x.powerDensityAxis) + "\n";
  s += "set cblabel " + q(x.depthScale) + "\nset cbrange [0:*]\n";
  s += "set palette defined (0 '#440154', 1 '#3b528b', 2 '#21918c', 3 '#5ec962', 4 '#fde725')\n";
  s += "set style fill solid 1.0 noborder\nset key outside top center horizontal\n";
  const std::string meltTitle = std::string(x.meltingCells) + " (≥ " + generalText(window.surfaceLimitC, 6) + " °C)";
  if (!cellsWritten) {
    s += "plot NaN notitle\n";
  } else {
    s += "plot $cells using 1:2:3:4:5:6:7 with boxxyerror fillcolor palette notitle, \\\n"
         "     $cells using 1:($8 > 0.5 ? $2 : NaN) with points pointtype 2 pointsize 1.5 linewidth 2 linecolor rgb '#ff3030' "
         "title " + q(meltTitle);
    if (boundaryWritten) {
      s += ", \\\n     $boundary using 1:2 with lines linewidth 2.5 linecolor rgb '#e00000' title " +
           q(x.meltingBoundary);
    }
    s += "\n";
  }
  s += "set output\n";
  return s;
}

namespace {

void drawInto(const std::string& path, PlotFormat format, const std::function<std::string(const std::string&)>& script) {
  const std::string name = format == PlotFormat::svg ? "plot.svg" : "plot.png";
  PrivateFolder folder;
  std::string picture = runGnuplot(script((folder.path() / name).string()), folder, name);
  writeOutput(path, picture, std::cout);
}

}  // namespace

void plotRun(const std::string& path, const RunFigures& figures, Language language) {
  PlotFormat format = plotFormatFor(path);
  drawInto(path, format, [&](const std::string& output) { return runPlotScript(figures, language, format, output); });
}

void plotWindow(const std::string& path, const WindowFigures& window, Language language) {
  PlotFormat format = plotFormatFor(path);
  drawInto(path, format,
           [&](const std::string& output) { return windowPlotScript(window, language, format, output); });
}

}  // namespace ph
