// An entered case held against the exact solution, point by point: every
// value the report prints for it, formatted by the report's own edit
// descriptors in both languages and read back, is compared with the exact
// value in units of its last printed digit; and every stored value is held
// to a bound derived from one rounding to single precision and the
// conditioning of the double-precision figures at that moment.
#pragma once

#include <string>
#include <vector>

#include "accuracy/exact.h"
#include "model/calc_state.h"
#include "physics/case.h"

namespace ph::accuracy {

// The problem of a case from its own fields, derived here and not taken
// from the program: a = k/(G·c); q0 the given power density, or the one that
// raises the surface by surface max - ambient at the end of the pulse.
Problem problemOf(const Case& c);
// The depths of its points, m: 0, 0.01 µm, then (j - 2)·depth/(points - 2).
std::vector<double> depthsOf(const Case& c);

// One value the report prints.
struct PrintedValue {
  Integer j = 0;     // point; 0 for the echo of the input data
  Integer row = 0;   // table row, 0 for a named value
  std::string name;  // "t3", "T", "dt", "q0" ...
  bool moment = false;
  double stored = 0;
  double exact = 0;
  double bound = 0;         // |stored - exact| allowed
  std::string printed;      // as the report shows it, in the looser of the two languages' layouts when they differ
  double printedUnits = 0;  // largest |printed - exact| over the languages, in units of its last digit
  double printedRelative = 0;  // the same, relative to |exact|
  // Within one unit of the last printed digit (a moment: two, or 0.5 %) in
  // every language, and within the derived bound.
  bool printedWithin() const;
  bool storedWithin() const;
};

struct CaseCheck {
  std::vector<PrintedValue> values;
  // What the table structure or the depths got wrong, one line each.
  std::vector<std::string> faults;
  Integer points = 0;  // points computed
  bool ok() const;
};

// Runs the program's calculation of `c` and checks every point.
CaseCheck checkCase(const Case& c);

}  // namespace ph::accuracy
