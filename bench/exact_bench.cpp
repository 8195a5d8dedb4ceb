// The exact answers and the inverse problems: one point, the answers of a
// case, one solve of either kind (also as --solve asks it, with the found
// case's answers), and a 100 x 100 process window on one thread, a few and
// every core (the speed-up is the ratio of the wall times).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "input/command_line.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/solver.h"
#include "run/batch_run.h"
#include "run/solve_run.h"
#include "run/window_run.h"
#include "support/cases.h"
#include "support/command_line.h"

namespace ph {
namespace {

using support::builtInPhysical;

Case steel() {
  Case c = support::c45Hardening();
  c.pulseMs = 20;
  return c;
}

void BM_ExactPointsOfTheBuiltInLayout(benchmark::State& state) {
  const Case c = builtInPhysical();
  const std::vector<double> depths = exact::pointDepths(c);
  for (auto _ : state) {
    for (const double z : depths) benchmark::DoNotOptimize(exact::pointAt(c, z));
  }
}
BENCHMARK(BM_ExactPointsOfTheBuiltInLayout)->Unit(benchmark::kMicrosecond);

void BM_AnswersOfASteelCase(benchmark::State& state) {
  const Case c = steel();
  for (auto _ : state) benchmark::DoNotOptimize(answers::answer(c));
}
BENCHMARK(BM_AnswersOfASteelCase)->Unit(benchmark::kMicrosecond);

void BM_SolveForThePowerDensity(benchmark::State& state) {
  const solver::SolveRequest q{steel(), 0.3, 780, 20.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  for (auto _ : state) benchmark::DoNotOptimize(solver::solve(q));
}
BENCHMARK(BM_SolveForThePowerDensity)->Unit(benchmark::kMicrosecond);

void BM_SolveForThePulse(benchmark::State& state) {
  const solver::SolveRequest q{steel(), 0.3, 780, std::nullopt, 1e4, std::nullopt, std::nullopt, std::nullopt};
  for (auto _ : state) benchmark::DoNotOptimize(solver::solve(q));
}
BENCHMARK(BM_SolveForThePulse)->Unit(benchmark::kMicrosecond);

CommandLine commandLine(std::vector<std::string> words) {
  return support::parseWords(std::move(words));
}
const SolveMode& solveMode(const CommandLine& c) {
  return std::get<SolveMode>(c.mode);
}

// What --solve calculates for the README's example before it runs the found
// case: the request from the options, the solve and its forward check, and
// the found case's answers at its points (the summary's and the JSON's).
void BM_SolveFromTheCommandLine(benchmark::State& state) {
  const CommandLine o =
      commandLine({"--material", "42crmo4", "--solve", "--pulse", "20", "--target-depth", "0.3"});
  for (auto _ : state) {
    const solver::SolveResult r = solver::solve(solveRequest(o.options, solveMode(o)));
    benchmark::DoNotOptimize(answers::answer(*r.solved));
  }
}
BENCHMARK(BM_SolveFromTheCommandLine)->Unit(benchmark::kMicrosecond);

void BM_SolveForThePulseFromTheCommandLine(benchmark::State& state) {
  const CommandLine o = commandLine(
      {"--material", "42crmo4", "--solve", "--power-density", "5000", "--target-depth", "0.3"});
  for (auto _ : state) {
    const solver::SolveResult r = solver::solve(solveRequest(o.options, solveMode(o)));
    benchmark::DoNotOptimize(answers::answer(*r.solved));
  }
}
BENCHMARK(BM_SolveForThePulseFromTheCommandLine)->Unit(benchmark::kMicrosecond);

// The whole --solve run but the process: the solve, then the found case
// calculated point by point with its report written to a file in a fresh
// folder, its answers and the summary (into memory).
void BM_WholeSolveRun(benchmark::State& state) {
  const CommandLine o =
      commandLine({"--material", "42crmo4", "--solve", "--pulse", "20", "--target-depth", "0.3"});
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pulseheat-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (runSolve(o.options, solveMode(o), dir, out, err, Date{2026, 12, 31}) != 0)
      state.SkipWithError("the solve failed");
    benchmark::DoNotOptimize(out.str().data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeSolveRun)->Unit(benchmark::kMicrosecond);

// The found case of BM_WholeSolveRun given as an entered case to --batch:
// the difference of the two is what --solve adds.
void BM_BatchRunOfTheFoundCase(benchmark::State& state) {
  const CommandLine s = commandLine({"--material", "42crmo4", "--solve", "--pulse", "20", "--target-depth", "0.3"});
  Options o = s.options;
  o.theCase = *solver::solve(solveRequest(s.options, solveMode(s))).solved;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pulseheat-bench-batch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    std::ostringstream out, err;
    if (runBatch(o, dir, out, err, Date{2026, 12, 31}) != 0) state.SkipWithError("the batch run failed");
    benchmark::DoNotOptimize(out.str().data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BatchRunOfTheFoundCase)->Unit(benchmark::kMicrosecond);

// The README's window at 100 x 100 from the command line, as the program
// computes it (every threshold of the preset per cell); argument: threads,
// 0 for every core. Wall time: the speed-up is the ratio of two rows.
void BM_CommandLineWindow100x100(benchmark::State& state) {
  const CommandLine o = commandLine({"--material", "42crmo4", "--window-pulse", "0.1:1000:100",
                                 "--window-power-density", "1e3:1e6:100"});
  const solver::WindowRequest q = windowRequest(o.options, std::get<WindowMode>(o.mode), static_cast<unsigned>(state.range(0)));
  unsigned used = 0;
  for (auto _ : state) {
    const solver::Window w = solver::window(q);
    used = w.threadsUsed;
    benchmark::DoNotOptimize(w.cells.data());
  }
  state.counters["threads"] = used;
  state.counters["cells/s"] =
      benchmark::Counter(1e4 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandLineWindow100x100)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Argument: the number of threads, 0 for every core. The depth alone, then
// the hardening criterion with the steel's critical cooling rate (a root in
// depth in every cell the cooling limits).
void BM_Window100x100(benchmark::State& state) {
  solver::WindowRequest q{steel(), 0.1, 1000, 100, 1e3, 1e6, 100, 780, std::nullopt,
                          static_cast<unsigned>(state.range(0)), std::nullopt, std::nullopt};
  if (state.range(1)) q.criticalRateKs = steel().criticalCoolingRate;
  unsigned used = 0;
  for (auto _ : state) {
    const solver::Window w = solver::window(q);
    used = w.threadsUsed;
    benchmark::DoNotOptimize(w.cells.data());
  }
  state.counters["threads"] = used;
  state.counters["cells/s"] = benchmark::Counter(1e4 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Window100x100)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph
