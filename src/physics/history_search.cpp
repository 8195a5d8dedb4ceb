#include "physics/history_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

#include "physics/roots.h"

namespace ph::physics {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Offsets are resolved to the last bits, down to the smallest normal number.
constexpr roots::Tolerance kOffset{std::numeric_limits<double>::min(), 4 * kEpsilon};
// Extra samples between two whose rate keeps its sign but seems to dip
// towards zero, per gap of the first grid.
constexpr int kMaxSplits = 6;

struct Sample {
  double s = 0;
  PointSample v;
};

// A breakpoint, a turning point of the rise, or the end of the searched
// range: between two consecutive ones the rise is monotone.
struct Turn {
  Instant at;
  PointSample v;
};

// What the searches read of a field: its intervals between breakpoints
// and the field at a moment of one of them.
class Timeline {
 public:
  virtual ~Timeline() = default;
  virtual PointSample at(Instant at) const = 0;
  virtual double seconds(Instant at) const = 0;
  virtual double between(Instant earlier, Instant later) const = 0;
  virtual int intervals() const = 0;
  virtual double length(int index) const = 0;  // the last: the lag after which the field only relaxes
  virtual const std::vector<double>& times() const = 0;
  virtual const std::vector<double>& pulseStarts() const = 0;
  virtual double limit() const = 0;
  virtual double featureTime() const = 0;
  virtual bool surface() const = 0;
  // Where a search stops: moments to this tolerance of their offset, and a
  // crossing when the rise is within this part of the level.
  virtual roots::Tolerance offsetTolerance() const { return kOffset; }
  virtual double residual() const { return 2 * kEpsilon; }
  // Where the extremes of the rate and the gradient are placed: their
  // values are flat there, to second order in the moment's error.
  virtual roots::Tolerance extremeTolerance() const { return offsetTolerance(); }
  // The field's relative precision (the rounding for a closed form).
  virtual double precision() const { return kEpsilon; }
};

// A history's field holds its moments as offsets after its breakpoints.
class HistoryTimeline final : public Timeline {
 public:
  explicit HistoryTimeline(const HistoryField& f) : f_(f) {}
  PointSample at(Instant at) const override { return f_.at(at); }
  double seconds(Instant at) const override { return f_.seconds(at); }
  double between(Instant earlier, Instant later) const override { return f_.between(earlier, later); }
  int intervals() const override { return f_.intervals(); }
  double length(int index) const override {
    return index + 1 < f_.intervals() ? f_.length(index) : f_.kernel().settleLag();
  }
  const std::vector<double>& times() const override { return f_.times(); }
  const std::vector<double>& pulseStarts() const override { return f_.history().pulseStarts(); }
  double limit() const override { return f_.limit(); }
  double featureTime() const override { return f_.featureTime(); }
  bool surface() const override { return f_.kernel().depth() == 0; }

 private:
  const HistoryField& f_;
};

// Any other field, by its times: from first() over its breakpoints to
// last(), after which it only relaxes.
class PointTimeline final : public Timeline {
 public:
  PointTimeline(const PointField& f, bool surface, std::vector<double> pulseStarts)
      : f_(f), surface_(surface), starts_(std::move(pulseStarts)) {
    times_.push_back(f.first());
    for (const double t : f.breakpoints())
      if (t > times_.back() && t < f.last()) times_.push_back(t);
    settle_ = std::max(f.last() - times_.back(), 0.0);
    if (starts_.empty()) starts_.push_back(times_.front());
  }
  PointSample at(Instant at) const override { return f_.sample(seconds(at)); }
  double seconds(Instant at) const override { return times_[static_cast<std::size_t>(at.index)] + at.offset; }
  double between(Instant earlier, Instant later) const override {
    if (earlier.index == later.index) return later.offset - earlier.offset;
    return seconds(later) - seconds(earlier);
  }
  int intervals() const override { return static_cast<int>(times_.size()); }
  double length(int index) const override {
    const auto i = static_cast<std::size_t>(index);
    return i + 1 < times_.size() ? times_[i + 1] - times_[i] : settle_;
  }
  const std::vector<double>& times() const override { return times_; }
  const std::vector<double>& pulseStarts() const override { return starts_; }
  double limit() const override { return f_.limit(); }
  double featureTime() const override { return f_.featureTime(); }
  bool surface() const override { return surface_; }
  // A field computed to a precision coarser than the rounding (a
  // quadrature's) is searched to that precision in time and a tenth of it
  // in value: beyond, its steps would follow the quadrature's noise.
  roots::Tolerance offsetTolerance() const override {
    return {std::numeric_limits<double>::min(), std::max(4 * kEpsilon, f_.precision())};
  }
  double residual() const override { return std::max(2 * kEpsilon, 0.1 * f_.precision()); }
  // The extremes' moments to 1e-7 of their offsets, ten times finer than
  // the 1e-6 a moment of a quadrature's field is held to; their values
  // then are within about 1e-14 of their own.
  roots::Tolerance extremeTolerance() const override {
    return {std::numeric_limits<double>::min(), std::max(1e-7, f_.precision())};
  }
  double precision() const override { return std::max(kEpsilon, f_.precision()); }

