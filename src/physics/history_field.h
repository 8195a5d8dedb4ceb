// The 1-D field at one depth of any power history: the superposition of the
// depth kernel's responses to the history's linear pieces, each taken at
// its own lag. A rectangular pulse, a shaped pulse and a train are all one
// history, so one field and one set of searches serve them all.
#pragma once

#include <array>
#include <memory>
#include <utility>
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
  // taken as a Chebyshev series of kNodes terms for each part of the field.
  // Every piece before the target's own and previous level-1 cells is in
  // exactly one such source cell at one level. A cell's series also holds
  // its parent's, re-expanded over the cell's span (exactly: a polynomial
  // stays one), so each level-1 cell ends with one series for all its far
  // pieces: with a train of N pulses an interval's field is that series at
  // one time plus a few pieces summed directly, O(N log N) once to build.
  static constexpr int kNodes = HistoryFieldNodes;
  struct FarSeries {
    double from = 0, to = 0;  // the cell's time span, s
    bool any = false;         // a series at all
    int terms = 0;            // the terms that count (those after are below 1e-17 of the largest)
    std::array<std::array<double, 5>, kNodes> c{};  // c[n][part]
    // Sources whose series did not converge: their pieces, summed at each time.
    std::vector<std::pair<int, int>> direct;
    std::array<double, 5> at(double t) const;
  };
  // The far field of a train of N pulses alike, each `period` after the
  // last. In period n (from the start of pulse n to the next start) the
  // pulses n-1, n-2, ... are one function of the offset u since that start:
  // the same pulse at the lags u + j·period. Their sum from lag `near` on is
  // one Chebyshev series over the period, the running sum over n of each
  // lag's values at the series' points, so the whole train costs about
  // N·kNodes piece evaluations to build and a time costs one series and the
  // `near` nearest pulses. The series need the nearest pulse left out to be
  // smooth over the period, two where the pulses fill more of it; where a
  // period's series still does not converge (steep onsets deep down) more
  // pulses are summed directly there.
  struct PeriodSeries {
    int near = 0;   // the pulses summed directly: this one and near - 1 before it
    int terms = 0;  // 0: no series (every earlier pulse is summed directly)
    std::array<std::array<double, 5>, kNodes> c{};
  };
  // After the last pulse the field runs on for ever, no span for a series:
  // there the pulses before the last are taken in groups (a binary tree
  // over them), each group as kNodes impulses at the Chebyshev points of
  // its span whose weights are the moments of its flux against the
  // interpolating polynomials of those points. A group counts as a whole
  // from a time at least its span after its end (and far enough that the
  // onset exp(-z²/(4a·τ)) changes slowly over it), its children otherwise.
  struct Group {
    int first = 0, last = 0;     // pulses
    double span = 0;             // s, from the start of the first pulse's power
    int left = -1, right = -1;   // children, none for one pulse
    std::array<double, kNodes> at{}, weight{};  // the impulses' times (in the span) and weights (s)
  };
  struct Train {
    int pulses = 0, intervals = 0;  // intervals per period
    int near = 1;                   // the pulses a period's series leaves out
    double period = 0;
    int pieces = 0;                 // a pulse's (the first's: pieces_[0] ... pieces_[pieces - 1])
    double powerFrom = 0;           // s into a period where the pulse's power starts
    std::vector<PeriodSeries> periods;
    std::shared_ptr<const std::vector<Group>> groups;  // the root last; none: the pulses summed directly
  };
  PointSample pieceSum(int firstPiece, int endPiece, Instant at) const;
  // A train's field: at offset s into interval Q of period n (Q counted
  // from the period's start) ...
  PointSample trainAt(Instant at) const;
  // ... the pulse j periods before, from the first pulse's pieces: a train
  // is taken as its pulses exactly alike, each one period after the last
  // (its breakpoints n·period + t, rounded, would give pulse n a length off
  // by up to epsilon·n·period),
  PointSample pulseAt(int j, int Q, double s) const;
  // ... and, after the last pulse, a group's pulses.
  PointSample groupSum(int group, int n, int Q, double s) const;
  void buildFarField();
  bool buildTrain();
  void buildGroups();
  std::vector<Group> groupsOf(const Train& train) const;
  int firstPieceIn(int interval) const;  // the first piece starting at or after that interval

  DepthKernel kernel_;
  PowerHistory history_;
  double flux_;
  std::vector<double> times_;
  std::vector<Piece> pieces_;  // the pieces with power, in time order
  std::vector<FarSeries> far_;  // for each level-1 cell (intervals 2T and 2T + 1)
  Train train_;                 // a train's far field (train_.pulses 0: none)
};

}  // namespace ph::physics
