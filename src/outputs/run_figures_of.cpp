#include "outputs/run_figures_of.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "outputs/cycle_samples.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"

namespace ph {
namespace {

// A float of the calculation as the double it is, not its shortest text.
double wide(Real x) {
  return static_cast<double>(x);
}

// Row i of a point's table (1-based) from the state.
struct Row {
  double t, T, v, g;
};
Row row(const CalcState& s, Integer i) {
  return {wide(s.t(i)), wide(s.T(i)), wide(s.v(i)), wide(s.g(i))};
}

PointFigures pointFigures(const CalcState& s, const std::vector<double>& levels) {
  PointFigures p;
  p.j = s.j;
  p.depthMm = wide(s.zj) * 1.0e3;
  p.maxTemperatureC = wide(s.u3);
  p.timeOfMaxMs = wide(s.t3);
  if (s.j > 1) {
    p.maxHeatingRate = Extreme{wide(s.v2), wide(s.t2), wide(s.u2)};
    p.maxCoolingRate = Extreme{wide(s.v4), wide(s.t4), wide(s.u4)};
    p.steepestGradient = Extreme{wide(s.g5), wide(s.t5), wide(s.u5)};
  }
  // Rows 1 ... i0-1 pass the levels upwards, row i0 is the peak, and row
  // 2·i0 - i passes level i downwards.
  const Integer ownLevels = std::max(s.i0 - 1, 0);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    LevelCrossingFigures c;
    c.levelC = levels[k];
    const auto i = static_cast<Integer>(k + 1);
    if (i <= ownLevels) {
      const Row up = row(s, i);
      const Row down = row(s, 2 * s.i0 - i);
      c.heatingTimeMs = up.t;
      c.coolingTimeMs = down.t;
      c.heatingRateKs = up.v;
      c.coolingRateKs = down.v;
      c.heatingGradientKm = up.g;
      c.coolingGradientKm = down.g;
      // The report rounds this difference once more; here it is exact.
      c.timeAboveMs = down.t - up.t;
    }
    p.crossings.push_back(c);
  }
  return p;
}

// The built-in set forms its power density from Tmax as if it were the rise
// of the surface: q0 = Tmax·sqrt(G·c·k·pi/to)/2, with c·k held as 8350. Its
// depth points are the field of that flux, whose surface rises by Tmax, not
// Tmax - To; the answers and curves are of the same field.
Case computedCase(const Case& c) {
  if (!c.builtIn) return c;
  Case physical = c;
  const double tmax = Case::kDefaultSurfaceMax;
  physical.powerDensity =
      tmax * std::sqrt(c.density * 8350.0 * std::numbers::pi / c.pulseSeconds()) / 2.0 * 1.0e-4;
  physical.surfaceMax.reset();
  return physical;
}

}  // namespace

RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language) {
  RunFigures f;
  f.program.version = PULSEHEAT_VERSION;
  f.inputCase = computedCase(c);

  std::vector<double> levels;
  for (const CalcState& s : points) {
    if (s.i0 - 1 > static_cast<Integer>(levels.size())) {
      levels.clear();
      for (Integer i = 1; i <= s.i0 - 1; ++i) levels.push_back(wide(s.T(i)));
    }
  }
  std::vector<double> depthsMm;
  for (const CalcState& s : points) {
    f.points.push_back(pointFigures(s, levels));
    depthsMm.push_back(f.points.back().depthMm);
  }

  const answers::Answers a = answers::answer(f.inputCase, depthsMm);
  for (const answers::ThresholdAnswer& t : a.thresholds) {
    ThresholdFigures out;
    out.name = t.name;
    out.celsius = t.celsius;
    out.depthReachedMm = t.depthMm;
    for (const answers::ThresholdAtPoint& x : t.points) {
      out.points.push_back({x.heatingMs, x.coolingMs, x.aboveMs, x.coolingRateKs});
    }
    f.answers.thresholds.push_back(std::move(out));
  }
  for (const answers::CoolingTimeAtPoint& x : a.coolingTimes) f.answers.t85Ms.push_back(x.t85Ms);
  if (a.criticalCoolingRateKs) {
    f.answers.criticalCooling = CriticalCooling{*a.criticalCoolingRateKs, a.criticalRateDepthMm};
  }
  if (a.melting) {
    f.answers.melting = Melting{a.melting->meltingC, a.melting->melts, a.melting->meltedDepthMm};
  }
  for (const answers::Warning& w : a.warnings) {
    f.warnings.push_back(language == kRussian ? w.russian() : w.english());
  }
  return f;
}

WindowFigures windowFiguresOf(const solver::Window& w, const std::string& targetName) {
  WindowFigures f;
  f.pulsesMs = w.pulsesMs;
  f.powerDensitiesWcm2 = w.powerDensities;
  for (std::size_t k = 0; k < w.thresholdNames.size(); ++k) {
    f.thresholds.push_back({w.thresholdNames[k], w.thresholdC[k]});
    if (w.thresholdNames[k] == targetName) f.hardening = k;
  }
  f.targetCelsius = w.targetCelsius;
  f.surfaceLimitC = w.surfaceLimitC.value_or(0);
  f.cells.reserve(w.cells.size());
  for (const solver::WindowCell& c : w.cells) {
    f.cells.push_back({c.pulseMs, c.powerDensity, c.surfacePeakC, c.melts, c.thresholdDepthMm,
                       c.t85AtHardenedMs, c.hardenedDepthMm});
  }
  return f;
}

void addPlotCurves(RunFigures& f) {
  const Case& c = f.inputCase;
  const exact::HalfSpace h(c);
  f.cycles = sampleCycles(f.points, c.pulseMs, c.ambient,
                          [&h](double zM, double tS) { return h.rise(zM, h.at(tS)); });
  // Dense enough that the curve is smooth and the depth each threshold
  // reaches lies on it to the width of a line.
  constexpr int kDepths = 201;
  f.peakProfile = {};
  for (int i = 0; i < kDepths; ++i) {
    const double mm = c.depthMm * i / (kDepths - 1);
    f.peakProfile.depthMm.push_back(mm);
    f.peakProfile.peakC.push_back(c.ambient + h.peakRise(mm * 1.0e-3));
  }
}

}  // namespace ph
