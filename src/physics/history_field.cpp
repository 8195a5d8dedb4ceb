#include "physics/history_field.h"
#include "physics/gauss_legendre.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <type_traits>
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

namespace {

using Coefficients = std::array<std::array<double, 5>, HistoryFieldNodes>;

// Clenshaw's recurrence for the five series at once, at x in [-1, 1].
std::array<double, 5> clenshaw(const Coefficients& c, int terms, double x) {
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

// The polynomials of degree nodes - 1 that interpolate at the Chebyshev
// points x_m (1 at x_m, 0 at the others), all at one x, in the barycentric
// form, which stays accurate for these points.
std::array<double, HistoryFieldNodes> interpolants(double x) {
  constexpr int N = HistoryFieldNodes;
  static const auto weights = [] {
    std::array<double, N> w{};
    for (int m = 0; m < N; ++m) w[m] = (m % 2 ? -1.0 : 1.0) * std::sin(std::numbers::pi * (m + 0.5) / N);
    return w;
  }();
  const auto& table = chebyshev();
  std::array<double, N> l{};
  double sum = 0;
  for (int m = 0; m < N; ++m) {
    const double d = x - table.cosine[1][m];
    if (d == 0) {
      l.fill(0);
      l[m] = 1;
      return l;
    }
    l[m] = weights[m] / d;
    sum += l[m];
  }
  for (double& v : l) v /= sum;
  return l;
}

// Gauss-Legendre's rule of 13 nodes on [-1, 1]: exact for the flux of a
// linear piece times an interpolant of degree HistoryFieldNodes - 1.
constexpr int kMomentNodes = HistoryFieldNodes / 2 + 1;
struct MomentRule {
  std::array<double, kMomentNodes> node{}, weight{};
  MomentRule() {
    constexpr int n = kMomentNodes;
    for (int i = 0; i < n; ++i) {
      const physics::LegendreNode g = physics::legendreNode(n, i);
      node[i] = g.x;
      weight[i] = g.weight;
    }
  }
};

const MomentRule& momentRule() {
  static const MomentRule rule;
  return rule;
}

// Neumaier's compensated sum: a period's series is the sum of up to N
// lags' values, which would otherwise lose log2(N) bits or more.
struct Compensated {
  double sum = 0, carry = 0;
  void add(double v) {
    const double t = sum + v;
    carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  }
  double value() const { return sum + carry; }
};

}  // namespace

std::array<double, 5> HistoryField::FarSeries::at(double t) const {
  return clenshaw(c, terms, (2 * t - from - to) / (to - from));
}

void HistoryField::buildFarField() {
  if (buildTrain()) return;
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

namespace {

constexpr int kFarNodes = 12;  // the points of a period's far lags
using FarValues = std::array<std::array<double, kFarNodes>, 5>;

template <int N>
struct CosineTable {
  std::array<std::array<double, N>, N> cosine{};
  CosineTable() {
    for (int n = 0; n < N; ++n)
      for (int j = 0; j < N; ++j) cosine[n][j] = std::cos(std::numbers::pi * n * (j + 0.5) / N);
  }
};

const CosineTable<kFarNodes>& farChebyshev() {
  static const CosineTable<kFarNodes> table;
  return table;
}

// The Chebyshev coefficients of values at N points (N = kNodes or kFarNodes),
// as kNodes terms (those past N zero).
template <std::size_t N>
Coefficients coefficients(const std::array<std::array<double, N>, 5>& v) {
  const auto& cosine = [] () -> const auto& {
    if constexpr (N == HistoryFieldNodes) return chebyshev().cosine;
    else return farChebyshev().cosine;
  }();
  Coefficients c{};
  for (int q = 0; q < 5; ++q)
    for (std::size_t n = 0; n < N; ++n) {
      double sum = 0;
      for (std::size_t j = 0; j < N; ++j) sum += v[q][j] * cosine[n][j];
      c[n][q] = (n == 0 ? 1.0 : 2.0) * sum / N;
    }
  return c;
}

// Each part's scale in a series: its largest term, and no less than its
// natural size from the rise's (the time span, and the depth heat reaches
// in it), as toSeries takes it.
std::array<double, 5> scales(const Coefficients& c, double span, double reach) {
  double rise = 0;
  for (const auto& term : c) rise += std::fabs(term[0]);
  const std::array<double, 5> natural{rise, rise / span, rise / reach, rise / (span * span), rise / (reach * span)};
  std::array<double, 5> largest = natural;
  for (const auto& term : c)
    for (int q = 0; q < 5; ++q) largest[q] = std::max(largest[q], std::fabs(term[q]));
  return largest;
}

// Whether `part`, a series of `points` terms, has its last two terms down
// to rounding against the scale of the series that holds it.
bool converged(const Coefficients& part, int points, const std::array<double, 5>& largest) {
  for (int q = 0; q < 5; ++q)
    if (!(std::fabs(part[points - 1][q]) + std::fabs(part[points - 2][q]) <= 2e-14 * largest[q])) return false;
  return true;
}

// The terms that count: those after are below 1e-17 of the scale.
int termsOf(const Coefficients& c, const std::array<double, 5>& largest) {
  int terms = 1;
  for (int q = 0; q < 5; ++q)
    for (int n = HistoryFieldNodes - 1; n >= terms; --n)
      if (std::fabs(c[n][q]) > 1e-17 * largest[q]) {
        terms = n + 1;
        break;
      }
  return terms;
}

// From this many pulses on a train takes the far field of its periods, and
// after its last pulse the groups of those before it (fewer are summed).
constexpr int kTrainFrom = 4;
constexpr int kGroupsFrom = 8;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

void add(PointSample& sum, const PointSample& s) {
  sum.rise += s.rise;
  sum.rate += s.rate;
  sum.gradient += s.gradient;
  sum.rateSlope += s.rateSlope;
  sum.gradientRate += s.gradientRate;
}

}  // namespace

bool HistoryField::buildTrain() {
  const std::vector<double>& starts = history_.pulseStarts();
  const int N = static_cast<int>(starts.size());
  if (N < kTrainFrom) return false;
  Train train;
  train.pulses = N;
  train.period = starts[1];  // each start is formed as n·period
  const double P = train.period;
  const int m = static_cast<int>(std::lower_bound(times_.begin(), times_.end(), starts[1]) - times_.begin());
  train.intervals = m;
  const int last = intervals() - 1;  // the interval that never ends
  // The last pulse ends its period (the period is its duration) or leaves
  // out the pause after it.
  if (m < 1 || (last != N * m - 1 && last != N * m)) return false;
  // Every pulse alike: its breakpoints the first one's shifted by its start
  // (to their rounding), its pieces the first one's.
  for (int n = 1; n < N; ++n) {
    for (int q = 0; q < m && n * m + q < last; ++q) {
      const double t = times_[n * m + q];
      if (!(std::fabs((t - starts[n]) - times_[q]) <= 4 * kEpsilon * t)) return false;
    }
  }
  const int k = firstPieceIn(m);
  if (k < 1 || static_cast<int>(pieces_.size()) != N * k) return false;
  train.pieces = k;
  train.powerFrom = times_[pieces_[0].startIndex];
  for (int n = 1; n < N; ++n) {
    for (int p = 0; p < k; ++p) {
      const Piece &a = pieces_[p], &b = pieces_[n * k + p];
      if (b.startIndex != a.startIndex + n * m || b.endIndex != a.endIndex + n * m || b.from != a.from ||
          b.to != a.to)
        return false;
    }
  }

  // The nearest pulse left out must end at least 0.8 of a period before
  // the period's start (its singularity then lies 2.6 half-periods from the
  // period's middle, and the series converges as 5^-n); the second one
  // always does.
  const double end = times_[pieces_[k - 1].endIndex];  // the pulse's last power
  train.near = end <= 0.2 * P ? 1 : 2;
  const int J0 = train.near;

  // Each lag's values at the series' points: the first pulse's pieces, all
  // ended, j periods before. The lags from J1 on lie 7 periods or more
  // before the period's start, where kFarNodes points resolve them (their
  // series converges as 30^-n), and their running sum is the part of each
  // period's series that changes from one to the next; the lags before J1
  // are the same in every period, on all kNodes points.
  const int J1 = J0 + 7;
  const auto lagValues = [&](int j, const auto& points, auto& values) {
    for (int p = 0; p < k; ++p) {
      const Piece& piece = pieces_[p];
      const double before = j * P - times_[piece.endIndex];
      for (std::size_t g = 0; g < points.size(); ++g) {
        const PointSample v = kernel_.endedPiece(piece.from, piece.to, piece.span, before + points[g]);
        values[0][g] += v.rise;
        values[1][g] += v.rate;
        values[2][g] += v.gradient;
        values[3][g] += v.rateSlope;
        values[4][g] += v.gradientRate;
      }
    }
  };
  const auto pointsOf = [&](const auto& table) {
    std::array<double, std::tuple_size_v<std::decay_t<decltype(table.cosine[1])>>> u{};
    for (std::size_t g = 0; g < u.size(); ++g) u[g] = 0.5 * P + 0.5 * P * table.cosine[1][g];
    return u;
  };
  const auto near = pointsOf(chebyshev());
  const auto far = pointsOf(farChebyshev());
  std::vector<Values> nearLags(std::min(J1, N));
  for (int j = J0; j < std::min(J1, N); ++j) lagValues(j, near, nearLags[j]);
  std::vector<FarValues> farLags(N);
  for (int j = J1; j < N; ++j) lagValues(j, far, farLags[j]);

  const double reach = std::sqrt(kernel_.diffusivity() * P);
  train.periods.resize(N);
  std::array<std::array<Compensated, kFarNodes>, 5> running{};
  Coefficients nearSeries{};
  Coefficients farSeries{};
  for (int n = 0; n < N; ++n) {
    PeriodSeries& ps = train.periods[n];
    ps.near = n + 1;  // until a series converges: every pulse directly
    if (n < J0) continue;
    if (n < J1) {
      std::array<std::array<Compensated, kNodes>, 5> acc{};
      for (int j = J0; j <= n; ++j)
        for (int q = 0; q < 5; ++q)
          for (int g = 0; g < kNodes; ++g) acc[q][g].add(nearLags[j][q][g]);
      Values v{};
      for (int q = 0; q < 5; ++q)
        for (int g = 0; g < kNodes; ++g) v[q][g] = acc[q][g].value();
      nearSeries = coefficients(v);
    } else {
      for (int q = 0; q < 5; ++q)
        for (int g = 0; g < kFarNodes; ++g) running[q][g].add(farLags[n][q][g]);
      FarValues v{};
      for (int q = 0; q < 5; ++q)
        for (int g = 0; g < kFarNodes; ++g) v[q][g] = running[q][g].value();
      const auto c = coefficients(v);
      for (int g = 0; g < kFarNodes; ++g) farSeries[g] = c[g];
    }
    // One series of the two, converged where each one's last terms are
    // down to rounding against the sum's largest.
    Coefficients sum = nearSeries;
    for (int g = 0; g < kFarNodes; ++g)
      for (int q = 0; q < 5; ++q) sum[g][q] += farSeries[g][q];
    const std::array<double, 5> scale = scales(sum, P, reach);
    if (converged(nearSeries, kNodes, scale) && converged(farSeries, kFarNodes, scale)) {
      ps.near = J0;
      ps.c = sum;
      ps.terms = termsOf(sum, scale);
    } else if (n >= J1) {
      // Steep onsets deep down: the nearer lags summed directly.
      const std::array<double, 5> farScale = scales(farSeries, P, reach);
      if (converged(farSeries, kFarNodes, farScale)) {
        ps.near = J1;
        ps.c = farSeries;
        ps.terms = termsOf(farSeries, farScale);
      }
    }
  }
  train_ = std::move(train);
  buildGroups();
  return true;
}

void HistoryField::buildGroups() {
  Train& train = train_;
  const int M = train.pulses - 1;  // the last pulse is always summed directly
  if (M < kGroupsFrom) return;
  // The groups are the train's alone, the same at every depth: those of the
  // last train asked for on this thread are kept.
  std::vector<double> key{double(train.pulses), train.period};
  for (int p = 0; p < train.pieces; ++p) {
    const Piece& piece = pieces_[p];
    key.insert(key.end(), {times_[piece.startIndex], times_[piece.endIndex], piece.span, piece.from, piece.to});
  }
  thread_local std::vector<double> lastKey;
  thread_local std::shared_ptr<const std::vector<Group>> last;
  if (!last || key != lastKey) {
    last = std::make_shared<const std::vector<Group>>(groupsOf(train));
    lastKey = std::move(key);
  }
  train.groups = last;
}

std::vector<HistoryField::Group> HistoryField::groupsOf(const Train& train) const {
  const int M = train.pulses - 1;
  const auto& table = chebyshev();
  const double P = train.period;
  const int k = train.pieces;
  const double a = train.powerFrom, b = times_[pieces_[k - 1].endIndex];
  // One pulse's weights: the moments of its flux against the interpolants
  // of the points of its span [a, b].
  Group leaf;
  leaf.span = b - a;
  for (int m = 0; m < kNodes; ++m) leaf.at[m] = 0.5 * leaf.span * (1 + table.cosine[1][m]);
  const MomentRule& rule = momentRule();
  for (int p = 0; p < k; ++p) {
    const Piece& piece = pieces_[p];
    const double s0 = times_[piece.startIndex];
    for (int i = 0; i < kMomentNodes; ++i) {
      const double w = 0.5 * (1 + rule.node[i]);
      const double s = s0 + piece.span * w;
      const double f = piece.from + (piece.to - piece.from) * w;
      const auto l = interpolants(2 * (s - a) / leaf.span - 1);
      for (int m = 0; m < kNodes; ++m) leaf.weight[m] += 0.5 * piece.span * rule.weight[i] * f * l[m];
    }
  }
  std::vector<Group> groups;
  std::vector<int> level;
  for (int n = 0; n < M; ++n) {
    Group g = leaf;
    g.first = g.last = n;
    groups.push_back(g);
    level.push_back(n);
  }
  // Pairs of groups into their parents, the weights moved onto the parent's
  // points (exact for the polynomials they stand for). Along a train every
  // full pair has the same shape, so its two matrices are formed once.
  struct Shape {
    double offset = -1, span = -1, parent = -1;
    std::array<std::array<double, kNodes>, kNodes> matrix{};  // [parent point][child point]
  };
  std::array<Shape, 2> shapes;
  while (level.size() > 1) {
    std::vector<int> next;
    for (std::size_t i = 0; i < level.size(); i += 2) {
      if (i + 1 == level.size()) {
        next.push_back(level[i]);
        continue;
      }
      Group g;
      g.left = level[i];
      g.right = level[i + 1];
      g.first = groups[g.left].first;
      g.last = groups[g.right].last;
      g.span = (g.last - g.first) * P + leaf.span;
      for (int m = 0; m < kNodes; ++m) g.at[m] = 0.5 * g.span * (1 + table.cosine[1][m]);
      for (int side = 0; side < 2; ++side) {
        const Group& child = groups[side == 0 ? g.left : g.right];
        const double offset = (child.first - g.first) * P;
        Shape& shape = shapes[side];
        if (shape.offset != offset || shape.span != child.span || shape.parent != g.span) {
          shape.offset = offset;
          shape.span = child.span;
          shape.parent = g.span;
          for (int n = 0; n < kNodes; ++n) {
            const auto l = interpolants(2 * (offset + child.at[n]) / g.span - 1);
            for (int m = 0; m < kNodes; ++m) shape.matrix[m][n] = l[m];
          }
        }
        for (int m = 0; m < kNodes; ++m) {
          double w = 0;
          for (int n = 0; n < kNodes; ++n) w += shape.matrix[m][n] * child.weight[n];
          g.weight[m] += w;
        }
      }
      groups.push_back(g);
      next.push_back(static_cast<int>(groups.size()) - 1);
    }
    level = std::move(next);
  }
  return groups;
}

std::optional<HistoryField> HistoryField::pulseField() const {
  if (train_.pulses == 0) return std::nullopt;
  // The points up to the end of its power: those of the first pulse (a
  // following pulse that touches it adds at most a point at that end).
  const double end = times_[pieces_[train_.pieces - 1].endIndex];
  std::vector<Breakpoint> points;
  for (const Breakpoint& b : history_.points()) {
    if (b.seconds > end) break;
    points.push_back(b);
  }
  return HistoryField(kernel_, PowerHistory::fromPoints(std::move(points)), flux_);
}

std::vector<HistoryField::PeriodBound> HistoryField::periodBounds(double pulsePeak) const {
  std::vector<PeriodBound> bounds;
  const Train& train = train_;
  if (train.pulses == 0) return bounds;
  // The peak found is the field's at a zero of its rate, flat there: a
  // margin far above the rounding of the two.
  constexpr double kMargin = 1 + 1e-10;
  for (int n = 0; n < train.pulses; ++n) {
    const PeriodSeries& ps = train.periods[n];
    double far = 0;
    for (int k = 0; k < ps.terms; ++k) far += std::fabs(ps.c[k][0]);
    PeriodBound b;
    b.first = n * train.intervals;
    b.end = std::min((n + 1) * train.intervals, intervals() - 1);
    b.rise = kMargin * (std::min(ps.near, n + 1) * pulsePeak + flux_ * far);
    bounds.push_back(b);
  }
  return bounds;
}

PointSample HistoryField::pulseAt(int j, int Q, double s) const {
  const Train& train = train_;
  const int at = Q + j * train.intervals;  // the breakpoint in that pulse's own count
  PointSample sum{0, 0, 0, 0, 0};
  for (int k = 0; k < train.pieces; ++k) {
    const Piece& p = pieces_[k];
    if (p.startIndex > at) break;
    PointSample v;
    if (p.endIndex <= at) {
      // Ended: the time since its end, exact for the piece ending where s starts.
      const double after = p.endIndex == at ? s : ((j * train.period - times_[p.endIndex]) + times_[Q]) + s;
      v = kernel_.endedPiece(p.from, p.to, p.span, after);
    } else {
      v = kernel_.piece(p.from, p.to, p.span, (times_[Q] - times_[p.startIndex]) + s);
    }
    add(sum, v);
  }
  return sum;
}

PointSample HistoryField::groupSum(int index, int n, int Q, double s) const {
  const Train& train = train_;
  const Group& g = (*train.groups)[index];
  // From the start of the group's span to the start of interval Q of period n.
  const double L = ((n - g.first) * train.period - train.powerFrom) + times_[Q];
  const double gap = (L - g.span) + s;
  // Far enough: the interpolant's error falls as 5.8^-n, and the onset
  // changes by less than e^(1/4) over the group.
  if (gap >= g.span && 4 * kernel_.timeScale() * g.span <= gap * gap) {
    PointSample sum{0, 0, 0, 0, 0};
    for (int m = 0; m < kNodes; ++m) {
      const DepthResponse r = kernel_.impulses((L - g.at[m]) + s);
      const double w = g.weight[m];
      sum.rise += w * r.impulse;
      sum.rate += w * r.impulseRate;
      sum.rateSlope += w * r.impulseRate2;
      sum.gradient += w * r.impulseGradient;
      sum.gradientRate += w * r.impulseRateGradient;
    }
    return sum;
  }
  if (g.left < 0) return pulseAt(n - g.first, Q, s);
  PointSample sum = groupSum(g.left, n, Q, s);
  add(sum, groupSum(g.right, n, Q, s));
  return sum;
}

PointSample HistoryField::trainAt(Instant at) const {
  const Train& train = train_;
  const int N = train.pulses, i = at.index;
  const bool after = i + 1 >= intervals();  // the last pulse's power is over
  const int n = after ? N - 1 : std::min(i / train.intervals, N - 1), Q = i - n * train.intervals;
  const int near = after ? 1 : train.periods[n].near;
  // The offset in the interval as the first pulse has it: the interval's
  // own length may pass that by the rounding of the breakpoints' times.
  const double s = after ? at.offset : std::min(at.offset, times_[Q + 1] - times_[Q]);
  PointSample sum{0, 0, 0, 0, 0};
  for (int j = std::min(near, n + 1) - 1; j >= 0; --j) add(sum, pulseAt(j, Q, s));
  if (after) {
    if (!train.groups) {
      for (int j = 1; j < N; ++j) add(sum, pulseAt(j, Q, s));
    } else {
      add(sum, groupSum(static_cast<int>(train.groups->size()) - 1, n, Q, s));
    }
    return sum;
  }
  const PeriodSeries& ps = train.periods[n];
  if (ps.terms > 0) {
    const double u = times_[Q] + s;
    const std::array<double, 5> v = clenshaw(ps.c, ps.terms, (2 * u - train.period) / train.period);
    sum.rise += v[0];
    sum.rate += v[1];
    sum.gradient += v[2];
    sum.rateSlope += v[3];
    sum.gradientRate += v[4];
  }
  return sum;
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
  if (train_.pulses > 0) {
    sum = trainAt(at);
  } else if (i + 1 >= intervals() || far_.empty()) {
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
