#include "physics/numerical_body.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "physics/case_field.h"

namespace ph::numerical {

double toleranceOf(const Case& c) { return std::min(1e-4, c.error); }

namespace {

// The case to solve at a flux: its whole history, or one pulse of it.
physics::NumericalCase caseOf(const Case& c, double flux, const BodyOptions& o, bool onePulse = false) {
  physics::NumericalCase n;
  n.material = c.thermalMaterial();
  n.history = onePulse ? physics::pulseHistory(c) : physics::powerHistory(c);
  n.thickness = physics::thicknessMetres(c);
  n.flux = flux;
  n.initial = c.ambient;
  n.depths = o.depths ? *o.depths : exact::pointDepths(c);
  for (const Threshold& t : c.thresholds)
    if (t.celsius > c.ambient) n.thresholds.push_back(t.celsius);
  n.tolerance = toleranceOf(c);
  // The levels whose crossings the answers and the report's points read,
  // so that the solver estimates their times: the ladder (to twice the
  // constant properties' surface peak), the thresholds, 500 and 800 °C.
  if (!o.quick && o.levelCrossings) {
    const double top = c.ambient + 2 * std::abs(c.surfaceRise());
    for (int m = 0; m < 200 && c.firstLevel + m * c.levelStep < top; ++m) n.levels.push_back(c.firstLevel + m * c.levelStep);
    for (const Threshold& t : c.thresholds) n.levels.push_back(t.celsius);
    n.levels.push_back(500);
    n.levels.push_back(800);
    std::sort(n.levels.begin(), n.levels.end());
    n.levels.erase(std::unique(n.levels.begin(), n.levels.end()), n.levels.end());
  }
  n.pastSurface = o.pastSurface;
  // After the pulse the surface is the hottest point of a half-space: once
  // it is a quarter of the way from the ambient to the lowest level wanted,
  // every crossing wanted lies behind. The cooling to 1 % of the peak rise
  // adds a third of the steps and nothing the answers read.
  double lowest = 500;
  if (o.lowestLevel) {
    lowest = *o.lowestLevel;
  } else {
    lowest = std::min(lowest, c.firstLevel);
    for (const Threshold& t : c.thresholds)
      if (t.celsius > c.ambient) lowest = std::min(lowest, t.celsius);
  }
  // Never longer than the default run (1 % of the constant properties' peak
  // rise, close enough).
  if (!o.wholeCooling && lowest > c.ambient && !n.thickness)
    n.settleRise = std::max(0.25 * (lowest - c.ambient), 0.01 * std::abs(c.surfaceRise()));
  return n;
}

}  // namespace

NumericalBody::NumericalBody(const Case& c, const BodyOptions& o)
    : history_(physics::powerHistory(c)), thickness_(physics::thicknessMetres(c)), a_(c.diffusivity()), k_(c.conductivity), to_(c.pulseSeconds()),
      To_(c.ambient) {
  physics::SolverOptions options;
  if (o.quick) options.levels = 1;
  const auto solve = [&](double flux) { return physics::solveNumerically(caseOf(c, flux, o), options); };
  if (c.powerDensity) {
    flux_ = c.flux();
    solution_ = solve(flux_);
    return;
  }
  // The surface peak of one pulse rises with the flux, nearly in
  // proportion: secant steps from the constant properties' flux, to a part
  // in 10^9 where the solution is smooth enough, far below the solver's own
  // error in any case; a train is then solved whole.
  const bool train = c.pulses > 1;
  const auto solveOne = [&](double flux) {
    return physics::solveNumerically(caseOf(c, flux, o, true), options);
  };
  const double target = c.surfaceRise();
  double q0 = c.flux();
  physics::NumericalSolution s0 = solveOne(q0);
  double r0 = s0.depths.front().peakRise.value;
  double q1 = q0 * target / r0;
  physics::NumericalSolution s1 = solveOne(q1);
  double r1 = s1.depths.front().peakRise.value;
  for (int i = 0; i < 12 && std::abs(r1 - target) > 1e-9 * target; ++i) {
    // A solution is not smooth in the flux to better than about 1e-6 (its
    // adaptive steps change with it): within that, a step that gained less
    // than a factor of ten has met the noise.
    if (std::abs(r1 - target) <= 1e-6 * target && std::abs(r1 - target) * 10 > std::abs(r0 - target)) break;
    const double q2 = r1 != r0 ? q1 + (target - r1) * (q1 - q0) / (r1 - r0) : q1 * target / r1;
    q0 = q1, r0 = r1;
    q1 = q2 > 0 ? q2 : 0.5 * q1;
    s1 = solveOne(q1);
    r1 = s1.depths.front().peakRise.value;
  }
  flux_ = q1;
  solution_ = train ? solve(q1) : std::move(s1);
}

NumericalBody::NumericalBody(const NumericalBody& fine, const physics::NumericalSolution& coarse)
    : solution_(coarse), history_(fine.history_), thickness_(fine.thickness_), a_(fine.a_), k_(fine.k_),
      flux_(fine.flux_), to_(fine.to_), To_(fine.To_) {}

const NumericalBody* NumericalBody::check() const {
  if (!solution_.check) return nullptr;
  if (!check_) check_.reset(new NumericalBody(*this, *solution_.check));
  return check_.get();
}

std::vector<physics::PulseResult> NumericalBody::pulses(double z) const {
  const physics::DepthResult& d = depth(z);
  std::vector<physics::PulseResult> out = d.pulses;
  if (out.empty()) return out;
  const auto limitAt = [&](const NumericalBody& b, std::vector<physics::PulseResult>& p) {
    // Past the run's end a plate's point only approaches its limit.
    physics::PulseResult& last = p.back();
    if (b.solution_.limit > 0 && last.peakSeconds.value >= b.solution_.endSeconds &&
        last.peakRise.value < b.solution_.limit) {
      last.peakRise.value = b.solution_.limit;
      last.peakSeconds.value = HUGE_VAL;
    }
  };
  limitAt(*this, out);
  // A depth the solve was not asked for: its estimates from the check.
  const bool asked = std::any_of(solution_.depths.begin(), solution_.depths.end(),
                                 [&](const physics::DepthResult& r) { return r.depth == z; });
  const NumericalBody* c = check();
  if (asked || !c) return out;
  std::vector<physics::PulseResult> before = c->depth(z).pulses;
  if (before.size() != out.size()) return out;
  limitAt(*c, before);
  const double divisor = std::pow(2.0, solution_.order) - 1;
  double largest = 0;
  for (const physics::DepthResult& r : solution_.depths) largest = std::max(largest, r.peakRise.value);
  for (std::size_t k = 0; k < out.size(); ++k) {
    physics::PulseResult& p = out[k];
    const physics::PulseResult& b = before[k];
    if (std::isfinite(p.peakSeconds.value) && std::isfinite(b.peakSeconds.value))
      p.peakSeconds.error = std::abs(p.peakSeconds.value - b.peakSeconds.value) / divisor;
    p.peakRise.error = std::abs(p.peakRise.value - b.peakRise.value) / divisor;
    p.beforeRise.error = std::abs(p.beforeRise.value - b.beforeRise.value) / divisor;
    p.relativeError = p.peakRise.error / std::max(std::abs(p.peakRise.value), 0.01 * largest);
  }
  return out;
}

physics::LevelCrossings NumericalBody::levelCrossings(double z, double celsius) const {
  physics::LevelCrossings l = crossings(z, celsius);
  const NumericalBody* c = check();
  if (!l.upError.empty() || !l.downError.empty() || !c) return l;
  const physics::LevelCrossings b = c->crossings(z, celsius);
  if (b.up.size() != l.up.size() || b.down.size() != l.down.size()) return l;
  const double divisor = std::pow(2.0, solution_.order) - 1;
  for (std::size_t k = 0; k < l.up.size(); ++k) l.upError.push_back(std::abs(l.up[k] - b.up[k]) / divisor);
  for (std::size_t k = 0; k < l.down.size(); ++k) l.downError.push_back(std::abs(l.down[k] - b.down[k]) / divisor);
  l.secondsAboveError = std::abs(l.secondsAbove - b.secondsAbove) / divisor;
  return l;
}

double NumericalBody::surfaceRise() const { return solution_.depths.front().peakRise.value; }

double NumericalBody::pulseSurfaceRise() const {
  const auto& starts = history_.pulseStarts();
  if (starts.size() < 2) return surfaceRise();
  // The surface's field before the second pulse: scanned between the
  // breakpoints (a rectangle peaks at its end, one of them), the best
  // interval refined by golden sections.
  const physics::PointField& f = *solution_.depths.front().field;
  const double end = starts[1];
  std::vector<double> t;
  for (const double b : history_.times())
    if (b < end) t.push_back(b);
  for (int i = 0; i <= 400; ++i) t.push_back(end * i / 400);
  std::sort(t.begin(), t.end());
  std::size_t best = 0;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (f.rise(t[i]) > f.rise(t[best])) best = i;
  double a = t[best > 0 ? best - 1 : 0], b = t[std::min(best + 1, t.size() - 1)];
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a), f1 = f.rise(x1), f2 = f.rise(x2);
  for (int i = 0; i < 100 && b - a > 1e-12 * end; ++i) {
    if (f1 >= f2) {
      b = x2, x2 = x1, f2 = f1, x1 = b - g * (b - a), f1 = f.rise(x1);
    } else {
      a = x1, x1 = x2, f1 = f2, x2 = a + g * (b - a), f2 = f.rise(x2);
    }
  }
  return std::max({f.rise(t[best]), f1, f2});
}

