#include "physics/spot_field.h"

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "physics/exact_solution.h"

namespace ph::physics {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSqrtPi = 1.7724538509055160273;

// The tolerance of every quadrature, against the integral of the
// integrand's magnitude over the whole range. Boost's Gauss-Kronrod error
// estimate is the difference of the Kronrod and the Gauss rule, which
// overstates the Kronrod rule's error by orders of magnitude, so this
// leaves kSpotPrecision a wide margin.
constexpr double kTolerance = 1e-10;
constexpr unsigned kMaxDepth = 20;
// Where the integrand of a scanned spot is cut off: e^-50 below its bound's
// largest value, far under the precision even where the bound is loose.
constexpr double kCut = 50;

using Rule = boost::math::quadrature::gauss_kronrod<double, 15>;

// One application of the rule to f over [a, b], with its error estimate.
// (Boost returns the error of the rule on [-1, 1]; it is scaled here.)
template <class F>
double apply(F f, double a, double b, double& error, double* l1 = nullptr) {
  const double v = Rule::integrate(f, a, b, 0, 0, &error, l1);
  error *= 0.5 * (b - a);
  return v;
}

// One piece of a range and what the rule made of it.
struct Piece {
  double a, b;
  int part;  // which integrand
  double value = 0, error = 0;
};

template <class F>
double refine(F& f, int part, double a, double b, double allowed, unsigned depth) {
  double error = 0;
  const double v = apply([&](double u) { return f(part, u); }, a, b, error);
  if (error <= allowed || depth == 0) return v;
  const double m = 0.5 * (a + b);
  return refine(f, part, a, m, allowed / 2, depth - 1) + refine(f, part, m, b, allowed / 2, depth - 1);
}

// The sum of f(part, u) over the pieces to kTolerance of the integral of
// its magnitude over all of them together: a piece where the integrand is
// negligible is not refined for its own sake.
template <class F>
double integrate(std::vector<Piece>& pieces, F f, double tolerance = kTolerance) {
  double magnitude = 0;
  for (Piece& p : pieces) {
    double l1 = 0;
    p.value = apply([&](double u) { return f(p.part, u); }, p.a, p.b, p.error, &l1);
    magnitude += l1;
  }
  const double allowed = tolerance * magnitude / static_cast<double>(std::max<std::size_t>(1, pieces.size()));
  double total = 0;
  for (const Piece& p : pieces) {
    if (p.error <= allowed) {
      total += p.value;
    } else {
      const double m = 0.5 * (p.a + p.b);
      total += refine(f, p.part, p.a, m, allowed / 2, kMaxDepth) + refine(f, p.part, m, p.b, allowed / 2, kMaxDepth);
    }
  }
  return total;
}

// I1(x)·exp(-x), x >= 0.
double besselI1Scaled(double x) {
  if (x < 500) return boost::math::cyl_bessel_i(1, x) * std::exp(-x);
  // The asymptotic series, whose terms at x >= 500 fall below 1e-17 by the
  // sixth.
  double term = 1, sum = 1;
  for (int k = 1; k <= 8; ++k) {
    term *= -(4.0 - (2.0 * k - 1) * (2.0 * k - 1)) / (8.0 * k * x);
    sum += term;
  }
  return sum / std::sqrt(2 * kPi * x);
}

// I0(x)·exp(-x), x >= 0.
double besselI0Scaled(double x) {
  if (x < 50) return boost::math::cyl_bessel_i(0, x) * std::exp(-x);
  double term = 1, sum = 1;
  for (int k = 1; k <= 14; ++k) {
    term *= (2.0 * k - 1) * (2.0 * k - 1) / (8.0 * k * x);
    sum += term;
  }
  return sum / std::sqrt(2 * kPi * x);
}

// The part of a two-dimensional Gaussian of variance s/2 per direction,
// centred at distance r from the centre of a disc of radius R, that lies on
// the disc (1 - Q1(r/σ, R/σ) in Marcum's function, σ² = s/2): the angle is
// integrated in closed form, leaving the radius ρ about the disc's centre,
//   ∫_0^R (2ρ/s)·exp(-(r - ρ)²/s)·I0(2rρ/s)·exp(-2rρ/s) dρ,
// whose integrand is a bump of width sqrt(s) about ρ = r: a fixed
// Gauss-Legendre rule over the bump integrates it to about
// 1e-14 of itself, and being fixed it leaves the fraction a smooth function
// of r and s for the quadrature over time.
double discFraction(double r, double R, double s) {
  if (r == 0) return -std::expm1(-R * R / s);
  // The bump is cut e^-36 below the integrand's largest value, at ρ = r or,
  // outside the disc, at its rim.
  const double beyond = std::max(0.0, r - R);
  const double low = std::max(0.0, r - std::sqrt(beyond * beyond + 36 * s));
  const double high = std::min(R, r + 6 * std::sqrt(s));
  if (!(high > low)) return r < R ? 1.0 : 0.0;
  using Rule = boost::math::quadrature::gauss<double, 40>;
  const auto& x = Rule::abscissa();
  const auto& wt = Rule::weights();
  const double mid = 0.5 * (low + high), half = 0.5 * (high - low);
  auto f = [&](double rho) {
    const double d = r - rho;
    return rho * std::exp(-d * d / s) * besselI0Scaled(2 * r * rho / s);
  };
  double sum = 0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += wt[i] * (f(mid + half * x[i]) + f(mid - half * x[i]));
  return sum * half * 2 / s;
}

// d discFraction / dr in closed form: the derivative of Marcum's Q function
// in its first argument, -(2R/s)·exp(-(r-R)²/s)·I1(2rR/s)·exp(-2rR/s).
double discFractionSlope(double r, double R, double s) {
  if (r == 0) return 0;
  const double gap = r - R;
  return -(2 * R / s) * std::exp(-gap * gap / s) * besselI1Scaled(2 * r * R / s);
}

// The part of a one-dimensional Gaussian of variance s/2 centred at d that
// lies within ±h, with nothing cancelled when it is small.
double band(double d, double h, double s) {
  d = std::abs(d);
  const double root = std::sqrt(s);
  if (d <= h) return 0.5 * (std::erf((h + d) / root) + std::erf((h - d) / root));
  return 0.5 * (std::erfc((d - h) / root) - std::erfc((d + h) / root));
}

double bandSlope(double d, double h, double s) {  // d band / d d
  const double a = (h + d), b = (h - d);
  return (std::exp(-a * a / s) - std::exp(-b * b / s)) / std::sqrt(kPi * s);
}

double gaussianFactor(double r2, double w2, double s) {
  const double spread = w2 + 2 * s;
  return w2 / spread * std::exp(-2 * r2 / spread);
}

enum class Quantity { rise, rate, gradient };

// The history's fraction just before t, as the surface sees it until the
// step at t has acted (the end of a pulse belongs to the pulse); at its
// start, the fraction after.
double fractionUntil(const PowerHistory& h, double t) {
  const auto& p = h.points();
  if (p.empty() || t <= p.front().seconds) return h.at(t);
  for (const auto& point : p)
    if (point.seconds == t) return point.fraction;
  return h.at(t);
}

}  // namespace