 private:
  const PointField& f_;
  bool surface_;
  std::vector<double> starts_, times_;
  double settle_ = 0;
};

}  // namespace

class HistoryScan::Impl {
 public:
  explicit Impl(std::unique_ptr<Timeline> f) : timeline_(std::move(f)), f_(*timeline_), surface_(f_.surface()) {
    periodIntervals_ = intervalsPerPeriod();
    run();
  }
  // The peak alone, from the periods that could hold it.
  Impl(std::unique_ptr<Timeline> f, const std::vector<HistoryField::PeriodBound>& periods)
      : timeline_(std::move(f)), f_(*timeline_), surface_(f_.surface()) {
    periodIntervals_ = intervalsPerPeriod();
    runPeak(periods);
  }

  const HistoryPoint& point() const { return point_; }
  HistoryLevel level(double rise) const;

 private:
  PointSample eval(int i, double s) const { return f_.at({i, s}); }
  FieldState state(Instant at, const PointSample& v) const {
    return {at, f_.seconds(at), v.rise, v.rate, v.gradient};
  }
  std::vector<Sample> samples(int i, double length) const;
  void splitDips(int i, std::vector<Sample>& grid) const;
  void scan(int i, double length);
  // Each gives the zero with the field there.
  // `hint`: where the zero is thought to lie (NaN: none).
  Sample refineRateZero(int i, const Sample& a, const Sample& b, double hint) const;
  // The zero of one part of the field (the rate's slope, the gradient's
  // rate) between two samples of opposite signs of it, by Brent's method,
  // which may stop at one tolerance and go on later to a finer one.
  class ZeroSearch {
   public:
    // `guess`, where the zero is thought to lie, narrows the bracket first.
    ZeroSearch(const Impl& scan, int i, const Sample& a, const Sample& b, double guess,
               double (*part)(const PointSample&));
    void refine(roots::Tolerance tol);
    Sample at() const;  // the zero as far as refined, with the field there
    int interval() const { return i_; }

   private:
    const Impl* scan_;
    int i_;
    double (*part_)(const PointSample&);
    roots::Brent start(double guess);
    std::optional<Sample> end_;  // an end where the part is 0
    Sample lower_, upper_;       // the bracket Brent starts from
    roots::Brent brent_;
    std::array<Sample, 4> recent_;  // Brent's best point is one of the last few it evaluated (or an end)
    int evaluated_ = 0, steps_ = 0;
  };
  std::optional<HistoryCrossing> crossing(const Turn& a, const Turn& b, double rise) const;
  std::optional<HistoryCrossing> crossingAfter(const Turn& last, double rise) const;

  // A bracket of a local extreme of the rate (or of the gradient) between
  // two samples, with the extreme of the cubic through their values and
  // slopes: refined only when that could beat the best found.
  struct Extreme {
    int interval;
    Sample a, b;
    double estimate;
    double at;        // where the cubic's slope is 0
    std::size_t gap;  // the grid's gap it lies in
  };
  std::optional<FieldState> extreme(std::vector<Extreme>& brackets, FieldState sampled, bool largest,
                                 double FieldState::*part, double (*slope)(const PointSample&));

  int intervalsPerPeriod() const {
    const std::vector<double>& starts = f_.pulseStarts();
    if (starts.size() < 2) return 0;
    const auto& times = f_.times();
    return static_cast<int>(std::lower_bound(times.begin(), times.end(), starts[1]) - times.begin());
  }
  void run();
  void runPeak(const std::vector<HistoryField::PeriodBound>& periods);
  // The peak, or a plate's limit when the field still rises at the end of
  // the range; `best` the highest turn, `last` the range's last.
  void setPeak(const Turn& best, const Turn& last);

