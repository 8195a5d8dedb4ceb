#include "physics/answers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/number_text.h"
#include "physics/numerical_body.h"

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

namespace {

std::optional<double> reachOf(const HalfSpace& h, double celsius) { return depthReached(h, celsius); }
std::optional<double> reachOf(const numerical::NumericalBody& b, double celsius) { return b.depthReached(celsius); }

// With latent heat the solver gives the melt's depths itself: the
// liquidus's reach (fully melted) and the solidus's (melting begun).
std::optional<MeltingAnswer> latentMelting(const HalfSpace&, const Case&) { return std::nullopt; }
std::optional<MeltingAnswer> latentMelting(const numerical::NumericalBody& b, const Case& c) {
  const auto& s = b.solution();
  if (!c.real.latent || !(c.real.latent->joulesPerKg > 0) || !s.melted || !s.mushy) return std::nullopt;
  MeltingAnswer m;
  m.meltingC = c.real.latent->solidus;
  m.liquidusC = c.real.latent->liquidus;
  m.melts = s.mushy->depth.has_value();
  if (s.melted->depth) m.meltedDepthMm = s.melted->depth->value * 1e3;
  if (s.mushy->depth) m.mushyDepthMm = s.mushy->depth->value * 1e3;
  m.latentHeat = true;
  return m;
}

// The answers on either field: the exact one of constant properties, or a
// numerical solution through the same interface.
template <class H>
std::optional<double> coolingTime85On(const H& h, double z) {
  const Moment peak = h.peakMoment(z);
  const auto upper = h.coolingCrossing(z, kUpper - h.ambient(), peak);
  const auto lower = h.coolingCrossing(z, kLower - h.ambient(), peak);
  if (!upper || !lower) return std::nullopt;
  return h.between(*upper, *lower);
}

template <class H>
std::optional<CoolingMeasure> coolingMeasureOn(const H& h, double z) {
  const Moment peak = h.peakMoment(z);
  const double peakRise = h.rise(z, peak);
  const double lowerK = kLower - h.ambient(), upperK = kUpper - h.ambient();
  if (!(lowerK > 0) || !(peakRise > lowerK)) return std::nullopt;
  Moment from = peak;
  double fromC = h.ambient() + peakRise;
  if (peakRise > upperK) {
    if (const auto up = h.coolingCrossing(z, upperK, peak)) {
      from = *up;
      fromC = kUpper;
    }
  }
  const auto down = h.coolingCrossing(z, lowerK, peak);
  if (!down) return std::nullopt;
  const double seconds = h.between(from, *down);
  if (!(seconds > 0)) return std::nullopt;
  return CoolingMeasure{fromC, seconds, (fromC - kLower) / seconds};
}

template <class H>
double timeAboveOn(const H& h, double z, double celsius) {
  const Moment peak = h.peakMoment(z);
  const double riseK = celsius - h.ambient();
  const auto up = h.heatingCrossing(z, riseK, peak);
  const auto down = h.coolingCrossing(z, riseK, peak);
  return up && down ? h.between(*up, *down) : 0.0;
}



template <class H>
HardeningAnswer hardenOn(const H& h, const HardeningCriterion& k, std::optional<double> reach) {
  HardeningAnswer r;
  r.criterion = k;
  r.atSurface = coolingMeasureOn(h, 0.0);
  if (reach) r.thresholdDepthMm = *reach * 1e3;
  if (k.criticalRateKs && !(h.ambient() < kLower)) {
    r.verdict = HardeningVerdict::AmbientNotBelow500;
    return r;
  }
  if (k.criticalRateKs && !(k.thresholdC > kLower)) {
    r.verdict = HardeningVerdict::ThresholdNotAbove500;
    return r;
  }
  if (!reach) {
    r.verdict = HardeningVerdict::NotReached;
    return r;
  }
  r.surfaceTimeAboveMs = timeAboveOn(h, 0.0, k.thresholdC) * 1e3;
  r.atThresholdDepth = coolingMeasureOn(h, *reach);

  const auto coolsFast = [&](double z) {
    if (!k.criticalRateKs) return true;
    const auto m = coolingMeasureOn(h, z);
    return m && m->rateKs >= *k.criticalRateKs;
  };
  const auto longEnough = [&](double z) {
    return !k.minTimeAboveMs || timeAboveOn(h, z, k.thresholdC) * 1e3 >= *k.minTimeAboveMs;
  };
  const auto passes = [&](double z) { return coolsFast(z) && longEnough(z); };
  const auto found = [&](double z, HardeningVerdict v) {
    r.depthMm = z * 1e3;
    r.atDepth = coolingMeasureOn(h, z);
    r.verdict = v;
  };

  if (passes(*reach)) {
    found(*reach, HardeningVerdict::ByThreshold);
    return r;
  }
  if (!passes(0.0)) {
    r.verdict = coolsFast(0.0) ? HardeningVerdict::ByTimeAbove : HardeningVerdict::ByCooling;
    return r;
  }
  // Cooling slows and the time above shortens with depth, so the points that
  // pass lie above one root; the scan from the threshold's depth upwards
  // brackets its deepest one all the same, should either turn back.
  constexpr int kSteps = 32;
  double lo = 0.0, hi = *reach;
  for (int i = kSteps - 1; i >= 1; --i) {
    const double z = *reach * i / kSteps;
    if (passes(z)) {
      lo = z;
      break;
    }
    hi = z;
  }
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    (passes(mid) ? lo : hi) = mid;
  }
  found(lo, coolsFast(hi) ? HardeningVerdict::ByTimeAbove : HardeningVerdict::ByCooling);
  return r;
}

template <class H>
Answers answerOn(const H& h, const Case& c, const std::vector<double>& depthsMm,
                 const std::optional<HardeningCriterion>& criterion) {
  Answers r;
  r.surfacePeakC = c.ambient + h.surfaceRise();
  r.warnings = ladderWarnings(c);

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
    if (const auto z = reachOf(h, t.celsius)) a.depthMm = *z * 1e3;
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
    if (const auto t = coolingTime85On(h, p.z)) {
      x.t85Ms = *t * 1e3;
      x.meanCoolingRateKs = (kUpper - kLower) / *t;
    }
    if (const auto m = coolingMeasureOn(h, p.z)) {
      x.coolingFromC = m->fromC;
      x.coolingMs = m->seconds * 1e3;
      x.coolingRateKs = m->rateKs;
    }
    r.coolingTimes.push_back(x);
  }

  if (criterion) {
    HardeningAnswer hd = hardenOn(h, *criterion, reachOf(h, criterion->thresholdC));
    if (criterion->criticalRateKs && !(r.surfacePeakC > kUpper)) {
      r.warnings.push_back({WarningCode::NoPointPasses800, "", 0, r.surfacePeakC, 0});
    }
    if (hd.verdict == HardeningVerdict::ByCooling && !hd.depthMm && hd.atSurface) {
      r.warnings.push_back({WarningCode::SurfaceSlowerThanCritical, "", *criterion->criticalRateKs,
                            hd.atSurface->rateKs, hd.atSurface->fromC});
    }
    if (hd.verdict == HardeningVerdict::ByTimeAbove && !hd.depthMm && hd.surfaceTimeAboveMs) {
      r.warnings.push_back({WarningCode::SurfaceTooBrieflyAbove, criterion->threshold,
                            *criterion->minTimeAboveMs, *hd.surfaceTimeAboveMs, 0});
    }
    r.hardening = std::move(hd);
  }

  if (auto latent = latentMelting(h, c)) {
    r.melting = latent;
  } else if (c.melting) {
    MeltingAnswer m;
    m.meltingC = *c.melting;
    m.melts = r.surfacePeakC > *c.melting;
    if (m.melts) {
      if (const auto z = reachOf(h, *c.melting)) m.meltedDepthMm = *z * 1e3;
      r.warnings.push_back(
          {WarningCode::SurfaceMelts, "", *c.melting, r.surfacePeakC, m.meltedDepthMm.value_or(0)});
    }
    r.melting = m;
  }

  if (const auto z = reachOf(h, c.firstLevel)) {
    r.firstLevelDepthMm = *z * 1e3;
    const double last = depthsMm.empty() ? 0 : *std::max_element(depthsMm.begin(), depthsMm.end());
    if (last > *r.firstLevelDepthMm) {
      r.warnings.push_back({WarningCode::BelowFirstLevel, "", c.firstLevel, last, *r.firstLevelDepthMm});
    }
  }
  return r;
}

}  // namespace

