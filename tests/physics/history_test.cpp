#include "physics/history_search.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "physics/conduction_oracle.h"
#include "physics/exact_solution.h"

namespace ph::physics {
namespace {

// C45 steel, and the flux that heats its surface to 1350 °C (from 20 °C)
// in a 5 ms pulse.
constexpr double kK = 49.8, kRho = 7850, kC = 480;
constexpr double kA = kK / (kRho * kC);
constexpr double kAmbient = 20;
constexpr double kPulse = 5e-3;
const double kFlux = 1330 * kK / (2 * std::sqrt(kA * kPulse / std::numbers::pi));

// The textbook step response in extended precision, written apart from the
// code: 2·q·sqrt(a·t)·ierfc(z/(2·sqrt(a·t)))/k.
long double stepRise(long double z, long double t) {
  if (t <= 0) return 0;
  const long double u = z / (2 * std::sqrt(kA * t));
  const long double ierfc = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<long double>) - u * std::erfc(u);
  return 2 * kFlux / kK * std::sqrt(kA * t) * ierfc;
}

// A train of rectangular pulses as the sum of its steps.
struct Train {
  int pulses;
  double period;
  long double rise(long double z, long double t) const {
    long double sum = 0;
    for (int n = 0; n < pulses; ++n) sum += stepRise(z, t - n * period) - stepRise(z, t - n * period - kPulse);
    return sum;
  }
};

// The maximum of f over [lo, hi] by a dense scan (in the log of the time
// since lo, whose features sit just after it) and golden sections.
template <typename F>
std::pair<long double, long double> denseMaximum(const F& f, long double lo, long double hi) {
  long double best = f(hi), at = hi;
  // From 1e-15 of the span: 0.01 µm deep the peak follows a pulse's end by 1e-13 s.
  const long double from = std::log((hi - lo) * 1e-15L), to = std::log(hi - lo);
  const long double step = (to - from) / 6000;
  for (long double u = from; u <= to; u += step) {
    const long double v = f(lo + std::exp(u));
    if (v > best) {
      best = v;
      at = u;
    }
  }
  if (at == hi) return {hi, best};
  long double a = at - step, b = at + step;
  const long double g = (std::sqrt(5.0L) - 1) / 2;
  for (int i = 0; i < 100; ++i) {
    const long double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (f(lo + std::exp(x1)) > f(lo + std::exp(x2)))
      b = x2;
    else
      a = x1;
  }
  const long double u = 0.5L * (a + b);
  return {lo + std::exp(u), f(lo + std::exp(u))};
}

std::vector<double> ladder() {
  std::vector<double> rises;
  for (double level = 200; level < 3000; level += 100) rises.push_back(level - kAmbient);
  return rises;
}

TEST(HistorySearch, TrainPeaksPerPulseAgreeWithADenseSearchOfSuperposedSteps) {
  const Train train{10, 0.1};
  const PowerHistory history = PowerHistory::rectangle(kPulse).train(train.pulses, train.period);
  for (const double z : {0.0, 1e-8, 1e-4, 3.3e-4}) {
    SCOPED_TRACE("depth " + std::to_string(z));
    const HistoryField field(DepthKernel::halfSpace(kA, kK, z), history, kFlux);
    const HistoryPoint p = searchHistory(field, ladder());
    ASSERT_EQ(p.pulsePeaks.size(), 10u);
    ASSERT_EQ(p.beforePulse.size(), 10u);
    double worstPeak = 0, worstBefore = 0, worstTime = 0;
    for (int n = 0; n < train.pulses; ++n) {
      const long double start = n * train.period;
      const long double end = n + 1 < train.pulses ? start + train.period : start + 10 * train.period;
      const auto f = [&](long double t) { return train.rise(z, t); };
      // The maximum of the pulse's period: during the pulse at the surface,
      // after its end below.
      const auto during = denseMaximum(f, start, start + kPulse);
      const auto after = denseMaximum(f, start + kPulse, end);
      const auto want = during.second > after.second ? during : after;
      worstPeak = std::max(worstPeak, std::fabs(p.pulsePeaks[n].rise / double(want.second) - 1));
      worstTime = std::max(worstTime, std::fabs(p.pulsePeaks[n].seconds / double(want.first) - 1));
      worstBefore = std::max(worstBefore, std::fabs(p.beforePulse[n].rise - double(f(start))) / p.peak.rise);
      EXPECT_DOUBLE_EQ(p.beforePulse[n].seconds, double(start));
    }
    EXPECT_LT(worstPeak, 1e-12);
    EXPECT_LT(worstTime, z == 0 ? 1e-15 : 1e-6);  // a flat maximum's moment, to the scan's resolution
    EXPECT_LT(worstBefore, 1e-13);
    EXPECT_EQ(p.peak.rise, p.pulsePeaks.back().rise);  // the build-up: the last pulse is the hottest
  }
}

TEST(HistorySearch, TheBuildUpOfATenHertzTrainOnC45) {
  // The figures users quote: the second pulse at 1497 °C, the tenth at
  // 2046 °C, 723 °C just before the tenth.
  const PowerHistory history = PowerHistory::rectangle(kPulse).train(10, 0.1);
  const HistoryField surface(DepthKernel::halfSpace(kA, kK, 0), history, kFlux);
  const HistoryPoint p = searchHistory(surface, {});
  EXPECT_NEAR(kAmbient + p.pulsePeaks[0].rise, 1350, 1e-9);
  EXPECT_NEAR(kAmbient + p.pulsePeaks[1].rise, 1497, 0.5);
  EXPECT_NEAR(kAmbient + p.pulsePeaks[9].rise, 2046, 0.5);
  EXPECT_NEAR(kAmbient + p.beforePulse[9].rise, 723, 0.5);
  EXPECT_DOUBLE_EQ(p.pulsePeaks[9].seconds, 0.9 + kPulse);
}

TEST(HistorySearch, EveryCrossingOfATrainAndItsTimeAbove) {
  // At 0.1 mm the tenth pulse's cycle crosses 800 °C twice per pulse from
  // the fourth or so on; every crossing by bisection of the superposed steps.
  const Train train{10, 0.1};
  const double z = 1e-4;
  const HistoryField field(DepthKernel::halfSpace(kA, kK, z), PowerHistory::rectangle(kPulse).train(10, 0.1),
                           kFlux);
  const HistoryPoint p = searchHistory(field, {800 - kAmbient, 300 - kAmbient});
  ASSERT_EQ(p.levels.size(), 2u);
  for (const HistoryLevel& level : p.levels) {
    SCOPED_TRACE("level " + std::to_string(level.rise));
    // Every change of side on a fine grid, then bisection.
    std::vector<long double> want;
    const auto above = [&](long double t) { return train.rise(z, t) > level.rise; };
    // Finely while the pulses come, coarsely in the long cooling after.
    for (long double t = 1e-5, dt = 1e-5; t < 10.0; t += dt) {
      dt = t < 1.0 ? 1e-5 : 1e-3;
      if (above(t) != above(t - dt)) {
        long double lo = t - dt, hi = t;
        for (int i = 0; i < 80; ++i) (above(0.5L * (lo + hi)) == above(lo) ? lo : hi) = 0.5L * (lo + hi);
        want.push_back(0.5L * (lo + hi));
      }
    }
    ASSERT_EQ(level.crossings.size(), want.size());
    long double total = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(level.crossings[k].state.seconds, double(want[k]), 1e-13) << k;
      EXPECT_EQ(level.crossings[k].heating, k % 2 == 0);
      EXPECT_NEAR(level.crossings[k].state.rise, level.rise, 1e-12 * level.rise);
      if (k % 2 == 1) total += want[k] - want[k - 1];
    }
    EXPECT_NEAR(level.secondsAbove, double(total), 1e-12);
  }
  EXPECT_GT(p.levels[0].crossings.size(), 2u);  // crossed in several pulses
}

