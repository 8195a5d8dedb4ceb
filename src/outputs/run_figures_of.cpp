#include "outputs/run_figures_of.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>
#include <optional>

#include "base/number_text.h"
#include "outputs/cycle_samples.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/history_case.h"
#include "physics/numerical_body.h"
#include "physics/spot_case.h"
#include "texts/catalogue.h"

namespace ph {
namespace {

// A float of the calculation as the double it is, not its shortest text.
double wide(Real x) {
  return static_cast<double>(x);
}

// Row i of a point's table (1-based) from the state.
struct Row {
  double t, T, v, g;
};
Row row(const CalcState& s, Integer i) {
  return {wide(s.t(i)), wide(s.T(i)), wide(s.v(i)), wide(s.g(i))};
}

// A point as the calculation left it. `exact` is an entered case's point
// in the exact field its table was filled from: the time above a level is
// then that field's own, formed without the cancellation of two
// single-precision moments; the built-in case's is the original method's
// difference, as its report has it.
PointFigures pointFigures(const CalcState& s, const std::vector<double>& levels,
                          const exact::PointResult* exact) {
  PointFigures p;
  p.j = s.j;
  p.depthMm = wide(s.zj) * 1.0e3;
  p.crossesLevels = s.i0 >= 2;
  p.maxTemperatureC = wide(s.u3);
  p.timeOfMaxMs = wide(s.t3);
  if (s.j > 1) {
    p.maxHeatingRate = Extreme{wide(s.v2), wide(s.t2), wide(s.u2)};
    p.maxCoolingRate = Extreme{wide(s.v4), wide(s.t4), wide(s.u4)};
    p.steepestGradient = Extreme{wide(s.g5), wide(s.t5), wide(s.u5)};
  }
  // Rows 1 ... i0-1 pass the levels upwards, row i0 is the peak, and row
  // 2·i0 - i passes level i downwards.
  const Integer ownLevels = std::max(s.i0 - 1, 0);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    LevelCrossingFigures c;
    c.levelC = levels[k];
    const auto i = static_cast<Integer>(k + 1);
    if (i <= ownLevels) {
      const Row up = row(s, i);
      const Row down = row(s, 2 * s.i0 - i);
      c.heatingTimeMs = up.t;
      c.coolingTimeMs = down.t;
      c.heatingRateKs = up.v;
      c.coolingRateKs = down.v;
      c.heatingGradientKm = up.g;
      c.coolingGradientKm = down.g;
      if (exact) {
        // A level past the field's own crossings is crossed at the peak
        // itself (model/exact_calculation.h): no time above it.
        c.timeAboveMs = k < exact->levels.size() ? exact->levels[k].secondsAbove * 1.0e3 : 0.0;
      } else {
        c.timeAboveMs = down.t - up.t;
      }
    }
    p.crossings.push_back(c);
  }
  return p;
}

Extreme extreme(const exact::State& at, double value) {
  return Extreme{value, at.seconds * 1.0e3, at.celsius};
}

// A point the calculation did not reach (its table ended at a shallower
// point that crosses no level): the exact field's figures, in double.
PointFigures pointBeyondTheReport(int j, const exact::PointResult& x, const std::vector<double>& levels) {
  PointFigures p;
  p.j = j;
  p.depthMm = x.depth * 1.0e3;
  p.crossesLevels = !x.levels.empty();
  p.inReport = false;
  p.maxTemperatureC = x.peak.celsius;
  p.timeOfMaxMs = x.peak.seconds * 1.0e3;
  p.maxHeatingRate = extreme(x.maxHeating, x.maxHeating.rate);
  if (x.maxCooling) p.maxCoolingRate = extreme(*x.maxCooling, x.maxCooling->rate);
  p.steepestGradient = extreme(x.steepestGradient, x.steepestGradient.gradient);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    LevelCrossingFigures c;
    c.levelC = levels[k];
    if (k < x.levels.size()) {
      const exact::LevelCrossing& l = x.levels[k];
      c.heatingTimeMs = l.heating.seconds * 1.0e3;
      c.coolingTimeMs = l.cooling.seconds * 1.0e3;
      c.heatingRateKs = l.heating.rate;
      c.coolingRateKs = l.cooling.rate;
      c.heatingGradientKm = l.heating.gradient;
      c.coolingGradientKm = l.cooling.gradient;
      c.timeAboveMs = l.secondsAbove * 1.0e3;
    }
    p.crossings.push_back(c);
  }
  return p;
}

