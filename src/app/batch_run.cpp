#include "app/batch_run.h"

#include <sys/stat.h>

#include <cerrno>

#include <exception>
#include <string>
#include <system_error>

#include "app/run_outputs.h"
#include "base/run_ended.h"
#include "report/case_calculation.h"
#include "report/echo.h"
#include "report/report_file.h"
#include "terminal/fields.h"
#include "terminal/run_sequence.h"
#include "terminal/screen.h"
#include "terminal/system_clock.h"

namespace ph {
Language batchLanguage(const Options& options, const std::filesystem::path& workDir) {
  if (options.language) return *options.language;
  const std::filesystem::path dataInp = workDir / "data.inp";
  // Only a data.inp that is not there (or a link to nothing) leaves the
  // choice to English; one that cannot be looked at (a loop of links, a
  // folder that may not be searched) is the error it is in the terminal run.
  struct stat st {};
  if (::stat(dataInp.c_str(), &st) != 0 && errno == ENOENT) return kEnglish;
  return chooseLanguage(dataInp);
}

namespace {

// A platform with no screen behind it, for the few library functions the
// report head shares with the menu screen (the date). Nothing in a batch run
// reads a key.
class NoTerminal : public Platform {
 public:
  explicit NoTerminal(Date today) : today_(today) {}
  std::uint8_t readKeyByte() override {
    throw RunEnded(70, "pulseheat: internal error: a batch run waited for a key");
  }
  std::uint32_t tickCount() override { return ticksSinceLocalMidnight(); }
  Date today() override { return today_; }
  void sleepMs(std::int32_t) override {}

 private:
  Date today_;
};

int run(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
        std::ostream& err, Date today) {
  if (const auto conflict = outputsConflict(options)) {
    err << *conflict << "\n";
    return 64;
  }
  const Language language = batchLanguage(options, workDir);
  CalcState state = caseState(options.theCase, language);

  NoTerminal platform(today);
  Screen screen(platform);
  ReportFile report;
  report.open(workDir / options.reportFile.value_or("data.out"));
  writeReportHead(state, report, todayText(screen));
  const std::vector<CalcState> points = calculatePoints(options.theCase, state, &report);
  report.close();

  return writeRunOutputs(options, points, language, out, err, !outputsUseStandardOutput(options));
}

}  // namespace


int statusOfRun(std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const RunEnded& e) {
    if (!e.message().empty()) err << e.message() << "\n";
    return e.status();
  } catch (const std::exception& e) {
    err << "pulseheat: internal error: " << e.what() << "\n";
    return 70;
  }
}

int runBatch(const Options& options, const std::filesystem::path& workDir, std::ostream& out,
             std::ostream& err, std::optional<Date> today) {
  return statusOfRun(err,
                     [&] { return run(options, workDir, out, err, today ? *today : localDate()); });
}

}  // namespace ph
