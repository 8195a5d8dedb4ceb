#include "physics/spot_field.h"

#include <algorithm>
#include <array>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "physics/depth_kernel.h"
#include "physics/history_field.h"

namespace ph::physics {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSqrtPi = 1.7724538509055160273;

// The tolerance of every quadrature, against the integral of the
// integrand's magnitude over the whole range. The Gauss-Kronrod error
// estimate is the difference of the Kronrod and the Gauss rule, which
// overstates the Kronrod rule's error by orders of magnitude, so this
// leaves kSpotPrecision a wide margin.
constexpr double kTolerance = 1e-10;
constexpr double kSlopeTolerance = 1e-8;
// Where the integrand of a scanned spot is cut off: e^-50 below its bound's
// largest value, far under the precision even where the bound is loose.
constexpr double kCut = 50;
// The image pairs a plate's disc on its axis sums at most in closed form
// (beyond, a quadrature over time with the plate's kernel costs less).
constexpr int kMostImagePairs = 12;

// The five parts of a sample as one vector, so that a quadrature shares
// the spot's factors between them.
using Parts = std::array<double, 5>;  // rise, rate, gradient, rateSlope, gradientRate
enum Part { kRise, kRate, kGradient, kRateSlope, kGradientRate };

Parts& operator+=(Parts& a, const Parts& b) {
  for (std::size_t c = 0; c < a.size(); ++c) a[c] += b[c];
  return a;
}
Parts& operator*=(Parts& a, double f) {
  for (double& v : a) v *= f;
  return a;
}
Parts partsOf(const PointSample& s) { return {s.rise, s.rate, s.gradient, s.rateSlope, s.gradientRate}; }

// Gauss-Kronrod of kPoints points (Boost's nodes and weights) on the five
// parts; of 15, 21, 31, 41 and 61 points, 31 takes the searches of a
// scanned spot the least time (half of 15's).
constexpr unsigned kPoints = 31;
using Kronrod = boost::math::quadrature::gauss_kronrod<double, kPoints>;
using GaussHalf = boost::math::quadrature::gauss<double, (kPoints - 1) / 2>;

struct Piece {
  double a = 0, b = 0;
  int part = 0;  // which integrand
};

// The error estimate is QUADPACK's: the Kronrod-Gauss difference d taken
// against the integrand's mean deviation I' over the piece as
// I'·min(1, (200·d/I')^1.5), which follows the Kronrod rule's own error
// as the rule converges, where d alone would follow the Gauss rule's.
template <class F>
Parts rule(const F& f, int part, double a, double b, Parts& error, Parts& l1) {
  const auto& x = Kronrod::abscissa();
  const auto& wk = Kronrod::weights();
  const auto& wg = GaussHalf::weights();
  const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
  constexpr std::size_t n = (kPoints + 1) / 2;  // Kronrod::abscissa().size()
  // The Gauss nodes: every other Kronrod node, the centre among them when
  // the Gauss rule's order is odd.
  constexpr bool centreIsGauss = ((kPoints - 1) / 2) % 2 == 1;
  std::array<Parts, n> plus, minus;  // (minus[0] unused)
  plus[0] = f(part, mid);
  for (std::size_t i = 1; i < n; ++i) {
    plus[i] = f(part, mid + half * x[i]);
    minus[i] = f(part, mid - half * x[i]);
  }
  // The parts innermost, each part's sums in the nodes' order: the five
  // parts' sums go side by side in vector registers.
  constexpr std::size_t np = std::tuple_size_v<Parts>;
  Parts kc{}, gc{}, lc{}, deviation{};
  for (std::size_t c = 0; c < np; ++c) {
    kc[c] = plus[0][c] * wk[0];
    gc[c] = centreIsGauss ? plus[0][c] * wg[0] : 0.0;
    lc[c] = std::abs(plus[0][c]) * wk[0];
  }
  for (std::size_t i = 1; i < n; ++i) {
    const bool gauss = centreIsGauss ? i % 2 == 0 : i % 2 == 1;
    for (std::size_t c = 0; c < np; ++c) {
      const double sum = plus[i][c] + minus[i][c];
      kc[c] += sum * wk[i];
      lc[c] += (std::abs(plus[i][c]) + std::abs(minus[i][c])) * wk[i];
      if (gauss) gc[c] += sum * wg[i / 2];
    }
  }
  Parts mean{};
  for (std::size_t c = 0; c < np; ++c) {
    mean[c] = 0.5 * kc[c];  // over [-1, 1]
    deviation[c] = std::abs(plus[0][c] - mean[c]) * wk[0];
  }
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t c = 0; c < np; ++c)
      deviation[c] += (std::abs(plus[i][c] - mean[c]) + std::abs(minus[i][c] - mean[c])) * wk[i];
  Parts k{};
  for (std::size_t c = 0; c < np; ++c) {
    k[c] = kc[c] * half;
    l1[c] = lc[c] * half;
    const double difference = std::abs(kc[c] - gc[c]) * half;
    const double dev = deviation[c] * half;
    const double ratio = dev > 0 && difference > 0 ? std::min(1.0, 200 * difference / dev) : 0.0;
    error[c] = dev > 0 && difference > 0 ? dev * (ratio * std::sqrt(ratio)) : difference;
    // Below the rounding of the sum no estimate means anything.
    error[c] = std::max(error[c], 50 * std::numeric_limits<double>::epsilon() * l1[c]);
  }
  return k;
}

// The sum of f(part, u) over the pieces, each part to `tolerance` of the
// integral of its magnitude over all of them together: a piece where the
// integrand is negligible is not refined for its own sake. The piece whose
// error weighs most against that allowance is halved first; at most
// kMaxRules rules in all, so that a point where a part of the field is
// unbounded (the surface's rate as a uniform spot's edge passes above it)
// costs no more than a bounded effort.
constexpr int kMaxRules = 400;

template <class F>
Parts integrate(const std::vector<Piece>& pieces, const F& f, double tolerance = kTolerance) {
  struct Done {
    Piece piece;
    Parts value, error;
  };
  std::vector<Done> done;
  done.reserve(pieces.size() + 64);
  Parts magnitude{}, errors{};
  for (const Piece& p : pieces) {
    Parts l1{}, error{};
    const Parts v = rule(f, p.part, p.a, p.b, error, l1);
    done.push_back({p, v, error});
    magnitude += l1;
    errors += error;
  }
  Parts allowed = magnitude;
  allowed *= tolerance;
  // The slopes only steer the searches' steps and place the extremes of
  // the rate and the gradient, whose moments need 1e-6 (their values,
  // taken where the slope vanishes, keep the full precision).
  allowed[kRateSlope] *= kSlopeTolerance / kTolerance;
  allowed[kGradientRate] *= kSlopeTolerance / kTolerance;
  const auto weight = [&](const Parts& error) {
    double w = 0;
    for (std::size_t c = 0; c < error.size(); ++c)
      if (error[c] > 0) w = std::max(w, allowed[c] > 0 ? error[c] / allowed[c] : std::numeric_limits<double>::infinity());
    return w;
  };
  const auto worst = [&](const Done& x, const Done& y) { return weight(x.error) < weight(y.error); };
  std::make_heap(done.begin(), done.end(), worst);
  for (int rules = static_cast<int>(pieces.size()); rules < kMaxRules && !done.empty() && weight(errors) > 1;
       rules += 2) {
    std::pop_heap(done.begin(), done.end(), worst);
    const Done top = done.back();
    done.pop_back();
    const double m = 0.5 * (top.piece.a + top.piece.b);
    if (!(m > top.piece.a && m < top.piece.b)) {  // no room left to halve it
      done.push_back(top);
      std::push_heap(done.begin(), done.end(), worst);
      break;
    }
    for (std::size_t c = 0; c < errors.size(); ++c) errors[c] -= top.error[c];
    for (const auto& [a, b] : {std::pair{top.piece.a, m}, std::pair{m, top.piece.b}}) {
      Parts l1{}, error{};
      const Parts v = rule(f, top.piece.part, a, b, error, l1);
      errors += error;
      done.push_back({{a, b, top.piece.part}, v, error});
      std::push_heap(done.begin(), done.end(), worst);
    }
  }
  Parts total{};
  for (const Done& d : done) total += d.value;
  return total;
}

