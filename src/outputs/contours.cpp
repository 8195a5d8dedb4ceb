/*
 * Finds where a grid of samples passes a level and returns the crossings as polylines.
 * contourLines first collects the segments inside each square as pairs of edge numbers from Edges,
 * then chains segments that share an edge, and only then turns edges into points. Joining by whole
 * numbers instead of coordinates makes the match exact. The sampling function is called again for
 * the points, so it has to give the same value for the same sample each time. Apart from this,
 * niceLevels picks round levels below a top value.
 */
#include "outputs/contours.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

namespace ph {

namespace {

// The edges between neighbouring samples: the one from (i, j) to (i+1, j)
// first, then the one from (i, j) to (i, j+1).
class Edges {
 public:
  // Both sizes have to be at least 2, as ends() divides by nx - 1 and ny - 1. With nx = 4 and ny =
  // 3, across_ is 9: along(1, 2) is 7 and up(2, 1) is 9 + 2 * 2 + 1 = 14, which ends() takes back
  // through k = 5 to i = 2, j = 1.
  Edges(std::size_t nx, std::size_t ny) : nx_(nx), ny_(ny), across_((nx - 1) * ny) {}
  std::uint64_t along(std::size_t i, std::size_t j) const { return j * (nx_ - 1) + i; }
  std::uint64_t up(std::size_t i, std::size_t j) const { return across_ + i * (ny_ - 1) + j; }
  // The edge's two ends.
  std::pair<std::array<std::size_t, 2>, std::array<std::size_t, 2>> ends(std::uint64_t e) const {
    if (e < across_) {
      const std::size_t i = e % (nx_ - 1), j = e / (nx_ - 1);
      return {{i, j}, {i + 1, j}};
    }
    const std::uint64_t k = e - across_;
    const std::size_t i = k / (ny_ - 1), j = k % (ny_ - 1);
    return {{i, j}, {i, j + 1}};
  }

