/*
 * Writes what a run leaves behind in a fixed order: summary, JSON, CSV, plot. Each output goes
 * through tryOutput, which turns the failures it knows into a message and an exit status, so one
 * lost output does not stop the next. writeRunOutputs does not repeat the check for two outputs on
 * standard output; outputsConflict has to be asked beforehand.
 */
#include "app/run_outputs.h"

#include <exception>

#include "outputs/csv_export.h"
#include "outputs/json_export.h"
#include "outputs/output_file.h"
#include "outputs/plot.h"
#include "outputs/run_figures_of.h"
#include "outputs/summary.h"

namespace ph {
namespace {

bool isStandardOutput(const std::optional<std::string>& file) {
  return file && *file == "-";
}

}  // namespace

// Exceptions of other types pass through to the caller, and the outputs still to come are then not
// written.
void tryOutput(int& status, std::ostream& err, const std::function<void()>& write) {
  int failed = 0;
  std::string message;
  try {
    write();
    return;
  } catch (const OutputFileError& e) {
    failed = 1;
    message = e.what();
  } catch (const GnuplotMissing& e) {
    failed = 1;
    message = e.what();
  } catch (const PlotFileNameError& e) {
    failed = 64;
    message = e.what();
  } catch (const GnuplotFailed& e) {
    failed = 70;
    message = std::string("gnuplot did not draw the plot: ") + e.what();
  }
  err << "pulseheat: " << message << "\n" << std::flush;
  // The first failure decides the status: a CSV that fails with 1 and a plot that then fails with
  // 70 give 1, though both messages are printed.
  if (status == 0) status = failed;
}

std::optional<std::string> outputsConflict(const Options& options) {
  if (isStandardOutput(options.jsonFile) && isStandardOutput(options.csvFile)) {
    return "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a "
           "file name for "
           "the other";
  }
  return std::nullopt;
}

bool outputsUseStandardOutput(const Options& options) {
  return isStandardOutput(options.jsonFile) || isStandardOutput(options.csvFile);
}

int writeRunOutputs(const Options& options, const std::vector<CalcState>& points, Language language,
                    std::ostream& out, std::ostream& err, bool summary) {
  const bool any = summary || options.jsonFile || options.csvFile || options.plotFile;
  if (!any) return 0;
  RunFigures figures = runFiguresOf(options.theCase, points, language);
  int status = 0;
  if (summary) {
    tryOutput(status, err, [&] { writeOutput("-", summaryText(figures, language), out); });
  }
  if (options.jsonFile) {
    tryOutput(status, err, [&] { writeRunJson(*options.jsonFile, figures, out); });
  }
  if (options.csvFile) {
    tryOutput(status, err, [&] { writeRunCsv(*options.csvFile, figures, out); });
  }
  if (options.plotFile) {
    tryOutput(status, err, [&] {
      // Called after the JSON and CSV are written, as it works on the figures they share.
      addPlotCurves(figures);
      plotRun(*options.plotFile, figures, language);
    });
  }
  return status;
}

}  // namespace ph