  std::unique_ptr<Timeline> timeline_;
  const Timeline& f_;
  bool surface_;
  HistoryPoint point_;
  std::vector<Extreme> heating_, cooling_, steepest_;
  std::vector<Turn> turns_;
  // A train's intervals per period (0: no train), and where the rate's zero
  // lay in the last period scanned, by the interval's place in its period
  // and the grid's gap: alike pulses turn at nearly the same offsets.
  int periodIntervals_ = 0;
  std::map<std::pair<int, std::size_t>, double> zeroAt_;
  std::vector<std::vector<Sample>> grids_;  // each interval's samples
  // A quadrature's field: the crossings found so far, by interval, in time
  // order; they narrow the next level's bracket (a ladder's levels lie
  // closer together than the grid's samples), which the guess's error
  // follows as the sixth power of its width.
  mutable std::map<int, std::vector<Sample>> found_;
  mutable std::mutex foundLock_;
  // The fastest heating and cooling and the steepest gradient sampled.
  std::optional<FieldState> fastestHeating_, fastestCooling_, steepestGradient_;
};

// The interval's start, then offsets rising geometrically: by 2 from a
// 16th of the depth's time scale c (the lag at which a change of the flux
// is first felt there) to 16c, where the field turns after a breakpoint,
// and by 8 beyond, where it changes as the flux does, to the interval's
// end. At the surface, where c is 0, by 8 from 1e-4 of the interval.
std::vector<Sample> HistoryScan::Impl::samples(int i, double length) const {
  std::vector<Sample> grid;
  grid.push_back({0, eval(i, 0)});
  if (!(length > 0)) return grid;
  const double c = f_.featureTime();
  std::vector<double> offsets;
  double s = c > 0 ? std::min(c, length) / 16 : length * 1e-4;
  for (; s < length; s *= c > 0 && s < 16 * c ? 2.0 : 8.0) offsets.push_back(s);
  offsets.push_back(length);
  for (const double o : offsets) grid.push_back({o, eval(i, o)});
  splitDips(i, grid);
  return grid;
}

// Between two samples whose rates have one sign, the rate may still cross
// zero and come back (a shallow minimum of the temperature, say). Where the
// cubic through both rates and their slopes comes near zero, the gap is
// split at its geometric middle, a few times at most.
void HistoryScan::Impl::splitDips(int i, std::vector<Sample>& grid) const {
  std::vector<Sample> out{grid.front()};
  const auto gap = [&](const auto& self, const Sample& a, const Sample& b, int depth) -> void {
    const double ra = a.v.rate, rb = b.v.rate;
    bool split = false;
    if (depth < kMaxSplits && a.s > 0 && ra != 0 && (ra > 0) == (rb > 0) && std::isfinite(a.v.rateSlope) &&
        std::isfinite(b.v.rateSlope)) {
      const double h = b.s - a.s, sign = ra > 0 ? 1.0 : -1.0;
      const double floor = 0.25 * std::min(std::fabs(ra), std::fabs(rb));
      for (int k = 1; k < 16 && !split; ++k) {
        const double t = k / 16.0, t2 = t * t, t3 = t2 * t;
        const double p = (2 * t3 - 3 * t2 + 1) * ra + (t3 - 2 * t2 + t) * h * a.v.rateSlope +
                         (-2 * t3 + 3 * t2) * rb + (t3 - t2) * h * b.v.rateSlope;
        split = sign * p < floor;
      }
    }
    if (split) {
      const double s = std::sqrt(a.s * b.s);
      if (s > a.s && s < b.s) {
        const Sample m{s, eval(i, s)};
        self(self, a, m, depth + 1);
        self(self, m, b, depth + 1);
        return;
      }
    }
    out.push_back(b);
  };
  for (std::size_t k = 1; k < grid.size(); ++k) gap(gap, grid[k - 1], grid[k], 0);
  grid = std::move(out);
}

// The rate's zero between two samples of opposite rates: Newton on the rate
// with its slope, kept in the bracket.
Sample HistoryScan::Impl::refineRateZero(int i, const Sample& a, const Sample& b, double hint) const {
  if (a.v.rate == 0) return a;
  if (b.v.rate == 0) return b;
  Sample last;  // the latest evaluation, where the search stands
  const auto fdf = [&](double s) {
    last = {s, eval(i, s)};
    return roots::Slope{last.v.rate, last.v.rateSlope};
  };
  // From the secant's zero in log(offset), where the rate's features sit.
  double guess = roots::midpoint(a.s, b.s);
  if (a.s > 0) {
    const double w = a.v.rate / (a.v.rate - b.v.rate);
    const double u = std::log(a.s) + w * std::log(b.s / a.s);
    if (std::isfinite(u) && std::exp(u) > a.s && std::exp(u) < b.s) guess = std::exp(u);
  }
  if (hint > a.s && hint < b.s) guess = hint;
  roots::SafeNewton n(fdf, a.s, b.s, a.v.rate, b.v.rate, guess);
  const roots::Tolerance tolerance = f_.offsetTolerance();
  for (int it = 0; it < roots::kMaxIterations && !n.done(tolerance); ++it) {
    // Newton's own measure of the distance left: within the tolerance, the
    // step it would take need not be evaluated.
    if (std::fabs(last.v.rate) <= tolerance.at(last.s) * std::fabs(last.v.rateSlope)) break;
    n.step(fdf);
  }
  return last;
}