struct SpotField::Impl {
  enum class Kind {
    stationarySpot,  // a spot with a power history
    scanningSpot,    // a spot moving along x for ever
    uniformHistory,  // the infinite surface with a power history from `shift`
    gaussianPass,    // the infinite surface with the density a Gaussian spot's centre line sees
  };
  Kind kind;
  Beam beam;
  double a, k, z;
  double qc;         // the centre's power density at full power, W/m²
  double scale;      // 2·qc·sqrt(a/π)/k: the rise per unit integral in u = sqrt(τ)
  double shift = 0;  // s, the uniform history's start
  double R = 0, w = 0, halfWidth = 0, halfLength = 0, y = 0;
  // The extent along x beyond which a scanned spot's density is 0, and the
  // width its Gaussian bound adds (c0 in the bound, m²); see cutoffs().
  double reach = 0, spread = 0;
  // The ways of the 1-D Gaussian pass: no lateral spreading.
  double alpha = 0;
  double firstTime = 0, lastTime = 0;
  std::vector<double> breaks;
  // The u = sqrt(τ) about which an integrand changes its shape: the
  // depth's z/(2√a), the spot's sizes and distances over 2√a, for a scanned
  // spot the time 2√a/v it takes to move by its own diffusion length.
  std::vector<double> scales;
  // A stationary disc whose history has only flat pieces: its field is a
  // sum of 1-D pulses, without a time quadrature.
  bool closedDisc = false;
  bool closedUniform = false;  // the same for the 1-D model

