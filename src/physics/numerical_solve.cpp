#include "physics/numerical_solve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "physics/answers.h"
#include "physics/numerical_body.h"
#include "physics/roots.h"

namespace ph::solver {

using numerical::NumericalBody;
namespace roots = ph::physics::roots;

namespace {

using Body = std::shared_ptr<const NumericalBody>;

struct Point {
  double pulseMs = 0;
  double powerDensity = 0;  // W/cm²
};

Case withPulse(Case c, const Point& p) {
  c.builtIn = false;
  c.pulseMs = p.pulseMs;
  c.powerDensity = p.powerDensity;
  c.surfaceMax.reset();
  return c;
}

// The solutions of one search, each solved once: the searches come back to
// a point (a root's slope, a bracket's end, the nearest figures' start).
// A quick one samples the surface alone (every threshold's reach comes from
// the nodes, any other depth from the field between them); a full one is
// solved as the found case's own run solves it, so that the run finds it
// again (numerical::bodyOf) instead of solving it once more. Full solutions
// of a melting case hold tens of MB: only the last two are kept.
class Solutions {
 public:
  explicit Solutions(const Case& base) : base_(base) {}
  const Case& base() const { return base_; }

  Body quick(const Point& p) {
    const auto key = std::pair{p.pulseMs, p.powerDensity};
    if (const auto it = quick_.find(key); it != quick_.end()) return it->second;
    numerical::BodyOptions o;
    o.depths = std::vector<double>{0.0};
    o.quick = true;
    if (quick_.size() >= 64) quick_.clear();
    return quick_[key] = std::make_shared<const NumericalBody>(withPulse(base_, p), o);
  }
  Body full(const Point& p) {
    for (const auto& [at, body] : full_)
      if (at.pulseMs == p.pulseMs && at.powerDensity == p.powerDensity) return body;
    Body b = numerical::bodyOf(withPulse(base_, p));
    full_[next_] = {p, b};
    next_ = 1 - next_;
    return b;
  }
  Body at(const Point& p, bool quick) { return quick ? this->quick(p) : full(p); }

