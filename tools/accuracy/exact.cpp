#include "accuracy/exact.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace ph::accuracy {

namespace {

constexpr double kPi = std::numbers::pi;
const double kSqrtPi = std::sqrt(kPi);

// Points per log-spaced stretch of the bracketing grid: neighbours differ by
// at most 1.8 % (fifteen decades after the pulse at 0.01 um), far finer than
// any extremum of these functions is wide.
constexpr int kGridPoints = 2000;
// No feature of the solution lies closer to 0 or to the end of the pulse
// than this in tau: every term is of the order of exp(-1000) there.
constexpr double kEarliest = 1e-3;
// Bisection stops when the midpoint no longer differs from an end, at the
// latest after this many halvings.
constexpr int kMaxHalvings = 400;

using Predicate = std::function<bool(Moment)>;

Moment midpoint(Moment lo, Moment hi) {
  // After the pulse halve d itself, so that it keeps its full precision.
  if (lo.d > 0) return {0.5 * (lo.tau + hi.tau), 0.5 * (lo.d + hi.d)};
  const double tau = 0.5 * (lo.tau + hi.tau);
  return {tau, tau - (lo.tau - lo.d)};
}

// Whether m is an end of [lo, hi] in the variable that midpoint halves.
bool isEnd(Moment m, Moment lo, Moment hi) {
  if (lo.d > 0) return m.d == lo.d || m.d == hi.d;
  return m.tau == lo.tau || m.tau == hi.tau;
}

// The boundary between the moments where left(m) holds and those where it
// does not; left(lo) holds and left(hi) does not.
Moment bisect(Moment lo, Moment hi, const Predicate& left) {
  for (int i = 0; i < kMaxHalvings; ++i) {
    const Moment m = midpoint(lo, hi);
    if (isEnd(m, lo, hi)) break;
    (left(m) ? lo : hi) = m;
  }
  return midpoint(lo, hi);
}

// Log-spaced moments from..to: in tau while the flux is on, in d after it.
std::vector<Moment> grid(const DepthSolution& s, Moment from, Moment to) {
  std::vector<Moment> g;
  const auto stretch = [&](double lo, double hi, bool after) {
    if (!(hi > lo)) return;
    const double ratio = std::pow(hi / lo, 1.0 / (kGridPoints - 1));
    double u = lo;
    for (int i = 0; i < kGridPoints; ++i, u *= ratio) {
      const double x = i == kGridPoints - 1 ? hi : u;
      g.push_back(after ? s.afterPulse(x) : s.atTau(x));
    }
  };
  if (from.d <= 0) stretch(std::max(from.tau, kEarliest), std::min(to.tau, s.pulse()), false);
  if (to.d > 0) stretch(std::max(from.d, kEarliest), to.d, true);
  return g;
}

// The extremum of a smooth unimodal function on [from, to], found from its
// slope: the first grid point where the function already moves away from the
// extremum and the point before it bracket it, and the sign of the slope is
// bisected inside that bracket to the last bit. The slope, not the function,
// is compared, because near the surface the function values about the
// extremum agree in all their digits.
// A slope's sign is taken from the grid only where it stands above the
// rounding of the two terms it is the difference of: far before a deep
// point's cycle both terms are subnormal and their difference is noise.
constexpr double kSlopeNoise = 64 * std::numeric_limits<double>::epsilon();
constexpr double kNegligibleTerms = 1e-280;

Moment extremum(const DepthSolution& s, Moment from, Moment to,
                const std::function<double(Moment)>& slope,
                const std::function<double(Moment)>& terms, bool maximum) {
  const std::vector<Moment> g = grid(s, from, to);
  const double sense = maximum ? 1.0 : -1.0;
  // Moving towards the extremum; a slope within the noise of its terms far
  // before it does not count as moving away.
  const auto before = [&](Moment m) {
    const double t = terms(m);
    return !(sense * slope(m) < -kSlopeNoise * t) || t < kNegligibleTerms;
  };
  std::size_t past = 0;
  while (past < g.size() && before(g[past])) ++past;
  if (past == g.size()) return g.back();
  if (past == 0) return g.front();
  return bisect(g[past - 1], g[past], [&](Moment m) { return sense * slope(m) > 0; });
}

Extreme extremeAt(const DepthSolution& s, Moment m) {
  return {m, s.seconds(m), s.rise(m), s.rate(m), s.gradient(m)};
}

Crossing crossingAt(const DepthSolution& s, double level, Moment m) {
  return {m, level, s.seconds(m), s.rate(m), s.gradient(m)};
}

// Levels Tk, Tk + Ti, ... strictly below the maximum temperature.
std::vector<double> levelsBelow(const Problem& p, double maximum) {
  std::vector<double> levels;
  for (int m = 0;; ++m) {
    const double level = p.Tk + m * p.Ti;
    if (!(level < maximum)) break;
    levels.push_back(level);
  }
  return levels;
}

}  // namespace

