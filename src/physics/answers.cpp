/*
 * Turns a case's temperature field into engineering answers: depths reached, times above a
 * temperature, cooling measures, hardened and melted depths, and warnings. The public answer()
 * picks the body that models the case and hands it to one template, which asks the same questions
 * of whichever body it gets. Small overloads absorb the differences between bodies, such as how a
 * depth is found or whether a plate has a back face. Hardening starts from the depth the threshold
 * reaches and searches upwards from there for the deepest point that also meets the rest of the
 * criterion. Inside, depths are in metres and times in seconds; the answers carry mm and ms.
 */
#include "physics/answers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "physics/history_case.h"
#include "physics/numerical_body.h"
#include "physics/roots.h"
#include "physics/spot_case.h"

namespace ph::answers {

using exact::HalfSpace;
using exact::Moment;
namespace roots = ph::physics::roots;

namespace {

constexpr double kUpper = 800.0;  // °C, t8/5 starts here
constexpr double kLower = 500.0;  // °C, and ends here

}  // namespace

// Works in temperature rise over ambient: 800 °C with an ambient of 20 °C seeks a peak rise of 780
// K. The negated comparisons also turn a NaN away before the root search, which needs a target
// strictly between zero and the surface rise.
std::optional<double> depthReached(const HalfSpace& h, double celsius) {
  const double target = celsius - h.ambient();
  if (!(target > 0) || !(target < h.surfaceRise())) return std::nullopt;
  // The peak falls with depth; by the envelope rule its slope in z is the
  // gradient at the moment of the peak, which makes Newton steps cheap.
  const double first = 2.0 * std::sqrt(h.diffusivity() * h.pulse());
  // Doubles the depth until the peak has fallen below the target, which gives the lower end of the
  // bracket too. If 0.1 and 0.2 mm are still hot enough and 0.4 mm is not, the root lies between
  // 0.2 and 0.4 mm; if the first guess is already below, the bracket starts at the surface.
  const auto below = roots::scaleUntil(first, 2.0, [&](double z) { return h.peakRise(z) < target; }, 2000);
  if (!below) throw std::domain_error("no depth found below a threshold's reach");
  const double hi = *below, lo = hi == first ? 0.0 : 0.5 * hi;
  const auto fdf = [&](double z) {
    // Finding the moment of the peak is shared by value and slope. The slope is right only at that
    // moment, where the time derivative vanishes and the moment's own shift with depth drops out.
    const Moment m = h.peakMoment(z);
    return roots::Slope{h.rise(z, m) - target, h.gradient(z, m)};
  };
  // The peak above the target at lo, below it at hi.
  roots::SafeNewton s(fdf, lo, hi, 1.0, -1.0, roots::midpoint(lo, hi), roots::SafeNewton::Guard::kBracket);
  // Stopped on the step, or on the bracket as it was before the step.
  for (int it = 0; it < 100 && s.value() != 0; ++it) {
    // The bracket is read before the step because the step may change it. Both tolerances are
    // relative and about nine times double precision's epsilon, so tightening them gains nothing
    // and would leave the loop to its cap of 100.
    const double upper = s.upper(), width = upper - s.lower();
    s.step(fdf);
    if (std::fabs(s.lastStep()) <= 2e-15 * s.root() || width <= 2e-15 * upper) break;
  }
  return s.root();
}

namespace {

// One name for four kinds of body, so that the templates further down need not know which one they
// hold.
std::optional<double> reachOf(const HalfSpace& h, double celsius) { return depthReached(h, celsius); }
std::optional<double> reachOf(const numerical::NumericalBody& b, double celsius) { return b.depthReached(celsius); }
std::optional<double> reachOf(const physics::SpotBody& b, double celsius) { return b.depthReached(celsius); }
std::optional<double> reachOf(const physics::HistoryCase& h, double celsius) { return h.depthReached(celsius); }

// The depth a temperature judged at the hottest surface point reaches
// (melting, boiling): the uniform surface's is everywhere the same, a
// spot's is under its centre or its track's centre line.
template <class H>
std::optional<double> hottestReachOf(const H& h, double celsius) { return reachOf(h, celsius); }
// A non-template overload wins over the template for a spot, whose body may describe a line away
// from the centre; melting and boiling are judged at the hottest point instead.
std::optional<double> hottestReachOf(const physics::SpotBody& b, double celsius) {
  return b.centreDepthReached(celsius);
}

// What the 1-D model says of a spot's case; nothing for a uniform surface.
template <class H>
std::optional<OneDimensionalComparison> oneDimensionalOf(const H&, const Case&) {
  return std::nullopt;
}
// Builds a second body from the same case and power with the one-dimensional model and compares
// surface rises and threshold depths. Rises are compared, not temperatures, since the ambient
// would dilute the ratio: 900 K against 1000 K gives 0.9 and a difference of 0.1, whatever the
// ambient.
std::optional<OneDimensionalComparison> oneDimensionalOf(const physics::SpotBody& h, const Case& c) {
  using physics::SpotBody;
  const double power = h.beam().power;
  // Under the hottest surface point: the point's own body when it lies there.
  std::optional<SpotBody> centre;
  // A new centre body is made only for an offset line; the optional owns it for the rest of the
  // function, because the reference chosen next may point into it.
  if (h.beam().offset != 0) centre.emplace(c, power, SpotBody::Line::centre);
  const SpotBody& spot = centre ? *centre : h;
  const SpotBody model(c, power, SpotBody::Line::centre, SpotBody::Model::oneDimensional);
  OneDimensionalComparison r;
  const double spotRise = spot.surfaceRise(), modelRise = model.surfaceRise();
  r.spotSurfacePeakC = c.ambient + spotRise;
  r.modelSurfacePeakC = c.ambient + modelRise;
  r.riseRatio = spotRise / modelRise;
  r.largestDifference = std::fabs(r.riseRatio - 1);
  for (const Threshold& t : c.thresholds) {
    OneDimensionalComparison::ThresholdDepth d{t.name, t.celsius, {}, {}};
    if (const auto z = spot.depthReached(t.celsius)) d.spotMm = *z * 1e3;
    if (const auto z = model.depthReached(t.celsius)) d.modelMm = *z * 1e3;
    if (d.spotMm && d.modelMm) {
      r.largestDifference = std::max(r.largestDifference, std::fabs(*d.spotMm / *d.modelMm - 1));
    } else if (d.spotMm || d.modelMm) {
      // A depth that only one of the two has allows no ratio. Counting it as 1 lifts the
      // difference past the tolerated 0.05, so off() holds. A threshold neither reaches changes
      // nothing.
      r.largestDifference = std::max(r.largestDifference, 1.0);
    }
    r.thresholds.push_back(d);
  }
  return r;
}

// How finely a root in depth is worth seeking, relative: the exact field to
// the last bit, a numerical one well below its stated error.
double depthResolution(const HalfSpace&) { return 0; }
// A spot's field holds 1e-9 of each rise; its moments, and so the cooling
// measure a hardened depth is judged by, about 1e-6 of themselves.
double depthResolution(const physics::SpotBody&) { return 1e-6; }
double depthResolution(const physics::HistoryCase&) { return 0; }
// A thousandth of the solution's estimated error: 1e-3 gives 1e-6. The floor of 1e-6 on the error
// keeps the resolution from falling below 1e-9 when the estimate is tiny or zero.
double depthResolution(const numerical::NumericalBody& b) {
  return 1e-3 * std::max(b.solution().estimatedError, 1e-6);
}

// With latent heat the solver gives the melt's depths itself: the
// liquidus's reach (fully melted) and the solidus's (melting begun).
std::optional<MeltingAnswer> latentMelting(const HalfSpace&, const Case&) { return std::nullopt; }
std::optional<MeltingAnswer> latentMelting(const physics::SpotBody&, const Case&) { return std::nullopt; }
std::optional<MeltingAnswer> latentMelting(const physics::HistoryCase&, const Case&) { return std::nullopt; }
// Returns nothing unless the case has a positive latent heat and the solution carries both melt
// records; the caller then falls back to the plain melting temperature. Melting is judged by the
// solidus's reach, so a surface that is only mushy counts as melting but has no melted depth.
std::optional<MeltingAnswer> latentMelting(const numerical::NumericalBody& b, const Case& c) {
  const auto& s = b.solution();
  if (!c.real.latent || !(c.real.latent->joulesPerKg > 0) || !s.melted || !s.mushy) return std::nullopt;
  MeltingAnswer m;
  m.meltingC = c.real.latent->solidus;
  m.liquidusC = c.real.latent->liquidus;
  m.melts = s.mushy->depth.has_value();
  if (s.melted->depth) m.meltedDepthMm = s.melted->depth->value * 1e3;
  if (s.mushy->depth) m.mushyDepthMm = s.mushy->depth->value * 1e3;
  // A stay of zero, or one that is not finite because the surface does not come back below, has no
  // length to report and becomes nullopt.
  const auto stay = [&](double celsius) -> std::optional<double> {
    const double seconds = b.timeAbove(0, celsius);
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds * 1e3;
  };
  if (m.melts) m.meltingMs = stay(m.meltingC);
  // Asked only when the liquidus has a depth, so a mushy surface leaves the liquid time empty.
  if (m.meltedDepthMm) m.liquidMs = stay(*m.liquidusC);
  m.latentHeat = true;
  return m;
}

// The answers on either field: the exact one of constant properties, or a
// numerical solution through the same interface.
template <class H>
std::optional<double> coolingTime85On(const H& h, double z) {
  // Crossings are sought in rises: with an ambient of 20 °C they are 780 K and 480 K. The peak's
  // moment is found once and passed to both searches.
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
  // With an ambient of 20 °C the limits are 480 K and 780 K. A peak of 620 °C starts the measure
  // at the peak itself, and 0.2 s down to 500 °C gives 120 / 0.2 = 600 K/s. A peak of 900 °C
  // starts at the 800 °C crossing, and 0.2 s gives 1500 K/s.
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
  // Guards the division that follows: an interval of zero or NaN has no rate.
  if (!(seconds > 0)) return std::nullopt;
  return CoolingMeasure{fromC, seconds, (fromC - kLower) / seconds};
}

template <class H>
double timeAboveOn(const H& h, double z, double celsius) {
  const Moment peak = h.peakMoment(z);
  const double riseK = celsius - h.ambient();
  const auto up = h.heatingCrossing(z, riseK, peak);
  const auto down = h.coolingCrossing(z, riseK, peak);
  // Needs both crossings. A point that does not pass the temperature gets 0 and not an empty
  // value, so a minimum time can be compared with it directly.
  return up && down ? h.between(*up, *down) : 0.0;
}

// A threshold's passage up and down at depth z, under a single pulse.
template <class H>
ThresholdAtPoint thresholdAtOn(const H& h, double z, double riseK) {
  // The depth is filled in regardless; the times and rates are set together or left empty
  // together, so a reader may test one of them for the rest.
  ThresholdAtPoint x;
  x.depthMm = z * 1e3;
  const Moment peak = h.peakMoment(z);
  const auto up = h.heatingCrossing(z, riseK, peak);
  const auto down = h.coolingCrossing(z, riseK, peak);
  if (up && down) {
    x.heatingMs = h.seconds(*up) * 1e3;
    x.coolingMs = h.seconds(*down) * 1e3;
    x.aboveMs = h.between(*up, *down) * 1e3;
    x.heatingRateKs = h.rate(z, *up);
    x.coolingRateKs = h.rate(z, *down);
  }
  return x;
}

template <class H>
double peakRiseOn(const H& h, double z) {
  return h.rise(z, h.peakMoment(z));
}

// A field of several pulses is judged by its global peak and its last
// cooling, and a point's time above a temperature is the sum over all its
// passages (physics/history_case.h).
std::optional<double> coolingTime85On(const physics::HistoryCase& h, double z) { return h.coolingTime85(z); }
std::optional<CoolingMeasure> coolingMeasureOn(const physics::HistoryCase& h, double z) {
  return h.coolingMeasure(z);
}
double timeAboveOn(const physics::HistoryCase& h, double z, double celsius) { return h.timeAbove(z, celsius); }
ThresholdAtPoint thresholdAtOn(const physics::HistoryCase& h, double z, double riseK) {
  // The shared interface passes a rise over ambient while this body takes a temperature, so the
  // ambient is added back.
  return h.thresholdAt(z, h.ambient() + riseK);
}
double peakRiseOn(const physics::HistoryCase& h, double z) { return h.peakRise(z); }

// A numerical solution judges a train or a plate by the same conventions
// (physics/numerical_body.h).
std::optional<double> coolingTime85On(const numerical::NumericalBody& b, double z) { return b.coolingTime85(z); }
std::optional<CoolingMeasure> coolingMeasureOn(const numerical::NumericalBody& b, double z) {
  return b.coolingMeasure(z);
}
double timeAboveOn(const numerical::NumericalBody& b, double z, double celsius) { return b.timeAbove(z, celsius); }
ThresholdAtPoint thresholdAtOn(const numerical::NumericalBody& b, double z, double riseK) {
  return b.thresholdAt(z, b.ambient() + riseK);
}
double peakRiseOn(const numerical::NumericalBody& b, double z) { return b.peakRise(z); }

// Whether a depth a temperature reaches is a plate's back face: the whole
// plate passes it, and no point lies below it.
template <class H>
bool throughOn(const H&, double) {
  // The default for bodies without a thickness to compare with: a depth reached is taken as a true
  // limit, with cooler points below it.
  return false;
}
bool throughOn(const physics::HistoryCase& h, double z) {
  // The case gives its thickness in mm and z is in metres. Equality counts as through, since the
  // back face itself is the deepest depth there is. The numerical overload compares without a
  // factor, its thickness being in metres.
  const auto L = h.theCase().thicknessMm;
  return L && z >= *L * 1e-3;
}
bool throughOn(const numerical::NumericalBody& b, double z) {
  const auto L = b.thickness();
  return L && z >= *L;
}



template <class H>
HardeningAnswer hardenOn(const H& h, const HardeningCriterion& k, std::optional<double> reach) {
  // Judges in stages and returns at the first that settles the verdict. The surface's cooling
  // measure and the threshold's depth are filled in first, so that even an answer that is not
  // applicable carries them where they exist.
  HardeningAnswer r;
  r.criterion = k;
  r.atSurface = coolingMeasureOn(h, 0.0);
  if (reach) r.thresholdDepthMm = *reach * 1e3;
  // The 500 °C conditions matter only with a critical rate, because the cooling measure ends at
  // 500 °C. They come before the test of reach, so an ambient of 520 °C is reported as such even
  // when the threshold is not reached either.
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

  // Without a critical rate any point passes. With one, a point that has no cooling measure fails,
  // as there is nothing to show that it cools fast enough.
  const auto coolsFast = [&](double z) {
    if (!k.criticalRateKs) return true;
    const auto m = coolingMeasureOn(h, z);
    return m && m->rateKs >= *k.criticalRateKs;
  };
  const auto longEnough = [&](double z) {
    return !k.minTimeAboveMs || timeAboveOn(h, z, k.thresholdC) * 1e3 >= *k.minTimeAboveMs;
  };
  const auto passes = [&](double z) { return coolsFast(z) && longEnough(z); };
  // Depth, measure and verdict are set together, so a hardened depth comes with the cooling found
  // at that same point.
  const auto found = [&](double z, HardeningVerdict v) {
    r.depthMm = z * 1e3;
    r.atDepth = coolingMeasureOn(h, z);
    r.verdict = v;
  };

  // The threshold's depth is the deepest candidate, so when it passes no search is needed.
  if (passes(*reach)) {
    found(*reach, HardeningVerdict::ByThreshold);
    return r;
  }
  // A surface that fails ends the search without a depth. When both conditions fail, cooling is
  // the one named.
  if (!passes(0.0)) {
    r.verdict = coolsFast(0.0) ? HardeningVerdict::ByTimeAbove : HardeningVerdict::ByCooling;
    return r;
  }
  // Cooling slows and the time above shortens with depth, so the points that
  // pass lie above one root; the scan from the threshold's depth upwards
  // brackets its deepest one all the same, should either turn back.
  constexpr int kSteps = 32;
  // From here on lo passes and hi fails: the surface and the threshold's depth have just been
  // shown to do so.
  double lo = 0.0, hi = *reach;
  // Scans the inner 31 points from deep to shallow. With a reach of 3.2 mm they lie 0.1 mm apart;
  // if 2.0 mm is the first to pass, the bracket is 2.0 to 2.1 mm. If none passes, lo stays at the
  // surface and hi ends at 0.1 mm.
  for (int i = kSteps - 1; i >= 1; --i) {
    const double z = *reach * i / kSteps;
    if (passes(z)) {
      lo = z;
      break;
    }
    hi = z;
  }
  // Bisection keeps lo passing and hi failing. Where the resolution is 0 the width test cannot
  // stop it before the ends meet; the loop then ends when the midpoint no longer falls strictly
  // between them in double precision.
  for (int i = 0; i < 200 && hi - lo > depthResolution(h) * hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    (passes(mid) ? lo : hi) = mid;
  }
  // Reports the passing end, so the depth given meets the criterion itself. The reason is read
  // from the failing end just below it: if cooling is still fast enough there, the time above must
  // be what fails.
  found(lo, coolsFast(hi) ? HardeningVerdict::ByTimeAbove : HardeningVerdict::ByCooling);
  return r;
}

template <class H>
Answers answerOn(const H& h, const Case& c, const std::vector<double>& depthsMm,
                 const std::optional<HardeningCriterion>& criterion) {
  // Fills the answers in dependent steps: the surface peak comes first because the warnings on
  // thresholds, melting, boiling and the first level are measured against it.
  Answers r;
  r.surfacePeakC = c.ambient + h.surfaceRise();
  r.warnings = ladderWarnings(c);

  // A depth asked for, in metres, with its peak found once here and used again for the cooling
  // times.
  struct Point {
    double z;
    double peakC;
  };
  std::vector<Point> points;
  for (const double mm : depthsMm) {
    const double z = mm * 1e-3;
    points.push_back({z, c.ambient + peakRiseOn(h, z)});
  }

  for (const Threshold& t : c.thresholds) {
    ThresholdAnswer a;
    a.name = t.name;
    a.celsius = t.celsius;
    if (const auto z = reachOf(h, t.celsius)) a.depthMm = *z * 1e3;
    // The greatest depth is searched for, not taken from the end, so the depths may come in any
    // order; with none asked for it is 0 and the warning below cannot arise.
    const double last = depthsMm.empty() ? 0 : *std::max_element(depthsMm.begin(), depthsMm.end());
    // A depth that is a plate's back face draws no warning, since the whole plate passes the
    // threshold and no point lies beyond its reach.
    if (a.depthMm && last > *a.depthMm && !throughOn(h, *a.depthMm * 1e-3)) {
      r.warnings.push_back({WarningCode::BelowThreshold, t.name, t.celsius, last, *a.depthMm});
    }
    // The ambient is tested first, so a threshold gets at most one of these two warnings. One
    // equal to the surface peak counts as not reached, in line with depthReached, which needs the
    // peak to exceed it.
    if (!(t.celsius > c.ambient)) {
      r.warnings.push_back({WarningCode::ThresholdNotAboveAmbient, t.name, t.celsius, c.ambient, 0});
    } else if (!(t.celsius < r.surfacePeakC)) {
      r.warnings.push_back({WarningCode::ThresholdNotReached, t.name, t.celsius, r.surfacePeakC, 0});
    }
    const double riseK = t.celsius - c.ambient;
    for (const Point& p : points) a.points.push_back(thresholdAtOn(h, p.z, riseK));
    r.thresholds.push_back(a);
  }

  for (const Point& p : points) {
    CoolingTimeAtPoint x;
    x.depthMm = p.z * 1e3;
    x.peakC = p.peakC;
    if (const auto t = coolingTime85On(h, p.z)) {
      x.t85Ms = *t * 1e3;
      // The fixed 300 K span over the time in seconds: 0.1 s gives 3000 K/s. The rate below uses
      // the point's own starting temperature and so also exists for peaks between 500 and 800 °C.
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
    // The missing depth tells a failing surface from an ordinary cooling limit deeper down, which
    // carries the same verdict and needs no warning. The ByTimeAbove case below is told apart in
    // the same way.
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

  // An answer with latent heat takes precedence, as it separates solidus from liquidus; the single
  // melting temperature is used only in its absence.
  if (auto latent = latentMelting(h, c)) {
    r.melting = latent;
  } else if (c.melting) {
    MeltingAnswer m;
    m.meltingC = *c.melting;
    m.melts = r.surfacePeakC > *c.melting;
    if (m.melts) {
      if (const auto z = hottestReachOf(h, *c.melting)) m.meltedDepthMm = *z * 1e3;
      r.warnings.push_back(
          {WarningCode::SurfaceMelts, "", *c.melting, r.surfacePeakC, m.meltedDepthMm.value_or(0)});
    }
    r.melting = m;
  }

  // The hottest temperature of the case is its surface peak; past the
  // boiling point the field, without evaporation, is not physical.
  if (c.boiling && r.surfacePeakC > *c.boiling) {
    const auto z = hottestReachOf(h, *c.boiling);
    r.warnings.push_back({WarningCode::SurfaceBoils, "", *c.boiling, r.surfacePeakC, z ? *z * 1e3 : 0});
  }

  if (const auto z = reachOf(h, c.firstLevel)) {
    r.firstLevelDepthMm = *z * 1e3;
    const double last = depthsMm.empty() ? 0 : *std::max_element(depthsMm.begin(), depthsMm.end());
    if (last > *r.firstLevelDepthMm && !throughOn(h, *r.firstLevelDepthMm * 1e-3)) {
      r.warnings.push_back({WarningCode::BelowFirstLevel, "", c.firstLevel, last, *r.firstLevelDepthMm});
    }
  } else if (!(r.surfacePeakC > c.firstLevel)) {
    // Tests the surface again instead of taking a missing depth as proof: a first level at or
    // below the ambient has no depth either, though the surface may well exceed it.
    r.warnings.push_back({WarningCode::SurfaceBelowFirstLevel, "", c.firstLevel, r.surfacePeakC, 0});
  }
  // Empty for bodies other than a spot's, so the warning is confined to spots.
  r.oneDimensional = oneDimensionalOf(h, c);
  if (r.oneDimensional && r.oneDimensional->off()) {
    r.warnings.push_back({WarningCode::OneDimensionalOff, "", r.oneDimensional->riseRatio,
                          r.oneDimensional->modelSurfacePeakC, 0});
  }
  return r;
}

}  // namespace

// The templates stay private to this file; these plain functions offer them for the body types
// that callers use.
std::optional<double> coolingTime85(const HalfSpace& h, double z) { return coolingTime85On(h, z); }
std::optional<CoolingMeasure> coolingMeasure(const HalfSpace& h, double z) { return coolingMeasureOn(h, z); }
double timeAbove(const HalfSpace& h, double z, double celsius) { return timeAboveOn(h, z, celsius); }

std::optional<double> coolingTime85(const numerical::NumericalBody& b, double z) { return coolingTime85On(b, z); }
std::optional<CoolingMeasure> coolingMeasure(const numerical::NumericalBody& b, double z) {
  return coolingMeasureOn(b, z);
}
double timeAbove(const numerical::NumericalBody& b, double z, double celsius) { return timeAboveOn(b, z, celsius); }
HardeningAnswer harden(const numerical::NumericalBody& b, const HardeningCriterion& k, std::optional<double> reach) {
  return hardenOn(b, k, reach);
}
// Finds the threshold's depth itself. The overload with a reach spares a caller who already has it
// the same root search; that reach must belong to the same threshold, since the search for the
// hardened depth starts from it.
HardeningAnswer harden(const physics::HistoryCase& h, const HardeningCriterion& k) {
  return hardenOn(h, k, h.depthReached(k.thresholdC));
}
HardeningAnswer harden(const physics::HistoryCase& h, const HardeningCriterion& k, std::optional<double> reach) {
  return hardenOn(h, k, reach);
}

HardeningAnswer harden(const physics::SpotBody& b, const HardeningCriterion& k) {
  return hardenOn(b, k, reachOf(b, k.thresholdC));
}
std::optional<double> coolingTime85(const physics::SpotBody& b, double z) { return coolingTime85On(b, z); }

HardeningAnswer harden(const HalfSpace& h, const HardeningCriterion& k) {
  return hardenOn(h, k, depthReached(h, k.thresholdC));
}
HardeningAnswer harden(const HalfSpace& h, const HardeningCriterion& k, std::optional<double> reach) {
  return hardenOn(h, k, reach);
}

// Compares Ac1 with Ac3, Ac1 with melt and Ac3 with melt, skipping a pair with a missing value;
// equal values count as out of order. Ac1 at 850 and Ac3 at 800 give a warning with subject Ac3,
// value 800, other 850 and Ac1 as the second subject.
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
  // The first threshold of the wanted name is taken, and the name must match exactly. The critical
  // rate comes from the case and may be empty, which leaves the threshold and any minimum time to
  // decide.
  for (const Threshold& t : c.thresholds) {
    if (t.name == wanted) return HardeningCriterion{t.name, t.celsius, c.criticalCoolingRate, minTimeAboveMs};
  }
  return std::nullopt;
}

Answers answer(const Case& c) {
  std::vector<double> mm;
  // The case's own points come in metres, while the overload called next takes mm.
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
  // The order decides which body answers: a numerical case goes to the solver even when it has a
  // beam, and a beam comes before the question of several pulses. What is left is a uniform
  // surface under a single pulse, which the half-space solves. The answers hold plain values, so
  // none of them depends on the body after the return.
  if (c.numerical()) return answerOn(*numerical::bodyOf(c), c, depthsMm, criterion);
  if (c.beam) return answerOn(*physics::spotBodyOf(c), c, depthsMm, criterion);
  if (!c.singlePulse()) return answerOn(*physics::historyCaseOf(c), c, depthsMm, criterion);
  return answerOn(HalfSpace(c), c, depthsMm, criterion);
}

}  // namespace ph::answers
