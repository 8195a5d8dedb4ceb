// A case of a power history (a train, a plate) and the answers it gives,
// judged by its global peak and its last cooling, held to values worked
// out here apart from the code: the train's field as the superposed closed
// form of its steps in extended precision, its peaks by dense scans and its
// crossings by bisection; the plate's energy over its heat capacity.
#include "physics/history_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "physics/answers.h"
#include "physics/materials.h"

namespace ph::physics {
namespace {

using LD = long double;

Case c45Train(int pulses, double periodMs) {
  Case c;
  const Material* m = findMaterial("c45");
  c.material = m->name;
  c.density = m->density;
  c.heatCapacity = m->heatCapacity;
  c.conductivity = m->conductivity;
  c.melting = m->melting;
  c.ac1 = m->ac1;
  c.ac3 = m->ac3;
  c.criticalCoolingRate = m->criticalCoolingRate;
  c.thresholds = {{"melt", *m->melting}, {"Ac1", *m->ac1}, {"Ac3", *m->ac3}};
  c.builtIn = false;
  c.pulseMs = 5;
  c.surfaceMax = 1350;
  c.pulses = pulses;
  if (pulses > 1) c.periodMs = periodMs;
  return c;
}

// The train's rise as the sum of its flux steps, each
// 2·(q/k)·sqrt(a·t)·ierfc(z/(2·sqrt(a·t))).
struct Oracle {
  LD a, k, q, pulse, period;
  int pulses;
  explicit Oracle(const Case& c)
      : a(c.diffusivity()), k(c.conductivity), q(c.flux()), pulse(c.pulseSeconds()),
        period(c.periodMs.value_or(0) * 1e-3), pulses(c.pulses) {}
  LD step(LD z, LD t) const {
    if (t <= 0) return 0;
    const LD u = z / (2 * std::sqrt(a * t));
    const LD i = std::exp(-u * u) / std::sqrt(std::numbers::pi_v<LD>) - u * std::erfc(u);
    return 2 * q / k * std::sqrt(a * t) * i;
  }
  LD rise(LD z, LD t) const {
    LD sum = 0;
    for (int n = 0; n < pulses; ++n) sum += step(z, t - n * period) - step(z, t - n * period - pulse);
    return sum;
  }
  // The hottest moment of each period by a scan in the log of the time
  // since its start and golden sections; the best of all.
  LD peak(LD z) const {
    LD best = 0;
    for (int n = 0; n < pulses; ++n) {
      const LD start = n * period, span = n + 1 < pulses ? period : 20 * period;
      LD top = 0, at = 0;
      const LD from = std::log(span * 1e-9L), to = std::log(span);
      for (int i = 0; i <= 600; ++i) {
        const LD u = from + (to - from) * i / 600;
        if (const LD r = rise(z, start + std::exp(u)); r > top) top = r, at = u;
      }
      LD lo = at - (to - from) / 600, hi = at + (to - from) / 600;
      for (int i = 0; i < 80; ++i) {
        const LD m1 = lo + (hi - lo) * 0.382L, m2 = lo + (hi - lo) * 0.618L;
        if (rise(z, start + std::exp(m1)) > rise(z, start + std::exp(m2))) {
          hi = m2;
        } else {
          lo = m1;
        }
      }
      best = std::max({best, top, rise(z, start + std::exp((lo + hi) / 2)), rise(z, start + pulse)});
    }
    return best;
  }
  // Every crossing of `level` in time order: a side change on a grid, then
  // bisection.
  std::vector<LD> crossings(LD z, LD level, LD until) const {
    std::vector<LD> out;
    LD t = 1e-7, dt = 2e-5;
    bool above = rise(z, t) > level;
    while (t < until) {
      const LD next = t + dt;
      const bool now = rise(z, next) > level;
      if (now != above) {
        LD lo = t, hi = next;
        for (int i = 0; i < 100; ++i) {
          const LD m = (lo + hi) / 2;
          ((rise(z, m) > level) == above ? lo : hi) = m;
        }
        out.push_back((lo + hi) / 2);
        above = now;
      }
      t = next;
      if (t > pulses * period) dt = std::min<LD>(dt * 1.01L, 1e-3L);
    }
    return out;
  }
};

TEST(HistoryCase, ATrainsThresholdDepthsAreWhereItsGlobalPeakMeetsThem) {
  const Case c = c45Train(10, 100);
  const HistoryCase h(c);
  const Oracle o(c);
  EXPECT_NEAR(h.surfacePeakRise(), static_cast<double>(o.peak(0)), 1e-9 * 2026);
  for (const double celsius : {1450.0, 798.0}) {
    SCOPED_TRACE(celsius);
    const auto z = h.depthReached(celsius);
    ASSERT_TRUE(z);
    // The oracle's peak there is the threshold, and its slope in depth makes
    // an error in the peak one in depth.
    const LD at = o.peak(*z) + c.ambient;
    EXPECT_NEAR(static_cast<double>(at), celsius, 1e-7 * celsius);
  }
  EXPECT_FALSE(h.depthReached(2100));
}

TEST(HistoryCase, T85AndTheCoolingMeasureStartAtTheLastPassageOf800) {
  const Case c = c45Train(10, 100);
  const HistoryCase h(c);
  const Oracle o(c);
  for (const double z : {0.0, 1e-4}) {
    SCOPED_TRACE(z);
    const auto up = o.crossings(z, 800 - c.ambient, 3.0);
    const auto down = o.crossings(z, 500 - c.ambient, 3.0);
    ASSERT_GE(up.size(), 2u);
    // The last passage of 800 °C, then the first of 500 °C after it.
    const LD last800 = up.back();
    LD first500 = 0;
    for (const LD t : down) {
      if (t > last800) {
        first500 = t;
        break;
      }
    }
    const auto t85 = h.coolingTime85(z);
    ASSERT_TRUE(t85);
    EXPECT_NEAR(*t85, static_cast<double>(first500 - last800), 1e-9);
    const auto m = h.coolingMeasure(z);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fromC, 800);
    EXPECT_NEAR(m->rateKs, 300 / *t85, 1e-9 * m->rateKs);
    // The time above 800 °C is the sum of every stay above it.
    LD above = 0;
    for (std::size_t i = 0; i + 1 < up.size(); i += 2) above += up[i + 1] - up[i];
    EXPECT_NEAR(h.timeAbove(z, 800), static_cast<double>(above), 1e-9);
    const answers::ThresholdAtPoint x = h.thresholdAt(z, 800);
    EXPECT_NEAR(*x.heatingMs, static_cast<double>(up.front()) * 1e3, 1e-6);
    EXPECT_NEAR(*x.coolingMs, static_cast<double>(up.back()) * 1e3, 1e-6);
    EXPECT_NEAR(*x.aboveMs, static_cast<double>(above) * 1e3, 1e-6);
  }
}

TEST(HistoryCase, APlateTendsToItsEnergyOverItsHeatCapacityAndEveryDepthPassesWhatItPasses) {
  // The same 5 ms pulse on a 1 mm C45 plate: 50 ms after it the whole
  // plate is within a degree of T0 + q·tp/(ρ·c·L), about 323 °C (at 50 ms
  // from its start the first mode still spans 321.7 to 324.3 °C; the plate
  // is within 322 and 324 °C from 51.7 ms on).
  Case c = c45Train(1, 0);
  c.thicknessMm = 1.0;
  c.depthMm = 1.0;
  const HistoryCase h(c);
  const double limit = c.ambient + c.flux() * c.pulseSeconds() / (c.density * c.heatCapacity * 1e-3);
  EXPECT_NEAR(limit, 323.0, 0.05);
  for (const double z : {0.0, 0.25e-3, 0.5e-3, 0.75e-3, 1e-3}) {
    const double t = c.ambient + h.field(z).rise(0.055);
    EXPECT_GT(t, 322);
    EXPECT_LT(t, 324);
  }
  EXPECT_NEAR(c.ambient + h.field(0).limit(), limit, 1e-12 * limit);
  // The back face heats for ever towards the limit: that is its peak, at no time.
  const HistoryPoint& back = h.point(1e-3);
  EXPECT_TRUE(back.peakIsLimit);
  EXPECT_FALSE(std::isfinite(back.peak.seconds));
  EXPECT_NEAR(c.ambient + back.peak.rise, limit, 1e-9 * limit);
  // A temperature below the limit is reached through the whole plate, and
  // stayed above for ever.
  EXPECT_EQ(h.depthReached(300), 1e-3);
  EXPECT_FALSE(std::isfinite(h.timeAbove(0.5e-3, 300)));
  EXPECT_FALSE(h.thresholdAt(0.5e-3, 300).coolingMs);
  // One above the back face's peak but below the surface's is reached above the back.
  const auto z = h.depthReached(600);
  ASSERT_TRUE(z);
  EXPECT_LT(*z, 1e-3);
  EXPECT_NEAR(c.ambient + h.peakRise(*z), 600, 1e-9 * 600);
}

TEST(HistoryCase, ItsPointIsTheReportsPointOfItsFirstAndLastPassages) {
  const Case c = c45Train(3, 100);
  const HistoryCase h(c);
  const exact::PointResult r = h.pointResult(1e-4);
  const HistoryPoint& p = h.point(1e-4);
  ASSERT_FALSE(r.levels.empty());
  for (const exact::LevelCrossing& x : r.levels) {
    const HistoryLevel* l = h.levelAt(1e-4, x.level);
    ASSERT_TRUE(l);
    EXPECT_EQ(x.heating.seconds, l->crossings.front().state.seconds);
    EXPECT_EQ(x.cooling.seconds, l->crossings.back().state.seconds);
    EXPECT_EQ(x.secondsAbove, l->secondsAbove);
  }
  EXPECT_EQ(r.peak.seconds, p.peak.seconds);
  // The ladder ends below the surface's peak.
  EXPECT_LT(h.ladder().back(), c.ambient + h.surfacePeakRise());
  EXPECT_GE(h.ladder().back() + c.levelStep, c.ambient + h.surfacePeakRise());
}

}  // namespace
}  // namespace ph::physics
