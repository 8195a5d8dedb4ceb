// The figures of a sweep (--cases) in a neutral record its CSV, JSON and
// line take: one row per case, its case columns as the row holds them, and
// either the case's figures or why the row was refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outputs/run_figures.h"
#include "physics/solver.h"

namespace ph {

struct SweepSolveFigures {
  bool pulseGiven = false;  // the power density was found; else the pulse
  double targetDepthMm = 0;
  std::string threshold;
  // The solver's answer, also when no pulse meets the target (the row is
  // then refused, the nearest figures in its reason).
  std::optional<solver::SolveResult> result;
};

struct SweepRowFigures {
  int line = 0;                    // the cases file's line
  std::vector<std::string> cells;  // one per SweepFigures::columns
  // Why the row has no answer, one line; none when it has one.
  std::optional<std::string> refusal;
  bool internalFault = false;  // the refusal is a fault of the program
  std::optional<SweepSolveFigures> solve;
  // The row's case (with --solve the found one), when answered.
  std::optional<RunFigures> figures;
};

struct SweepFigures {
  ProgramInfo program;
  std::string file;
  std::vector<std::string> columns;  // the case columns, the header's option names
  bool solve = false;
  std::vector<SweepRowFigures> rows;

  std::size_t refused() const {
    std::size_t n = 0;
    for (const SweepRowFigures& r : rows) n += r.refusal.has_value();
    return n;
  }
};

}  // namespace ph