 private:
  std::size_t nx_, ny_;
  std::uint64_t across_;
};

double distanceToChord(const GridPoint& p, const GridPoint& a, const GridPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // A closed line starts and ends at the same point, so its first chord has no direction; the
  // distance to that point replaces a division by zero.
  if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

// Douglas and Peucker's simplification, without recursion.
Polyline simplified(const Polyline& line, double tolerance) {
  if (tolerance <= 0 || line.size() < 3) return line;
  std::vector<char> keep(line.size(), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [from, to] = spans.back();
    spans.pop_back();
    double farthest = -1;
    std::size_t at = from;
    for (std::size_t k = from + 1; k < to; ++k) {
      const double d = distanceToChord(line[k], line[from], line[to]);
      if (d > farthest) {
        farthest = d;
        at = k;
      }
    }
    // The point at `at` lies strictly between from and to, so both new spans are shorter and the
    // loop ends. Neighbouring points leave farthest at -1 and are not split.
    if (farthest > tolerance) {
      keep[at] = 1;
      spans.emplace_back(from, at);
      spans.emplace_back(at, to);
    }
  }
  Polyline out;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (keep[k]) out.push_back(line[k]);
  }
  return out;
}

}  // namespace

std::vector<Polyline> contourLines(std::size_t nx, std::size_t ny,
                                   const std::function<double(std::size_t, std::size_t)>& value, double level,
                                   double tolerance) {
  std::vector<Polyline> lines;
  // Fewer than two samples either way make no square, and nx - 1 in Edges would wrap round at
  // zero.
  if (nx < 2 || ny < 2 || !std::isfinite(level)) return lines;
  const Edges edges(nx, ny);

  // The segments through each square, as the pair of edges they join.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> segments;
  std::vector<double> lower(nx), upper(nx);
  // Row 0 goes into upper because each pass swaps first: the old upper row becomes lower and just
  // the new row is sampled.
  for (std::size_t i = 0; i < nx; ++i) upper[i] = value(i, 0);
  for (std::size_t j = 0; j + 1 < ny; ++j) {
    lower.swap(upper);
    for (std::size_t i = 0; i < nx; ++i) upper[i] = value(i, j + 1);
    for (std::size_t i = 0; i + 1 < nx; ++i) {
      // Corners counter-clockwise from (i, j); edges bottom, right, top, left.
      const double v[4] = {lower[i], lower[i + 1], upper[i + 1], upper[i]};
      if (!(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]))) continue;
      int code = 0;
      for (int c = 0; c < 4; ++c) code |= (v[c] >= level ? 1 : 0) << c;
      if (code == 0 || code == 15) continue;
      const std::uint64_t e[4] = {edges.along(i, j), edges.up(i + 1, j), edges.along(i, j + 1), edges.up(i, j)};
      const bool centreAbove = (v[0] + v[1] + v[2] + v[3]) / 4 >= level;
      const auto add = [&](int a, int b) { segments.emplace_back(e[a], e[b]); };
      switch (code) {
        // A code and its complement share a line, as its direction does not matter: with code 1
        // only corner 0 is above, and the line from left to bottom cuts it off; with 14 only
        // corner 0 is below.
        case 1: case 14: add(3, 0); break;
        case 2: case 13: add(0, 1); break;
        case 3: case 12: add(3, 1); break;
        case 4: case 11: add(1, 2); break;
        case 6: case 9: add(0, 2); break;
        case 7: case 8: add(3, 2); break;
        case 5:  // corners 0 and 2 above: joined through an upper centre
          if (centreAbove) { add(0, 1); add(2, 3); } else { add(3, 0); add(1, 2); }
          break;
        case 10:  // corners 1 and 3 above
          if (centreAbove) { add(3, 0); add(1, 2); } else { add(0, 1); add(2, 3); }
          break;
        default: break;
      }
    }
  }

  // Each edge is met by at most the two squares beside it.
  std::unordered_map<std::uint64_t, std::array<std::int64_t, 2>> atEdge;
  atEdge.reserve(segments.size() * 2);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    for (std::uint64_t e : {segments[s].first, segments[s].second}) {
      auto [it, fresh] = atEdge.try_emplace(e, std::array<std::int64_t, 2>{-1, -1});
      (it->second[0] < 0 ? it->second[0] : it->second[1]) = static_cast<std::int64_t>(s);
    }
  }
  const auto crossing = [&](std::uint64_t e) {
    const auto [a, b] = edges.ends(e);
    const double va = value(a[0], a[1]), vb = value(b[0], b[1]);
    // A crossed edge has one end at or above the level and the other below, so vb - va is not
    // zero: values 10 and 30 with level 15 give t = 0.25.
    const double t = (level - va) / (vb - va);
    return GridPoint{a[0] + t * (static_cast<double>(b[0]) - a[0]), a[1] + t * (static_cast<double>(b[1]) - a[1])};
  };
  std::vector<char> used(segments.size(), 0);
  // The segment at edge e other than s that is not drawn yet, or -1.
  const auto next = [&](std::uint64_t e, std::size_t s) -> std::int64_t {
    for (std::int64_t t : atEdge[e]) {
      if (t >= 0 && static_cast<std::size_t>(t) != s && !used[static_cast<std::size_t>(t)]) return t;
    }
    return -1;
  };
  for (std::size_t start = 0; start < segments.size(); ++start) {
    if (used[start]) continue;
    used[start] = 1;
    // On a closed line the forward way comes back to the first edge and finds both segments there
    // used, so it stops, and the backward way adds nothing. The chain then begins and ends with
    // the same edge.
    std::deque<std::uint64_t> chain{segments[start].first, segments[start].second};
    // Forward from the second edge, then back from the first.
    for (int way = 0; way < 2; ++way) {
      std::size_t s = start;
      for (;;) {
        const std::uint64_t e = way == 0 ? chain.back() : chain.front();
        const std::int64_t t = next(e, s);
        if (t < 0) break;
        s = static_cast<std::size_t>(t);
        used[s] = 1;
        const std::uint64_t other = segments[s].first == e ? segments[s].second : segments[s].first;
        if (way == 0) {
          chain.push_back(other);
        } else {
          chain.push_front(other);
        }
      }
    }
    Polyline line;
    line.reserve(chain.size());
    for (std::uint64_t e : chain) line.push_back(crossing(e));
    lines.push_back(simplified(line, tolerance));
  }
  return lines;
}

std::vector<double> niceLevels(double top, int count) {
  std::vector<double> levels;
  if (!(top > 0) || !std::isfinite(top) || count < 1) return levels;
  const double raw = top / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / magnitude;
  // With top = 100 and count = 6, raw is 16.7, magnitude 10 and r 1.67, so the step is 20 and the
  // levels are 20, 40, 60 and 80; 100 is not below top.
  const double mantissa = r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10;
  for (int k = 1;; ++k) {
    // k·mantissa is whole: the level is as exact as its power of ten.
    const double v = k * mantissa * magnitude;
    if (!(v < top * (1 - 1e-9))) break;
    levels.push_back(v);
  }
  return levels;
}

}  // namespace ph