HistoryScan::Impl::ZeroSearch::ZeroSearch(const Impl& scan, int i, const Sample& a, const Sample& b, double guess,
                                          double (*part)(const PointSample&))
    : scan_(&scan), i_(i), part_(part), lower_(a), upper_(b), brent_(start(guess)), recent_{lower_, upper_, lower_, upper_} {
  if (part(lower_.v) == 0)
    end_ = lower_;
  else if (part(upper_.v) == 0)
    end_ = upper_;
}

roots::Brent HistoryScan::Impl::ZeroSearch::start(double guess) {
  if (guess > lower_.s && guess < upper_.s && part_(lower_.v) != 0 && part_(upper_.v) != 0) {
    const Sample g{guess, scan_->eval(i_, guess)};
    (roots::signsDiffer(part_(lower_.v), part_(g.v)) ? upper_ : lower_) = g;
  }
  return roots::Brent(lower_.s, upper_.s, part_(lower_.v), part_(upper_.v));
}

void HistoryScan::Impl::ZeroSearch::refine(roots::Tolerance tol) {
  if (end_) return;
  double last = 0;
  const auto f = [&](double s) {
    Sample& r = recent_[evaluated_++ % recent_.size()];
    r = {s, scan_->eval(i_, s)};
    last = s;
    return part_(r.v);
  };
  // A quadrature's field pays for every sample: where Brent's own step
  // from its best point is within the tolerance (its steps converge
  // superlinearly there, each about the error of the point it left), the
  // zero is placed without the last step that would close the bracket
  // onto it. A closed form's zero is resolved to the bracket.
  const bool onStep = scan_->f_.precision() > kEpsilon;
  for (; steps_ < roots::kMaxIterations && !brent_.done(tol); ++steps_) {
    const double before = brent_.root();
    brent_.step(f);
    if (onStep && std::fabs(last - before) <= tol.at(before)) {
      ++steps_;
      break;
    }
  }
}

Sample HistoryScan::Impl::ZeroSearch::at() const {
  if (end_) return *end_;
  for (const Sample& r : recent_)
    if (r.s == brent_.root()) return r;
  return {brent_.root(), scan_->eval(i_, brent_.root())};
}

void HistoryScan::Impl::scan(int i, double length) {
  grids_.push_back(samples(i, length));
  const std::vector<Sample>& grid = grids_.back();
  turns_.push_back({{i, 0}, grid.front().v});
  for (const Sample& g : grid) {
    if (!fastestHeating_ || g.v.rate > fastestHeating_->rate) fastestHeating_ = state({i, g.s}, g.v);
    if (!fastestCooling_ || g.v.rate < fastestCooling_->rate) fastestCooling_ = state({i, g.s}, g.v);
    if (!steepestGradient_ || g.v.gradient < steepestGradient_->gradient) steepestGradient_ = state({i, g.s}, g.v);
  }
  // The extreme of the cubic through two samples' values and slopes, and
  // where its slope is 0 (between them, as the slopes there differ in sign).
  const auto cubic = [](const Sample& a, const Sample& b, double va, double da, double vb, double db, bool largest) {
    const double h = b.s - a.s;
    double e = largest ? std::max(va, vb) : std::min(va, vb);
    for (int k = 1; k < 16; ++k) {
      const double t = k / 16.0, t2 = t * t, t3 = t2 * t;
      const double p =
          (2 * t3 - 3 * t2 + 1) * va + (t3 - 2 * t2 + t) * h * da + (-2 * t3 + 3 * t2) * vb + (t3 - t2) * h * db;
      e = largest ? std::max(e, p) : std::min(e, p);
    }
    // The slope A·t² + B·t + C, C = h·da and A + B + C = h·db of opposite signs.
    const double A = 6 * (va - vb) + 3 * h * (da + db), B = 6 * (vb - va) - h * (4 * da + 2 * db), C = h * da;
    double t = 0.5;
    const double root = std::sqrt(std::max(0.0, B * B - 4 * A * C));
    const double q = -0.5 * (B + (B < 0 ? -root : root));
    for (const double r : {q / A, C / q})
      if (r > 0 && r < 1) t = r;
    return std::pair{e, a.s + t * h};
  };
  // At the surface the rate just after a step of the flux is unbounded; its
  // sign there is that of the step, and the grid starts past it.
  for (std::size_t k = surface_ ? 1 : 0; k + 1 < grid.size(); ++k) {
    const Sample &a = grid[k], &b = grid[k + 1];
    if (a.v.rate != 0 && roots::signsDiffer(a.v.rate, b.v.rate)) {
      const bool alike = periodIntervals_ > 0 && i + 1 < f_.intervals();
      const std::pair<int, std::size_t> key{alike ? i % periodIntervals_ : -1, k};
      const auto hint = alike ? zeroAt_.find(key) : zeroAt_.end();
      const Sample z = refineRateZero(i, a, b, hint != zeroAt_.end() ? hint->second : kNaN);
      if (alike) zeroAt_[key] = z.s;
      if (z.s > 0 && z.s < length) turns_.push_back({{i, z.s}, z.v});
    }
    if (surface_) continue;
    if (a.v.rateSlope != 0 && roots::signsDiffer(a.v.rateSlope, b.v.rateSlope)) {
      const bool peak = a.v.rateSlope > 0;
      const auto [e, at] = cubic(a, b, a.v.rate, a.v.rateSlope, b.v.rate, b.v.rateSlope, peak);
      (peak ? heating_ : cooling_).push_back({i, a, b, e, at, k});
    }
    if (a.v.gradientRate < 0 && b.v.gradientRate >= 0) {
      const auto [e, at] = cubic(a, b, a.v.gradient, a.v.gradientRate, b.v.gradient, b.v.gradientRate, false);
      steepest_.push_back({i, a, b, e, at, k});
    }
  }
  if (i + 1 == f_.intervals() && length > 0) turns_.push_back({{i, length}, grid.back().v});
}