  double seenDensity(double x) const;  // over qc, at the surface, x from the centre
  // The stationary spot's lateral factor.
  double lateral(double tau) const;
  // The scanned spot's factor, and its t derivative.
  double moving(double t, double tau) const;
  double movingRate(double t, double tau) const;
  double surfaceFraction(double t) const;  // of qc, at the point, now

  double depthFactor(double u) const {
    return z == 0 ? 1.0 : u == 0 ? 0.0 : std::exp(-z * z / (4 * a * u * u));
  }
  double gradientFactor(double u) const {  // d depthFactor / dz, 1/m
    return u == 0 ? 0.0 : -z / (2 * a * u * u) * depthFactor(u);
  }
  double kernel(double tau) const {  // exp(-z²/(4aτ))/sqrt(π·a·τ), 1/m
    return std::exp(-z * z / (4 * a * tau)) / std::sqrt(kPi * a * tau);
  }

  double value(Quantity q, double t) const;
  // The pieces of [u0, u1] for the integrand `part`, cut at the scales.
  void cut(std::vector<Piece>& out, double u0, double u1, int part) const;
  // The 1-D field at depth d of the flat pieces of the history, at qc.
  double oneDimensional(Quantity q, double d, double t) const;
  double discValue(Quantity q, double t) const;
  void setScales();
  double historyIntegral(Quantity q, double t) const;
  double movingIntegral(Quantity q, double t) const;
  // The source times τ (s) outside which a moving integrand is below e^-kCut of its bound's largest value.
  std::pair<double, double> cutoffs(double t) const;
  double movingMinimumExponent(double t) const;

  void setTimes();
};

double SpotField::Impl::lateral(double tau) const {
  const double s = 4 * a * tau;
  switch (kind) {
    case Kind::uniformHistory: return 1;
    case Kind::stationarySpot: break;
    default: return 0;
  }
  switch (beam.spot.shape) {
    case SpotShape::disc: return discFraction(y, R, s);
    case SpotShape::gaussian: return gaussianFactor(y * y, w * w, s);
    case SpotShape::rectangle: return band(y, halfWidth, s) * band(0, halfLength, s);
  }
  return 0;
}

double SpotField::Impl::moving(double t, double tau) const {
  const double v = beam.speed;
  if (kind == Kind::gaussianPass) {
    const double x = v * (t - tau);
    return std::exp(-2 * (x * x + y * y) / (w * w));
  }
  const double s = 4 * a * tau;
  const double x = v * (tau - t);
  switch (beam.spot.shape) {
    case SpotShape::disc: return discFraction(std::hypot(x, y), R, s);
    case SpotShape::gaussian: return gaussianFactor(x * x + y * y, w * w, s);
    case SpotShape::rectangle: return band(y, halfWidth, s) * band(x, halfLength, s);
  }
  return 0;
}

double SpotField::Impl::movingRate(double t, double tau) const {
  const double v = beam.speed;
  if (kind == Kind::gaussianPass) {
    const double x = v * (t - tau);
    return -4 * v * x / (w * w) * std::exp(-2 * (x * x + y * y) / (w * w));
  }
  const double s = 4 * a * tau;
  const double x = v * (tau - t);  // dx/dt = -v
  switch (beam.spot.shape) {
    case SpotShape::disc: {
      const double r = std::hypot(x, y);
      return r == 0 ? 0.0 : -v * discFractionSlope(r, R, s) * x / r;
    }
    case SpotShape::gaussian: {
      const double spreadNow = w * w + 2 * s;
      return 4 * v * x / spreadNow * gaussianFactor(x * x + y * y, w * w, s);
    }
    case SpotShape::rectangle: return -v * band(y, halfWidth, s) * bandSlope(x, halfLength, s);
  }
  return 0;
}

double SpotField::Impl::surfaceFraction(double t) const {
  switch (kind) {
    case Kind::stationarySpot: return fractionUntil(*beam.history, t) * beam.spot.profile(0, y);
    case Kind::uniformHistory: return fractionUntil(*beam.history, t - shift);
    case Kind::scanningSpot: return beam.spot.profile(-beam.speed * t, y);
    case Kind::gaussianPass: return moving(t, 0);
  }
  return 0;
}

void SpotField::Impl::cut(std::vector<Piece>& out, double u0, double u1, int part) const {
  if (!(u1 > u0)) return;
  // About each scale the integrand turns from one power of u to another:
  // pieces doubling in u from a quarter of it to four times, then growing
  // fourfold, leave every piece smooth on its own length, so that one rule
  // of 15 points mostly meets the tolerance at once. Below a quarter of
  // the depth's scale the integrand is below e^-16 of its size there.
  double cuts[96];
  int n = 0;
  for (const double scale : scales) {
    for (double c = scale / 4; c < u1 && n < 94; c *= c < 4 * scale ? 2 : 4)
      if (c > u0) cuts[n++] = c;
  }
  std::sort(cuts, cuts + n);
  double from = u0;
  for (int i = 0; i < n; ++i) {
    if (cuts[i] < 1.4 * from || cuts[i] * 1.2 > u1) continue;
    out.push_back({from, cuts[i], part});
    from = cuts[i];
  }
  out.push_back({from, u1, part});
}

double SpotField::Impl::oneDimensional(Quantity q, double d, double t) const {
  double total = 0;
  for (const Segment& g : beam.history->segments()) {
    if (g.start >= t) break;
    if (g.from == 0) continue;
    const exact::HalfSpace h(a, k, qc * g.from, g.end - g.start, 0);
    const exact::Moment m = t <= g.end ? exact::Moment::during(t - g.start) : exact::Moment::after(t - g.end);
    switch (q) {
      case Quantity::rise: total += h.rise(d, m); break;
      case Quantity::rate: total += h.rate(d, m); break;
      case Quantity::gradient: total += h.gradient(d, m); break;
    }
  }
  return total;
}

// The disc's heat released at distance ρ from the point reaches it as the
// 1-D field at the depth sqrt(ρ² + z²), so the disc's field is the 1-D
// field at z (where the point lies under the disc) less the average of the
// 1-D field at the depths of the rim's points, weighted by the angle dθ
// each piece of the rim subtends at the point:
//   dθ/dψ = R(R - y·cos ψ)/ρ² = ½ + ½(R² - y²)/ρ²,
// ψ the angle about the disc's centre. On the axis every point of the rim
// lies at one depth.
double SpotField::Impl::discValue(Quantity q, double t) const {
  if (y == 0) {
    const double zeta = std::hypot(z, R);
    const double far = oneDimensional(q, zeta, t);
    return oneDimensional(q, z, t) - (q == Quantity::gradient ? z / zeta * far : far);
  }
  const double inside = y < R ? 1.0 : y == R ? 0.5 : 0.0;
  const double gap = (R - y) * (R - y), across = R * R - y * y;
  auto rim = [&](double psi) {
    const double half = std::sin(psi / 2);
    const double rho2 = gap + 4 * R * y * half * half;
    const double weight = 0.5 + (across == 0 ? 0.0 : 0.5 * across / rho2);
    const double zeta = std::sqrt(rho2 + z * z);
    const double v = oneDimensional(q, zeta, t);
    return weight * (q == Quantity::gradient ? (zeta > 0 ? z / zeta : 0.0) * v : v);
  };
  // The weight's peak about ψ = 0, of width |R - y|/sqrt(R·y), when the
  // point lies near the rim.
  std::vector<Piece> pieces;
  double from = 0;
  const double width = std::abs(R - y) / std::sqrt(R * y);
  for (double c = width; c > 0 && c < kPi / 2; c *= 4) {
    pieces.push_back({from, c, 0});
    from = c;
  }
  pieces.push_back({from, kPi, 0});
  const double total = integrate(pieces, [&](int, double psi) { return rim(psi); }, kTolerance / 10);
  return (inside == 0 ? 0.0 : inside * oneDimensional(q, z, t)) - total / kPi;
}

double SpotField::Impl::historyIntegral(Quantity q, double t) const {
  const PowerHistory& h = *beam.history;
  const double since = t - shift;  // time since the history's start
  const auto& segments = h.segments();
  // Each segment's ages τ, in u = sqrt(τ).
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& g = segments[i];
    if (g.start >= since) break;
    if (q == Quantity::rate ? g.slope() == 0 : g.from == 0 && g.to == 0) continue;
    cut(pieces, std::sqrt(since - std::min(g.end, since)), std::sqrt(since - g.start), static_cast<int>(i));
  }
  double total = 0;
  if (!pieces.empty()) {
    total = scale * integrate(pieces, [&](int i, double u) {
      const Segment& g = segments[static_cast<std::size_t>(i)];
      if (q == Quantity::rate) return g.slope() * lateral(u * u) * depthFactor(u);
      // The fraction at the source time since - u².
      const double fraction = g.from + g.slope() * ((since - g.start) - u * u);
      return fraction * lateral(u * u) * (q == Quantity::rise ? depthFactor(u) : gradientFactor(u));
    });
  }
  if (q == Quantity::rate) {
    // The steps of the history: each releases its jump of power at once.
    for (const auto& step : h.steps()) {
      if (step.seconds >= since) break;
      const double tau = since - step.seconds;
      total += a * qc / k * step.jump * lateral(tau) * kernel(tau);
    }
  }
  return total;
}

