#include "model/crossing_table.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

struct PeakCase {
  Real first, step, maximum;
  Integer expected;
};

class PeakIndex : public testing::TestWithParam<PeakCase> {};

TEST_P(PeakIndex, CountsTheLevelsStrictlyBelowTheMaximum) {
  const PeakCase& c = GetParam();
  EXPECT_EQ(peakIndex(c.first, c.step, c.maximum), c.expected)
      << c.first << " + m*" << c.step << " below " << c.maximum;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeakIndex,
    testing::Values(PeakCase{200, 100, 2000, 19},    // 2000 itself is the peak row
                    PeakCase{200, 100, 250, 2},      // one level below
                    PeakCase{200, 100, 200, 1},      // the maximum on the first level
                    PeakCase{200, 100, 150, 1},      // below the first level
                    PeakCase{200, 100, 1234, 12},    // levels 200 ... 1200
                    PeakCase{200, 100, 1200, 11},    // exactly on a level
                    PeakCase{200, 100, 1200.0001f, 12},
                    PeakCase{200, 100, 1199.9999f, 11},
                    PeakCase{200, 700, 2000, 4},     // 200, 900, 1600
                    PeakCase{200, 100, 203.2f, 2},
                    PeakCase{200, 100, 190.0f, 1}));

}  // namespace
}  // namespace ph