// The report's point at depth z from the case's field: the exact one, or
// the numerical solution of a real material (solved once per case).
class CaseField {
 public:
  explicit CaseField(const Case& c) {
    if (c.numerical()) {
      body_ = numerical::bodyOf(c);
    } else if (c.beam) {
      spot_ = physics::spotBodyOf(c);
    } else if (!c.singlePulse()) {
      history_ = physics::historyCaseOf(c);
    } else {
      half_.emplace(c);
    }
  }
  exact::PointResult pointAt(double firstLevel, double levelStep, double z) const {
    if (spot_) return physics::pointAt(*spot_, firstLevel, levelStep, z);
    if (history_) return history_->pointResult(z);
    return body_ ? body_->pointAt(firstLevel, levelStep, z) : exact::pointAt(*half_, firstLevel, levelStep, z);
  }
  // A train's, a schedule's or a plate's; none otherwise.
  const physics::HistoryCase* history() const { return history_.get(); }
  // A spot's; none otherwise.
  const physics::SpotBody* spot() const { return spot_.get(); }
  // A real material's (or one the numerical solver was asked for); none
  // otherwise.
  const numerical::NumericalBody* numerical() const { return body_.get(); }

 private:
  std::shared_ptr<const numerical::NumericalBody> body_;
  std::shared_ptr<const physics::SpotBody> spot_;
  std::shared_ptr<const physics::HistoryCase> history_;
  std::optional<exact::HalfSpace> half_;
};

// A point's pulses and every passage of its levels, from its searches.
void addHistory(PointFigures& p, const physics::HistoryCase& h, double z) {
  const physics::HistoryPoint& x = h.scanned(z);
  const double ambient = h.theCase().ambient;
  p.peakIsLimit = x.peakIsLimit;
  // A point of a plate that only ever heats has no cooling to speak of.
  if (p.maxCoolingRate && !(p.maxCoolingRate->value < 0)) p.maxCoolingRate.reset();
  if (h.history().pulseStarts().size() > 1) {
    for (std::size_t k = 0; k < x.pulsePeaks.size(); ++k) {
      const physics::FieldState& top = x.pulsePeaks[k];
      PulseFigures pulse;
      pulse.peakC = ambient + top.rise;
      if (std::isfinite(top.seconds)) pulse.timeOfPeakMs = top.seconds * 1e3;
      pulse.beforeC = ambient + x.beforePulse[k].rise;
      p.pulses.push_back(pulse);
    }
  }
  for (LevelCrossingFigures& c : p.crossings) {
    const physics::HistoryLevel* l = h.levelAt(z, c.levelC);
    if (!l) continue;
    for (const physics::HistoryCrossing& k : l->crossings) {
      c.passages.push_back({k.heating, k.state.seconds * 1e3, k.state.rate, k.state.gradient});
    }
    // A level a plate stays above for ever: no cooling passage, no time above.
    if (!std::isfinite(l->secondsAbove)) {
      c.coolingTimeMs.reset();
      c.coolingRateKs.reset();
      c.coolingGradientKm.reset();
      c.timeAboveMs.reset();
    }
  }
}

// Every passage of each threshold at each point the answers were given at.
void addThresholdPassages(RunFigures& f, const physics::HistoryCase& h, const std::vector<double>& depthsMm) {
  for (ThresholdFigures& t : f.answers.thresholds) {
    for (std::size_t i = 0; i < t.points.size() && i < depthsMm.size(); ++i) {
      const physics::HistoryLevel* l = h.levelAt(depthsMm[i] * 1e-3, t.celsius);
      if (!l) continue;
      for (const physics::HistoryCrossing& k : l->crossings)
        t.points[i].passages.push_back({k.heating, k.state.seconds * 1e3, k.state.rate, k.state.gradient});
    }
  }
}

