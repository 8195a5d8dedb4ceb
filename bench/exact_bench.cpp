// The exact answers and the inverse problems: one point, the answers of a
// case, one solve of either kind, and a 100 x 100 process window on one
// thread and on every core (the speed-up is the ratio of the two wall
// times).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "answers/answers.h"
#include "model/exact_solution.h"
#include "solver/solver.h"
#include "support/cases.h"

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
  const solver::SolveRequest q{steel(), 0.3, 780, 20.0, std::nullopt, std::nullopt};
  for (auto _ : state) benchmark::DoNotOptimize(solver::solve(q));
}
BENCHMARK(BM_SolveForThePowerDensity)->Unit(benchmark::kMicrosecond);

void BM_SolveForThePulse(benchmark::State& state) {
  const solver::SolveRequest q{steel(), 0.3, 780, std::nullopt, 1e4, std::nullopt};
  for (auto _ : state) benchmark::DoNotOptimize(solver::solve(q));
}
BENCHMARK(BM_SolveForThePulse)->Unit(benchmark::kMicrosecond);

// Argument: the number of threads, 0 for every core.
void BM_Window100x100(benchmark::State& state) {
  solver::WindowRequest q{steel(), 0.1, 1000, 100, 1e3, 1e6, 100, 780, std::nullopt,
                          static_cast<unsigned>(state.range(0))};
  unsigned used = 0;
  for (auto _ : state) {
    const solver::Window w = solver::window(q);
    used = w.threadsUsed;
    benchmark::DoNotOptimize(w.cells.data());
  }
  state.counters["threads"] = used;
  state.counters["cells/s"] = benchmark::Counter(1e4 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Window100x100)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph
