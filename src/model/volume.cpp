// Points 2 .. n below the surface: per point the four extremum searches over
// the solution functions, then the crossing table by root searches.
#include "model/crossing_table.h"
#include "model/searches.h"
#include "model/solution.h"
#include "model/stages.h"

namespace ph {

namespace {

// The depth of the first volume point, 0.01 um below the surface.
constexpr Real kFirstDepth = 1.0e-8f;

Proceed computePoint(CalcState& c, CalcObserver& observer, Real& arcMidpoint) {
  PointScales s;
  s.p1 = single(static_cast<double>(c.zj) * c.zj * c.cp1);
  s.p2 = single(static_cast<double>(c.cp2) * c.zj);
  s.p3 = single(static_cast<double>(c.cp3) / c.zj);
  c.x0 = single(static_cast<double>(c.to) / s.p1);
  s.uk = single((static_cast<double>(c.Tk) - c.To) / s.p2);
  s.du = single(static_cast<double>(c.Ti) / s.p2);
  s.gmin = single(-(static_cast<double>(c.q0) / c.k) / c.cp2);
  observer.pointStarted(
      PointStart{c.j, single(static_cast<double>(c.zj) * 1000.0), s.p1, s.p2, s.p3, c.x0});

  const Tfun tf{c.x0};
  const Vfun vf{c.x0};
  const Gfun gf{c.x0};
  // Temperature in degrees and moment in ms of a dimensionless moment.
  const auto temperature = [&](Real x) { return single(static_cast<double>(tf(x)) * s.p2 + c.To); };
  const auto moment = [&](Real x) { return single(static_cast<double>(x) * s.p1 * 1000.0); };

  Extremes e;
  // Maximum temperature; only u3 is limited to Tmax.
  s.x3 = goldmax(tf, 0.0f, single(100.0 * c.x0), c.err);
  e.t3 = moment(s.x3);
  e.u3 = temperature(s.x3);
  if (e.u3 > c.Tmax) e.u3 = c.Tmax;
  e.v3 = s.v3 = single(static_cast<double>(vf(s.x3)) * s.p3);
  e.g3 = s.g3 = single(static_cast<double>(gf(s.x3)) * c.cp2);

  // Strongest heating.
  const Real x2 = goldmax(vf, 0.0f, s.x3, c.err);
  e.t2 = moment(x2);
  e.u2 = temperature(x2);
  e.v2 = single(static_cast<double>(vf(x2)) * s.p3);

  // Strongest cooling.
  const Real x4 = goldmin(vf, s.x3, single(100.0 * s.x3), c.err);
  e.t4 = moment(x4);
  e.u4 = temperature(x4);
  e.v4 = single(static_cast<double>(vf(x4)) * s.p3);

  // Steepest gradient, limited from below by -q0/k.
  const Real x5 = goldmin(gf, 0.0f, single(100.0 * s.x3), c.err);
  e.t5 = moment(x5);
  e.u5 = temperature(x5);
  Real gx = gf(x5);
  if (gx < s.gmin) gx = s.gmin;
  e.g5 = single(static_cast<double>(c.cp2) * gx);

  c.t3 = e.t3;
  c.u3 = e.u3;
  c.t2 = e.t2;
  c.u2 = e.u2;
  c.v2 = e.v2;
  c.t4 = e.t4;
  c.u4 = e.u4;
  c.v4 = e.v4;
  c.t5 = e.t5;
  c.u5 = e.u5;
  c.g5 = e.g5;
  c.i0 = peakIndex(c.Tk, c.Ti, c.u3);
  c.nrow = 2 * c.i0 - 1;
  if (observer.extremesFound(c, e) == Proceed::kStop) return Proceed::kStop;

  fillCrossingTable(c, s, observer, arcMidpoint);
  observer.pointEnded(c);
  return Proceed::kGoOn;
}

}  // namespace

Proceed volume(CalcState& c, CalcObserver& observer) {
  observer.volumeStarted(c);

  c.j = 2;
  c.zj = kFirstDepth;
  if (c.n > 2) c.dz = single(static_cast<double>(c.zlast) / (c.n - 2));

  // The bisections' memory of their last midpoint, which a failed search
  // shows; it runs on from point to point.
  Real arcMidpoint = 0.0f;
  for (;;) {
    if (computePoint(c, observer, arcMidpoint) == Proceed::kStop) return Proceed::kStop;
    if (!(c.j < c.n && c.i0 >= 2)) break;
    c.j = c.j + 1;
    c.zj = single(static_cast<double>(c.j - 2) * c.dz);
  }
  observer.volumeEnded(c);
  return Proceed::kGoOn;
}

}  // namespace ph
