// Point 1, the surface: the crossing table from the closed forms of the
// surface temperature under a constant flux, the rise at the end of the
// pulse being exactly Tmax - To.
#include "model/crossing_table.h"
#include "model/stages.h"

namespace ph {

Proceed surface(CalcState& c, CalcObserver& observer) {
  c.j = 1;
  c.zj = 0.0f;
  c.g5 = single(-(static_cast<double>(c.q0) / c.k));
  const Real D = single(static_cast<double>(c.Tmax) - c.To);

  c.i0 = peakIndex(c.Tk, c.Ti, c.Tmax);
  if (observer.surfaceStarted(c) == Proceed::kStop) return Proceed::kStop;

  c.nrow = 2 * c.i0 - 1;

  const double to = c.to;
  const Real D2 = single(static_cast<double>(D) * D);
  for (Integer i = 1; i <= c.i0 - 1; ++i) {
    c.T(i) = single(static_cast<double>(i - 1) * c.Ti + c.Tk);
    const Real theta = single(static_cast<double>(c.T(i)) - c.To);
    const Real ratio = single(static_cast<double>(theta) / D);
    // T - To = D * sqrt(t / to), solved for t, in ms.
    c.t(i) = single(static_cast<double>(ratio) * ratio * to * 1000.0);
    c.v(i) = single(static_cast<double>(D2) / (2.0 * to * theta));
    c.g(i) = c.g5;
  }

  c.T(c.i0) = c.Tmax;
  c.t(c.i0) = single(to * 1000.0);
  c.v(c.i0) = single(static_cast<double>(D) / (2.0 * to));
  c.g(c.i0) = c.g5;
  c.v2 = c.v(1);
  c.u3 = c.Tmax;
  c.t3 = single(to * 1000.0);

  for (Integer i = c.i0 + 1; i <= c.nrow; ++i) {
    c.T(i) = single(static_cast<double>(2 * c.i0 - 1 - i) * c.Ti + c.Tk);
    const Real theta = single(static_cast<double>(c.T(i)) - c.To);
    const Real u = single(static_cast<double>(D) / theta);
    const Real ratio = single(static_cast<double>(theta) / D);
    // After the pulse sqrt(t / to) = (r + u) / 2; 250 is 1000 ms per s over 4.
    const double sum = static_cast<double>(ratio) + u;
    c.t(i) = single(250.0 * to * (sum * sum));
    const double u2 = static_cast<double>(u) * u;
    const double r2 = static_cast<double>(ratio) * ratio;
    c.v(i) = single(-2.0 * theta / ((u2 - r2) * to));
    c.g(i) = 0.0f;
  }

  observer.pointEnded(c);
  return Proceed::kGoOn;
}

}  // namespace ph
