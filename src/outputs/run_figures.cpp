/*
 * Maps each hardening verdict to a string literal, so callers never free the pointer.
 */
#include "outputs/run_figures.h"

namespace ph {

const char* hardeningVerdictName(HardeningVerdictFigures v) {
  switch (v) {
    case HardeningVerdictFigures::ByThreshold: return "threshold_depth";
    case HardeningVerdictFigures::ByCooling: return "cooling";
    case HardeningVerdictFigures::ByTimeAbove: return "time_above";
    case HardeningVerdictFigures::NotReached: return "threshold_not_reached";
    case HardeningVerdictFigures::AmbientNotBelow500: return "ambient_not_below_500";
    case HardeningVerdictFigures::ThresholdNotAbove500: return "threshold_not_above_500";
  }
  // Reached only for a value outside the enumerators; without a default case, compilers can warn
  // of an unhandled verdict.
  return "";
}

}  // namespace ph
