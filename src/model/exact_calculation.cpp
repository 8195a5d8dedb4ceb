#include "model/exact_calculation.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "physics/exact_solution.h"
#include "physics/spot_case.h"
#include "physics/numerical_body.h"
#include "physics/history_case.h"

namespace ph {

namespace {

// The table's rows hold the heating and the cooling crossing of each level
// and the peak row.
constexpr Integer kMostLevels = (kTableRows - 1) / 2;

Real ms(double seconds) {
  return single(seconds * 1000.0);
}

// Level m of the ladder, formed in double from the case's own values as the
// exact field's levels are.
double levelAt(const Case& c, Integer m) {
  return c.firstLevel + m * c.levelStep;
}

// The number of table levels of a point, checked against the table's size.
Integer tableLevels(const Case& c, Real peak, Integer j) {
  const Integer levels = levelsBelow(c.firstLevel, c.levelStep, peak);
  if (levels > kMostLevels) {
    throw TableFull("point " + std::to_string(j) + " has more levels below its maximum than the table's " +
                    std::to_string(kTableRows) + " rows hold");
  }
  return levels;
}

// The crossing of table level m. A level whose stored value lies below the
// stored maximum while its exact rise rounds onto the peak's in double has
// no crossing of its own in the field; the peak itself is then its
// crossing, which it is to the last bit of double.
exact::LevelCrossing crossingOf(const exact::PointResult& p, Integer m, double level) {
  if (static_cast<std::size_t>(m) < p.levels.size()) return p.levels[static_cast<std::size_t>(m)];
  exact::LevelCrossing x;
  x.level = level;
  x.heating = x.cooling = p.peak;
  x.secondsAbove = 0;
  return x;
}

void storeRow(CalcState& s, Integer i, double level, const exact::State& at) {
  s.t(i) = ms(at.seconds);
  s.T(i) = single(level);
  s.v(i) = single(at.rate);
  s.g(i) = single(at.gradient);
}

// Rows 1 .. i0-1 rising, the peak row, rows i0+1 .. nrow falling; each
// crossing told to the observer when `tell` (the depth points).
void fillTable(const Case& c, CalcState& s, const exact::PointResult& p, Real peakRate,
               CalcObserver* tell, Real p2) {
  const auto told = [&](Integer i, Side side, const exact::State& at) {
    if (!tell) return;
    tell->crossingFound(Crossing{i, side, s.t(i), s.T(i), s.v(i), s.g(i), s.u3, 0.0f, s.x0, p2,
                                 s.To, single(at.celsius)});
  };
  for (Integer i = 1; i <= s.i0 - 1; ++i) {
    const double level = levelAt(c, i - 1);
    const exact::LevelCrossing x = crossingOf(p, i - 1, level);
    storeRow(s, i, level, x.heating);
    told(i, Side::kHeating, x.heating);
  }
  s.t(s.i0) = s.t3;
  s.T(s.i0) = s.u3;
  s.v(s.i0) = peakRate;
  s.g(s.i0) = single(p.peak.gradient);
  for (Integer i = s.i0 + 1; i <= s.nrow; ++i) {
    const Integer m = s.nrow - i;
    const double level = levelAt(c, m);
    const exact::LevelCrossing x = crossingOf(p, m, level);
    storeRow(s, i, level, x.cooling);
    told(i, Side::kCooling, x.cooling);
  }
}

// A case of a power history seen as the exact field is: its scales and its
// points.
struct HistoryBody {
  const physics::HistoryCase& h;
  double diffusivity() const { return h.theCase().diffusivity(); }
  double conductivity() const { return h.theCase().conductivity; }
  double flux() const { return h.flux(); }
  double pulse() const { return h.theCase().pulseSeconds(); }
};
exact::PointResult pointAt(const HistoryBody& b, double, double, double z) {
  return b.h.pointResult(z);
}

template <class Body>
Proceed surfacePoint(const Case& c, const Body& h, CalcState& s, CalcObserver& observer) {
  s.j = 1;
  s.zj = 0.0f;
  const exact::PointResult p = pointAt(h, c.firstLevel, c.levelStep, 0.0);
  s.g5 = single(p.steepestGradient.gradient);
  s.t3 = ms(p.peak.seconds);
  s.u3 = single(p.peak.celsius);
  s.i0 = tableLevels(c, s.u3, s.j) + 1;
  if (observer.surfaceStarted(s) == Proceed::kStop) return Proceed::kStop;
  s.nrow = 2 * s.i0 - 1;
  fillTable(c, s, p, single(p.peak.rate), nullptr, 0.0f);
  s.v2 = s.v(1);
  observer.pointEnded(s);
  return Proceed::kGoOn;
}

template <class Body>
Proceed depthPoint(const Case& c, const Body& h, CalcState& s, CalcObserver& observer, double z) {
  // The scales the trace shows: the case's own time, temperature and rate
  // scales at this depth.
  const double a = h.diffusivity(), flux = h.flux() / h.conductivity();
  const double p1 = z * z / (4.0 * a);
  const Real p2 = single(flux * z);
  s.x0 = single(h.pulse() / p1);
  observer.pointStarted(PointStart{s.j, single(z * 1000.0), single(p1), p2,
                                   single(2.0 * flux * a / (z * std::sqrt(std::numbers::pi))), s.x0});

  const exact::PointResult p = pointAt(h, c.firstLevel, c.levelStep, z);
  Extremes e;
  e.t3 = ms(p.peak.seconds);
  e.u3 = single(p.peak.celsius);
  // The rate at a maximum is 0; the field's own figure there is the
  // rounding noise of two equal terms.
  e.v3 = 0.0f;
  e.g3 = single(p.peak.gradient);
  e.t2 = ms(p.maxHeating.seconds);
  e.u2 = single(p.maxHeating.celsius);
  e.v2 = single(p.maxHeating.rate);
  const exact::State& cooling = *p.maxCooling;
  e.t4 = ms(cooling.seconds);
  e.u4 = single(cooling.celsius);
  e.v4 = single(cooling.rate);
  e.t5 = ms(p.steepestGradient.seconds);
  e.u5 = single(p.steepestGradient.celsius);
  e.g5 = single(p.steepestGradient.gradient);

  s.t3 = e.t3;
  s.u3 = e.u3;
  s.t2 = e.t2;
  s.u2 = e.u2;
  s.v2 = e.v2;
  s.t4 = e.t4;
  s.u4 = e.u4;
  s.v4 = e.v4;
  s.t5 = e.t5;
  s.u5 = e.u5;
  s.g5 = e.g5;
  s.i0 = tableLevels(c, s.u3, s.j) + 1;
  s.nrow = 2 * s.i0 - 1;
  if (observer.extremesFound(s, e) == Proceed::kStop) return Proceed::kStop;

  fillTable(c, s, p, e.v3, &observer, p2);
  observer.pointEnded(s);
  return Proceed::kGoOn;
}

}  // namespace

Integer levelsBelow(double firstLevel, double levelStep, Real peak) {
  // One past what the table holds is enough to refuse the ladder.
  Integer m = 0;
  while (m <= kMostLevels && single(firstLevel + m * levelStep) < peak) ++m;
  return m;
}

namespace {

template <class Body>
Proceed calculateOn(const Case& c, const Body& h, CalcState& s, CalcObserver& observer) {
  if (surfacePoint(c, h, s, observer) == Proceed::kStop) return Proceed::kStop;

  observer.volumeStarted(s);
  const std::vector<double> depths = exact::pointDepths(c);
  if (c.points > 2) s.dz = single(c.depthMetres() / (c.points - 2));
  for (std::size_t n = 1; n < depths.size(); ++n) {
    s.j = static_cast<Integer>(n) + 1;
    s.zj = single(depths[n]);
    if (depthPoint(c, h, s, observer, depths[n]) == Proceed::kStop) return Proceed::kStop;
    // A point whose maximum stays below the first level is the last one.
    if (s.i0 < 2) break;
  }
  observer.volumeEnded(s);
  return Proceed::kGoOn;
}

}  // namespace

Proceed calculateExact(const Case& c, CalcState& s, CalcObserver& observer) {
  if (c.beam) return calculateOn(c, *physics::spotBodyOf(c), s, observer);
  if (c.numerical()) return calculateOn(c, *numerical::bodyOf(c), s, observer);
  if (!c.singlePulse()) return calculateOn(c, HistoryBody{*physics::historyCaseOf(c)}, s, observer);
  return calculateOn(c, exact::HalfSpace(c), s, observer);
}

}  // namespace ph
