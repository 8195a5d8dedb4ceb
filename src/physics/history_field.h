// The 1-D field at one depth of any power history: the superposition of the
// depth kernel's responses to the history's linear pieces, each taken at
// its own lag. A rectangular pulse, a shaped pulse and a train are all one
// history, so one field and one set of searches serve them all.
#pragma once

#include <array>
#include <vector>

#include "physics/depth_kernel.h"
#include "physics/point_field.h"
#include "physics/power_history.h"

namespace ph::physics {

// The terms of each Chebyshev series of the far field.
inline constexpr int HistoryFieldNodes = 24;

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
  // The far field. The intervals before the last are grouped in cells of
  // 2^k consecutive intervals at each level k >= 1. Seen from a target
  // cell, a source cell of its level with at least one cell between them,
  // and whose parent is the target's parent or that parent's predecessor,
  // contributes a smooth function over the target's time span (its nearest
  // singularity, the end of its last piece, lies at least a cell away),
  // held as a Chebyshev series of kNodes terms for each part of the field.
  // Every piece before the target's own and previous level-1 cells is in
  // exactly one such source cell, so an interval's field is those series at
  // one time each plus a few pieces summed directly: with a train of N
  // pulses, O(log N) work for a time instead of O(N).
  static constexpr int kNodes = HistoryFieldNodes;
  struct FarSeries {
    double from = 0, to = 0;  // the target's time span, s
    int firstPiece = 0, endPiece = 0;
    bool direct = false;  // the series did not converge: the pieces are summed
    std::array<std::array<double, kNodes>, 5> c{};
  };
  PointSample pieceSum(int firstPiece, int endPiece, Instant at) const;
  void buildFarField();
  int firstPieceIn(int interval) const;  // the first piece starting at or after that interval

  DepthKernel kernel_;
  PowerHistory history_;
  double flux_;
  std::vector<double> times_;
  std::vector<Piece> pieces_;  // the pieces with power, in time order
  // far_[k - 1][2·T + m]: the series of target cell T's m-th source (m = 0, 1) at level k; -1 none.
  std::vector<std::vector<int>> far_;
  std::vector<FarSeries> series_;
};

}  // namespace ph::physics