exact::Moment NumericalBody::at(double seconds) const {
  return seconds <= to_ ? exact::Moment::during(seconds) : exact::Moment::after(seconds - to_);
}

double NumericalBody::between(exact::Moment earlier, exact::Moment later) const {
  if (earlier.afterPulse == later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse) return (to_ - earlier.offset) + later.offset;
  return -((to_ - later.offset) + earlier.offset);
}

const physics::DepthResult& NumericalBody::depth(double z) const {
  for (const physics::DepthResult& d : solution_.depths)
    if (d.depth == z) return d;
  auto found = depths_.find(z);
  if (found == depths_.end()) found = depths_.emplace(z, solution_.field->depth(z, {})).first;
  return found->second;
}

double NumericalBody::rise(double z, exact::Moment m) const { return depth(z).field->rise(seconds(m)); }
double NumericalBody::rate(double z, exact::Moment m) const { return depth(z).field->rate(seconds(m)); }
double NumericalBody::gradient(double z, exact::Moment m) const {
  return depth(z).field->gradient(seconds(m));
}
exact::State NumericalBody::state(double z, exact::Moment m) const {
  const auto& f = *depth(z).field;
  const double t = seconds(m);
  return {m, t, To_ + f.rise(t), f.rate(t), f.gradient(t)};
}