Problem problemOf(const CalcState& s) {
  return {s.q0, s.k, s.a, s.to, s.To, s.Tmax, s.Tk, s.Ti};
}

double ierfcExact(double x) {
  return std::exp(-x * x) / kSqrtPi - x * std::erfc(x);
}

double riseTerm(double s) {
  if (s <= 0) return 0;
  const double r = std::sqrt(s);
  return r * ierfcExact(1.0 / r);
}

double rateTerm(double s) {
  return s <= 0 ? 0 : std::exp(-1.0 / s) / std::sqrt(s);
}

double rateTermSlope(double s) {
  return s <= 0 ? 0 : rateTerm(s) * (1.0 / (s * s) - 0.5 / s);
}

double rateTermCurvature(double s) {
  if (s <= 0) return 0;
  const double k = 1.0 / (s * s) - 0.5 / s;  // (log rateTerm)'
  return rateTerm(s) * (k * k - 2.0 / (s * s * s) + 0.5 / (s * s));
}

double gradientTerm(double s) {
  return s <= 0 ? 0 : std::erfc(1.0 / std::sqrt(s));
}

double gradientTermSlope(double s) {
  return s <= 0 ? 0 : std::exp(-1.0 / s) / (s * std::sqrt(s) * kSqrtPi);
}

double gradientTermCurvature(double s) {
  return s <= 0 ? 0 : gradientTermSlope(s) * (1.0 / (s * s) - 1.5 / s);
}

DepthSolution::DepthSolution(const Problem& p, double z)
    : z_(z),
      to_(p.to),
      p1_(z * z / (4.0 * p.a)),
      x0_(p.to / p1_),
      riseScale_(p.q0 * z / p.k),
      rateScale_(2.0 * p.q0 * p.a / (p.k * z * kSqrtPi)),
      gradientScale_(p.q0 / p.k) {}

double DepthSolution::seconds(Moment m) const {
  return m.d > 0 ? to_ + m.d * p1_ : m.tau * p1_;
}

double DepthSolution::rise(Moment m) const {
  return riseScale_ * (riseTerm(m.tau) - riseTerm(m.d));
}

double DepthSolution::rate(Moment m) const {
  return rateScale_ * (rateTerm(m.tau) - rateTerm(m.d));
}

double DepthSolution::gradient(Moment m) const {
  return gradientScale_ * (gradientTerm(m.d) - gradientTerm(m.tau));
}

double DepthSolution::rateSlope(Moment m) const {
  return rateScale_ * (rateTermSlope(m.tau) - rateTermSlope(m.d)) / p1_;
}

double DepthSolution::gradientSlope(Moment m) const {
  return gradientScale_ * (gradientTermSlope(m.d) - gradientTermSlope(m.tau)) / p1_;
}

double physicalSurfaceRise(const Problem& p) {
  return 2.0 * p.q0 * std::sqrt(p.a * p.to / kPi) / p.k;
}

