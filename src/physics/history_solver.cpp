#include "physics/history_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "physics/history_case.h"
#include "physics/roots.h"

namespace ph::solver {

namespace roots = ph::physics::roots;
using physics::HistoryCase;

namespace {

constexpr double kShortestPulse = 1e-6;  // s, the shortest a case accepts
constexpr double kHighestFlux = 1e14;    // W/m², the highest a case accepts

// The base's shape with a pulse length and a flux (a schedule keeps its
// own length).
Case shaped(const Case& base, double pulseSeconds, double flux) {
  Case c = base;
  c.builtIn = false;
  if (c.schedule.empty()) c.pulseMs = pulseSeconds * 1e3;
  c.powerDensity = flux * 1e-4;
  c.surfaceMax.reset();
  return c;
}

// The field of a unit flux for a pulse length: the rise is linear in the
// flux, so one scan per depth answers for every flux.
struct UnitField {
  Case c;
  HistoryCase h;
  UnitField(const Case& base, double pulseSeconds) : c(shaped(base, pulseSeconds, 1e4)), h(c) {}
  double peakPerFlux(double z) const { return h.peakRise(z) * 1e-4; }
  double surfacePerFlux() const { return h.surfacePeakRise() * 1e-4; }
};

double longestPulse(const Case& base) {
  return longestPulseMs(base) * 1e-3;
}

// The bracket [log x, log x'] between lo, where `below` holds, and hi, where
// it does not, to the last bits.
template <typename F>
std::pair<double, double> logBisection(double lo, double hi, const F& below) {
  const auto side = [&](double u) { return below(std::exp(u)) ? -1.0 : 1.0; };
  roots::Bisection s(std::log(lo), std::log(hi), -1.0, 1.0);
  for (int i = 0; i < 200 && !s.done(roots::Tolerance{0, 1e-13}); ++i) s.step(side);
  return {s.lower(), s.upper()};
}

struct Pulse {
  double seconds = 0;
  double flux = 0;  // W/m²
};

// The pulse of the given length, or at the given flux, that brings the
// threshold to depth z and, with a least time above it, holds it there that
// long; none when no pulse up to the longest the base takes does.
std::optional<Pulse> meet(const SolveRequest& q, double z, std::optional<double> pulseS, std::optional<double> flux) {
  const Case& c = q.base;
  const double riseK = q.targetCelsius - c.ambient;
  const double longest = longestPulse(c);
  Pulse p;
  if (pulseS) {
    p = {*pulseS, riseK / UnitField(c, *pulseS).peakPerFlux(z)};
  } else {
    const auto reaches = [&](double to) { return UnitField(c, to).peakPerFlux(z) * *flux >= riseK; };
    if (!reaches(longest)) return std::nullopt;
    if (reaches(kShortestPulse)) {
      p = {kShortestPulse, *flux};
    } else {
      p = {std::exp(logBisection(kShortestPulse, longest, [&](double to) { return !reaches(to); }).second), *flux};
    }
  }
  if (!q.minTimeAboveMs) return p;
  const double least = *q.minTimeAboveMs * 1e-3;
  const auto held = [&](double x) {
    const Case k = pulseS ? shaped(c, p.seconds, x) : shaped(c, x, p.flux);
    return HistoryCase(k).timeAbove(z, q.targetCelsius) >= least;
  };
  const double from = pulseS ? p.flux : p.seconds;
  const double top = pulseS ? kHighestFlux : longest;
  if (held(from)) return p;
  if (!held(top)) return std::nullopt;
  const auto upto = roots::scaleUntil(from, 2.0, [&](double x) { return x >= top || held(x); }, 2000);
  const double hi = std::min(upto.value_or(top), top);
  (pulseS ? p.flux : p.seconds) =
      std::exp(logBisection(std::max(from, 0.5 * hi), hi, [&](double x) { return !held(x); }).second);
  return p;
}

double coolingRateAt(const Case& c, const Pulse& p, double z) {
  const auto m = HistoryCase(shaped(c, p.seconds, p.flux)).coolingMeasure(z);
  return m ? m->rateKs : 0.0;
}

double hardenedDepth(const SolveRequest& q, const Pulse& p) {
  const answers::HardeningCriterion k{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};
  const HistoryCase h(shaped(q.base, p.seconds, p.flux));
  return answers::harden(h, k).depthMm.value_or(0.0) * 1e-3;
}

// The pulse (for a flux) or the flux (for a pulse) at which the surface
// peaks at riseK.
double surfaceAt(const Case& c, const Pulse& fixed, bool pulseFixed, double riseK) {
  if (pulseFixed) return riseK / UnitField(c, fixed.seconds).surfacePerFlux();
  const auto below = [&](double to) { return UnitField(c, to).surfacePerFlux() * fixed.flux < riseK; };
  if (below(longestPulse(c))) return longestPulse(c);
  if (!below(kShortestPulse)) return kShortestPulse;
  return std::exp(logBisection(kShortestPulse, longestPulse(c), below).first);
}

// The shortest pulse that brings the threshold to depth z with the surface
// at the limit, and its flux; none when even the longest does not.
std::optional<Pulse> shortestWithinLimit(const Case& c, double z, double riseK, double limitRise, double from) {
  const auto reaches = [&](double to) {
    const UnitField u(c, to);
    return u.peakPerFlux(z) / u.surfacePerFlux() * limitRise >= riseK;
  };
  const double longest = longestPulse(c);
  if (!reaches(longest)) return std::nullopt;
  const double lo = std::min(from, longest);
  const double to = reaches(lo) ? lo : std::exp(logBisection(lo, longest, [&](double t) { return !reaches(t); }).second);
  return Pulse{to, limitRise / UnitField(c, to).surfacePerFlux()};
}

// The deepest hardened depth over x in [lo, hi] (the flux for a fixed
// pulse, the pulse for a fixed flux): a scan in log x and golden sections
// about its best, to a part in a million of x.
std::pair<double, double> deepestHardened(const SolveRequest& q, const Pulse& fixed, bool pulseFixed, double lo,
                                          double hi) {
  const auto depthAt = [&](double u) {
    const double x = std::exp(u);
    return hardenedDepth(q, pulseFixed ? Pulse{fixed.seconds, x} : Pulse{x, fixed.flux});
  };
  const roots::Minimum m = roots::scanMaximum(depthAt, std::log(lo), std::log(hi), 12,
                                              [](double a, double b) { return b - a > 1e-6; });
  return {m.value, std::exp(m.x)};
}

void coolsTooSlowly(SolveResult& r, const SolveRequest& q, const Pulse& found, double z,
                    std::optional<double> limitRise) {
  const Case& c = q.base;
  const double riseK = q.targetCelsius - c.ambient;
  const bool pulseGiven = q.pulseMs.has_value();
  const double crit = *q.criticalRateKs;
  // From where the surface reaches the threshold to the solution (or the
  // limit, when nearer).
  double lo = surfaceAt(c, found, pulseGiven, riseK) * (1 + 1e-9);
  double hi = pulseGiven ? found.flux : found.seconds;
  if (limitRise) hi = std::min(hi, surfaceAt(c, found, pulseGiven, *limitRise));
  if (hi > lo) {
    const auto [d, x] = deepestHardened(q, found, pulseGiven, lo, hi);
    if (d > 0) {
      r.deepestHardenedMm = d * 1e3;
      (pulseGiven ? r.deepestHardenedPowerDensity : r.deepestHardenedPulseMs) = pulseGiven ? x * 1e-4 : x * 1e3;
    }
  }
  const auto fastAt = [&](const std::optional<Pulse>& p) { return p && coolingRateAt(c, *p, z) >= crit; };
  std::optional<Pulse> hardening;
  if (pulseGiven) {
    // A shorter pulse meets the target with a faster cooling.
    const auto fast = [&](double to) { return fastAt(meet(q, z, to, std::nullopt)); };
    const double from =
        roots::scaleUntil(found.seconds / 2, 0.5, [&](double to) { return !(to >= kShortestPulse) || fast(to); }, 2000)
            .value_or(0.0);
    if (from >= kShortestPulse) {
      hardening = meet(q, z, std::exp(logBisection(from, std::min(2 * from, found.seconds), fast).first), std::nullopt);
    }
  } else {
    // A higher flux meets it with a shorter pulse, which cools faster.
    const auto fast = [&](double flux) { return fastAt(meet(q, z, std::nullopt, flux)); };
    const double to =
        roots::scaleUntil(2 * found.flux, 2.0, [&](double flux) { return !(flux <= kHighestFlux) || fast(flux); }, 2000)
            .value_or(std::numeric_limits<double>::infinity());
    if (to <= kHighestFlux) {
      hardening = meet(q, z, std::nullopt,
                       std::exp(logBisection(to / 2, to, [&](double flux) { return !fast(flux); }).second));
    }
  }
  if (hardening) {
    const double surface = UnitField(c, hardening->seconds).surfacePerFlux() * hardening->flux;
    if (!limitRise || surface <= *limitRise) {
      r.hardeningPulseMs = hardening->seconds * 1e3;
      r.hardeningPowerDensity = hardening->flux * 1e-4;
    }
  }
  r.status = SolveStatus::CoolsTooSlowly;
}

}  // namespace

double longestPulseMs(const Case& base) {
  if (!base.schedule.empty()) return base.pulseMs;
  if (base.pulses > 1 && base.periodMs) return std::min(*base.periodMs, 10000.0);
  return 10000.0;
}

SolveResult solveHistory(const SolveRequest& q) {
  SolveResult r;
  const Case& c = q.base;
  const double z = q.targetDepthMm * 1e-3;
  const double riseK = q.targetCelsius - c.ambient;
  if (q.pulseMs.has_value() == q.powerDensity.has_value() || !(z > 0) || !std::isfinite(z) || !(riseK > 0) ||
      (q.pulseMs && !(*q.pulseMs > 0 && *q.pulseMs <= longestPulseMs(c))) ||
      (q.powerDensity && !(*q.powerDensity > 0 && std::isfinite(*q.powerDensity))) ||
      (c.thicknessMm && !(q.targetDepthMm <= *c.thicknessMm))) {
    r.status = SolveStatus::BadRequest;
    return r;
  }
  r.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  const std::optional<double> limitRise =
      r.surfaceLimitC ? std::optional(*r.surfaceLimitC - c.ambient) : std::nullopt;
  if (limitRise && !(riseK < *limitRise)) {
    r.status = SolveStatus::ThresholdNotBelowLimit;
    return r;
  }
  const std::optional<Pulse> met = meet(q, z, q.pulseMs ? std::optional(*q.pulseMs * 1e-3) : std::nullopt,
                                        q.powerDensity ? std::optional(*q.powerDensity * 1e4) : std::nullopt);
  if (!met) {
    // Not even the longest pulse the base takes (its period, for a train)
    // brings the threshold there: the deepest it reaches with that.
    const Pulse longest{longestPulse(c), *q.powerDensity * 1e4};
    r.limitPulseMs = longest.seconds * 1e3;
    if (const auto d = HistoryCase(shaped(c, longest.seconds, longest.flux)).depthReached(q.targetCelsius)) {
      r.deepestDepthMm = *d * 1e3;
    }
    r.status = SolveStatus::PulseLongerThanPeriod;
    return r;
  }
  const Pulse found = *met;
  r.pulseMs = found.seconds * 1e3;
  r.powerDensity = found.flux * 1e-4;
  r.solved = shaped(c, found.seconds, found.flux);
  const HistoryCase solved(*r.solved);
  const double surfaceRise = solved.surfacePeakRise();
  r.surfacePeakC = c.ambient + surfaceRise;
  std::optional<double> checked = solved.depthReached(q.targetCelsius);
  if (q.criticalRateKs || q.minTimeAboveMs) {
    const auto mm = answers::harden(solved, {"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs}).depthMm;
    checked = mm ? std::optional(*mm * 1e-3) : std::nullopt;
  }
  if (checked) {
    r.checkedDepthMm = *checked * 1e3;
    r.depthError = std::fabs(*checked - z) / z;
  }
  r.coolingAtTarget = solved.coolingMeasure(z);
  r.timeAboveAtTargetMs = solved.timeAbove(z, q.targetCelsius) * 1e3;
  const bool coolsFast = !q.criticalRateKs || (r.coolingAtTarget && r.coolingAtTarget->rateKs >= *q.criticalRateKs);
  if (limitRise) r.marginK = *limitRise - surfaceRise;
  if (!limitRise || !(*r.marginK < 0)) {
    if (coolsFast) {
      r.status = SolveStatus::Solved;
    } else {
      coolsTooSlowly(r, q, found, z, limitRise);
    }
    return r;
  }

  // Past the limit: the nearest feasible figures.
  double from = found.seconds;
  if (q.pulseMs) {
    const double limitFlux = *limitRise / UnitField(c, found.seconds).surfacePerFlux();
    r.limitPowerDensity = limitFlux * 1e-4;
    if (const auto d = HistoryCase(shaped(c, found.seconds, limitFlux)).depthReached(q.targetCelsius)) {
      r.deepestDepthMm = *d * 1e3;
    }
  } else {
    const double limitPulse = surfaceAt(c, found, false, *limitRise);
    r.limitPulseMs = limitPulse * 1e3;
    if (const auto d = HistoryCase(shaped(c, limitPulse, found.flux)).depthReached(q.targetCelsius)) {
      r.deepestDepthMm = *d * 1e3;
    }
    from = limitPulse;
  }
  if (c.schedule.empty()) {
    if (const auto shortest = shortestWithinLimit(c, z, riseK, *limitRise, from)) {
      r.shortestPulseMs = shortest->seconds * 1e3;
      r.shortestPulsePowerDensity = shortest->flux * 1e-4;
      if (q.criticalRateKs) r.shortestPulseCoolingKs = coolingRateAt(c, *shortest, z);
    }
  }
  r.status = SolveStatus::SurfaceLimitExceeded;
  return r;
}

WindowCell historyWindowCell(const WindowRequest& q, double pulseMs, double powerDensity) {
  const HistoryCase h(shaped(q.base, pulseMs * 1e-3, powerDensity * 1e4));
  return windowCellOf(
      q, pulseMs, powerDensity, h.surfacePeakRise(), [&](double celsius) { return h.depthReached(celsius); },
      [&](const answers::HardeningCriterion& k, std::optional<double> target) { return answers::harden(h, k, target); },
      [&](double z) { return h.coolingTime85(z); });
}

}  // namespace ph::solver
