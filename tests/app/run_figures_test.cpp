// The record of a run built from a calculation's points: the table rows
// mapped to levels, the figures that do not exist left empty, the answers
// beside them, and for the built-in case the same figures as the report and
// the exact field.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "input/case_input.h"
#include "outputs/run_figures_of.h"
#include "physics/exact_solution.h"
#include "report/case_calculation.h"

namespace ph {
namespace {

// A point's state with its table given row by row as {t, T, v, g}.
CalcState point(Integer j, Real zj, Integer i0, std::initializer_list<std::array<Real, 4>> rows) {
  CalcState s{};
  s.j = j;
  s.zj = zj;
  s.i0 = i0;
  s.nrow = static_cast<Integer>(rows.size());
  Integer i = 1;
  for (const auto& r : rows) {
    s.t(i) = r[0];
    s.T(i) = r[1];
    s.v(i) = r[2];
    s.g(i) = r[3];
    ++i;
  }
  s.u3 = s.T(i0);
  s.t3 = s.t(i0);
  s.v2 = 3.5e6f, s.t2 = 0.25f, s.u2 = 310.5f;
  s.v4 = -1.25e5f, s.t4 = 1.75f, s.u4 = 420.25f;
  s.g5 = -9.0e6f, s.t5 = 0.5f, s.u5 = 250.75f;
  return s;
}

TEST(RunFiguresOf, RowsBecomeLevelsWithEmptyFiguresWhereAPointHasNone) {
  // The surface passes two levels, the next point one, the last none.
  const std::vector<CalcState> points = {
      point(1, 0.0f, 3,
            {{0.1f, 200, 5e6f, -2e7f},
             {0.3f, 300, 3e6f, -2e7f},
             {1.0f, 400, 1e6f, -2e7f},
             {2.5f, 300, -2e5f, 0},
             {7.0f, 200, -5e4f, 0}}),
      point(2, 0.1e-3f, 2, {{0.7f, 200, 2e6f, -4e6f}, {1.3f, 260.5f, 0, -1e6f}, {4.1f, 200, -3e4f, 2e5f}}),
      point(3, 0.2e-3f, 1, {{2.0f, 180.5f, 0, -1e5f}}),
  };
  Case c;
  c.points = 3;
  const RunFigures f = runFiguresOf(c, points, kEnglish);
  ASSERT_EQ(f.points.size(), 3u);

  const PointFigures& s = f.points[0];
  EXPECT_EQ(s.j, 1);
  EXPECT_EQ(s.depthMm, 0.0);
  EXPECT_EQ(s.maxTemperatureC, 400.0);
  EXPECT_EQ(s.timeOfMaxMs, 1.0);
  EXPECT_FALSE(s.maxHeatingRate);
  EXPECT_FALSE(s.maxCoolingRate);
  EXPECT_FALSE(s.steepestGradient);
  ASSERT_EQ(s.crossings.size(), 2u);
  // Level i passes up in row i and down in row 2·i0 - i.
  const struct {
    std::size_t level;
    double levelC, up, down, vUp, vDown, gUp, gDown;
  } rows[] = {{0, 200, 0.1f, 7.0f, 5e6f, -5e4f, -2e7f, 0}, {1, 300, 0.3f, 2.5f, 3e6f, -2e5f, -2e7f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    const LevelCrossingFigures& x = s.crossings[r.level];
    EXPECT_EQ(x.levelC, r.levelC);
    EXPECT_EQ(x.heatingTimeMs, r.up);
    EXPECT_EQ(x.coolingTimeMs, r.down);
    EXPECT_EQ(x.heatingRateKs, r.vUp);
    EXPECT_EQ(x.coolingRateKs, r.vDown);
    EXPECT_EQ(x.heatingGradientKm, r.gUp);
    EXPECT_EQ(x.coolingGradientKm, r.gDown);
    EXPECT_EQ(x.timeAboveMs, r.down - r.up);
  }

  // The floats as the doubles they are: 0.1 mm stored in single precision
  // is not 0.1.
  const PointFigures& m = f.points[1];
  EXPECT_EQ(m.depthMm, static_cast<double>(0.1e-3f) * 1e3);
  EXPECT_NE(m.depthMm, 0.1);
  EXPECT_EQ(m.maxTemperatureC, 260.5);
  ASSERT_TRUE(m.maxHeatingRate && m.maxCoolingRate && m.steepestGradient);
  EXPECT_EQ(m.maxHeatingRate->value, 3.5e6);
  EXPECT_EQ(m.maxHeatingRate->timeMs, 0.25);
  EXPECT_EQ(m.maxHeatingRate->temperatureC, 310.5);
  EXPECT_EQ(m.maxCoolingRate->value, -1.25e5);
  EXPECT_EQ(m.maxCoolingRate->temperatureC, 420.25);
  EXPECT_EQ(m.steepestGradient->value, -9.0e6);
  EXPECT_EQ(m.steepestGradient->timeMs, 0.5);
  ASSERT_EQ(m.crossings.size(), 2u);  // the surface's levels
  EXPECT_EQ(m.crossings[0].heatingTimeMs, 0.7f);
  EXPECT_EQ(m.crossings[0].coolingTimeMs, 4.1f);
  EXPECT_EQ(m.crossings[0].timeAboveMs, static_cast<double>(4.1f) - static_cast<double>(0.7f));
  EXPECT_EQ(m.crossings[1].levelC, 300.0);
  for (auto x : {m.crossings[1].heatingTimeMs, m.crossings[1].coolingTimeMs, m.crossings[1].heatingRateKs,
                 m.crossings[1].coolingRateKs, m.crossings[1].heatingGradientKm,
                 m.crossings[1].coolingGradientKm, m.crossings[1].timeAboveMs}) {
    EXPECT_FALSE(x);
  }

  const PointFigures& d = f.points[2];
  ASSERT_EQ(d.crossings.size(), 2u);
  EXPECT_FALSE(d.crossings[0].heatingTimeMs);
  EXPECT_FALSE(d.crossings[0].timeAboveMs);

  // No thresholds asked for, no preset: no threshold answers, no critical
  // cooling, no melting; t8/5 empty where the peak stays below 800 °C.
  EXPECT_TRUE(f.answers.thresholds.empty());
  EXPECT_FALSE(f.answers.hardening);
  EXPECT_FALSE(f.answers.melting);
  ASSERT_EQ(f.answers.t85Ms.size(), 3u);
  EXPECT_EQ(f.program.name, "pulseheat");
  EXPECT_FALSE(f.program.version.empty());
}

RunFigures builtInFigures(Case c, Language language = kEnglish) {
  CalcState s = caseState(c, language);
  return runFiguresOf(c, calculatePoints(c, s, nullptr), language);
}

TEST(RunFiguresOf, BuiltInCaseWithAThresholdAnswersFromTheExactField) {
  Case c;
  c.thresholds = {{"hard", 800}, {"hot", 1500}};
  const RunFigures f = builtInFigures(c);
  ASSERT_EQ(f.points.size(), 16u);
  ASSERT_EQ(f.answers.thresholds.size(), 2u);
  const ThresholdFigures& hard = f.answers.thresholds[0];
  EXPECT_EQ(hard.name, "hard");
  ASSERT_TRUE(hard.depthReachedMm);
  // The root in depth of peak(z) = 800 °C, worked out in 40 digits.
  EXPECT_NEAR(*hard.depthReachedMm, 0.068240226623970959, 0.068240226623970959 * 1e-6);
  ASSERT_EQ(hard.points.size(), 16u);

  // The 800 °C level is on the ladder (200 + 6·100): at every depth point
  // that passes it, the exact answer and the report's single-precision
  // crossing agree to the searches' error. The surface's table comes from
  // closed forms in the rise Tmax - To, which the set's flux (formed from
  // Tmax as the rise) does not give: it stays out of this comparison.
  int passing = 0;
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    SCOPED_TRACE(i);
    const PointFigures& p = f.points[i];
    const ThresholdAtPointFigures& at = hard.points[i];
    const bool passes = p.crossings.size() > 6 && p.crossings[6].heatingTimeMs;
    EXPECT_EQ(passes, at.heatingTimeMs.has_value());
    if (!passes) continue;
    ++passing;
    EXPECT_EQ(p.crossings[6].levelC, 800.0);
    EXPECT_TRUE(f.answers.t85Ms[i]);  // t8/5 exists where the peak passes 800 °C
    if (p.j == 1) continue;
    EXPECT_NEAR(*at.heatingTimeMs, *p.crossings[6].heatingTimeMs, 2e-3 * *at.heatingTimeMs);
    EXPECT_NEAR(*at.coolingTimeMs, *p.crossings[6].coolingTimeMs, 2e-3 * *at.coolingTimeMs);
    EXPECT_NEAR(*at.timeAboveMs, *p.crossings[6].timeAboveMs, 2e-3 * *at.timeAboveMs);
    EXPECT_NEAR(*at.coolingRateKs, *p.crossings[6].coolingRateKs, 2e-3 * std::abs(*at.coolingRateKs));
  }
  // 0 mm, 0.01 µm, 0.0236 mm, 0.0471 mm pass 800 °C; 0.0707 mm does not.
  EXPECT_EQ(passing, 4);
  EXPECT_FALSE(f.answers.t85Ms[4]);

  // The set's flux: the report's q and a surface rising by Tmax.
  EXPECT_NEAR(f.inputCase.flux(), 4.5234048e8, 32.0);  // to the stored float's step
  EXPECT_NEAR(f.inputCase.surfaceMaxCelsius(), 2020.0, 1e-9);
  ASSERT_TRUE(f.answers.thresholds[1].depthReachedMm);
  EXPECT_LT(*f.answers.thresholds[1].depthReachedMm, *hard.depthReachedMm);
}

Case enteredCase(std::initializer_list<std::pair<const char*, double>> values, const char* material = "c45") {
  CaseInput in;
  in.material = Given<std::string>{material, "--material"};
  for (const auto& [key, value] : values) {
    for (const NumberKey& n : numberKeys()) {
      if (std::string(n.key) == key) in.*(n.field) = Given<double>{value, std::string("--") + key};
    }
  }
  return makeCase(in);
}

RunFigures figuresOf(const Case& c) {
  CalcState s = caseState(c, kEnglish);
  return runFiguresOf(c, calculatePoints(c, s, nullptr), kEnglish);
}

// At the surface the field is closed: T - To = R·sqrt(t/to) during the pulse
// and R·(sqrt(t/to) - sqrt(s/to)) after it, R the rise at its end. A rise
// r·R is passed on the way up at t = r²·to and on the way down at
// s = to·(1 - r²)²/(4r²), so it stays above it for
// to·(1 - r²)·(1 + (1 - r²)/(4r²)).
double surfaceMsAbove(const Case& c, double level) {
  const double r = (level - c.ambient) / c.surfaceRise();
  const double q = 1 - r * r;
  return c.pulseMs * q * (1 + q / (4 * r * r));
}

// An entered case's table was filled from its exact field at the entered
// levels: the outputs give those levels, in double, and the field's own time
// above each. A level 0.02 K below the peak shows the difference: the two
// single-precision moments of its crossings, 5 ms apart from the start and
// 1.5e-4 ms from each other, differ by 3e-3 of that.
TEST(RunFiguresOf, AnEnteredCasesLevelsAndTimesAboveAreItsExactFields) {
  const Case c = enteredCase({{"pulse", 5}, {"surface-max", 1400}, {"level-step", 1199.98}});
  const RunFigures f = figuresOf(c);
  const PointFigures& surface = f.points.at(0);
  ASSERT_EQ(surface.crossings.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const LevelCrossingFigures& x = surface.crossings[k];
    EXPECT_EQ(x.levelC, 200 + static_cast<double>(k) * 1199.98);
    ASSERT_TRUE(x.timeAboveMs);
    const double oracle = surfaceMsAbove(f.inputCase, x.levelC);
    EXPECT_NEAR(*x.timeAboveMs, oracle, 1e-9 * oracle);
  }
  EXPECT_NE(f.points[0].crossings[1].levelC, static_cast<double>(static_cast<float>(1399.98)));
  // The single-precision difference, for scale: what the outputs gave before.
  const double single = *surface.crossings[1].coolingTimeMs - *surface.crossings[1].heatingTimeMs;
  EXPECT_GT(std::abs(single / *surface.crossings[1].timeAboveMs - 1), 1e-4);
}

// The golden-section maximum of f over [lo, hi], to the last digits.
template <typename F>
double goldenMax(F f, double lo, double hi) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi;
  for (int i = 0; i < 200 && b - a > 1e-13 * std::abs(b); ++i) {
    const double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (f(x1) < f(x2)) {
      a = x1;
    } else {
      b = x2;
    }
  }
  return f((a + b) / 2);
}

// The calculation stops at the first point whose peak stays below the
// first level (the report's table ends there); the outputs still give every
// point asked for, each one said to cross no level and, past the first,
// not to be in the report. Their peaks and strongest heating are held
// against a golden-section search of the closed form.
TEST(RunFiguresOf, EveryPointAskedForIsGivenAlsoPastTheReportsLast) {
  const Case c =
      enteredCase({{"pulse", 10000}, {"power-density", 300}, {"depth", 100}, {"level-step", 25}}, "tungsten");
  CalcState state = caseState(c, kEnglish);
  const std::vector<CalcState> computed = calculatePoints(c, state, nullptr);
  ASSERT_EQ(computed.size(), 7u);
  const RunFigures f = runFiguresOf(c, computed, kEnglish);
  ASSERT_EQ(f.points.size(), 16u);
  const exact::HalfSpace h(c);
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const PointFigures& p = f.points[i];
    EXPECT_EQ(p.j, static_cast<int>(i) + 1);
    EXPECT_EQ(p.inReport, i < 7);
    EXPECT_EQ(p.crossesLevels, i < 6);
    EXPECT_EQ(p.crossings.size(), f.points[0].crossings.size());
    if (i < 7) continue;
    EXPECT_NEAR(p.depthMm, 100.0 * static_cast<double>(i - 1) / 14, 1e-12);
    EXPECT_LT(p.maxTemperatureC, c.firstLevel);
    EXPECT_LT(p.maxTemperatureC, f.points[i - 1].maxTemperatureC);
    for (const LevelCrossingFigures& x : p.crossings) EXPECT_FALSE(x.heatingTimeMs || x.timeAboveMs);
    const double z = p.depthMm * 1e-3;
    const double lo = std::log(c.pulseSeconds() * 1e-3), hi = std::log(c.pulseSeconds() * 1e3);
    const double peak = c.ambient + goldenMax([&](double x) { return h.rise(z, h.at(std::exp(x))); }, lo, hi);
    EXPECT_NEAR(p.maxTemperatureC, peak, 1e-9 * peak);
    const double heating = goldenMax([&](double x) { return h.rate(z, h.at(std::exp(x))); }, lo, hi);
    ASSERT_TRUE(p.maxHeatingRate && p.maxCoolingRate && p.steepestGradient);
    EXPECT_NEAR(p.maxHeatingRate->value, heating, 1e-7 * heating);
    EXPECT_LT(p.maxCoolingRate->value, 0);
    EXPECT_LT(p.steepestGradient->value, 0);
  }
  EXPECT_EQ(f.answers.t85Ms.size(), 16u);
}

