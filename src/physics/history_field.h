// The 1-D field at one depth of any power history: the superposition of the
// depth kernel's responses to the history's linear pieces, each taken at
// its own lag. A rectangular pulse, a shaped pulse and a train are all one
// history, so one field and one set of searches serve them all.
#pragma once

#include <vector>

#include "physics/depth_kernel.h"
#include "physics/point_field.h"
#include "physics/power_history.h"

namespace ph::physics {

// A moment of the history: `offset` seconds after its breakpoint `index`
// (an index into HistoryField::times()). Held apart from the time since
// the start so that a moment just after a breakpoint keeps the digits of
// its offset: 0.01 µm below the surface the features after the end of a
// pulse lie some 1e-11 s after it.
struct Instant {
  int index = 0;
  double offset = 0;  // s, >= 0
};

class HistoryField final : public PointField {
 public:
  // flux: the absorbed flux, W/m², that the history's fraction 1 stands for.
  HistoryField(DepthKernel kernel, PowerHistory history, double flux);

  const DepthKernel& kernel() const { return kernel_; }
  const PowerHistory& history() const { return history_; }
  double flux() const { return flux_; }
  // The distinct breakpoint times, ascending; the first is 0. Interval i
  // runs from times()[i] to times()[i + 1], the last one for ever.
  const std::vector<double>& times() const { return times_; }
  int intervals() const { return static_cast<int>(times_.size()); }
  // The length of interval i (infinite for the last).
  double length(int index) const;

  double seconds(Instant at) const { return times_[at.index] + at.offset; }
  // The interval holding t (the later one at a breakpoint) and the offset.
  Instant instant(double seconds) const;
  // seconds(later) - seconds(earlier), without the cancellation of two
  // offsets after the same breakpoint.
  double between(Instant earlier, Instant later) const;

  PointSample at(Instant at) const;

  double rise(double t) const override { return sample(t).rise; }
  double rate(double t) const override { return sample(t).rate; }
  double gradient(double t) const override { return sample(t).gradient; }
  PointSample sample(double t) const override { return at(instant(t)); }
  bool hasSlopes() const override { return true; }
  std::vector<double> breakpoints() const override { return times_; }
  double first() const override { return 0; }
  // Past the settling lag after the last power the field only relaxes.
  double last() const override { return times_.back() + kernel_.settleLag(); }
  double limit() const override { return flux_ * history_.energy() * kernel_.limitPerEnergy(); }
  double precision() const override { return 1e-14; }
  double featureTime() const override { return kernel_.timeScale(); }

 private:
  struct Piece {
    int startIndex = 0, endIndex = 0;  // into times_
    double from = 0, to = 0;          // fractions
    double span = 0;                  // s
  };
  DepthKernel kernel_;
  PowerHistory history_;
  double flux_;
  std::vector<double> times_;
  std::vector<Piece> pieces_;  // the pieces with power, in time order
};

}  // namespace ph::physics
