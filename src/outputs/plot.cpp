#include "outputs/plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "outputs/contours.h"
#include "outputs/output_file.h"
#include "texts/catalogue.h"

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

namespace x = texts::plot;

std::string q(const std::string& text) {
  return gnuplotQuoted(text);
}

std::string num(double value) {
  return shortestText(value);
}

// A figure as a label gives it: six digits at most, no "+" or leading zero
// in an exponent ("1e6", "2.5e-5").
std::string label(double value, int digits = 6) {
  std::string s = generalText(value, digits);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "e" + sign + exponent;
}

// The picture goes to gnuplot's standard output, which is the private file:
// no file name is ever part of a script.
std::string head(PlotFormat format, int width, int height) {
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
  s += "set output\n";
  // Labels in a white box of their own stay readable over lines and colours.
  s += "set style textbox opaque noborder margins 1,1\n";
  return s;
}

// A datablock of rows; rows with a value that is not finite are left out
// (gnuplot reads them as data it cannot draw anyway). An empty row breaks a
// line. gnuplot refuses a plot of a block without rows, so the caller
// leaves out a block for which `written` comes back 0.
std::string datablock(const std::string& name, const std::vector<std::vector<double>>& rows,
                      std::size_t* written = nullptr) {
  std::string s = "$" + name + " << EOD\n";
  std::size_t count = 0;
  for (const auto& row : rows) {
    if (row.empty()) {
      s += "\n";
      continue;
    }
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

std::string q(const texts::Text& text, Language language) {
  return q(std::string(text.of(language)));
}

// Colours from hot to cold for the curves from the surface down, each of
// them dark enough to read on white (no yellow), interpolated between
// these.
std::string rampColour(std::size_t k, std::size_t n) {
  static constexpr unsigned kStops[] = {0xa50026, 0xe34a33, 0xf28e2b, 0x8c9c24, 0x3a9b4f,
                                        0x17a2b8, 0x1f77b4, 0x283593, 0x5e3c99};
  constexpr std::size_t stops = sizeof kStops / sizeof kStops[0];
  const double t = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0.0;
  const double at = t * (stops - 1);
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(at), stops - 2);
  const double f = at - static_cast<double>(i);
  char text[16];
  unsigned rgb = 0;
  for (int shift : {16, 8, 0}) {
    const double a = (kStops[i] >> shift) & 0xff, b = (kStops[i + 1] >> shift) & 0xff;
    rgb |= static_cast<unsigned>(std::lround(a + (b - a) * f)) << shift;
  }
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

// Vertical places, in fractions of the graph, for labels that want to sit
// at `wanted`: in order, at least `gap` apart, all between `low` and `high`
// (as far as they fit).
std::vector<double> spreadApart(const std::vector<double>& wanted, double gap, double low, double high) {
  std::vector<std::size_t> order(wanted.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  std::vector<double> at(wanted.size());
  double floor = low;
  for (std::size_t k : order) {
    at[k] = std::max(std::clamp(wanted[k], low, high), floor);
    floor = at[k] + gap;
  }
  double ceiling = high;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    at[*it] = std::min(at[*it], ceiling);
    ceiling = at[*it] - gap;
  }
  return at;
}

// The peak temperature at `mm` as the plot draws it: on the dense peak
// profile, else through the points, linearly between their samples; none
// outside them.
std::optional<double> peakAt(const RunFigures& figures, double mm) {
  std::vector<std::pair<double, double>> at;
  const PeakProfile& pp = figures.peakProfile;
  for (std::size_t k = 0; k < std::min(pp.depthMm.size(), pp.peakC.size()); ++k) at.emplace_back(pp.depthMm[k], pp.peakC[k]);
  if (at.size() < 2) {
    at.clear();
    for (const PointFigures& p : figures.points) at.emplace_back(p.depthMm, p.maxTemperatureC);
  }
  std::erase_if(at, [](const auto& v) { return !std::isfinite(v.first) || !std::isfinite(v.second); });
  std::sort(at.begin(), at.end());
  for (std::size_t k = 1; k < at.size(); ++k) {
    const auto [z0, T0] = at[k - 1];
    const auto [z1, T1] = at[k];
    if (mm >= z0 && mm <= z1) return z1 > z0 ? T0 + (T1 - T0) * (mm - z0) / (z1 - z0) : T0;
  }
  return std::nullopt;
}

}  // namespace

std::string runPlotScript(const RunFigures& figures, Language language, PlotFormat format) {
  std::string s = head(format, 1000, 1200);
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  const auto depthText = [&](double mm) { return fill(x::kDepth, {{"depth", label(mm, 4)}}); };

  std::vector<ThermalCycle> cycles = figures.cycles;
  if (cycles.empty()) {
    for (const PointFigures& p : figures.points) cycles.push_back(cycleThroughCrossings(p));
  }
  // A point next to another one on the scale of the deepest (the table's
  // 0.01 µm beside the surface) draws the same curve: one curve for both,
  // its key naming both depths.
  double deepest = 0;
  for (const ThermalCycle& c : cycles) deepest = std::max(deepest, std::fabs(c.depthMm));
  const double sameDepth = deepest * 1.0e-3;

  struct Curve {
    std::string name;
    std::string title;
    std::string peaks;  // the datablock of a train's peaks per pulse; empty without
  };
  // A train's cycles on a linear time axis, each pulse's peak marked; a
  // scanned spot's on one about the moment its centre passes.
  const bool train = figures.inputCase.pulses > 1;
  const bool scanning = figures.inputCase.beam && figures.inputCase.beam->scanning();
  const bool linear = train || scanning;
  std::vector<Curve> curves;
  double low = figures.inputCase.ambient;
  double high = low;
  std::optional<double> drawnDepth;
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    const ThermalCycle& c = cycles[i];
    if (drawnDepth && std::fabs(c.depthMm - *drawnDepth) <= sameDepth) {
      if (!curves.empty()) {
        curves.back().title = fill(x::kDepthAnd, {{"depth", label(*drawnDepth, 4)}, {"other", label(c.depthMm, 4)}});
      }
      continue;
    }
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < std::min(c.timeMs.size(), c.temperatureC.size()); ++k) {
      if (!linear && c.timeMs[k] <= 0) continue;
      rows.push_back({c.timeMs[k], c.temperatureC[k]});
      if (std::isfinite(c.temperatureC[k])) {
        low = std::min(low, c.temperatureC[k]);
        high = std::max(high, c.temperatureC[k]);
      }
    }
    const std::string name = "cycle" + std::to_string(i + 1);
    std::size_t written = 0;
    s += datablock(name, rows, &written);
    if (written) {
      curves.push_back({name, depthText(c.depthMm), ""});
      drawnDepth = c.depthMm;
      const auto point = std::find_if(figures.points.begin(), figures.points.end(),
                                      [&](const PointFigures& p) { return p.j == c.j; });
      if (train && point != figures.points.end()) {
        std::vector<std::vector<double>> peaks;
        for (const PulseFigures& q : point->pulses) {
          if (q.timeOfPeakMs) peaks.push_back({*q.timeOfPeakMs, q.peakC});
        }
        std::size_t marked = 0;
        s += datablock(name + "peaks", peaks, &marked);
        if (marked) curves.back().peaks = name + "peaks";
      }
    }
  }

  std::vector<std::vector<double>> pointRows;
  std::optional<double> lastPoint;
  for (const PointFigures& p : figures.points) {
    if (std::isfinite(p.maxTemperatureC)) high = std::max(high, p.maxTemperatureC);
    if (lastPoint && std::fabs(p.depthMm - *lastPoint) <= sameDepth) continue;
    pointRows.push_back({p.depthMm, p.maxTemperatureC});
    lastPoint = p.depthMm;
  }
  std::size_t pointsWritten = 0;
  s += datablock("points", pointRows, &pointsWritten);
  std::size_t profileWritten = 0;
  double profileEnd = 0;
  {
    std::vector<std::vector<double>> rows;
    const PeakProfile& pp = figures.peakProfile;
    for (std::size_t k = 0; k < std::min(pp.depthMm.size(), pp.peakC.size()); ++k) {
      rows.push_back({pp.depthMm[k], pp.peakC[k]});
      if (std::isfinite(pp.peakC[k])) high = std::max(high, pp.peakC[k]);
      if (std::isfinite(pp.depthMm[k])) profileEnd = std::max(profileEnd, pp.depthMm[k]);
    }
    s += datablock("profile", rows, &profileWritten);
  }
  for (const PointFigures& p : figures.points) {
    if (std::isfinite(p.depthMm)) profileEnd = std::max(profileEnd, p.depthMm);
  }
  const auto& thresholds = figures.answers.thresholds;
  for (const ThresholdFigures& t : thresholds) high = std::max(high, t.celsius);
  // Room above the highest line for its label, inside the frame.
  const double margin = (high - low) * 0.08 + 1.0;
  const double ylo = low - margin, yhi = high + margin;
  const std::string yrange = "set yrange [" + num(ylo) + ":" + num(yhi) + "]\n";
  const auto inGraph = [&](double celsius) { return (celsius - ylo) / (yhi - ylo); };
  // A label's height in fractions of a panel, and its centre above the line.
  constexpr double kLine = 0.045;

  // The key holds one line per curve down the panel's height: of more
  // curves (a long --depths list) it names as many as it holds, spread
  // evenly from the surface to the deepest, the first and last among them.
  constexpr std::size_t kKeyLines = 16;
  std::vector<bool> named(curves.size(), curves.size() <= kKeyLines);
  std::string keyTitle = std::string(x::kDepthKey.of(language));
  if (curves.size() > kKeyLines) {
    const std::size_t last = curves.size() - 1;
    for (std::size_t j = 0; j < kKeyLines; ++j) named[(j * last + (kKeyLines - 1) / 2) / (kKeyLines - 1)] = true;
    keyTitle = fill(x::kDepthKeyThinned,
                    {{"named", std::to_string(kKeyLines)}, {"curves", std::to_string(curves.size())}});
  }

  std::string title = figures.program.name + " — " + figures.inputCase.material;
  s += "set multiplot layout 2,1 title " + q(title) + "\n";
  // Both panels the same width, whatever their keys' widths.
  s += "set lmargin at screen 0.09\nset rmargin at screen 0.74\n";
  s += "set grid\nset key outside right top samplen 3 title " + q(keyTitle) + "\n" + yrange;

  // Upper panel: the cycles, thresholds as dashed lines named at their
  // right end, where the cycles have cooled.
  s += "set title " + q(train ? x::kTrainCyclesTitle : scanning ? x::kScanCyclesTitle : x::kCyclesTitle, language) +
       "\n";
  s += std::string(linear ? "" : "set logscale x\n") + "set format x '%g'\nset autoscale xfix\n";
  s += "set xlabel " + q(x::kTimeAxis, language) + "\nset ylabel " + q(x::kTemperatureAxis, language) + "\n";
  std::vector<double> wanted;
  for (const ThresholdFigures& t : thresholds) wanted.push_back(inGraph(t.celsius) + kLine * 0.6);
  const std::vector<double> lineLabels = spreadApart(wanted, kLine, kLine * 0.6, 1 - kLine * 0.6);
  int tag = 1;
  for (std::size_t k = 0; k < thresholds.size(); ++k) {
    const ThresholdFigures& t = thresholds[k];
    s += "set arrow " + std::to_string(tag) + " from graph 0, first " + num(t.celsius) + " to graph 1, first " +
         num(t.celsius) + " nohead dashtype 2 linecolor rgb '#606060'\n";
    s += "set label " + std::to_string(tag) + " " + q(fill(x::kThreshold, {{"name", t.name}, {"celsius", generalText(t.celsius, 6)}})) +
         " at graph 0.99, graph " + num(lineLabels[k]) + " right front boxed textcolor rgb '#404040'\n";
    ++tag;
  }
  if (curves.empty()) {
    s += "set xrange [" + num(figures.inputCase.pulseMs * 1.0e-3) + ":" + num(figures.inputCase.pulseMs * 1.0e2) +
         "]\nplot NaN notitle\nset autoscale x\n";
  } else {
    s += "plot ";
    for (std::size_t i = 0; i < curves.size(); ++i) {
      // Neighbours differ in dash as well as in colour.
      s += (i ? ", \\\n     " : "") + std::string("$") + curves[i].name + " using 1:2 with lines linewidth 1.5" +
           " linecolor rgb '" + rampColour(i, curves.size()) + "' dashtype " + (i % 2 ? "2" : "1") +
           (named[i] ? " title " + q(curves[i].title) : std::string(" notitle"));
      if (!curves[i].peaks.empty()) {
        s += ", \\\n     $" + curves[i].peaks + " using 1:2 with points pointtype 7 pointsize 0.6 linecolor rgb '" +
             rampColour(i, curves.size()) + "' notitle";
      }
    }
    s += "\n";
  }
  s += "unset arrow\nunset label\nunset logscale x\nset autoscale x\nset format x '% h'\n";

  // Lower panel: the peak over depth, each threshold's depth marked by a
  // point and a line down to the axis, and named at the line's right end:
  // the peak falls with depth, so the line's right part runs above the
  // curve and its label is clear of it.
  s += "set title " + q(x::kPeakTitle, language) + "\n";
  // Below the falling curve, at the lower left, the key is out of the way.
  s += "set key inside left bottom Left reverse opaque box width 1 title ''\n";
  s += "set xlabel " + q(x::kDepthAxis, language) + "\nset ylabel " + q(x::kPeakAxis, language) + "\n";
  const double xhi = profileEnd > 0 ? profileEnd : std::max(figures.inputCase.depthMm, 1.0e-3);
  s += "set xrange [0:" + num(xhi) + "]\n";
  // A threshold reached deep in the frame would have its label over the
  // curve at the right end; it goes below the line at the left end, where
  // the curve runs above it.
  std::vector<bool> onLeft(thresholds.size(), false);
  std::vector<double> rightWanted, leftWanted;
  for (std::size_t k = 0; k < thresholds.size(); ++k) {
    const ThresholdFigures& t = thresholds[k];
    onLeft[k] = t.depthReachedMm && *t.depthReachedMm > 0.55 * xhi;
    (onLeft[k] ? leftWanted : rightWanted).push_back(inGraph(t.celsius) + (onLeft[k] ? -0.6 : 0.6) * kLine);
  }
  const std::vector<double> rightAt = spreadApart(rightWanted, kLine, kLine * 0.6, 1 - kLine * 0.6);
  const std::vector<double> leftAt = spreadApart(leftWanted, kLine, kLine * 0.6, 1 - kLine * 0.6);
  std::size_t nextRight = 0, nextLeft = 0;
  tag = 1;
  int object = 1;
  for (std::size_t k = 0; k < thresholds.size(); ++k) {
    const ThresholdFigures& t = thresholds[k];
    s += "set arrow " + std::to_string(tag++) + " from graph 0, first " + num(t.celsius) + " to graph 1, first " +
         num(t.celsius) + " nohead dashtype 2 linecolor rgb '#606060'\n";
    const std::string celsius = generalText(t.celsius, 6);
    std::string text;
    std::string colour = "#404040";
    if (t.depthReachedMm && *t.depthReachedMm > xhi) {
      // Beyond the last point: named, with an arrow to where it lies, and
      // marked nowhere (gnuplot would draw the mark outside the frame).
      text = fill(x::kThresholdDepthBeyond,
                  {{"name", t.name}, {"celsius", celsius}, {"depth", label(*t.depthReachedMm, 4)}});
      colour = "#c00000";
    } else if (t.depthReachedMm) {
      const std::string d = num(*t.depthReachedMm);
      text = fill(x::kThresholdDepth, {{"name", t.name}, {"celsius", celsius}, {"depth", label(*t.depthReachedMm, 4)}});
      colour = "#c00000";
      s += "set arrow " + std::to_string(tag++) + " from first " + d + ", graph 0 to first " + d + ", first " +
           num(t.celsius) + " nohead dashtype 3 linecolor rgb '" + colour + "'\n";
      s += "set object " + std::to_string(object++) + " circle at first " + d + ", first " + num(t.celsius) +
           " size screen 0.004 front fillcolor rgb '" + colour + "' fillstyle solid noborder\n";
    } else {
      text = fill(x::kThresholdNotReached, {{"name", t.name}, {"celsius", celsius}});
    }
    const std::string where = onLeft[k] ? "graph 0.01, graph " + num(leftAt[nextLeft++]) + " left"
                                        : "graph 0.99, graph " + num(rightAt[nextRight++]) + " right";
    s += "set label " + std::to_string(k + 1) + " " + q(text) + " at " + where + " front boxed textcolor rgb '" +
         colour + "'\n";
  }
  // Where the cooling or the time above ends the hardened depth short of
  // the threshold's, the hardened depth is marked on the curve as the
  // thresholds are, in the colour the window's map gives such cells, and
  // named in the key, clear of the thresholds' labels.
  std::string hardenedEntry;
  if (const auto& h = figures.answers.hardening;
      h && (h->verdict == HardeningVerdictFigures::ByCooling || h->verdict == HardeningVerdictFigures::ByTimeAbove)) {
    const bool cooling = h->verdict == HardeningVerdictFigures::ByCooling;
    const std::string rate = h->criticalRateKs ? generalText(*h->criticalRateKs, 6) : std::string();
    const std::string ms = h->minTimeAboveMs ? generalText(*h->minTimeAboveMs, 6) : std::string();
    constexpr const char* kHardenedColour = "#6a3d9a";
    std::string text;
    bool marked = false;
    if (h->hardenedDepthMm && std::isfinite(*h->hardenedDepthMm)) {
      const double d = *h->hardenedDepthMm;
      const bool beyond = d > xhi;
      text = cooling ? fill(x::kHardenedByCoolingMark,
                            {{"depth", label(d, 4)}, {"beyond", beyond ? " →" : ""}, {"rate", rate}})
                     : fill(x::kHardenedByTimeAboveMark,
                            {{"depth", label(d, 4)}, {"beyond", beyond ? " →" : ""}, {"ms", ms}, {"name", h->threshold}});
      const std::optional<double> peak = peakAt(figures, d);
      if (!beyond && peak) {
        marked = true;
        s += "set arrow " + std::to_string(tag++) + " from first " + num(d) + ", graph 0 to first " + num(d) +
             ", first " + num(*peak) + " nohead dashtype 3 linewidth 1.5 linecolor rgb '" + kHardenedColour + "'\n";
        s += "set object " + std::to_string(object++) + " circle at first " + num(d) + ", first " + num(*peak) +
             " size screen 0.005 front fillcolor rgb '" + kHardenedColour + "' fillstyle solid noborder\n";
      }
    } else {
      text = cooling ? fill(x::kNothingHardensByCooling, {{"rate", rate}})
                     : fill(x::kNothingHardensByTimeAbove, {{"ms", ms}, {"name", h->threshold}});
    }
    hardenedEntry = std::string(", \\\n     keyentry with ") +
                    (marked ? "linespoints dashtype 3 linewidth 1.5 pointtype 7 pointsize 1 linecolor rgb '" +
                                  std::string(kHardenedColour) + "'"
                            : std::string("lines linecolor rgb '#ffffff'")) +
                    " title " + q(text);
  }
  if (profileWritten && pointsWritten) {
    s += "plot $profile using 1:2 with lines linewidth 2 linecolor rgb '#1f4e9c' title " + q(x::kPeak, language) +
         ", \\\n     $points using 1:2 with points pointtype 7 pointsize 0.8 linecolor rgb '#1f4e9c' title " +
         q(x::kPoints, language) + hardenedEntry + "\n";
  } else if (profileWritten) {
    s += "plot $profile using 1:2 with lines linewidth 2 linecolor rgb '#1f4e9c' title " + q(x::kPeak, language) +
         hardenedEntry + "\n";
  } else if (pointsWritten) {
    s += "plot $points using 1:2 with linespoints linewidth 2 pointtype 7 linecolor rgb '#1f4e9c' title " +
         q(x::kPeak, language) + hardenedEntry + "\n";
  } else {
    s += "plot NaN notitle" + hardenedEntry + "\n";
  }
  s += "unset multiplot\nset output\n";
  return s;
}

