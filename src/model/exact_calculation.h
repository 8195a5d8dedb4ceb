// An entered case computed from the exact field of its half-space: every
// point, the surface and the 0.01 µm point included, is worked out in double
// precision and rounded once into the calculation state, so the report holds
// the exact figures to its printed digits. The observer hears the same events
// in the same order as from the original method, so the trace, the progress
// chart and the report section show an entered case as they show the
// built-in one.
#pragma once

#include <stdexcept>

#include "model/calc_observer.h"
#include "model/calc_state.h"
#include "physics/case.h"

namespace ph {

// A ladder with more levels below a point's maximum than the table's rows
// hold. The case's checks keep an accepted case inside them.
class TableFull : public std::length_error {
 public:
  using std::length_error::length_error;
};

// The rows of the levels a point's table lists: the levels Tk + m·Ti whose
// stored value lies strictly below the stored maximum `peak`, so that the
// table's rows rise to its peak row and fall from it; counted up to one more
// than the table holds.
Integer levelsBelow(double firstLevel, double levelStep, Real peak);

// The whole calculation of `c` into `s` (set up by calculationOf(c)): the
// surface, then the depth points while the last one's maximum is above the
// first level. Throws TableFull when a point needs more than 1000 rows.
Proceed calculateExact(const Case& c, CalcState& s, CalcObserver& observer);

}  // namespace ph
