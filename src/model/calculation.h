// A whole calculation: the state it starts from, and the two stages run one
// after the other. Everything that calculates (the program, the tests, the
// accuracy tool, the benchmark) sets it up here.
#pragma once

#include <vector>

#include "model/calc_observer.h"
#include "model/calc_state.h"
#include "physics/case.h"

namespace ph {

// The built-in parameter set and its derived a and q0, in single precision.
// These fields (n, zlast, to, Tmax, To, Tk, Ti, G, c, k, a, q0, err) are all
// a calculation takes from its case: another case fills the same ones.
void storeParameters(CalcState& s);
// cp1, cp2, cp3 from the parameters: stored when a calculation starts.
void storeCoefficients(CalcState& s);
// The built-in case in `language`, ready to calculate.
CalcState builtInCalculation(Language language);
// A case in `language`, ready to calculate: the built-in case's state for
// the built-in case, otherwise the same fields from the case's own values,
// each worked out in double and rounded once (Tmax the surface maximum the
// flux gives, a = k/(G·c), q0 the case's flux, cp3 the case's own rate
// scale 2·q0·a/(k·sqrt(pi))).
CalcState calculationOf(const Case& c, Language language);

// Keeps the state of every point as its table is complete: how the tests
// and tools see each point, not only the last.
class PointLog : public CalcObserver {
 public:
  void pointEnded(const CalcState& c) override { points.push_back(c); }
  std::vector<CalcState> points;
};

// The surface stage, then the volume stage unless the observer stopped the
// calculation at the surface.
Proceed calculate(CalcState& s, CalcObserver& observer);
// A case as the program computes it: the built-in case by calculate, an
// entered one exactly (model/exact_calculation.h). `s` is calculationOf(c).
Proceed calculateCase(const Case& c, CalcState& s, CalcObserver& observer);

}  // namespace ph
