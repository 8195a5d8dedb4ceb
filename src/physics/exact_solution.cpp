#include "physics/exact_solution.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace ph::exact {

namespace {

constexpr double kPi = std::numbers::pi;
const double kSqrtPi = std::sqrt(kPi);

// ---------------------------------------------------------------------------
// Quadrature. Long after the pulse the two terms of each quantity agree in
// their leading digits; their difference is then the integral of the slope
// over [s, s + to], a short interval far from the singularity at 0, which a
// Gauss-Legendre rule of 12 nodes integrates to rounding.

struct GaussRule {
  std::array<double, 12> node{};    // on [-1, 1]
  std::array<double, 12> weight{};
};

GaussRule makeGaussRule() {
  GaussRule r;
  constexpr int n = 12;
  for (int i = 0; i < n / 2; ++i) {
    double x = std::cos(kPi * (i + 0.75) / (n + 0.5));
    double dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = x;
      for (int j = 2; j <= n; ++j) {
        const double p2 = ((2.0 * j - 1) * x * p1 - (j - 1.0) * p0) / j;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-17) break;
    }
    const double w = 2.0 / ((1 - x * x) * dp * dp);
    r.node[i] = -x;
    r.node[n - 1 - i] = x;
    r.weight[i] = r.weight[n - 1 - i] = w;
  }
  return r;
}

const GaussRule& gaussRule() {
  static const GaussRule rule = makeGaussRule();
  return rule;
}

template <typename F>
double integrate(double lo, double hi, const F& f) {
  const GaussRule& g = gaussRule();
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  double sum = 0;
  for (std::size_t i = 0; i < g.node.size(); ++i) sum += g.weight[i] * f(mid + half * g.node[i]);
  return sum * half;
}

// ---------------------------------------------------------------------------
// The terms of one flux step per unit q0/k, at the time x since it was
// switched on, with c = z²/(4a).

struct Terms {
  double a, c;

  double rise(double x) const {  // 2·sqrt(a·x)·ierfc(sqrt(c/x))
    return x > 0 ? 2.0 * std::sqrt(a * x) * ierfc(std::sqrt(c / x)) : 0.0;
  }
  double rate(double x) const {  // d rise / dx
    return x > 0 ? std::sqrt(a / (kPi * x)) * std::exp(-c / x) : 0.0;
  }
  double rateSlope(double x) const {
    return x > 0 ? std::sqrt(a / kPi) * std::exp(-c / x) * (c - 0.5 * x) / (x * x * std::sqrt(x)) : 0.0;
  }
  double depthErfc(double x) const {  // erfc(sqrt(c/x)); minus the gradient
    return x > 0 ? std::erfc(std::sqrt(c / x)) : 0.0;
  }
  double depthErfcSlope(double x) const {
    return x > 0 ? std::sqrt(c / kPi) * std::exp(-c / x) / (x * std::sqrt(x)) : 0.0;
  }
};

// Whether the difference of the two steps' terms at s + to and s is better
// taken as an integral: the interval is short against s, and exp(-c/x)
// changes by less than a factor e over it.
bool integrateDifference(const Terms& f, double to, double s) {
  return s >= 4.0 * to && f.c * to <= s * s;
}

// One quantity of the field per unit q0/k: during the pulse the one step's
// term; after it the difference of the two steps' terms, or the integral of
// the term's slope over the pulse where that difference would cancel.
template <double (Terms::*term)(double) const, double (Terms::*slope)(double) const>
double stepsTerm(const Terms& f, double to, Moment m) {
  if (!m.afterPulse) return (f.*term)(m.offset);
  const double s = m.offset;
  if (integrateDifference(f, to, s)) {
    return integrate(s, s + to, [&](double x) { return (f.*slope)(x); });
  }
  return (f.*term)(to + s) - (f.*term)(s);
}

// ---------------------------------------------------------------------------
// Root finding.