double SpotField::Impl::movingMinimumExponent(double t) const {
  // The bound's exponent is (v·τ - B)²/(4·alpha·τ + spread) once the point
  // lies ahead of the spot's reach by v·τ - B, B = v·t + reach.
  const double v = beam.speed;
  const double B = v * t + reach;
  if (B >= 0) return 0;
  double tau = -B / v - (alpha > 0 ? spread / (2 * alpha) : std::numeric_limits<double>::infinity());
  if (!(tau > 0)) tau = 0;
  const double d = v * tau - B;
  return d * d / (4 * alpha * tau + spread);
}

std::pair<double, double> SpotField::Impl::cutoffs(double t) const {
  const double v = beam.speed;
  const double G = movingMinimumExponent(t) + kCut;
  const double B = v * t + reach;
  // The larger root of (v·τ - B)² = G·(4·alpha·τ + spread).
  auto largerRoot = [&](double b) {
    const double p = 2 * v * b + 4 * alpha * G;
    const double disc = std::max(0.0, p * p - 4 * v * v * (b * b - G * spread));
    return (p + std::sqrt(disc)) / (2 * v * v);
  };
  const double high = largerRoot(B);
  // Behind the spot's reach the same bound holds for the recent past.
  double low = 0;
  const double behind = v * t - reach;
  if (behind > 0) {
    const double product = behind * behind - G * spread;
    if (product > 0) low = product / (v * v * largerRoot(behind));
  }
  return {low, high};
}

double SpotField::Impl::movingIntegral(Quantity q, double t) const {
  const auto [low, high] = cutoffs(t);
  // The moments the spot's edges and centre lay above the point.
  std::vector<double> taus = {low, high};
  const double v = beam.speed;
  double edge = 0;
  if (kind == Kind::scanningSpot) {
    if (beam.spot.shape == SpotShape::disc && y < R) edge = std::sqrt((R - y) * (R + y));
    if (beam.spot.shape == SpotShape::rectangle) edge = halfLength;
  }
  for (const double x : {-edge, 0.0, edge}) {
    const double tau = t + x / v;
    if (tau > low && tau < high) taus.push_back(tau);
  }
  std::sort(taus.begin(), taus.end());
  taus.erase(std::unique(taus.begin(), taus.end()), taus.end());
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < taus.size(); ++i) cut(pieces, std::sqrt(taus[i]), std::sqrt(taus[i + 1]), 0);
  return scale * integrate(pieces, [&](int, double u) {
    switch (q) {
      case Quantity::rise: return moving(t, u * u) * depthFactor(u);
      case Quantity::rate: return movingRate(t, u * u) * depthFactor(u);
      case Quantity::gradient: return moving(t, u * u) * gradientFactor(u);
    }
    return 0.0;
  });
}

double SpotField::Impl::value(Quantity q, double t) const {
  if (q == Quantity::gradient && z == 0) return -qc * surfaceFraction(t) / k;
  if (closedDisc) return discValue(q, t);
  if (closedUniform) return oneDimensional(q, z, t - shift);
  switch (kind) {
    case Kind::stationarySpot:
    case Kind::uniformHistory: return historyIntegral(q, t);
    case Kind::scanningSpot:
    case Kind::gaussianPass: return movingIntegral(q, t);
  }
  return 0;
}

namespace {

// ln(1/precision) and a margin: the bound's exponent at which a scanned
// point's rise ahead of the spot is below the precision of its peak.
const double kAheadExponent = std::log(1 / kSpotPrecision) + 5;

}  // namespace

