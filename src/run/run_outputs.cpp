/*
 * Writes the outputs asked for one after another, each inside a guard that turns a known failure
 * into a line on the error stream and an exit status. The status is shared by reference through
 * the sequence: a later failure is still printed but no longer changes it.
 */
#include "run/run_outputs.h"

#include <exception>

#include "outputs/csv_export.h"
#include "outputs/json_export.h"
#include "outputs/output_file.h"
#include "outputs/plot.h"
#include "outputs/run_figures_of.h"  // addPlotCurves
#include "outputs/summary.h"
#include "texts/catalogue.h"

namespace ph {
namespace {

bool isStandardOutput(const std::optional<std::string>& file) {
  return file && *file == "-";
}

}  // namespace

void tryOutput(int& status, std::ostream& err, const std::function<void()>& write) {
  ExitStatus failed = ExitStatus::kEnd;
  std::string message;
  try {
    // Only the four failures caught below are turned into a status; another exception passes
    // through to the caller and ends the sequence.
    write();
    return;
  } catch (const OutputFileError& e) {
    failed = ExitStatus::kFile;
    message = e.what();
  } catch (const GnuplotMissing& e) {
    failed = ExitStatus::kFile;
    message = e.what();
  } catch (const PlotFileNameError& e) {
    failed = ExitStatus::kUsage;
    message = e.what();
  } catch (const GnuplotFailed& e) {
    failed = ExitStatus::kInternal;
    message = texts::fill(texts::message::kGnuplotFailed, {{"what", e.what()}});
  }
  err << texts::message::kProgram << message << "\n" << std::flush;
  if (status == exitCode(ExitStatus::kEnd)) status = exitCode(failed);
}

bool outputsAsked(const Options& options) {
  // Tests presence alone, so "-" counts as asked like a file name.
  return options.jsonFile || options.csvFile || options.plotFile;
}

bool outputsUseStandardOutput(const Options& options) {
  return isStandardOutput(options.jsonFile) || isStandardOutput(options.csvFile);
}

int writeRunOutputs(const Options& options, RunFigures figures, Language language,
                    std::ostream& out, std::ostream& err, bool summary) {
  int status = exitCode(ExitStatus::kEnd);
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
      // Runs last, on this call's own copy of the figures, so the JSON and CSV are written without
      // the curves and the caller's figures stay as they were.
      addPlotCurves(figures);
      plotRun(*options.plotFile, figures, language);
    });
  }
  return status;
}

}  // namespace ph