// Brent's method on [lo, hi] where f(lo) and f(hi) differ in sign; the root
// to the last bits of the variable.
template <typename F>
double brent(double lo, double hi, const F& f) {
  double a = lo, b = hi, fa = f(a), fb = f(b);
  if (fa == 0) return a;
  if (fb == 0) return b;
  double c = a, fc = fa, d = b - a, e = d;
  for (int it = 0; it < 200; ++it) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2.0 * std::numeric_limits<double>::epsilon() * std::fabs(b) + 1e-300;
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double s = fb / fa;
      if (a == c) {
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {
        const double qq = fa / fc, r = fb / fc;
        p = s * (2.0 * m * qq * (qq - r) - (b - a) * (r - 1.0));
        q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = d;
      }
    } else {
      d = m;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

// The root in u = log(x) of g, a function of x that is positive below the
// root and negative above it on [lo, hi].
template <typename G>
double logRoot(double lo, double hi, const G& g) {
  return std::exp(brent(std::log(lo), std::log(hi), [&](double u) { return g(std::exp(u)); }));
}

// Newton steps in u = log(x) on F(u) = log(rise(x)) - log(target), kept
// inside the bracket [lo, hi] (F(lo) < 0 < F(hi) when rising, the other way
// round when falling) by bisection in u. log-log is nearly straight both
// where the rise grows as sqrt(t) and in its exponential onset.
template <typename Rise, typename Rate>
double logNewton(double lo, double hi, double target, bool rising, const Rise& rise, const Rate& rate) {
  double ulo = std::log(lo), uhi = std::log(hi);
  const double lt = std::log(target);
  // Orient so that F < 0 at ulo.
  if (!rising) std::swap(ulo, uhi);
  double u = 0.5 * (ulo + uhi);
  for (int it = 0; it < 200; ++it) {
    const double x = std::exp(u);
    const double r = rise(x);
    const double F = r > 0 ? std::log(r) - lt : -std::numeric_limits<double>::infinity();
    if (F == 0) return x;
    (F < 0 ? ulo : uhi) = u;
    double next;
    const double slope = r > 0 ? x * rate(x) / r : 0.0;
    const bool newtonOk = std::isfinite(F) && slope != 0 && std::isfinite(slope);
    next = newtonOk ? u - F / slope : 0.5 * (ulo + uhi);
    const double lowU = std::min(ulo, uhi), highU = std::max(ulo, uhi);
    if (!(next > lowU && next < highU)) next = 0.5 * (ulo + uhi);
    const double step = std::fabs(next - u);
    u = next;
    if (step <= 4.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(u))) break;
    if (std::fabs(uhi - ulo) <= 4.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(u))) break;
  }
  return std::exp(u);
}

// Moves x by factor until done(x): the outward search for a bracket. Within
// the accepted inputs a few steps suffice; the bound turns a value no bracket
// exists for (a NaN from outside them) into an error instead of a hang.
template <typename Done>
double widen(double x, double factor, const Done& done) {
  for (int i = 0; i < 4000; ++i, x *= factor) {
    if (done(x)) return x;
  }
  throw std::domain_error("the exact solution found no bracket for a search");
}

}  // namespace

double ierfc(double x) {
  if (x < 3.0) return std::exp(-x * x) / kSqrtPi - x * std::erfc(x);
  // erfc(x) = exp(-x²)/sqrt(pi) / (x + K), K = (1/2)/(x + (2/2)/(x + (3/2)/(x + ...))),
  // so ierfc(x) = exp(-x²)/sqrt(pi) · K/(x + K) with nothing cancelled.
  double K = 0;
  for (int n = 60; n >= 1; --n) K = (0.5 * n) / (x + K);
  return std::exp(-x * x) / kSqrtPi * K / (x + K);
}

HalfSpace::HalfSpace(const Case& c)
    : HalfSpace(c.diffusivity(), c.conductivity, c.flux(), c.pulseSeconds(), c.ambient) {}