void SpotField::Impl::setScales() {
  const double root = 2 * std::sqrt(a);
  std::vector<double> lengths = {z};
  switch (beam.spot.shape) {
    case SpotShape::disc: lengths.insert(lengths.end(), {R, std::abs(R - y), R + y}); break;
    case SpotShape::gaussian: lengths.insert(lengths.end(), {w / std::sqrt(2.0), y * std::sqrt(2.0)}); break;
    case SpotShape::rectangle:
      lengths.insert(lengths.end(), {halfWidth, halfLength, std::abs(halfWidth - y), halfWidth + y});
      break;
  }
  if (kind == Kind::uniformHistory || kind == Kind::gaussianPass) lengths.resize(1);
  for (const double d : lengths)
    if (d > 0) scales.push_back(d / root);
  if (beam.isScanning()) scales.push_back(root / beam.speed);
  std::sort(scales.begin(), scales.end());
  // Scales within a factor 2 of each other make one.
  std::vector<double> kept;
  for (const double c : scales)
    if (kept.empty() || c > 2 * kept.back()) kept.push_back(c);
  scales = std::move(kept);
}

void SpotField::Impl::setTimes() {
  const double v = beam.speed;
  switch (kind) {
    case Kind::stationarySpot:
    case Kind::uniformHistory: {
      const PowerHistory& h = *beam.history;
      for (double t : h.times()) breaks.push_back(t + shift);
      firstTime = shift;
      // After the history ends every source released only relaxes once the
      // time since it exceeds the time of the largest kernel value: z²/(2a)
      // for the uniform surface (and any spot whose lateral factor falls
      // with τ, as on the axis or inside a rectangle's width), d²/(6a) for a
      // point source at distance d, so the farthest point of a uniform spot
      // bounds it, and (z² + y²)/(2a) for the Gaussian.
      double wait = z * z / (2 * a);
      if (kind == Kind::stationarySpot) {
        switch (beam.spot.shape) {
          case SpotShape::disc: {
            const double far = (z * z + (y + R) * (y + R)) / (6 * a);
            wait = y == 0 ? std::min(wait, far) : far;
            break;
          }
          case SpotShape::gaussian: wait = (z * z + y * y) / (2 * a); break;
          case SpotShape::rectangle: {
            const double d2 = (y + halfWidth) * (y + halfWidth) + halfLength * halfLength;
            const double far = (z * z + d2) / (6 * a);
            wait = y <= halfWidth ? std::min(wait, far) : far;
            break;
          }
        }
      }
      lastTime = shift + h.duration() + wait;
      break;
    }
    case Kind::scanningSpot:
    case Kind::gaussianPass: {
      if (kind == Kind::scanningSpot) {
        double edge = -1;
        if (beam.spot.shape == SpotShape::disc && y < R) edge = std::sqrt((R - y) * (R + y));
        if (beam.spot.shape == SpotShape::rectangle && y <= halfWidth) edge = halfLength;
        if (edge >= 0) breaks = {-edge / v, edge / v};
      }
      // The first time: where the bound's exponent ahead of the spot
      // reaches kAheadExponent (halving on v·t).
      double lo = -1, hi = 0;
      while (movingMinimumExponent(lo / v) < kAheadExponent) lo *= 2;
      for (int i = 0; i < 200 && hi - lo > 1e-12 * std::abs(lo); ++i) {
        const double mid = 0.5 * (lo + hi);
        (movingMinimumExponent(mid / v) < kAheadExponent ? hi : lo) = mid;
      }
      firstTime = lo / v;
      // The last: the spot's reach past the point, then the time heat takes
      // to spread across its half-width and down to the depth, generously.
      const double across = y + (beam.spot.shape == SpotShape::rectangle ? halfWidth
                                 : beam.spot.shape == SpotShape::disc    ? R
                                                                         : w);
      const double pass = kind == Kind::gaussianPass ? 0 : across * across;
      const double reachPast = reach + (spread > 0 ? std::sqrt(spread * kAheadExponent) : 0);
      lastTime = reachPast / v + (z * z + pass) / a;
      break;
    }
  }
}

