#include "physics/depth_kernel.h"
#include "physics/gauss_legendre.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace ph::physics {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoOverSqrtPi = 2.0 * std::numbers::inv_sqrtpi;

// ---------------------------------------------------------------------------
// The repeated integrals of erfc. They obey 2n·i^n = i^(n-2) - 2x·i^(n-1)
// (with i^-1 = gauss), which upwards loses about a digit per unit of x to
// cancellation. Downwards the same recurrence is stable, i^n erfc being its
// minimal solution: the ratios r_n = i^n/i^(n-1) = 1/(2x + 2(n+1)·r_(n+1))
// converge from r_N = 0 in N of about 900/x² steps, few for large x. Below
// that a Taylor series about the nearest of a table of points 1/8 apart
// needs sixteen terms, the derivatives of i^n erfc being i^(n-1) erfc up to
// a sign; the table is filled once, upwards in extended precision below 1
// and by the downward ratios above.

constexpr double kTableTo = 5.0;
constexpr double kTableStep = 0.125;
constexpr int kTableNodes = static_cast<int>(kTableTo / kTableStep) + 1;
constexpr int kTaylorTerms = 16;
// Orders 3, 2, ..., -1 and the kTaylorTerms below them at each node.
constexpr int kOrders = kTaylorTerms + 5;

// exp(-x²) without the error of rounding x² (which grows as x²·epsilon).
double gaussian(double x) {
  const double hi = x * x, lo = std::fma(x, x, -hi);
  return std::exp(-hi) * (1.0 - lo);
}

// i^0 ... i^3 from the downward ratios, normalised by gauss.
ErfcIntegrals downward(double x, int terms) {
  double r = 0, r0 = 0, r1 = 0, r2 = 0, r3 = 0;
  for (int n = terms; n >= 0; --n) {
    r = 1.0 / (2.0 * x + 2.0 * (n + 1) * r);
    if (n == 3) r3 = r;
    if (n == 2) r2 = r;
    if (n == 1) r1 = r;
    if (n == 0) r0 = r;
  }
  ErfcIntegrals e;
  e.gauss = kTwoOverSqrtPi * gaussian(x);
  e.erfc = r0 * e.gauss;
  e.ierfc = r1 * e.erfc;
  e.i2erfc = r2 * e.ierfc;
  e.i3erfc = r3 * e.i2erfc;
  return e;
}

struct ErfcTable {
  // At node k and for i^(3 - o) erfc (o = 0...4), the Taylor coefficients
  // i^(3 - o - m) erfc(k/8)/m!, m = 0...kTaylorTerms; orders below -1 are
  // the derivatives of gauss, continued by the same recurrence.
  std::array<std::array<std::array<double, kTaylorTerms + 1>, 5>, kTableNodes> coefficient{};
  ErfcTable() {
    for (int k = 0; k < kTableNodes; ++k) {
      const double x = k * kTableStep;
      std::array<long double, kOrders> v{};
      if (x < 1) {
        const long double X = x;
        const long double g = 2.0L / std::sqrt(std::acos(-1.0L)) * std::exp(-X * X);
        const long double e0 = std::erfc(X);
        const long double e1 = 0.5L * (g - 2 * X * e0);
        const long double e2 = 0.25L * (e0 - 2 * X * e1);
        v = {(e1 - 2 * X * e2) / 6, e2, e1, e0, g};
      } else {
        const ErfcIntegrals e = downward(x, 4000);
        v = {e.i3erfc, e.i2erfc, e.ierfc, e.erfc, e.gauss};
      }
      // i^(n-2) = 2x·i^(n-1) + 2n·i^n for n = 0, -1, ...: order m at index 3 - m.
      for (int j = 5; j < kOrders; ++j) {
        const int n = 5 - j;  // the order two above the one being formed
        v[j] = 2 * static_cast<long double>(x) * v[j - 1] + 2 * n * v[j - 2];
      }
      for (int o = 0; o < 5; ++o) {
        long double factorial = 1;
        for (int m = 0; m <= kTaylorTerms; ++m) {
          if (m > 0) factorial *= m;
          coefficient[k][o][m] = static_cast<double>(v[o + m] / factorial);
        }
      }
    }
  }
};

