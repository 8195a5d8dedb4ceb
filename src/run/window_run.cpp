#include "run/window_run.h"

#include "input/data_inp.h"
#include "outputs/csv_export.h"
#include "outputs/plot.h"
#include "outputs/summary.h"
#include "run/batch_run.h"
#include "run/run.h"
#include "run/run_outputs.h"

namespace ph {

solver::WindowRequest windowRequest(const Options& o, const WindowMode& m, unsigned threads) {
  solver::WindowRequest q;
  q.base = o.theCase;
  q.pulseMinMs = m.pulse.min;
  q.pulseMaxMs = m.pulse.max;
  q.pulseCount = m.pulse.count;
  q.powerDensityMin = m.powerDensity.min;
  q.powerDensityMax = m.powerDensity.max;
  q.powerDensityCount = m.powerDensity.count;
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == m.targetThreshold) q.targetCelsius = t.celsius;
  }
  q.surfaceLimitC = m.surfaceLimit;
  q.threads = threads;
  return q;
}

int runWindow(const Options& o, const WindowMode& m, const std::filesystem::path& workDir,
              std::ostream& out, std::ostream& err) {
  return statusOfRun(err, [&] {
    RunSettings settings;
    settings.language = runLanguage(o.language, workDir);
    const Language language = settings.language;
    const WindowFigures figures =
        *run(WindowJob{windowRequest(o, m), m.targetThreshold}, settings).window;
    (o.csvFile == "-" ? err : out) << windowSummaryText(figures, o.theCase.material, language);
    int status = exitCode(ExitStatus::kEnd);
    if (o.csvFile) tryOutput(status, err, [&] { writeWindowCsv(*o.csvFile, figures, out); });
    if (o.plotFile) tryOutput(status, err, [&] { plotWindow(*o.plotFile, figures, language); });
    return status;
  });
}

}  // namespace ph
