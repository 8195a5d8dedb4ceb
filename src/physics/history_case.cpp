#include "physics/history_case.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "physics/case_field.h"
#include "physics/roots.h"

namespace ph::physics {

namespace {

constexpr double kUpper = 800.0;  // °C, t8/5 starts here
constexpr double kLower = 500.0;  // °C, and ends here
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool before(Instant a, Instant b) {
  return a.index < b.index || (a.index == b.index && a.offset < b.offset);
}

// The last crossing of a level, when it is a cooling one (none when the
// point stays above the level for ever).
const HistoryCrossing* lastCooling(const HistoryLevel* l) {
  if (!l || l->crossings.empty() || l->crossings.back().heating) return nullptr;
  return &l->crossings.back();
}

// The first cooling crossing of a level after `from`.
const HistoryCrossing* firstCoolingAfter(const HistoryLevel* l, Instant from) {
  if (!l) return nullptr;
  for (const HistoryCrossing& x : l->crossings) {
    if (!x.heating && before(from, x.state.at)) return &x;
  }
  return nullptr;
}

}  // namespace

HistoryCase::HistoryCase(const Case& c) : case_(c), history_(powerHistory(c)), flux_(c.flux()) {}

HistoryField HistoryCase::field(double z) const {
  return HistoryField(depthKernel(case_, z), history_, flux_);
}

const std::vector<double>& HistoryCase::ladder() const {
  if (!ladder_) {
    const double top = case_.ambient + surfacePeakRise();
    std::vector<double> levels;
    // Formed as the exact calculation forms its levels: Tk + m·Ti in double.
    for (long long m = 0;; ++m) {
      const double level = case_.firstLevel + static_cast<double>(m) * case_.levelStep;
      if (!(level < top)) break;
      levels.push_back(level);
    }
    ladder_ = std::move(levels);
  }
  return *ladder_;
}

HistoryCase::Depth& HistoryCase::depth(double z) const {
  // A depth that differs from one scanned only by the rounding of a unit's
  // conversion (mm to m and back) is that depth.
  auto it = depths_.lower_bound(z * (1 - 8 * std::numeric_limits<double>::epsilon()));
  if (it != depths_.end() && std::fabs(it->first - z) <= 8 * std::numeric_limits<double>::epsilon() * z) {
    return it->second;
  }
  it = depths_.find(z);
  if (it == depths_.end()) {
    Depth d;
    d.field = std::make_unique<HistoryField>(field(z));
    it = depths_.emplace(z, std::move(d)).first;
  }
  return it->second;
}

HistoryScan& HistoryCase::scanOf(Depth& d) const {
  if (!d.scan) d.scan = std::make_unique<HistoryScan>(*d.field);
  return *d.scan;
}

const HistoryPoint& HistoryCase::peakOf(Depth& d) const {
  if (!d.peak) {
    HistoryPoint p;
    if (d.scan) {
      p.peak = d.scan->point().peak;
      p.peakIsLimit = d.scan->point().peakIsLimit;
    } else {
      p = HistoryScan::peak(*d.field);  // the same peak, from a train's hottest periods alone
    }
    d.peak = std::move(p);
  }
  return *d.peak;
}

const HistoryPoint& HistoryCase::scanned(double z) const {
  return scanOf(depth(z)).point();
}

const HistoryLevel* HistoryCase::levelAt(double z, double celsius) const {
  const double rise = celsius - case_.ambient;
  Depth& d = depth(z);
  if (!(rise > 0) || !(rise < peakOf(d).peak.rise)) return nullptr;
  auto it = d.levels.find(rise);
  if (it == d.levels.end()) it = d.levels.emplace(rise, scanOf(d).level(rise)).first;
  return it->second.crossings.empty() ? nullptr : &it->second;
}

const HistoryPoint& HistoryCase::point(double z) const {
  Depth& d = depth(z);
  if (!d.withLadder) {
    HistoryPoint p = scanOf(d).point();
    for (const double celsius : ladder()) {
      const HistoryLevel* l = levelAt(z, celsius);
      if (!l) break;
      p.levels.push_back(*l);
    }
    d.withLadder = std::move(p);
  }
  return *d.withLadder;
}

exact::PointResult HistoryCase::pointResult(double z) const {
  const HistoryPoint& p = scanned(z);
  const auto state = [&](const FieldState& f) {
    exact::State s;
    s.seconds = f.seconds;
    s.celsius = case_.ambient + f.rise;
    s.rate = f.rate;
    s.gradient = f.gradient;
    return s;
  };
  exact::PointResult r;
  r.depth = z;
  r.peak = state(p.peak);
  for (const double celsius : ladder()) {
    const HistoryLevel* l = levelAt(z, celsius);
    if (!l) break;
    exact::LevelCrossing x;
    x.level = celsius;
    x.heating = state(l->crossings.front().state);
    if (const HistoryCrossing* down = lastCooling(l)) {
      x.cooling = state(down->state);
    } else {
      x.cooling.seconds = kInfinity;
      x.cooling.celsius = celsius;
    }
    x.secondsAbove = l->secondsAbove;
    r.levels.push_back(x);
  }
  if (p.maxHeating) {
    r.maxHeating = state(*p.maxHeating);
  } else {
    r.maxHeating = r.levels.empty() ? r.peak : r.levels.front().heating;
  }
  if (p.maxCooling) r.maxCooling = state(*p.maxCooling);
  if (p.steepestGradient) {
    r.steepestGradient = state(*p.steepestGradient);
  } else {
    // The surface: the gradient is the flux's, steepest at the highest power.
    double at = 0, top = -1;
    for (const Breakpoint& b : history_.points()) {
      if (b.fraction > top) top = b.fraction, at = b.seconds;
    }
    r.steepestGradient.seconds = at;
    r.steepestGradient.celsius = case_.ambient + field(z).rise(at);
    r.steepestGradient.gradient = -flux_ * top / case_.conductivity;
  }
  return r;
}

double HistoryCase::surfacePeakRise() const {
  return scanned(0.0).peak.rise;
}

double HistoryCase::peakRise(double z) const {
  return peakOf(depth(z)).peak.rise;
}

std::optional<double> HistoryCase::depthReached(double celsius) const {
  if (const auto it = reached_.find(celsius); it != reached_.end()) return it->second;
  return reached_[celsius] = findDepthReached(celsius);
}

std::optional<double> HistoryCase::findDepthReached(double celsius) const {
  const double target = celsius - case_.ambient;
  if (!(target > 0) || !(target < surfacePeakRise())) return std::nullopt;
  // The peak falls with depth (every piece's response does): a plate whose
  // back face passes the target is reached through its whole thickness.
  const std::optional<double> L = thicknessMetres(case_);
  if (L && !(peakRise(*L) < target)) return *L;
  const auto fdf = [&](double z) {
    const HistoryPoint& p = peakOf(depth(z));
    // By the envelope rule the peak's slope in depth is the gradient at its
    // moment; a peak at the limit of a plate is the same at every depth.
    return roots::Slope{p.peak.rise - target, p.peakIsLimit ? 0.0 : p.peak.gradient};
  };
  // Each depth costs its field (and its peak): the bracket comes from the
  // depths known already (the report's points among them), the deepest
  // that passes the target and the shallowest that does not.
  double lo = 0, hi = 0, riseLo = surfacePeakRise(), riseHi = 0;
  const auto narrow = [&]() {
    for (auto& [z, d] : depths_) {
      const double r = peakOf(d).peak.rise;
      if (!(r < target) && z > lo && (hi == 0 || z < hi)) lo = z, riseLo = r;
      if (r < target && z > lo && (hi == 0 || z < hi)) hi = z, riseHi = r;
    }
  };
  narrow();
  // Beyond the depths scanned, Newton's steps from the deepest one that
  // passes the target need no deeper end: from the shallow side of a convex
  // peak they stay short of the root (a step that does not finds the deep
  // end of the bracket).
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const bool fromTheShallowSide = hi == 0 && !L && lo > 0;
  if (fromTheShallowSide) hi = kNone;
  if (hi == 0) {
    if (L) {
      hi = *L;
    } else {
      // Beyond the depths scanned: from where the logarithm of the peak,
      // extended from the two deepest of them, meets the target's.
      double from = lo > 0 ? 2 * lo : 2.0 * std::sqrt(case_.diffusivity() * history_.duration()) / 16;
      double factor = 2.0;
      const auto deepest = depths_.find(lo);
      if (lo > 0 && deepest != depths_.end() && deepest != depths_.begin()) {
        auto& [z0, d0] = *std::prev(deepest);
        const double r0 = peakOf(d0).peak.rise;
        const double slope = std::log(riseLo / r0) / (lo - z0);
        if (slope < 0 && r0 > 0) {
          from = std::max(lo * 1.05, lo + std::log(target / riseLo) / slope);
          factor = 1.25;
        }
      }
      const auto below = roots::scaleUntil(from, factor, [&](double z) { return peakRise(z) < target; }, 2000);
      if (!below) throw std::domain_error("no depth found below a threshold's reach");
      hi = *below;
    }
    riseHi = peakRise(hi);
    narrow();
  }
  // The first guess where the peak's logarithm, nearly linear in depth,
  // meets the target's.
  double guess = fromTheShallowSide ? lo : roots::midpoint(lo, hi);
  if (!fromTheShallowSide && riseLo > 0 && riseHi > 0) {
    const double u = std::log(riseLo / target) / std::log(riseLo / riseHi);
    if (u > 0 && u < 1) guess = lo + u * (hi - lo);
  }
  // Newton's steps from the shallow side: the peak is convex in depth, so
  // from there they stay short of the root and converge to it from one
  // side, while a step from the deep side overshoots it by the square of
  // its distance, which near the root may cross the shallow end. A step
  // from the deep side is taken only while it lands inside the bracket.
  // To 1e-13 of the depth: the peak itself is found to about 1e-14 of the
  // rise, and each further step is a scan of the whole history.
  constexpr double kDepthTolerance = 1e-13;
  const auto slopeAt = [&](double z) { return z > 0 ? fdf(z) : roots::Slope{riseLo - target, 0.0}; };
  roots::Slope atLo = slopeAt(lo);
  double x = guess;
  for (int it = 0; it < 100; ++it) {
    const roots::Slope at = x == lo && lo > 0 ? atLo : fdf(x);
    if (at.f == 0) return x;
    if (at.f > 0) {
      lo = x;
      atLo = at;
    } else {
      hi = x;
    }
    double next = x - at.f / at.df;
    if (!(next > lo && next < hi) && atLo.df < 0) next = lo - atLo.f / atLo.df;
    if (!(next > lo && next < hi)) next = hi == kNone ? 2 * lo : roots::midpoint(lo, hi);
    if (std::fabs(next - x) <= kDepthTolerance * x || (hi < kNone && hi - lo <= kDepthTolerance * hi)) return next;
    x = next;
  }
  return x;
}

answers::ThresholdAtPoint HistoryCase::thresholdAt(double z, double celsius) const {
  answers::ThresholdAtPoint x;
  x.depthMm = z * 1e3;
  const HistoryLevel* l = levelAt(z, celsius);
  if (!l) return x;
  const FieldState& up = l->crossings.front().state;
  x.heatingMs = up.seconds * 1e3;
  x.heatingRateKs = up.rate;
  if (const HistoryCrossing* down = lastCooling(l)) {
    x.coolingMs = down->state.seconds * 1e3;
    x.coolingRateKs = down->state.rate;
    x.aboveMs = l->secondsAbove * 1e3;
  }
  return x;
}

std::optional<double> HistoryCase::coolingTime85(double z) const {
  const HistoryCrossing* upper = lastCooling(levelAt(z, kUpper));
  if (!upper) return std::nullopt;
  const HistoryCrossing* lower = firstCoolingAfter(levelAt(z, kLower), upper->state.at);
  if (!lower) return std::nullopt;
  return depth(z).field->between(upper->state.at, lower->state.at);
}

std::optional<answers::CoolingMeasure> HistoryCase::coolingMeasure(double z) const {
  const HistoryPoint& p = scanned(z);
  const double lowerK = kLower - case_.ambient, upperK = kUpper - case_.ambient;
  if (!(lowerK > 0) || !(p.peak.rise > lowerK) || p.peakIsLimit) return std::nullopt;
  Instant from = p.peak.at;
  double fromC = case_.ambient + p.peak.rise;
  if (p.peak.rise > upperK) {
    const HistoryCrossing* up = lastCooling(levelAt(z, kUpper));
    if (!up) return std::nullopt;
    from = up->state.at;
    fromC = kUpper;
  }
  const HistoryCrossing* down = firstCoolingAfter(levelAt(z, kLower), from);
  if (!down) return std::nullopt;
  const double seconds = depth(z).field->between(from, down->state.at);
  if (!(seconds > 0)) return std::nullopt;
  return answers::CoolingMeasure{fromC, seconds, (fromC - kLower) / seconds};
}

double HistoryCase::timeAbove(double z, double celsius) const {
  const HistoryLevel* l = levelAt(z, celsius);
  return l ? l->secondsAbove : 0.0;
}

}  // namespace ph::physics

