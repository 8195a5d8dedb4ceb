/*
 * Answers questions about moments, peaks, crossings and depths for a power history by translating
 * between two clocks: a moment during or after the pulse, and an interval index with an offset
 * into it. A query at a depth goes through depth(), which builds that depth's field and scan on
 * first use and keeps them, then through instant() to evaluate the field, or through moment() to
 * hand a scan's result back. The threshold search and the report's point are built on those same
 * queries.
 */
#include "physics/history_body.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "physics/roots.h"

namespace ph::physics {

using exact::Moment;

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

HistoryBody::HistoryBody(double diffusivity, double conductivity, std::optional<double> thickness,
                         PowerHistory history, double flux, double ambient)
    : a_(diffusivity), k_(conductivity), L_(thickness), history_(std::move(history)), flux_(flux), To_(ambient) {
  if (L_ && !(*L_ > 0)) throw std::invalid_argument("a plate needs a positive thickness");
}

// Entries are keyed by the exact double and never erased, so a returned reference, and the
// HistoryPoint references taken from it, stay valid while later calls add depths.
const HistoryBody::Depth& HistoryBody::depth(double z) const {
  auto it = depths_.find(z);
  if (it == depths_.end()) {
    // Past a plate's back face the kernel is the back face's own, though the entry is still filed
    // under the z asked for.
    const DepthKernel kernel = L_ ? DepthKernel::plate(a_, k_, *L_, std::min(z, *L_)) : DepthKernel::halfSpace(a_, k_, z);
    it = depths_.emplace(z, std::make_unique<Depth>(HistoryField(kernel, history_, flux_))).first;
  }
  return *it->second;
}

Instant HistoryBody::instant(const HistoryField& f, Moment m) const {
  // The last interval begins where the power ends, so the offset carries over unchanged. Going
  // through absolute seconds would round away a short offset after a long history.
  if (m.afterPulse) return {f.intervals() - 1, m.offset};
  return f.instant(m.offset);
}

Moment HistoryBody::moment(const HistoryField& f, Instant at) const {
  if (at.index + 1 == f.intervals()) return Moment::after(at.offset);
  return Moment::during(f.seconds(at));
}

Moment HistoryBody::at(double seconds) const {
  // The end of the pulse itself counts as during; with a 10 ms pulse, 12 ms becomes 2 ms after.
  return seconds <= pulse() ? Moment::during(seconds) : Moment::after(seconds - pulse());
}

// Signed time from earlier to later. With a 10 ms pulse, from 4 ms during to 3 ms after is 6 + 3 =
// 9 ms, and the swapped arguments give -9 ms through the last branch.
double HistoryBody::between(Moment earlier, Moment later) const {
  if (earlier.afterPulse == later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse) return (pulse() - earlier.offset) + later.offset;
  return -((pulse() - later.offset) + earlier.offset);
}

PointSample HistoryBody::sample(double z, Moment m) const {
  const Depth& d = depth(z);
  // peakMoment gives an infinite moment for a peak that is only a limit; here it reads as that
  // limit with every rate and slope zero.
  if (m.afterPulse && std::isinf(m.offset)) return {d.field.limit(), 0, 0, 0, 0};
  return d.field.at(instant(d.field, m));
}

double HistoryBody::rise(double z, Moment m) const { return sample(z, m).rise; }
double HistoryBody::rate(double z, Moment m) const { return sample(z, m).rate; }
double HistoryBody::gradient(double z, Moment m) const { return sample(z, m).gradient; }

exact::State HistoryBody::state(double z, Moment m) const {
  const PointSample s = sample(z, m);
  return {m, seconds(m), To_ + s.rise, s.rate, s.gradient};
}

const HistoryPoint& HistoryBody::point(double z) const { return depth(z).scan.point(); }
HistoryLevel HistoryBody::level(double z, double riseK) const { return depth(z).scan.level(riseK); }

Moment HistoryBody::peakMoment(double z) const {
  const HistoryPoint& p = point(z);
  if (p.peakIsLimit) return Moment::after(kInfinity);
  return moment(depth(z).field, p.peak.at);
}

double HistoryBody::peakRise(double z) const { return point(z).peak.rise; }
double HistoryBody::surfaceRise() const { return peakRise(0); }

std::optional<Moment> HistoryBody::heatingCrossing(double z, double riseK) const {
  const HistoryLevel l = level(z, riseK);
  for (const HistoryCrossing& c : l.crossings)
    if (c.heating) return moment(depth(z).field, c.state.at);
  return std::nullopt;
}

std::optional<Moment> HistoryBody::coolingCrossing(double z, double riseK) const {
  const HistoryLevel l = level(z, riseK);
  // Walks backwards for the last passage down: with crossings up, down, up, down it returns the
  // fourth, where heatingCrossing returns the first.
  for (auto c = l.crossings.rbegin(); c != l.crossings.rend(); ++c)
    if (!c->heating) return moment(depth(z).field, c->state.at);
  return std::nullopt;
}

double HistoryBody::secondsAbove(double z, double riseK) const { return level(z, riseK).secondsAbove; }

std::optional<double> HistoryBody::depthReached(double celsius) const {
  const double target = celsius - To_;
  // Written as negations so that a NaN target also gives none, as does a target equal to the
  // surface's peak.
  if (!(target > 0) || !(target < surfaceRise())) return std::nullopt;
  if (L_ && peakRise(*L_) >= target) return *L_;
  // The global peak falls with depth (every part of a flux of one sign
  // heats the shallower points more), so the root is bracketed by doubling.
  const double first = std::min(2.0 * std::sqrt(a_ * pulse()), L_.value_or(kInfinity));
  // In a plate the doubling also stops at the back face, whose peak the test above has shown to be
  // below the target.
  const auto below = roots::scaleUntil(
      first, 2.0, [&](double z) { return (L_ && z >= *L_) || peakRise(L_ ? std::min(z, *L_) : z) < target; }, 2000);
  if (!below) throw std::domain_error("no depth found below a threshold's reach");
  // The previous doubling still reached the target, so it is the shallow end. Starting from 1 mm
  // in a 3 mm plate, a stop at 4 mm gives the bracket 2 to 3 mm.
  const double hi = L_ ? std::min(*below, *L_) : *below, lo = *below == first ? 0.0 : 0.5 * *below;
  const auto f = [&](double z) { return peakRise(z) - target; };
  return roots::brent(f, lo, hi, roots::Tolerance{0, 1e-14}).x;
}

exact::PointResult pointAt(const HistoryBody& body, double firstLevel, double levelStep, double z) {
  if (!(levelStep > 0)) throw std::invalid_argument("the level step must be positive");
  const HistoryPoint& p = body.point(z);
  exact::PointResult r;
  r.depth = z;
  const Moment peak = body.peakMoment(z);
  r.peak = body.state(z, peak);
  for (int m = 0;; ++m) {
    // Multiplied out from the first level, so rounding does not build up over the steps; 500 by
    // 100 under a peak of 750 lists 500, 600 and 700.
    const double level = firstLevel + m * levelStep;
    if (!(level < r.peak.celsius)) break;
    const double riseK = level - body.ambient();
    const auto up = body.heatingCrossing(z, riseK);
    const auto down = body.coolingCrossing(z, riseK);
    if (!up || !down) break;  // above for ever (a plate's limit), or the level rounds onto the peak
    exact::LevelCrossing x;
    x.level = level;
    x.heating = body.state(z, *up);
    x.cooling = body.state(z, *down);
    x.secondsAbove = body.secondsAbove(z, riseK);
    r.levels.push_back(x);
  }
  const auto toState = [&](const FieldState& s) {
    const Moment m = s.at.index + 1 == static_cast<int>(body.history().times().size()) ? Moment::after(s.at.offset)
                                                                                        : Moment::during(s.seconds);
    return body.state(z, m);
  };
  if (z > 0 && p.maxHeating && p.maxCooling && p.steepestGradient) {
    r.maxHeating = toState(*p.maxHeating);
    r.maxCooling = toState(*p.maxCooling);
    r.steepestGradient = toState(*p.steepestGradient);
  } else {
    // At the surface as the report has it: the heating at the first level's
    // crossing (or the peak), no fastest cooling, the gradient at the peak.
    r.maxHeating = r.levels.empty() ? r.peak : r.levels.front().heating;
    r.steepestGradient = r.peak;
  }
  return r;
}

}  // namespace ph::physics