// Every crossing of one level in time order, each with the rate and
// gradient then and its estimated time error where the solution has one.
std::vector<PassageFigures> passagesOf(const numerical::NumericalBody& b, double z, const physics::LevelCrossings& l) {
  std::vector<PassageFigures> out;
  const bool estimated = b.check() != nullptr;
  std::size_t i = 0, j = 0;
  while (i < l.up.size() || j < l.down.size()) {
    const bool up = j >= l.down.size() || (i < l.up.size() && l.up[i] <= l.down[j]);
    const double t = up ? l.up[i] : l.down[j];
    const std::vector<double>& errors = up ? l.upError : l.downError;
    const std::size_t k = up ? i++ : j++;
    const exact::State s = b.state(z, b.at(t));
    PassageFigures x{up, t * 1e3, s.rate, s.gradient};
    if (estimated && k < errors.size()) x.timeErrorMs = errors[k] * 1e3;
    out.push_back(x);
  }
  return out;
}

// The same for a case the numerical solver computes, with the estimates of
// each figure (the difference to the level before): a point's pulses and
// passages.
void addHistory(PointFigures& p, const numerical::NumericalBody& b, double z) {
  const double ambient = b.ambient();
  const bool estimated = b.check() != nullptr;
  p.peakIsLimit = b.peakIsLimit(z);
  if (p.maxCoolingRate && !(p.maxCoolingRate->value < 0)) p.maxCoolingRate.reset();
  for (const physics::PulseResult& q : b.pulses(z)) {
    PulseFigures pulse;
    pulse.peakC = ambient + q.peakRise.value;
    pulse.beforeC = ambient + q.beforeRise.value;
    if (std::isfinite(q.peakSeconds.value)) pulse.timeOfPeakMs = q.peakSeconds.value * 1e3;
    if (estimated) {
      pulse.peakErrorK = q.peakRise.error;
      if (pulse.timeOfPeakMs) pulse.peakTimeErrorMs = q.peakSeconds.error * 1e3;
      pulse.beforeErrorK = q.beforeRise.error;
    }
    p.pulses.push_back(pulse);
  }
  for (LevelCrossingFigures& c : p.crossings) {
    const double rise = c.levelC - ambient;
    if (!(rise > 0) || !(rise < b.peakRise(z))) continue;
    const physics::LevelCrossings l = b.levelCrossings(z, c.levelC);
    c.passages = passagesOf(b, z, l);
    if (l.endsAbove) {
      c.coolingTimeMs.reset();
      c.coolingRateKs.reset();
      c.coolingGradientKm.reset();
      c.timeAboveMs.reset();
    } else if (estimated && (!l.upError.empty() || !l.downError.empty())) {
      c.timeAboveErrorMs = l.secondsAboveError * 1e3;
    }
  }
}

void addThresholdPassages(RunFigures& f, const numerical::NumericalBody& b, const std::vector<double>& depthsMm) {
  for (ThresholdFigures& t : f.answers.thresholds) {
    for (std::size_t i = 0; i < t.points.size() && i < depthsMm.size(); ++i) {
      const double z = depthsMm[i] * 1e-3;
      const double rise = t.celsius - b.ambient();
      if (!(rise > 0) || !(rise < b.peakRise(z))) continue;
      t.points[i].passages = passagesOf(b, z, b.levelCrossings(z, t.celsius));
    }
  }
}

// What a history adds to the record: each point's pulses and passages (at
// the depths, m, its points were searched at), and the case's own figures.
void addHistory(RunFigures& f, const physics::HistoryCase& h, const std::vector<double>& depths) {
  for (std::size_t i = 0; i < f.points.size() && i < depths.size(); ++i) addHistory(f.points[i], h, depths[i]);
  const Case& c = h.theCase();
  HistoryFigures history;
  history.surfacePeakC = c.ambient + h.surfacePeakRise();
  history.pulseSurfacePeakC = c.surfaceMaxCelsius();
  history.durationMs = h.history().duration() * 1e3;
  history.energyJcm2 = h.flux() * h.history().energy() * 1e-4;
  if (c.thicknessMm) history.plateLimitC = c.ambient + h.field(0.0).limit();
  f.history = history;
}