TEST(HistorySearch, OnePulseAgreesWithTheClosedFormsMomentSearches) {
  // The single pulse's own searches (elementary equations in the time since
  // the end) are an independent way to every figure of a point.
  const exact::HalfSpace h(kA, kK, kFlux, kPulse, kAmbient);
  for (const double z : {1e-8, 2e-5, 1e-4, 3.3e-4, 2e-3}) {
    SCOPED_TRACE("depth " + std::to_string(z));
    const exact::PointResult want = exact::pointAt(h, 200, 100, z);
    const HistoryField field(DepthKernel::halfSpace(kA, kK, z), PowerHistory::rectangle(kPulse), kFlux);
    const HistoryPoint got = searchHistory(field, ladder());
    const auto time = [&](const exact::State& s) { return s.seconds; };
    EXPECT_NEAR(got.peak.rise + kAmbient, want.peak.celsius, 1e-13 * want.peak.celsius);
    EXPECT_NEAR(got.peak.seconds, time(want.peak), 1e-6 * time(want.peak));
    ASSERT_TRUE(got.maxHeating && got.maxCooling && got.steepestGradient);
    EXPECT_NEAR(got.maxHeating->rate, want.maxHeating.rate, 1e-12 * want.maxHeating.rate);
    EXPECT_NEAR(got.maxHeating->seconds, time(want.maxHeating), 1e-6 * time(want.maxHeating));
    EXPECT_NEAR(got.maxCooling->rate, want.maxCooling->rate, -1e-12 * want.maxCooling->rate);
    EXPECT_NEAR(got.steepestGradient->gradient, want.steepestGradient.gradient,
                -1e-12 * want.steepestGradient.gradient);
    // One pulse: each level below the peak once up and once down.
    std::size_t levels = 0;
    for (const HistoryLevel& l : got.levels) {
      if (l.rise + kAmbient >= want.peak.celsius) continue;
      ASSERT_LT(levels, want.levels.size());
      const exact::LevelCrossing& w = want.levels[levels++];
      ASSERT_EQ(l.crossings.size(), 2u);
      EXPECT_NEAR(l.crossings[0].state.seconds, w.heating.seconds, 1e-14 * w.heating.seconds + 1e-300);
      EXPECT_NEAR(l.crossings[1].state.seconds, w.cooling.seconds, 1e-14 * w.cooling.seconds);
      EXPECT_NEAR(l.crossings[1].state.rate, w.cooling.rate, 1e-12 * std::fabs(w.cooling.rate));
      EXPECT_NEAR(l.secondsAbove, w.secondsAbove, 1e-13 * w.secondsAbove);
    }
    EXPECT_EQ(levels, want.levels.size());
  }
}