 private:
  const Case& base_;
  std::map<std::pair<double, double>, Body> quick_;
  std::pair<Point, Body> full_[2];
  int next_ = 0;
};

// Which figure a search moves, the other one held.
enum class Axis { PowerDensity, Pulse };

Point pointOn(Axis axis, double held, double u) {
  return axis == Axis::PowerDensity ? Point{held, std::exp(u)} : Point{std::exp(u), held};
}

// A figure over its target as the searches see it: the log of the ratio
// (negative short of the target), none where the figure does not exist
// (short of it as well), and its stated relative error (0: the solver does
// not estimate it).
struct Value {
  std::optional<double> g;
  double error = 0;
};

// The root of an increasing figure in u = log x.
struct Found {
  double u = 0;
  double slope = 0;  // dg/du
};

// A figure that does not exist counts as this far short of its target.
constexpr double kShort = -1.0;

// The root from a guess (the searches start within a few per cent):
// bracketed by steps that double, then Brent to the resolution in u, well
// below the quick solutions' noise of a few 1e-4; the slope from points at
// least 0.01 either side of the root, which that noise does not spoil.
template <class G>
std::optional<Found> rootFrom(const G& figure, double u0, double resolution = 1e-5) {
  std::vector<std::pair<double, double>> seen;  // the existing figures' (u, g)
  const auto g = [&](double u) {
    const Value v = figure(u);
    if (!v.g) return kShort;
    seen.emplace_back(u, *v.g);
    return *v.g;
  };
  double ua = u0, ga = g(u0);
  if (ga == 0) ga = -1e-300;
  double step = ga < 0 ? 0.05 : -0.05;
  double ub = ua + step, gb = g(ub);
  for (int i = 0; (ga < 0) == (gb < 0); ++i) {
    if (i > 40) return std::nullopt;
    ua = ub, ga = gb;
    step *= 2;
    ub = ua + step, gb = g(ub);
  }
  roots::Brent s(ua, ub, ga, gb, roots::Tolerance{resolution, 0});
  for (int i = 0; i < 100 && !s.converged(); ++i) s.step(g);
  const double u = s.root();
  auto side = [&](double sign) -> std::optional<std::pair<double, double>> {
    std::optional<std::pair<double, double>> best;
    for (const auto& p : seen) {
      const double d = sign * (p.first - u);
      if (d >= 0.01 && (!best || d < sign * (best->first - u))) best = p;
    }
    if (best && sign * (best->first - u) <= 0.1) return best;
    const double at = u + sign * 0.02;
    const Value v = figure(at);
    if (!v.g) return best;
    return std::pair{at, *v.g};
  };
  const auto left = side(-1), right = side(1);
  double slope = 0;
  if (left && right) slope = (right->second - left->second) / (right->first - left->first);
  if (!(slope > 0)) slope = (gb - ga) / (ub - ua);
  if (!(slope > 0)) return std::nullopt;
  return Found{u, slope};
}

// Newton steps on the full figure from the quick root, with the quick
// slope, until the residual is a quarter of the figure's stated error or a
// tenth of the default tolerance: a full solution is no smoother in the
// figure than its error (its steps and its level change with it), so
// closer is not to be had. The residual left is part of the found figure's
// error.
struct Refined {
  double u = 0;
  Value value;
  // The found figure's estimated relative error: the figure met's, with
  // the residual, over the slope; none when the figure met has no estimate.
  std::optional<double> error(double slope) const {
    if (!(value.error > 0)) return std::nullopt;
    return (value.error + std::abs(*value.g)) / slope;
  }
};
template <class G>
Refined refineFull(const G& full, const Found& quick) {
  Refined r{quick.u, full(quick.u)};
  for (int i = 0; i < 2 && r.value.g; ++i) {
    if (std::abs(*r.value.g) <= std::max(1e-5, 0.25 * r.value.error)) break;
    r.u -= *r.value.g / quick.slope;
    r.value = full(r.u);
  }
  if (!r.value.g) throw std::domain_error("the full solution misses the figure its quick steps found");
  return r;
}

// The reach of a threshold (m) with its estimated error relative to it.
struct Reach {
  double depth = 0;
  double error = 0;
};
std::optional<Reach> reachOf(const NumericalBody& b, double celsius) {
  const auto z = b.depthReached(celsius);
  if (!z || !(*z > 0)) return std::nullopt;
  for (const physics::ThresholdDepth& t : b.solution().thresholds)
    if (t.celsius == celsius && t.depth) return Reach{*z, t.depth->error / *z};
  return Reach{*z, b.solution().estimatedError};
}

// What a search aims at: the threshold at the target depth, with the rest
// of the criterion.
struct Aim {
  double z = 0;  // m
  double celsius = 0;
  std::optional<double> leastSeconds;
};

Value reachValue(const Aim& a, const NumericalBody& b) {
  const auto r = reachOf(b, a.celsius);
  if (!r) return {};
  return {std::log(r->depth / a.z), r->error};
}

// The log of a figure of a body, none where it is not positive and finite.
template <class F>
std::optional<double> logOf(const F& figure) {
  const double v = figure();
  if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
  return std::log(v);
}

Value timeAboveValue(const Aim& a, const NumericalBody& b) {
  const double t = answers::timeAbove(b, a.z, a.celsius);
  if (!(t > 0)) return {};
  // The time's relative error, bounded by its log's difference to the level
  // before (hardenedError says why not the Richardson estimate).
  const auto error = b.difference([&](const NumericalBody& x) {
    return logOf([&] { return answers::timeAbove(x, a.z, a.celsius); });
  });
  return {std::log(t / *a.leastSeconds), error.value_or(0)};
}

// The hardened depth's relative error where the criterion's cooling or
// time above ends it, bounded by the difference to the same answer on the
// level before. Not the peaks' Richardson estimate (the difference over
// 2^p - 1): these figures are roots, in depth or in the figure moved, of
// differences of crossing times, and against exact fields that estimate
// fell 10-20 % short of their true errors; the whole difference bounds the
// error wherever each level at least halves it, at about three times the
// true error.
std::optional<double> hardenedError(const NumericalBody& b, const answers::HardeningCriterion& k) {
  const auto depthOf = [&](const NumericalBody& x) -> std::optional<double> {
    const answers::HardeningAnswer h = answers::harden(x, k, x.depthReached(k.thresholdC));
    if (!h.depthMm || !(*h.depthMm > 0)) return std::nullopt;
    return h.depthMm;
  };
  const answers::HardeningAnswer h = answers::harden(b, k, b.depthReached(k.thresholdC));
  if (!h.depthMm || !(*h.depthMm > 0) || h.verdict == answers::HardeningVerdict::ByThreshold) return std::nullopt;
  // On the level before the threshold's reach may end it instead: the
  // difference is the estimate all the same.
  const auto e = b.difference(depthOf);
  if (!e) return std::nullopt;
  return *e / *h.depthMm;
}

// The surface's rise over a rise to be met.
Value surfaceValue(const NumericalBody& b, double riseK) {
  const double s = b.surfaceRise();
  if (!(s > 0)) return {};
  return {std::log(s / riseK), b.solution().estimatedError};
}

// A point found, with the estimated relative error of its moved figure,
// which root ends it (the time above rather than the reach) and that
// root's quick slope in the log of the figure moved.
struct Met {
  Point point;
  std::optional<double> error;
  bool byTime = false;
  double slope = 0;
};

// The point on the axis where the threshold reaches the target depth and,
// with a least time above, stays above it that long there: quick roots,
// then (unless only quick is asked) full Newton steps.
std::optional<Met> meet(Solutions& s, const Aim& a, Axis axis, double held, double guess, bool quickOnly) {
  const auto reachAt = [&](double u, bool quick) { return reachValue(a, *s.at(pointOn(axis, held, u), quick)); };
  const auto reached = rootFrom([&](double u) { return reachAt(u, true); }, std::log(guess));
  if (!reached) return std::nullopt;
  Met m{pointOn(axis, held, reached->u), std::nullopt, false, reached->slope};
  double u = reached->u;
  if (!quickOnly) {
    const Refined r = refineFull([&](double v) { return reachAt(v, false); }, *reached);
    u = r.u;
    m = {pointOn(axis, held, u), r.error(reached->slope), false, reached->slope};
  }
  if (!a.leastSeconds || answers::timeAbove(*s.at(m.point, quickOnly), a.z, a.celsius) >= *a.leastSeconds)
    return m;
  // The time above grows with both figures: from the reach's root upwards.
  const auto heldAt = [&](double v, bool quick) { return timeAboveValue(a, *s.at(pointOn(axis, held, v), quick)); };
  const auto found = rootFrom([&](double v) { return heldAt(v, true); }, u + 0.05);
  if (!found) return std::nullopt;
  if (quickOnly) return Met{pointOn(axis, held, found->u), std::nullopt, true, found->slope};
  const Refined r = refineFull([&](double v) { return heldAt(v, false); }, *found);
  return Met{pointOn(axis, held, r.u), r.error(found->slope), true, found->slope};
}

// The point on the axis where the surface peak is the rise given; `error`,
// when asked, the moved figure's estimated relative error (of a full
// point).
std::optional<Point> surfaceAt(Solutions& s, Axis axis, double held, double riseK, double guess, bool quickOnly,
                               std::optional<double>* error = nullptr) {
  const auto at = [&](double u, bool quick) { return surfaceValue(*s.at(pointOn(axis, held, u), quick), riseK); };
  const auto found = rootFrom([&](double u) { return at(u, true); }, std::log(guess));
  if (!found) return std::nullopt;
  if (quickOnly) return pointOn(axis, held, found->u);
  const Refined r = refineFull([&](double u) { return at(u, false); }, *found);
  if (error) *error = r.error(found->slope);
  return pointOn(axis, held, r.u);
}

double along(Axis axis, const Point& p) { return axis == Axis::PowerDensity ? p.powerDensity : p.pulseMs; }
double heldOf(Axis axis, const Point& p) { return axis == Axis::PowerDensity ? p.pulseMs : p.powerDensity; }

// The slope of a threshold's reach, in logs, along an axis at a point: from
// quick solutions 2 % either side, where their noise does not spoil it.
std::optional<double> reachSlope(Solutions& s, Axis axis, const Point& p, double celsius) {
  const double u = std::log(along(axis, p));
  const auto lo = reachOf(*s.quick(pointOn(axis, heldOf(axis, p), u - 0.02)), celsius);
  const auto up = reachOf(*s.quick(pointOn(axis, heldOf(axis, p), u + 0.02)), celsius);
  if (!lo || !up) return std::nullopt;
  return std::log(up->depth / lo->depth) / 0.04;
}

// The constant properties' answer to the same request, without the limit
// and the cooling: where the searches start.
std::optional<double> constantGuess(const SolveRequest& q) {
  SolveRequest e = q;
  e.base.real = RealMaterial{};
  e.base.solver = SolverChoice::Exact;
  e.base.melting.reset();
  e.surfaceLimitC.reset();
  e.criticalRateKs.reset();
  try {
    const SolveResult r = solve(e);
    const auto x = q.pulseMs ? r.powerDensity : r.pulseMs;
    if (x && *x > 0 && std::isfinite(*x)) return x;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The same with the held figure changed.
double guessFor(const SolveRequest& q, Axis axis, double held, double fallback) {
  SolveRequest e = q;
  e.pulseMs.reset();
  e.powerDensity.reset();
  (axis == Axis::PowerDensity ? e.pulseMs : e.powerDensity) = held;
  return constantGuess(e).value_or(fallback);
}

// The shortest pulse that reaches the target depth with the surface at the
// limit, and its power density: a root in the pulse of the reach at the
// power density of the surface's limit (itself a root), from the pulse
// the constant properties' sqrt(to) law gives. Each figure's estimated
// relative error where it has one: the pulse's from the reach's error and
// the limit power density's through the reach's slope in it, over the
// reach's slope in the pulse; the power density's from its own and the
// pulse's through the limit's slope in the pulse.
struct Shortest {
  Point point;
  std::optional<double> pulseError, powerDensityError;
};
std::optional<Shortest> shortestWithin(Solutions& s, const Aim& a, double limitRiseK, const Point& from,
                                       double deepestM) {
  std::map<std::pair<double, bool>, std::optional<Point>> limits;
  std::map<double, std::optional<double>> limitErrors;  // of the full limits, by pulse
  Point last = from;
  const auto limitAt = [&](double pulseMs, bool quick) {
    const auto key = std::pair{pulseMs, quick};
    if (const auto it = limits.find(key); it != limits.end()) return it->second;
    // The surface rise goes about as q0·sqrt(to): the last point's power
    // density scaled is close.
    const double guess = last.powerDensity * std::sqrt(last.pulseMs / pulseMs);
    std::optional<double> error;
    const auto p = surfaceAt(s, Axis::PowerDensity, pulseMs, limitRiseK, guess, quick, &error);
    if (p) last = *p;
    if (!quick) limitErrors[pulseMs] = error;
    return limits[key] = p;
  };
  const auto reachAt = [&](double u, bool quick) -> Value {
    const auto p = limitAt(std::exp(u), quick);
    if (!p) return {};
    return reachValue(a, *s.at(*p, quick));
  };
  const double guess = from.pulseMs * (a.z / deepestM) * (a.z / deepestM);
  const auto found = rootFrom([&](double u) { return reachAt(u, true); }, std::log(guess));
  if (!found) return std::nullopt;
  const Refined r = refineFull([&](double u) { return reachAt(u, false); }, *found);
  const double pulseMs = std::exp(r.u);
  const auto p = limitAt(pulseMs, false);
  if (!p) return std::nullopt;
  Shortest out{*p, std::nullopt, std::nullopt};
  const std::optional<double> limitError = limitErrors[pulseMs];
  const auto inDensity = reachSlope(s, Axis::PowerDensity, *p, a.celsius);
  const auto lo = limitAt(pulseMs * std::exp(-0.02), true), up = limitAt(pulseMs * std::exp(0.02), true);
  if (r.value.error > 0 && r.value.g && limitError && inDensity && lo && up) {
    out.pulseError = (r.value.error + std::abs(*inDensity) * *limitError + std::abs(*r.value.g)) / found->slope;
    const double limitSlope = std::log(up->powerDensity / lo->powerDensity) / 0.04;
    out.powerDensityError = *limitError + std::abs(limitSlope) * *out.pulseError;
  }
  return out;
}

// Every figure of a cooling that is too slow, as the exact solve gives
// them: the deepest hardened depth with the given figure within the limit
// (a scan of quick solutions, golden sections, then the full solution at
// its best), and the longest pulse (a pulse given) or the lowest power
// density (a power density given) whose meeting point hardens the target
// depth.
void coolsTooSlowly(Solutions& s, SolveResult& r, const SolveRequest& q, const Aim& a, const Point& found,
                    const std::optional<double>& limitRiseK) {
  const Case& c = s.base();
  const double riseK = q.targetCelsius - c.ambient;
  const bool pulseGiven = q.pulseMs.has_value();
  const Axis axis = pulseGiven ? Axis::PowerDensity : Axis::Pulse;
  const double held = pulseGiven ? found.pulseMs : found.powerDensity;
  const double hi = pulseGiven ? found.powerDensity : found.pulseMs;
  const answers::HardeningCriterion k{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};

  // Below the point where the surface reaches the threshold nothing
  // hardens; above the found one the target depth cools too slowly.
  const double share = riseK / (*r.surfacePeakC - c.ambient);
  if (const auto surface = surfaceAt(s, axis, held, riseK, hi * (pulseGiven ? share : share * share), true)) {
    const double lo = (pulseGiven ? surface->powerDensity : surface->pulseMs) * (1 + 1e-6);
    if (hi > lo) {
      const auto depthAt = [&](double u, bool quick) {
        const Body b = s.at(pointOn(axis, held, u), quick);
        return answers::harden(*b, k, b->depthReached(q.targetCelsius)).depthMm.value_or(0.0);
      };
      constexpr int kSteps = 16;
      const double ulo = std::log(lo), uhi = std::log(hi);
      int best = 0;
      double bestDepth = -1;
      for (int i = 0; i <= kSteps; ++i) {
        const double d = depthAt(ulo + (uhi - ulo) * i / kSteps, true);
        if (d > bestDepth) bestDepth = d, best = i;
      }
      double x0 = ulo + (uhi - ulo) * std::max(best - 1, 0) / kSteps;
      double x3 = ulo + (uhi - ulo) * std::min(best + 1, kSteps) / kSteps;
      // Golden sections to a part in 10^3 of the figure: the hump is flat,
      // so that moves the depth far less than its error.
      const double g = (std::sqrt(5.0) - 1) / 2;
      double x1 = x3 - g * (x3 - x0), x2 = x0 + g * (x3 - x0);
      double d1 = depthAt(x1, true), d2 = depthAt(x2, true);
      while (x3 - x0 > 1e-3) {
        if (d1 >= d2) {
          x3 = x2, x2 = x1, d2 = d1;
          x1 = x3 - g * (x3 - x0), d1 = depthAt(x1, true);
        } else {
          x0 = x1, x1 = x2, d1 = d2;
          x2 = x0 + g * (x3 - x0), d2 = depthAt(x2, true);
        }
      }
      const double u = d1 >= d2 ? x1 : x2;
      const double depth = depthAt(u, false);
      if (depth > 0) {
        r.deepestHardenedMm = depth;
        (pulseGiven ? r.deepestHardenedPowerDensity : r.deepestHardenedPulseMs) = std::exp(u);
        if (r.numerical) r.numerical->deepestHardenedError = hardenedError(*s.full(pointOn(axis, held, u)), k);
      }
    }
  }

  // The boundary of the figure held whose meeting point cools the target
  // depth fast enough: a shorter pulse, or a higher power density, meets
  // it with a faster cooling. Bracketed and bisected on quick meetings,
  // then Newton steps on full ones: the boundary moves with the cooling
  // rate's error over its slope, a few times the rate's own.
  const auto meetAt = [&](double x, bool quick) {
    return meet(s, a, axis, x, guessFor(q, axis, x, hi), quick);
  };
  // The log of the cooling rate over the critical one at the meeting
  // point, as a figure rising with u (the rate falls as the pulse grows,
  // rises with the power density); the side that hardens is `towards`.
  const double towards = pulseGiven ? -1 : 1;
  const auto logRate = [&](const NumericalBody& b) -> std::optional<double> {
    const auto cooling = answers::coolingMeasure(b, a.z);
    if (!cooling || !(cooling->rateKs > 0)) return std::nullopt;
    return std::log(cooling->rateKs);
  };
  // The figure a meeting point is the root of (the reach, or the time
  // above), in its log over the target.
  const auto metFigure = [&](const Met& m, const NumericalBody& x) -> std::optional<double> {
    if (m.byTime) return logOf([&] { return answers::timeAbove(x, a.z, a.celsius) / *a.leastSeconds; });
    const auto reach = x.depthReached(a.celsius);
    if (!reach) return std::nullopt;
    return logOf([&] { return *reach / a.z; });
  };
  const auto metValue = [&](const Point& p) { return pulseGiven ? p.powerDensity : p.pulseMs; };
  // The log rate's error at a full meeting point, bounded as the hardened
  // depth's is, by the whole difference to the level before: the rate's
  // own there, and the meeting point's (its figure's difference with the
  // residual left, over its slope) times the rate's slope along the
  // meeting's axis, from quick solutions 2 % either side. Both are taken
  // whole, whatever their signs, so that neither hides the other. 0: no
  // estimate.
  const auto rateError = [&](double boundaryFigure, const Met& m) -> double {
    const Body b = s.full(m.point);
    const auto dRate = b->difference(logRate);
    const auto dMet = b->difference([&](const NumericalBody& x) { return metFigure(m, x); });
    const auto residual = metFigure(m, *b);
    if (!dRate || !dMet || !residual || !(m.slope > 0)) return 0;
    const double um = std::log(metValue(m.point));
    const auto lo = logRate(*s.quick(pointOn(axis, boundaryFigure, um - 0.02)));
    const auto up = logRate(*s.quick(pointOn(axis, boundaryFigure, um + 0.02)));
    if (!lo || !up) return 0;
    return *dRate + std::abs((*up - *lo) / 0.04) * (*dMet + std::abs(*residual)) / m.slope;
  };
  std::map<double, Point> quickMeetings;  // by u, for the met figure's slope along the boundary
  const auto coolingValue = [&](double u, bool quick) -> Value {
    const auto m = meetAt(std::exp(u), quick);
    if (!m) return {};
    if (quick) quickMeetings[u] = m->point;
    const auto rate = logRate(*s.at(m->point, quick));
    if (!rate) return {};
    Value v{towards * (*rate - std::log(*q.criticalRateKs)), 0};
    if (!quick) v.error = rateError(std::exp(u), *m);
    return v;
  };
  const auto fast = [&](double u) {
    const Value v = coolingValue(u, true);
    return v.g && towards * *v.g >= 0;
  };
  std::optional<double> boundary, boundaryError, metSlope;
  // Down to the shortest pulse a case accepts, 1 µs, or up to the highest
  // power density, 1e10 W/cm².
  const double step = towards * std::log(2.0);
  const double end = std::log(pulseGiven ? 1e-3 : 1e10);
  std::optional<double> hardens;
  // The meeting point's surface grows along the scan (a shorter pulse, or
  // a higher power density, must be hotter at the surface to bring the
  // threshold as deep): once a meeting that does not harden passes the
  // limit by more than the quick solutions' noise, so does every boundary
  // beyond it, which the limit refuses.
  const auto pastLimit = [&](double u) {
    if (!limitRiseK) return false;
    const auto it = quickMeetings.find(u);
    return it != quickMeetings.end() && s.quick(it->second)->surfaceRise() > *limitRiseK * (1 + 1e-3);
  };
  for (double u = std::log(held) + step; towards * (end - u) >= 0; u += step) {
    if (fast(u)) {
      hardens = u;
      break;
    }
    if (pastLimit(u)) break;
  }
  if (hardens) {
    double yes = *hardens, no = *hardens - step;
    while (std::abs(yes - no) > 1e-3) {
      const double mid = 0.5 * (yes + no);
      (fast(mid) ? yes : no) = mid;
    }
    const double u0 = 0.5 * (yes + no);
    const Value left = coolingValue(u0 - 0.02, true), right = coolingValue(u0 + 0.02, true);
    if (left.g && right.g && *right.g > *left.g) {
      const Found quick{u0, (*right.g - *left.g) / 0.04};
      const Refined found = refineFull([&](double u) { return coolingValue(u, false); }, quick);
      boundary = std::exp(found.u);
      // The boundary's error: the cooling's with the residual, over its
      // slope along the axis; the figure met there moves with it along
      // the boundary, besides its own error.
      boundaryError = found.error(quick.slope);
      metSlope = (std::log(metValue(quickMeetings.at(u0 + 0.02))) - std::log(metValue(quickMeetings.at(u0 - 0.02)))) /
                 0.04;
    } else {
      boundary = std::exp(yes);
    }
  }
  if (boundary) {
    if (const auto m = meetAt(*boundary, false)) {
      if (!limitRiseK || s.full(m->point)->surfaceRise() <= *limitRiseK) {
        r.hardeningPulseMs = m->point.pulseMs;
        r.hardeningPowerDensity = m->point.powerDensity;
        if (r.numerical && boundaryError) {
          r.numerical->hardeningError = boundaryError;
          if (m->error) r.numerical->hardeningMetError = *m->error + std::abs(*metSlope) * *boundaryError;
        }
      }
    }
  }
  r.status = SolveStatus::CoolsTooSlowly;
}

}  // namespace

double numericalTolerance(const Case& c) { return numerical::toleranceOf(c); }
double pastLimitTolerance(const Case& c) { return 10 * numerical::toleranceOf(c); }

SolveResult solveNumerically(const SolveRequest& q) {
  SolveResult r;
  if (!admitted(q, r)) return r;
  const Case& c = q.base;
  const double z = q.targetDepthMm * 1e-3;
  std::optional<double> limitRiseK;
  if (r.surfaceLimitC) limitRiseK = *r.surfaceLimitC - c.ambient;

  const Aim aim{z, q.targetCelsius, q.minTimeAboveMs ? std::optional(*q.minTimeAboveMs * 1e-3) : std::nullopt};
  Solutions s(c);
  const bool pulseGiven = q.pulseMs.has_value();
  const Axis axis = pulseGiven ? Axis::PowerDensity : Axis::Pulse;
  const double held = pulseGiven ? *q.pulseMs : *q.powerDensity;
  const double guess = constantGuess(q).value_or(pulseGiven ? 1e4 : 1.0);
  const auto met = meet(s, aim, axis, held, guess, false);
  if (!met) throw std::domain_error("no pulse found that brings the threshold to the depth");
  const Point found = met->point;
  r.pulseMs = found.pulseMs;
  r.powerDensity = found.powerDensity;
  const Body body = s.full(found);
  const NumericalBody& b = *body;
  r.surfacePeakC = c.ambient + b.surfaceRise();
  r.solved = withPulse(c, found);
  const answers::HardeningCriterion criterion{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};
  std::optional<double> checked = b.depthReached(q.targetCelsius);
  if (q.criticalRateKs || q.minTimeAboveMs) {
    const auto mm = answers::harden(b, criterion, checked).depthMm;
    checked = mm ? std::optional(*mm * 1e-3) : std::nullopt;
  }
  if (checked) {
    r.checkedDepthMm = *checked * 1e3;
    r.depthError = std::fabs(*checked - z) / z;
  }
  r.coolingAtTarget = answers::coolingMeasure(b, z);
  r.timeAboveAtTargetMs = answers::timeAbove(b, z, q.targetCelsius) * 1e3;
  r.numerical = NumericalStatement{met->error, b.solution().estimatedError, numerical::toleranceOf(c),
                                   b.solution().converged};
  if (q.criticalRateKs || q.minTimeAboveMs) r.numerical->hardenedError = hardenedError(b, criterion);
  const bool coolsFast =
      !q.criticalRateKs || (r.coolingAtTarget && r.coolingAtTarget->rateKs >= *q.criticalRateKs);
  if (limitRiseK) r.marginK = *limitRiseK - b.surfaceRise();
  if (!limitRiseK || !(*r.marginK < 0)) {
    if (coolsFast) {
      r.status = SolveStatus::Solved;
    } else {
      // The rate the refusal gives, bounded as the hardened depth is.
      r.numerical->coolingError = b.difference([&](const NumericalBody& x) {
        const auto m = answers::coolingMeasure(x, z);
        return m && m->rateKs > 0 ? std::optional(std::log(m->rateKs)) : std::nullopt;
      });
      coolsTooSlowly(s, r, q, aim, found, limitRiseK);
    }
    return r;
  }

  // Past the limit: the nearest feasible figures. The surface rise goes
  // about as q0·sqrt(to), which gives the searches their start.
  const double over = *limitRiseK / b.surfaceRise();
  std::optional<Point> limit;
  std::optional<double> limitError;
  if (pulseGiven) {
    limit = surfaceAt(s, Axis::PowerDensity, found.pulseMs, *limitRiseK, found.powerDensity * over, false,
                      &limitError);
    if (limit) r.limitPowerDensity = limit->powerDensity;
  } else {
    limit = surfaceAt(s, Axis::Pulse, found.powerDensity, *limitRiseK, found.pulseMs * over * over, false,
                      &limitError);
    if (limit) r.limitPulseMs = limit->pulseMs;
  }
  if (!limit) throw std::domain_error("no point found where the surface meets the limit");
  const auto deepest = reachOf(*s.full(*limit), q.targetCelsius);
  if (!deepest) throw std::domain_error("the threshold does not reach into the body at the limit");
  r.deepestDepthMm = deepest->depth * 1e3;
  r.numerical->limitError = limitError;
  // The reach there moves with the limit's figure besides its own error.
  if (limitError) {
    if (const auto slope = reachSlope(s, axis, *limit, q.targetCelsius))
      r.numerical->deepestError = deepest->error + std::abs(*slope) * *limitError;
  }
  const auto shortest = shortestWithin(s, aim, *limitRiseK, *limit, deepest->depth);
  if (!shortest) throw std::domain_error("no pulse found that reaches the depth within the limit");
  r.shortestPulseMs = shortest->point.pulseMs;
  r.shortestPulsePowerDensity = shortest->point.powerDensity;
  r.numerical->shortestPulseError = shortest->pulseError;
  r.numerical->shortestPowerDensityError = shortest->powerDensityError;
  r.status = SolveStatus::SurfaceLimitExceeded;
  // The shortest pulse that reaches the depth within the limit cools it the
  // fastest of all that do: when even it is too slow, nothing within the
  // limit hardens the depth.
  if (q.criticalRateKs) {
    const auto m = answers::coolingMeasure(*s.full(shortest->point), z);
    r.shortestPulseCoolingKs = m ? m->rateKs : 0.0;
  }
  return r;
}

WindowCell numericalWindowCell(const WindowRequest& q, double pulseMs, double powerDensity, bool melts) {
  const Case& c = q.base;
  const std::optional<double> limit = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  numerical::BodyOptions options;
  options.depths = std::vector<double>{0.0};
  options.levelCrossings = false;
  // The cell's crossings: the target threshold's (its time above) and
  // 500 °C's (the cooling measure, t8/5).
  options.lowestLevel = std::min(q.targetCelsius, 500.0);
  if (limit) options.pastSurface = physics::NumericalCase::Relaxed{*limit, pastLimitTolerance(c), melts};
  const NumericalBody b(withPulse(c, {pulseMs, powerDensity}), options);
  WindowCell cell = windowCellOf(
      q, pulseMs, powerDensity, b.surfaceRise(), [&](double celsius) { return b.depthReached(celsius); },
      [&](const answers::HardeningCriterion& k, std::optional<double> target) { return answers::harden(b, k, target); },
      [&](double z) { return answers::coolingTime85(b, z); });
  cell.estimatedError = b.solution().estimatedError;
  cell.tolerance = b.solution().tolerance;
  cell.converged = b.solution().converged;
  return cell;
}

}  // namespace ph::solver
