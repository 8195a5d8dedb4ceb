// What a calculation tells whoever watches it, in the order it happens: the
// trace, the progress chart and the report are all observers, and so are the
// tests and tools that look at every point. The calculation itself draws,
// writes and waits for nothing.
#pragma once

#include <optional>

#include "model/calc_state.h"
#include "model/solution.h"

namespace ph {

// An observer's answer at the two points where a calculation may be stopped.
enum class Proceed { kGoOn, kStop };

// The scales and the pulse length of a depth point, as its header shows them.
struct PointStart {
  Integer j = 0;
  Real zmm = 0;  // mm   depth of the point
  Real p1 = 0;   // s    time scale
  Real p2 = 0;   // K    temperature scale
  Real p3 = 0;   // K/s  rate scale
  Real x0 = 0;   // dimensionless pulse length
};

// The four extrema of a depth point: moment (ms), temperature (°C) and rate
// (K/s) or gradient (K/m) at each. The calculation state keeps all but v3
// and g3, which only the peak row of the table holds.
struct Extremes {
  Real t3 = 0, u3 = 0, v3 = 0, g3 = 0;  // maximum temperature
  Real t2 = 0, u2 = 0, v2 = 0;          // strongest heating
  Real t4 = 0, u4 = 0, v4 = 0;          // strongest cooling
  Real t5 = 0, u5 = 0, g5 = 0;          // steepest gradient
};

enum class Side { kHeating, kCooling };

// Row `row` of a point's crossing table, just stored.
struct Crossing {
  Integer row = 0;
  Side side = Side::kHeating;
  Real t = 0, T = 0, v = 0, g = 0;  // the row as the table holds it
  Real peak = 0;                    // °C  the point's maximum temperature
  // Where the temperature really is at the crossing moment found, which the
  // level T only approaches within the search's tolerance; worked out only
  // for whoever asks.
  Real x = 0, x0 = 0, p2 = 0, To = 0;
  // An exact calculation knows the temperature at its moment outright.
  std::optional<Real> exactReached;
  Real reached() const {
    return exactReached ? *exactReached : single(static_cast<double>(tfun(x, x0)) * p2 + To);
  }
};

// A crossing search whose ends do not bracket the level: the figures its
// diagnostic shows. The search goes on from the end whose value is nearer.
struct BracketFailure {
  enum class Search { kBisection, kMarch } search = Search::kBisection;
  Real a = 0;   // lower end
  Real c = 0;   // bisection: the last midpoint of an earlier search; march: the last step
  Real b = 0;   // upper end
  Real fa = 0;  // function value at a (march: at its start)
  Real y = 0;   // the level sought
  Real fb = 0;  // function value at b (march: at its last step)
};

class CalcObserver {
 public:
  virtual ~CalcObserver() = default;

  // Point 1, the surface, before its table; i0 is stored.
  virtual Proceed surfaceStarted(const CalcState&) { return Proceed::kGoOn; }
  virtual void volumeStarted(const CalcState&) {}
  virtual void pointStarted(const PointStart&) {}
  // The extrema of a depth point, already stored with its i0 and nrow.
  virtual Proceed extremesFound(const CalcState&, const Extremes&) { return Proceed::kGoOn; }
  virtual void searchFailed(const BracketFailure&) {}
  virtual void crossingFound(const Crossing&) {}
  // A point with its whole table, ready for its report section.
  virtual void pointEnded(const CalcState&) {}
  // The last point is done (not after a stop).
  virtual void volumeEnded(const CalcState&) {}
};

}  // namespace ph
