/*
 * Condenses the cells of a process window in two ways: a running tally taken cell by cell, and a
 * compact single-precision map for drawing. The tally needs no stored cells, so it also serves a
 * run that hands its cells on as they come. The map takes the record's axes or derives them from
 * the cells, is sized from them, and is then filled by looking up where each cell lies on both
 * axes.
 */
#include "outputs/window_figures.h"

#include <algorithm>

namespace ph {

void WindowTally::add(const WindowCellFigures& k) {
  ++cells;
  if (k.melts) ++melting;
  if (boilingC && k.surfacePeakC > *boilingC) ++boiling;
  // The strict comparison keeps the earlier cell on a tie: after 0.8 mm, a second 0.8 mm leaves
  // the pulse and power density as they were.
  if (!k.melts && k.hardenedDepthMm && (!deepestMm || *k.hardenedDepthMm > *deepestMm)) {
    deepestMm = k.hardenedDepthMm;
    deepestPulseMs = k.pulseMs;
    deepestPowerDensityWcm2 = k.powerDensityWcm2;
  }
  if (k.estimatedError) {
    // A cell with an estimate engages its side's figure even when the error is 0, so an empty
    // optional means no numerical cell fell there.
    auto& worst = k.melts ? worstErrorPast : worstErrorWithin;
    worst = std::max(worst.value_or(0.0), *k.estimatedError);
    if (!k.converged) ++missed;
  }
}

void WindowMap::resize() {
  const std::size_t n = pulsesMs.size() * powerDensitiesWcm2.size();
  depthMm.assign(n, 0.0f);
  surfacePeakC.assign(n, 0.0f);
  melts.assign(n, 0);
  notHardened.assign(n, NotHardened::kNo);
}

void WindowMap::put(std::size_t i, std::size_t j, const WindowCellFigures& cell) {
  const std::size_t k = at(i, j);
  depthMm[k] = static_cast<float>(cell.hardenedDepthMm.value_or(0.0));
  surfacePeakC[k] = static_cast<float>(cell.surfacePeakC);
  melts[k] = cell.melts ? 1 : 0;
  NotHardened why = NotHardened::kNo;
  // The verdict matters only without a depth: ByCooling with a depth means cooling merely limited
  // it, so the cell stays kNo.
  if (!cell.hardenedDepthMm) {
    switch (cell.verdict) {
      case HardeningVerdictFigures::ByCooling: why = NotHardened::kCoolsTooSlowly; break;
      case HardeningVerdictFigures::ByTimeAbove: why = NotHardened::kTooShortAbove; break;
      case HardeningVerdictFigures::AmbientNotBelow500:
      case HardeningVerdictFigures::ThresholdNotAbove500: why = NotHardened::kNotApplicable; break;
      case HardeningVerdictFigures::ByThreshold:
      case HardeningVerdictFigures::NotReached: break;
    }
  }
  notHardened[k] = why;
}

WindowMap windowMapOf(const WindowFigures& window) {
  WindowMap map;
  map.program = window.program;
  map.axes = window.axes;
  map.thresholds = window.thresholds;
  map.hardening = window.hardening;
  map.criticalRateKs = window.criticalRateKs;
  map.minTimeAboveMs = window.minTimeAboveMs;
  map.surfaceLimitC = window.surfaceLimitC;
  map.pulsesMs = window.pulsesMs;
  map.powerDensitiesWcm2 = window.powerDensitiesWcm2;
  // One empty axis is enough to take both from the cells. Sorting must come first, since unique
  // drops only neighbouring duplicates: 2, 1, 2 becomes 1, 2.
  if (map.pulsesMs.empty() || map.powerDensitiesWcm2.empty()) {
    for (const WindowCellFigures& c : window.cells) {
      map.pulsesMs.push_back(c.pulseMs);
      map.powerDensitiesWcm2.push_back(c.powerDensityWcm2);
    }
    for (auto* axis : {&map.pulsesMs, &map.powerDensitiesWcm2}) {
      std::sort(axis->begin(), axis->end());
      axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
  }
  // Must follow the final axes, because put() indexes arrays whose size and stride come from them.
  map.resize();
  for (const WindowCellFigures& c : window.cells) {
    const auto i = std::lower_bound(map.pulsesMs.begin(), map.pulsesMs.end(), c.pulseMs) - map.pulsesMs.begin();
    const auto j = std::lower_bound(map.powerDensitiesWcm2.begin(), map.powerDensitiesWcm2.end(),
                                    c.powerDensityWcm2) -
                   map.powerDensitiesWcm2.begin();
    if (i == static_cast<long>(map.pulsesMs.size()) || j == static_cast<long>(map.powerDensitiesWcm2.size())) {
      continue;  // off the record's axes
    }
    map.put(static_cast<std::size_t>(i), static_cast<std::size_t>(j), c);
  }
  return map;
}

}  // namespace ph
