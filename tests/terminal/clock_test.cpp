/*
 * Drives the program's delay and its tick-based time of day on a test platform, whose pauses are
 * counted and whose tick counter is set by hand.
 */
#include "terminal/clock.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace ph::testing {
namespace {

using Clock = ScreenTest;

TEST_F(Clock, FirstCallMeasuresAndShortPausesReturnAtOnce) {
  EXPECT_EQ(run.loopRate, 0);
  delayMs(run, 0);
  EXPECT_NE(run.loopRate, 0);
  delayMs(run, -3);
  // Neither a zero nor a negative delay reaches the platform, so nothing is counted yet.
  EXPECT_EQ(platform.pauseCount(), 0);
  delayMs(run, 7);
  EXPECT_EQ(platform.pauseCount(), 1);
  EXPECT_EQ(platform.pausedMs(), 7);
}

TEST_F(Clock, SecondsFromTicks) {
  platform.setTicks(786240);  // 12:00:00 at 18.2 ticks a second
  EXPECT_EQ(tickCount(run), 786240u);
  const Real noon = secondsNow(run);
  EXPECT_NEAR(noon, 12 * 3600.0, 0.01);
  platform.setTicks(786240 + 1638);  // 90 s later
  EXPECT_NEAR(clockSeconds(run, noon), 90.0, 0.01);
  platform.setTicks(3);
  EXPECT_LT(secondsNow(run), 1.0f);
}

}  // namespace
}  // namespace ph::testing