namespace {

// A log axis drawn as a linear one in log10: its ticks, labelled at the
// decades and unlabelled in between when it spans several decades, more of
// them labelled when it spans fewer.
struct Tick {
  double at;  // log10 of the value
  std::string text;
  bool major;
};

std::vector<Tick> logTicks(double lo, double hi) {
  std::vector<Tick> ticks;
  if (!(lo > 0 && hi > lo)) return ticks;
  const double span = std::log10(hi / lo);
  const int first = static_cast<int>(std::floor(std::log10(lo))) - 1;
  const int last = static_cast<int>(std::ceil(std::log10(hi))) + 1;
  struct Value {
    double v;
    int k, d;
  };
  std::vector<Value> values;
  for (int d = first; d <= last; ++d) {
    for (int k = 1; k <= 9; ++k) {
      // k·10^d from its text, so that 0.3 is 0.3 and not 3 × 0.1.
      const double v = std::stod(std::to_string(k) + "e" + std::to_string(d));
      if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12)) values.push_back({v, k, d});
    }
  }
  // One form per axis: plain figures, or from 1e4 up as k·10^d once the
  // axis reaches 1e6 ("100000" beside "1e6" reads as a slip).
  const bool large = std::any_of(values.begin(), values.end(), [](const Value& v) { return v.d >= 6; });
  for (const Value& v : values) {
    // Up to three and a half decades, 2 and 5 labelled still find room.
    const bool major = span >= 3.5 ? v.k == 1 : span >= 1 ? (v.k == 1 || v.k == 2 || v.k == 5) : true;
    const bool exponent = (large && v.d >= 4) || v.d < -3;
    const std::string text = exponent ? std::to_string(v.k) + "e" + std::to_string(v.d) : label(v.v);
    ticks.push_back({std::log10(v.v), major ? text : std::string(), major});
  }
  return ticks;
}