TEST(HistoryField, APlateTendsToItsEnergyOverItsHeatCapacityAndItsBackFaceFollowsTheImages) {
  constexpr double L = 1e-3;
  const PowerHistory pulse = PowerHistory::rectangle(kPulse);
  const double limit = kFlux * kPulse / (kRho * kC * L);  // T0 + q·tp/(ρcL)
  const oracle::Body body{kA, kK, L};
  for (const double xi : {0.0, 0.25, 0.5, 1.0}) {
    const HistoryField field(DepthKernel::plate(kA, kK, L, xi * L), pulse, kFlux);
    EXPECT_NEAR(field.limit(), limit, 1e-13 * limit);
    EXPECT_NEAR(field.rise(60 * L * L / kA), limit, 1e-12 * limit);
    // The issue of a 1 mm plate after 50 ms: within a few tenths of a kelvin of 323 °C.
    EXPECT_NEAR(kAmbient + field.rise(0.05), 323.0, 1.3);
  }
  EXPECT_NEAR(kAmbient + limit, 323.0, 0.05);
  const HistoryField back(DepthKernel::plate(kA, kK, L, L), pulse, kFlux);
  for (const double t : {2e-3, 5e-3, 6e-3, 0.02, 0.05, 0.2}) {
    const auto want = oracle::piece(body, 1, 1, kPulse, oracle::Real(L), oracle::Real(t));
    const PointSample got = back.sample(t);
    const double rise = kFlux * static_cast<double>(want.rise);
    EXPECT_NEAR(got.rise, rise, 1e-13 * rise) << t;
    EXPECT_NEAR(got.rate, kFlux * static_cast<double>(want.rate), 1e-12 * rise / t) << t;
    EXPECT_NEAR(got.gradient, 0.0, 1e-12 * rise / L) << t;  // insulated
  }
  // Its back face rises for ever towards the limit: that is its peak, at no time.
  const HistoryPoint p = searchHistory(back, {100, 302});
  EXPECT_TRUE(p.peakIsLimit);
  EXPECT_EQ(p.peak.rise, back.limit());
  EXPECT_TRUE(std::isinf(p.peak.seconds));
  ASSERT_EQ(p.levels.size(), 2u);
  ASSERT_EQ(p.levels[0].crossings.size(), 1u);  // crossed once, then above for ever
  EXPECT_TRUE(std::isinf(p.levels[0].secondsAbove));
  EXPECT_NEAR(back.rise(p.levels[1].crossings[0].state.seconds), 302, 1e-10);
}