// A standing spot's train or schedule: each point's pulses (at the depths,
// m, its points were searched at) and the history's own figures, as a
// uniform surface's history gives them.
void addSpotPulses(RunFigures& f, const physics::SpotBody& h, const std::vector<double>& depths) {
  const Case& c = f.inputCase;
  const physics::PowerHistory& history = *h.beam().history;
  for (std::size_t i = 0; i < f.points.size() && i < depths.size(); ++i) {
    const physics::HistoryPoint x = h.search(depths[i], {});
    PointFigures& p = f.points[i];
    if (history.pulseStarts().size() < 2) continue;
    for (std::size_t k = 0; k < x.pulsePeaks.size(); ++k) {
      PulseFigures pulse;
      pulse.peakC = c.ambient + x.pulsePeaks[k].rise;
      if (std::isfinite(x.pulsePeaks[k].seconds)) pulse.timeOfPeakMs = x.pulsePeaks[k].seconds * 1e3;
      pulse.beforeC = c.ambient + x.beforePulse[k].rise;
      p.pulses.push_back(pulse);
    }
  }
  HistoryFigures figures;
  figures.surfacePeakC = c.ambient + h.surfaceRise();
  figures.pulseSurfacePeakC = c.surfaceMaxCelsius();
  figures.durationMs = history.duration() * 1e3;
  figures.energyJcm2 = h.flux() * history.energy() * 1e-4;  // at the spot's centre
  f.history = figures;
}

// The built-in set forms its power density from Tmax as if it were the rise
// of the surface: q0 = Tmax·sqrt(G·c·k·pi/to)/2, with c·k held as 8350. Its
// depth points are the field of that flux, whose surface rises by Tmax, not
// Tmax - To; the answers and curves are of the same field.
Case computedCase(const Case& c) {
  if (!c.builtIn) return c;
  Case physical = c;
  const double tmax = Case::kDefaultSurfaceMax;
  physical.powerDensity =
      tmax * std::sqrt(c.density * 8350.0 * std::numbers::pi / c.pulseSeconds()) / 2.0 * 1.0e-4;
  physical.surfaceMax.reset();
  return physical;
}

// The built-in set keeps the original method's two known deviations (see
// doc/accuracy.md), and its outputs carry them as the report does; these say
// which figures they are and by how much they are off, measured against the
// exact field of the set's own flux.
void warnOfTheBuiltInDeviations(RunFigures& f, double surfacePeakC, Language language) {
  if (f.points.size() < 2 || !f.points[1].maxHeatingRate || !f.points[1].maxCoolingRate) return;
  const auto percent = [](double part) { return generalText(100 * part, 4) + " %"; };
  const PointFigures& surface = f.points[0];
  const double low = surfacePeakC - surface.maxTemperatureC;
  const std::string peak = generalText(surface.maxTemperatureC, 6);
  const std::string stated = generalText(surfacePeakC, 6);
  const std::string share = percent(low / (surfacePeakC - f.inputCase.ambient));
  f.warnings.push_back(texts::fill(texts::summary::kBuiltInSurface, language,
                                   {{"peak", peak},
                                    {"stated", stated},
                                    {"low", generalText(low, 4)},
                                    {"share", share}}));

  const PointFigures& first = f.points[1];
  const exact::HalfSpace h(f.inputCase);
  const double z = first.depthMm * 1.0e-3;
  const double heating = h.rate(z, h.maxHeatingMoment(z));
  const double cooling = h.rate(z, h.maxCoolingMoment(z));
  const std::string depth = generalText(first.depthMm * 1.0e3, 3);
  const std::string given = generalText(first.maxHeatingRate->value, 4) + " / " +
                            generalText(first.maxCoolingRate->value, 4);
  const std::string exactRates = generalText(heating, 3) + " / " + generalText(cooling, 3);
  const std::string off = percent(1 - first.maxHeatingRate->value / heating) + " / " +
                          percent(1 - first.maxCoolingRate->value / cooling);
  f.warnings.push_back(texts::fill(texts::summary::kBuiltInRates, language,
                                   {{"depth", depth}, {"given", given}, {"off", off}, {"exact", exactRates}}));
}

}  // namespace

std::optional<CoolingFigures> coolingFiguresOf(const std::optional<answers::CoolingMeasure>& m) {
  if (!m) return std::nullopt;
  return CoolingFigures{m->fromC, m->seconds * 1e3, m->rateKs};
}

HardeningVerdictFigures hardeningVerdictOf(answers::HardeningVerdict v) {
  using V = answers::HardeningVerdict;
  switch (v) {
    case V::ByThreshold: return HardeningVerdictFigures::ByThreshold;
    case V::ByCooling: return HardeningVerdictFigures::ByCooling;
    case V::ByTimeAbove: return HardeningVerdictFigures::ByTimeAbove;
    case V::NotReached: return HardeningVerdictFigures::NotReached;
    case V::AmbientNotBelow500: return HardeningVerdictFigures::AmbientNotBelow500;
    case V::ThresholdNotAbove500: return HardeningVerdictFigures::ThresholdNotAbove500;
  }
  return HardeningVerdictFigures::NotReached;
}