HalfSpace::HalfSpace(double diffusivity, double conductivity, double flux, double pulseSeconds,
                     double ambient)
    : a_(diffusivity), k_(conductivity), q0_(flux), to_(pulseSeconds), To_(ambient) {
  const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
  if (!positive(a_) || !positive(k_) || !positive(to_) || !(q0_ >= 0 && std::isfinite(q0_)) ||
      !std::isfinite(To_)) {
    throw std::invalid_argument("the exact solution needs a positive diffusivity, conductivity and pulse, "
                                "a finite flux of at least 0 and a finite ambient temperature");
  }
}

double HalfSpace::surfaceRise() const { return 2.0 * q0_ * std::sqrt(a_ * to_ / kPi) / k_; }

Moment HalfSpace::at(double seconds) const {
  return seconds <= to_ ? Moment::during(seconds) : Moment::after(seconds - to_);
}

double HalfSpace::rise(double z, Moment m) const {
  return q0_ / k_ * stepsTerm<&Terms::rise, &Terms::rate>({a_, z * z / (4.0 * a_)}, to_, m);
}

double HalfSpace::rate(double z, Moment m) const {
  return q0_ / k_ * stepsTerm<&Terms::rate, &Terms::rateSlope>({a_, z * z / (4.0 * a_)}, to_, m);
}

// The gradient is -q0/k times the steps' erfc terms.
double HalfSpace::gradient(double z, Moment m) const {
  return -q0_ / k_ * stepsTerm<&Terms::depthErfc, &Terms::depthErfcSlope>({a_, z * z / (4.0 * a_)}, to_, m);
}

State HalfSpace::state(double z, Moment m) const {
  return {m, seconds(m), To_ + rise(z, m), rate(z, m), gradient(z, m)};
}

double HalfSpace::between(Moment earlier, Moment later) const {
  if (earlier.afterPulse && later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse && !later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse) return (to_ - earlier.offset) + later.offset;
  return -((to_ - later.offset) + earlier.offset);
}

// The extrema after the pulse make the two steps' terms of a slope equal;
// with c = z²/(4a), s the time since the end and t = s + to, the logarithm
// of their ratio is c·to/(s·t) - n·log(t/s) (+ a factor's logarithm), with n
// the power of the time in the term: 1/2 for the temperature's slope, 3/2
// for the gradient's, 5/2 for the rate's. Each is positive before its root
// and negative after it.

Moment HalfSpace::peakMoment(double z) const {
  if (z <= 0) return Moment::during(to_);
  const double c = z * z / (4.0 * a_);
  const auto g = [&](double s) { return c * to_ / (s * (s + to_)) - 0.5 * std::log1p(to_ / s); };
  // g(2c) = (to/(2c + to) - log1p(to/(2c)))/2 < 0.
  const double hi = 2.0 * c;
  const double lo = widen(hi / 4.0, 0.25, [&](double s) { return g(s) > 0; });
  return Moment::after(logRoot(lo, hi, g));
}

Moment HalfSpace::steepestGradientMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  if (c <= 0) return Moment::during(to_);
  const auto g = [&](double s) { return c * to_ / (s * (s + to_)) - 1.5 * std::log1p(to_ / s); };
  const double hi = 2.0 * c / 3.0;  // g < 0 there, as for the peak
  const double lo = widen(hi / 4.0, 0.25, [&](double s) { return g(s) > 0; });
  return Moment::after(logRoot(lo, hi, g));
}

