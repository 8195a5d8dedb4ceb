#include "physics/answers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/number_text.h"

namespace ph::answers {

using exact::HalfSpace;
using exact::Moment;

namespace {

constexpr double kUpper = 800.0;  // °C, t8/5 starts here
constexpr double kLower = 500.0;  // °C, and ends here

// Six significant digits, as a message gives a figure.
std::string num(double v) {
  return generalText(v, 6);
}

// Bisection of a sign change of f on [lo, hi], to the last bits of z.
template <typename F>
double bisect(double lo, double hi, const F& positive) {
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    (positive(mid) ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

std::optional<double> depthReached(const HalfSpace& h, double celsius) {
  const double target = celsius - h.ambient();
  if (!(target > 0) || !(target < h.surfaceRise())) return std::nullopt;
  // The peak falls with depth; by the envelope rule its slope in z is the
  // gradient at the moment of the peak, which makes Newton steps cheap.
  double lo = 0, hi = 2.0 * std::sqrt(h.diffusivity() * h.pulse());
  for (int i = 0; !(h.peakRise(hi) < target); ++i) {
    if (i == 2000) throw std::domain_error("no depth found below a threshold's reach");
    lo = hi;
    hi *= 2.0;
  }
  double z = 0.5 * (lo + hi);
  for (int it = 0; it < 100; ++it) {
    const Moment m = h.peakMoment(z);
    const double f = h.rise(z, m) - target;
    if (f == 0) return z;
    (f > 0 ? lo : hi) = z;
    double next = z - f / h.gradient(z, m);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const double step = std::fabs(next - z);
    z = next;
    if (step <= 2e-15 * z || hi - lo <= 2e-15 * hi) break;
  }
  return z;
}

std::optional<double> coolingTime85(const HalfSpace& h, double z) {
  const Moment peak = h.peakMoment(z);
  const auto upper = h.coolingCrossing(z, kUpper - h.ambient(), peak);
  const auto lower = h.coolingCrossing(z, kLower - h.ambient(), peak);
  if (!upper || !lower) return std::nullopt;
  return h.between(*upper, *lower);
}

std::optional<double> criticalRateDepth(const HalfSpace& h, double rate, bool* limited) {
  if (limited) *limited = false;
  const auto deepest = depthReached(h, kUpper);
  if (!deepest) return std::nullopt;
  const auto fast = [&](double z) {
    const auto t = coolingTime85(h, z);
    return t && (kUpper - kLower) / *t > rate;
  };
  if (!fast(0.0)) return std::nullopt;
  // Cooling slows with depth; a scan guards the bisection against a second
  // change of sign all the same.
  constexpr int kSteps = 32;
  double previous = 0;
  for (int i = 1; i <= kSteps; ++i) {
    const double z = i < kSteps ? *deepest * i / kSteps : *deepest * (1 - 1e-9);
    if (!fast(z)) return bisect(previous, z, fast);
    previous = z;
  }
  if (limited) *limited = true;
  return *deepest;
}

Answers answer(const Case& c) {
  std::vector<double> mm;
  for (const double z : exact::pointDepths(c)) mm.push_back(z * 1e3);
  return answer(c, mm);
}

Answers answer(const Case& c, const std::vector<double>& depthsMm) {
  const HalfSpace h(c);
  Answers r;
  r.surfacePeakC = c.ambient + h.surfaceRise();

  struct Point {
    double z;
    Moment peak;
    double peakC;
  };
  std::vector<Point> points;
  for (const double mm : depthsMm) {
    const double z = mm * 1e-3;
    const Moment peak = h.peakMoment(z);
    points.push_back({z, peak, c.ambient + h.rise(z, peak)});
  }

  for (const Threshold& t : c.thresholds) {
    ThresholdAnswer a;
    a.name = t.name;
    a.celsius = t.celsius;
    if (const auto z = depthReached(h, t.celsius)) a.depthMm = *z * 1e3;
    const double last = depthsMm.empty() ? 0 : *std::max_element(depthsMm.begin(), depthsMm.end());
    if (a.depthMm && last > *a.depthMm) {
      r.warnings.push_back({WarningCode::BelowThreshold, t.name, t.celsius, last, *a.depthMm});
    }
    if (!(t.celsius > c.ambient)) {
      r.warnings.push_back({WarningCode::ThresholdNotAboveAmbient, t.name, t.celsius, c.ambient, 0});
    } else if (!(t.celsius < r.surfacePeakC)) {
      r.warnings.push_back({WarningCode::ThresholdNotReached, t.name, t.celsius, r.surfacePeakC, 0});
    }
    const double riseK = t.celsius - c.ambient;
    for (const Point& p : points) {
      ThresholdAtPoint x;
      x.depthMm = p.z * 1e3;
      const auto up = h.heatingCrossing(p.z, riseK, p.peak);
      const auto down = h.coolingCrossing(p.z, riseK, p.peak);
      if (up && down) {
        x.heatingMs = h.seconds(*up) * 1e3;
        x.coolingMs = h.seconds(*down) * 1e3;
        x.aboveMs = h.between(*up, *down) * 1e3;
        x.heatingRateKs = h.rate(p.z, *up);
        x.coolingRateKs = h.rate(p.z, *down);
      }
      a.points.push_back(x);
    }
    r.thresholds.push_back(a);
  }

  for (const Point& p : points) {
    CoolingTimeAtPoint x;
    x.depthMm = p.z * 1e3;
    x.peakC = p.peakC;
    if (const auto t = coolingTime85(h, p.z)) {
      x.t85Ms = *t * 1e3;
      x.meanCoolingRateKs = (kUpper - kLower) / *t;
    }
    r.coolingTimes.push_back(x);
  }

  if (c.criticalCoolingRate) {
    r.criticalCoolingRateKs = *c.criticalCoolingRate;
    if (!(r.surfacePeakC > kUpper)) {
      r.warnings.push_back({WarningCode::NoPointPasses800, "", 0, r.surfacePeakC, 0});
    } else if (const auto z = criticalRateDepth(h, *c.criticalCoolingRate, &r.criticalRateDepthIs800Depth)) {
      r.criticalRateDepthMm = *z * 1e3;
    } else if (const auto t = coolingTime85(h, 0.0)) {
      r.warnings.push_back(
          {WarningCode::SurfaceSlowerThanCritical, "", *c.criticalCoolingRate, (kUpper - kLower) / *t, 0});
    }
  }

  if (c.melting) {
    MeltingAnswer m;
    m.meltingC = *c.melting;
    m.melts = r.surfacePeakC > *c.melting;
    if (m.melts) {
      if (const auto z = depthReached(h, *c.melting)) m.meltedDepthMm = *z * 1e3;
      r.warnings.push_back(
          {WarningCode::SurfaceMelts, "", *c.melting, r.surfacePeakC, m.meltedDepthMm.value_or(0)});
    }
    r.melting = m;
  }

  if (const auto z = depthReached(h, c.firstLevel)) {
    r.firstLevelDepthMm = *z * 1e3;
    const double last = depthsMm.empty() ? 0 : *std::max_element(depthsMm.begin(), depthsMm.end());
    if (last > *r.firstLevelDepthMm) {
      r.warnings.push_back({WarningCode::BelowFirstLevel, "", c.firstLevel, last, *r.firstLevelDepthMm});
    }
  }
  return r;
}

std::string Warning::english() const {
  switch (code) {
    case WarningCode::ThresholdNotReached:
      return "threshold " + subject + " (" + num(value) + " °C) is not reached: the surface peaks at " +
             num(other) + " °C";
    case WarningCode::ThresholdNotAboveAmbient:
      return "threshold " + subject + " (" + num(value) + " °C) is not above the ambient temperature " +
             num(other) + " °C, so it has no depth";
    case WarningCode::SurfaceMelts:
      return "the surface peak " + num(other) + " °C exceeds the melting temperature " + num(value) +
             " °C down to " + num(depthMm) +
             " mm; the model ignores the latent heat of melting, so the temperatures above it and the "
             "melted depth are estimates only";
    case WarningCode::BelowFirstLevel:
      return "below " + num(depthMm) + " mm the peak temperature stays under the first level " + num(value) +
             " °C: the points from there down to " + num(other) + " mm cross no level";
    case WarningCode::BelowThreshold:
      return "below " + num(depthMm) + " mm the peak temperature stays under threshold " + subject + " (" +
             num(value) + " °C): the points from there down to " + num(other) + " mm do not reach it";
    case WarningCode::NoPointPasses800:
      return "no point passes 800 °C (the surface peaks at " + num(other) +
             " °C): there is no t8/5 and no depth for the critical cooling rate";
    case WarningCode::SurfaceSlowerThanCritical:
      return "the surface cools from 800 °C to 500 °C at " + num(other) +
             " K/s on average, slower than the critical rate " + num(value) + " K/s: no depth cools fast enough";
  }
  return {};
}

std::string Warning::russian() const {
  switch (code) {
    case WarningCode::ThresholdNotReached:
      return "порог " + subject + " (" + num(value) + " °C) не достигается: максимум на поверхности " +
             num(other) + " °C";
    case WarningCode::ThresholdNotAboveAmbient:
      return "порог " + subject + " (" + num(value) + " °C) не выше начальной температуры " + num(other) +
             " °C, глубина для него не определена";
    case WarningCode::SurfaceMelts:
      return "максимум на поверхности " + num(other) + " °C выше температуры плавления " + num(value) +
             " °C до глубины " + num(depthMm) +
             " мм; модель не учитывает скрытую теплоту плавления, поэтому температуры выше неё и глубина "
             "расплава — лишь оценки";
    case WarningCode::BelowFirstLevel:
      return "глубже " + num(depthMm) + " мм максимальная температура ниже первого уровня " + num(value) +
             " °C: точки оттуда до " + num(other) + " мм не пересекают ни одного уровня";
    case WarningCode::BelowThreshold:
      return "глубже " + num(depthMm) + " мм максимальная температура ниже порога " + subject + " (" + num(value) +
             " °C): точки оттуда до " + num(other) + " мм его не достигают";
    case WarningCode::NoPointPasses800:
      return "ни одна точка не нагревается выше 800 °C (максимум на поверхности " + num(other) +
             " °C): t8/5 и глубина по критической скорости охлаждения не определены";
    case WarningCode::SurfaceSlowerThanCritical:
      return "поверхность охлаждается от 800 °C до 500 °C в среднем со скоростью " + num(other) +
             " K/с, медленнее критической " + num(value) + " K/с: нет глубины, охлаждающейся достаточно быстро";
  }
  return {};
}

}  // namespace ph::answers
