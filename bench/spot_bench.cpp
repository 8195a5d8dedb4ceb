// The field under a finite spot: one evaluation of each kind (rise, rate
// and gradient at one moment), and one case's worth of searches over 16
// depths (the peak, its crossings of a level ladder, the extreme rates and
// the steepest gradient), stationary and scanning.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "physics/beam.h"
#include "physics/history_search.h"
#include "physics/spot_field.h"

namespace ph::physics {
namespace {

constexpr double kK = 49.8;
constexpr double kA = 49.8 / (7850.0 * 480.0);  // C45

Beam beamOf(int kind) {
  const double P = 250, A = 0.6;  // the surface at about 1500 °C
  const PowerHistory pulse = PowerHistory::rectangle(5e-3);
  switch (kind) {
    case 0: return Beam::stationary(P, A, Spot::disc(1e-3), pulse);
    case 1: return Beam::stationary(P, A, Spot::gaussian(1e-3), pulse);
    case 2: return Beam::stationary(P, A, Spot::rectangle(2e-3, 1e-3), pulse);
    case 3: return Beam::stationary(P, A, Spot::disc(1e-3), pulse, 0.3e-3);
    case 4: return Beam::scanning(P, A, Spot::gaussian(1e-3), 0.02);
    case 5: return Beam::scanning(P, A, Spot::rectangle(2e-3, 1e-3), 0.02);
    case 6: return Beam::scanning(P, A, Spot::disc(1e-3), 0.02);
    case 7: return Beam::stationary(P, A, Spot::gaussian(1e-3), pulse, 0.3e-3);
    case 8: return Beam::scanning(P, A, Spot::gaussian(1e-3), 0.02, 0.3e-3);
  }
  return {};
}

const char* nameOf(int kind) {
  static const char* names[] = {"disc axis",       "gaussian axis",     "rectangle centre",
                                "disc off axis",   "scanned gaussian",  "scanned rectangle",
                                "scanned disc",    "gaussian off axis", "scanned gaussian off line"};
  return names[kind];
}

void BM_SpotEvaluation(benchmark::State& state) {
  const Beam beam = beamOf(static_cast<int>(state.range(0)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
  const SpotField field(beam, kA, kK, 0.2e-3);
  const std::vector<double> times = beam.isScanning() ? std::vector<double>{-10e-3, 0, 10e-3, 40e-3}
                                                      : std::vector<double>{1e-3, 5e-3, 8e-3, 40e-3};
  for (auto _ : state) {
    for (const double t : times) {
      benchmark::DoNotOptimize(field.sample(t));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(times.size()));
}
BENCHMARK(BM_SpotEvaluation)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// One case's searches: at each of 16 depths (the surface, 0.01 µm, then
// to 0.33 mm) the history searches' peak, per-pulse figures, extreme rates
// and steepest gradient, and the crossings of the level ladder from 200 °C
// in steps of 100 K (C45 from 20 °C), as the per-depth table asks.
void BM_SpotCase(benchmark::State& state) {
  const Beam beam = beamOf(static_cast<int>(state.range(0)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
  std::vector<SpotField> fields;
  for (int j = 0; j < 16; ++j) fields.emplace_back(beam, kA, kK, j == 0 ? 0.0 : j == 1 ? 1e-8 : (j - 1) * 0.33e-3 / 14);
  std::vector<double> levels;
  for (double level = 200; level < 3000; level += 100) levels.push_back(level - 20);
  double surfacePeak = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < fields.size(); ++j) {
      const HistoryPoint p = searchField(fields[j], j == 0, levels);
      if (j == 0) surfacePeak = p.peak.rise + 20;
      benchmark::DoNotOptimize(p);
    }
  }
  state.counters["surface_C"] = surfacePeak;
}
BENCHMARK(BM_SpotCase)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph::physics
