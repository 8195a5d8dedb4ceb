/*
 * Holds a piecewise-linear power curve to values worked by hand: its level at a time, its jumps,
 * its integral and its repetition as a train of pulses. Two breakpoints at one time make a jump,
 * and a curve that ends above zero drops to zero at its last point. Bad point lists go through
 * both check(), which returns the fault, and fromPoints(), which throws it, so the two must agree.
 */
#include "physics/power_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ph::physics {
namespace {

TEST(PowerHistory, RectangleIsOneSegmentBetweenTwoSteps) {
  const auto h = PowerHistory::rectangle(2e-3);
  ASSERT_EQ(h.segments().size(), 1u);
  ASSERT_EQ(h.steps().size(), 2u);
  EXPECT_EQ(h.steps()[0].jump, 1);
  EXPECT_EQ(h.steps()[1].seconds, 2e-3);
  EXPECT_EQ(h.steps()[1].jump, -1);
  // At a jump the later value counts: 1 already at 0, and 0 already at 2 ms.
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
  // Area piece by piece: ½·1 ms under the ramp, 1·1 ms for the hold, 0.5·2 ms at half power,
  // 2.5e-3 in all.
  EXPECT_DOUBLE_EQ(h.energy(), 0.5e-3 + 1e-3 + 1e-3);
  ASSERT_EQ(h.steps().size(), 2u);  // no jump at 0; -0.5 at 2 ms; -0.5 at 4 ms
  EXPECT_DOUBLE_EQ(h.steps()[0].jump, -0.5);
  EXPECT_DOUBLE_EQ(h.steps()[1].jump, -0.5);
  EXPECT_FALSE(h.isRectangle());
  // The two points at 2 ms give one time.
  EXPECT_EQ(h.times(), (std::vector<double>{0, 1e-3, 2e-3, 4e-3}));
}

TEST(PowerHistory, TrainRepeatsThePulse) {
  const auto h = PowerHistory::rectangle(1e-3).train(3, 10e-3);
  EXPECT_EQ(h.pulseStarts(), (std::vector<double>{0, 10e-3, 20e-3}));
  // 10.5 ms is half a millisecond into the second pulse; 5 ms falls in the gap after the first.
  EXPECT_EQ(h.at(10.5e-3), 1);
  EXPECT_EQ(h.at(5e-3), 0);
  EXPECT_DOUBLE_EQ(h.energy(), 3e-3);
  EXPECT_EQ(h.steps().size(), 6u);
  // Pulses that touch make one long pulse.
  const auto joined = PowerHistory::rectangle(1e-3).train(2, 1e-3);
  EXPECT_EQ(joined.at(1e-3), 1);
  EXPECT_DOUBLE_EQ(joined.energy(), 2e-3);
  // A period shorter than the pulse would make pulses overlap, so it is refused.
  EXPECT_THROW(PowerHistory::rectangle(2e-3).train(2, 1e-3), std::invalid_argument);
  // Touching pulses whose starts n·period round below the last one's end
  // (49·0.005 + 0.005 > 50·0.005 in doubles): time never runs backwards.
  const auto many = PowerHistory::rectangle(5e-3).train(60, 5e-3);
  for (std::size_t k = 1; k < many.points().size(); ++k)
    ASSERT_LE(many.points()[k - 1].seconds, many.points()[k].seconds) << k;
  // Points may share a time, but a segment must have a length, hence the strict comparison.
  for (const Segment& seg : many.segments()) ASSERT_LT(seg.start, seg.end);
  EXPECT_NEAR(many.energy(), 0.3, 1e-15);
}

TEST(PowerHistory, RefusesBadSchedulesWithTheFaultAndItsPoint) {
  using Kind = ScheduleFault::Kind;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<Breakpoint> points;
    // Points are counted from 1; 0 marks a fault of the list as a whole.
    ScheduleFault fault;
  } rows[] = {
      {{{0, 1}}, {Kind::tooFewPoints, 0}},
      {{{0, 1}, {1e-3, inf}}, {Kind::notFinite, 2}},
      {{{0, 1}, {std::nan(""), 1}}, {Kind::notFinite, 2}},
      {{{1e-3, 1}, {2e-3, 1}}, {Kind::notFromZero, 1}},
      {{{0, 1}, {1e-3, 1}, {-1e-3, 1}}, {Kind::negativeTime, 3}},
      {{{0, 1}, {1e-3, -0.5}}, {Kind::negativeFraction, 2}},
      {{{0, 1}, {2e-3, 1}, {1e-3, 0}}, {Kind::backInTime, 3}},
      {{{0, 1}, {1e-3, 1}, {1e-3, 0}, {1e-3, 1}}, {Kind::timeThrice, 4}},
      {{{0, 0}, {1e-3, 0}}, {Kind::noPower, 0}},
      {{{0, 1}, {0, 0}}, {Kind::noDuration, 0}},
      // The first fault in the order of the points.
      {{{0, -1}, {2e-3, 1}, {1e-3, 1}}, {Kind::negativeFraction, 1}},
  };
  for (const auto& row : rows) {
    const auto fault = PowerHistory::check(row.points);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, row.fault) << static_cast<int>(row.fault.kind);
    try {
      PowerHistory::fromPoints(row.points);
      ADD_FAILURE() << "accepted: fault " << static_cast<int>(row.fault.kind);
    } catch (const BadSchedule& e) {
      EXPECT_EQ(e.fault(), row.fault);
    }
  }
  // A pair at one time is a legal jump, even at the very end; only a third point there is refused.
  EXPECT_FALSE(PowerHistory::check({{0, 0}, {1e-3, 1}, {1e-3, 0}}).has_value());
}

}  // namespace
}  // namespace ph::physics
