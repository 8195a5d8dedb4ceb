#include "accuracy/capture.h"

#include <stdexcept>
#include <string>

#include "model/calculation.h"

namespace ph::accuracy {

std::vector<CalcState> computedPoints() {
  return computedPoints(Case{});
}

std::vector<CalcState> computedPoints(const Case& c) {
  // Compute mode waits for a key only at a failed crossing search: the
  // check wants every point searched, so such a point ends it.
  struct Points : PointLog {
    void searchFailed(const BracketFailure&) override { failedAt = last + 1; }
    void pointEnded(const CalcState& c) override {
      PointLog::pointEnded(c);
      last = c.j;
      if (failedAt != 0) {
        throw std::runtime_error("a crossing search found no bracket at point " +
                                 std::to_string(failedAt));
      }
    }
    Integer last = 0;
    Integer failedAt = 0;
  } points;
  CalcState s = calculationOf(c, kEnglish);
  calculateCase(c, s, points);
  return std::move(points.points);
}

}  // namespace ph::accuracy