// The extreme over the samples and the brackets, refining the brackets in
// the order of their estimates while one might still come within 0.1 % of
// the best found: the cubic's estimate is that good on the grid's steps
// where the rate turns, and a train's pulses have nearly the same fastest
// heating each, which would otherwise all be refined.
std::optional<FieldState> HistoryScan::Impl::extreme(std::vector<Extreme>& brackets, FieldState sampled, bool largest,
                                       double FieldState::*part, double (*slope)(const PointSample&)) {
  const auto better = [&](double x, double y) { return largest ? x > y : x < y; };
  std::sort(brackets.begin(), brackets.end(),
            [&](const Extreme& x, const Extreme& y) { return better(x.estimate, y.estimate); });
  // Each bracket that might win first to 1e-8 of its offset, where the
  // extreme's value is within about 1e-16 of its own (the value is flat to
  // second order there); to the last bits only those that come within
  // 1e-12 of the best then. A train's pulses, alike, would otherwise all be
  // refined to the end.
  constexpr roots::Tolerance kNear{std::numeric_limits<double>::min(), 1e-8};
  FieldState top = sampled;
  std::vector<std::pair<ZeroSearch, FieldState>> candidates;
  // Where the extreme of the same gap of an interval in the same place of
  // its period lay: a train's alike pulses have theirs at nearly one offset.
  std::map<std::pair<int, std::size_t>, double> alike;
  for (const Extreme& e : brackets) {
    const double reach = top.*part + (largest ? -1 : 1) * 1e-3 * std::fabs(top.*part);
    if (!better(e.estimate, reach)) break;
    const bool periodic = periodIntervals_ > 0 && e.interval + 1 < f_.intervals();
    const std::pair<int, std::size_t> key{periodic ? e.interval % periodIntervals_ : -1, e.gap};
    const auto hint = periodic ? alike.find(key) : alike.end();
    const double guess = hint != alike.end() && hint->second > e.a.s && hint->second < e.b.s ? hint->second : e.at;
    ZeroSearch search(*this, e.interval, e.a, e.b, guess, slope);
    search.refine({kNear.absolute, std::max(kNear.relative, f_.extremeTolerance().relative)});
    const Sample z = search.at();
    if (periodic) alike[key] = z.s;
    const FieldState st = state({e.interval, z.s}, z.v);
    if (better(st.*part, top.*part)) top = st;
    candidates.emplace_back(std::move(search), st);
  }
  const double margin = (largest ? -1 : 1) * 1e-12 * std::fabs(top.*part);
  FieldState best = sampled;
  for (auto& [search, near] : candidates) {
    if (better(near.*part, top.*part + margin) || near.*part == top.*part + margin) {
      search.refine(f_.extremeTolerance());
      const Sample z = search.at();
      const FieldState st = state({search.interval(), z.s}, z.v);
      if (better(st.*part, best.*part)) best = st;
    }
  }
  return best;
}