// The exponential integral E1(x), x > 0, to 1e-13 (1e-15 up to x of 1 and
// beyond 4): its series up to 4, a continued fraction (modified Lentz)
// beyond, which takes 30 steps at 4 and 53 at 2; the scanned disc's strips
// spend most of their time here. The series, E1 = -γ - ln x + Ein(x),
//   Ein(x) = Σ_{k >= 1} (-1)^(k+1) x^k/(k·k!),
// is summed by Horner's rule on its first 34 coefficients (the 35th term
// is below 1e-19 at x = 4): no division in the loop. Its terms reach 3.6
// at x = 4, where E1 is 3.8e-3: their rounding is what it loses there.
constexpr int kEinTerms = 34;
const std::array<double, kEinTerms + 1> kEin = [] {
  std::array<double, kEinTerms + 1> c{};
  double factorial = 1;
  for (int k = 1; k <= kEinTerms; ++k) {
    factorial *= k;
    c[static_cast<std::size_t>(k)] = (k % 2 == 1 ? 1.0 : -1.0) / (k * factorial);
  }
  return c;
}();

double expintE1(double x) {
  if (x <= 4) {
    constexpr double kEuler = 0.57721566490153286061;
    double ein = kEin[kEinTerms];
    for (int k = kEinTerms - 1; k >= 1; --k) ein = ein * x + kEin[static_cast<std::size_t>(k)];
    return -kEuler - std::log(x) + ein * x;
  }
  constexpr double kTiny = 1e-300;
  double b = x + 1, c = 1 / kTiny, d = 1 / b, h = d;
  for (int i = 1; i <= 200; ++i) {
    const double an = -static_cast<double>(i) * i;
    b += 2;
    d = 1 / (an * d + b);
    c = b + an / c;
    const double del = c * d;
    h *= del;
    if (std::abs(del - 1) < 1e-16) break;
  }
  return h * std::exp(-x);
}

// The part of a one-dimensional Gaussian of variance s/2 centred at d that
// lies within ±h, with nothing cancelled when it is small, and its
// derivative in s.
double bandWithRoot(double d, double h, double root) {
  d = std::abs(d);
  if (d == 0) return std::erf(h / root);
  if (d <= h) return 0.5 * (std::erf((h + d) / root) + std::erf((h - d) / root));
  return 0.5 * (std::erfc((d - h) / root) - std::erfc((d + h) / root));
}
double band(double d, double h, double s) { return bandWithRoot(d, h, std::sqrt(s)); }
double bandSpreading(double d, double h, double s) {
  const double p = h + d, m = h - d;
  return -(p * std::exp(-p * p / s) + m * std::exp(-m * m / s)) / (2 * kSqrtPi * s * std::sqrt(s));
}

double gaussianFactor(double r2, double w2, double s) {
  const double spread = w2 + 2 * s;
  return w2 / spread * std::exp(-2 * r2 / spread);
}

// The history's fraction just before t, as the surface sees it until the
// step at t has acted; at its start, the fraction after. The same for its
// slope.
double fractionUntil(const PowerHistory& h, double t) {
  const auto& p = h.points();
  if (p.empty() || t <= p.front().seconds) return h.at(t);
  for (const auto& point : p)
    if (point.seconds == t) return point.fraction;
  return h.at(t);
}
double slopeUntil(const PowerHistory& h, double t) {
  for (const Segment& g : h.segments())
    if (g.start < t && t <= g.end) return g.slope();
  return 0;
}

// The 1-D field of a history at a moment, just before a step at a
// breakpoint, as the spot's fields are.
Parts historyAt(const HistoryField& f, double t) {
  if (!(t > 0)) return {};
  Instant at = f.instant(t);
  if (at.offset == 0 && at.index > 0) at = {at.index - 1, f.length(at.index - 1)};
  return partsOf(f.at(at));
}

}  // namespace

struct SpotField::Impl {
  enum class Kind {
    stationarySpot,  // a spot with a power history
    scanningSpot,    // a spot moving along x for ever
    gaussianPass,    // the infinite surface with the density a Gaussian spot's centre line sees
  };
  Kind kind = Kind::stationarySpot;
  Beam beam;
  double a = 0, k = 0, z = 0;
  double L = 0;  // a plate's thickness, m; 0: the half-space
  std::optional<DepthKernel> plate;  // the plate's 1-D kernel at z
  // cos and sin of π·(the depth from the nearer face)/L, the cosine
  // series' first angle (the cosine's sign taken for the back face).
  double faceCos = 1, faceSin = 0;
  double qc = 0;     // the centre's power density at full power, W/m²
  double scale = 0;  // 2·qc·sqrt(a/π)/k: the rise per unit integral in u = sqrt(τ)
  double R = 0, w = 0, halfWidth = 0, halfLength = 0, y = 0;
  // The extent along x beyond which a scanned spot's density is 0, and the
  // width its Gaussian bound adds (m²); see cutoffs().
  double reach = 0, spread = 0;
  double alpha = 0;  // the lateral spreading's diffusivity: 0 for the 1-D pass
  double firstTime = 0, lastTime = 0;
  std::vector<double> breaks;
  // The u = sqrt(τ) about which an integrand changes its shape: the
  // depth's z/(2√a), the spot's sizes and distances over 2√a, for a scanned
  // spot the time 2√a/v it takes to move by its own diffusion length.
  std::vector<double> scales;
  // The kinks of the history: where its slope changes, and by how much.
  std::vector<std::pair<double, double>> kinks;
  // A stationary disc: the 1-D fields of its history at z and, on the
  // axis of the half-space, at sqrt(z² + R²).
  std::shared_ptr<const HistoryField> near, far;

  Parts value(double t) const;

  // The stationary spot's lateral factor, its τ derivative.
  double lateral(double tau) const;
  double lateralRate(double tau) const;
  // A scanned spot's lateral factor and its first two t derivatives.
  std::array<double, 3> moving(double t, double tau) const;

