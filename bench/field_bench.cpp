// The exact field point by point, as a map of it costs: ierfc over the
// arguments a map meets, and a map of 1000 depths by 1000 times of a steel
// (0 to 1 mm, 0 to 20 or 30 ms of a 5 ms pulse: the argument; the last sixth
// of the longer one lies where the rise comes from the late series) by
// HalfSpace::rise at each point and by RiseAtMoment, which works out each
// time's share once.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "physics/exact_solution.h"

namespace ph::exact {
namespace {

// Argument: the upper end of the arguments, in quarters (0 to it, uniform).
void BM_Ierfc(benchmark::State& state) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> uniform(0.0, static_cast<double>(state.range(0)) / 4);
  std::vector<double> x(4096);
  for (double& v : x) v = uniform(random);
  for (auto _ : state) {
    double sum = 0;
    for (const double v : x) sum += ierfc(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * x.size()));
}
BENCHMARK(BM_Ierfc)->Arg(4)->Arg(12)->Arg(24)->Arg(40);

struct Map {
  HalfSpace field{49.8 / (7850.0 * 480.0), 49.8, 2.0e8, 5.0e-3, 20.0};
  std::vector<double> depths, times;
  explicit Map(std::int64_t endMs) {
    for (int i = 0; i < 1000; ++i) depths.push_back(1.0e-3 * i / 999);
    for (int j = 1; j <= 1000; ++j) times.push_back(1.0e-3 * static_cast<double>(endMs) * j / 1000);
  }
};

void BM_MapByRise(benchmark::State& state) {
  const Map m(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (const double z : m.depths) {
      for (const double t : m.times) sum += m.field.rise(z, m.field.at(t));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000000));
}
BENCHMARK(BM_MapByRise)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_MapByRiseAtMoment(benchmark::State& state) {
  const Map m(state.range(0));
  for (auto _ : state) {
    std::vector<RiseAtMoment> moments;
    moments.reserve(m.times.size());
    for (const double t : m.times) moments.emplace_back(m.field, m.field.at(t));
    double sum = 0;
    for (const double z : m.depths) {
      for (const RiseAtMoment& at : moments) sum += at.rise(z);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 1000000));
}
BENCHMARK(BM_MapByRiseAtMoment)->Arg(20)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph::exact
