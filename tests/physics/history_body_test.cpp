/*
 * Checks a body heated by a power history, computed through HistoryBody, first against the closed
 * form of a single pulse and then against itself. With one rectangular pulse, the answers and the
 * point results must agree with the half-space solution within relative tolerances. For a pulse
 * train the crossings of a level serve as the reference: the last cooling passages, the cooling
 * time and the summed time above must all follow from the same list. For a plate of finite
 * thickness the reference is its energy balance, which sets the temperature it tends to.
 */
#include "physics/history_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "physics/answers.h"
#include "support/cases.h"

namespace ph::physics {
namespace {

// Without a thickness the body is a half-space, which is what the comparisons with the closed form
// rely on; a thickness in metres makes it a plate.
HistoryBody bodyOf(const Case& c, PowerHistory history, std::optional<double> thickness = std::nullopt) {
  return HistoryBody(c.diffusivity(), c.conductivity, thickness, std::move(history), c.flux(), c.ambient);
}

void expectNear(const std::optional<double>& got, const std::optional<double>& want, double relative,
                const std::string& what) {
  // A failed ASSERT returns from this helper only, so the calling test goes on to its next figure.
  // The return also keeps an empty `got` from being dereferenced below.
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (want) {
    // The tolerance scales with the wanted value: 1e-11 on 200 allows 2e-9. A wanted value of zero
    // therefore demands an exact match.
    EXPECT_NEAR(*got, *want, relative * std::fabs(*want)) << what;
  }
}

TEST(HistoryBody, OnePulseAnswersAsTheClosedFormDoes) {
  // The answers' own code on the history's field against it on the single
  // pulse's moment equations: every figure of a hardening case.
  const Case c = support::c45Hardening();
  const HistoryBody body = bodyOf(c, PowerHistory::rectangle(c.pulseSeconds()));
  // Depths in millimetres, the surface first; 1e-5 mm is the 1e-8 m that the next test uses in
  // metres.
  const std::vector<double> mm{0, 1e-5, 0.05, 0.2, 0.4, 0.8};
  const auto criterion = answers::hardeningCriterion(c);
  const answers::Answers want = answers::answer(c, mm, criterion);
  const answers::Answers got = answers::answer(body, c, mm, criterion);
  EXPECT_NEAR(got.surfacePeakC, want.surfacePeakC, 1e-13 * want.surfacePeakC);
  // The loop indexes both lists by the same `t`, so a difference in length has to end the test
  // here.
  ASSERT_EQ(got.thresholds.size(), want.thresholds.size());
  for (std::size_t t = 0; t < want.thresholds.size(); ++t) {
    const auto &g = got.thresholds[t], &w = want.thresholds[t];
    expectNear(g.depthMm, w.depthMm, 1e-11, w.name + " depth");
    for (std::size_t p = 0; p < w.points.size(); ++p) {
      const std::string at = w.name + " at " + std::to_string(mm[p]) + " mm";
      expectNear(g.points[p].heatingMs, w.points[p].heatingMs, 1e-12, at + ", heating");
      expectNear(g.points[p].coolingMs, w.points[p].coolingMs, 1e-12, at + ", cooling");
      expectNear(g.points[p].aboveMs, w.points[p].aboveMs, 1e-11, at + ", above");
      expectNear(g.points[p].coolingRateKs, w.points[p].coolingRateKs, 1e-11, at + ", cooling rate");
    }
  }
  for (std::size_t p = 0; p < want.coolingTimes.size(); ++p) {
    expectNear(got.coolingTimes[p].t85Ms, want.coolingTimes[p].t85Ms, 1e-11, "t8/5");
    expectNear(got.coolingTimes[p].coolingRateKs, want.coolingTimes[p].coolingRateKs, 1e-11, "cooling rate");
  }
  ASSERT_TRUE(got.hardening && want.hardening);
  EXPECT_EQ(got.hardening->verdict, want.hardening->verdict);
  expectNear(got.hardening->depthMm, want.hardening->depthMm, 1e-9, "hardened depth");
  ASSERT_TRUE(got.melting && want.melting);
  EXPECT_EQ(got.melting->melts, want.melting->melts);
}

TEST(HistoryBody, OnePulsePointsAsTheClosedFormHasThem) {
  const Case c = support::c45Pulse();
  const HistoryBody body = bodyOf(c, PowerHistory::rectangle(c.pulseSeconds()));
  const exact::HalfSpace h(c);
  for (const double z : {0.0, 1e-8, 1e-4, 3e-4}) {
    SCOPED_TRACE("depth " + std::to_string(z));
    const exact::PointResult want = exact::pointAt(h, 200, 100, z);
    const exact::PointResult got = pointAt(body, 200, 100, z);
    EXPECT_NEAR(got.peak.celsius, want.peak.celsius, 1e-13 * want.peak.celsius);
    // The rate and the gradient carry a sign, so the tolerance takes the magnitude; a negative
    // tolerance could never be met.
    EXPECT_NEAR(got.maxHeating.rate, want.maxHeating.rate, 1e-11 * std::fabs(want.maxHeating.rate));
    EXPECT_NEAR(got.steepestGradient.gradient, want.steepestGradient.gradient,
                1e-11 * std::fabs(want.steepestGradient.gradient));
    ASSERT_EQ(got.levels.size(), want.levels.size());
    for (std::size_t k = 0; k < want.levels.size(); ++k) {
      EXPECT_NEAR(got.levels[k].cooling.seconds, want.levels[k].cooling.seconds, 1e-13 * want.levels[k].cooling.seconds);
      EXPECT_NEAR(got.levels[k].secondsAbove, want.levels[k].secondsAbove, 1e-12 * want.levels[k].secondsAbove);
    }
  }
}

TEST(HistoryBody, ATrainCoolsThroughEightHundredForTheLastTimeAfterItsLastPulse) {
  // Ten pulses at 10 Hz, each heating the surface of C45 well past 800 °C:
  // t8/5 runs from the last cooling through 800 °C to the last through
  // 500 °C, and the time above a level adds up its stretches.
  const Case c = support::c45Pulse();
  const HistoryBody body = bodyOf(c, PowerHistory::rectangle(c.pulseSeconds()).train(10, 0.1));
  const double z = 1e-4;
  // Levels are given as rises above ambient, whereas `depthReached` further down takes degrees
  // Celsius.
  const HistoryLevel l800 = body.level(z, 800 - c.ambient), l500 = body.level(z, 500 - c.ambient);
  // More than four crossings mean the depth passes 800 °C in several separate stretches, so the
  // first and the last cooling passage differ and the checks below can tell them apart.
  ASSERT_GT(l800.crossings.size(), 4u);
  const auto down800 = body.coolingCrossing(z, 800 - c.ambient), down500 = body.coolingCrossing(z, 500 - c.ambient);
  ASSERT_TRUE(down800 && down500);
  EXPECT_DOUBLE_EQ(body.seconds(*down800), l800.crossings.back().state.seconds);
  EXPECT_DOUBLE_EQ(body.seconds(*down500), l500.crossings.back().state.seconds);
  // The pulses start 0.1 s apart from zero, so the tenth starts at 9 · 0.1 = 0.9 s.
  EXPECT_GT(body.seconds(*down800), 0.9);  // after the tenth pulse
  const std::vector<double> mm{z * 1e3};
  const answers::Answers a = answers::answer(body, c, mm, std::nullopt);
  ASSERT_TRUE(a.coolingTimes[0].t85Ms);
  EXPECT_NEAR(*a.coolingTimes[0].t85Ms, (body.seconds(*down500) - body.seconds(*down800)) * 1e3, 1e-9);
  double total = 0;
  // The body starts below the level, so crossings alternate from heating to cooling: 0 and 1 bound
  // the first stretch, 2 and 3 the second. Stepping by two leaves out the gaps between them.
  for (std::size_t k = 0; k + 1 < l800.crossings.size(); k += 2)
    total += l800.crossings[k + 1].state.seconds - l800.crossings[k].state.seconds;
  EXPECT_NEAR(body.secondsAbove(z, 800 - c.ambient), total, 1e-12);
  // The global peak is the tenth pulse's, and it is what the depths reached follow.
  const HistoryPoint& p = body.point(z);
  EXPECT_EQ(p.peak.rise, p.pulsePeaks.back().rise);
  const auto reach = body.depthReached(1000);
  ASSERT_TRUE(reach);
  EXPECT_NEAR(body.peakRise(*reach), 1000 - c.ambient, 1e-10);
  // Heat left by the earlier pulses raises the last peak, so the train must carry 1000 °C deeper
  // than one such pulse alone.
  EXPECT_GT(*reach, *bodyOf(c, PowerHistory::rectangle(c.pulseSeconds())).depthReached(1000));
}

TEST(HistoryBody, APlateIsReachedThroughWhenItsBackFacePasses) {
  const Case c = support::c45Pulse();
  constexpr double L = 1e-3;
  const HistoryBody plate = bodyOf(c, PowerHistory::rectangle(c.pulseSeconds()), L);
  // The absorbed energy per area, flux times pulse length, spread evenly over the heat capacity
  // per area of the thickness L; no heat leaves the plate in this balance.
  const double limitC = c.ambient + c.flux() * c.pulseSeconds() / (c.density * c.heatCapacity * L);
  // Below the limit every depth passes in the end.
  EXPECT_EQ(plate.depthReached(limitC - 5), L);
  // 600 °C has to lie above the plate's limit and below its surface peak for the depth to fall
  // strictly inside the plate.
  const auto reach = plate.depthReached(600);
  ASSERT_TRUE(reach);
  EXPECT_LT(*reach, L);
  EXPECT_NEAR(plate.peakRise(*reach), 600 - c.ambient, 1e-10);
  // The back face rises for ever towards the limit: its peak, at no time.
  EXPECT_TRUE(std::isinf(plate.peakMoment(L).offset));
  EXPECT_NEAR(plate.state(L, plate.peakMoment(L)).celsius, limitC, 1e-9);
}

}  // namespace
}  // namespace ph::physics
