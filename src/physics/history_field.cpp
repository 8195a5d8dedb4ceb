#include "physics/history_field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ph::physics {

HistoryField::HistoryField(DepthKernel kernel, PowerHistory history, double flux)
    : kernel_(std::move(kernel)), history_(std::move(history)), flux_(flux), times_(history_.times()) {
  if (!(flux_ >= 0) || !std::isfinite(flux_)) throw std::invalid_argument("a field needs a finite flux of at least 0");
  const auto indexOf = [&](double t) {
    return static_cast<int>(std::lower_bound(times_.begin(), times_.end(), t) - times_.begin());
  };
  for (const Segment& s : history_.segments()) {
    if (s.from == 0 && s.to == 0) continue;  // the pause between two pulses
    pieces_.push_back({indexOf(s.start), indexOf(s.end), s.from, s.to, s.end - s.start});
  }
}

double HistoryField::length(int index) const {
  if (index + 1 >= intervals()) return std::numeric_limits<double>::infinity();
  return times_[index + 1] - times_[index];
}

Instant HistoryField::instant(double seconds) const {
  if (!(seconds > 0)) return {0, std::max(seconds, 0.0)};
  const auto it = std::upper_bound(times_.begin(), times_.end(), seconds);
  const int index = static_cast<int>(it - times_.begin()) - 1;
  return {index, seconds - times_[index]};
}

double HistoryField::between(Instant earlier, Instant later) const {
  if (earlier.index == later.index) return later.offset - earlier.offset;
  return (times_[later.index] - times_[earlier.index]) + (later.offset - earlier.offset);
}

PointSample HistoryField::at(Instant at) const {
  PointSample sum{0, 0, 0, 0, 0};
  const double t = times_[at.index];
  for (const Piece& p : pieces_) {
    if (p.startIndex > at.index) break;
    PointSample s;
    if (p.endIndex <= at.index) {
      // Ended: the time since its end, exact for the piece ending at this breakpoint.
      const double after = p.endIndex == at.index ? at.offset : (t - times_[p.endIndex]) + at.offset;
      s = kernel_.endedPiece(p.from, p.to, p.span, after);
    } else {
      s = kernel_.piece(p.from, p.to, p.span, (t - times_[p.startIndex]) + at.offset);
    }
    sum.rise += s.rise;
    sum.rate += s.rate;
    sum.gradient += s.gradient;
    sum.rateSlope += s.rateSlope;
    sum.gradientRate += s.gradientRate;
  }
  sum.rise *= flux_;
  sum.rate *= flux_;
  sum.gradient *= flux_;
  sum.rateSlope *= flux_;
  sum.gradientRate *= flux_;
  return sum;
}

}  // namespace ph::physics