HardeningFigures hardeningFiguresOf(const answers::HardeningAnswer& a) {
  HardeningFigures h;
  h.threshold = a.criterion.threshold;
  h.thresholdC = a.criterion.thresholdC;
  h.criticalRateKs = a.criterion.criticalRateKs;
  h.minTimeAboveMs = a.criterion.minTimeAboveMs;
  h.verdict = hardeningVerdictOf(a.verdict);
  h.hardenedDepthMm = a.depthMm;
  h.thresholdDepthMm = a.thresholdDepthMm;
  h.atHardenedDepth = coolingFiguresOf(a.atDepth);
  h.atThresholdDepth = coolingFiguresOf(a.atThresholdDepth);
  h.atSurface = coolingFiguresOf(a.atSurface);
  h.surfaceTimeAboveMs = a.surfaceTimeAboveMs;
  return h;
}

ProgramInfo programInfo() {
  ProgramInfo p;
  p.version = PULSEHEAT_VERSION;
  return p;
}

RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language) {
  return runFiguresOf(c, points, language, answers::hardeningCriterion(c));
}


RunFigures runFiguresOf(const Case& c, const std::vector<CalcState>& points, Language language,
                        const std::optional<answers::HardeningCriterion>& criterion) {
  RunFigures f;
  f.program.version = PULSEHEAT_VERSION;
  f.inputCase = computedCase(c);

  // The levels of the hottest point's table: the built-in case's as its
  // single-precision table holds them, an entered case's as its crossings
  // were found, Tk + m·Ti in double.
  std::size_t levelCount = 0;
  for (const CalcState& s : points) levelCount = std::max(levelCount, static_cast<std::size_t>(std::max(s.i0 - 1, 0)));
  std::vector<double> levels;
  for (const CalcState& s : points) {
    if (s.i0 - 1 == static_cast<Integer>(levelCount) && levels.empty()) {
      for (Integer i = 1; i <= s.i0 - 1; ++i) {
        levels.push_back(c.builtIn ? wide(s.T(i)) : c.firstLevel + (i - 1) * c.levelStep);
      }
    }
  }
  const CaseField h(f.inputCase);
  const std::vector<double> depths = exact::pointDepths(f.inputCase);
  std::vector<double> depthsMm;
  for (const CalcState& s : points) {
    std::optional<exact::PointResult> x;
    const auto n = static_cast<std::size_t>(s.j - 1);
    if (!c.builtIn && n < depths.size()) x = h.pointAt(c.firstLevel, c.levelStep, depths[n]);
    f.points.push_back(pointFigures(s, levels, x ? &*x : nullptr));
    // A history's answers at the depths its points were searched at, not
    // at their single-precision echo: each depth is a scan of its own.
    const bool numericalHistory = h.numerical() && !c.singlePulse();
    depthsMm.push_back((h.history() || h.spot() || numericalHistory) && n < depths.size() ? depths[n] * 1e3
                                                                                         : f.points.back().depthMm);
  }
  // Every point asked for, also those past the report's last.
  for (std::size_t n = points.size(); n < depths.size(); ++n) {
    const exact::PointResult x = h.pointAt(f.inputCase.firstLevel, f.inputCase.levelStep, depths[n]);
    f.points.push_back(pointBeyondTheReport(static_cast<int>(n) + 1, x, levels));
    depthsMm.push_back(f.points.back().depthMm);
  }
  if (h.history()) addHistory(f, *h.history(), depths);
  if (h.spot() && !c.singlePulse()) addSpotPulses(f, *h.spot(), depths);
  const bool numericalHistory = h.numerical() && !c.singlePulse();
  if (numericalHistory) {
    for (std::size_t i = 0; i < f.points.size() && i < depths.size(); ++i) addHistory(f.points[i], *h.numerical(), depths[i]);
  }
  const double surfacePeakC = addAnswers(f, depthsMm, language, criterion);
  if (h.history()) addThresholdPassages(f, *h.history(), depthsMm);
  if (numericalHistory) addThresholdPassages(f, *h.numerical(), depthsMm);
  if (c.builtIn) warnOfTheBuiltInDeviations(f, surfacePeakC, language);
  return f;
}