  double depthFactor(double u) const {
    return z == 0 ? 1.0 : u == 0 ? 0.0 : std::exp(-z * z / (4 * a * u * u));
  }
  double gradientFactor(double u) const {  // d depthFactor / dz, 1/m
    return u == 0 ? 0.0 : -z / (2 * a * u * u) * depthFactor(u);
  }
  double kernel(double tau) const {  // exp(-z²/(4aτ))/sqrt(π·a·τ), 1/m
    return std::exp(-z * z / (4 * a * tau)) / std::sqrt(kPi * a * tau);
  }
  bool onPlate() const { return L > 0; }
  // z²/(4a·u²), the depth factor's exponent on the half-space.
  double depthExponent(double u) const {
    return z == 0 ? 0.0 : u == 0 ? std::numeric_limits<double>::infinity() : z * z / (4 * a * u * u);
  }
  // A stationary spot's lateral factor times the depth's factor and times
  // its z derivative, at τ = u²; a Gaussian's on the half-space with its
  // two exponentials as one.
  std::pair<double, double> lateralTimesDepth(double u) const {
    if (beam.spot.shape == SpotShape::gaussian && !onPlate()) {
      const double spreadNow = w * w + 8 * a * u * u;
      const double ld = w * w / spreadNow * std::exp(-2 * y * y / spreadNow - depthExponent(u));
      return {ld, u == 0 ? 0.0 : -z / (2 * a * u * u) * ld};
    }
    const double lat = lateral(u * u);
    const auto [dep, grad] = factors(u);
    return {lat * dep, lat * grad};
  }
  // The depth's factor and its z derivative at u: on the half-space
  // depthFactor and gradientFactor, on a plate their sums over the images.
  std::pair<double, double> factors(double u) const;
  // The plate's kernel (the image sum of kernel()), its τ and z derivatives.
  std::array<double, 3> plateKernel(double tau) const;
  // On a plate, the part of a stationary disc's lateral factor that its
  // rim takes away, and its τ derivative: 1 - (the disc's lateral factor)
  // under the disc, -(it) outside.
  std::array<double, 2> rimLateral(double tau) const;
  // The same at distance rho from the axis (outside = rho - R) and
  // spreading s = 4aτ: the value and its s derivative.
  // (bessel, when given, takes e^-x·I_0(x) and e^-x·I_1(x) at x = 2ρR/s
  // where they were needed.)
  std::array<double, 2> rimAt(double rho, double outside, double s,
                              std::optional<std::array<double, 2>>* bessel = nullptr) const;
  // A scanned disc's lateral factor and its first two t derivatives.
  std::array<double, 3> movingDisc(double t, double tau) const;

  void cut(std::vector<Piece>& out, double u0, double u1, int part) const;
  Parts oneDimensional(double d, double t) const;
  Parts discValue(double t) const;
  Parts historyIntegral(double t) const;
  // A plate's disc on its axis: the rim's part by its images.
  Parts rimImages(double t) const;
  Parts movingIntegral(double t) const;
  Parts movingStrips(double t) const;
  // The source times τ (s) outside which a moving integrand is below e^-kCut of its bound's largest value.
  std::pair<double, double> cutoffs(double t) const;
  double movingMinimumExponent(double t) const;

  void setTimes();
  void setScales();
};

double SpotField::Impl::lateral(double tau) const {
  const double s = 4 * a * tau;
  switch (beam.spot.shape) {
    case SpotShape::disc: return rimLateral(tau)[0];  // (on a plate; the half-space's takes its own ways)
    case SpotShape::gaussian: return gaussianFactor(y * y, w * w, s);
    case SpotShape::rectangle: return band(y, halfWidth, s) * band(0, halfLength, s);
  }
  return 0;
}

double SpotField::Impl::lateralRate(double tau) const {
  const double s = 4 * a * tau;
  switch (beam.spot.shape) {
    case SpotShape::disc: return rimLateral(tau)[1];  // (on a plate)
    case SpotShape::gaussian: {
      const double spreadNow = w * w + 2 * s;
      return gaussianFactor(y * y, w * w, s) * (-8 * a / spreadNow + 16 * a * y * y / (spreadNow * spreadNow));
    }
    case SpotShape::rectangle:
      return 4 * a *
             (bandSpreading(y, halfWidth, s) * band(0, halfLength, s) +
              band(y, halfWidth, s) * bandSpreading(0, halfLength, s));
  }
  return 0;
}

std::array<double, 3> SpotField::Impl::moving(double t, double tau) const {
  const double v = beam.speed;
  if (kind == Kind::gaussianPass) {
    const double x = v * (t - tau), w2 = w * w;
    const double m = std::exp(-2 * (x * x + y * y) / w2);
    return {m, -4 * v * x / w2 * m, v * v * (16 * x * x / (w2 * w2) - 4 / w2) * m};
  }
  const double s = 4 * a * tau;
  const double x = v * (tau - t);  // dx/dt = -v
  switch (beam.spot.shape) {
    case SpotShape::disc: return movingDisc(t, tau);  // (on a plate; the half-space's by its strips)
    case SpotShape::gaussian: {
      const double spreadNow = w * w + 2 * s;
      const double m = gaussianFactor(x * x + y * y, w * w, s);
      return {m, 4 * v * x / spreadNow * m,
              v * v * (16 * x * x / (spreadNow * spreadNow) - 4 / spreadNow) * m};
    }
    case SpotShape::rectangle: {
      const double rootS = std::sqrt(s);
      const double across = bandWithRoot(y, halfWidth, rootS);
      const double p = halfLength + x, m = halfLength - x;
      const double ep = std::exp(-p * p / s), em = std::exp(-m * m / s), root = kSqrtPi * rootS;
      return {across * bandWithRoot(x, halfLength, rootS), -v * across * (ep - em) / root,
              -2 * v * v * across * (p * ep + m * em) / (s * root)};
    }
  }
  return {0, 0, 0};
}

std::pair<double, double> SpotField::Impl::factors(double u) const {
  if (!onPlate()) {
    // (One exponential: the call's errno keeps the compiler from sharing two.)
    const double dep = depthFactor(u);
    return {dep, u == 0 ? 0.0 : -z / (2 * a * u * u) * dep};
  }
  if (u == 0) return {z == 0 ? 1.0 : 0.0, 0.0};
  // Σ exp(-d²/s) over the images d = z + 2nL, n over all integers, and its
  // z derivative: while a·τ/L² < 1/π the images (past the first few
  // below e^-37 of the direct one), beyond it Poisson's sum of the same,
  //   sqrt(π·a·τ)/L·[1 + 2 Σ cos(mπz/L)·exp(-m²π²a·τ/L²)],
  // to a mode e^-37 below the first (1e-16: the rounding of the sum); both take
  // at most about four terms.
  // The derivative vanishes on both faces, and near either its images
  // cancel in pairs about that face: each pair is summed in a form that
  // keeps the digits of its small remainder (the plate's gradient would
  // otherwise carry the rounding of its largest terms, which an adaptive
  // quadrature chases in vain).
  const double s = 4 * a * u * u, F = a * u * u / (L * L);
  const bool nearBack = 2 * z > L;
  const double offFace = nearBack ? L - z : z;  // from the nearer face
  if (F < 1 / kPi) {
    const double direct = z * z / s;
    double dep = 0, grad = 0;
    if (!nearBack) {
      // The direct image, then the pairs at 2nL ± z.
      dep = std::exp(-direct);
      grad = -2 * z / s * dep;
    }
    for (int n = nearBack ? 0 : 1;; ++n) {
      // The pair at D ± offFace, D = (2n + 1)L about the back face, 2nL
      // about the front.
      const double D = nearBack ? (2 * n + 1) * L : 2 * n * L;
      const double closer = D - offFace;
      if (closer * closer / s - direct > 37) break;
      const double eClose = std::exp(-closer * closer / s), y = 4 * D * offFace / s;
      const double ratioLess1 = std::expm1(-y), eRatio = 1 + ratioLess1;  // exp(-farther²/s) = eClose·eRatio
      dep += eClose * (1 + eRatio);
      // (closer·e(closer) - farther·e(farther)), without cancellation
      const double pair = eClose * (-D * ratioLess1 - offFace * (1 + eRatio));
      grad += (nearBack ? -2.0 : 2.0) / s * pair;
    }
    return {dep, grad};
  }
  // sin and cos of mπz/L from those of the nearer face's angle, which keep
  // the sine's digits there.
  const double c1 = faceCos, s1 = faceSin;
  const double q = std::exp(-kPi * kPi * F);
  double e = q, factor = q * q * q, c = c1, sn = s1, sumC = 0, sumS = 0;
  for (int m = 1; m <= 64 && e > 0 && (double(m) * m - 1) * kPi * kPi * F <= 37; ++m) {
    sumC += c * e;
    sumS += m * sn * e;
    e *= factor;
    factor *= q * q;
    const double next = c * c1 - sn * s1;
    sn = sn * c1 + c * s1;
    c = next;
  }
  const double scaleFactor = std::sqrt(kPi * a) * u / L;
  return {scaleFactor * (1 + 2 * sumC), scaleFactor * (-2 * kPi / L * sumS)};
}