bool NumericalBody::peakIsLimit(const physics::DepthResult& d) const {
  return solution_.limit > 0 && d.peakSeconds.value >= solution_.endSeconds &&
         d.peakRise.value < solution_.limit;
}

exact::Moment NumericalBody::peakMoment(double z) const {
  const physics::DepthResult& d = depth(z);
  if (peakIsLimit(d)) return exact::Moment::after(HUGE_VAL);
  return at(d.peakSeconds.value);
}
double NumericalBody::peakRise(double z) const {
  const physics::DepthResult& d = depth(z);
  return peakIsLimit(d) ? solution_.limit : d.peakRise.value;
}

physics::LevelCrossings NumericalBody::crossings(double z, double celsius) const {
  // An asked depth has its levels' crossings from the solve already.
  const physics::DepthResult& d = depth(z);
  for (const physics::LevelCrossings& l : d.crossings)
    if (l.celsius == celsius) return l;
  return physics::crossingsOf(d, {celsius}).front();
}

answers::ThresholdAtPoint NumericalBody::thresholdAt(double z, double celsius) const {
  answers::ThresholdAtPoint x;
  x.depthMm = z * 1e3;
  const double riseK = celsius - To_;
  if (!(riseK > 0) || !(riseK < peakRise(z))) return x;
  const physics::LevelCrossings l = crossings(z, celsius);
  if (l.up.empty()) return x;
  x.heatingMs = l.up.front() * 1e3;
  x.heatingRateKs = rate(z, at(l.up.front()));
  if (!l.endsAbove && !l.down.empty()) {
    x.coolingMs = l.down.back() * 1e3;
    x.coolingRateKs = rate(z, at(l.down.back()));
    x.aboveMs = l.secondsAbove * 1e3;
  }
  return x;
}

namespace {
constexpr double kUpper = 800.0, kLower = 500.0;  // °C, t8/5's ends
}  // namespace

std::optional<double> NumericalBody::coolingTime85(double z) const {
  if (!(peakRise(z) > kUpper - To_)) return std::nullopt;
  const physics::LevelCrossings upper = crossings(z, kUpper);
  if (upper.endsAbove || upper.down.empty()) return std::nullopt;
  const double from = upper.down.back();
  const physics::LevelCrossings lower = crossings(z, kLower);
  for (const double t : lower.down)
    if (t > from) return t - from;
  return std::nullopt;
}