Moment HalfSpace::maxHeatingMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  // While the flux is on the rate peaks at t = 2c; after the pulse the
  // second step's rate only takes away from it.
  if (2.0 * c <= to_) return Moment::during(2.0 * c);
  // Otherwise the rate still grows at the end of the pulse and peaks where
  // both steps' rates grow equally fast, before t = 2c, the first step's own
  // peak: s < w = 2c - to. With e = w - s the log form is
  // c·to/(s·t) - 5/2·log(t/s) + log(e/(2c - s)).
  const double w = 2.0 * c - to_;
  const auto g = [&](double s, double e) {
    return c * to_ / (s * (s + to_)) - 2.5 * std::log1p(to_ / s) + std::log(e / (2.0 * c - s));
  };
  if (g(0.5 * w, 0.5 * w) > 0) {
    // In the upper half, possibly closer to w than s resolves: search in e.
    const auto ge = [&](double e) { return -g(w - e, e); };
    const double lo = widen(0.125 * w, 1e-4, [&](double e) { return ge(e) > 0; });
    const double e = logRoot(lo, 0.5 * w, ge);
    return Moment::after(w - e);
  }
  const auto gs = [&](double s) { return g(s, w - s); };
  const double lo = widen(0.125 * w, 0.25, [&](double s) { return gs(s) > 0; });
  return Moment::after(logRoot(lo, 0.5 * w, gs));
}

Moment HalfSpace::maxCoolingMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  // Both steps' rates fall equally fast there, so both are past their own
  // peaks: s = 2c + e, e > 0, where
  // c·to/(s·t) - 5/2·log(t/s) + log((t - 2c)/e) vanishes. Near the surface e
  // lies far below the resolution of s (1e-33 s for c = 1e-15 s and a 1 ms
  // pulse), so the search runs in e.
  const auto g = [&](double e) {
    const double s = 2.0 * c + e;
    return c * to_ / (s * (s + to_)) - 2.5 * std::log1p(to_ / s) + std::log1p(to_ / e);
  };
  const double lo = widen(1e-3 * std::max(2.0 * c, to_), 1e-4, [&](double e) { return g(e) > 0; });
  const double hi = widen(4.0 * c + to_, 2.0, [&](double e) { return g(e) < 0; });
  return Moment::after(2.0 * c + logRoot(lo, hi, g));
}

std::optional<Moment> HalfSpace::heatingCrossing(double z, double riseK) const {
  return heatingCrossing(z, riseK, peakMoment(z));
}

std::optional<Moment> HalfSpace::coolingCrossing(double z, double riseK) const {
  return coolingCrossing(z, riseK, peakMoment(z));
}

std::optional<Moment> HalfSpace::heatingCrossing(double z, double riseK, Moment peak) const {
  if (!(riseK > 0) || !(riseK < rise(z, peak))) return std::nullopt;
  if (z <= 0) {  // rise = D·sqrt(t/to)
    const double r = riseK / surfaceRise();
    return Moment::during(to_ * r * r);
  }
  const double atEnd = rise(z, Moment::during(to_));
  if (atEnd >= riseK) {
    if (atEnd == riseK) return Moment::during(to_);
    const double lo = widen(to_ / 16.0, 1.0 / 16, [&](double t) { return rise(z, Moment::during(t)) < riseK; });
    const double t = logNewton(
        lo, to_, riseK, true, [&](double x) { return rise(z, Moment::during(x)); },
        [&](double x) { return rate(z, Moment::during(x)); });
    return Moment::during(t);
  }
  const double lo = widen(peak.offset / 16.0, 1.0 / 16, [&](double s) { return rise(z, Moment::after(s)) < riseK; });
  const double s = logNewton(
      lo, peak.offset, riseK, true, [&](double x) { return rise(z, Moment::after(x)); },
      [&](double x) { return rate(z, Moment::after(x)); });
  return Moment::after(s);
}

