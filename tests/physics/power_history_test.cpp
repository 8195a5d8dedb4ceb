#include "physics/power_history.h"

#include <gtest/gtest.h>

namespace ph::physics {
namespace {

TEST(PowerHistory, RectangleIsOneSegmentBetweenTwoSteps) {
  const auto h = PowerHistory::rectangle(2e-3);
  ASSERT_EQ(h.segments().size(), 1u);
  ASSERT_EQ(h.steps().size(), 2u);
  EXPECT_EQ(h.steps()[0].jump, 1);
  EXPECT_EQ(h.steps()[1].seconds, 2e-3);
  EXPECT_EQ(h.steps()[1].jump, -1);
  EXPECT_EQ(h.at(-1e-9), 0);
  EXPECT_EQ(h.at(0), 1);
  EXPECT_EQ(h.at(1.999e-3), 1);
  EXPECT_EQ(h.at(2e-3), 0);
  EXPECT_DOUBLE_EQ(h.energy(), 2e-3);
  EXPECT_TRUE(h.isRectangle());
}

TEST(PowerHistory, RampAndStepShape) {
  // Up linearly to full power in 1 ms, hold, step down to half, off at 4 ms.
  const auto h = PowerHistory::fromPoints({{0, 0}, {1e-3, 1}, {2e-3, 1}, {2e-3, 0.5}, {4e-3, 0.5}});
  EXPECT_DOUBLE_EQ(h.at(0.5e-3), 0.5);
  EXPECT_DOUBLE_EQ(h.at(2e-3), 0.5);
  EXPECT_DOUBLE_EQ(h.at(3e-3), 0.5);
  EXPECT_DOUBLE_EQ(h.energy(), 0.5e-3 + 1e-3 + 1e-3);
  ASSERT_EQ(h.steps().size(), 2u);  // no jump at 0; -0.5 at 2 ms; -0.5 at 4 ms
  EXPECT_DOUBLE_EQ(h.steps()[0].jump, -0.5);
  EXPECT_DOUBLE_EQ(h.steps()[1].jump, -0.5);
  EXPECT_FALSE(h.isRectangle());
  EXPECT_EQ(h.times(), (std::vector<double>{0, 1e-3, 2e-3, 4e-3}));
}

TEST(PowerHistory, TrainRepeatsThePulse) {
  const auto h = PowerHistory::rectangle(1e-3).train(3, 10e-3);
  EXPECT_EQ(h.pulseStarts(), (std::vector<double>{0, 10e-3, 20e-3}));
  EXPECT_EQ(h.at(10.5e-3), 1);
  EXPECT_EQ(h.at(5e-3), 0);
  EXPECT_DOUBLE_EQ(h.energy(), 3e-3);
  EXPECT_EQ(h.steps().size(), 6u);
  // Pulses that touch make one long pulse.
  const auto joined = PowerHistory::rectangle(1e-3).train(2, 1e-3);
  EXPECT_EQ(joined.at(1e-3), 1);
  EXPECT_DOUBLE_EQ(joined.energy(), 2e-3);
  EXPECT_THROW(PowerHistory::rectangle(2e-3).train(2, 1e-3), std::invalid_argument);
  // Touching pulses whose starts n·period round below the last one's end
  // (49·0.005 + 0.005 > 50·0.005 in doubles): time never runs backwards.
  const auto many = PowerHistory::rectangle(5e-3).train(60, 5e-3);
  for (std::size_t k = 1; k < many.points().size(); ++k)
    ASSERT_LE(many.points()[k - 1].seconds, many.points()[k].seconds) << k;
  for (const Segment& seg : many.segments()) ASSERT_LT(seg.start, seg.end);
  EXPECT_NEAR(many.energy(), 0.3, 1e-15);
}

TEST(PowerHistory, RefusesBadSchedules) {
  const std::vector<std::vector<Breakpoint>> bad = {
      {{0, 1}},                          // one point
      {{0, 1}, {2e-3, 1}, {1e-3, 0}},    // back in time
      {{0, 1}, {1e-3, -0.5}},            // negative
      {{0, 0}, {1e-3, 0}},               // no power
      {{1e-3, 1}, {2e-3, 1}},            // not from 0
      {{0, 1}, {1e-3, 1}, {1e-3, 0}, {1e-3, 1}},  // a time three times
  };
  for (const auto& points : bad) {
    EXPECT_TRUE(PowerHistory::check(points).has_value());
    EXPECT_THROW(PowerHistory::fromPoints(points), std::invalid_argument);
  }
}

}  // namespace
}  // namespace ph::physics