RunFigures runFiguresAt(const Case& c, const std::vector<double>& depthsMm, Language language,
                        const std::optional<answers::HardeningCriterion>& criterion) {
  RunFigures f;
  f.program.version = PULSEHEAT_VERSION;
  f.inputCase = computedCase(c);
  f.depthsMm = depthsMm;
  const CaseField h(f.inputCase);
  // The ladder's levels below the surface peak; none when the surface stays
  // below the first level.
  std::vector<double> levels;
  for (const exact::LevelCrossing& x : h.pointAt(c.firstLevel, c.levelStep, 0.0).levels) {
    levels.push_back(x.level);
  }
  for (std::size_t i = 0; i < depthsMm.size(); ++i) {
    const exact::PointResult p = h.pointAt(c.firstLevel, c.levelStep, depthsMm[i] * 1e-3);
    PointFigures point = pointBeyondTheReport(static_cast<int>(i) + 1, p, levels);
    point.depthMm = depthsMm[i];  // as given, not through metres
    // As the report's surface section: no rate or gradient extremes there.
    if (depthsMm[i] == 0) {
      point.maxHeatingRate.reset();
      point.maxCoolingRate.reset();
      point.steepestGradient.reset();
    }
    f.points.push_back(point);
  }
  const bool numericalHistory = h.numerical() && !c.singlePulse();
  if (h.history() || numericalHistory) {
    std::vector<double> depths;
    for (const double mm : depthsMm) depths.push_back(mm * 1e-3);
    if (h.history()) addHistory(f, *h.history(), depths);
    for (std::size_t i = 0; numericalHistory && i < f.points.size() && i < depths.size(); ++i)
      addHistory(f.points[i], *h.numerical(), depths[i]);
  }
  addAnswers(f, depthsMm, language, criterion);
  if (h.history()) addThresholdPassages(f, *h.history(), depthsMm);
  if (numericalHistory) addThresholdPassages(f, *h.numerical(), depthsMm);
  return f;
}

double addAnswers(RunFigures& f, const std::vector<double>& depthsMm, Language language,
                  const std::optional<answers::HardeningCriterion>& criterion) {
  if (f.inputCase.numerical()) {
    const auto body = numerical::bodyOf(f.inputCase);
    const physics::NumericalSolution& n = body->solution();
    f.numerical = NumericalFigures{body->flux(), f.inputCase.ambient + body->pulseSurfaceRise(), n.estimatedError,
                                   std::min(1e-4, f.inputCase.error), n.converged, n.level, n.nodes, n.steps,
                                   std::nullopt, std::nullopt};
    if (n.estimated) {
      f.numerical->rateError = n.rateError;
      f.numerical->crossingErrorMs = n.crossingError * 1e3;
    }
    if (!f.inputCase.singlePulse()) {
      HistoryFigures history;
      history.surfacePeakC = f.inputCase.ambient + body->surfaceRise();
      history.pulseSurfacePeakC = f.inputCase.ambient + body->pulseSurfaceRise();
      history.durationMs = body->history().duration() * 1e3;
      history.energyJcm2 = body->flux() * body->history().energy() * 1e-4;
      if (f.inputCase.thicknessMm) history.plateLimitC = f.inputCase.ambient + n.limit;
      f.history = history;
    }
  }
  const answers::Answers a = answers::answer(f.inputCase, depthsMm, criterion);
  if (const auto& beam = f.inputCase.beam) {
    const auto body = physics::spotBodyOf(f.inputCase);
    SpotFigures spot;
    spot.absorbedPowerW = body->beam().absorbedPower();
    spot.centrePowerDensityWcm2 = body->flux() * 1e-4;
    if (beam->scanning()) spot.dwellMs = beam->dwellMs();
    spot.surfacePeakC = f.inputCase.ambient + body->surfaceRise();
    if (const auto& d = a.oneDimensional) {
      OneDimensionalFigures one;
      one.modelSurfacePeakC = d->modelSurfacePeakC;
      one.spotSurfacePeakC = d->spotSurfacePeakC;
      one.riseRatio = d->riseRatio;
      for (const auto& t : d->thresholds) one.thresholds.push_back({t.name, t.celsius, t.spotMm, t.modelMm});
      one.largestDifference = d->largestDifference;
      one.off = d->off();
      spot.oneDimensional = one;
    }
    f.spot = spot;
  }
  for (const answers::ThresholdAnswer& t : a.thresholds) {
    ThresholdFigures out;
    out.name = t.name;
    out.celsius = t.celsius;
    out.depthReachedMm = t.depthMm;
    for (const answers::ThresholdAtPoint& x : t.points) {
      out.points.push_back({x.heatingMs, x.coolingMs, x.aboveMs, x.coolingRateKs});
    }
    f.answers.thresholds.push_back(std::move(out));
  }
  for (const answers::CoolingTimeAtPoint& x : a.coolingTimes) {
    f.answers.t85Ms.push_back(x.t85Ms);
    f.answers.coolingTo500.push_back(
        x.coolingRateKs ? std::optional(CoolingFigures{*x.coolingFromC, *x.coolingMs, *x.coolingRateKs})
                        : std::nullopt);
  }
  if (a.hardening) f.answers.hardening = hardeningFiguresOf(*a.hardening);
  if (a.melting) {
    f.answers.melting = Melting{a.melting->meltingC, a.melting->melts,       a.melting->meltedDepthMm,
                                a.melting->latentHeat, a.melting->liquidusC, a.melting->mushyDepthMm,
                                a.melting->meltingMs,  a.melting->liquidMs};
  }
  for (const answers::Warning& w : a.warnings) {
    f.warnings.push_back(texts::warningText(w, language));
  }
  return a.surfacePeakC;
}