ExactPoint exactDepthPoint(const Problem& p, double z) {
  const DepthSolution s(p, z);
  const double x0 = s.pulse();
  // Every feature after the pulse ends well within this many pulse lengths
  // (or units of tau, for the deep points whose pulse is short).
  const Moment start = s.atTau(kEarliest);
  const Moment end = s.afterPulse(1e4 * std::max(1.0, x0));

  const auto rate = [&](Moment m) { return s.rate(m); };
  const auto rateSlope = [&](Moment m) { return s.rateSlope(m); };
  const auto gradientSlope = [&](Moment m) { return s.gradientSlope(m); };
  // The magnitudes of the two terms of each slope, in its own units.
  const auto rateTerms = [&](Moment m) { return s.rateScale() * (rateTerm(m.tau) + rateTerm(m.d)); };
  const auto rateSlopeTerms = [&](Moment m) {
    return s.rateScale() * (std::fabs(rateTermSlope(m.tau)) + std::fabs(rateTermSlope(m.d))) / s.timeScale();
  };
  const auto gradientSlopeTerms = [&](Moment m) {
    return s.gradientScale() * (gradientTermSlope(m.tau) + gradientTermSlope(m.d)) / s.timeScale();
  };

  ExactPoint e;
  e.z = z;
  // The rate is still positive at the end of the pulse at any depth, so the
  // maximum lies after it.
  const Moment peak = extremum(s, s.afterPulse(kEarliest), end, rate, rateTerms, true);
  e.maxRise = extremeAt(s, peak);
  e.maxHeating = extremeAt(s, extremum(s, start, peak, rateSlope, rateSlopeTerms, true));
  e.maxCooling = extremeAt(s, extremum(s, peak, end, rateSlope, rateSlopeTerms, false));
  e.maxGradient = extremeAt(s, extremum(s, start, end, gradientSlope, gradientSlopeTerms, false));

  const double peakRise = e.maxRise.rise;
  for (const double level : levelsBelow(p, p.To + peakRise)) {
    const double target = level - p.To;
    const Moment up = bisect(start, peak, [&](Moment m) { return s.rise(m) < target; });
    // Far enough after the peak to lie below the level again.
    Moment far = s.afterPulse(2.0 * peak.d);
    while (!(s.rise(far) < target)) far = s.afterPulse(2.0 * far.d);
    const Moment down = bisect(peak, far, [&](Moment m) { return s.rise(m) >= target; });
    e.heating.push_back(crossingAt(s, level, up));
    e.cooling.push_back(crossingAt(s, level, down));
    e.above.push_back(s.seconds(down) - s.seconds(up));
  }
  return e;
}

ExactPoint exactSurfacePoint(const Problem& p, double D) {
  ExactPoint e;
  const double to = p.to;
  const double flux = p.q0 / p.k;
  e.maxRise = {{}, to, D, D / (2.0 * to), -flux};
  e.maxGradient = {{}, to, D, D / (2.0 * to), -flux};
  for (const double level : levelsBelow(p, p.To + D)) {
    const double r = (level - p.To) / D;
    // While the flux is on: rise = D·sqrt(t/to).
    const double up = to * r * r;
    e.heating.push_back({{}, level, up, D / (2.0 * std::sqrt(up * to)), -flux});
    // After it sqrt(t/to) - sqrt(t/to - 1) = r, so sqrt(t/to) = (r + 1/r)/2.
    const double root = 0.5 * (r + 1.0 / r);
    const double down = to * root * root;
    // sqrt(t/to - 1) = (1/r - r)/2, taken so rather than from root² - 1,
    // which cancels for a level just below the maximum.
    const double rate = D / (2.0 * to) * (1.0 / root - 2.0 / (1.0 / r - r));
    e.cooling.push_back({{}, level, down, rate, 0.0});
    e.above.push_back(down - up);
  }
  if (!e.heating.empty()) {
    const Crossing& first = e.heating.front();
    e.maxHeating = {{}, first.t, first.level - p.To, first.rate, first.gradient};
  }
  return e;
}

}  // namespace ph::accuracy