std::optional<answers::CoolingMeasure> NumericalBody::coolingMeasure(double z) const {
  const physics::DepthResult& d = depth(z);
  const double lowerK = kLower - To_, upperK = kUpper - To_;
  if (!(lowerK > 0) || !(d.peakRise.value > lowerK) || peakIsLimit(d)) return std::nullopt;
  double from = d.peakSeconds.value;
  double fromC = To_ + d.peakRise.value;
  if (d.peakRise.value > upperK) {
    const physics::LevelCrossings up = crossings(z, kUpper);
    if (up.endsAbove || up.down.empty()) return std::nullopt;
    from = up.down.back();
    fromC = kUpper;
  }
  const physics::LevelCrossings lower = crossings(z, kLower);
  for (const double t : lower.down) {
    if (!(t > from)) continue;
    return answers::CoolingMeasure{fromC, t - from, (fromC - kLower) / (t - from)};
  }
  return std::nullopt;
}

double NumericalBody::timeAbove(double z, double celsius) const {
  const double riseK = celsius - To_;
  if (!(riseK > 0) || !(riseK < peakRise(z))) return 0;
  const physics::LevelCrossings l = crossings(z, celsius);
  return l.endsAbove ? HUGE_VAL : l.secondsAbove;
}

std::optional<exact::Moment> NumericalBody::heatingCrossing(double z, double riseK) const {
  if (!(riseK > 0) || !(riseK < peakRise(z))) return std::nullopt;
  const physics::LevelCrossings x = crossings(z, To_ + riseK);
  if (x.up.empty()) return std::nullopt;
  return at(x.up.front());
}

std::optional<exact::Moment> NumericalBody::coolingCrossing(double z, double riseK) const {
  if (!(riseK > 0) || !(riseK < peakRise(z))) return std::nullopt;
  const physics::LevelCrossings x = crossings(z, To_ + riseK);
  if (x.down.empty()) return std::nullopt;
  return at(x.down.back());
}

std::optional<double> NumericalBody::depthReached(double celsius) const {
  const double target = celsius - To_;
  if (!(target > 0) || !(target < surfaceRise())) return std::nullopt;
  for (const physics::ThresholdDepth& t : solution_.thresholds)
    if (t.celsius == celsius && t.depth) return t.depth->value;
  // The peak falls with depth: bracketed by the asked depths (or the mesh's
  // end), then regula falsi with the Illinois step, to well below the
  // solution's own error.
  double lo = 0, hi = solution_.field->extent();
  for (const physics::DepthResult& d : solution_.depths) {
    if (d.peakRise.value >= target) lo = std::max(lo, d.depth);
    if (d.peakRise.value < target) hi = std::min(hi, d.depth);
  }
  double flo = peakRise(lo) - target, fhi = peakRise(hi) - target;
  if (fhi >= 0) return hi;
  const double resolution = 1e-3 * std::max(solution_.estimatedError, 1e-6);
  int side = 0;
  for (int i = 0; i < 100 && hi - lo > resolution * hi; ++i) {
    double z = lo + (hi - lo) * flo / (flo - fhi);
    if (!(z > lo && z < hi)) z = 0.5 * (lo + hi);
    const double f = peakRise(z) - target;
    if (f >= 0) {
      lo = z, flo = f;
      if (side == 1) fhi *= 0.5;
      side = 1;
    } else {
      hi = z, fhi = f;
      if (side == -1) flo *= 0.5;
      side = -1;
    }
  }
  return lo - flo * (hi - lo) / (fhi - flo);
}