std::string ticsCommand(const char* axis, double lo, double hi) {
  std::vector<Tick> ticks = logTicks(lo, hi);
  const auto majors = std::count_if(ticks.begin(), ticks.end(), [](const Tick& t) { return t.major; });
  if (majors < 2) {
    // Less than a ninth of a decade: its ends.
    ticks.push_back({std::log10(lo), label(lo, 4), true});
    ticks.push_back({std::log10(hi), label(hi, 4), true});
  }
  std::string s = std::string("set ") + axis + "tics out nomirror (";
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    s += (k ? ", " : "") + q(ticks[k].text) + " " + num(ticks[k].at) + (ticks[k].major ? "" : " 1");
  }
  return s + ")\n";
}

// The cell edges of a log-spaced axis in log10: half a step beyond either
// end (a factor of 1.5 either way for a single value).
std::pair<double, double> logExtent(const std::vector<double>& values) {
  const double a = std::log10(values.front()), b = std::log10(values.back());
  const double half = values.size() > 1 ? (b - a) / (2.0 * static_cast<double>(values.size() - 1))
                                        : std::log10(1.5);
  return {a - half, b + half};
}

// From a grid coordinate (a fractional index) to log10 of the value.
double logAt(const std::vector<double>& values, double g) {
  if (values.size() == 1) return std::log10(values.front());
  const double at = std::clamp(g, 0.0, static_cast<double>(values.size() - 1));
  const std::size_t i = std::min(static_cast<std::size_t>(at), values.size() - 2);
  const double f = at - static_cast<double>(i);
  return std::log10(values[i]) * (1 - f) + std::log10(values[i + 1]) * f;
}

