/*
 * Pairs each figure the program stored with the exact solution's and records the relative
 * deviation. exactPoints solves one exact point for each program point; compare and
 * rowCountsDiffer then match the two lists by index, so both must be given in the same order and
 * the exact list must be at least as long. compare gathers its entries through a Collector made
 * for each point, and largest searches the resulting list. The exact side is in seconds and is
 * brought to ms before a moment is compared.
 */
#include "accuracy/deviation.h"

#include <cmath>
#include <limits>

namespace ph::accuracy {

namespace {

constexpr double kMsPerSecond = 1000.0;

// An exact 0 has no relative scale: a program value of 0 then counts as no deviation, and any
// other as infinite, which largest will put ahead of every finite one. Otherwise 101 against 100
// gives 0.01.
double relativeDeviation(double program, double exact) {
  if (exact == 0) return program == 0 ? 0 : std::numeric_limits<double>::infinity();
  return std::fabs(program - exact) / std::fabs(exact);
}

class Collector {
 public:
  // Keeps a reference to the caller's list, which must outlive the collector, and stamps the point
  // number j on each entry added.
  Collector(std::vector<Deviation>& out, Integer j) : out_(out), j_(j) {}

  void named(Kind kind, double program, double exact) { add(kind, 0, -1, false, program, exact); }
  void crossing(Kind kind, Integer row, int level, bool heating, double program, double exact) {
    add(kind, row, level, heating, program, exact);
  }