TEST(HistoryField, ATwoStepScheduleIsTheSumOfTwoRectangles) {
  // Full power for 2 ms, then 40 % for 3 ms: a rectangle of 0.6 for 2 ms
  // plus one of 0.4 for 5 ms.
  const PowerHistory schedule = PowerHistory::fromPoints({{0, 1}, {2e-3, 1}, {2e-3, 0.4}, {5e-3, 0.4}, {5e-3, 0}});
  for (const double z : {0.0, 1e-8, 5e-5, 3e-4}) {
    for (const double L : {0.0, 0.4e-3}) {
      const auto kernel = L > 0 ? DepthKernel::plate(kA, kK, L, z) : DepthKernel::halfSpace(kA, kK, z);
      const HistoryField both(kernel, schedule, kFlux);
      const HistoryField first(kernel, PowerHistory::rectangle(2e-3), 0.6 * kFlux);
      const HistoryField second(kernel, PowerHistory::rectangle(5e-3), 0.4 * kFlux);
      for (const double t : {1e-4, 1.9e-3, 2e-3, 2.1e-3, 4e-3, 5e-3, 5.0001e-3, 7e-3, 0.03, 0.4}) {
        const PointSample s = both.sample(t), a = first.sample(t), b = second.sample(t);
        // The slopes also against the rise over the time and over the depth
        // the heat has reached: a plate's decay to nothing long after.
        const double scale = std::fabs(a.rise) + std::fabs(b.rise);
        EXPECT_NEAR(s.rise, a.rise + b.rise, 1e-14 * scale) << z << " " << L << " " << t;
        EXPECT_NEAR(s.rate, a.rate + b.rate, 1e-13 * (std::fabs(a.rate) + std::fabs(b.rate)) + 1e-14 * scale / t)
            << z << " " << L << " " << t;
        EXPECT_NEAR(s.gradient, a.gradient + b.gradient,
                    1e-13 * (std::fabs(a.gradient) + std::fabs(b.gradient)) + 1e-14 * scale / std::sqrt(kA * t))
            << z << " " << L << " " << t;
      }
      // And against the superposition summed in 50 digits.
      const oracle::Body body{kA, kK, L};
      for (const double t : {1.5e-3, 3e-3, 9e-3}) {
        const auto r1 = oracle::piece(body, 1, 1, 2e-3, oracle::Real(z), oracle::Real(t));
        const auto r2 =
            oracle::piece(body, 0.4, 0.4, 3e-3, oracle::Real(z), oracle::Real(t - 2e-3));
        const double want = kFlux * static_cast<double>(r1.rise + r2.rise);
        EXPECT_NEAR(both.rise(t), want, 2e-14 * want) << z << " " << L << " " << t;
      }
    }
  }
}