std::optional<double> coolingTime85(const HalfSpace& h, double z) { return coolingTime85On(h, z); }
std::optional<CoolingMeasure> coolingMeasure(const HalfSpace& h, double z) { return coolingMeasureOn(h, z); }
double timeAbove(const HalfSpace& h, double z, double celsius) { return timeAboveOn(h, z, celsius); }

HardeningAnswer harden(const HalfSpace& h, const HardeningCriterion& k) {
  return hardenOn(h, k, depthReached(h, k.thresholdC));
}
HardeningAnswer harden(const HalfSpace& h, const HardeningCriterion& k, std::optional<double> reach) {
  return hardenOn(h, k, reach);
}

std::vector<Warning> ladderWarnings(const Case& c) {
  std::vector<Warning> out;
  const std::pair<const char*, const std::optional<double>*> ladder[] = {
      {"Ac1", &c.ac1}, {"Ac3", &c.ac3}, {"melt", &c.melting}};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i + 1; j < 3; ++j) {
      const auto& lower = *ladder[i].second;
      const auto& upper = *ladder[j].second;
      if (lower && upper && !(*lower < *upper)) {
        out.push_back({WarningCode::ThresholdsOutOfOrder, ladder[j].first, *upper, *lower, 0, ladder[i].first});
      }
    }
  }
  return out;
}

std::optional<HardeningCriterion> hardeningCriterion(const Case& c, const std::optional<std::string>& name,
                                                     std::optional<double> minTimeAboveMs) {
  const std::string wanted = name.value_or("Ac3");
  for (const Threshold& t : c.thresholds) {
    if (t.name == wanted) return HardeningCriterion{t.name, t.celsius, c.criticalCoolingRate, minTimeAboveMs};
  }
  return std::nullopt;
}

Answers answer(const Case& c) {
  std::vector<double> mm;
  for (const double z : exact::pointDepths(c)) mm.push_back(z * 1e3);
  return answer(c, mm);
}

Answers answer(const Case& c, const std::vector<double>& depthsMm) {
  return answer(c, depthsMm, hardeningCriterion(c));
}

Answers answer(const numerical::NumericalBody& body, const Case& c, const std::vector<double>& depthsMm,
               const std::optional<HardeningCriterion>& criterion) {
  return answerOn(body, c, depthsMm, criterion);
}

Answers answer(const Case& c, const std::vector<double>& depthsMm,
               const std::optional<HardeningCriterion>& criterion) {
  if (c.numerical()) return answerOn(numerical::NumericalBody(c), c, depthsMm, criterion);
  return answerOn(HalfSpace(c), c, depthsMm, criterion);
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
             " °C): there is no t8/5; the cooling is measured from each point's peak down to 500 °C";
    case WarningCode::SurfaceSlowerThanCritical:
      return "the surface cools from " + num(depthMm) + " °C to 500 °C at " + num(other) +
             " K/s on average, slower than the critical rate " + num(value) + " K/s: no depth hardens";
    case WarningCode::SurfaceTooBrieflyAbove:
      return "the surface stays above threshold " + subject + " for " + num(other) + " ms, less than the " +
             num(value) + " ms asked for: no depth hardens";
    case WarningCode::ThresholdsOutOfOrder:
      return "threshold " + subject + " (" + num(value) + " °C) is not above " + otherSubject + " (" + num(other) +
             " °C): a steel's Ac1, Ac3 and melting temperature rise in that order; check the values";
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
             " °C): t8/5 не определено; охлаждение оценивается от максимума каждой точки до 500 °C";
    case WarningCode::SurfaceSlowerThanCritical:
      return "поверхность охлаждается от " + num(depthMm) + " °C до 500 °C в среднем со скоростью " + num(other) +
             " K/с, медленнее критической " + num(value) + " K/с: закалки нет ни на какой глубине";
    case WarningCode::SurfaceTooBrieflyAbove:
      return "поверхность находится выше порога " + subject + " " + num(other) + " мс, меньше заданных " +
             num(value) + " мс: закалки нет ни на какой глубине";
    case WarningCode::ThresholdsOutOfOrder:
      return "порог " + subject + " (" + num(value) + " °C) не выше " + otherSubject + " (" + num(other) +
             " °C): у стали Ac1, Ac3 и температура плавления идут по возрастанию; проверьте значения";
  }
  return {};
}

}  // namespace ph::answers
