// A run without a terminal, the library's entry point: --batch, --solve and
// the process window call it, and so can any program that links the
// library. Nothing on its path touches a terminal, a screen or a platform;
// it reads no data.inp (the language is given) and no clock (the date is
// given), so the same job and settings write the same report and figures.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/date.h"
#include "base/language.h"
#include "outputs/run_output.h"
#include "physics/case.h"
#include "physics/solver.h"

namespace ph {

// A case calculated as Compute calculates it: the built-in case by the
// original table method, an entered one exactly.
struct CaseJob {
  Case theCase;
  // The hardening criterion the answers judge by: the threshold's name
  // (none: Ac3) with the material's critical rate and the least time above
  // it.
  std::optional<std::string> hardeningThreshold = std::nullopt;
  std::optional<double> minTimeAboveMs = std::nullopt;
  // The depths of the figures, mm, rising; none: the case's own points. The
  // report keeps the case's own points either way and, for an entered
  // case, ends with a note on where the others are.
  std::optional<std::vector<double>> depthsMm = std::nullopt;
};

// The search for the pulse length or power density that brings a threshold
// to a depth; the found case is a CaseJob of its own.
struct SolveJob {
  solver::SolveRequest request;
};

// A process window; `targetName` names the request's hardening threshold
// among the case's thresholds.
struct WindowJob {
  solver::WindowRequest request;
  std::string targetName;
};

using Job = std::variant<CaseJob, SolveJob, WindowJob>;

// Takes a window's cells as they are computed, a block at a time in the
// window's order, on the thread that called run(): `window` is the run's
// record so far (its axes, thresholds and limit, the tally of the cells
// before the block), `first` the block's first cell's place in that order.
using WindowCellSink = std::function<void(const WindowFigures& window, std::size_t first,
                                          std::span<const WindowCellFigures> block)>;

struct RunSettings {
  Language language = kEnglish;  // of the report and of the warnings
  Date today;                    // the report head's date
  // Where a case's report (data.out) goes, written as an interactive
  // Compute writes it; none for no report.
  std::optional<std::filesystem::path> report;
};

// Runs `job`: a CaseJob's output has `figures`, a SolveJob's `solution`, a
// WindowJob's `window`. Throws RunEnded (status 1) for a report that cannot
// be written, std::invalid_argument for a window grid out of its bounds.
//
// Given `windowCells`, a WindowJob's cells go to it and not into the
// output, whose record then holds their tally alone: a window of any size
// is never held whole.
RunOutput run(const Job& job, const RunSettings& settings, const WindowCellSink& windowCells = {});

}  // namespace ph