// The crossing of `rise` between two consecutive turns, where the field is
// monotone: first narrowed to two samples of the interval's grid, then
// Newton steps in the offset from where the rise, taken as a power of the
// offset between the two, meets the level (nearly so: the rise grows as a
// power of the offset just after a breakpoint, and its logarithm nearly
// linearly in its onset).
std::optional<HistoryCrossing> HistoryScan::Impl::crossing(const Turn& a, const Turn& b, double rise) const {
  const double ra = a.v.rise, rb = b.v.rise;
  const bool up = ra < rise && rise <= rb, down = ra >= rise && rise > rb;
  if (!up && !down) return std::nullopt;
  const int i = a.at.index;
  double lo = a.at.offset, hi = b.at.index == i ? b.at.offset : f_.length(i);
  double flo = ra - rise, fhi = rb - rise;
  // The field at the bracket's ends, where they are the turns' or samples'.
  const PointSample* vlo = &a.v;
  const PointSample* vhi = b.at.index == i ? &b.v : nullptr;
  if (i < static_cast<int>(grids_.size())) {
    for (const Sample& g : grids_[i]) {
      if (!(g.s > lo && g.s < hi)) continue;
      const double fg = g.v.rise - rise;
      if (roots::signsDiffer(flo, fg)) {
        hi = g.s;
        fhi = fg;
        vhi = &g.v;
        break;
      }
      lo = g.s;
      flo = fg;
      vlo = &g.v;
    }
  }
  const bool keep = f_.precision() > kEpsilon;
  std::unique_lock<std::mutex> hold(foundLock_, std::defer_lock);
  PointSample foundLo, foundHi;
  if (keep) {
    hold.lock();
    if (const auto it = found_.find(i); it != found_.end()) {
      for (const Sample& g : it->second) {
        if (!(g.s > lo && g.s < hi)) continue;
        const double fg = g.v.rise - rise;
        if (roots::signsDiffer(flo, fg)) {
          hi = g.s;
          fhi = fg;
          foundHi = g.v;
          vhi = &foundHi;
          break;
        }
        lo = g.s;
        flo = fg;
        foundLo = g.v;
        vlo = &foundLo;
      }
    }
  }
  if (flo == 0 || fhi == 0) {
    const double s = flo == 0 ? lo : hi;
    return HistoryCrossing{up, state({i, s}, eval(i, s))};
  }
  // The first guess: the rise's power of the offset between the two ends.
  double guess = roots::midpoint(lo, hi);
  const double rlo = flo + rise, rhi = fhi + rise;
  if (lo > 0 && rlo > 0 && rhi > 0) {
    const double u = std::log(lo) + std::log(hi / lo) * std::log(rise / rlo) / std::log(rhi / rlo);
    if (std::isfinite(u)) guess = std::exp(u);
  }
  // A field of a quadrature's precision pays for every step: the cubic
  // through both ends' rises and rates, to the fourth order of the gap,
  // leaves Halley a step or two.
  if (f_.precision() > kEpsilon && vhi) {
    const double h = hi - lo;
    const auto cubic = [&](double x) {
      const double t = (x - lo) / h, t2 = t * t, t3 = t2 * t;
      return (2 * t3 - 3 * t2 + 1) * flo + (t3 - 2 * t2 + t) * h * vlo->rate + (-2 * t3 + 3 * t2) * fhi +
             (t3 - t2) * h * vhi->rate;
    };
    // With the rates' slopes too, the quintic through both ends, to the
    // sixth order of the gap.
    const bool slopes = std::isfinite(vlo->rateSlope) && std::isfinite(vhi->rateSlope);
    const auto quintic = [&](double x) {
      const double t = (x - lo) / h, t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
      return (1 - 10 * t3 + 15 * t4 - 6 * t5) * flo + (t - 6 * t3 + 8 * t4 - 3 * t5) * h * vlo->rate +
             0.5 * (t2 - 3 * t3 + 3 * t4 - t5) * h * h * vlo->rateSlope + (10 * t3 - 15 * t4 + 6 * t5) * fhi +
             (-4 * t3 + 7 * t4 - 3 * t5) * h * vhi->rate + 0.5 * (t3 - 2 * t4 + t5) * h * h * vhi->rateSlope;
    };
    const roots::Root r = slopes ? roots::brent(quintic, lo, hi, {0, 1e-12}) : roots::brent(cubic, lo, hi, {0, 1e-12});
    if (r.ok() && r.x > lo && r.x < hi) guess = r.x;
  }
  // Halley's steps (the rate's slope is at hand: cubic convergence from the
  // guess), kept in the bracket by bisection; done when the step or the
  // residual is down to rounding. The state is the last one evaluated.
  double x = guess;
  PointSample v = eval(i, x);
  for (int it = 0; it < roots::kMaxIterations; ++it) {
    const double f = v.rise - rise;
    if (std::fabs(f) <= f_.residual() * rise) break;
    (roots::signsDiffer(f, flo) ? hi : lo) = x;
    if (!roots::signsDiffer(f, flo)) flo = f;
    double step = f / v.rate;
    if (std::isfinite(v.rateSlope)) {
      const double correction = 1 - 0.5 * step * v.rateSlope / v.rate;
      if (correction > 0.5 && correction < 2) step /= correction;
    }
    double next = x - step;
    if (!(next > lo && next < hi)) next = roots::midpoint(lo, hi);
    if (next == x || hi - lo <= f_.offsetTolerance().at(x)) break;
    const bool small = std::fabs(next - x) <= f_.offsetTolerance().at(x);
    x = next;
    v = eval(i, x);
    if (small) break;
  }
  if (keep) {
    std::vector<Sample>& found = found_[i];
    found.insert(std::upper_bound(found.begin(), found.end(), x, [](double s, const Sample& g) { return s < g.s; }),
                 Sample{x, v});
  }
  return HistoryCrossing{up, state({i, x}, v)};
}