namespace ph::physics {

namespace {

// Whether two cases have the same history field and searches: every value
// a HistoryCase reads.
bool sameHistoryCase(const Case& a, const Case& b) {
  const auto samePoints = [](const std::vector<SchedulePoint>& x, const std::vector<SchedulePoint>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const SchedulePoint& p, const SchedulePoint& q) { return p.ms == q.ms && p.fraction == q.fraction; });
  };
  const auto sameThresholds = [](const std::vector<Threshold>& x, const std::vector<Threshold>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const Threshold& p, const Threshold& q) { return p.celsius == q.celsius; });
  };
  return a.density == b.density && a.heatCapacity == b.heatCapacity && a.conductivity == b.conductivity &&
         a.pulseMs == b.pulseMs && samePoints(a.schedule, b.schedule) && a.pulses == b.pulses &&
         a.periodMs == b.periodMs && a.thicknessMm == b.thicknessMm && a.powerDensity == b.powerDensity &&
         a.surfaceMax == b.surfaceMax && a.ambient == b.ambient && a.firstLevel == b.firstLevel &&
         a.levelStep == b.levelStep && a.melting == b.melting && sameThresholds(a.thresholds, b.thresholds);
}

}  // namespace

std::shared_ptr<const HistoryCase> historyCaseOf(const Case& c) {
  thread_local std::optional<Case> lastCase;
  thread_local std::shared_ptr<const HistoryCase> last;
  if (!last || !sameHistoryCase(*lastCase, c)) {
    last = std::make_shared<const HistoryCase>(c);
    lastCase = c;
  }
  return last;
}

}  // namespace ph::physics