TEST(HistoryField, ARampIsTheIntegralOfTheStepResponse) {
  // The flux rising from 0 to full in 4 ms, then off: by Duhamel the rise
  // is ∫ q'(u)·S(t - u) du minus the step down at the end, with S the step
  // response (in extended precision); the integral by adaptive
  // Gauss-Kronrod (Boost.Math).
  constexpr double tr = 4e-3;
  const PowerHistory ramp = PowerHistory::fromPoints({{0, 0}, {tr, 1}, {tr, 0}});
  for (const double z : {0.0, 3e-5, 2e-4}) {
    const HistoryField field(DepthKernel::halfSpace(kA, kK, z), ramp, kFlux);
    for (const double t : {1e-3, 3.9e-3, 4e-3, 4.5e-3, 8e-3, 0.05}) {
      const auto S = [&](double lag) { return static_cast<double>(stepRise(z, lag)); };
      // In w = sqrt(t - u) the integrand loses the square root S has at lag 0.
      const double upto = std::min(t, tr);
      const double integral = boost::math::quadrature::gauss_kronrod<double, 31>::integrate(
          [&](double w) { return S(w * w) * 2 * w / tr; }, std::sqrt(t - upto), std::sqrt(t), 8, 1e-14);
      const double want = integral - (t > tr ? S(t - tr) : 0.0);
      EXPECT_NEAR(field.rise(t), want, 1e-11 * std::fabs(want)) << z << " " << t;
    }
  }
}

TEST(HistoryField, ALongTrainIsItsPulsesShifted) {
  // The far field of a long train (series over the time spans of groups of
  // intervals) against the plain sum of one pulse's field at each pulse's
  // lag, at times drawn all along it, for a half-space, a surface, a plate
  // and pulses that touch.
  struct Case {
    int pulses;
    double period, pulse, z, L;
  };
  for (const Case c : {Case{150, 1e-2, 1e-3, 0, 0}, Case{150, 1e-2, 1e-3, 1e-8, 0}, Case{90, 2e-3, 1e-3, 1e-4, 0},
                       Case{70, 1e-2, 1e-3, 2e-4, 1e-3}, Case{60, 5e-3, 5e-3, 1e-3, 0}}) {
    SCOPED_TRACE(std::to_string(c.pulses) + " pulses, depth " + std::to_string(c.z));
    const auto kernel = c.L > 0 ? DepthKernel::plate(kA, kK, c.L, c.z) : DepthKernel::halfSpace(kA, kK, c.z);
    const HistoryField train(kernel, PowerHistory::rectangle(c.pulse).train(c.pulses, c.period), kFlux);
    const HistoryField one(kernel, PowerHistory::rectangle(c.pulse), kFlux);
    double worst[3] = {0, 0, 0};
    for (int k = 0; k < 400; ++k) {
      const double t = c.pulses * c.period * 1.1 * (k + 0.5) / 400 * (1 + 1e-3 * std::sin(k));
      const PointSample got = train.sample(t);
      double sum[3] = {0, 0, 0}, size[3] = {0, 0, 0};
      for (int n = 0; n < c.pulses && t > n * c.period; ++n) {
        const PointSample s = one.sample(t - n * c.period);
        const double v[3] = {s.rise, s.rate, s.gradient};
        // t itself is known to ε·t only, and the two sums round the lags
        // differently: each part may move by its slope times that.
        const double slope[3] = {s.rate, s.rateSlope, s.gradientRate};
        for (int q = 0; q < 3; ++q) {
          sum[q] += v[q];
          size[q] += std::fabs(v[q]) + 1e-15 * t * std::fabs(slope[q]) / 2e-14;
        }
      }
      // The slopes also against the rise over the time, and over the depth reached.
      size[1] += size[0] / t;
      size[2] += size[0] / std::sqrt(kA * t);
      const double gotv[3] = {got.rise, got.rate, got.gradient};
      for (int q = 0; q < 3; ++q) worst[q] = std::max(worst[q], std::fabs(gotv[q] - sum[q]) / size[q]);
    }
    // (At the surface a few units of 1e-14 more: the rounding of the lags
    // since 150 pulses' ends, which the two sums form differently.)
    EXPECT_LT(worst[0], 1e-13);
    EXPECT_LT(worst[1], 1e-13);
    EXPECT_LT(worst[2], 1e-13);
  }
}

