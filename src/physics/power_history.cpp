/*
 * Checks lists of breakpoints, derives their linear pieces and jumps, and repeats a pulse into a
 * train. The constructor builds segments_ and steps_ once from points_, and the other methods only
 * read them. fromPoints runs check before constructing; train goes to the constructor directly, so
 * it has to keep the times in order itself.
 */
#include "physics/power_history.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ph::physics {

std::optional<ScheduleFault> PowerHistory::check(const std::vector<Breakpoint>& points) {
  using Kind = ScheduleFault::Kind;
  if (points.size() < 2) return ScheduleFault{Kind::tooFewPoints, 0};
  bool power = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    const auto at = [i](Kind kind) { return ScheduleFault{kind, i + 1}; };
    // Tested first because a NaN compares false in the tests below and would pass them.
    if (!std::isfinite(p.seconds) || !std::isfinite(p.fraction)) return at(Kind::notFinite);
    if (i == 0 && p.seconds != 0) return at(Kind::notFromZero);
    // Comes before the order test so that a time of -1 after 0 is reported as negative, not as
    // running backwards.
    if (p.seconds < 0) return at(Kind::negativeTime);
    if (p.fraction < 0) return at(Kind::negativeFraction);
    if (i > 0 && p.seconds < points[i - 1].seconds) return at(Kind::backInTime);
    if (i >= 2 && p.seconds == points[i - 1].seconds && p.seconds == points[i - 2].seconds)
      return at(Kind::timeThrice);
    if (p.fraction > 0) power = true;
  }
  if (!power) return ScheduleFault{Kind::noPower, 0};
  // Times start at 0 and never decrease by now, so a last time of 0 means both points lie at 0.
  if (points.back().seconds <= 0) return ScheduleFault{Kind::noDuration, 0};
  return std::nullopt;
}

// A length of 0 puts three points at one time, so it is refused as timeThrice, not as noDuration.
PowerHistory PowerHistory::rectangle(double seconds) {
  return fromPoints({{0, 1}, {seconds, 1}, {seconds, 0}});
}

PowerHistory PowerHistory::fromPoints(std::vector<Breakpoint> points) {
  if (const auto fault = check(points)) throw BadSchedule(*fault);
  return PowerHistory(std::move(points), {0.0});
}

PowerHistory::PowerHistory(std::vector<Breakpoint> points, std::vector<double> starts)
    : points_(std::move(points)), pulseStarts_(std::move(starts)) {
  // The history is zero outside its points, so the first fraction is itself a jump. rectangle(1)
  // yields steps +1 at 0 and -1 at 1, and one segment. A ramp from 0 pushes a zero jump here,
  // erased at the end.
  steps_.push_back({points_.front().seconds, points_.front().fraction});
  for (std::size_t i = 1; i < points_.size(); ++i) {
    const auto& a = points_[i - 1];
    const auto& b = points_[i];
    if (b.seconds == a.seconds) {
      if (b.fraction != a.fraction) steps_.push_back({a.seconds, b.fraction - a.fraction});
    } else {
      segments_.push_back({a.seconds, b.seconds, a.fraction, b.fraction});
    }
  }
  if (points_.back().fraction != 0) steps_.push_back({points_.back().seconds, -points_.back().fraction});
  std::erase_if(steps_, [](const Step& s) { return s.jump == 0; });
}

PowerHistory PowerHistory::train(int count, double periodSeconds) const {
  if (count < 1) throw std::invalid_argument("a train needs at least one pulse");
  // Written as a negated >= so that a NaN period is refused too.
  if (count > 1 && !(periodSeconds >= duration()))
    throw std::invalid_argument("the period must be at least the pulse's duration");
  std::vector<Breakpoint> all;
  std::vector<double> starts;
  for (int n = 0; n < count; ++n) {
    const double shift = n * periodSeconds;
    starts.push_back(shift);
    if (n > 0 && shift > all.back().seconds) {
      // Nothing between the pulses.
      if (all.back().fraction != 0) all.push_back({all.back().seconds, 0});
      // Without this zero the gap would become a ramp. A 1 s rectangle with a 3 s period needs (3,
      // 0) before (3, 1) to stay at zero from 1 to 3.
      if (points_.front().fraction != 0) all.push_back({shift, 0});
    }
    // n·period + t can round below the previous pulse's end when the
    // period equals the duration; time must not run backwards.
    for (const auto& p : points_)
      all.push_back({all.empty() ? p.seconds + shift : std::max(p.seconds + shift, all.back().seconds), p.fraction});
  }
  // Of the points at one time only the first and the last count.
  std::vector<Breakpoint> kept;
  // For rectangles back to back, the points (1, 1), (1, 0), (1, 1) lose the middle one, so the
  // constructor sees equal fractions and records no jump.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool sameAsPrevious = i > 0 && all[i - 1].seconds == all[i].seconds;
    const bool sameAsNext = i + 1 < all.size() && all[i + 1].seconds == all[i].seconds;
    if (sameAsPrevious && sameAsNext) continue;
    if (sameAsPrevious && all[i - 1].fraction == all[i].fraction && !kept.empty() &&
        kept.back().seconds == all[i].seconds)
      continue;
    kept.push_back(all[i]);
  }
  all = std::move(kept);
  return PowerHistory(std::move(all), std::move(starts));
}

double PowerHistory::at(double t) const {
  if (points_.empty() || t < points_.front().seconds || t >= points_.back().seconds) return 0;
  // The last point at or before t; a time given twice takes the later point.
  auto it = std::upper_bound(points_.begin(), points_.end(), t,
                             [](double v, const Breakpoint& p) { return v < p.seconds; });
  const auto& a = *(it - 1);
  // Reached only for a NaN time, which passes the range test and makes the search return the end.
  if (it == points_.end()) return 0;
  const auto& b = *it;
  if (b.seconds == a.seconds) return b.fraction;
  return a.fraction + (b.fraction - a.fraction) * (t - a.seconds) / (b.seconds - a.seconds);
}

double PowerHistory::energy() const {
  double e = 0;
  // The trapezoid is exact for a linear piece; jumps have no width and add nothing.
  for (const auto& s : segments_) e += 0.5 * (s.from + s.to) * (s.end - s.start);
  return e;
}

double PowerHistory::peakFraction() const {
  double m = 0;
  // Linear pieces have their maximum at an end, so the breakpoints suffice.
  for (const auto& p : points_) m = std::max(m, p.fraction);
  return m;
}

std::vector<double> PowerHistory::times() const {
  std::vector<double> t;
  for (const auto& p : points_)
    if (t.empty() || t.back() != p.seconds) t.push_back(p.seconds);
  return t;
}

// Compares the points exactly, so a rectangle with an extra point along its top is not recognised.
bool PowerHistory::isRectangle() const {
  return points_.size() == 3 && points_[0].seconds == 0 && points_[0].fraction == 1 &&
         points_[1].fraction == 1 && points_[2].seconds == points_[1].seconds && points_[2].fraction == 0;
}

}  // namespace ph::physics