namespace {

std::shared_ptr<SpotField::Impl> makeImpl(SpotField::Impl::Kind kind, const Beam& beam, double a, double k,
                                          double z) {
  if (beam.check()) throw std::invalid_argument("SpotField: a beam that fails Beam::check()");
  if (!(a > 0 && k > 0 && std::isfinite(a) && std::isfinite(k)))
    throw std::invalid_argument("the diffusivity and the conductivity must be positive");
  if (!(z >= 0 && std::isfinite(z))) throw std::invalid_argument("the depth must be at least 0");
  auto p = std::make_shared<SpotField::Impl>();
  p->kind = kind;
  p->beam = beam;
  p->a = a;
  p->k = k;
  p->z = z;
  p->qc = beam.centreDensity();
  p->scale = 2 * p->qc * std::sqrt(a) / (kSqrtPi * k);
  p->R = beam.spot.diameter / 2;
  p->w = beam.spot.diameter / 2;
  p->halfWidth = beam.spot.width / 2;
  p->halfLength = beam.spot.length / 2;
  p->y = beam.offset;
  p->alpha = a;
  switch (beam.spot.shape) {
    case SpotShape::disc: p->reach = p->R; break;
    case SpotShape::rectangle: p->reach = p->halfLength; break;
    case SpotShape::gaussian: p->spread = p->w * p->w / 2; break;
  }
  return p;
}

class UniformSurfaceField final : public PointField {
 public:
  explicit UniformSurfaceField(std::shared_ptr<SpotField::Impl> impl) : impl_(std::move(impl)) {
    impl_->setTimes();
    impl_->setScales();
    if (impl_->kind == SpotField::Impl::Kind::uniformHistory) {
      const auto& segments = impl_->beam.history->segments();
      impl_->closedUniform =
          std::all_of(segments.begin(), segments.end(), [](const Segment& g) { return g.from == g.to; });
    }
  }
  double rise(double t) const override { return impl_->value(Quantity::rise, t); }
  double rate(double t) const override { return impl_->value(Quantity::rate, t); }
  double gradient(double t) const override { return impl_->value(Quantity::gradient, t); }
  std::vector<double> breakpoints() const override { return impl_->breaks; }
  double first() const override { return impl_->firstTime; }
  double last() const override { return impl_->lastTime; }
  double precision() const override { return kSpotPrecision; }

 private:
  std::shared_ptr<SpotField::Impl> impl_;
};

}  // namespace

SpotField::SpotField(const Beam& beam, double diffusivity, double conductivity, double depth) {
  auto p = makeImpl(beam.isScanning() ? Impl::Kind::scanningSpot : Impl::Kind::stationarySpot, beam,
                    diffusivity, conductivity, depth);
  p->setTimes();
  p->setScales();
  if (!beam.isScanning() && beam.spot.shape == SpotShape::disc) {
    const auto& segments = beam.history->segments();
    p->closedDisc = std::all_of(segments.begin(), segments.end(), [](const Segment& g) { return g.from == g.to; });
  }
  impl_ = std::move(p);
}

SpotField::~SpotField() = default;
SpotField::SpotField(const SpotField&) = default;
SpotField& SpotField::operator=(const SpotField&) = default;

double SpotField::rise(double t) const { return impl_->value(Quantity::rise, t); }
double SpotField::rate(double t) const { return impl_->value(Quantity::rate, t); }
double SpotField::gradient(double t) const { return impl_->value(Quantity::gradient, t); }
std::vector<double> SpotField::breakpoints() const { return impl_->breaks; }
double SpotField::first() const { return impl_->firstTime; }
double SpotField::last() const { return impl_->lastTime; }
const Beam& SpotField::beam() const { return impl_->beam; }
double SpotField::depth() const { return impl_->z; }

std::unique_ptr<PointField> oneDimensionalEquivalent(const Beam& beam, double diffusivity, double conductivity,
                                                     double depth) {
  using Kind = SpotField::Impl::Kind;
  if (!beam.isScanning())
    return std::make_unique<UniformSurfaceField>(makeImpl(Kind::uniformHistory, beam, diffusivity, conductivity, depth));
  // The centre line of a scanned spot.
  Beam line = beam;
  line.offset = 0;
  if (beam.spot.shape == SpotShape::gaussian) {
    auto p = makeImpl(Kind::gaussianPass, line, diffusivity, conductivity, depth);
    p->alpha = 0;
    return std::make_unique<UniformSurfaceField>(std::move(p));
  }
  const double dwell = beam.dwell();
  line.history = PowerHistory::rectangle(dwell);
  auto p = makeImpl(Kind::uniformHistory, line, diffusivity, conductivity, depth);
  p->shift = -dwell / 2;
  return std::make_unique<UniformSurfaceField>(std::move(p));
}

}  // namespace ph::physics