// The five parts of a sample, and how far each may be from a reference
// formed otherwise: 1e-14 of the sum of its terms' sizes (and of its
// natural size from the rise, for the slopes), plus each term's slope times
// the rounding of its lag.
struct Parts {
  double v[5] = {0, 0, 0, 0, 0};
  explicit Parts(const PointSample& s) : v{s.rise, s.rate, s.gradient, s.rateSlope, s.gradientRate} {}
  Parts() = default;
};
struct Reference {
  Parts sum, size, moved;
  void add(const PointSample& s, double lag) {
    const Parts p(s);
    const double slope[5] = {s.rate, s.rateSlope, s.gradientRate, 0, 0};
    for (int q = 0; q < 5; ++q) {
      sum.v[q] += p.v[q];
      size.v[q] += std::fabs(p.v[q]);
      moved.v[q] += std::numeric_limits<double>::epsilon() * lag * std::fabs(slope[q]);
    }
  }
  // The worst of |got - sum| over its allowance, for each part, `scale`
  // times 1e-14 (1e-13 for the slopes' slopes, which steer the searches'
  // brackets alone) of the sizes.
  void worst(const PointSample& got, double t, double (&w)[5], double scale = 1) const {
    const Parts g(got);
    Parts allowed = size;
    allowed.v[1] += size.v[0] / t;
    allowed.v[2] += size.v[0] / std::sqrt(kA * t);
    allowed.v[3] += size.v[0] / (t * t);
    allowed.v[4] += size.v[0] / (t * std::sqrt(kA * t));
    const double relative[5] = {1e-14, 1e-14, 1e-14, 1e-13, 1e-13};
    for (int q = 0; q < 5; ++q) {
      const double allowance = scale * relative[q] * allowed.v[q] + 4 * moved.v[q];
      if (allowance > 0) w[q] = std::max(w[q], std::fabs(g.v[q] - sum.v[q]) / allowance);
    }
  }
};

// Instants all along a history: in every kind of interval, from 1e-12 of
// its length to its end, and after the last breakpoint from 1e-9 to `after`
// times the history's length.
std::vector<Instant> instantsAlong(const HistoryField& field, double longest, double after = 1e3) {
  std::vector<Instant> at;
  const int n = field.intervals();
  for (int k = 0; k < 240; ++k) {
    const int i = static_cast<int>((k * 7919LL) % n);
    const double fraction[] = {1e-12, 1e-6, 0.013, 0.5, 0.97, 1.0};
    at.push_back({i, std::min(field.length(i), longest) * fraction[k % 6]});
  }
  for (const double x : {1e-9, 1e-3, 0.1, 1.0, 10.0, 1e3})
    if (x <= after) at.push_back({n - 1, x * field.times().back()});
  return at;
}