// The crossing after the last turn, where the field relaxes monotonically
// towards its limit for ever.
std::optional<HistoryCrossing> HistoryScan::Impl::crossingAfter(const Turn& last, double rise) const {
  const double limit = f_.limit(), r = last.v.rise;
  const bool up = r < rise && rise < limit, down = r >= rise && rise > limit;
  if (!up && !down) return std::nullopt;
  const int i = last.at.index;
  const double from = last.at.offset;
  const double start = std::max({2 * from, f_.featureTime(), 1e-3 * f_.times().back(), 1e-12});
  const auto past = roots::scaleUntil(
      start, 2.0, [&](double s) { return up ? eval(i, s).rise >= rise : eval(i, s).rise <= rise; }, 4000);
  if (!past) throw std::domain_error("a level's last crossing lies beyond every time searched");
  const Turn end{{i, *past}, eval(i, *past)};
  return crossing(last, end, rise);
}

void HistoryScan::Impl::run() {
  const int n = f_.intervals();
  for (int i = 0; i < n; ++i) scan(i, f_.length(i));

  HistoryPoint& p = point_;
  const Turn& last = turns_.back();
  const auto best = std::max_element(turns_.begin(), turns_.end(),
                                     [](const Turn& a, const Turn& b) { return a.v.rise < b.v.rise; });
  setPeak(*best, last);
  const bool risesForEver = p.peakIsLimit;
  const FieldState never = p.peak;

  // Per pulse: the pulses' starts are breakpoints.
  const auto& starts = f_.pulseStarts();
  const auto& times = f_.times();
  std::vector<int> first;
  for (const double s : starts)
    first.push_back(static_cast<int>(std::lower_bound(times.begin(), times.end(), s) - times.begin()));
  // The turns are in time order: each pulse's from where the last one's began.
  std::size_t begin = 0;
  for (std::size_t k = 0; k < first.size(); ++k) {
    const int from = first[k], to = k + 1 < first.size() ? first[k + 1] : n;
    while (begin < turns_.size() && turns_[begin].at.index < from) ++begin;
    const Turn* top = nullptr;
    for (std::size_t j = begin; j < turns_.size(); ++j) {
      const Turn& t = turns_[j];
      if (t.at.index > to || (t.at.index == to && t.at.offset != 0)) break;
      if (!top || t.v.rise > top->v.rise) top = &t;
    }
    p.pulsePeaks.push_back(k + 1 == first.size() && risesForEver ? never : state(top->at, top->v));
    // Sampled already: each interval's grid runs from its start to its end.
    if (from == 0) {
      p.beforePulse.push_back(state({0, 0}, grids_[0].front().v));
    } else {
      const Sample& end = grids_[from - 1].back();
      p.beforePulse.push_back(state({from - 1, end.s}, end.v));
    }
  }

  if (!surface_) {
    const auto rateSlope = [](const PointSample& v) { return v.rateSlope; };
    const auto gradientRate = [](const PointSample& v) { return v.gradientRate; };
    p.maxHeating = extreme(heating_, *fastestHeating_, true, &FieldState::rate, +rateSlope);
    p.maxCooling = extreme(cooling_, *fastestCooling_, false, &FieldState::rate, +rateSlope);
    p.steepestGradient = extreme(steepest_, *steepestGradient_, false, &FieldState::gradient, +gradientRate);
  }
  // The brackets are spent; a train's run keeps many depths' scans.
  for (std::vector<Extreme>* brackets : {&heating_, &cooling_, &steepest_}) std::vector<Extreme>().swap(*brackets);
}

