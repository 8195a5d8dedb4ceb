// The level-crossing table of a point: rows 1 .. i0-1 the heating crossings
// of the levels Tk, Tk+Ti, ...; row i0 the maximum; rows i0+1 .. 2*i0-1 the
// cooling crossings of the same levels in falling order.
#pragma once

#include "model/calc_observer.h"
#include "model/calc_state.h"

namespace ph {

// 1 + the number of levels first + m*step (m = 0, 1, ...) strictly below
// maximum: the row of the peak.
Integer peakIndex(Real first, Real step, Real maximum);

// What the fill needs of the point just searched, besides the state.
struct PointScales {
  Real p1 = 0;    // s    time scale, t = tau * p1
  Real p2 = 0;    // K    temperature scale
  Real p3 = 0;    // K/s  rate scale
  Real uk = 0;    // dimensionless rise of the first level
  Real du = 0;    // dimensionless level step
  Real gmin = 0;  // lower limit of the dimensionless gradient
  Real x3 = 0;    // dimensionless moment of the maximum
  Real v3 = 0;    // K/s  rate at the maximum
  Real g3 = 0;    // K/m  gradient at the maximum
};

// Fills rows 1 .. nrow of a depth point by root searches over tfun (i0,
// nrow, x0, t3 and u3 already stored), telling the observer of each row and
// of each failed search as it happens. arcMidpoint is the calculation's
// memory of the last bisection midpoint, shown by a later failure.
void fillCrossingTable(CalcState& c, const PointScales& s, CalcObserver& observer,
                       Real& arcMidpoint);

}  // namespace ph
