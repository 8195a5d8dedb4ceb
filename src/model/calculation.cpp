/*
 * Fills a CalcState from either of two sources and runs the calculation on it. The built-in set is
 * stored first and its coefficients are then derived from the rounded fields; an entered case is
 * worked out in double and rounded field by field. The built-in flag picks both the setup and the
 * method that follows, so the state and the case passed to a run must belong together.
 */
#include "model/calculation.h"

#include <cmath>
#include <numbers>

#include "model/exact_calculation.h"
#include "model/stages.h"
#include "physics/case_field.h"
#include "physics/spot_case.h"

namespace ph {

void storeParameters(CalcState& s) {
  // Each value is formed in double from its single-precision constants and
  // rounded once, where it is stored.
  s.n = 16;
  s.zlast = static_cast<Real>(static_cast<double>(0.33f) * static_cast<double>(0.001f));
  s.to = static_cast<Real>(static_cast<double>(1.0f) * static_cast<double>(0.001f));
  s.Tmax = 2000.0f;
  s.To = 20.0f;
  s.Tk = 200.0f;
  s.Ti = 100.0f;
  s.G = 7800.0f;
  s.c = 500.0f;
  s.k = 16.7f;
  // Reads k and G back from the state, so both must already be stored; 16.7 / (7800 · 500) gives
  // about 4.28e-6.
  s.a = static_cast<Real>(static_cast<double>(s.k) /
                          (static_cast<double>(s.G) * static_cast<double>(500.0f)));
  // The flux whose pulse of length to raises the surface by Tmax. The 8350 equals k·c = 16.7 ·
  // 500, so a change to either must be carried here too. The result is about 4.52e8.
  s.q0 = static_cast<Real>(static_cast<double>(s.Tmax) *
                           std::sqrt(static_cast<double>(s.G) * static_cast<double>(8350.0f) *
                                     std::numbers::pi / static_cast<double>(s.to)) /
                           2.0);
  s.err = 1.0e-4f;
}

void storeCoefficients(CalcState& s) {
  s.cp1 = static_cast<Real>(static_cast<double>(0.25f) / static_cast<double>(s.a));
  s.cp2 = static_cast<Real>(static_cast<double>(s.q0) / static_cast<double>(s.k));
  s.cp3 = static_cast<Real>(std::sqrt(static_cast<double>(s.a) / static_cast<double>(s.to)) *
                            static_cast<double>(s.Tmax));
}

CalcState builtInCalculation(Language language) {
  CalcState s;
  storeParameters(s);
  s.language = language;
  // Must follow storeParameters: it divides by a, k and to, which are 0 in a fresh state.
  storeCoefficients(s);
  return s;
}

CalcState calculationOf(const Case& c, Language language) {
  if (c.builtIn) return builtInCalculation(language);
  CalcState s;
  s.n = c.points;
  s.zlast = single(c.depthMetres());
  // A scanned spot's pulse is the time it takes to pass the point.
  s.to = single(c.beam && c.beam->scanning() ? c.beam->dwellMs() * 1e-3 : c.pulseSeconds());
  // A train's, a schedule's or a plate's report heads with the hottest its
  // surface gets; a spot's, with its hottest surface point's.
  s.Tmax = single(c.beam            ? c.ambient + physics::spotBodyOf(c)->surfaceRise()
                  : c.singlePulse() ? c.surfaceMaxCelsius()
                                    : c.ambient + physics::surfacePeak(c).rise);
  s.To = single(c.ambient);
  s.Tk = single(c.firstLevel);
  s.Ti = single(c.levelStep);
  s.G = single(c.density);
  s.c = single(c.heatCapacity);
  s.k = single(c.conductivity);
  // Kept in double for cp1 to cp3 below, which would otherwise inherit the rounding of the stored
  // a and q0.
  const double a = c.diffusivity();
  const double q0 = c.flux();
  s.a = single(a);
  s.q0 = single(q0);
  s.err = single(c.error);
  s.language = language;
  s.cp1 = single(0.25 / a);
  s.cp2 = single(q0 / c.conductivity);
  // Formed from the flux, not from Tmax as in storeCoefficients, because Tmax here includes the
  // ambient temperature and may be the peak of a whole train.
  s.cp3 = single(2.0 * q0 * a / (c.conductivity * std::sqrt(std::numbers::pi)));
  return s;
}

Proceed calculate(CalcState& s, CalcObserver& observer) {
  if (surface(s, observer) == Proceed::kStop) return Proceed::kStop;
  return volume(s, observer);
}

}  // namespace ph

namespace ph {

Proceed calculateCase(const Case& c, CalcState& s, CalcObserver& observer) {
  return c.builtIn ? calculate(s, observer) : calculateExact(c, s, observer);
}

}  // namespace ph