void appendFloat(std::string& s, float v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  s.append(bytes, sizeof v);
}

void appendColour(std::string& s, unsigned rgb, unsigned char alpha) {
  const char bytes[4] = {static_cast<char>((rgb >> 16) & 0xff), static_cast<char>((rgb >> 8) & 0xff),
                         static_cast<char>(rgb & 0xff), static_cast<char>(alpha)};
  s.append(bytes, 4);
}

constexpr unsigned kMeltColour = 0xd7301f;
constexpr unsigned kNotReachedColour = 0xcfcfcf;
// Reached and not hardened: apart from the depth's yellows, greens and blues.
constexpr unsigned kTooSlowColour = 0xc2a5cf;
constexpr unsigned kTooShortColour = 0xfdb863;
constexpr unsigned kNotApplicableColour = 0x8c8c8c;

unsigned notHardenedColour(NotHardened why) {
  switch (why) {
    case NotHardened::kCoolsTooSlowly: return kTooSlowColour;
    case NotHardened::kTooShortAbove: return kTooShortColour;
    case NotHardened::kNotApplicable: return kNotApplicableColour;
    case NotHardened::kNo: break;
  }
  return kNotReachedColour;
}
constexpr const char* kBoundaryColour = "#67000d";

std::string hex(unsigned rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

// A field of the map between its cells, bilinear in the grid's coordinates,
// and straight on for the half cell beyond the outer ones.
class Between {
 public:
  Between(const WindowMap& map, std::function<double(std::size_t)> value)
      : map_(map), value_(std::move(value)), nx_(map.pulsesMs.size()), ny_(map.powerDensitiesWcm2.size()) {}
  double operator()(double gx, double gy) const {
    const auto split = [](double g, std::size_t n, std::size_t& i) {
      if (n < 2) {
        i = 0;
        return 0.0;
      }
      i = std::min(static_cast<std::size_t>(std::max(g, 0.0)), n - 2);
      return g - static_cast<double>(i);
    };
    std::size_t i = 0, j = 0;
    const double fx = split(gx, nx_, i), fy = split(gy, ny_, j);
    const std::size_t i1 = nx_ > 1 ? i + 1 : i, j1 = ny_ > 1 ? j + 1 : j;
    const double a = value_(map_.at(i, j)), b = value_(map_.at(i1, j)), c = value_(map_.at(i, j1)),
                 d = value_(map_.at(i1, j1));
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
  }

 private:
  const WindowMap& map_;
  std::function<double(std::size_t)> value_;
  std::size_t nx_, ny_;
};

// The parts of the lines where `margin` is not above 0, each line cut where
// it passes 0 (linearly along the segment that crosses).
std::vector<Polyline> outside(const std::vector<Polyline>& lines, const Between& margin) {
  std::vector<Polyline> parts;
  for (const Polyline& line : lines) {
    Polyline part;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const GridPoint& p = line[k];
      const double m = margin(p.x, p.y);
      if (k > 0) {
        const GridPoint& o = line[k - 1];
        const double mo = margin(o.x, o.y);
        if ((mo > 0) != (m > 0)) {
          const double t = mo / (mo - m);
          const GridPoint cut{o.x + t * (p.x - o.x), o.y + t * (p.y - o.y)};
          part.push_back(cut);
          if (m > 0) {
            if (part.size() > 1) parts.push_back(part);
            part.clear();
          }
        }
      }
      if (!(m > 0)) part.push_back(p);
    }
    if (part.size() > 1) parts.push_back(part);
  }
  return parts;
}