WindowCellFigures windowCellFiguresOf(const solver::WindowCell& c) {
  WindowCellFigures cell;
  cell.pulseMs = c.pulseMs;
  cell.powerDensityWcm2 = c.powerDensity;
  cell.surfacePeakC = c.surfacePeakC;
  cell.melts = c.melts;
  cell.depthReachedMm = c.thresholdDepthMm;
  cell.verdict = hardeningVerdictOf(c.verdict);
  cell.hardenedDepthMm = c.hardenedDepthMm;
  cell.coolingAtThresholdDepth = coolingFiguresOf(c.coolingAtTargetDepth);
  cell.t85Ms = c.t85AtHardenedMs;
  cell.meltingMarginK = c.meltingMarginK;
  cell.estimatedError = c.estimatedError;
  cell.converged = c.converged;
  return cell;
}

WindowFigures windowFiguresOf(const solver::Window& w, const std::string& targetName) {
  WindowFigures f;
  f.pulsesMs = w.pulsesMs;
  f.powerDensitiesWcm2 = w.powerDensities;
  for (std::size_t k = 0; k < w.thresholdNames.size(); ++k) {
    f.thresholds.push_back({w.thresholdNames[k], w.thresholdC[k]});
    if (w.thresholdNames[k] == targetName) f.hardening = k;
  }
  f.targetCelsius = w.targetCelsius;
  f.criticalRateKs = w.criticalRateKs;
  f.minTimeAboveMs = w.minTimeAboveMs;
  f.surfaceLimitC = w.surfaceLimitC.value_or(0);
  f.threadsUsed = w.threadsUsed;
  f.boilingC = w.boilingC;
  f.tolerance = w.tolerance;
  f.pastLimitTolerance = w.pastLimitTolerance;
  f.tally.boilingC = w.boilingC;
  f.cells.reserve(w.cells.size());
  for (const solver::WindowCell& c : w.cells) {
    f.cells.push_back(windowCellFiguresOf(c));
    f.tally.add(f.cells.back());
  }
  return f;
}