exact::PointResult NumericalBody::pointAt(double firstLevel, double levelStep, double z) const {
  const physics::DepthResult& d = depth(z);
  exact::PointResult p;
  p.depth = z;
  p.peak = state(z, peakMoment(z));
  std::vector<double> levels;
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level < p.peak.celsius)) break;
    levels.push_back(level);
  }
  // The ladder's crossings from the solve where it found them, the rest
  // found now.
  std::vector<physics::LevelCrossings> crossings(levels.size());
  std::vector<std::size_t> missing;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const auto known = std::find_if(d.crossings.begin(), d.crossings.end(),
                                    [&](const physics::LevelCrossings& x) { return x.celsius == levels[l]; });
    if (known != d.crossings.end()) {
      crossings[l] = *known;
    } else {
      missing.push_back(l);
    }
  }
  if (!missing.empty()) {
    std::vector<double> wanted;
    for (const std::size_t l : missing) wanted.push_back(levels[l]);
    const auto found = physics::crossingsOf(d, wanted);
    for (std::size_t k = 0; k < missing.size(); ++k) crossings[missing[k]] = found[k];
  }
  // A plate whose limit lies above a level stays above it for ever: the
  // level is passed on the way up and never on the way down, as the exact
  // plate's ladder shows it (no cooling moment, no end to the time above).
  const bool plate = solution_.limit > 0;
  for (const physics::LevelCrossings& c : crossings) {
    const bool staysAbove = plate && c.endsAbove;
    if (c.up.empty() || (c.down.empty() && !staysAbove)) break;
    exact::LevelCrossing x;
    x.level = c.celsius;
    x.heating = state(z, at(c.up.front()));
    x.heating.celsius = c.celsius;
    if (staysAbove) {
      x.cooling.seconds = HUGE_VAL;
      x.cooling.celsius = c.celsius;
      x.secondsAbove = HUGE_VAL;
    } else {
      x.cooling = state(z, at(c.down.back()));
      x.cooling.celsius = c.celsius;
      x.secondsAbove = c.secondsAbove;
    }
    p.levels.push_back(x);
  }
  if (z <= 0) {
    // As the exact surface point: its heating extreme is the first level's
    // crossing, its cooling extreme none, its steepest gradient the peak's.
    p.maxHeating = p.levels.empty() ? p.peak : p.levels.front().heating;
    p.steepestGradient = state(z, at(d.steepestGradient.seconds));
    return p;
  }
  p.maxHeating = state(z, at(d.fastestHeating.seconds));
  if (!(plate && physics::heatsOnly(d))) p.maxCooling = state(z, at(d.fastestCooling.seconds));
  p.steepestGradient = state(z, at(d.steepestGradient.seconds));
  return p;
}

namespace {

bool sameTable(const std::optional<physics::PropertyTable>& a, const std::optional<physics::PropertyTable>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  const auto &p = a->points(), &q = b->points();
  return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](const auto& x, const auto& y) {
    return x.celsius == y.celsius && x.value == y.value;
  });
}

// Whether two cases give the same solution: every value the body reads.
bool sameSolution(const Case& a, const Case& b) {
  const RealMaterial &r = a.real, &s = b.real;
  const bool sameLatent = r.latent.has_value() == s.latent.has_value() &&
                          (!r.latent || (r.latent->solidus == s.latent->solidus &&
                                         r.latent->liquidus == s.latent->liquidus &&
                                         r.latent->joulesPerKg == s.latent->joulesPerKg));
  const bool sameHeats = std::equal(r.transformations.begin(), r.transformations.end(), s.transformations.begin(),
                                    s.transformations.end(), [](const auto& x, const auto& y) {
                                      return x.from == y.from && x.to == y.to && x.joulesPerKg == y.joulesPerKg;
                                    });
  std::vector<double> ta, tb;
  for (const Threshold& t : a.thresholds) ta.push_back(t.celsius);
  for (const Threshold& t : b.thresholds) tb.push_back(t.celsius);
  const bool sameSchedule = std::equal(a.schedule.begin(), a.schedule.end(), b.schedule.begin(), b.schedule.end(),
                                       [](const SchedulePoint& x, const SchedulePoint& y) {
                                         return x.ms == y.ms && x.fraction == y.fraction;
                                       });
  return a.density == b.density && a.heatCapacity == b.heatCapacity && a.conductivity == b.conductivity &&
         a.pulseMs == b.pulseMs && sameSchedule && a.pulses == b.pulses && a.periodMs == b.periodMs &&
         a.thicknessMm == b.thicknessMm && a.powerDensity == b.powerDensity && a.surfaceMax == b.surfaceMax &&
         a.ambient == b.ambient && a.depthMm == b.depthMm && a.points == b.points && a.error == b.error &&
         ta == tb && sameTable(r.conductivity, s.conductivity) && sameTable(r.heatCapacity, s.heatCapacity) &&
         sameTable(r.density, s.density) && sameLatent && sameHeats &&
         r.losses.convection == s.losses.convection && r.losses.emissivity == s.losses.emissivity;
}

}  // namespace

std::shared_ptr<const NumericalBody> bodyOf(const Case& c) {
  thread_local std::optional<Case> lastCase;
  thread_local std::shared_ptr<const NumericalBody> lastBody;
  if (!lastBody || !sameSolution(*lastCase, c)) {
    lastBody = std::make_shared<const NumericalBody>(c);
    lastCase = c;
  }
  return lastBody;
}

exact::PointResult pointAt(const NumericalBody& body, double firstLevel, double levelStep, double z) {
  return body.pointAt(firstLevel, levelStep, z);
}

}  // namespace ph::numerical
