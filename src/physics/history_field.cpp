#include "physics/history_field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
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
  buildFarField();
}

int HistoryField::firstPieceIn(int interval) const {
  return static_cast<int>(std::lower_bound(pieces_.begin(), pieces_.end(), interval,
                                           [](const Piece& p, int i) { return p.startIndex < i; }) -
                          pieces_.begin());
}

namespace {

// cos(pi·n·(j + 1/2)/N) for the transform from values at the Chebyshev
// points to coefficients, and the points themselves (n = 1).
struct ChebyshevTable {
  std::array<std::array<double, HistoryFieldNodes>, HistoryFieldNodes> cosine{};
  ChebyshevTable() {
    for (int n = 0; n < HistoryFieldNodes; ++n)
      for (int j = 0; j < HistoryFieldNodes; ++j)
        cosine[n][j] = std::cos(std::numbers::pi * n * (j + 0.5) / HistoryFieldNodes);
  }
};

const ChebyshevTable& chebyshev() {
  static const ChebyshevTable table;
  return table;
}

}  // namespace

void HistoryField::buildFarField() {
  const auto& table = chebyshev();
  const int cells0 = intervals() - 1;  // the intervals before the last, which never ends
  for (int k = 1; (1 << k) < 2 * cells0; ++k) {
    const int size = 1 << k, cells = (cells0 + size - 1) / size;
    std::vector<int> level(2 * cells, -1);
    for (int T = 2; T < cells; ++T) {
      const int P = T / 2;
      for (int m = 0; m < 2; ++m) {
        const int S = 2 * P - 2 + m;
        if (S < 0 || S > T - 2) continue;
        FarSeries f;
        f.firstPiece = firstPieceIn(S * size);
        f.endPiece = firstPieceIn((S + 1) * size);
        if (f.firstPiece == f.endPiece) continue;  // no power in it
        f.from = times_[T * size];
        f.to = times_[std::min((T + 1) * size, cells0)];
        // The parts at the Chebyshev points of the first kind.
        std::array<std::array<double, kNodes>, 5> v{};
        for (int j = 0; j < kNodes; ++j) {
          const double x = table.cosine[1][j];
          const double t = 0.5 * (f.from + f.to) + 0.5 * (f.to - f.from) * x;
          const PointSample s = pieceSum(f.firstPiece, f.endPiece, instant(t));
          v[0][j] = s.rise;
          v[1][j] = s.rate;
          v[2][j] = s.gradient;
          v[3][j] = s.rateSlope;
          v[4][j] = s.gradientRate;
        }
        for (int q = 0; q < 5; ++q) {
          double largest = 0;
          for (int n = 0; n < kNodes; ++n) {
            double sum = 0;
            for (int j = 0; j < kNodes; ++j) sum += v[q][j] * table.cosine[n][j];
            f.c[q][n] = (n == 0 ? 1.0 : 2.0) * sum / kNodes;
            largest = std::max(largest, std::fabs(f.c[q][n]));
          }
          // Converged when the last terms are down to the rounding of the
          // values (about ε·sqrt(kNodes) of the largest term).
          const double tail = std::fabs(f.c[q][kNodes - 1]) + std::fabs(f.c[q][kNodes - 2]);
          if (!(tail <= 2e-14 * largest)) f.direct = true;
        }
        level[2 * T + m] = static_cast<int>(series_.size());
        series_.push_back(f);
      }
    }
    far_.push_back(std::move(level));
  }
}

PointSample HistoryField::pieceSum(int firstPiece, int endPiece, Instant at) const {
  PointSample sum{0, 0, 0, 0, 0};
  const double t = times_[at.index];
  for (int k = firstPiece; k < endPiece; ++k) {
    const Piece& p = pieces_[k];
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
  return sum;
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
  const int i = at.index;
  PointSample sum;
  if (i + 1 >= intervals() || far_.empty()) {
    sum = pieceSum(0, static_cast<int>(pieces_.size()), at);
  } else {
    // Directly: the pieces of this level-1 cell and the one before.
    sum = pieceSum(firstPieceIn(std::max(0, 2 * (i / 2 - 1))), static_cast<int>(pieces_.size()), at);
    const double t = seconds(at);
    for (std::size_t level = 0; level < far_.size(); ++level) {
      const int T = i >> (level + 1);
      for (int m = 0; m < 2; ++m) {
        const std::size_t slot = 2 * static_cast<std::size_t>(T) + m;
        if (slot >= far_[level].size() || far_[level][slot] < 0) continue;
        const FarSeries& f = series_[far_[level][slot]];
        if (f.direct) {
          const PointSample s = pieceSum(f.firstPiece, f.endPiece, at);
          sum.rise += s.rise;
          sum.rate += s.rate;
          sum.gradient += s.gradient;
          sum.rateSlope += s.rateSlope;
          sum.gradientRate += s.gradientRate;
          continue;
        }
        // Clenshaw's recurrence for the five series at once.
        const double x = (2 * t - f.from - f.to) / (f.to - f.from);
        std::array<double, 5> b1{}, b2{};
        for (int n = kNodes - 1; n >= 1; --n) {
          for (int q = 0; q < 5; ++q) {
            const double b = 2 * x * b1[q] - b2[q] + f.c[q][n];
            b2[q] = b1[q];
            b1[q] = b;
          }
        }
        std::array<double, 5> v;
        for (int q = 0; q < 5; ++q) v[q] = x * b1[q] - b2[q] + f.c[q][0];
        sum.rise += v[0];
        sum.rate += v[1];
        sum.gradient += v[2];
        sum.rateSlope += v[3];
        sum.gradientRate += v[4];
      }
    }
  }
  sum.rise *= flux_;
  sum.rate *= flux_;
  sum.gradient *= flux_;
  sum.rateSlope *= flux_;
  sum.gradientRate *= flux_;
  return sum;
}
}  // namespace ph::physics
