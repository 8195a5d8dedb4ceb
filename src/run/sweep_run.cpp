/*
 * Runs every row of a table of cases on a pool of threads and writes the results as one CSV or
 * JSON, with refusals and a summary beside them. A row is run like a single case, or solved and
 * then run, and whatever goes wrong in it is kept in its own record so that the other rows carry
 * on. The workers share only the counters and the row array, where each fills the places it drew;
 * the files are written after all have been joined.
 */
#include "run/sweep_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "base/run_ended.h"
#include "input/data_inp.h"
#include "outputs/csv_export.h"
#include "outputs/json_export.h"
#include "outputs/output_file.h"
#include "outputs/run_figures_of.h"
#include "outputs/summary.h"
#include "run/batch_run.h"
#include "run/progress.h"
#include "run/run.h"
#include "run/run_outputs.h"
#include "run/solve_run.h"
#include "texts/catalogue.h"

namespace ph {
namespace {

// A run's one line as a row's reason: its own, without the program's name.
std::string withoutProgramName(std::string line) {
  // The prefix is 11 characters long and is removed only at the start, because runSweep puts its
  // own prefix with the file and line before the reason.
  if (line.rfind("pulseheat: ", 0) == 0) line.erase(0, 11);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

SweepRowFigures rowFigures(const SweepRow& row, Language language) {
  SweepRowFigures f;
  f.line = row.line;
  f.cells = row.cells;
  if (row.refusal) {
    f.refusal = row.refusal;
    return f;
  }
  // Without a report path, run() can also answer a row whose surface stays below the first level.
  RunSettings settings;  // no report
  settings.language = language;
  // Rows run on worker threads, where an exception that escaped would terminate the program, so it
  // is turned into the row's refusal here.
  try {
    if (row.solve) {
      const SolveMode& m = *row.solve;
      // Set before the solver runs, so that a refused row still shows what it was asked to find.
      f.solve = SweepSolveFigures{m.pulseMs.has_value(), m.targetDepthMm, m.targetThreshold, std::nullopt};
      const solver::SolveRequest request = solveRequest(row.options, m);
      const solver::SolveResult r = *run(SolveJob{request}, settings).solution;
      f.solve->result = r;
      if (r.status != solver::SolveStatus::Solved || !r.solved) {
        f.refusal = withoutProgramName(infeasibleText(request, r, language));
        return f;
      }
      if (const auto outside = foundOutsideRange(m, r, language)) {
        f.refusal = withoutProgramName(*outside);
        return f;
      }
      f.figures = run(caseJob(row.options, *r.solved), settings).figures;
    } else {
      f.figures = run(caseJob(row.options, row.options.theCase), settings).figures;
    }
  } catch (const RunEnded& e) {
    f.refusal = e.message();
    f.figures.reset();
  } catch (const std::exception& e) {
    f.refusal = std::string("internal error: ") + e.what();
    // Marks a failure that is not the input's fault; runSweep gives it a different exit status
    // from a refusal.
    f.internalFault = true;
    f.figures.reset();
  }
  return f;
}

}  // namespace

SweepFigures sweepFigures(const SweepMode& mode, Language language, unsigned threads,
                          const std::function<void(std::size_t)>& finished) {
  SweepFigures s;
  s.program = programInfo();
  s.file = mode.file;
  s.columns = mode.columns;
  s.solve = mode.solve;
  // Sized before the threads start: the workers write to elements by index, and the vector must
  // not move under them.
  s.rows.resize(mode.rows.size());
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // No more threads than rows: 16 threads for 5 rows become 5.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, mode.rows.size()));
  // Each worker takes the next row; every row's figures land in its own
  // place, so the order is the file's whatever the timing.
  std::atomic<std::size_t> next{0}, done{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < mode.rows.size(); i = next++) {
      s.rows[i] = rowFigures(mode.rows[i], language);
      const std::size_t count = ++done;
      // Called on the worker that finished the row, so the callback may be entered by several
      // threads at once and may see 8 before 7.
      if (finished) finished(count);
    }
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 4 threads means 3 in the pool.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return s;
}

int runSweep(const Options& o, const SweepMode& m, const std::filesystem::path& workDir, std::ostream& out,
             std::ostream& err, bool progress) {
  return statusOfRun(err, [&] {
    const Language language = runLanguage(o.language, workDir);
    // Rows of a real material or a solve take their time: a long sweep
    // shows it is alive, as a long window does.
    ProgressLine line(err, progress, language);
    line.step(std::string(texts::progress::kComputingSweep.of(language)), m.rows.size(),
              std::string(texts::progress::kCases.of(language)));
    const SweepFigures sweep =
        sweepFigures(m, language, m.threads.value_or(0), [&line](std::size_t done) { line.advance(done); });
    // The progress line shares `err` with the refusals below, so it is cleared first.
    line.clear();
    // The CSV is the sweep's answer: on standard output unless a file or
    // only the JSON is asked for.
    const std::optional<std::string> csv = o.csvFile ? o.csvFile : o.jsonFile ? std::nullopt
                                                                                : std::optional<std::string>("-");
    const bool standardOutput = csv == "-" || o.jsonFile == "-";
    int status = exitCode(ExitStatus::kEnd);
    if (csv) tryOutput(status, err, [&] { writeOutput(*csv, sweepCsvText(sweep), out); });
    if (o.jsonFile) tryOutput(status, err, [&] { writeOutput(*o.jsonFile, sweepJsonText(sweep), out); });
    bool fault = false;
    for (const SweepRowFigures& r : sweep.rows) {
      if (r.refusal) err << "pulseheat: --cases: " << sweep.file << ":" << r.line << ": " << *r.refusal << "\n";
      fault = fault || r.internalFault;
    }
    (standardOutput ? err : out) << sweepSummaryText(sweep, language) << std::flush;
    // A failed write outranks an internal fault, and a fault outranks a refusal: a table with one
    // of each of the last two ends with 70, not 64.
    if (status != exitCode(ExitStatus::kEnd)) return status;
    if (fault) return exitCode(ExitStatus::kInternal);
    return sweep.refused() ? exitCode(ExitStatus::kUsage) : exitCode(ExitStatus::kEnd);
  });
}

}  // namespace ph