// The built-in set's outputs carry the original method's figures, two of
// them knowingly off (doc/accuracy.md (a) and (b)); the warnings name them
// and their size, which the accuracy check measures independently: the
// surface 20 K low, the 0.01 µm point's rates 97.6 % and 99.75 % low.
TEST(RunFiguresOf, TheBuiltInSetsKnownDeviationsAreNamedWithTheirSize) {
  const RunFigures en = builtInFigures(Case{});
  const auto has = [&](const RunFigures& f, std::initializer_list<const char*> parts) {
    return std::any_of(f.warnings.begin(), f.warnings.end(), [&](const std::string& w) {
      return std::all_of(parts.begin(), parts.end(),
                         [&](const char* p) { return w.find(p) != std::string::npos; });
    });
  };
  EXPECT_TRUE(has(en, {"built-in set", "peaks at 2000 °C", "to 2020 °C", "20 K (1 % of the rise) low"}));
  EXPECT_TRUE(has(en, {"built-in set", "0.01 µm", "1.369e+08 / -1.398e+07 K/s", "97.56 % / 99.75 %",
                       "5.61e+09 / -5.61e+09 K/s"}));
  const RunFigures ru = builtInFigures(Case{}, kRussian);
  EXPECT_TRUE(has(ru, {"встроенный набор", "2020 °C", "на 20 К (1 % подъёма) ниже"}));
  EXPECT_TRUE(has(ru, {"встроенный набор", "0.01 мкм", "97.56 % / 99.75 %"}));
  // An entered case is computed exactly: nothing of the kind.
  const RunFigures entered = figuresOf(enteredCase({{"pulse", 2}}));
  EXPECT_FALSE(has(entered, {"built-in set"}));
}