// Where each level's label goes (in fractions of the frame, as its lines
// are given): on one of its lines, inside the frame, clear of the labels
// placed before by a label's width or height, as near the middle of a line
// as that allows. The levels with the least line go first, having the
// fewest places; a level with no room goes without.
std::vector<std::optional<GridPoint>> labelPlaces(const std::vector<std::vector<Polyline>>& levels) {
  constexpr double kWidth = 0.085, kHeight = 0.04;
  const auto length = [](const Polyline& line) {
    double sum = 0;
    for (std::size_t k = 1; k < line.size(); ++k) sum += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    return sum;
  };
  // The point `distance` along the line.
  const auto pointAt = [](const Polyline& line, double distance) {
    for (std::size_t k = 1; k < line.size(); ++k) {
      const double d = std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
      if (distance <= d && d > 0) {
        const double t = distance / d;
        return GridPoint{line[k - 1].x + t * (line[k].x - line[k - 1].x),
                         line[k - 1].y + t * (line[k].y - line[k - 1].y)};
      }
      distance -= d;
    }
    return line.back();
  };
  std::vector<double> total(levels.size(), 0.0);
  std::vector<std::size_t> order(levels.size());
  for (std::size_t l = 0; l < levels.size(); ++l) {
    order[l] = l;
    for (const Polyline& line : levels[l]) total[l] += length(line);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return total[a] < total[b]; });
  std::vector<std::optional<GridPoint>> at(levels.size());
  std::vector<GridPoint> placed;
  for (std::size_t l : order) {
    std::vector<const Polyline*> lines;
    for (const Polyline& line : levels[l]) {
      if (!line.empty()) lines.push_back(&line);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Polyline* a, const Polyline* b) { return length(*a) > length(*b); });
    for (const Polyline* line : lines) {
      const double whole = length(*line);
      for (int step = 0; step <= 18 && !at[l]; ++step) {
        const double along = 0.5 + (step % 2 ? 1 : -1) * 0.025 * ((step + 1) / 2);
        const GridPoint p = pointAt(*line, along * whole);
        if (p.x < kWidth * 0.6 || p.x > 1 - kWidth * 0.6 || p.y < kHeight || p.y > 1 - kHeight) continue;
        const bool clear = std::all_of(placed.begin(), placed.end(), [&](const GridPoint& o) {
          return std::fabs(o.x - p.x) > kWidth || std::fabs(o.y - p.y) > kHeight;
        });
        if (clear) at[l] = p;
      }
      if (at[l]) break;
    }
    if (at[l]) placed.push_back(*at[l]);
  }
  return at;
}

}  // namespace