std::optional<Moment> HalfSpace::coolingCrossing(double z, double riseK, Moment peak) const {
  if (!(riseK > 0) || !(riseK < rise(z, peak))) return std::nullopt;
  if (z <= 0) {
    // After the pulse rise/D = sqrt(1 + σ) - sqrt(σ) with σ = s/to, so
    // sqrt(σ) = (1/r - r)/2.
    const double r = riseK / surfaceRise();
    const double root = 0.5 * (1.0 / r - r);
    return Moment::after(to_ * root * root);
  }
  const double lo = peak.offset;
  const double hi = widen(2.0 * lo + to_, 2.0, [&](double s) { return rise(z, Moment::after(s)) < riseK; });
  const double s = logNewton(
      lo, hi, riseK, false, [&](double x) { return rise(z, Moment::after(x)); },
      [&](double x) { return rate(z, Moment::after(x)); });
  return Moment::after(s);
}

namespace {

PointResult surfacePoint(const HalfSpace& h, double firstLevel, double levelStep) {
  const double to = h.pulse(), D = h.surfaceRise(), To = h.ambient();
  const double flux = h.flux() / h.conductivity();
  PointResult p;
  p.depth = 0;
  // The rate just before the end of the pulse, D/(2·to), as the report's
  // peak row has it; just after, the rate tends to minus infinity.
  p.peak = {Moment::during(to), to, To + D, D / (2.0 * to), -flux};
  p.steepestGradient = p.peak;
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level < To + D)) break;
    const double r = (level - To) / D;
    LevelCrossing x;
    x.level = level;
    const double up = to * r * r;
    x.heating = {Moment::during(up), up, level, D / (2.0 * to * r), -flux};
    const double root = 0.5 * (1.0 / r - r);  // sqrt(s/to)
    const double s = to * root * root;
    // rate = D/(2·to)·(1/sqrt(1 + σ) - 1/sqrt(σ)) = -D·r/(2·to·sqrt(σ)·sqrt(1 + σ)),
    // with sqrt(1 + σ) = (1/r + r)/2.
    const double rate = -D * r / (2.0 * to * root * (0.5 * (1.0 / r + r)));
    x.cooling = {Moment::after(s), to + s, level, rate, 0.0};
    x.secondsAbove = (to - up) + s;
    p.levels.push_back(x);
  }
  p.maxHeating = p.levels.empty() ? p.peak : p.levels.front().heating;
  return p;
}

void checkLadder(double firstLevel, double levelStep, double ambient) {
  if (!(levelStep > 0)) throw std::invalid_argument("the level step must be positive");
  if (!(firstLevel > ambient)) throw std::invalid_argument("the first level must lie above the ambient temperature");
}

}  // namespace

PointResult pointAt(const HalfSpace& h, double firstLevel, double levelStep, double z) {
  checkLadder(firstLevel, levelStep, h.ambient());
  if (z <= 0) return surfacePoint(h, firstLevel, levelStep);
  PointResult p;
  p.depth = z;
  const Moment peak = h.peakMoment(z);
  p.peak = h.state(z, peak);
  p.maxHeating = h.state(z, h.maxHeatingMoment(z));
  p.maxCooling = h.state(z, h.maxCoolingMoment(z));
  p.steepestGradient = h.state(z, h.steepestGradientMoment(z));
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level < p.peak.celsius)) break;
    const double riseK = level - h.ambient();
    const auto up = h.heatingCrossing(z, riseK, peak);
    const auto down = h.coolingCrossing(z, riseK, peak);
    if (!up || !down) break;  // the level rounds onto the peak itself
    LevelCrossing x;
    x.level = level;
    x.heating = h.state(z, *up);
    x.cooling = h.state(z, *down);
    x.secondsAbove = h.between(*up, *down);
    p.levels.push_back(x);
  }
  return p;
}

PointResult pointAt(const Case& c, double z) {
  return pointAt(HalfSpace(c), c.firstLevel, c.levelStep, z);
}

std::vector<double> pointDepths(const Case& c) {
  std::vector<double> z{0.0};
  if (c.points >= 2) z.push_back(1.0e-8);
  for (int j = 3; j <= c.points; ++j) z.push_back((j - 2) * c.depthMetres() / (c.points - 2));
  return z;
}

}  // namespace ph::exact
