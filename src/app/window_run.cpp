#include "app/window_run.h"

#include <algorithm>
#include <exception>
#include <span>
#include <vector>

#include "app/batch_run.h"
#include "app/progress.h"
#include "app/run_outputs.h"
#include "base/number_text.h"
#include "outputs/csv_export.h"
#include "outputs/plot.h"
#include "outputs/window_figures.h"

namespace ph {

solver::WindowRequest windowRequest(const Options& o, unsigned threads) {
  solver::WindowRequest q;
  q.base = o.theCase;
  q.pulseMinMs = o.windowPulse->min;
  q.pulseMaxMs = o.windowPulse->max;
  q.pulseCount = o.windowPulse->count;
  q.powerDensityMin = o.windowPowerDensity->min;
  q.powerDensityMax = o.windowPowerDensity->max;
  q.powerDensityCount = o.windowPowerDensity->count;
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == o.targetThreshold) q.targetCelsius = t.celsius;
  }
  q.surfaceLimitC = o.surfaceLimit;
  q.threads = threads;
  return q;
}

WindowCell windowCellFigures(const solver::WindowCell& c) {
  return {c.pulseMs, c.powerDensity, c.surfacePeakC, c.melts, c.thresholdDepthMm, c.t85AtHardenedMs};
}

void WindowTally::add(const solver::WindowCell& k) {
  ++cells;
  if (k.melts) ++melting;
  if (!k.melts && k.hardenedDepthMm && (!deepestMm || *k.hardenedDepthMm > *deepestMm)) {
    deepestMm = k.hardenedDepthMm;
    deepestPulseMs = k.pulseMs;
    deepestPowerDensity = k.powerDensity;
  }
}

namespace {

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

std::string windowSummaryText(const solver::Window& w, const WindowTally& tally, const Case& c,
                              const std::string& targetName, Language language) {
  const Texts& x = language == kRussian ? kRussianTexts : kEnglishTexts;
  const bool russian = language == kRussian;
  const auto count = [&](std::size_t n, const char* what) {
    return russian ? std::string(what) + " " + std::to_string(n) : std::to_string(n) + " " + what;
  };
  const std::string target = targetName + " " + g(w.targetCelsius) + " °C";
  std::string s = std::string(x.head) + " " + c.material + ": " + count(tally.cells, x.cells) +
                  " (" + count(w.pulsesMs.size(), x.pulses) + " " + x.from + " " +
                  g(w.pulsesMs.front()) + " " + x.to + " " + g(w.pulsesMs.back()) + " " + x.ms +
                  " × " + count(w.powerDensities.size(), x.densities) + " " + x.from + " " +
                  g(w.powerDensities.front()) + " " + x.to + " " + g(w.powerDensities.back()) +
                  " " + x.wcm2 + "), " + count(tally.melting, x.melt) + " (" + x.peakAbove + " " +
                  g(w.surfaceLimitC.value_or(0)) + " °C); ";
  if (tally.deepestMm) {
    s += std::string(x.deepest) + " " + target + " " + x.without + " " + g(*tally.deepestMm) + " " + x.mm +
         " " + x.at + " " + g(tally.deepestPulseMs) + " " + x.ms + " " + x.and_ + " " +
         g(tally.deepestPowerDensity) + " " + x.wcm2 + ".\n";
  } else {
    s += std::string(x.none) + " " + target + " " + x.noneTail + ".\n";
  }
  return s;
}

namespace {

struct ProgressTexts {
  const char* computing;
  const char* cells;
  const char* drawing;
};
const ProgressTexts kEnglishProgress{"computing the window", "cells", "drawing the plot"};
const ProgressTexts kRussianProgress{"расчёт окна режимов", "ячеек", "построение графика"};

}  // namespace

int runWindow(const Options& o, const std::filesystem::path& workDir, std::ostream& out,
              std::ostream& err, bool progress) {
  return statusOfRun(err, [&] {
    const Language language = batchLanguage(o, workDir);
    const ProgressTexts& p = language == kRussian ? kRussianProgress : kEnglishProgress;
    const solver::WindowRequest q = windowRequest(o, o.threads.value_or(0));
    const solver::Window grid = solver::windowGrid(q);
    const std::size_t total = grid.pulsesMs.size() * grid.powerDensities.size();
    std::vector<Threshold> thresholds;
    std::size_t hardening = 0;
    for (std::size_t k = 0; k < grid.thresholdNames.size(); ++k) {
      thresholds.push_back({grid.thresholdNames[k], grid.thresholdC[k]});
      if (grid.thresholdNames[k] == *o.targetThreshold) hardening = k;
    }

    // A CSV that fails is told after the line, as if written after it; the
    // window is computed all the same for the line and the plot.
    std::optional<WindowCsvWriter> csv;
    std::exception_ptr csvFailure;
    const auto csvFails = [&] {
      csvFailure = std::current_exception();
      csv.reset();
    };
    if (o.csvFile) {
      try {
        csv.emplace(*o.csvFile, thresholds, out);
      } catch (const OutputFileError&) {
        csvFails();
      }
    }
    WindowMap map;
    if (o.plotFile) {
      map.material = o.theCase.material;
      map.thresholds = thresholds;
      map.hardening = hardening;
      map.surfaceLimitC = grid.surfaceLimitC;
      map.pulsesMs = grid.pulsesMs;
      map.powerDensitiesWcm2 = grid.powerDensities;
      map.resize();
    }

    ProgressLine line(err, progress, language);
    line.step(p.computing, total, p.cells);
    WindowTally tally;
    solver::streamWindow(q, grid, [&](std::span<solver::WindowCell> block) {
      for (const solver::WindowCell& cell : block) {
        tally.add(cell);
        if (!csv && !o.plotFile) continue;
        const WindowCell figures = windowCellFigures(cell);
        if (csv) {
          try {
            csv->add(figures);
          } catch (const OutputFileError&) {
            csvFails();
          }
        }
        if (o.plotFile) {
          map.put(static_cast<std::size_t>(cell.pulseIndex), static_cast<std::size_t>(cell.powerDensityIndex),
                  figures);
        }
      }
      line.advance(tally.cells);
    });
    if (csv) {
      try {
        csv->finish();
      } catch (const OutputFileError&) {
        csvFails();
      }
    }
    line.clear();

    (o.csvFile == "-" ? err : out) << windowSummaryText(grid, tally, o.theCase, *o.targetThreshold, language);
    int status = 0;
    if (csvFailure) tryOutput(status, err, [&] { std::rethrow_exception(csvFailure); });
    if (o.plotFile) {
      line.step(p.drawing);
      tryOutput(status, err, [&] {
        const std::string script = windowPlotScript(map, language, plotFormatFor(*o.plotFile));
        map = WindowMap{};  // the script holds the picture's data now
        plotScript(*o.plotFile, script);
      });
      line.clear();
    }
    return status;
  });
}

}  // namespace ph
