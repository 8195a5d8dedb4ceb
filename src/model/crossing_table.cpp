#include "model/crossing_table.h"

#include <cmath>

#include "layout/bilingual_layout.h"
#include "layout/layout.h"
#include "model/searches.h"
#include "model/solution.h"

namespace ph {

namespace {

enum class Side { kHeating, kCooling };

struct TraceLayouts {
  Bilingual heating{Layout{"30X, \"нагревание arc:t =\", G11.4"},
                    Layout{"30X, \"heating    arc:t =\", G11.4"}};
  Bilingual cooling{Layout{"30X, \"охлаждение arc:t =\", G11.4"},
                    Layout{"30X, \"cooling    arc:t =\", G11.4"}};
  Layout levels{"45X, \"Tm=\", G11.4, /, 45X, \"Tw=\", G11.4, /, 45X, \"Tu=\", G11.4"};
  Layout heatingRate{"45X, \"v=\", G11.4"};
  Layout heatingGradient{"45X, \"g=\", G11.4"};
  Layout coolingRate{"48X, \"v =\", G11.4"};
  Layout coolingGradient{"48X, \"g =\", G11.4"};
};

const TraceLayouts& traceLayouts() {
  static const TraceLayouts kLayouts;
  return kLayouts;
}

// Row i of the table from the crossing moment x of the dimensionless level y.
void storeRow(Run& r, const PointScales& s, Integer i, Real x, Real y, Side side) {
  CalcState& c = r.calcState;
  const bool trace = r.uiState.menuChoice == kTrace;
  const TraceLayouts& lay = traceLayouts();

  c.t(i) = single(static_cast<double>(s.p1) * x * 1000.0);
  // The level itself, not the temperature reached at x.
  c.T(i) = single(static_cast<double>(s.p2) * y + c.To);
  if (trace) {
    const Real tu = single(static_cast<double>(tfun(x, c.x0)) * s.p2 + c.To);
    const Layout& head = (side == Side::kHeating ? lay.heating : lay.cooling).of(c.language);
    writeRecords(r.console, head, {c.t(i)});
    writeRecords(r.console, lay.levels, {c.u3, c.T(i), tu});
  }
  c.v(i) = single(static_cast<double>(vfun(x, c.x0)) * s.p3);
  if (trace) {
    writeRecords(r.console, side == Side::kHeating ? lay.heatingRate : lay.coolingRate, {c.v(i)});
  }
  Real gx = gfun(x, c.x0);
  if (gx < s.gmin) gx = s.gmin;
  c.g(i) = single(static_cast<double>(c.cp2) * gx);
  if (trace) {
    writeRecords(r.console, side == Side::kHeating ? lay.heatingGradient : lay.coolingGradient,
                 {c.g(i)});
  }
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

void fillCrossingTable(Run& r, const PointScales& s) {
  CalcState& c = r.calcState;
  const Tfun temperature{c.x0};

  // Each search starts at the previous crossing: the levels are met in
  // monotone order on either side of the maximum.
  Real from = 0.0f;
  for (Integer i = 1; i <= c.i0 - 1; ++i) {
    const Real y = single(static_cast<double>(i - 1) * s.du + s.uk);
    const Real x = arc(r, temperature, from, s.x3, y, c.err);
    storeRow(r, s, i, x, y, Side::kHeating);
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
    const Real x = arch(r, temperature, from, far, y, c.x0, c.err);
    storeRow(r, s, i, x, y, Side::kCooling);
    from = x;
  }
}

}  // namespace ph
