// The whole calculation of the built-in parameter set, 16 points with their
// report sections and the progress chart, in Compute mode on the in-memory
// platform (its pauses only counted), data.out written to a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/calculation.h"
#include "model/searches.h"
#include "model/solution.h"
#include "terminal/calculation_run.h"
#include "terminal/colours.h"
#include "terminal/run_mode.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

void BM_WholeCalculation(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pulseheat-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    TestPlatform p;
    Run r(p, dir);
    storeColourTable(r.screen.uiState);
    r.calcState = builtInCalculation(kEnglish);
    r.report.open(dir / "data.out");
    runCalculation(r.screen, r.report, kCompute, r.calcState);
    r.report.close();
    benchmark::DoNotOptimize(r.calcState.u3);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeCalculation)->Unit(benchmark::kMillisecond);

// One golden-section search for the maximum temperature of a depth point.
void BM_GoldmaxTemperature(benchmark::State& state) {
  const Tfun f{1.2f};
  for (auto _ : state) benchmark::DoNotOptimize(goldmax(f, 0.0f, 120.0f, 1.0e-4f));
}
BENCHMARK(BM_GoldmaxTemperature);

}  // namespace
}  // namespace ph