std::array<double, 3> SpotField::Impl::plateKernel(double tau) const {
  const DepthResponse r = plate->impulses(tau);
  const double toKernel = k / a;
  return {r.impulse * toKernel, r.impulseRate * toKernel, r.impulseGradient * toKernel};
}

// e^-b·I0(b) and e^-b·I1(b), b >= 0: Boost's below where I overflows,
// the asymptotic series beyond (to rounding from b of 600 on).
// (Boost's double-precision rational forms: its default promotes to long
// double, several times the cost for digits the rim's sums do not keep.)
std::array<double, 2> scaledBesselI(double b) {
  if (b < 600) {
    using namespace boost::math::policies;
    using InDouble = policy<promote_double<false>>;
    const double e = std::exp(-b);
    return {e * boost::math::cyl_bessel_i(0, b, InDouble()), e * boost::math::cyl_bessel_i(1, b, InDouble())};
  }
  std::array<double, 2> r{};
  for (int nu = 0; nu < 2; ++nu) {
    const double mu = 4.0 * nu * nu;
    double term = 1, sum = 1;
    for (int k = 1; k < 12; ++k) {
      term *= -(mu - (2.0 * k - 1) * (2.0 * k - 1)) / (k * 8 * b);
      sum += term;
    }
    r[static_cast<std::size_t>(nu)] = sum / std::sqrt(2 * kPi * b);
  }
  return r;
}

// Σ_{k >= first} r^k·e^-x·I_k(x), 0 <= r <= 1, first 0 or 1: Miller's
// downward recurrence I_(k-1) = I_(k+1) + (2k/x)·I_k from far enough up
// that I_k(x)/I_0(x) is below 1e-18 (k² > 80x where x is large), the sum
// by Horner's rule on the way down, normalised by e^-x·I_0(x). Every term
// is positive: nothing cancels.
// (i0: e^-x·I_0(x), which the caller has.)
double besselSeries(double x, double r, int first, double i0) {
  if (x < 1e-6) {  // I_k(x) = (x/2)^k/k!·(1 + O(x²))
    const double h = x / 2;
    return std::exp(-x) * ((first == 0 ? 1.0 : 0.0) + r * h * (1 + r * h / 2 * (1 + r * h / 3)));
  }
  const int top = 30 + static_cast<int>(std::sqrt(100 * x));
  double above = 0, f = 1e-280, sum = 0;
  const double twoOverX = 2 / x;
  for (int k = top; k >= 1; --k) {
    sum = f + r * sum;  // Σ_{j >= k} r^(j-k)·f_j
    const double below = above + (k * twoOverX) * f;
    above = f;
    f = below;
    if (f > 1e250) {
      f *= 1e-250;
      above *= 1e-250;
      sum *= 1e-250;
    }
  }
  // f is now I_0's multiple, sum Σ_{k >= 1} r^(k-1)·f_k.
  const double total = first == 0 ? f + r * sum : r * sum;
  return total * (i0 / f);
}

// Up to this x = 2ρR/s the series above (some sqrt(100x) steps); beyond,
// where the rim's Gaussian is narrow against the disc, its expansion in
// 1/x (rimAt). The two agree to 2e-14 of the disc's content from x = 100
// on (3e-16 from 300, 4e-11 at 30) at every ρ/R from 0.01 to 5; the series
// would take up to a thousand steps where the expansion takes six terms.
constexpr double kSeriesMost = 100;

// The rim's part of the disc's lateral factor for a point at distance rho
// from the disc's axis: the heat of the disc released at distance ρ
// reaches the point's column as exp(-ρ²/s), and the disc's lateral factor
// is that under the disc less the average of exp(-ρ²/s) over the rim
// weighted by dθ/dψ (see discValue), one quadrature over the rim's angle;
// on the axis every rim point lies at R. With it, the s derivative.
std::array<double, 2> SpotField::Impl::rimAt(double rho, double outside, double s,
                                              std::optional<std::array<double, 2>>* bessel) const {
  if (!(s > 0)) return {0, 0};
  if (rho == 0) {
    const double e = std::exp(-R * R / s);
    return {e, R * R / (s * s) * e};
  }
  // From ρ - R as given, which keeps its digits where ρ nears R.
  const double gap = outside * outside, across = -outside * (R + rho);
  // The rim's part is below e^-(ρ-R)²/s of the disc's content (and of the
  // kernel's mass): past e^-50 nothing of it counts.
  if (gap / s > 50) return {0, 0};
  const double x = 2 * rho * R / s;
  if (x <= kSeriesMost) {
    // By the disc's content under the Gaussian, Marcum's Q function's
    // series: under the disc the rim's part is
    //   e^-(ρ-R)²/s Σ_{k>=0} (ρ/R)^k e^-x I_k(x),
    // outside it minus the same from k = 1 with (R/ρ)^k, on the rim
    // ½e^-x I_0(x); its s derivative in closed form,
    //   (R/s²)·e^-(ρ-R)²/s·(R·e^-x I_0(x) - ρ·e^-x I_1(x)).
    const double decay = std::exp(-gap / s);
    const auto [i0, i1] = scaledBesselI(x);
    if (bessel) *bessel = std::array{i0, i1};
    const double value = outside < 0   ? decay * besselSeries(x, rho / R, 0, i0)
                         : outside > 0 ? -decay * besselSeries(x, R / rho, 1, i0)
                                       : 0.5 * i0;
    return {value, R / (s * s) * decay * (R * i0 - rho * i1)};
  }
  // Where the Gaussian is narrow against the disc (x > kSeriesMost): in
  // v = sin(ψ/2) the rim's part is
  //   (2/π)·e^-(ρ-R)²/s ∫_0^1 [½ + (R² - ρ²)/(8Rρ)/(c² + v²)]·e^(-βv²)/sqrt(1 - v²) dv,
  // β = 2x, c² = (ρ - R)²/(4Rρ): with 1/sqrt(1 - v²) = Σ a_k v^(2k) the
  // terms are the Gaussian's moments G_k = Γ(k + ½)/(2β^(k + ½)) and
  //   J_k = ∫ v^(2k) e^(-βv²)/(c² + v²) dv,  J_0 = π/(2c)·e^(βc²)·erfc(c·sqrt β),
  //   J_(k+1) = G_k - c²·J_k,
  // each β times smaller than the last (the upper limit 1 leaves e^-β out).
  // βc² = (ρ - R)²/s is at most 50 here, so the recurrence's cancellation
  // costs at most two digits a step, against the 1/β of each term's weight.
  // (The J_k are taken times the Lorentzian's weight (R² - ρ²)/(8Rρ),
  // which keeps them finite as ρ nears R: its J_0 is then
  // -sign(ρ - R)·π(R + ρ)/(8·sqrt(Rρ))·e^(βc²)·erfc(c·sqrt β).)
  if (!(x < 1e300)) return {outside < 0 ? 0.5 : outside > 0 ? -0.5 : 0.0, 0.0};
  const double beta = 2 * x, c2 = gap / (4 * R * rho), weight = across / (8 * R * rho);
  const double edge = std::abs(outside) / std::sqrt(s);  // c·sqrt(β)
  double g = std::sqrt(kPi / beta) / 2, ak = 1, A = 0, B = 0;
  double J = outside == 0 ? 0.0
                          : (outside < 0 ? 1.0 : -1.0) * kPi * (R + rho) / (8 * std::sqrt(R * rho)) *
                                std::exp(edge * edge) * std::erfc(edge);
  for (int k = 0; k <= 5; ++k) {
    A += ak * g;
    B += ak * J;
    J = weight * g - c2 * J;
    g *= (k + 0.5) / beta;
    ak *= (2 * k + 1) / (2.0 * (k + 1));
  }
  const double decay = std::exp(-gap / s);
  const auto [i0, i1] = scaledBesselI(x);
  if (bessel) *bessel = std::array{i0, i1};
  const double value = 2 / kPi * decay * (0.5 * A + B);
  return {value, R / (s * s) * decay * (R * i0 - rho * i1)};
}

