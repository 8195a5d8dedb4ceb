#include "model/crossing_table.h"

#include <cmath>

#include "model/searches.h"
#include "model/solution.h"

namespace ph {

namespace {

// Row i of the table from the crossing moment x of the dimensionless level y.
void storeRow(CalcState& c, const PointScales& s, Integer i, Real x, Real y, Side side,
              CalcObserver& observer) {
  c.t(i) = single(static_cast<double>(s.p1) * x * 1000.0);
  // The level itself, not the temperature reached at x.
  c.T(i) = single(static_cast<double>(s.p2) * y + c.To);
  c.v(i) = single(static_cast<double>(vfun(x, c.x0)) * s.p3);
  Real gx = gfun(x, c.x0);
  if (gx < s.gmin) gx = s.gmin;
  c.g(i) = single(static_cast<double>(c.cp2) * gx);
  observer.crossingFound(
      Crossing{i, side, c.t(i), c.T(i), c.v(i), c.g(i), c.u3, x, c.x0, s.p2, c.To, std::nullopt});
}

// The crossing found by a search, after telling of its failure if it failed.
Real crossing(const Root& root, CalcObserver& observer, Real& arcMidpoint) {
  arcMidpoint = root.midpoint;
  if (root.failure) observer.searchFailed(*root.failure);
  return root.x;
}

}  // namespace

Integer peakIndex(Real first, Real step, Real maximum) {
  if (first >= maximum) return 1;
  const double d = single(static_cast<double>(maximum) - first);
  const double whole = std::trunc(d / step);
  Integer result = static_cast<Integer>(whole) + 2;
  // The maximum exactly on a level: that level is the peak row itself.
  if (d - step * whole == 0.0) result -= 1;
  return result;
}

void fillCrossingTable(CalcState& c, const PointScales& s, CalcObserver& observer,
                       Real& arcMidpoint) {
  const Tfun temperature{c.x0};

  // Each search starts at the previous crossing: the levels are met in
  // monotone order on either side of the maximum.
  Real from = 0.0f;
  for (Integer i = 1; i <= c.i0 - 1; ++i) {
    const Real y = single(static_cast<double>(i - 1) * s.du + s.uk);
    const Real x =
        crossing(arc(temperature, from, s.x3, y, c.err, arcMidpoint), observer, arcMidpoint);
    storeRow(c, s, i, x, y, Side::kHeating, observer);
    from = x;
  }

  c.t(c.i0) = c.t3;
  c.T(c.i0) = c.u3;
  c.v(c.i0) = s.v3;
  c.g(c.i0) = s.g3;  // not limited by gmin

  from = s.x3;
  const Real far = single(100000.0 * c.x0);
  for (Integer i = c.i0 + 1; i <= c.nrow; ++i) {
    const Real y = single(static_cast<double>(c.nrow - i) * s.du + s.uk);
    const Real x =
        crossing(arch(temperature, from, far, y, c.x0, c.err, arcMidpoint), observer, arcMidpoint);
    storeRow(c, s, i, x, y, Side::kCooling, observer);
    from = x;
  }
}

}  // namespace ph
