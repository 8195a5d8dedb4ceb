#include "physics/spot_case.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "physics/case_field.h"
#include "physics/roots.h"
#include "physics/spot_field.h"

namespace ph::physics {

namespace {

// The starts of a stationary spot's pulses, for the per-pulse figures; a
// scanned spot's pass is one.
std::vector<double> pulseStartsOf(const Beam& b) {
  if (b.isScanning()) return {};
  return b.history->pulseStarts();
}

}  // namespace

Beam beamOf(const Case& c, std::optional<double> powerW) {
  if (!c.beam) throw std::logic_error("beamOf: a case without a beam");
  const BeamSettings& b = *c.beam;
  const double power = powerW ? *powerW : b.powerW.value_or(0);
  if (b.scanning()) return Beam::scanning(power, b.absorptivity, b.spot(), *b.speedMmS * 1e-3, b.offsetMm * 1e-3);
  return Beam::stationary(power, b.absorptivity, b.spot(), powerHistory(c), b.offsetMm * 1e-3);
}

Beam centreBeamOf(const Case& c, std::optional<double> powerW) {
  Beam b = beamOf(c, powerW);
  b.offset = 0;
  return b;
}

SpotBody::SpotBody(const Case& c, std::optional<double> powerW, Line line, Model model)
    : beam_(line == Line::centre ? centreBeamOf(c, powerW) : beamOf(c, powerW)),
      model_(model),
      a_(c.diffusivity()),
      k_(c.conductivity),
      ambient_(c.ambient) {
  if (beam_.offset == 0) {
    surfaceRise_ = peakRise(0);
  } else {
    centre_ = std::make_shared<const SpotBody>(c, powerW, Line::centre, model);
    surfaceRise_ = centre_->peakRise(0);
  }
}

std::optional<double> SpotBody::centreDepthReached(double celsius) const {
  return centre_ ? centre_->depthReached(celsius) : depthReached(celsius);
}

double SpotBody::surfaceRise() const { return surfaceRise_; }

std::shared_ptr<const PointField> SpotBody::field(double z) const {
  if (model_ == Model::oneDimensional) return oneDimensionalEquivalent(beam_, a_, k_, z);
  return std::make_shared<const SpotField>(beam_, a_, k_, z);
}

HistoryPoint SpotBody::search(double z, const std::vector<double>& levelRises) const {
  // One scan of the depth, kept: the report's point and the answers after
  // it ask the same depth for its peak and its crossings.
  HistoryPoint p = peaked(z).search->point();
  for (const double rise : levelRises) {
    if (!(rise > 0) || !(rise < p.peak.rise)) continue;
    p.levels.push_back(levelAt(z, rise));
  }
  return p;
}

const SpotBody::Peaked& SpotBody::peaked(double z) const {
  auto it = cache_.find(z);
  if (it != cache_.end()) return it->second;
  const std::shared_ptr<const PointField> f = field(z);
  Peaked p{f, std::make_shared<const HistoryScan>(*f, z == 0, pulseStartsOf(beam_)), {}};
  peakTimes_[z] = p.search->point().peak.seconds;
  // The answers ask for a few dozen depths; a root in depth for many more.
  if (cache_.size() > 256) cache_.clear();
  return cache_.emplace(z, std::move(p)).first->second;
}

// The answers ask again for the field at the moments the searches found
// (a peak's, a crossing's), where the searches have sampled it already.
const FieldState* SpotBody::Peaked::known(double seconds) const {
  const FieldState& peak = search->point().peak;
  if (peak.seconds == seconds) return &peak;
  for (const auto& [rise, level] : levels)
    for (const HistoryCrossing& c : level.crossings)
      if (c.state.seconds == seconds) return &c.state;
  return nullptr;
}

double SpotBody::rise(double z, exact::Moment m) const {
  const Peaked& p = peaked(z);
  if (const FieldState* s = p.known(m.offset)) return s->rise;
  return p.field->rise(m.offset);
}
double SpotBody::rate(double z, exact::Moment m) const {
  const Peaked& p = peaked(z);
  if (const FieldState* s = p.known(m.offset)) return s->rate;
  return p.field->rate(m.offset);
}

exact::Moment SpotBody::peakMoment(double z) const { return at(peaked(z).search->point().peak.seconds); }

double SpotBody::peakRise(double z) const { return peaked(z).search->point().peak.rise; }

std::optional<exact::Moment> SpotBody::heatingCrossing(double z, double riseK) const {
  return heatingCrossing(z, riseK, peakMoment(z));
}

std::optional<exact::Moment> SpotBody::coolingCrossing(double z, double riseK) const {
  return coolingCrossing(z, riseK, peakMoment(z));
}

const HistoryLevel& SpotBody::levelAt(double z, double riseK) const {
  const Peaked& p = peaked(z);
  auto it = p.levels.find(riseK);
  if (it == p.levels.end()) it = p.levels.emplace(riseK, p.search->level(riseK)).first;
  return it->second;
}

std::vector<HistoryCrossing> SpotBody::crossings(double z, double riseK) const { return levelAt(z, riseK).crossings; }

double SpotBody::trackedPeakRise(double z) const { return trackedPeak(z).rise; }

namespace {

// Where a tracked peak's Newton steps stop: the rise there lies below the
// peak by about rate²/(2·|rate's slope|), kept under this part of the rise,
// a hundredth of the field's own precision.
constexpr double kPeakShortfall = 1e-11;

FieldState stateOf(double t, const PointSample& v) { return {{}, t, v.rise, v.rate, v.gradient}; }

}  // namespace

FieldState SpotBody::trackedPeak(double z) const {
  if (auto it = cache_.find(z); it != cache_.end()) return it->second.search->point().peak;
  const bool onePulse = beam_.isScanning() || beam_.history->pulseStarts().size() == 1;
  if (!onePulse || peakTimes_.empty()) return peaked(z).search->point().peak;
  // The peak moment of the depths searched so far, read off between the
  // nearest ones on either side (the moment moves smoothly with depth).
  auto above = peakTimes_.lower_bound(z);
  double t0;
  if (above == peakTimes_.end()) {
    t0 = std::prev(above)->second;
  } else if (above == peakTimes_.begin() || above->first == z) {
    t0 = above->second;
  } else {
    const auto below = std::prev(above);
    const double w = (z - below->first) / (above->first - below->first);
    t0 = below->second + w * (above->second - below->second);
  }
  const std::shared_ptr<const PointField> shared = field(z);
  const PointField& f = *shared;
  // A stationary spot's point warms as long as the power is on: its peak
  // lies after the power's last step.
  const double earliest = beam_.isScanning() ? f.first() : beam_.history->duration();
  double t = std::max(t0, earliest);
  const double scale = std::max({beam_.dwell(), z * z / (4 * a_), 1e-9});
  // Newton's steps on the rate with its slope, within a bracket of the
  // rate's sign change once one is known; at a smooth maximum they settle
  // in two or three samples from a neighbour's moment.
  double lo = earliest, hi = std::numeric_limits<double>::infinity();
  for (int it = 0; it < 12; ++it) {
    const PointSample v = f.sample(t);
    if (!beam_.isScanning() && t == earliest && !(v.rate > 0)) {
      peakTimes_[z] = t;
      return stateOf(t, v);
    }
    if (!std::isfinite(v.rateSlope) || !(v.rateSlope < 0)) break;
    if (0.5 * v.rate * v.rate / -v.rateSlope <= kPeakShortfall * std::fabs(v.rise)) {
      peakTimes_[z] = t;
      return stateOf(t, v);
    }
    (v.rate > 0 ? lo : hi) = t;
    double next = t - v.rate / v.rateSlope;
    if (!(next > lo && next < hi)) next = std::isfinite(hi) ? roots::midpoint(lo, hi) : std::max(lo, t + scale);
    if (next == t || std::fabs(next - t) > 4 * scale) break;
    t = next;
  }
  return bracketedPeak(f, z, t0, earliest);
}

FieldState SpotBody::bracketedPeak(const PointField& f, double z, double t0, double earliest) const {
  t0 = std::max(t0, earliest);
  const double scale = std::max({beam_.dwell(), z * z / (4 * a_), 1e-9});
  double lo = t0, hi = t0;
  double rlo = f.rate(lo), rhi = rlo;
  if (!(rlo > 0) && t0 == earliest && !beam_.isScanning()) {
    peakTimes_[z] = t0;
    return stateOf(t0, f.sample(t0));
  }
  // Outwards by doubling steps until the rate changes its sign.
  for (double step = scale / 16; (rlo > 0) == (rhi > 0) && step < 1e3 * scale; step *= 2) {
    if (rlo > 0) {
      lo = hi;
      rlo = rhi;
      hi = lo + step;
      rhi = f.rate(hi);
    } else {
      hi = lo;
      rhi = rlo;
      lo = std::max(earliest, hi - step);
      rlo = f.rate(lo);
      if (lo == earliest && !(rlo > 0)) {
        peakTimes_[z] = lo;
        return stateOf(lo, f.sample(lo));
      }
    }
  }
  if (!(rlo > 0 && !(rhi > 0))) return peaked(z).search->point().peak;
  const roots::Root r = roots::brent([&](double t) { return f.rate(t); }, lo, hi,
                                     {std::numeric_limits<double>::min(), 1e-9});
  peakTimes_[z] = r.x;
  return stateOf(r.x, f.sample(r.x));
}

std::optional<exact::Moment> SpotBody::heatingCrossing(double z, double riseK, exact::Moment) const {
  for (const HistoryCrossing& c : crossings(z, riseK))
    if (c.heating) return at(c.state.seconds);
  return std::nullopt;
}

std::optional<exact::Moment> SpotBody::coolingCrossing(double z, double riseK, exact::Moment) const {
  const std::vector<HistoryCrossing> all = crossings(z, riseK);
  for (auto c = all.rbegin(); c != all.rend(); ++c)
    if (!c->heating) return at(c->state.seconds);
  return std::nullopt;
}

std::optional<double> SpotBody::depthReached(double celsius) const {
  if (const auto it = reached_.find(celsius); it != reached_.end()) return it->second;
  return reached_[celsius] = reach(celsius);
}

std::optional<double> SpotBody::reach(double celsius) const {
  const double riseK = celsius - ambient_;
  if (!(riseK > 0) || !(peakRise(0) > riseK)) return std::nullopt;
  // The peak falls with depth: outwards from the spot's own length scale
  // until it falls below the rise, then Newton's steps in depth, the peak's
  // slope being the gradient at its moment (the envelope rule), kept in the
  // bracket by halving it in log depth.
  const double scale = std::max({std::sqrt(a_ * std::max(beam_.dwell(), 1e-9)), 1e-9});
  double lo = 0, hi = scale;
  FieldState atLo, atHi = trackedPeak(hi);
  while (atHi.rise > riseK) {
    lo = hi;
    atLo = atHi;
    hi *= 4;
    if (hi > 10) return std::nullopt;  // deeper than any part
    atHi = trackedPeak(hi);
  }
  if (lo == 0) {
    lo = hi;
    atLo = atHi;
    while (lo > 1e-12 && !(atLo.rise > riseK)) {
      hi = lo;
      atHi = atLo;
      lo /= 4;
      atLo = trackedPeak(lo);
    }
    if (!(atLo.rise > riseK)) return 0.0;
  }
  // From the shallower end: the peak is convex in depth about the rise
  // where it falls as the 1-D field's does, and Newton's steps approach
  // the root from above without passing it.
  double z = lo;
  FieldState at = atLo;
  for (int it = 0; it < 100; ++it) {
    const double f = at.rise - riseK;
    if (f == 0) return z;
    (f > 0 ? lo : hi) = z;
    const double step = at.gradient < 0 ? -f / at.gradient : std::numeric_limits<double>::quiet_NaN();
    const double next = z + step;
    // Newton's error after a step of 1e-7 of the depth is of the order of
    // its square: far under the 1e-10 of the depth that the field's
    // precision of 1e-9 in the rise leaves of it.
    if (next > lo && next < hi && std::fabs(step) <= 1e-7 * z) return next;
    z = next > lo && next < hi ? next : std::sqrt(lo * hi);
    if (hi - lo <= 1e-10 * lo) return z;
    at = trackedPeak(z);
  }
  return z;
}

namespace {

bool sameBody(const Case& a, const Case& b) {
  const BeamSettings &x = *a.beam, &y = *b.beam;
  const auto sameSchedule = std::equal(a.schedule.begin(), a.schedule.end(), b.schedule.begin(), b.schedule.end(),
                                       [](const SchedulePoint& p, const SchedulePoint& q) {
                                         return p.ms == q.ms && p.fraction == q.fraction;
                                       });
  return a.density == b.density && a.heatCapacity == b.heatCapacity && a.conductivity == b.conductivity &&
         a.pulseMs == b.pulseMs && sameSchedule && a.pulses == b.pulses && a.periodMs == b.periodMs &&
         a.ambient == b.ambient && x.powerW == y.powerW &&
         x.absorptivity == y.absorptivity && x.shape == y.shape && x.diameterMm == y.diameterMm &&
         x.widthMm == y.widthMm && x.lengthMm == y.lengthMm && x.speedMmS == y.speedMmS &&
         x.offsetMm == y.offsetMm;
}

}  // namespace

std::shared_ptr<const SpotBody> spotBodyOf(const Case& c) {
  thread_local std::optional<Case> lastCase;
  thread_local std::shared_ptr<const SpotBody> lastBody;
  if (!lastBody || !sameBody(*lastCase, c)) {
    lastBody = std::make_shared<const SpotBody>(c);
    lastCase = c;
  }
  return lastBody;
}

exact::PointResult pointAt(const SpotBody& body, double firstLevel, double levelStep, double z) {
  const double ambient = body.ambient();
  const HistoryPoint quick = body.search(z, {});
  std::vector<double> rises;
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level - ambient < quick.peak.rise)) break;
    rises.push_back(level - ambient);
  }
  const HistoryPoint p = rises.empty() ? quick : body.search(z, rises);
  const auto state = [&](const FieldState& s) {
    exact::State out;
    out.at = body.at(s.seconds);
    out.seconds = s.seconds;
    out.celsius = ambient + s.rise;
    out.rate = s.rate;
    out.gradient = s.gradient;
    return out;
  };
  exact::PointResult r;
  r.depth = z;
  r.peak = state(p.peak);
  if (p.maxHeating) {
    r.maxHeating = state(*p.maxHeating);
    r.maxCooling = state(*p.maxCooling);
    r.steepestGradient = state(*p.steepestGradient);
  } else {
    // The surface: the first level's heating crossing stands for the
    // strongest heating (the peak's when no level lies below it), and the
    // end of the power for the steepest gradient, as the uniform surface's
    // report has them.
    r.maxHeating = r.peak;
    r.steepestGradient = r.peak;
  }
  for (const HistoryLevel& l : p.levels) {
    exact::LevelCrossing x;
    x.level = ambient + l.rise;
    const auto up = std::find_if(l.crossings.begin(), l.crossings.end(), [](const HistoryCrossing& c) { return c.heating; });
    const auto down = std::find_if(l.crossings.rbegin(), l.crossings.rend(), [](const HistoryCrossing& c) { return !c.heating; });
    if (up == l.crossings.end() || down == l.crossings.rend()) continue;
    x.heating = state(up->state);
    x.cooling = state(down->state);
    x.secondsAbove = l.secondsAbove;
    r.levels.push_back(x);
  }
  if (z == 0 && !r.levels.empty()) r.maxHeating = r.levels.front().heating;
  return r;
}

}  // namespace ph::physics

namespace ph {

std::string BeamSettings::spotText() const {
  switch (shape) {
    case physics::SpotShape::disc: return "disc:" + shortestText(diameterMm);
    case physics::SpotShape::gaussian: return "gaussian:" + shortestText(diameterMm);
    case physics::SpotShape::rectangle: return "rectangle:" + shortestText(widthMm) + "x" + shortestText(lengthMm);
  }
  return {};
}

double beamSurfaceRise(const Case& c) {
  if (!(c.beam->powerW.value_or(0) > 0)) return 0;
  if (c.pulses <= 1) return physics::spotBodyOf(c)->surfaceRise();
  // One pulse of the train, as a uniform surface's surface maximum is.
  Case one = c;
  one.pulses = 1;
  one.periodMs.reset();
  return physics::SpotBody(one, std::nullopt, physics::SpotBody::Line::centre).surfaceRise();
}

}  // namespace ph