TEST(RunFiguresOf, WarningsInTheRunsLanguage) {
  Case c;
  c.thresholds = {{"never", 2500}};
  const RunFigures en = builtInFigures(c, kEnglish);
  const RunFigures ru = builtInFigures(c, kRussian);
  ASSERT_FALSE(en.warnings.empty());
  ASSERT_EQ(en.warnings.size(), ru.warnings.size());
  EXPECT_NE(en.warnings.front(), ru.warnings.front());
  EXPECT_NE(en.warnings.front().find("never"), std::string::npos);
  EXPECT_FALSE(en.answers.thresholds[0].depthReachedMm);
}

TEST(RunFiguresOf, PlotCurvesFollowTheExactField) {
  Case c;
  RunFigures f = builtInFigures(c);
  addPlotCurves(f);
  ASSERT_EQ(f.cycles.size(), f.points.size());
  // Each cycle peaks at its point's maximum (the moment is a sample), to the
  // single-precision method's error; the surface and the 0.01 µm point show
  // Tmax in the report, below the field's 2020 °C.
  for (std::size_t i = 2; i < f.points.size(); ++i) {
    const auto& T = f.cycles[i].temperatureC;
    const double peak = *std::max_element(T.begin(), T.end());
    EXPECT_NEAR(peak, f.points[i].maxTemperatureC, 1e-3 * f.points[i].maxTemperatureC) << i;
  }
  const PeakProfile& pp = f.peakProfile;
  ASSERT_GE(pp.depthMm.size(), 100u);
  EXPECT_EQ(pp.depthMm.front(), 0.0);
  EXPECT_DOUBLE_EQ(pp.depthMm.back(), c.depthMm);
  EXPECT_NEAR(pp.peakC.front(), 2020.0, 1e-9);
  EXPECT_TRUE(std::is_sorted(pp.peakC.rbegin(), pp.peakC.rend()));
}

}  // namespace
}  // namespace ph