void HistoryScan::Impl::setPeak(const Turn& best, const Turn& last) {
  HistoryPoint& p = point_;
  p.peak = state(best.at, best.v);
  // Still rising at the end of the range: towards a plate's uniform limit.
  if (last.v.rate > 0 && f_.limit() > best.v.rise) {
    p.peak = {{f_.intervals() - 1, kInfinity}, kInfinity, f_.limit(), 0.0, 0.0};
    p.peakIsLimit = true;
  }
}

void HistoryScan::Impl::runPeak(const std::vector<HistoryField::PeriodBound>& periods) {
  // The highest turn so far, the earliest of equal ones (as a scan in time
  // order takes it).
  std::optional<Turn> best;
  const auto take = [&](std::size_t from) {
    for (std::size_t k = from; k < turns_.size(); ++k) {
      const Turn& t = turns_[k];
      const bool earlier = t.at.index < best->at.index || (t.at.index == best->at.index && t.at.offset < best->at.offset);
      if (t.v.rise > best->v.rise || (t.v.rise == best->v.rise && earlier)) best = t;
    }
  };
  const int n = f_.intervals();
  scan(n - 1, f_.length(n - 1));
  const Turn last = turns_.back();
  best = turns_.front();
  take(1);
  std::vector<std::size_t> order(periods.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return periods[a].rise > periods[b].rise; });
  for (const std::size_t k : order) {
    const HistoryField::PeriodBound& period = periods[k];
    if (period.rise < best->v.rise) break;  // neither this period nor a lower one holds the peak
    const std::size_t from = turns_.size();
    for (int i = period.first; i < period.end; ++i) scan(i, f_.length(i));
    take(from);
  }
  setPeak(*best, last);
}

HistoryLevel HistoryScan::Impl::level(double rise) const {
  HistoryLevel level;
  level.rise = rise;
  if (!(rise > 0) || !(rise < point_.peak.rise)) return level;
  for (std::size_t k = 0; k + 1 < turns_.size(); ++k)
    if (auto c = crossing(turns_[k], turns_[k + 1], rise)) level.crossings.push_back(*c);
  if (auto c = crossingAfter(turns_.back(), rise)) level.crossings.push_back(*c);
  for (std::size_t k = 0; k < level.crossings.size(); k += 2) {
    if (k + 1 == level.crossings.size()) {
      level.secondsAbove = kInfinity;  // above for ever
      break;
    }
    level.secondsAbove += f_.between(level.crossings[k].state.at, level.crossings[k + 1].state.at);
  }
  return level;
}

HistoryScan::HistoryScan(const HistoryField& field)
    : impl_(std::make_unique<Impl>(std::make_unique<HistoryTimeline>(field))) {}
HistoryScan::HistoryScan(const PointField& field, bool surface, std::vector<double> pulseStarts)
    : impl_(std::make_unique<Impl>(std::make_unique<PointTimeline>(field, surface, std::move(pulseStarts)))) {}
HistoryScan::~HistoryScan() = default;
HistoryScan::HistoryScan(HistoryScan&&) noexcept = default;
HistoryScan& HistoryScan::operator=(HistoryScan&&) noexcept = default;
const HistoryPoint& HistoryScan::point() const { return impl_->point(); }

HistoryPoint HistoryScan::peak(const HistoryField& field) {
  const std::optional<HistoryField> pulse = field.pulseField();
  if (!pulse) return HistoryScan(field).point();
  const double pulsePeak = HistoryScan(*pulse).point().peak.rise;
  HistoryPoint p;
  const Impl impl(std::make_unique<HistoryTimeline>(field), field.periodBounds(pulsePeak));
  p.peak = impl.point().peak;
  p.peakIsLimit = impl.point().peakIsLimit;
  return p;
}
HistoryLevel HistoryScan::level(double rise) const { return impl_->level(rise); }

namespace {

HistoryPoint withLevels(const HistoryScan& scan, const std::vector<double>& levelRises) {
  HistoryPoint p = scan.point();
  for (const double rise : levelRises)
    if (rise > 0 && rise < p.peak.rise) p.levels.push_back(scan.level(rise));
  return p;
}

}  // namespace

HistoryPoint searchHistory(const HistoryField& field, const std::vector<double>& levelRises) {
  return withLevels(HistoryScan(field), levelRises);
}

HistoryPoint searchField(const PointField& field, bool surface, const std::vector<double>& levelRises,
                         std::vector<double> pulseStarts) {
  return withLevels(HistoryScan(field, surface, std::move(pulseStarts)), levelRises);
}

}  // namespace ph::physics