std::array<double, 2> SpotField::Impl::rimLateral(double tau) const {
  const auto [value, slope] = rimAt(y, y - R, 4 * a * tau);
  return {value, 4 * a * slope};
}

// The disc's lateral factor depends on the point's distance ρ from the
// moving axis alone, ρ² = x² + y²: under the disc less the rim's part. Its
// ρ derivatives are the rim's flux of the lateral kernel in closed form,
//   ∂P/∂ρ = -(2R/s)·exp(-(ρ² + R²)/s)·I1(2ρR/s),
// and ρ moves with t as dρ/dt = -v·x/ρ.
std::array<double, 3> SpotField::Impl::movingDisc(double t, double tau) const {
  const double v = beam.speed, s = 4 * a * tau, x = v * (tau - t);
  if (!(s > 0)) return {0, 0, 0};
  const double rho = std::hypot(x, y);
  // ρ - R = (x² + y² - R²)/(ρ + R), without cancellation near the rim
  const double outside = (x * x + (y - R) * (y + R)) / (rho + R);
  const double inside = outside < 0 ? 1.0 : outside == 0 ? 0.5 : 0.0;
  std::optional<std::array<double, 2>> bessel;
  const double m = inside - rimAt(rho, outside, s, &bessel)[0];
  const double b = 2 * rho * R / s;
  const double decay = outside * outside / s;
  if (decay > 745) return {m, 0, 0};
  if (!bessel) bessel = scaledBesselI(b);
  const auto [i0, i1] = *bessel;
  const double e = std::exp(-decay);
  const double dP = -(2 * R / s) * e * i1;
  // I1(b)/b, finite at b = 0.
  const double i1OverB = b < 1e-8 ? 0.5 * std::exp(-b) : i1 / b;
  const double dP2 = -(2 * R / s) * e * (-(2 * rho / s) * i1 + (2 * R / s) * (i0 - i1OverB));
  // dP/ρ, finite on the axis.
  const double dPOverRho = -(2 * R / s) * e * i1OverB * (2 * R / s);
  const double c = rho > 0 ? x / rho : (x >= 0 ? 1.0 : -1.0);
  return {m, -v * c * dP, dP2 * v * v * c * c + v * v * y * y * dPOverRho / (rho * rho)};
}

void SpotField::Impl::cut(std::vector<Piece>& out, double u0, double u1, int part) const {
  if (!(u1 > u0)) return;
  // Below the depth's scale the integrand falls as exp(-(uz/u)²), and below
  // the smallest of the spot's it turns from one power of u to another:
  // pieces growing fourfold in u from a quarter of the smallest scale leave
  // each smooth on its own length for the adaptive rule, which halves them
  // where they still are not; by a quarter of the depth's scale the
  // integrand is down to e^-16 of its size there.
  const double c0 = scales.empty() ? u1 : scales.front();
  double from = u0;
  for (double c = c0 / 4; c < u1; c *= 4) {
    if (c < 1.4 * from || c * 1.2 > u1) continue;
    out.push_back({from, c, part});
    from = c;
  }
  out.push_back({from, u1, part});
}

Parts SpotField::Impl::oneDimensional(double d, double t) const {
  const DepthKernel kd = DepthKernel::halfSpace(a, k, d);
  Parts sum{};
  for (const Segment& g : beam.history->segments()) {
    if (g.start >= t) break;
    if (g.from == 0 && g.to == 0) continue;
    const double span = g.end - g.start;
    sum += partsOf(t <= g.end ? kd.piece(g.from, g.to, span, t - g.start) : kd.endedPiece(g.from, g.to, span, t - g.end));
  }
  sum *= qc;
  return sum;
}

