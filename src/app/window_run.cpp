/*
 * Runs a process window: the options become a solver request, the solver returns a grid of cells,
 * and the cells are copied into the record that the CSV and the heat map are written from. The
 * one-line summary is made from the solver's own result instead, since it needs the grid's axes
 * and the hardened depths. The outputs come only after the whole grid is solved, and they share
 * one exit status.
 */
#include "app/window_run.h"

#include <algorithm>

#include "app/batch_run.h"
#include "app/run_outputs.h"
#include "base/number_text.h"
#include "outputs/csv_export.h"
#include "outputs/output_file.h"
#include "outputs/plot.h"
#include "outputs/window_figures.h"

namespace ph {

// Both ranges are dereferenced unchecked, so the options must hold a pulse range and a power
// density range before this is called.
solver::WindowRequest windowRequest(const Options& o, unsigned threads) {
  solver::WindowRequest q;
  q.base = o.theCase;
  q.pulseMinMs = o.windowPulse->min;
  q.pulseMaxMs = o.windowPulse->max;
  q.pulseCount = o.windowPulse->count;
  q.powerDensityMin = o.windowPowerDensity->min;
  q.powerDensityMax = o.windowPowerDensity->max;
  q.powerDensityCount = o.windowPowerDensity->count;
  // The target is given by name and the solver wants its temperature. With no matching name
  // targetCelsius keeps its initial value; with a name that occurs twice the last one counts.
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == o.targetThreshold) q.targetCelsius = t.celsius;
  }
  q.surfaceLimitC = o.surfaceLimit;
  q.threads = threads;
  return q;
}

WindowFigures windowFigures(const solver::Window& w, const std::string& targetName) {
  WindowFigures f;
  // Names and temperatures are parallel arrays, so index k must mean the same threshold in both.
  // The target is kept as its index in f.thresholds, which therefore has to stay in this order.
  for (std::size_t k = 0; k < w.thresholdNames.size(); ++k) {
    f.thresholds.push_back({w.thresholdNames[k], w.thresholdC[k]});
    if (w.thresholdNames[k] == targetName) f.hardening = k;
  }
  f.surfaceLimitC = w.surfaceLimitC.value_or(0);
  f.cells.reserve(w.cells.size());
  for (const solver::WindowCell& c : w.cells) {
    // The values are matched to the record's fields by position, so a field added or moved there
    // needs the same change here.
    f.cells.push_back({c.pulseMs, c.powerDensity, c.surfacePeakC, c.melts, c.thresholdDepthMm,
                       c.t85AtHardenedMs});
  }
  return f;
}

namespace {

// The fragments of the summary line. Both tables below fill them by position, and all are plain
// strings, so two swapped entries would still compile and only show up as a garbled sentence.
struct Texts {
  const char* head;  // the material follows
  const char* cells;
  const char* pulses;
  const char* densities;
  const char* from;
  const char* to;
  const char* ms;
  const char* wcm2;
  const char* melt;
  const char* boil;
  const char* peakAbove;
  const char* deepest;
  const char* without;
  const char* at;
  const char* and_;
  const char* none;
  const char* noneTail;
  const char* mm;
};

const Texts kEnglishTexts{"Process window of",
                          "cells",
                          "pulse lengths",
                          "power densities",
                          "from",
                          "to",
                          "ms",
                          "W/cm²",
                          "melt",
                          "boil",
                          "surface peak above",
                          "the deepest",
                          "without melting:",
                          "at",
                          "and",
                          "no cell brings",
                          "below the surface without melting",
                          "mm"};
const Texts kRussianTexts{"Окно режимов для",
                          "ячеек",
                          "длительностей импульса",
                          "плотностей мощности",
                          "от",
                          "до",
                          "мс",
                          "Вт/см²",
                          "с плавлением",
                          "с кипением",
                          "пик на поверхности выше",
                          "наибольшая глубина",
                          "без плавления:",
                          "при",
                          "и",
                          "ни одна ячейка не доводит",
                          "до глубины без плавления",
                          "мм"};

std::string g(double v) {
  return generalText(v, 6);
}

}  // namespace

