// The field under a finite spot: one evaluation of each kind (rise, rate
// and gradient at one moment), and one case's worth of searches over 16
// depths (the peak, its crossings of a level ladder, the extreme rates and
// the steepest gradient), stationary and scanning.
#include <benchmark/benchmark.h>

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <vector>

#include "physics/beam.h"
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
      benchmark::DoNotOptimize(field.rise(t));
      benchmark::DoNotOptimize(field.rate(t));
      benchmark::DoNotOptimize(field.gradient(t));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(times.size()));
}
BENCHMARK(BM_SpotEvaluation)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// What the answers of one point ask of its field, by plain bracketing
// searches: the peak from a coarse scan refined by Brent's minimiser, each
// level's heating and cooling crossing by TOMS 748 on the rise, the
// extreme rates and the steepest gradient by Brent again.
struct PointCount {
  double peak = 0;
  int evaluations = 0;
};

PointCount searchPoint(const PointField& f, double ambient, double firstLevel, double step) {
  PointCount out;
  const double t0 = f.first(), t1 = f.last();
  const int scan = 24;
  std::vector<double> ts(scan + 1);
  for (int i = 0; i <= scan; ++i) ts[i] = t0 + (t1 - t0) * i / scan;
  auto rise = [&](double t) {
    ++out.evaluations;
    return f.rise(t);
  };
  auto rate = [&](double t) {
    ++out.evaluations;
    return f.rate(t);
  };
  int best = 0;
  std::vector<double> rises(scan + 1);
  for (int i = 0; i <= scan; ++i) {
    rises[i] = rise(ts[i]);
    if (rises[i] > rises[best]) best = i;
  }
  const double lo = ts[std::max(0, best - 1)], hi = ts[std::min(scan, best + 1)];
  const auto peak = boost::math::tools::brent_find_minima([&](double t) { return -rise(t); }, lo, hi, 40);
  out.peak = -peak.second;
  const double peakTime = peak.first;
  boost::math::tools::eps_tolerance<double> tol(40);
  for (double level = firstLevel - ambient; level < out.peak; level += step) {
    std::uintmax_t it = 60;
    boost::math::tools::toms748_solve([&](double t) { return rise(t) - level; }, t0, peakTime, tol, it);
    double after = t1, stride = t1 - t0;
    while (rise(after) > level) {
      after += stride;
      stride *= 2;
    }
    it = 60;
    boost::math::tools::toms748_solve([&](double t) { return rise(t) - level; }, peakTime, after, tol, it);
  }
  boost::math::tools::brent_find_minima([&](double t) { return -rate(t); }, t0, peakTime, 40);
  boost::math::tools::brent_find_minima([&](double t) { return rate(t); }, peakTime, t1, 40);
  boost::math::tools::brent_find_minima(
      [&](double t) {
        ++out.evaluations;
        return f.gradient(t);
      },
      t0, t1, 40);
  return out;
}

void BM_SpotCase(benchmark::State& state) {
  const Beam beam = beamOf(static_cast<int>(state.range(0)));
  state.SetLabel(nameOf(static_cast<int>(state.range(0))));
  std::vector<SpotField> fields;
  for (int j = 0; j < 16; ++j) fields.emplace_back(beam, kA, kK, j == 0 ? 0.0 : j == 1 ? 1e-8 : (j - 1) * 0.33e-3 / 14);
  int evaluations = 0;
  for (auto _ : state) {
    evaluations = 0;
    for (const auto& f : fields) evaluations += searchPoint(f, 20, 200, 100).evaluations;
  }
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_SpotCase)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph::physics
