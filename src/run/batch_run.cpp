/*
 * Turns the options into settings and a job, runs the case and writes its outputs, all within
 * statusOfRun, which makes an exit status of what the body returns or throws. The settings are
 * formed inside that body too, so a failure while the language is being found ends the run in the
 * same way as one in the calculation.
 */
#include "run/batch_run.h"

#include <exception>
#include <string>

#include "base/run_ended.h"
#include "input/data_inp.h"
#include "run/run_outputs.h"
#include "texts/catalogue.h"

namespace ph {

int statusOfRun(std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const RunEnded& e) {
    if (!e.message().empty()) err << e.message() << "\n";
    return e.status();
  } catch (const std::exception& e) {
    err << texts::fill(texts::message::kInternal, {{"what", e.what()}}) << "\n";
    return exitCode(ExitStatus::kInternal);
  }
}

RunSettings runSettings(const Options& options, const std::filesystem::path& workDir,
                        std::optional<Date> today) {
  RunSettings s;
  s.language = runLanguage(options.language, workDir);
  s.today = today ? *today : localDate();
  // Joining keeps a relative name inside workDir, while an absolute reportFile replaces workDir
  // altogether.
  if (!options.noReport) s.report = workDir / options.reportFile.value_or("data.out");
  return s;
}

CaseJob caseJob(const Options& options, const Case& c) {
  return CaseJob{c, options.hardeningThreshold, options.minTimeAboveMs, options.depthsMm};
}

int runBatch(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
             std::ostream& err, std::optional<Date> today) {
  return statusOfRun(err, [&] {
    const RunSettings settings = runSettings(options, workDir, today);
    const RunOutput output = run(caseJob(options, options.theCase), settings);
    return writeRunOutputs(options, *output.figures, settings.language, out, err,
                           !outputsUseStandardOutput(options));
  });
}

}  // namespace ph