std::string windowPlotScript(const WindowMap& map, Language language, PlotFormat format) {
  std::string s = head(format, 1000, 800);
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  const std::size_t nx = map.pulsesMs.size(), ny = map.powerDensitiesWcm2.size();
  const bool any = nx > 0 && ny > 0 && map.depthMm.size() == nx * ny && map.surfacePeakC.size() == nx * ny &&
                   map.melts.size() == nx * ny;
  const Threshold* shown = map.hardening < map.thresholds.size() ? &map.thresholds[map.hardening] : nullptr;

  std::string title = map.program.name.empty() ? std::string() : map.program.name + " — ";
  if (!map.material.empty()) title += map.material + ": ";
  if (shown && (map.criticalRateKs || map.minTimeAboveMs)) {
    // The depth is the criterion's, which the title states in full.
    std::string criterion;
    if (map.criticalRateKs) criterion += fill(x::kCriticalRate, {{"rate", generalText(*map.criticalRateKs, 6)}});
    if (map.minTimeAboveMs) criterion += fill(x::kLeastTimeAbove, {{"ms", generalText(*map.minTimeAboveMs, 6)}});
    title += fill(x::kHardenedTitle,
                  {{"name", shown->name}, {"celsius", generalText(shown->celsius, 6)}, {"criterion", criterion}});
  } else if (shown) {
    title += fill(x::kWindowTitle, {{"name", shown->name}, {"celsius", generalText(shown->celsius, 6)}});
  }
  s += "set title " + q(title) + "\n";
  s += "set xlabel " + q(map.axes == WindowAxes::speedPower ? x::kSpeedAxis : x::kPulseAxis, language) +
       "\nset ylabel " + q(map.axes == WindowAxes::pulsePowerDensity ? x::kPowerDensityAxis : x::kPowerAxis, language) +
       "\n";
  // gnuplot sets the scale's name close to its tick labels, over a
  // one-digit one; a little further out it clears them all.
  s += "set cblabel " + q(x::kDepthScale, language) + " offset 1.5,0\n";
  // Light to dark the deeper it goes; the cells that melt and those the
  // threshold does not reach have colours of their own, outside the scale.
  s += "set palette defined (0 '#ffffcc', 1 '#a1dab4', 2 '#41b6c4', 3 '#2c7fb8', 4 '#253494')\n";
  s += "set key outside top center horizontal\nset tics front\n";
  if (!any) {
    s += "set logscale xy\nset xrange [0.1:10]\nset yrange [1000:100000]\nplot NaN notitle\nset output\n";
    return s;
  }

  // A large grid is a pixel a cell, the frame at the outer cells' edges. A
  // small one is drawn between its values, bilinear, and framed at its first
  // and last values, the window asked for, where the lines over it end too.
  const std::size_t repeat = std::max<std::size_t>(1, 384 / std::max(nx, ny));
  const bool between = repeat > 1 && nx > 1 && ny > 1;
  const auto extent = [&](const std::vector<double>& values) {
    return between ? std::pair{std::log10(values.front()), std::log10(values.back())} : logExtent(values);
  };
  const auto [x0, x1] = extent(map.pulsesMs);
  const auto [y0, y1] = extent(map.powerDensitiesWcm2);
  s += "set xrange [" + num(x0) + ":" + num(x1) + "]\nset yrange [" + num(y0) + ":" + num(y1) + "]\n";
  s += ticsCommand("x", std::pow(10.0, x0), std::pow(10.0, x1));
  s += ticsCommand("y", std::pow(10.0, y0), std::pow(10.0, y1));

  // Where the surface passes the limit (above 0: it melts) and where it
  // passes the threshold shown (below 0: no depth reaches it).
  const bool limited = map.surfaceLimitC.has_value();
  const double limit = map.surfaceLimitC.value_or(0);
  const double threshold = shown ? shown->celsius : 0;
  const Between meltMargin(map, [&](std::size_t k) { return limited ? map.surfacePeakC[k] - limit : -1.0; });
  const Between reachMargin(map, [&](std::size_t k) { return map.surfacePeakC[k] - threshold; });
  const Between depthBetween(map, [&](std::size_t k) { return static_cast<double>(map.depthMm[k]); });
  const auto depth = [&](double gx, double gy) { return std::max(0.0, depthBetween(gx, gy)); };
  const auto whyNot = [&](std::size_t k) {
    return k < map.notHardened.size() ? map.notHardened[k] : NotHardened::kNo;
  };
  // Above 0.5 between cells: mostly among cells that harden nothing.
  const Between unhardenedShare(map, [&](std::size_t k) { return whyNot(k) != NotHardened::kNo ? 1.0 : 0.0; });
  std::size_t melting = 0, unreached = 0;
  std::map<NotHardened, std::size_t> unhardened;
  double top = 0;
  for (std::size_t k = 0; k < nx * ny; ++k) {
    if (map.melts[k]) {
      ++melting;
    } else if (whyNot(k) != NotHardened::kNo) {
      ++unhardened[whyNot(k)];
    } else if (!(map.depthMm[k] > 0)) {
      ++unreached;
    } else {
      top = std::max(top, static_cast<double>(map.depthMm[k]));
    }
  }
  s += "set cbrange [0:" + num(top > 0 ? top : 1.0) + "]\n";

  // The lines: the melting boundary, and the depth's levels outside the
  // melting region.
  const double tolerance = static_cast<double>(std::max(nx, ny)) / 1500.0;
  const auto toRows = [&](const std::vector<Polyline>& lines) {
    std::vector<std::vector<double>> rows;
    for (const Polyline& line : lines) {
      if (!rows.empty()) rows.emplace_back();
      for (const GridPoint& p : line) rows.push_back({logAt(map.pulsesMs, p.x), logAt(map.powerDensitiesWcm2, p.y)});
    }
    return rows;
  };
  std::string plots, boundaryPlot;
  std::size_t written = 0;
  if (melting && melting < nx * ny && limited) {
    const auto lines = contourLines(
        nx, ny, [&](std::size_t i, std::size_t j) { return map.surfacePeakC[map.at(i, j)] - limit; }, 0.0, tolerance);
    s += datablock("boundary", toRows(lines), &written);
    if (written) {
      boundaryPlot = ", \\\n     $boundary using 1:2 with lines linewidth 2.5 linecolor rgb '" +
                     std::string(kBoundaryColour) + "' title " + q(x::kMeltingBoundary, language);
    }
  }
  if (melting) {
    plots += ", \\\n     keyentry with boxes fillstyle solid 1.0 noborder fillcolor rgb '" + hex(kMeltColour) +
             "' title " + q(fill(x::kMeltingCells, {{"limit", generalText(limit, 6)}}));
  }
  if (unreached && shown) {
    plots += ", \\\n     keyentry with boxes fillstyle solid 1.0 noborder fillcolor rgb '" + hex(kNotReachedColour) +
             "' title " + q(fill(x::kNotReached, {{"name", shown->name}}));
  }
  for (const auto& [why, cells] : unhardened) {
    if (!shown) break;
    std::string text;
    if (why == NotHardened::kCoolsTooSlowly) {
      text = fill(x::kReachedCoolingSlower,
                  {{"name", shown->name}, {"rate", generalText(map.criticalRateKs.value_or(0), 6)}});
    } else if (why == NotHardened::kTooShortAbove) {
      text = fill(x::kReachedTooShort, {{"name", shown->name}, {"ms", generalText(map.minTimeAboveMs.value_or(0), 6)}});
    } else {
      text = fill(x::kReachedNotApplicable, {{"name", shown->name}});
    }
    plots += ", \\\n     keyentry with boxes fillstyle solid 1.0 noborder fillcolor rgb '" +
             hex(notHardenedColour(why)) + "' title " + q(text);
  }
  const std::vector<double> levels = niceLevels(top, 6);
  std::vector<std::vector<Polyline>> uvLines;  // in fractions of the frame, for the labels
  std::vector<double> labelled;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const auto lines = outside(
        contourLines(
            nx, ny, [&](std::size_t i, std::size_t j) { return static_cast<double>(map.depthMm[map.at(i, j)]); },
            levels[l], tolerance),
        meltMargin);
    const std::string name = "depth" + std::to_string(l + 1);
    s += datablock(name, toRows(lines), &written);
    if (!written) continue;
    // A white line under a dark one reads on pale and dark colours alike.
    plots += ", \\\n     $" + name + " using 1:2 with lines linewidth 3 linecolor rgb '#ffffff' notitle";
    plots += ", \\\n     $" + name + " using 1:2 with lines linewidth 1.2 linecolor rgb '#202020' " +
             (labelled.empty() ? "title " + q(x::kDepthLines, language) : std::string("notitle"));
    std::vector<Polyline> uv;
    for (const Polyline& line : lines) {
      Polyline u;
      for (const GridPoint& p : line) {
        u.push_back({(logAt(map.pulsesMs, p.x) - x0) / (x1 - x0), (logAt(map.powerDensitiesWcm2, p.y) - y0) / (y1 - y0)});
      }
      uv.push_back(std::move(u));
    }
    uvLines.push_back(std::move(uv));
    labelled.push_back(levels[l]);
  }
  // The colour scale is ticked at the levels too (they are multiples of the
  // first), for a line too short to carry its label.
  if (!levels.empty()) s += "set cbtics " + num(levels.front()) + " format '%g'\n";
  const std::vector<std::optional<GridPoint>> at = labelPlaces(uvLines);
  for (std::size_t l = 0; l < at.size(); ++l) {
    if (!at[l]) continue;
    s += "set label " + std::to_string(l + 1) + " " + q(fill(x::kDepthLevel, {{"depth", label(labelled[l])}})) + " at " +
         num(x0 + at[l]->x * (x1 - x0)) + ", " + num(y0 + at[l]->y * (y1 - y0)) +
         " center front boxed font ',10' textcolor rgb '#202020'\n";
  }

  // One raster of the depth, x fastest, with the cells that melt, that the
  // threshold does not reach or that harden nothing left out (not a
  // number), and one raster of their colours over it. On a small grid a cell has `repeat` pixels a
  // side, the figures between cells bilinear, so that the regions' edges
  // follow the lines drawn over them rather than the cells' steps.
  const std::size_t width = nx * repeat, height = ny * repeat;
  const double dx = (x1 - x0) / static_cast<double>(width), dy = (y1 - y0) / static_cast<double>(height);
  const std::string array = "binary array=(" + std::to_string(width) + "," + std::to_string(height) +
                            ") dx=" + num(dx) + " dy=" + num(dy) + " origin=(" + num(x0 + dx / 2) + "," +
                            num(y0 + dy / 2) + ")";
  s += "plot '-' " + array + " format='%float' with image notitle, \\\n     '-' " + array +
       " format='%uchar' with rgbalpha notitle" + plots + boundaryPlot + "\n";
  std::string pixels, masks;
  pixels.reserve(width * height * sizeof(float));
  masks.reserve(width * height * 4);
  const float none = std::nanf("");
  // A pixel's centre in the grid's coordinates (a fractional index).
  const auto grid = [&](std::size_t p, std::size_t across, std::size_t n) {
    const double f = (static_cast<double>(p) + 0.5) / static_cast<double>(across);
    return between ? f * static_cast<double>(n - 1) : f * static_cast<double>(n) - 0.5;
  };
  for (std::size_t py = 0; py < height; ++py) {
    const double gy = grid(py, height, ny);
    for (std::size_t px = 0; px < width; ++px) {
      // The pixel's own colour, or none for the depth's.
      std::optional<unsigned> colour;
      float value = 0;
      if (repeat == 1) {
        const std::size_t k = map.at(px, py);
        value = map.depthMm[k];
        if (map.melts[k]) {
          colour = kMeltColour;
        } else if (whyNot(k) != NotHardened::kNo) {
          colour = notHardenedColour(whyNot(k));
        } else if (!(value > 0)) {
          colour = kNotReachedColour;
        }
      } else {
        const double gx = grid(px, width, nx);
        value = static_cast<float>(depth(gx, gy));
        if (meltMargin(gx, gy) > 0) {
          colour = kMeltColour;
        } else if (reachMargin(gx, gy) < 0) {
          colour = kNotReachedColour;
        } else if (unhardenedShare(gx, gy) > 0.5) {
          // Why, from the nearest of the cell's corners that hardens nothing.
          NotHardened why = NotHardened::kNo;
          double closest = 2;
          for (const double cx : {std::floor(gx), std::floor(gx) + 1}) {
            for (const double cy : {std::floor(gy), std::floor(gy) + 1}) {
              const auto i = static_cast<std::size_t>(std::clamp(cx, 0.0, static_cast<double>(nx - 1)));
              const auto j = static_cast<std::size_t>(std::clamp(cy, 0.0, static_cast<double>(ny - 1)));
              const double d = std::hypot(cx - gx, cy - gy);
              if (whyNot(map.at(i, j)) != NotHardened::kNo && d < closest) {
                closest = d;
                why = whyNot(map.at(i, j));
              }
            }
          }
          if (why != NotHardened::kNo) colour = notHardenedColour(why);
        }
      }
      appendFloat(pixels, colour ? none : value);
      appendColour(masks, colour.value_or(kNotReachedColour), colour ? 255 : 0);
    }
  }
  s += pixels;
  s += masks;
  s += "\nset output\n";
  return s;
}

namespace {

void drawInto(const std::string& path, PlotFormat format, const std::string& script) {
  const std::string name = format == PlotFormat::svg ? "plot.svg" : "plot.png";
  PrivateFolder folder;
  std::string picture = runGnuplot(script, folder, name);
  writeOutput(path, picture, std::cout);
}

}  // namespace

void plotScript(const std::string& path, const std::string& script) {
  drawInto(path, plotFormatFor(path), script);
}

void plotRun(const std::string& path, const RunFigures& figures, Language language) {
  PlotFormat format = plotFormatFor(path);
  drawInto(path, format, runPlotScript(figures, language, format));
}

void plotWindow(const std::string& path, const WindowMap& map, Language language) {
  PlotFormat format = plotFormatFor(path);
  drawInto(path, format, windowPlotScript(map, language, format));
}

void plotWindow(const std::string& path, const WindowFigures& window, Language language) {
  plotWindow(path, windowMapOf(window), language);
}

}  // namespace ph