const ErfcTable& erfcTable() {
  static const ErfcTable table;
  return table;
}

}  // namespace

ErfcIntegrals erfcIntegrals(double x) {
  // Past 27.5 exp(-x²) is 0 in doubles, and with it every one of them.
  if (x > 27.5) return {};
  if (x < kTableTo) {
    const int k = std::min(kTableNodes - 1, static_cast<int>(std::lround(x / kTableStep)));
    const double d = -(x - k * kTableStep);
    const auto& c = erfcTable().coefficient[k];
    // i^n(x_k + h) = Σ_m (-h)^m/m!·i^(n-m)(x_k), the five orders by Horner side by side.
    std::array<double, 5> acc;
    for (int o = 0; o < 5; ++o) acc[o] = c[o][kTaylorTerms];
    for (int m = kTaylorTerms - 1; m >= 0; --m)
      for (int o = 0; o < 5; ++o) acc[o] = acc[o] * d + c[o][m];
    return {acc[4], acc[3], acc[2], acc[1], acc[0]};
  }
  return downward(x, 10 + static_cast<int>(900.0 / (x * x)));
}

namespace {

// ---------------------------------------------------------------------------
// Gauss-Legendre rules of 1 to 20 nodes on [-1, 1].

constexpr int kMaxNodes = 20;

struct GaussRules {
  std::array<std::array<double, kMaxNodes>, kMaxNodes + 1> node{}, weight{};
  GaussRules() {
    for (int n = 1; n <= kMaxNodes; ++n) {
      for (int i = 0; i < (n + 1) / 2; ++i) {
        const physics::LegendreNode g = physics::legendreNode(n, i);
        node[n][i] = -g.x;
        node[n][n - 1 - i] = g.x;
        weight[n][i] = weight[n][n - 1 - i] = g.weight;
      }
    }
  }
};

const GaussRules& gaussRules() {
  static const GaussRules rules;
  return rules;
}

// The nodes a piece of length `span` needs `after` its end: the integrand
// is analytic within the ellipse about the piece through the singularity at
// lag 0, of parameter rho; the rule's error falls as rho^(-2n).
int nodesFor(double span, double after) {
  const double r = 1.0 + 2.0 * after / span;
  const double rho = r + std::sqrt(r * r - 1.0);
  const int n = static_cast<int>(std::ceil(19.6 / std::log(rho))) + 2;
  return std::clamp(n, 3, kMaxNodes);
}

// cos(pi·x) and sin(pi·x), exactly 0 where they vanish: at the middle of a
// plate every odd mode's cosine is zero, and cos(pi/2) in doubles (6e-17)
// would leave a wrong-signed tail once the even modes have decayed.
double cospi(double x) {
  double r = std::fmod(std::fabs(x), 2.0);  // cos is even and 2-periodic
  double sign = 1;
  if (r > 1) r = 2 - r;                       // cos(pi(2 - r)) = cos(pi r)
  if (r > 0.5) {                              // cos(pi r) = -cos(pi(1 - r))
    r = 1 - r;
    sign = -1;
  }
  return sign * (r <= 0.25 ? std::cos(kPi * r) : std::sin(kPi * (0.5 - r)));
}
double sinpi(double x) {
  double r = std::fmod(std::fabs(x), 2.0);
  double sign = x < 0 ? -1 : 1;               // sin is odd and 2-periodic
  if (r > 1) {                                // sin(pi(1 + r)) = -sin(pi r)
    r -= 1;
    sign = -sign;
  }
  if (r > 0.5) r = 1 - r;                     // sin(pi(1 - r)) = sin(pi r)
  return sign * (r <= 0.25 ? std::sin(kPi * r) : std::cos(kPi * (0.5 - r)));
}

// The images of a plate past the direct one count while their exponent
// exceeds the direct one's by less than this (exp(-46) = 1e-20).
constexpr double kImageCut = 46.0;
// And the modes of the cosine series while their exponent exceeds the first
// mode's by less than this: the slopes of a plate long after are its first
// mode alone, however small, and keep their signs.
constexpr double kModeCut = 50.0;
constexpr int kMaxModes = 64;
constexpr double kSwitchFourier = 1.0 / kPi;
// Where a piece's slopes long after it are better summed by modes.
constexpr double kSlopesByCosines = 0.1;

// The field of a linear piece from its responses: during it, those of its
// start's step and its ramp; `sign` subtracts the end's at the lag since it.
// A piece's start and end (`excess`) take the gradients' excesses, whose
// constants cancel between the two exactly: -level/k + level'/k - slope·span/k = 0.
void addPiece(PointSample& s, const DepthResponse& r, double level, double slope, double sign = 1,
              bool excess = false) {
  const double stepGradient = excess ? r.stepGradientExcess : r.stepGradient;
  const double rampGradient = excess ? r.rampGradientExcess : r.rampGradient;
  s.rise += sign * (level * r.step + slope * r.ramp);
  s.rate += sign * (level * r.impulse + slope * r.step);
  s.rateSlope += sign * (level * r.impulseRate + slope * r.impulse);
  s.gradient += sign * (level * stepGradient + slope * rampGradient);
  s.gradientRate += sign * (level * r.impulseGradient + slope * stepGradient);
}

PointSample zeroSample() { return {0, 0, 0, 0, 0}; }

// The integral of the piece's flux times the impulse responses over it.
template <typename Impulses>
PointSample integratePiece(double from, double to, double span, double tau, const Impulses& impulses) {
  const GaussRules& g = gaussRules();
  const int n = nodesFor(span, tau - span);
  const double half = 0.5 * span;
  PointSample s = zeroSample();
  for (int i = 0; i < n; ++i) {
    const double u = half * (1.0 + g.node[n][i]);  // time into the piece
    const double f = g.weight[n][i] * half * (from + (to - from) * (u / span));
    const DepthResponse r = impulses(tau - u);
    s.rise += f * r.impulse;
    s.rate += f * r.impulseRate;
    s.rateSlope += f * r.impulseRate2;
    s.gradient += f * r.impulseGradient;
    s.gradientRate += f * r.impulseRateGradient;
  }
  return s;
}

// From half a span after a piece's end on, a rule of at most 20 nodes
// reaches rounding (nodesFor). The difference of the start's and the end's
// terms loses up to two digits from about a span after the end, for the
// gradient near the surface most.
constexpr double kIntegrateAfter = 0.5;

// Whether a piece's contribution `after` its end is better integrated than
// differenced: the piece is short against the time since it, and the
// response (exp(-c/τ), c = z²/(4a)) changes by less than a factor e^(1/4)
// over it: beyond, it grows too fast off the real axis for the nodes that
// nodesFor counts, and the terms differenced differ enough to keep the digits.
bool integrateAfter(double span, double after, double c) { return after >= kIntegrateAfter * span && 4.0 * c * span <= after * after; }

}  // namespace