// The first and last entries of both axes are read without a check, so neither axis may be empty.
std::string windowSummaryText(const solver::Window& w, const Case& c, const std::string& targetName,
                              Language language) {
  const Texts& x = language == kRussian ? kRussianTexts : kEnglishTexts;
  const bool russian = language == kRussian;
  const std::size_t melting = static_cast<std::size_t>(std::count_if(
      w.cells.begin(), w.cells.end(), [](const solver::WindowCell& k) { return k.melts; }));
  const solver::WindowCell* deepest = nullptr;
  for (const solver::WindowCell& k : w.cells) {
    // Only cells that stay unmelted and have a hardened depth compete, so the depth behind deepest
    // can be dereferenced. The comparison is strict, and the first of equals stays: depths 0.4,
    // 0.7, 0.7 choose the second cell. The pointer refers into w.cells and stays null when no cell
    // qualifies.
    if (!k.melts && k.hardenedDepthMm &&
        (!deepest || *k.hardenedDepthMm > *deepest->hardenedDepthMm))
      deepest = &k;
  }
  // Russian puts the number after the noun, "ячеек 12" against "12 cells", so that one noun form
  // serves for every number.
  const auto count = [&](std::size_t n, const char* what) {
    return russian ? std::string(what) + " " + std::to_string(n) : std::to_string(n) + " " + what;
  };
  const std::string target = targetName + " " + g(w.targetCelsius) + " °C";
  // With 3 pulse lengths, 4 power densities, 12 cells and 5 of them melting, the English text has
  // "12 cells (3 pulse lengths from", then "4 power densities from", then "5 melt (surface peak
  // above".
  std::string s = std::string(x.head) + " " + c.material + ": " + count(w.cells.size(), x.cells) +
                  " (" + count(w.pulsesMs.size(), x.pulses) + " " + x.from + " " +
                  g(w.pulsesMs.front()) + " " + x.to + " " + g(w.pulsesMs.back()) + " " + x.ms +
                  " × " + count(w.powerDensities.size(), x.densities) + " " + x.from + " " +
                  g(w.powerDensities.front()) + " " + x.to + " " + g(w.powerDensities.back()) +
                  " " + x.wcm2 + "), " + count(melting, x.melt) + " (" + x.peakAbove + " " +
                  g(w.surfaceLimitC.value_or(0)) + " °C)";
  // Past the boiling point a cell's temperatures are not physical (the
  // model has no evaporation): how many, where the material has one.
  if (c.boiling) {
    // A peak exactly at the boiling point is not counted. The count is independent of the melting
    // one, so a cell may appear in both.
    const auto boiling = static_cast<std::size_t>(std::count_if(
        w.cells.begin(), w.cells.end(), [&](const solver::WindowCell& k) { return k.surfacePeakC > *c.boiling; }));
    s += ", " + count(boiling, x.boil) + " (" + x.peakAbove + " " + g(*c.boiling) + " °C)";
  }
  s += "; ";
  if (deepest) {
    s += std::string(x.deepest) + " " + target + " " + x.without + " " +
         g(*deepest->hardenedDepthMm) + " " + x.mm + " " + x.at + " " + g(deepest->pulseMs) + " " +
         x.ms + " " + x.and_ + " " + g(deepest->powerDensity) + " " + x.wcm2 + ".\n";
  } else {
    // Reached both when every cell melts and when the unmelted ones have no hardened depth.
    s += std::string(x.none) + " " + target + " " + x.noneTail + ".\n";
  }
  return s;
}

int runWindow(const Options& o, const std::filesystem::path& workDir, std::ostream& out,
              std::ostream& err) {
  return statusOfRun(err, [&] {
    const Language language = batchLanguage(o, workDir);
    // An exception from here on that tryOutput does not handle ends in statusOfRun as a message
    // and a status; if the solver throws, no output has been started.
    const solver::Window w = solver::window(windowRequest(o));
    const WindowFigures figures = windowFigures(w, *o.targetThreshold);
    int status = 0;
    // The summary is written before the CSV, so on a shared standard output it would stand as a
    // line of prose ahead of the table.
    tryOutput(status, err, [&] {
      writeOutput("-", windowSummaryText(w, o.theCase, *o.targetThreshold, language),
                  o.csvFile == "-" ? err : out);
    });
    if (o.csvFile) tryOutput(status, err, [&] { writeWindowCsv(*o.csvFile, figures, out); });
    // Still tried after a failed CSV; the status then remains that of the CSV.
    if (o.plotFile) tryOutput(status, err, [&] { plotWindow(*o.plotFile, figures, language); });
    return status;
  });
}

}  // namespace ph
