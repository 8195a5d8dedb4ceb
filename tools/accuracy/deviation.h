// The program's stored results held against the exact solution, value by
// value, and the largest relative deviation of each kind of result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accuracy/exact.h"
#include "model/calc_state.h"

namespace ph::accuracy {

enum class Kind {
  kT3,
  kU3,
  kT2,
  kU2,
  kV2,
  kT4,
  kU4,
  kV4,
  kT5,
  kU5,
  kG5,
  kCrossingTime,
  kCrossingRate,
  kCrossingGradient,
  kTimeAbove,
};
inline constexpr int kKinds = 15;

// Short name and meaning, for the table.
const char* kindName(Kind k);
const char* kindMeaning(Kind k);

struct Deviation {
  Kind kind = Kind::kT3;
  Integer j = 0;         // point
  Integer row = 0;       // table row, 0 for a named result
  int level = -1;        // level index m of a crossing (level Tk + m·Ti), else -1
  bool heating = false;  // a crossing on the way up
  double program = 0;
  double exact = 0;
  double relative = 0;  // |program - exact| / |exact|
};

// The exact counterpart of every point the program computed: point 1 by the
// surface closed forms with the rise D the surface section assumes
// (Tmax - To), the depth points by the exact depth solution at the depth the
// program stored.
std::vector<ExactPoint> exactPoints(const Problem& p, const std::vector<CalcState>& points);

// Every stored value with its exact counterpart. Times are compared in ms,
// temperatures as rises above To. The surface point contributes t3, u3, g5
// and its table; its v2 is the rate at the first level, compared there.
// Crossings are matched by their level; a level only one side has is left
// out (see rowCountsDiffer).
std::vector<Deviation> compare(const Problem& p, const std::vector<CalcState>& points,
                               const std::vector<ExactPoint>& exact);

// The largest deviation of a kind among the points from..to, if any.
std::optional<Deviation> largest(const std::vector<Deviation>& all, Kind kind, Integer from,
                                 Integer to);

// Points whose table has a different number of levels than the exact one.
struct RowCount {
  Integer j = 0;
  Integer programLevels = 0;
  Integer exactLevels = 0;
};
std::vector<RowCount> rowCountsDiffer(const std::vector<CalcState>& points,
                                      const std::vector<ExactPoint>& exact);

}  // namespace ph::accuracy