DepthResponse halfSpaceResponse(double a, double k, double z, double tau, bool impulsesOnly) {
  DepthResponse r;
  if (!(tau > 0)) return r;
  const double w = std::sqrt(a * tau);
  const double x = z / (2.0 * w);
  const double x2 = x * x;
  if (impulsesOnly) {
    r.impulse = a * std::exp(-x2) * std::numbers::inv_sqrtpi / (k * w);
  } else {
    const ErfcIntegrals e = erfcIntegrals(x);
    r.impulse = a * 0.5 * e.gauss / (k * w);
    r.step = 2.0 * w * e.ierfc / k;
    r.ramp = 8.0 * tau * w * e.i3erfc / k;
    r.stepGradient = -e.erfc / k;
    r.rampGradient = -4.0 * tau * e.i2erfc / k;
    // erf(x), and 1 - 4·i2erfc(x) = erf(x) - 2x²·erfc(x) + x·gauss, whose
    // terms do not cancel below 1/2.
    const double erf = x < 1 ? std::erf(x) : 1.0 - e.erfc;
    r.stepGradientExcess = erf / k;
    r.rampGradientExcess = tau / k * (x < 0.5 ? erf - 2.0 * x2 * e.erfc + x * e.gauss : 1.0 - 4.0 * e.i2erfc);
  }
  r.impulseRate = r.impulse * (x2 - 0.5) / tau;
  r.impulseRate2 = r.impulse * ((x2 - 3.0) * x2 + 0.75) / (tau * tau);
  r.impulseGradient = -r.impulse * x / w;
  r.impulseRateGradient = r.impulseGradient * (x2 - 1.5) / tau;
  return r;
}

