// Every figure of 16 depths (peaks, each pulse's peak and the temperature
// before it, every crossing of the level ladder with the time above, the
// extreme rates and the steepest gradient) for a power history: one pulse
// by the single pulse's moment equations and by the history's searches, a
// 10-pulse train, 1000 pulses of 1 ms every 10 ms, and a plate against the
// half-space. C45 steel; the pulse of 5 ms heats the surface to 1350 °C.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "physics/exact_solution.h"
#include "physics/history_search.h"

namespace ph::physics {
namespace {

constexpr double kK = 49.8, kA = 49.8 / (7850.0 * 480.0), kAmbient = 20;
constexpr double kPulse = 5e-3;
const double kFlux = 1330 * kK / (2 * std::sqrt(kA * kPulse / std::numbers::pi));

// The default layout: the surface, 0.01 µm, then 14 depths to 0.33 mm.
std::vector<double> depths() {
  std::vector<double> z{0, 1e-8};
  for (int j = 3; j <= 16; ++j) z.push_back((j - 2) * 0.33e-3 / 14);
  return z;
}

// The ladder from 200 °C in steps of 100 K (those above a point's peak are skipped).
std::vector<double> ladder() {
  std::vector<double> rises;
  for (double level = 200; level < 10000; level += 100) rises.push_back(level - kAmbient);
  return rises;
}

void BM_OnePulseByItsMomentEquations(benchmark::State& state) {
  const exact::HalfSpace h(kA, kK, kFlux, kPulse, kAmbient);
  for (auto _ : state)
    for (const double z : depths()) benchmark::DoNotOptimize(exact::pointAt(h, 200, 100, z));
}
BENCHMARK(BM_OnePulseByItsMomentEquations)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, const PowerHistory& history, double flux, double thickness) {
  const std::vector<double> rises = ladder();
  for (auto _ : state) {
    for (const double z : depths()) {
      const DepthKernel kernel =
          thickness > 0 ? DepthKernel::plate(kA, kK, thickness, z) : DepthKernel::halfSpace(kA, kK, z);
      const HistoryField field(kernel, history, flux);
      benchmark::DoNotOptimize(searchHistory(field, rises));
    }
  }
}

void BM_OnePulseByTheHistorySearches(benchmark::State& state) {
  run(state, PowerHistory::rectangle(kPulse), kFlux, 0);
}
BENCHMARK(BM_OnePulseByTheHistorySearches)->Unit(benchmark::kMillisecond);

void BM_TenPulsesAtTenHertz(benchmark::State& state) {
  run(state, PowerHistory::rectangle(kPulse).train(10, 0.1), kFlux, 0);
}
BENCHMARK(BM_TenPulsesAtTenHertz)->Unit(benchmark::kMillisecond);

// The surface about 1100 °C at the end.
void BM_ThousandPulsesOf1msEvery10ms(benchmark::State& state) {
  run(state, PowerHistory::rectangle(1e-3).train(1000, 1e-2), 3839e4, 0);
}
BENCHMARK(BM_ThousandPulsesOf1msEvery10ms)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OnePulseOnA1mmPlate(benchmark::State& state) { run(state, PowerHistory::rectangle(kPulse), kFlux, 1e-3); }
BENCHMARK(BM_OnePulseOnA1mmPlate)->Unit(benchmark::kMillisecond);

void BM_TenPulsesOnA1mmPlate(benchmark::State& state) {
  run(state, PowerHistory::rectangle(kPulse).train(10, 0.1), kFlux, 1e-3);
}
BENCHMARK(BM_TenPulsesOnA1mmPlate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph::physics