 private:
  void add(Kind kind, Integer row, int level, bool heating, double program, double exact) {
    out_.push_back(
        {kind, j_, row, level, heating, program, exact, relativeDeviation(program, exact)});
  }
  std::vector<Deviation>& out_;
  Integer j_;
};

// The extremum moments and rises of a depth point.
void compareExtremes(const Problem& p, const CalcState& s, const ExactPoint& e, Collector& c) {
  // The program stores temperatures and the exact solution gives rises, so To is taken off first.
  // Left in, it would enlarge the denominator and make the deviation look smaller.
  const double To = p.To;
  const auto ms = [](double seconds) { return seconds * kMsPerSecond; };
  c.named(Kind::kT3, s.t3, ms(e.maxRise.t));
  c.named(Kind::kU3, s.u3 - To, e.maxRise.rise);
  c.named(Kind::kT2, s.t2, ms(e.maxHeating.t));
  c.named(Kind::kU2, s.u2 - To, e.maxHeating.rise);
  c.named(Kind::kV2, s.v2, e.maxHeating.rate);
  c.named(Kind::kT4, s.t4, ms(e.maxCooling.t));
  c.named(Kind::kU4, s.u4 - To, e.maxCooling.rise);
  c.named(Kind::kV4, s.v4, e.maxCooling.rate);
  c.named(Kind::kT5, s.t5, ms(e.maxGradient.t));
  c.named(Kind::kU5, s.u5 - To, e.maxGradient.rise);
  c.named(Kind::kG5, s.g5, e.maxGradient.gradient);
}

void compareTable(const CalcState& s, const ExactPoint& e, Collector& c) {
  // Row i0 is the peak, which leaves i0 - 1 levels in the program's table. The smaller count keeps
  // m inside both tables; cooling is read with the same index, so it must be as long as heating.
  const int levels = std::min<int>(s.i0 - 1, static_cast<int>(e.heating.size()));
  for (int m = 0; m < levels; ++m) {
    // Level m is row m + 1 on the way up and row 2·i0 - 1 - m on the way down.
    const Integer up = m + 1;
    // With i0 = 4 the table has rows 1 to 7: level 0 is rows 1 and 7, level 2 is rows 3 and 5, and
    // row 4 is the peak.
    const Integer down = 2 * s.i0 - 1 - m;
    const Crossing& h = e.heating[static_cast<std::size_t>(m)];
    const Crossing& k = e.cooling[static_cast<std::size_t>(m)];
    c.crossing(Kind::kCrossingTime, up, m, true, s.t(up), h.t * kMsPerSecond);
    c.crossing(Kind::kCrossingTime, down, m, false, s.t(down), k.t * kMsPerSecond);
    c.crossing(Kind::kCrossingRate, up, m, true, s.v(up), h.rate);
    c.crossing(Kind::kCrossingRate, down, m, false, s.v(down), k.rate);
    c.crossing(Kind::kCrossingGradient, up, m, true, s.g(up), h.gradient);
    c.crossing(Kind::kCrossingGradient, down, m, false, s.g(down), k.gradient);
    // As the report forms it: the difference of the two stored moments,
    // rounded once.
    const Real above = static_cast<Real>(double{s.t(down)} - double{s.t(up)});
    // A time above a level belongs to both crossings but is entered once, under the row on the way
    // up.
    c.crossing(Kind::kTimeAbove, up, m, true, above, e.above[static_cast<std::size_t>(m)] * 1e3);
  }
}

}  // namespace

const char* kindName(Kind k) {
  // Indexed by the value of the Kind, so the order must follow the enum. A name left out would
  // shift those after it and leave a null pointer at the end.
  static const char* const kNames[kKinds] = {"t3", "u3", "t2", "u2", "v2", "t4", "u4", "v4",
                                             "t5", "u5", "g5", "t",  "v",  "g",  "dt"};
  return kNames[static_cast<int>(k)];
}

const char* kindMeaning(Kind k) {
  static const char* const kMeanings[kKinds] = {
      "moment of the maximum temperature",
      "maximum rise",
      "moment of the maximum heating rate",
      "rise then",
      "maximum heating rate",
      "moment of the maximum cooling rate",
      "rise then",
      "maximum cooling rate",
      "moment of the largest gradient",
      "rise then",
      "largest gradient",
      "moments of the level crossings",
      "rates at the crossings",
      "gradients at the crossings",
      "time above a level",
  };
  return kMeanings[static_cast<int>(k)];
}

std::vector<ExactPoint> exactPoints(const Problem& p, const std::vector<CalcState>& points) {
  std::vector<ExactPoint> exact;
  for (const CalcState& s : points) {
    // The surface section takes the rise at the end of the pulse to be
    // Tmax - To, in single precision.
    const double D = static_cast<Real>(double{s.Tmax} - double{s.To});
    // The depth is the one the program stored, so its rounding to single precision does not count
    // as a deviation of the results.
    exact.push_back(s.j == 1 ? exactSurfacePoint(p, D) : exactDepthPoint(p, s.zj));
  }
  return exact;
}

std::vector<Deviation> compare(const Problem& p, const std::vector<CalcState>& points,
                               const std::vector<ExactPoint>& exact) {
  std::vector<Deviation> all;
  for (std::size_t n = 0; n < points.size(); ++n) {
    const CalcState& s = points[n];
    const ExactPoint& e = exact[n];
    Collector c(all, s.j);
    if (s.j == 1) {
      c.named(Kind::kT3, s.t3, e.maxRise.t * kMsPerSecond);
      c.named(Kind::kU3, s.u3 - p.To, e.maxRise.rise);
      c.named(Kind::kG5, s.g5, e.maxGradient.gradient);
    } else {
      compareExtremes(p, s, e, c);
    }
    compareTable(s, e, c);
  }
  return all;
}

// Both ends of the range count. Among equal deviations the first in the list stays, and the result
// is empty when no entry of the kind lies in the range.
std::optional<Deviation> largest(const std::vector<Deviation>& all, Kind kind, Integer from,
                                 Integer to) {
  std::optional<Deviation> best;
  for (const Deviation& d : all) {
    if (d.kind != kind || d.j < from || d.j > to) continue;
    if (!best || d.relative > best->relative) best = d;
  }
  return best;
}

std::vector<RowCount> rowCountsDiffer(const std::vector<CalcState>& points,
                                      const std::vector<ExactPoint>& exact) {
  std::vector<RowCount> differ;
  for (std::size_t n = 0; n < points.size(); ++n) {
    // compareTable passes over levels that only one side has, so a difference in their number
    // shows up only here. A point with i0 = 1 has just the peak row and counts as 0 levels.
    const Integer programLevels = points[n].i0 - 1;
    const auto exactLevels = static_cast<Integer>(exact[n].heating.size());
    if (programLevels != exactLevels) differ.push_back({points[n].j, programLevels, exactLevels});
  }
  return differ;
}

}  // namespace ph::accuracy