DepthKernel::DepthKernel(double a, double k, double L, double z) : a_(a), k_(k), L_(L), z_(z) {
  const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
  if (!positive(a_) || !positive(k_)) throw std::invalid_argument("a depth kernel needs a positive diffusivity and conductivity");
  if (!(z_ >= 0) || !std::isfinite(z_)) throw std::invalid_argument("a depth kernel needs a finite depth of at least 0");
  if (L_ != 0 && (!positive(L_) || z_ > L_)) throw std::invalid_argument("a plate needs a positive thickness not below the depth");
  if (!isPlate()) {
    // The impulse response's slope changes sign at τ = 2c, its curvature
    // at c/x² with x² = (3 ± sqrt 6)/2, its gradient's slope at 2c/3.
    settle_ = 4.0 * timeScale();
    return;
  }
  // On a plate the slopes end as their series' first mode that does not
  // vanish at this depth; they keep its sign from where it outweighs all
  // the modes after it taken at full amplitude.
  const double xi = z_ / L_;
  struct Series {
    int power;
    bool sine;
  };
  double fourier = kSwitchFourier;
  for (const Series s : {Series{2, false}, Series{4, false}, Series{3, true}}) {
    int first = 0;
    double weight = 0;
    for (int n = 1; n <= kMaxModes && first == 0; ++n) {
      const double shape = s.sine ? sinpi(n * xi) : cospi(n * xi);
      if (std::fabs(shape) > 1e-12) {
        first = n;
        weight = std::fabs(shape) * std::pow(n * kPi, s.power);
      }
    }
    if (first == 0) continue;  // the series vanishes at this depth
    const auto outweighs = [&](double F) {
      double rest = 0;
      for (int n = first + 1; n <= kMaxModes; ++n) {
        const double e = std::exp(-(double(n) * n - double(first) * first) * kPi * kPi * F);
        rest += std::pow(n * kPi, s.power) * e;
        if (e < 1e-30) break;
      }
      return weight > 2.0 * rest;
    };
    while (!outweighs(fourier)) fourier *= 1.05;
  }
  settle_ = fourier * L_ * L_ / a_;
}

DepthKernel DepthKernel::halfSpace(double a, double k, double z) { return DepthKernel(a, k, 0, z); }

DepthKernel DepthKernel::plate(double a, double k, double thickness, double z) {
  if (!(thickness > 0)) throw std::invalid_argument("a plate needs a positive thickness");
  return DepthKernel(a, k, thickness, z);
}