TEST(HistoryField, ATrainIsItsPulsesSummedOneByOne) {
  // A train's far field (each period's series of the pulses before it, and
  // after the last pulse the groups of pulses taken as impulses) against
  // the plain sum of the one pulse's field at each pulse's lag: the train
  // as its pulses exactly alike, one period apart, the lags formed in
  // extended precision. Long and short pulses, pulses that touch, a shaped
  // pulse and a plate; from the surface to 27 mm, where a train's onsets
  // are steep and its periods' series give way to direct sums.
  struct Case {
    std::string name;
    PowerHistory pulse;
    int pulses;
    double period;
    std::vector<double> z;
    double L;
  };
  const std::vector<Case> cases = {
      {"1000 of 1 ms every 10 ms", PowerHistory::rectangle(1e-3), 1000, 1e-2, {0, 1e-8, 1e-5, 3.3e-4, 4.4e-3, 2.7e-2}, 0},
      {"300 of 5 ms every 10 ms", PowerHistory::rectangle(5e-3), 300, 1e-2, {0, 1e-6, 2e-4, 2e-3}, 0},
      {"200 of 2 ms touching", PowerHistory::rectangle(2e-3), 200, 2e-3, {0, 1e-6, 2e-4, 2e-3}, 0},
      {"300 shaped every 8 ms", PowerHistory::fromPoints({{0, 0}, {1e-3, 1}, {2e-3, 0.5}, {2e-3, 0.2}, {3e-3, 0}}), 300,
       8e-3, {0, 1e-7, 1e-4, 1e-3}, 0},
      {"300 on a 1 mm plate", PowerHistory::rectangle(1e-3), 300, 1e-2, {0, 1e-4, 5e-4, 1e-3}, 1e-3},
  };
  for (const Case& c : cases) {
    const PowerHistory history = c.pulse.train(c.pulses, c.period);
    for (const double z : c.z) {
      SCOPED_TRACE(c.name + ", depth " + std::to_string(z));
      const auto kernel = c.L > 0 ? DepthKernel::plate(kA, kK, c.L, z) : DepthKernel::halfSpace(kA, kK, z);
      const HistoryField train(kernel, history, kFlux), one(kernel, c.pulse, kFlux);
      const auto& times = train.times();
      // The intervals of a period, and the one pulse's last.
      const int m = static_cast<int>(std::lower_bound(times.begin(), times.end(), c.period) - times.begin());
      const int last = one.intervals() - 1;
      double worst[5] = {0, 0, 0, 0, 0};
      for (const Instant at : instantsAlong(train, c.period)) {
        const bool after = at.index + 1 == train.intervals();
        const int n = after ? c.pulses - 1 : std::min(c.pulses - 1, at.index / m), q = at.index - n * m;
        // The offset into the interval as the first pulse has it (a later
        // interval's length may pass that by its breakpoints' rounding).
        const double offset = after ? at.offset : std::min(at.offset, times[q + 1] - times[q]);
        Reference want;
        for (int j = 0; j <= n; ++j) {
          // Pulse n - j: at the same breakpoint of its own, or after its end.
          const long double lag = static_cast<long double>(j) * c.period + times[q] + offset;
          const int own = q + j * m;
          const PointSample s = own <= last ? one.at({own, offset})
                                            : one.at({last, static_cast<double>(lag - one.times()[last])});
          want.add(s, static_cast<double>(lag));
        }
        want.worst(train.at(at), train.seconds(at), worst);
      }
      for (int q = 0; q < 5; ++q) EXPECT_LT(worst[q], 1) << "part " << q;
    }
  }
}

TEST(HistoryField, ALongTrainIsItsStepsSuperposed) {
  // 1000 pulses of 1 ms every 10 ms, the rise against the superposed
  // steps in extended precision, at the lags of the train whose pulses
  // start every 10 ms exactly.
  const Train train{1000, 1e-2};
  const double pulse = 1e-3;
  const PowerHistory history = PowerHistory::rectangle(pulse).train(train.pulses, train.period);
  for (const double z : {0.0, 1e-8, 1e-5, 3.3e-4, 4.4e-3}) {
    SCOPED_TRACE("depth " + std::to_string(z));
    const HistoryField field(DepthKernel::halfSpace(kA, kK, z), history, kFlux);
    const auto& times = field.times();
    double worst = 0;
    // (Long after the train the steps' differences lose their digits.)
    for (const Instant at : instantsAlong(field, train.period, 10)) {
      const bool after = at.index + 1 == field.intervals();
      const int n = after ? train.pulses - 1 : std::min(train.pulses - 1, at.index / 2), q = at.index - 2 * n;
      long double sum = 0, size = 0;
      for (int j = 0; j <= n; ++j) {
        const long double lag = static_cast<long double>(j) * train.period + times[q] + at.offset;
        // Just after its own pulse's end, from the offset itself.
        const long double v = j == 0 && q == 1 ? stepRise(z, pulse + static_cast<long double>(at.offset)) - stepRise(z, at.offset)
                                               : stepRise(z, lag) - stepRise(z, lag - pulse);
        sum += v;
        size += std::fabs(v);
      }
      if (!(size > 1e-300)) continue;  // below the doubles (the first pulse's onset)
      worst = std::max(worst, double(std::fabs(field.at(at).rise - sum) / size));
    }
    EXPECT_LT(worst, 1e-14);
  }
}