namespace {

template <class Body>
void addCurves(RunFigures& f, const Body& h) {
  const Case& c = f.inputCase;
  const RiseFunction rise = [&h](double zM, double tS) { return h.rise(zM, h.at(tS)); };
  // A train's on its linear axis, as a history's.
  if (c.pulses > 1) {
    f.cycles = sampleTrainCycles(f.points, c.pulseMs, c.periodMs.value_or(c.pulseMs), c.pulses, c.ambient, rise);
  } else {
    f.cycles = sampleCycles(f.points, c.pulseMs, c.ambient, rise);
  }
  // Dense enough that the curve is smooth and the depth each threshold
  // reaches lies on it to the width of a line.
  constexpr int kDepths = 201;
  f.peakProfile = {};
  // Down to the last point, wherever the points came from.
  const double last = f.depthsMm && !f.depthsMm->empty() && f.depthsMm->back() > 0 ? f.depthsMm->back() : c.depthMm;
  for (int i = 0; i < kDepths; ++i) {
    const double mm = last * i / (kDepths - 1);
    f.peakProfile.depthMm.push_back(mm);
    f.peakProfile.peakC.push_back(c.ambient + h.peakRise(mm * 1.0e-3));
  }
}

// A spot's cycles: a stationary spot's as a pulse's (a train's on its
// linear axis), a scanned one's on a linear axis about the moment its
// centre passes; the peak over depth tracked from depth to depth.
void addSpotCurves(RunFigures& f, const physics::SpotBody& h) {
  const Case& c = f.inputCase;
  const auto rise = [&h](double zM, double tS) { return h.rise(zM, h.at(tS)); };
  if (c.beam->scanning()) {
    const double dwell = c.beam->dwellMs();
    double latest = dwell;
    for (const PointFigures& p : f.points) latest = std::max(latest, p.timeOfMaxMs);
    f.cycles = sampleScanCycles(f.points, -2 * dwell, std::max(8 * dwell, 4 * latest), c.ambient, rise);
  } else if (c.pulses > 1) {
    f.cycles = sampleTrainCycles(f.points, c.pulseMs, c.periodMs.value_or(c.pulseMs), c.pulses, c.ambient, rise);
  } else {
    f.cycles = sampleCycles(f.points, c.pulseMs, c.ambient, rise);
  }
  constexpr int kDepths = 201;
  f.peakProfile = {};
  const double last = f.depthsMm && !f.depthsMm->empty() && f.depthsMm->back() > 0 ? f.depthsMm->back() : c.depthMm;
  for (int i = 0; i < kDepths; ++i) {
    const double mm = last * i / (kDepths - 1);
    f.peakProfile.depthMm.push_back(mm);
    f.peakProfile.peakC.push_back(c.ambient + h.trackedPeakRise(mm * 1.0e-3));
  }
}

}  // namespace

namespace {

// A history's cycles, each depth's field built once, and its peak over
// depth from fewer searches than a single pulse's closed forms allow: the
// points' own peaks and each threshold's depth (where the curve meets the
// threshold's mark) among them.
void addHistoryCurves(RunFigures& f, const physics::HistoryCase& h) {
  const Case& c = f.inputCase;
  std::map<double, physics::HistoryField> fields;
  const RiseFunction rise = [&](double zM, double tS) {
    auto it = fields.find(zM);
    if (it == fields.end()) it = fields.emplace(zM, h.field(zM)).first;
    return it->second.rise(tS);
  };
  if (c.pulses > 1) {
    f.cycles = sampleTrainCycles(f.points, c.pulseMs, c.periodMs.value_or(c.pulseMs), c.pulses, c.ambient, rise);
  } else {
    f.cycles = sampleCycles(f.points, c.pulseMs, c.ambient, rise);
  }
  const double last = f.depthsMm && !f.depthsMm->empty() && f.depthsMm->back() > 0 ? f.depthsMm->back() : c.depthMm;
  std::vector<std::pair<double, double>> profile;
  constexpr int kDepths = 41;
  for (int i = 0; i < kDepths; ++i) {
    const double mm = last * i / (kDepths - 1);
    profile.emplace_back(mm, c.ambient + h.peakRise(mm * 1.0e-3));
  }
  for (const ThresholdFigures& t : f.answers.thresholds) {
    if (t.depthReachedMm && *t.depthReachedMm < last) profile.emplace_back(*t.depthReachedMm, t.celsius);
  }
  std::sort(profile.begin(), profile.end());
  f.peakProfile = {};
  for (const auto& [mm, peak] : profile) {
    f.peakProfile.depthMm.push_back(mm);
    f.peakProfile.peakC.push_back(peak);
  }
}

}  // namespace

void addPlotCurves(RunFigures& f) {
  if (f.inputCase.beam) {
    addSpotCurves(f, *physics::spotBodyOf(f.inputCase));
  } else if (!f.inputCase.numerical() && !f.inputCase.singlePulse()) {
    addHistoryCurves(f, *physics::historyCaseOf(f.inputCase));
  } else if (f.inputCase.numerical()) {
    addCurves(f, *numerical::bodyOf(f.inputCase));
  } else {
    addCurves(f, exact::HalfSpace(f.inputCase));
  }
}

}  // namespace ph