DepthResponse DepthKernel::images(double tau, bool impulsesOnly) const {
  DepthResponse sum = halfSpaceResponse(a_, k_, z_, tau, impulsesOnly);
  const double scale = 4.0 * a_ * tau;
  const double direct = z_ * z_ / scale;
  for (int n = 1;; ++n) {
    const double back = 2.0 * n * L_ - z_, front = 2.0 * n * L_ + z_;
    if (back * back / scale - direct > kImageCut) break;
    // The images at 2nL - z lie on the other side: their depth grows as z
    // falls. (At the front face both images of a pair are at 2nL.)
    for (const auto& [depth, side] : {std::pair{back, -1.0}, std::pair{front, 1.0}}) {
      if (depth * depth / scale - direct > kImageCut) continue;
      const DepthResponse r = halfSpaceResponse(a_, k_, depth, tau, impulsesOnly);
      sum.ramp += r.ramp;
      sum.step += r.step;
      sum.impulse += r.impulse;
      sum.impulseRate += r.impulseRate;
      sum.impulseRate2 += r.impulseRate2;
      sum.rampGradient += side * r.rampGradient;
      sum.stepGradient += side * r.stepGradient;
      sum.rampGradientExcess += side * r.rampGradient;
      sum.stepGradientExcess += side * r.stepGradient;
      sum.impulseGradient += side * r.impulseGradient;
      sum.impulseRateGradient += side * r.impulseRateGradient;
    }
  }
  return sum;
}

DepthResponse DepthKernel::cosines(double tau, bool impulsesOnly) const {
  const double F = a_ * tau / (L_ * L_);
  const double xi = z_ / L_;
  const double q = std::exp(-kPi * kPi * F);
  // E_n = q^(n²), from E_(n+1) = E_n·q^(2n+1).
  double e = q, factor = q * q * q;
  double sC = 0, sCl2 = 0, sCl4 = 0, sCL2 = 0, sCL4 = 0, sS1 = 0, sSm1 = 0, sSm3 = 0, sS3 = 0;
  for (int n = 1; n <= kMaxModes && e > 0 && (double(n) * n - 1) * kPi * kPi * F <= kModeCut; ++n) {
    const double lambda = n * kPi, l2 = lambda * lambda;
    const double c = cospi(n * xi) * e, s = sinpi(n * xi) * e;
    sC += c;
    sCL2 += c * l2;
    sCL4 += c * l2 * l2;
    sS1 += s * lambda;
    sS3 += s * lambda * l2;
    if (!impulsesOnly) {
      sCl2 += c / l2;
      sCl4 += c / (l2 * l2);
      sSm1 += s / lambda;
      sSm3 += s / (lambda * l2);
    }
    e *= factor;
    factor *= q * q;
  }
  DepthResponse r;
  const double a = a_, k = k_, L = L_, aL2 = a / (L * L);
  r.impulse = a / (k * L) * (1.0 + 2.0 * sC);
  r.impulseRate = a / (k * L) * (-2.0 * aL2 * sCL2);
  r.impulseRate2 = a / (k * L) * (2.0 * aL2 * aL2 * sCL4);
  r.impulseGradient = a / (k * L * L) * (-2.0 * sS1);
  r.impulseRateGradient = a * aL2 / (k * L * L) * (2.0 * sS3);
  if (!impulsesOnly) {
    const double p2 = 1.0 / 3 - xi + 0.5 * xi * xi;
    const double p4 = 1.0 / 90 + xi * xi * (-1.0 / 12 + xi * (1.0 / 12 - xi / 48));
    const double dp4 = xi * (-1.0 / 6 + xi * (0.25 - xi / 12));
    r.step = L / k * (F + p2 - 2.0 * sCl2);
    r.ramp = L * L * L / (k * a) * (F * (0.5 * F + p2) - 2.0 * p4 + 2.0 * sCl4);
    r.stepGradient = (-1.0 + xi + 2.0 * sSm1) / k;
    r.rampGradient = L * L / (k * a) * ((-1.0 + xi) * F - 2.0 * dp4 - 2.0 * sSm3);
    r.stepGradientExcess = (xi + 2.0 * sSm1) / k;
    r.rampGradientExcess = L * L / (k * a) * (xi * F - 2.0 * dp4 - 2.0 * sSm3);
  }
  return r;
}