// The disc's heat released at distance ρ from the point reaches it as the
// 1-D field at the depth sqrt(ρ² + z²), so the disc's field is the 1-D
// field at z (where the point lies under the disc) less the average of the
// 1-D field at the depths of the rim's points, weighted by the angle dθ
// each piece of the rim subtends at the point:
//   dθ/dψ = R(R - y·cos ψ)/ρ² = ½ + ½(R² - y²)/ρ²,
// ψ the angle about the disc's centre. On the axis every point of the rim
// lies at one depth. The gradient's parts take the depth's own slope z/ζ.
Parts SpotField::Impl::discValue(double t) const {
  if (!(t > 0)) return {};
  Parts total = historyAt(*near, t);
  if (onPlate()) {
    // The plate's own 1-D field under the disc, exact, less the rim's part:
    // on the axis, while few images count, the half-space's 1-D fields at
    // the rim's depths sqrt(d² + R²) over the images d = 2nL ± z (closed
    // forms, each image's heat as far as it travels in t); otherwise over
    // time with the plate's kernel.
    total *= y < R ? 1.0 : y == R ? 0.5 : 0.0;
    Parts rim = y == 0 && (2 * kMostImagePairs * L) * (2 * kMostImagePairs * L) > z * z + 46 * 4 * a * t
                    ? rimImages(t)
                    : historyIntegral(t);
    rim *= -1;
    total += rim;
    return total;
  }
  if (y == 0) {
    const double zeta = std::hypot(z, R);
    Parts rim = historyAt(*far, t);
    rim[kGradient] *= z / zeta;
    rim[kGradientRate] *= z / zeta;
    rim *= -1;
    total += rim;
    return total;
  }
  total *= y < R ? 1.0 : y == R ? 0.5 : 0.0;
  const double gap = (R - y) * (R - y), across = R * R - y * y;
  auto rim = [&](int, double psi) {
    const double half = std::sin(psi / 2);
    const double rho2 = gap + 4 * R * y * half * half;
    const double weight = 0.5 + (across == 0 ? 0.0 : 0.5 * across / rho2);
    const double zeta = std::sqrt(rho2 + z * z);
    Parts v = oneDimensional(zeta, t);
    const double depthSlope = zeta > 0 ? z / zeta : 0.0;
    v[kGradient] *= depthSlope;
    v[kGradientRate] *= depthSlope;
    v *= weight;
    return v;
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
  Parts rimPart = integrate(pieces, rim, kTolerance / 10);
  rimPart *= -1 / kPi;
  total += rimPart;
  return total;
}

Parts SpotField::Impl::rimImages(double t) const {
  Parts sum{};
  const auto add = [&](double d, double side) {
    const double zeta = std::hypot(d, R);
    Parts v = oneDimensional(zeta, t);
    v[kGradient] *= side * d / zeta;
    v[kGradientRate] *= side * d / zeta;
    sum += v;
  };
  add(z, 1);
  // An image whose depth's exponent (d² - z²)/(4a·t) exceeds the direct
  // one's by 32 adds below e^-32 (1e-14) of the direct image's field: a
  // tenth of the precision even where the spot's sideways spreading has
  // left the rise at a few percent of the 1-D field under it.
  const double reach = 32 * 4 * a * t;
  for (int n = 1;; ++n) {
    const double back = 2 * n * L - z, front = 2 * n * L + z;
    if (back * back - z * z > reach) break;
    add(back, -1);
    if (front * front - z * z <= reach) add(front, 1);
  }
  // The back face's gradient vanishes (its images cancel in pairs).
  if (z == L) sum[kGradient] = sum[kGradientRate] = 0;
  return sum;
}

Parts SpotField::Impl::historyIntegral(double t) const {
  const PowerHistory& h = *beam.history;
  const double since = t;
  const auto& segments = h.segments();
  // Each segment's ages τ, in u = sqrt(τ).
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& g = segments[i];
    if (g.start >= since) break;
    if (g.from == 0 && g.to == 0) continue;
    cut(pieces, std::sqrt(since - std::min(g.end, since)), std::sqrt(since - g.start), static_cast<int>(i));
  }
  Parts total{};
  if (!pieces.empty()) {
    total = integrate(pieces, [&](int i, double u) {
      const Segment& g = segments[static_cast<std::size_t>(i)];
      const double tau = u * u, slope = g.slope();
      // The fraction at the source time since - τ.
      const double fraction = g.from + slope * ((since - g.start) - tau);
      const auto [ld, lg] = lateralTimesDepth(u);
      return Parts{fraction * ld, slope * ld, fraction * lg, 0.0, slope * lg};
    });
    total *= scale;
  }
  // The steps of the history release their jump of power at once; at its
  // kinks the power's slope changes at once.
  const double unit = a * qc / k;
  for (const auto& step : h.steps()) {
    if (step.seconds >= since) break;
    const double tau = since - step.seconds;
    if (onPlate()) {
      const double lat = lateral(tau), g = unit * step.jump;
      const auto [kz, kzRate, kzGradient] = plateKernel(tau);
      total[kRate] += g * lat * kz;
      total[kGradientRate] += g * lat * kzGradient;
      total[kRateSlope] += g * (lateralRate(tau) * kz + lat * kzRate);
      continue;
    }
    const double lat = lateral(tau), kz = kernel(tau);
    const double g = unit * step.jump * lat * kz;
    total[kRate] += g;
    total[kGradientRate] += g * (-z / (2 * a * tau));
    total[kRateSlope] += unit * step.jump *
                         (lateralRate(tau) * kz + lat * kz * (z * z / (4 * a * tau * tau) - 0.5 / tau));
  }
  for (const auto& [at, change] : kinks) {
    if (at >= since) break;
    const double tau = since - at;
    total[kRateSlope] += unit * change * lateral(tau) * (onPlate() ? plateKernel(tau)[0] : kernel(tau));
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

Parts SpotField::Impl::movingIntegral(double t) const {
  const auto [low, high] = cutoffs(t);
  // The moments the spot's edges lay above the point, or a Gaussian's (or a
  // disc's passing beside it) centre.
  std::vector<double> taus = {low, high};
  const double v = beam.speed;
  double edge = 0;
  if (kind == Kind::scanningSpot && beam.spot.shape == SpotShape::rectangle) edge = halfLength;
  if (kind == Kind::scanningSpot && beam.spot.shape == SpotShape::disc && y < R) edge = std::sqrt((R - y) * (R + y));
  for (const double x : {-edge, 0.0, edge}) {
    // (A uniform spot's centre passing is no feature: its density is flat
    // there, between the edges that are.)
    if (x == 0 && edge > 0) continue;
    const double tau = t + x / v;
    if (tau > low && tau < high) taus.push_back(tau);
  }
  std::sort(taus.begin(), taus.end());
  taus.erase(std::unique(taus.begin(), taus.end()), taus.end());
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < taus.size(); ++i) cut(pieces, std::sqrt(taus[i]), std::sqrt(taus[i + 1]), 0);
  const bool gaussianOnHalfSpace =
      kind == Kind::scanningSpot && beam.spot.shape == SpotShape::gaussian && !onPlate();
  Parts total = integrate(pieces, [&](int, double u) {
    if (gaussianOnHalfSpace) {
      // The spot's and the depth's exponentials as one.
      const double tau = u * u, v = beam.speed, s = 4 * a * tau, x = v * (tau - t);
      const double spreadNow = w * w + 2 * s;
      const double md = w * w / spreadNow * std::exp(-2 * (x * x + y * y) / spreadNow - depthExponent(u));
      const double mg = u == 0 ? 0.0 : -z / (2 * a * tau) * md;
      const double rate = 4 * v * x / spreadNow, curvature = v * v * (16 * x * x / (spreadNow * spreadNow) - 4 / spreadNow);
      return Parts{md, rate * md, mg, curvature * md, rate * mg};
    }
    const auto [m, mt, mtt] = moving(t, u * u);
    const auto [dep, grad] = factors(u);
    return Parts{m * dep, mt * dep, m * grad, mtt * dep, mt * grad};
  });
  total *= scale;
  return total;
}

// A scanned uniform spot by the moving point source's quasi-steady field,
//   Θ = exp(-α·(r + ξ))/(2πk·r),  α = v/(2a),
// r the distance from the source and ξ the point's lead on it along the
// track, over strips of the spot along the track: along one strip, with
// q = r + ξ (dξ/r = dq/q), the source integrates in closed form to
//   (E1(α·q(ξ_lo)) - E1(α·q(ξ_hi)))/(2πk),
// E1 the exponential integral, and its derivatives in ξ and z too; one
// quadrature across the strips remains, nothing over the past.
Parts SpotField::Impl::movingStrips(double t) const {
  const double v = beam.speed, alpha = v / (2 * a), X = -v * t;
  const bool disc = beam.spot.shape == SpotShape::disc;
  // Per strip end at lead ξ and lateral distance η: E1, its ξ and ξξ
  // derivatives, its z and zξ derivatives.
  auto end = [&](double xi, double eta) {
    const double across = eta * eta + z * z;
    const double r = std::sqrt(xi * xi + across);
    // r + ξ without cancellation behind the source
    const double q = xi >= 0 ? r + xi : across / (r - xi);
    Parts e{};
    if (!(r > 0) || !(q > 0)) return e;
    const double decay = std::exp(-alpha * q);
    e[kRise] = expintE1(alpha * q);
    e[kRate] = -decay / r;                                         // d/dξ
    e[kRateSlope] = decay / r * (alpha * q / r + xi / (r * r));    // d²/dξ²
    e[kGradient] = -decay * z / (q * r);                           // d/dz
    e[kGradientRate] = z * decay * (alpha / (r * r) + 1 / (r * r * r));  // d²/dξ dz
    return e;
  };
  auto strip = [&](double across, double half) {
    // ξ runs from X - half to X + half over the strip.
    const double eta = y - across;
    Parts lo = end(X - half, eta), hi = end(X + half, eta);
    hi *= -1;
    lo += hi;
    return lo;
  };
  // Where the strip passes under the point the integrand has a peak of
  // width z (at the surface, a logarithm's singularity): on each side of
  // it the coordinate is taken as at ± D·e^(-w), w from 0 to 40, in which
  // the peak and the logarithm are smooth (parts 1 and 2); without one,
  // the range as it is (part 0).
  double from = 0, to = 0, at = 0;
  if (disc) {
    // Across the track y' = R·sin φ, the strip's half length R·cos φ.
    from = -kPi / 2;
    to = kPi / 2;
    at = std::abs(y) < R ? std::asin(y / R) : 2 * kPi;
  } else {
    from = -halfWidth;
    to = halfWidth;
    at = std::abs(y) < halfWidth ? y : 2 * halfWidth + 1;
  }
  std::vector<Piece> pieces;
  const bool peak = at > from && at < to;
  if (peak) {
    for (const int side : {1, 2})
      for (const auto& [a0, b0] : {std::pair{0.0, 2.0}, {2.0, 8.0}, {8.0, 20.0}, {20.0, 40.0}})
        pieces.push_back({a0, b0, side});
  } else {
    pieces.push_back({from, 0.5 * (from + to), 0});
    pieces.push_back({0.5 * (from + to), to, 0});
  }
  const auto integrand = [&](int part, double u) {
    double c = u, weight = 1;
    if (part != 0) {
      const double span = part == 1 ? to - at : at - from;
      weight = span * std::exp(-u);
      c = part == 1 ? at + weight : at - weight;
    }
    Parts p{};
    if (disc) {
      p = strip(R * std::sin(c), R * std::cos(c));
      weight *= R * std::cos(c);
    } else {
      p = strip(c, halfLength);
    }
    p *= weight;
    return p;
  };
  Parts total = integrate(pieces, integrand);
  // From Φ(X) to T(t), X = -v·t.
  total[kRate] *= -v;
  total[kRateSlope] *= v * v;
  total[kGradientRate] *= -v;
  total *= qc / (2 * kPi * k);
  return total;
}

Parts SpotField::Impl::value(double t) const {
  Parts p{};
  if (kind == Kind::stationarySpot) {
    p = beam.spot.shape == SpotShape::disc ? discValue(t) : historyIntegral(t);
  } else {
    p = kind == Kind::scanningSpot && beam.spot.shape == SpotShape::disc && !onPlate() ? movingStrips(t)
                                                                                       : movingIntegral(t);
  }
  if (z == 0) {
    // The surface's gradient is the flux it takes, over -k.
    if (kind == Kind::stationarySpot) {
      const double profile = beam.spot.profile(0, y);
      p[kGradient] = -qc * fractionUntil(*beam.history, t) * profile / k;
      p[kGradientRate] = -qc * slopeUntil(*beam.history, t) * profile / k;
    } else {
      // (A uniform spot's flux only changes as an edge passes.)
      const double v = beam.speed, profile = kind == Kind::gaussianPass ? std::exp(-2 * v * v * t * t / (w * w))
                                                                          : beam.spot.profile(-v * t, y);
      p[kGradient] = -qc * profile / k;
      p[kGradientRate] =
          beam.spot.shape == SpotShape::gaussian ? qc * 4 * v * v * t / (w * w) * profile / k : 0.0;
    }
  }
  return p;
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
  if (kind == Kind::gaussianPass) lengths.resize(1);
  // A plate's back face: the first images' distances.
  if (onPlate()) lengths.insert(lengths.end(), {2 * L - z, L});
  for (const double d : lengths)
    if (d > 0) scales.push_back(d / root);
  if (kind != Kind::stationarySpot) scales.push_back(root / beam.speed);
  std::sort(scales.begin(), scales.end());
  // Scales within a factor 2 of each other make one.
  std::vector<double> kept;
  for (const double c : scales)
    if (kept.empty() || c > 2 * kept.back()) kept.push_back(c);
  scales = std::move(kept);
}

void SpotField::Impl::setTimes() {
  const double v = beam.speed;
  if (kind == Kind::stationarySpot) {
    const PowerHistory& h = *beam.history;
    breaks = h.times();
    firstTime = 0;
    // After the history ends every source released relaxes, its slope
    // and its curvature keeping their signs, once the time since it well
    // exceeds d²/a, d its distance from the point (z²/a: four times the
    // depth's own time, as in 1-D); the farthest part of the spot that
    // matters bounds them all.
    double across = 0;
    switch (beam.spot.shape) {
      case SpotShape::disc: across = y + R; break;
      case SpotShape::gaussian: across = y + 2 * w; break;
      case SpotShape::rectangle: across = std::hypot(y + halfWidth, halfLength); break;
    }
    lastTime = h.duration() + (z * z + across * across) / a;
    // On a plate the depth's kernel settles to its first mode by
    // a·τ/L² of about 1/π (depth_kernel.h); from twice L²/a on, the
    // lateral spreading's slope outweighs that mode's by e^-20.
    if (onPlate()) lastTime += 2 * L * L / a;
    return;
  }
  if (kind == Kind::scanningSpot) {
    double edge = -1;
    if (beam.spot.shape == SpotShape::disc && y < R) edge = std::sqrt((R - y) * (R + y));
    if (beam.spot.shape == SpotShape::rectangle && y <= halfWidth) edge = halfLength;
    if (edge >= 0) breaks = {-edge / v, edge / v};
  }
  // A Gaussian's centre passing: no kink, but where its field turns.
  if (breaks.empty()) breaks = {0.0};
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
  if (onPlate()) lastTime += 2 * L * L / a;
}

namespace {

std::shared_ptr<SpotField::Impl> makeImpl(SpotField::Impl::Kind kind, const Beam& beam, double a, double k,
                                          double z, double thickness) {
  if (beam.check()) throw std::invalid_argument("SpotField: a beam that fails Beam::check()");
  if (!(a > 0 && k > 0 && std::isfinite(a) && std::isfinite(k)))
    throw std::invalid_argument("SpotField: a diffusivity and a conductivity not positive");
  if (!(z >= 0 && std::isfinite(z))) throw std::invalid_argument("SpotField: a depth below 0");
  if (!(thickness == 0 || (thickness >= z && std::isfinite(thickness))))
    throw std::invalid_argument("SpotField: a plate thinner than the depth");
  auto p = std::make_shared<SpotField::Impl>();
  p->kind = kind;
  p->beam = beam;
  p->a = a;
  p->k = k;
  p->z = z;
  p->L = thickness;
  if (thickness > 0) {
    p->plate = DepthKernel::plate(a, k, thickness, z);
    const bool nearBack = 2 * z > thickness;
    const double theta = kPi * (nearBack ? thickness - z : z) / thickness;
    p->faceCos = nearBack ? -std::cos(theta) : std::cos(theta);
    p->faceSin = std::sin(theta);
  }
  p->qc = beam.centreDensity();
  p->scale = 2 * p->qc * std::sqrt(a) / (kSqrtPi * k);
  p->R = beam.spot.diameter / 2;
  p->w = beam.spot.diameter / 2;
  p->halfWidth = beam.spot.width / 2;
  p->halfLength = beam.spot.length / 2;
  p->y = beam.offset;
  p->alpha = kind == SpotField::Impl::Kind::gaussianPass ? 0 : a;
  switch (beam.spot.shape) {
    case SpotShape::disc: p->reach = p->R; break;
    case SpotShape::rectangle: p->reach = p->halfLength; break;
    case SpotShape::gaussian: p->spread = p->w * p->w / 2; break;
  }
  if (!beam.isScanning()) {
    double previousSlope = 0, previousEnd = -1;
    for (const Segment& g : beam.history->segments()) {
      if (g.start != previousEnd && previousSlope != 0) {
        p->kinks.push_back({previousEnd, -previousSlope});
        previousSlope = 0;
      }
      if (g.slope() != previousSlope) p->kinks.push_back({g.start, g.slope() - previousSlope});
      previousSlope = g.slope();
      previousEnd = g.end;
    }
    if (previousSlope != 0) p->kinks.push_back({previousEnd, -previousSlope});
    if (beam.spot.shape == SpotShape::disc) {
      p->near = std::make_shared<HistoryField>(p->plate ? *p->plate : DepthKernel::halfSpace(a, k, z), *beam.history,
                                               p->qc);
      if (p->y == 0 && !p->plate)
        p->far = std::make_shared<HistoryField>(DepthKernel::halfSpace(a, k, std::hypot(z, p->R)), *beam.history, p->qc);
    }
  }
  p->setTimes();
  p->setScales();
  return p;
}

// The 1-D pass of a scanned Gaussian's centre line.
class PassField final : public PointField {
 public:
  explicit PassField(std::shared_ptr<const SpotField::Impl> impl) : impl_(std::move(impl)) {}
  double rise(double t) const override { return sample(t).rise; }
  double rate(double t) const override { return sample(t).rate; }
  double gradient(double t) const override { return sample(t).gradient; }
  PointSample sample(double t) const override {
    const Parts p = impl_->value(t);
    return {p[kRise], p[kRate], p[kGradient], p[kRateSlope], p[kGradientRate]};
  }
  bool hasSlopes() const override { return true; }
  std::vector<double> breakpoints() const override { return impl_->breaks; }
  double first() const override { return impl_->firstTime; }
  double last() const override { return impl_->lastTime; }
  double precision() const override { return kSpotPrecision; }
  double featureTime() const override { return impl_->z * impl_->z / (4 * impl_->a); }
  // On a plate, the energy the pass leaves per unit area, qc·w·sqrt(π/2)/v,
  // spread through the thickness.
  double limit() const override {
    const SpotField::Impl& p = *impl_;
    if (!p.onPlate()) return 0;
    return p.qc * p.w * std::sqrt(kPi / 2) / p.beam.speed * p.a / (p.k * p.L);
  }

 private:
  std::shared_ptr<const SpotField::Impl> impl_;
};

// A field seen `shift` seconds later: the 1-D pulse of a scanned uniform
// spot, from its leading edge's passing.
class ShiftedField final : public PointField {
 public:
  ShiftedField(std::unique_ptr<PointField> field, double shift) : field_(std::move(field)), shift_(shift) {}
  double rise(double t) const override { return field_->rise(t - shift_); }
  double rate(double t) const override { return field_->rate(t - shift_); }
  double gradient(double t) const override { return field_->gradient(t - shift_); }
  PointSample sample(double t) const override { return field_->sample(t - shift_); }
  bool hasSlopes() const override { return field_->hasSlopes(); }
  std::vector<double> breakpoints() const override {
    auto b = field_->breakpoints();
    for (double& t : b) t += shift_;
    return b;
  }
  double first() const override { return field_->first() + shift_; }
  double last() const override { return field_->last() + shift_; }
  double limit() const override { return field_->limit(); }
  double precision() const override { return field_->precision(); }
  double featureTime() const override { return field_->featureTime(); }

 private:
  std::unique_ptr<PointField> field_;
  double shift_;
};

}  // namespace

SpotField::SpotField(const Beam& beam, double diffusivity, double conductivity, double depth, double thickness)
    : impl_(makeImpl(beam.isScanning() ? Impl::Kind::scanningSpot : Impl::Kind::stationarySpot, beam, diffusivity,
                     conductivity, depth, thickness)) {}

SpotField::~SpotField() = default;
SpotField::SpotField(const SpotField&) = default;
SpotField& SpotField::operator=(const SpotField&) = default;

PointSample SpotField::sample(double t) const {
  const Parts p = impl_->value(t);
  return {p[kRise], p[kRate], p[kGradient], p[kRateSlope], p[kGradientRate]};
}
std::vector<double> SpotField::breakpoints() const { return impl_->breaks; }
double SpotField::first() const { return impl_->firstTime; }
double SpotField::last() const { return impl_->lastTime; }
double SpotField::featureTime() const { return impl_->z * impl_->z / (4 * impl_->a); }
const Beam& SpotField::beam() const { return impl_->beam; }
double SpotField::depth() const { return impl_->z; }
double SpotField::thickness() const { return impl_->L; }

std::unique_ptr<PointField> oneDimensionalEquivalent(const Beam& beam, double diffusivity, double conductivity,
                                                     double depth, double thickness) {
  if (beam.check()) throw std::invalid_argument("oneDimensionalEquivalent: a beam that fails Beam::check()");
  const DepthKernel kernel = thickness > 0 ? DepthKernel::plate(diffusivity, conductivity, thickness, depth)
                                           : DepthKernel::halfSpace(diffusivity, conductivity, depth);
  if (!beam.isScanning()) return std::make_unique<HistoryField>(kernel, *beam.history, beam.centreDensity());
  // The centre line of a scanned spot.
  Beam line = beam;
  line.offset = 0;
  if (beam.spot.shape == SpotShape::gaussian)
    return std::make_unique<PassField>(
        makeImpl(SpotField::Impl::Kind::gaussianPass, line, diffusivity, conductivity, depth, thickness));
  const double dwell = beam.dwell();
  return std::make_unique<ShiftedField>(
      std::make_unique<HistoryField>(kernel, PowerHistory::rectangle(dwell), beam.centreDensity()), -dwell / 2);
}

}  // namespace ph::physics
