#include "physics/spot_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "physics/answers.h"
#include "physics/roots.h"
#include "physics/spot_case.h"

namespace ph::solver {

namespace roots = ph::physics::roots;
using physics::SpotBody;

namespace {

// The ranges a found figure is searched in: those an entered one is held to.
constexpr double kShortestPulse = 1e-6, kLongestPulse = 10;  // s
constexpr double kSlowest = 1e-3, kFastest = 1e6;            // mm/s
constexpr double kMostPower = 1e7;                           // W
// A pulse this many times the spot's own diffusion time is its steady state
// to a part in a thousand of its rise, less its last 1/sqrt(t).
constexpr double kSteadyPulses = 1e6;

// What varies: the power and either the pulse (s) or the speed (mm/s).
struct Setting {
  double powerW = 0;
  std::optional<double> pulseS;
  std::optional<double> speedMmS;
};

Case caseOf(const Case& base, const Setting& s) {
  Case c = base;
  c.builtIn = false;
  c.powerDensity.reset();
  c.surfaceMax.reset();
  c.beam->powerW = s.powerW;
  c.beam->speedMmS = s.speedMmS;
  if (s.pulseS) c.pulseMs = *s.pulseS * 1e3;
  return c;
}

// The spot's own diffusion time: its size squared over the diffusivity.
double spotTime(const Case& c) {
  const double size = std::max(c.beam->spot().alongTrack(), c.beam->spot().area() / c.beam->spot().alongTrack());
  return size * size / c.diffusivity();
}

// The peak rise at depth z at the case's point, as the answers take it, and
// the hottest surface point's.
double peakAt(const Case& base, const Setting& s, double z) { return SpotBody(caseOf(base, s)).peakRise(z); }
double surfaceAt(const Case& base, const Setting& s) { return SpotBody(caseOf(base, s)).surfaceRise(); }

// The boundary in log x between lo (where `below` holds) and hi.
template <typename F>
double logBoundary(double lo, double hi, const F& below) {
  const auto side = [&](double u) { return below(std::exp(u)) ? -1.0 : 1.0; };
  roots::Bisection b(std::log(lo), std::log(hi), -1.0, 1.0);
  for (int i = 0; i < 200 && !b.done(roots::Tolerance{0, 1e-12}); ++i) b.step(side);
  return std::exp(roots::midpoint(b.lower(), b.upper()));
}

double timeAbove(const SpotBody& h, double z, double celsius) {
  const double rise = celsius - h.ambient();
  const auto up = h.heatingCrossing(z, rise), down = h.coolingCrossing(z, rise);
  return up && down ? h.between(*up, *down) : 0.0;
}

// Whether the setting holds the threshold at the target long enough.
bool heldLongEnough(const SolveRequest& q, const Setting& s, double z) {
  if (!q.minTimeAboveMs) return true;
  return timeAbove(SpotBody(caseOf(q.base, s)), z, q.targetCelsius) * 1e3 >= *q.minTimeAboveMs;
}

}  // namespace

SolveResult solveSpot(const SolveRequest& q) {
  SolveResult r;
  const Case& c = q.base;
  const double z = q.targetDepthMm * 1e-3;
  const double riseK = q.targetCelsius - c.ambient;
  const bool scanning = q.findSpeed || q.speedMmS.has_value();
  const int given = q.powerW.has_value() + q.pulseMs.has_value() + q.speedMmS.has_value();
  if (given != 1 || (q.findSpeed && !q.powerW) || !(z > 0) || !(riseK > 0)) {
    r.status = SolveStatus::BadRequest;
    return r;
  }
  r.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  const std::optional<double> limitRise = r.surfaceLimitC ? std::optional(*r.surfaceLimitC - c.ambient) : std::nullopt;
  if (limitRise && !(riseK < *limitRise)) {
    r.status = SolveStatus::ThresholdNotBelowLimit;
    return r;
  }

  Setting found;
  if (!q.powerW) {
    // The power for a pulse or a speed: the rise per watt, then the least
    // time above by bisection.
    found = {1.0, q.pulseMs ? std::optional(*q.pulseMs * 1e-3) : std::nullopt, q.speedMmS};
    found.powerW = riseK / peakAt(c, found, z);
    if (!heldLongEnough(q, found, z)) {
      Setting top = found;
      top.powerW = kMostPower;
      if (heldLongEnough(q, top, z)) {
        found.powerW = logBoundary(found.powerW, kMostPower, [&](double p) {
          Setting s = found;
          s.powerW = p;
          return !heldLongEnough(q, s, z);
        });
      }
    }
  } else {
    // A pulse (or a speed) for the power: the peak grows with the pulse
    // (falls with the speed) towards the steady state of a spot that stands
    // still for ever.
    const double power = *q.powerW;
    // A finite spot on a plate has no steady state: the heat the plate
    // spreads sideways warms it as ln t for as long as the power is on, and
    // the slower a scan the hotter (as ln(1/v)). The longest pulse or the
    // slowest speed accepted then bounds what can be reached.
    const bool plate = c.thicknessMm.has_value();
    double steadyRise = std::numeric_limits<double>::infinity();
    if (!plate) {
      // The steady state from two long pulses: a finite spot's rise nears it
      // as 1/sqrt(t), so from t and 4t the limit is the later rise plus their
      // difference.
      const double steadyPulse = std::min(kSteadyPulses * spotTime(c), 1e9);
      const double nearer = peakAt(c, {power, steadyPulse, std::nullopt}, z);
      steadyRise = 2 * peakAt(c, {power, 4 * steadyPulse, std::nullopt}, z) - nearer;
    }
    const auto reaches = [&](const Setting& s) { return peakAt(c, s, z) >= riseK && heldLongEnough(q, s, z); };
    if (!(steadyRise > riseK)) {
      r.steadyCelsius = c.ambient + steadyRise;
      r.powerW = power;
      r.status = SolveStatus::SteadyStateShort;
      return r;
    }
    if (!scanning) {
      const Setting longest{power, kLongestPulse, std::nullopt};
      if (!reaches(longest)) {
        r.steadyCelsius = c.ambient + (plate ? peakAt(c, longest, z) : steadyRise);
        r.limitPulseMs = kLongestPulse * 1e3;
        r.deepestDepthMm = SpotBody(caseOf(c, longest)).depthReached(q.targetCelsius).value_or(0) * 1e3;
        r.powerW = power;
        r.status = SolveStatus::SteadyStateShort;
        return r;
      }
      const double pulse = reaches({power, kShortestPulse, std::nullopt})
                               ? kShortestPulse
                               : logBoundary(kShortestPulse, kLongestPulse, [&](double t) {
                                   return !reaches({power, t, std::nullopt});
                                 });
      found = {power, pulse, std::nullopt};
    } else {
      const Setting slowest{power, std::nullopt, kSlowest};
      if (!reaches(slowest)) {
        r.steadyCelsius = c.ambient + (plate ? peakAt(c, slowest, z) : steadyRise);
        if (plate) r.limitSpeedMmS = kSlowest;
        r.powerW = power;
        r.status = SolveStatus::SteadyStateShort;
        return r;
      }
      // The fastest speed that still reaches it.
      const double speed = reaches({power, std::nullopt, kFastest})
                               ? kFastest
                               : 1 / logBoundary(1 / kFastest, 1 / kSlowest, [&](double inverse) {
                                   return !reaches({power, std::nullopt, 1 / inverse});
                                 });
      found = {power, std::nullopt, speed};
    }
  }

  r.powerW = found.powerW;
  r.speedMmS = found.speedMmS;
  if (found.pulseS) r.pulseMs = *found.pulseS * 1e3;
  r.solved = caseOf(c, found);
  const SpotBody solved(*r.solved);
  r.powerDensity = solved.flux() * 1e-4;
  const double surfaceRise = solved.surfaceRise();
  r.surfacePeakC = c.ambient + surfaceRise;
  const answers::HardeningCriterion criterion{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};
  std::optional<double> checked = solved.depthReached(q.targetCelsius);
  const answers::Answers forward = answers::answer(*r.solved, {q.targetDepthMm}, criterion);
  if (q.criticalRateKs || q.minTimeAboveMs) {
    checked = forward.hardening && forward.hardening->depthMm ? std::optional(*forward.hardening->depthMm * 1e-3)
                                                              : std::nullopt;
  }
  if (checked) {
    r.checkedDepthMm = *checked * 1e3;
    r.depthError = std::fabs(*checked - z) / z;
  }
  if (!forward.coolingTimes.empty() && forward.coolingTimes.front().coolingRateKs) {
    const auto& m = forward.coolingTimes.front();
    r.coolingAtTarget = answers::CoolingMeasure{*m.coolingFromC, *m.coolingMs * 1e-3, *m.coolingRateKs};
  }
  r.timeAboveAtTargetMs = timeAbove(solved, z, q.targetCelsius) * 1e3;
  const bool coolsFast = !q.criticalRateKs || (r.coolingAtTarget && r.coolingAtTarget->rateKs >= *q.criticalRateKs);
  if (limitRise) r.marginK = *limitRise - surfaceRise;
  if (!limitRise || !(*r.marginK < 0)) {
    r.status = coolsFast ? SolveStatus::Solved : SolveStatus::CoolsTooSlowly;
    return r;
  }

  // Past the limit: the power, pulse or speed at which the hottest surface
  // point reaches it, and the deepest reach there.
  Setting limit = found;
  if (!q.powerW) {
    limit.powerW = found.powerW * *limitRise / surfaceRise;
    r.limitPowerW = limit.powerW;
  } else if (!scanning) {
    limit.pulseS = logBoundary(kShortestPulse, *found.pulseS, [&](double t) {
      return surfaceAt(c, {found.powerW, t, std::nullopt}) < *limitRise;
    });
    r.limitPulseMs = *limit.pulseS * 1e3;
  } else {
    limit.speedMmS = 1 / logBoundary(1 / kFastest, 1 / *found.speedMmS, [&](double inverse) {
      return surfaceAt(c, {found.powerW, std::nullopt, 1 / inverse}) < *limitRise;
    });
    r.limitSpeedMmS = limit.speedMmS;
  }
  if (const auto d = SpotBody(caseOf(c, limit)).depthReached(q.targetCelsius)) r.deepestDepthMm = *d * 1e3;
  r.status = SolveStatus::SurfaceLimitExceeded;
  return r;
}

WindowCell spotWindowCell(const WindowRequest& q, double pulseOrSpeed, double powerW) {
  const Setting s = q.speedAxis ? Setting{powerW, std::nullopt, pulseOrSpeed} : Setting{powerW, pulseOrSpeed * 1e-3, {}};
  const Case k = caseOf(q.base, s);
  const SpotBody h(k);
  // The body keeps the depths it has found: its hardening asks for the
  // target's again.
  return windowCellOf(
      q, pulseOrSpeed, powerW, h.surfaceRise(), [&](double celsius) { return h.depthReached(celsius); },
      [&](const answers::HardeningCriterion& k, std::optional<double>) { return answers::harden(h, k); },
      [&](double z) { return answers::coolingTime85(h, z); });
}

}  // namespace ph::solver
