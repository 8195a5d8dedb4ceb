/*
 * Computes a process window and turns it into a CSV, a heat map and a one-line summary.
 * windowRequest gathers the grid, limits and thread count from the options; runWindow hands that
 * request to run together with a sink, which passes arriving blocks of cells to the CSV writer and
 * the plot map. The sink captures both by reference, so they are declared before it and outlive
 * the run. Afterwards come the end of the CSV, the summary, the warnings, any kept CSV error and
 * the plot, in that order.
 */
#include "run/window_run.h"

#include <exception>
#include <span>

#include "input/data_inp.h"
#include "outputs/csv_export.h"
#include "outputs/output_file.h"
#include "outputs/plot.h"
#include "outputs/summary.h"
#include "outputs/window_figures.h"
#include "physics/answers.h"
#include "run/batch_run.h"
#include "run/progress.h"
#include "run/run.h"
#include "run/run_outputs.h"
#include "texts/catalogue.h"

namespace ph {

solver::WindowRequest windowRequest(const Options& o, const WindowMode& m, std::optional<unsigned> threads) {
  solver::WindowRequest q;
  q.base = o.theCase;
  q.pulseMinMs = m.pulse.min;
  q.pulseMaxMs = m.pulse.max;
  q.pulseCount = m.pulse.count;
  q.powerDensityMin = m.powerDensity.min;
  q.powerDensityMax = m.powerDensity.max;
  q.powerDensityCount = m.powerDensity.count;
  // The target is given by name, so its temperature is looked up here; without a match
  // targetCelsius keeps its default, and of two equal names the later one wins.
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == m.targetThreshold) q.targetCelsius = t.celsius;
  }
  q.surfaceLimitC = m.surfaceLimit;
  q.criticalRateKs = o.theCase.criticalCoolingRate;
  q.minTimeAboveMs = o.minTimeAboveMs;
  // Presence decides, not value: an argument of 0 still overrides a mode that asks for 4 threads.
  q.threads = threads.value_or(m.threads.value_or(0));
  q.speedAxis = m.speedAxis;
  return q;
}

int runWindow(const Options& o, const WindowMode& m, const std::filesystem::path& workDir,
              std::ostream& out, std::ostream& err, bool progress) {
  return statusOfRun(err, [&] {
    RunSettings settings;
    settings.language = runLanguage(o.language, workDir);
    const Language language = settings.language;
    namespace p = texts::progress;

    // A CSV that fails is told after the line, as if written after it; the
    // window is computed all the same for the line and the plot.
    std::optional<WindowCsvWriter> csv;
    std::exception_ptr csvFailure;
    // Has to be called inside a catch block, where current_exception has something to keep;
    // emptying csv makes the later tests of it fail, so no more cells are written.
    const auto csvFails = [&] {
      csvFailure = std::current_exception();
      csv.reset();
    };
    std::optional<WindowMap> map;
    ProgressLine line(err, progress, language);
    const WindowCellSink take = [&](const WindowFigures& window, std::size_t first,
                               std::span<const WindowCellFigures> block) {
      // The block that starts at cell 0 opens the outputs, so it must come first: cells before it
      // would find neither csv nor map and be dropped.
      if (first == 0) {
        if (o.csvFile) {
          try {
            csv.emplace(*o.csvFile, window, out);
          } catch (const OutputFileError&) {
            csvFails();
          }
        }
        if (o.plotFile) {
          map = windowMapOf(window);
          map->material = o.theCase.material;
        }
      }
      const std::size_t densities = window.powerDensitiesWcm2.size();
      for (std::size_t k = 0; k < block.size(); ++k) {
        if (csv) {
          try {
            csv->add(block[k]);
          } catch (const OutputFileError&) {
            csvFails();
          }
        }
        // Cells are numbered with the density running fastest: with 5 densities, first 10 and k 3,
        // cell 13 goes to indices 2 and 3.
        if (map) map->put((first + k) / densities, (first + k) % densities, block[k]);
      }
      line.advance(first + block.size());
    };

    const solver::WindowRequest q = windowRequest(o, m);
    line.step(std::string(p::kComputingWindow.of(language)),
              static_cast<std::size_t>(m.pulse.count) * static_cast<std::size_t>(m.powerDensity.count),
              std::string(p::kCells.of(language)));
    const WindowFigures figures = *run(WindowJob{q, m.targetThreshold}, settings, take).window;
    if (csv) {
      try {
        csv->finish();
      } catch (const OutputFileError&) {
        csvFails();
      }
    }
    line.clear();

    // The line is the run's answer: lost to a full disk or a closed
    // standard output, the run failed.
    int status = exitCode(ExitStatus::kEnd);
    tryOutput(status, err, [&] {
      writeOutput("-", windowSummaryText(figures, o.theCase.material, language),
                  o.csvFile == "-" ? err : out);
    });
    // A window has no summary to carry them: the ladder's warnings go to
    // standard error, the run going on.
    for (const answers::Warning& warning : answers::ladderWarnings(o.theCase)) {
      err << texts::fill(texts::message::kWarning, {{"warning", texts::warningText(warning, language)}}) << "\n";
    }
    // Rethrown inside tryOutput so that a CSV failure is handled like the other output failures,
    // with the plot still to come.
    if (csvFailure) tryOutput(status, err, [&] { std::rethrow_exception(csvFailure); });
    if (map) {
      line.step(std::string(p::kDrawingPlot.of(language)));
      tryOutput(status, err, [&] {
        const std::string script = windowPlotScript(*map, language, plotFormatFor(*o.plotFile));
        map.reset();  // the script holds the picture's data now
        plotScript(*o.plotFile, script);
      });
      line.clear();
    }
    return status;
  });
}

}  // namespace ph