DepthResponse DepthKernel::at(double tau) const {
  if (!(tau > 0)) return {};
  if (!isPlate()) return halfSpaceResponse(a_, k_, z_, tau);
  return a_ * tau / (L_ * L_) < kSwitchFourier ? images(tau, false) : cosines(tau, false);
}

DepthResponse DepthKernel::impulses(double tau) const {
  if (!isPlate()) return halfSpaceResponse(a_, k_, z_, tau, true);
  return a_ * tau / (L_ * L_) < kSwitchFourier ? images(tau, true) : cosines(tau, true);
}

PointSample DepthKernel::piece(double from, double to, double span, double tau) const {
  PointSample s = zeroSample();
  if (!(tau > 0)) return s;
  const double slope = (to - from) / span;
  if (tau <= span) {
    addPiece(s, at(tau), from, slope);
    return s;
  }
  return afterPiece(from, to, span, tau, tau - span);
}

PointSample DepthKernel::endedPiece(double from, double to, double span, double after) const {
  if (!(after > 0)) return piece(from, to, span, span);
  return afterPiece(from, to, span, span + after, after);
}

PointSample DepthKernel::afterPiece(double from, double to, double span, double tau, double after) const {
  const double slope = (to - from) / span;
  const auto differenced = [&](const DepthResponse& start, const DepthResponse& end) {
    // The excesses where they are the smaller part: near the heated face
    // (far from it the constants would cancel instead, against a small
    // gradient).
    const bool excess = std::fabs(start.stepGradientExcess) < std::fabs(start.stepGradient);
    PointSample s = zeroSample();
    addPiece(s, start, from, slope, 1.0, excess);
    addPiece(s, end, to, slope, -1.0, excess);
    return s;
  };
  if (after < kIntegrateAfter * span) return differenced(at(tau), at(after));
  if (!isPlate()) {
    if (!integrateAfter(span, after, timeScale())) return differenced(at(tau), at(after));
    return integratePiece(from, to, span, tau, [&](double lag) { return impulses(lag); });
  }
  const double fourierAfter = a_ * after / (L_ * L_);
  if (fourierAfter >= kSwitchFourier)
    return integratePiece(from, to, span, tau, [&](double lag) { return cosines(lag, true); });
  if (fourierAfter >= kSlopesByCosines) {
    // The slopes of the direct term and the first images have opposite
    // signs here and cancel to a few percent; the cosine series has them
    // from a few modes of one sign each. The rise, a sum of positive
    // images, stays with them.
    return integratePiece(from, to, span, tau, [&](double lag) {
      DepthResponse r = cosines(lag, true);
      r.impulse = images(lag, true).impulse;
      return r;
    });
  }
  // Among the images each decides for itself: a deep one still changes
  // fast over the piece when the direct one no longer does.
  PointSample sum = zeroSample();
  const double scale = 4.0 * a_ * tau;
  const double direct = z_ * z_ / scale;
  const auto add = [&](double depth, double side) {
    const double c = depth * depth / (4.0 * a_);
    PointSample s;
    if (integrateAfter(span, after, c)) {
      s = integratePiece(from, to, span, tau,
                         [&](double lag) { return halfSpaceResponse(a_, k_, depth, lag, true); });
    } else {
      s = differenced(halfSpaceResponse(a_, k_, depth, tau), halfSpaceResponse(a_, k_, depth, after));
    }
    sum.rise += s.rise;
    sum.rate += s.rate;
    sum.rateSlope += s.rateSlope;
    sum.gradient += side * s.gradient;
    sum.gradientRate += side * s.gradientRate;
  };
  add(z_, 1.0);
  for (int n = 1;; ++n) {
    const double back = 2.0 * n * L_ - z_, front = 2.0 * n * L_ + z_;
    if (back * back / scale - direct > kImageCut) break;
    add(back, -1.0);
    if (front * front / scale - direct <= kImageCut) add(front, 1.0);
  }
  return sum;
}

}  // namespace ph::physics
