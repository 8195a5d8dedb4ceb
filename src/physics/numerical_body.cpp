#include "physics/numerical_body.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ph::numerical {

namespace {

physics::NumericalCase caseOf(const Case& c, double flux) {
  physics::NumericalCase n;
  n.material = c.thermalMaterial();
  n.history = physics::PowerHistory::rectangle(c.pulseSeconds());
  n.flux = flux;
  n.initial = c.ambient;
  n.depths = exact::pointDepths(c);
  for (const Threshold& t : c.thresholds)
    if (t.celsius > c.ambient) n.thresholds.push_back(t.celsius);
  n.tolerance = std::min(1e-4, c.error);
  return n;
}

}  // namespace

NumericalBody::NumericalBody(const Case& c)
    : a_(c.diffusivity()), k_(c.conductivity), to_(c.pulseSeconds()), To_(c.ambient) {
  if (c.powerDensity) {
    flux_ = c.flux();
    solution_ = physics::solveNumerically(caseOf(c, flux_));
    return;
  }
  // The surface peak rises with the flux, nearly in proportion: secant
  // steps from the constant properties' flux, to far below the solver's
  // own error.
  const double target = c.surfaceRise();
  double q0 = c.flux();
  physics::NumericalSolution s0 = physics::solveNumerically(caseOf(c, q0));
  double r0 = s0.depths.front().peakRise.value;
  double q1 = q0 * target / r0;
  physics::NumericalSolution s1 = physics::solveNumerically(caseOf(c, q1));
  double r1 = s1.depths.front().peakRise.value;
  for (int i = 0; i < 12 && std::abs(r1 - target) > 1e-7 * target; ++i) {
    const double q2 = r1 != r0 ? q1 + (target - r1) * (q1 - q0) / (r1 - r0) : q1 * target / r1;
    q0 = q1, r0 = r1;
    q1 = q2 > 0 ? q2 : 0.5 * q1;
    s1 = physics::solveNumerically(caseOf(c, q1));
    r1 = s1.depths.front().peakRise.value;
  }
  flux_ = q1;
  solution_ = std::move(s1);
}

double NumericalBody::surfaceRise() const { return solution_.depths.front().peakRise.value; }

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

exact::Moment NumericalBody::peakMoment(double z) const { return at(depth(z).peakSeconds.value); }
double NumericalBody::peakRise(double z) const { return depth(z).peakRise.value; }

std::optional<exact::Moment> NumericalBody::heatingCrossing(double z, double riseK) const {
  if (!(riseK > 0) || !(riseK < peakRise(z))) return std::nullopt;
  const auto x = physics::crossingsOf(depth(z), {To_ + riseK});
  if (x.front().up.empty()) return std::nullopt;
  return at(x.front().up.front());
}

std::optional<exact::Moment> NumericalBody::coolingCrossing(double z, double riseK) const {
  if (!(riseK > 0) || !(riseK < peakRise(z))) return std::nullopt;
  const auto x = physics::crossingsOf(depth(z), {To_ + riseK});
  if (x.front().down.empty()) return std::nullopt;
  return at(x.front().down.back());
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
  const auto crossings = physics::crossingsOf(d, levels);
  for (const physics::LevelCrossings& c : crossings) {
    if (c.up.empty() || c.down.empty()) break;
    exact::LevelCrossing x;
    x.level = c.celsius;
    x.heating = state(z, at(c.up.front()));
    x.cooling = state(z, at(c.down.back()));
    x.heating.celsius = x.cooling.celsius = c.celsius;
    x.secondsAbove = c.secondsAbove;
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
  p.maxCooling = state(z, at(d.fastestCooling.seconds));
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
  return a.density == b.density && a.heatCapacity == b.heatCapacity && a.conductivity == b.conductivity &&
         a.pulseMs == b.pulseMs && a.powerDensity == b.powerDensity && a.surfaceMax == b.surfaceMax &&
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
