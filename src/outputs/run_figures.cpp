#include "outputs/run_figures.h"

namespace ph {

const char* hardeningVerdictName(HardeningVerdict v) {
  switch (v) {
    case HardeningVerdict::ByThreshold: return "threshold_depth";
    case HardeningVerdict::ByCooling: return "cooling";
    case HardeningVerdict::ByTimeAbove: return "time_above";
    case HardeningVerdict::NotReached: return "threshold_not_reached";
    case HardeningVerdict::AmbientNotBelow500: return "ambient_not_below_500";
    case HardeningVerdict::ThresholdNotAbove500: return "threshold_not_above_500";
  }
  return "";
}

}  // namespace ph
