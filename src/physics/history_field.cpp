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

namespace {

using Values = std::array<std::array<double, HistoryFieldNodes>, 5>;  // [part][node]

// Chebyshev coefficients from values at the points; whether the series
// converged (its last terms down to the rounding of the values, about
// ε·sqrt(nodes) of its largest term) and the terms that count. A part is
// measured against no less than its natural size, `span` being the time
// span and `reach` the depth heat reaches in it: a plate's slopes long
// after a pulse have decayed to rounding, which no series resolves or needs.
bool toSeries(const Values& v, std::array<std::array<double, 5>, HistoryFieldNodes>& c, int& terms, double span,
              double reach) {
  const auto& table = chebyshev();
  constexpr int N = HistoryFieldNodes;
  bool converged = true;
  terms = 1;
  std::array<double, 5> size{};
  for (int q = 0; q < 5; ++q)
    for (int j = 0; j < N; ++j) size[q] = std::max(size[q], std::fabs(v[q][j]));
  const std::array<double, 5> natural{size[0], size[0] / span, size[0] / reach, size[0] / (span * span),
                                      size[0] / (reach * span)};
  for (int q = 0; q < 5; ++q) {
    double largest = natural[q];
    for (int n = 0; n < N; ++n) {
      double sum = 0;
      for (int j = 0; j < N; ++j) sum += v[q][j] * table.cosine[n][j];
      c[n][q] = (n == 0 ? 1.0 : 2.0) * sum / N;
      largest = std::max(largest, std::fabs(c[n][q]));
    }
    if (!(std::fabs(c[N - 1][q]) + std::fabs(c[N - 2][q]) <= 2e-14 * largest)) converged = false;
    for (int n = N - 1; n >= terms; --n) {
      if (std::fabs(c[n][q]) > 1e-17 * largest) {
        terms = n + 1;
        break;
      }
    }
  }
  return converged;
}

}  // namespace

std::array<double, 5> HistoryField::FarSeries::at(double t) const {
  // Clenshaw's recurrence for the five series at once.
  const double x = (2 * t - from - to) / (to - from);
  std::array<double, 5> b1{}, b2{};
  for (int n = terms - 1; n >= 1; --n) {
    for (int q = 0; q < 5; ++q) {
      const double b = 2 * x * b1[q] - b2[q] + c[n][q];
      b2[q] = b1[q];
      b1[q] = b;
    }
  }
  std::array<double, 5> v;
  for (int q = 0; q < 5; ++q) v[q] = x * b1[q] - b2[q] + c[0][q];
  return v;
}

void HistoryField::buildFarField() {
  const auto& table = chebyshev();
  const int cells0 = intervals() - 1;  // the intervals before the last, which never ends
  int top = 0;
  while ((cells0 + (2 << top) - 1) / (2 << top) >= 3) ++top;  // the levels with a source somewhere
  // From the top level down: each cell's series is its parent's, re-expanded
  // over the cell's own span (a polynomial stays one), plus its own sources'.
  std::vector<FarSeries> above;
  for (int k = top; k >= 1; --k) {
    const int size = 1 << k, cells = (cells0 + size - 1) / size;
    std::vector<FarSeries> level(cells);
    for (int T = 0; T < cells; ++T) {
      FarSeries& f = level[T];
      f.from = times_[T * size];
      f.to = times_[std::min((T + 1) * size, cells0)];
      const double span = f.to - f.from, reach = std::sqrt(kernel_.diffusivity() * span);
      Values v{};
      std::array<double, HistoryFieldNodes> t{};
      for (int j = 0; j < kNodes; ++j) t[j] = 0.5 * (f.from + f.to) + 0.5 * (f.to - f.from) * table.cosine[1][j];
      if (!above.empty()) f.direct = above[T / 2].direct;
      if (!above.empty() && above[T / 2].any) {
        const FarSeries& parent = above[T / 2];
        f.any = true;
        for (int j = 0; j < kNodes; ++j) {
          const std::array<double, 5> p = parent.at(t[j]);
          for (int q = 0; q < 5; ++q) v[q][j] = p[q];
        }
      }
      const int P = T / 2;
      for (int S = std::max(0, 2 * P - 2); S <= std::min(2 * P - 1, T - 2); ++S) {
        const int first = firstPieceIn(S * size), end = firstPieceIn((S + 1) * size);
        if (first == end) continue;  // no power in it
        Values own{};
        for (int j = 0; j < kNodes; ++j) {
          const PointSample s = pieceSum(first, end, instant(t[j]));
          own[0][j] = s.rise;
          own[1][j] = s.rate;
          own[2][j] = s.gradient;
          own[3][j] = s.rateSlope;
          own[4][j] = s.gradientRate;
        }
        std::array<std::array<double, 5>, HistoryFieldNodes> c;
        int terms;
        if (!toSeries(own, c, terms, span, reach)) {
          f.direct.push_back({first, end});  // summed at each time instead
          continue;
        }
        f.any = true;
        for (int q = 0; q < 5; ++q)
          for (int j = 0; j < kNodes; ++j) v[q][j] += own[q][j];
      }
      if (f.any) toSeries(v, f.c, f.terms, span, reach);
    }
    above = std::move(level);
  }
  far_ = std::move(above);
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
    if (static_cast<std::size_t>(i / 2) < far_.size()) {
      const FarSeries& f = far_[i / 2];
      if (f.any) {
        const std::array<double, 5> v = f.at(seconds(at));
        sum.rise += v[0];
        sum.rate += v[1];
        sum.gradient += v[2];
        sum.rateSlope += v[3];
        sum.gradientRate += v[4];
      }
      for (const auto& [first, end] : f.direct) {
        const PointSample s = pieceSum(first, end, at);
        sum.rise += s.rise;
        sum.rate += s.rate;
        sum.gradient += s.gradient;
        sum.rateSlope += s.rateSlope;
        sum.gradientRate += s.gradientRate;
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