TEST(HistoryField, ALongScheduleIsItsPiecesSummedOneByOne) {
  // A history of 150 pulses given as one schedule (no train: the far field
  // of groups of intervals) against the sum of each pulse's own field, the
  // pulse as the schedule holds it (its times rounded where they lie).
  const double period = 1e-2, pulse = 1e-3;
  std::vector<Breakpoint> points;
  for (int n = 0; n < 150; ++n) {
    const double start = n * period;
    points.push_back({start, n == 0 ? 1.0 : 0.0});
    if (n > 0) points.push_back({start, 1});
    points.push_back({start + pulse, 1});
    points.push_back({start + pulse, 0});
  }
  const PowerHistory history = PowerHistory::fromPoints(points);
  ASSERT_EQ(history.pulseStarts().size(), 1u);
  for (const double z : {0.0, 1e-8, 3.3e-4, 2e-3}) {
    SCOPED_TRACE("depth " + std::to_string(z));
    const auto kernel = DepthKernel::halfSpace(kA, kK, z);
    const HistoryField field(kernel, history, kFlux);
    const auto& times = field.times();
    std::vector<HistoryField> each;
    for (int n = 0; n < 150; ++n)
      each.emplace_back(kernel, PowerHistory::fromPoints({{0, 1}, {times[2 * n + 1] - times[2 * n], 1},
                                                         {times[2 * n + 1] - times[2 * n], 0}}),
                        kFlux);
    double worst[5] = {0, 0, 0, 0, 0};
    for (const Instant at : instantsAlong(field, period)) {
      Reference want;
      for (int n = 0; 2 * n <= at.index && n < 150; ++n) {
        const int q = at.index - 2 * n;
        const double lag = (times[at.index] - times[2 * n]) + at.offset;
        want.add(q <= 1 ? each[n].at({q, at.offset}) : each[n].at({1, (times[at.index] - times[2 * n + 1]) + at.offset}),
                 lag);
      }
      // The series over groups of intervals hold 3e-14.
      want.worst(field.at(at), field.seconds(at), worst, 3);
    }
    for (int q = 0; q < 5; ++q) EXPECT_LT(worst[q], 1) << "part " << q;
  }
}

TEST(HistoryField, InstantsHoldTheOffsetAfterABreakpoint) {
  const HistoryField field(DepthKernel::halfSpace(kA, kK, 1e-8), PowerHistory::rectangle(kPulse).train(3, 0.01),
                           kFlux);
  ASSERT_EQ(field.times().size(), 6u);
  const Instant justAfter{1, 1e-12};  // 1 ps after the first pulse's end
  EXPECT_EQ(field.seconds(justAfter), kPulse + 1e-12);
  EXPECT_EQ(field.instant(0.01).index, 2);  // a breakpoint belongs to the interval it starts
  EXPECT_DOUBLE_EQ(field.between({1, 1e-12}, {1, 3e-12}), 2e-12);
  // The rate 1 ps after the end differs from its value 2 ps after in the
  // sixth digit; formed from the offset it is exact to rounding.
  const double a = field.at({1, 1e-12}).rate, b = field.at({1, 2e-12}).rate;
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::isinf(field.length(5)));
}

}  // namespace
}  // namespace ph::physics
