/*
 * Turns figures that are already computed into aligned plain text; apart from small conversions
 * such as W/m² to W/cm², nothing physical is calculated here. The wording comes from the texts
 * catalogue in the requested language, numbers go through the number_text formatters, and the
 * small helpers in the unnamed namespace build the parts that the three public functions join. A
 * run's summary goes from the case line through the model, the point table, the pulses, the
 * thresholds, the hardening and the melting to the warnings, and a section appears only when its
 * optional figures are present. Tables are built in two passes, first all cells and then the
 * widths, because a column's width is known only after its last row.
 */
#include "outputs/summary.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/number_text.h"
#include "texts/catalogue.h"

namespace ph {

namespace {

// Stands in a table cell for a value that is absent, so the cell is never blank and the columns
// can still be told apart.
const char kMissing[] = "-";

// Only an absent value gives the dash; a value of zero is printed as a number.
std::string orMissing(const std::optional<double>& value, int digits) {
  return value ? generalText(*value, digits) : std::string(kMissing);
}

std::string extremeValue(const std::optional<Extreme>& e) {
  return e ? generalText(e->value, 4) : std::string(kMissing);
}

// Width is counted in display columns and not in bytes, since Cyrillic letters take two bytes each
// in UTF-8 and would throw the columns out of line. The comparison comes before the subtraction
// because both are unsigned: a text wider than the column would otherwise wrap round to a huge
// count of spaces. Such a text is returned whole, not cut.
std::string padLeft(const std::string& text, std::size_t width) {
  std::size_t w = displayWidth(text);
  return std::string(width > w ? width - w : 0, ' ') + text;
}

// The counterpart for labels that stand at the left, with the same rule for texts that are too
// wide.
std::string padRight(const std::string& text, std::size_t width) {
  std::size_t w = displayWidth(text);
  return text + std::string(width > w ? width - w : 0, ' ');
}

// Six significant digits, the precision this summary uses for most quantities outside the tables.
std::string g6(double value) {
  return generalText(value, 6);
}

// The hardening criterion and its answer, two lines.
std::string hardeningText(const HardeningFigures& h, double surfacePeakC, double ambientC, Language language) {
  namespace x = texts::summary;
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  const std::string name = fill(x::kHardeningThreshold, {{"threshold", h.threshold}, {"celsius", g6(h.thresholdC)}});
  // With neither a critical rate nor a least time the criterion is the threshold's depth and
  // nothing else, so the wording speaks of treatment and of a depth reached instead of hardening.
  const bool byDepthAlone = !h.criticalRateKs && !h.minTimeAboveMs;
  std::string head = fill(byDepthAlone ? x::kTreatmentBy : x::kHardeningBy, {{"name", name}});
  if (byDepthAlone) head += x::kByDepthAlone.of(language);
  // The two conditions are tested separately, so a criterion that has both names both in its
  // heading.
  if (h.criticalRateKs) head += fill(x::kByCooling, {{"critical", g6(*h.criticalRateKs)}});
  if (h.minTimeAboveMs) head += fill(x::kByTimeAbove, {{"time", g6(*h.minTimeAboveMs)}, {"threshold", h.threshold}});
  head += ":\n  ";
  // The texts below need a string for each placeholder, so an absent depth or cooling rate is
  // written as 0 instead of being dereferenced.
  const auto mm = [](const std::optional<double>& v) { return g6(v.value_or(0)); };
  const auto ks = [](const std::optional<CoolingFigures>& c) { return g6(c ? c->rateKs : 0); };
  std::string verdict;
  switch (h.verdict) {
    case HardeningVerdictFigures::ByThreshold:
      verdict = fill(byDepthAlone ? x::kReachedByThreshold : x::kHardenedByThreshold,
                     {{"depth", mm(h.hardenedDepthMm)}, {"threshold", h.threshold}});
      // A criterion beyond the threshold was set and still the threshold's depth decides, so the
      // text adds that the criterion holds; the cooling rate at that depth follows only if it was
      // both asked for and found.
      if (h.criticalRateKs || h.minTimeAboveMs) verdict += x::kCriterionHolds.of(language);
      if (h.criticalRateKs && h.atThresholdDepth) verdict += fill(x::kCoolingThere, {{"rate", ks(h.atThresholdDepth)}});
      break;
    case HardeningVerdictFigures::ByCooling:
      // This verdict requires criticalRateKs to be set, since it is dereferenced in both branches.
      // A hardened depth means that cooling limits the depth to less than the whole threshold
      // depth, and its absence that even the surface cools too slowly.
      verdict = h.hardenedDepthMm ? fill(x::kHardenedByCooling, {{"depth", mm(h.hardenedDepthMm)},
                                                                 {"critical", g6(*h.criticalRateKs)},
                                                                 {"threshold", h.threshold},
                                                                 {"thresholdDepth", mm(h.thresholdDepthMm)},
                                                                 {"rate", ks(h.atThresholdDepth)}})
                                  : fill(x::kSurfaceCoolsTooSlowly,
                                         {{"rate", ks(h.atSurface)}, {"critical", g6(*h.criticalRateKs)}});
      break;
    case HardeningVerdictFigures::ByTimeAbove:
      // Here minTimeAboveMs must be set in the same way. Without a hardened depth the surface
      // itself was too briefly above the threshold, and its own time is given beside the required
      // one.
      verdict = h.hardenedDepthMm ? fill(x::kHardenedByTimeAbove, {{"depth", mm(h.hardenedDepthMm)},
                                                                   {"threshold", h.threshold},
                                                                   {"time", g6(*h.minTimeAboveMs)},
                                                                   {"thresholdDepth", mm(h.thresholdDepthMm)}})
                                  : fill(x::kSurfaceTooBriefly, {{"threshold", h.threshold},
                                                                 {"surfaceTime", g6(h.surfaceTimeAboveMs.value_or(0))},
                                                                 {"time", g6(*h.minTimeAboveMs)}});
      break;
    case HardeningVerdictFigures::NotReached:
      verdict = fill(x::kHardeningNotReached, {{"name", name}, {"peak", g6(surfacePeakC)}});
      break;
    case HardeningVerdictFigures::AmbientNotBelow500:
      verdict = fill(x::kAmbientNotBelow500, {{"ambient", g6(ambientC)}});
      break;
    case HardeningVerdictFigures::ThresholdNotAbove500:
      verdict = fill(x::kThresholdNotAbove500, {{"name", name}});
      break;
  }
  return head + verdict + "\n";
}

// A train's pulses at the surface and at the last point, as a table; a
// long train's first and last ones.
std::string pulsesText(const RunFigures& f, Language language) {
  namespace x = texts::summary;
  // The first and last points are taken unconditionally, so the list of points must not be empty;
  // the caller checks that first.
  const PointFigures& surface = f.points.front();
  const PointFigures& last = f.points.back();
  const Case& c = f.inputCase;
  // A train without a period of its own is taken as pulses that follow one another without a gap,
  // each starting one pulse length after the one before.
  const double period = c.periodMs.value_or(c.pulseMs);
  std::vector<std::vector<std::string>> table;
  table.emplace_back();
  for (const texts::Text& column : x::kPulseColumns)
    table.back().push_back(texts::fill(column, language, {{"depth", generalText(last.depthMm, 4)}}));
  constexpr std::size_t kShown = 6;
  // The surface's pulses set the number of rows; a last point with fewer of them gets dashes in
  // its cells.
  const std::size_t n = surface.pulses.size();
  std::size_t leftOut = 0;
  for (std::size_t k = 0; k < n; ++k) {
    // Rows are dropped only when there are more than twelve. With 20 pulses, k from 0 to 5 and
    // from 14 to 19 are kept and the 8 between are counted as left out; with 12 all are kept. The
    // size test comes first, so n - kShown cannot wrap below zero for a short train.
    if (n > 2 * kShown && k >= kShown && k < n - kShown) {
      ++leftOut;
      continue;
    }
    const auto cell = [&](const PointFigures& p, bool peak) {
      if (k >= p.pulses.size()) return std::string(kMissing);
      return fixedText(peak ? p.pulses[k].peakC : p.pulses[k].beforeC, 1);
    };
    // Pulses are numbered from 1 but their start times count from 0: with a period of 10 ms, pulse
    // 3 is shown at 20.
    table.push_back({std::to_string(k + 1), generalText(static_cast<double>(k) * period, 6), cell(surface, true),
                     cell(surface, false), cell(last, true), cell(last, false)});
  }
  std::vector<std::size_t> widths(table.front().size(), 0);
  for (const auto& row : table) {
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], displayWidth(row[k]));
  }
  std::string out = "\n" + std::string(x::kPulsesTitle.of(language)) + "\n";
  for (std::size_t r = 0; r < table.size(); ++r) {
    // Row 0 is the header and rows 1 to 6 the first six pulses, so row 7 is the first of the
    // closing ones and the note about the gap goes just before it.
    if (leftOut && r == kShown + 1) {
      out += texts::fill(x::kPulsesLeftOut, language, {{"count", std::to_string(leftOut)}}) + "\n";
    }
    std::string line;
    for (std::size_t k = 0; k < table[r].size(); ++k) line += "  " + padLeft(table[r][k], widths[k]);
    out += line + "\n";
  }
  return out;
}

// A threshold's passages at the surface, for a field that may pass it more
// than once; empty for a single pulse.
std::string passagesText(const ThresholdFigures& t, Language language) {
  namespace x = texts::summary;
  // Index 0 is the first point, the surface.
  const ThresholdAtPointFigures* surface = thresholdAt(t, 0);
  if (!surface || surface->passages.empty()) return {};
  // Only the passages on heating are counted, so a rise above the threshold and the fall back
  // below it make one time and not two.
  std::size_t ups = 0;
  for (const PassageFigures& p : surface->passages) ups += p.heating ? 1 : 0;
  // Passages without a total time above the threshold are reported as a surface that stays above
  // it for good, so there is no duration to print.
  if (!surface->timeAboveMs) return std::string(x::kPassagesForEver.of(language));
  return texts::fill(x::kPassages, language,
                     {{"times", std::to_string(ups)}, {"above", generalText(*surface->timeAboveMs, 6)}});
}

// A spot's case line in place of the uniform surface's.
std::string spotCaseText(const RunFigures& f, const std::string& program, Language language) {
  namespace x = texts::summary;
  const Case& c = f.inputCase;
  // Both the beam settings and the spot figures are dereferenced here without a test; the caller
  // looks only at figures.spot, so a record that has spot figures must carry a beam in its case as
  // well.
  const BeamSettings& b = *c.beam;
  const SpotFigures& spot = *f.spot;
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  std::string shape;
  switch (b.shape) {
    case physics::SpotShape::disc: shape = fill(x::kDiscSpot, {{"diameter", g6(b.diameterMm)}}); break;
    case physics::SpotShape::gaussian: shape = fill(x::kGaussianSpot, {{"diameter", g6(b.diameterMm)}}); break;
    case physics::SpotShape::rectangle:
      shape = fill(x::kRectangleSpot, {{"width", g6(b.widthMm)}, {"length", g6(b.lengthMm)}});
      break;
  }
  // A moving spot is described by its speed and dwell time, a still one by its pulse length.
  const std::string motion = b.scanning()
                                 ? fill(x::kScanning, {{"speed", g6(*b.speedMmS)}, {"dwell", g6(spot.dwellMs.value_or(0))}})
                                 : fill(x::kStill, {{"pulse", g6(c.pulseMs)}});
  // A zero offset leaves the placeholder empty, so the case line says nothing of it. The wording
  // differs because a moving spot is offset from its line of travel and a still one from its axis.
  const std::string offset =
      b.offsetMm > 0 ? fill(b.scanning() ? x::kOffsetLine : x::kOffsetAxis, {{"offset", g6(b.offsetMm)}}) : "";
  return fill(x::kSpotCase, {{"program", program},
                             {"material", c.material},
                             {"spot", shape},
                             {"power", g6(b.powerW.value_or(0))},
                             {"absorptivity", g6(b.absorptivity)},
                             {"absorbed", g6(spot.absorbedPowerW)},
                             {"motion", motion},
                             {"offset", offset},
                             {"powerDensity", g6(spot.centrePowerDensityWcm2)},
                             {"surfacePeak", g6(spot.surfacePeakC)},
                             {"ambient", g6(c.ambient)}});
}

// What the 1-D model says of a spot's case: its surface peak and each
// threshold's depth beside the spot's.
std::string oneDimensionalText(const RunFigures& f, Language language) {
  namespace x = texts::summary;
  const SpotFigures& spot = *f.spot;
  // The caller has checked that this comparison is present.
  const OneDimensionalFigures& d = *spot.oneDimensional;
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  std::string out = "\n" +
                    fill(f.inputCase.beam->scanning() ? x::kOneDimensionalScanning : x::kOneDimensionalStill,
                         {{"powerDensity", g6(spot.centrePowerDensityWcm2)}}) +
                    "\n";
  out += "  " +
         fill(x::kOneDimensionalSurface,
              {{"model", g6(d.modelSurfacePeakC)}, {"spot", g6(d.spotSurfacePeakC)}, {"ratio", generalText(d.riseRatio, 4)}}) +
         "\n";
  // The labels are made first and kept, since the widest one sets where the depths begin on every
  // line.
  std::vector<std::string> labels;
  std::size_t width = 0;
  for (const auto& t : d.thresholds) {
    labels.push_back(fill(x::kThreshold, {{"name", t.name}, {"celsius", g6(t.celsius)}}));
    width = std::max(width, displayWidth(labels.back()));
  }
  // Used for both the model's depth and the spot's, so either may be reported as not reached
  // independently of the other.
  const auto depth = [&](const std::optional<double>& mm) {
    return mm ? fill(x::kReached, {{"depth", g6(*mm)}}) : std::string(x::kNotReached.of(language));
  };
  for (std::size_t k = 0; k < d.thresholds.size(); ++k) {
    out += "  " + padRight(labels[k], width) + " " +
           fill(x::kOneDimensionalDepth, {{"model", depth(d.thresholds[k].modelMm)}, {"spot", depth(d.thresholds[k].spotMm)}}) +
           "\n";
  }
  return out;
}

}  // namespace

// The sections are appended in reading order to one string. Whether the case was solved
// numerically, has a spot or has a history is read from the optional parts of the record and not
// from the case's settings.
std::string summaryText(const RunFigures& figures, Language language) {
  namespace x = texts::summary;
  const Case& c = figures.inputCase;
  std::string program = figures.program.name;
  if (!figures.program.version.empty()) program += " " + figures.program.version;
  // A numerical case's flux (found for a surface maximum) and surface peak
  // are the solver's.
  const auto& n = figures.numerical;
  const double flux = n ? n->fluxWm2 : c.flux();
  const double surfacePeak = n ? n->surfacePeakC : c.surfaceMaxCelsius();
  // The factor 1.0e-4 converts W/m² to W/cm²: a flux of 1e9 W/m² is printed as 100000 W/cm².
  std::string out = figures.spot ? spotCaseText(figures, program, language)
                                 : texts::fill(x::kCase, language,
                                               {{"program", program},
                                                {"material", c.material},
                                                {"pulse", generalText(c.pulseMs, 6)},
                                                {"powerDensity", generalText(flux * 1.0e-4, 6)},
                                                {"surfacePeak", generalText(surfacePeak, 6)},
                                                {"ambient", generalText(c.ambient, 6)}});
  out += "\n";
  // A numerical run reports its error, tolerance, nodes and steps where another run states the
  // diffusivity and the flux it was calculated with.
  if (n) {
    out += texts::fill(n->converged ? x::kNumerical : x::kNumericalNotMet, language,
                       {{"error", generalText(n->estimatedError, 2)},
                        {"tolerance", generalText(n->tolerance, 2)},
                        {"nodes", std::to_string(n->nodes)},
                        {"steps", std::to_string(n->steps)}});
    // One of the two errors is enough to print the line, and the absent one is then shown as 0.
    if (n->rateError || n->crossingErrorMs) {
      out += texts::fill(x::kNumericalRates, language,
                         {{"rates", generalText(n->rateError.value_or(0), 2)},
                          {"crossing", generalText(n->crossingErrorMs.value_or(0), 2)}});
    }
    out += "\n";
  } else {
    out += texts::fill(x::kProperties, language,
                       {{"a", generalText(c.diffusivity(), 6)}, {"q0", generalText(c.flux(), 6)}}) +
           "\n";
  }
  if (const auto& h = figures.history) {
    const auto g = [](double v) { return generalText(v, 6); };
    std::vector<std::string> parts;
    if (!c.schedule.empty()) {
      // The history's energy is that of the whole train, so it is divided by the number of pulses
      // to describe one run of the schedule: 60 J/cm² over 3 pulses gives 20. The lower bound of 1
      // keeps a pulse count of zero from dividing by zero.
      parts.push_back(texts::fill(x::kSchedule, language,
                                  {{"points", std::to_string(c.schedule.size())},
                                   {"duration", g(c.pulseMs)},
                                   {"energy", g(h->energyJcm2 / std::max(c.pulses, 1))}}));
    }
    if (c.pulses > 1) {
      parts.push_back(texts::fill(x::kTrain, language,
                                  {{"pulses", std::to_string(c.pulses)},
                                   {"period", g(c.periodMs.value_or(c.pulseMs))},
                                   {"peak", g(h->surfacePeakC)},
                                   {"pulsePeak", g(h->pulseSurfacePeakC)}}));
    }
    // A plate's limit temperature is given when there is one; a plate under a spot without such a
    // limit is described with the ambient temperature instead. A plate with neither adds nothing.
    if (c.thicknessMm && h->plateLimitC) {
      parts.push_back(texts::fill(x::kPlate, language, {{"thickness", g(*c.thicknessMm)}, {"limit", g(*h->plateLimitC)}}));
    } else if (c.thicknessMm && c.beam) {
      parts.push_back(
          texts::fill(x::kPlateUnderSpot, language, {{"thickness", g(*c.thicknessMm)}, {"ambient", g(c.ambient)}}));
    }
    std::string line;
    // The separator is put before each part except the first, so one, two or three parts read as a
    // single line.
    for (const std::string& part : parts) line += (line.empty() ? "" : "; ") + part;
    out += line + "\n";
  }
  if (const auto& d = figures.depthsMm; d && !d->empty()) {
    out += texts::fill(x::kDepths, language,
                       {{"count", std::to_string(d->size())},
                        {"first", shortestText(d->front())},
                        {"last", shortestText(d->back())},
                        {"own", shortestText(c.depthMm)}}) +
           "\n";
  }
  out += "\n";

  // A point that crosses no level is marked after its number: "*", or
  // "**" when data.out does not list it either.
  const auto mark = [](const PointFigures& p) {
    return std::string(p.crossesLevels ? "" : p.inReport ? "*" : "**");
  };
  // Serves as the width of the mark and also as a record of which marks occurred: 0 for none, 1
  // for "*" at most, 2 if any point has "**". The footnotes under the table rely on this.
  std::size_t markWidth = 0;
  for (const PointFigures& p : figures.points) markWidth = std::max(markWidth, mark(p).size());
  // The cooling measure of the hardening criterion, where it judges cooling.
  const bool coolingColumn = figures.answers.hardening && figures.answers.hardening->criticalRateKs;
  std::vector<std::vector<std::string>> table;
  table.emplace_back();
  for (const texts::Text& column : x::kColumns) table.back().emplace_back(column.of(language));
  if (coolingColumn) table.back().emplace_back(x::kCoolingColumn.of(language));
  // The index i, not the point's number j, is what looks up the answers, so the answers must be in
  // the same order as the points.
  for (std::size_t i = 0; i < figures.points.size(); ++i) {
    const PointFigures& p = figures.points[i];
    // Depths of the user's choosing as given; the case's own to 4 digits.
    table.push_back({std::to_string(p.j) + padRight(mark(p), markWidth),
                     figures.depthsMm ? shortestText(p.depthMm) : generalText(p.depthMm, 4),
                     fixedText(p.maxTemperatureC, 1),
                     p.peakIsLimit ? std::string(x::kNever.of(language)) : generalText(p.timeOfMaxMs, 4), extremeValue(p.maxHeatingRate), extremeValue(p.maxCoolingRate),
                     extremeValue(p.steepestGradient), orMissing(t85At(figures.answers, i), 4)});
    // Must follow the same condition as the header's extra cell: the widths are sized from the
    // header, and a longer row would index past their end.
    if (coolingColumn) {
      const auto c = coolingAt(figures.answers, i);
      table.back().push_back(c ? generalText(c->rateKs, 4) : std::string(kMissing));
    }
  }
  std::vector<std::size_t> widths(table.front().size(), 0);
  for (const auto& row : table) {
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], displayWidth(row[k]));
  }
  for (const auto& row : table) {
    std::string line;
    // Cells are aligned to the right. The marks were already padded to a common width, so the
    // digits of "1" and "2*" still end in the same column.
    for (std::size_t k = 0; k < row.size(); ++k) line += (k ? "  " : "") + padLeft(row[k], widths[k]);
    out += line + "\n";
  }
  // The footnotes explain just the marks that were used; the second is added only when a "**"
  // stands in the table.
  if (markWidth > 0) {
    out += texts::fill(x::kCrossesNoLevel, language, {{"level", generalText(c.firstLevel, 6)}}) + "\n";
    if (markWidth > 1) out += std::string(x::kNotInReport.of(language)) + "\n";
  }

  // The test for an empty list comes first because front() needs a point, and pulsesText relies on
  // it too. The first point's pulses alone decide whether there is a table.
  if (!figures.points.empty() && !figures.points.front().pulses.empty()) out += pulsesText(figures, language);

  const AnswerFigures& a = figures.answers;
  if (!a.thresholds.empty()) {
    out += "\n" + std::string(x::kThresholdsTitle.of(language)) + "\n";
    std::vector<std::string> labels;
    std::size_t labelWidth = 0;
    for (const ThresholdFigures& t : a.thresholds) {
      labels.push_back(
          texts::fill(x::kThreshold, language, {{"name", t.name}, {"celsius", generalText(t.celsius, 6)}}));
      labelWidth = std::max(labelWidth, displayWidth(labels.back()));
    }
    for (std::size_t k = 0; k < a.thresholds.size(); ++k) {
      const auto& depth = a.thresholds[k].depthReachedMm;
      // The passages at the surface follow the depth on the same line and add nothing when there
      // are none.
      out += "  " + padRight(labels[k], labelWidth) + " " +
             (depth ? texts::fill(x::kReached, language, {{"depth", generalText(*depth, 6)}})
                    : std::string(x::kNotReached.of(language))) +
             passagesText(a.thresholds[k], language) + "\n";
    }
  }
  if (a.hardening || a.melting) out += "\n";
  // Takes the surface peak chosen above, so that a numerical run's "not reached" quotes the same
  // temperature as its case line.
  if (a.hardening) out += hardeningText(*a.hardening, surfacePeak, c.ambient, language);
  // With a latent heat, melting is told as a range from solidus to liquidus; without one, the
  // branch below tells it by a single temperature.
  if (a.melting && a.melting->latentHeat) {
    const auto& m = *a.melting;
    // A material without a liquidus of its own gets its melting temperature at both ends of the
    // range.
    const texts::Args range{{"solidus", generalText(m.meltingC, 6)},
                            {"liquidus", generalText(m.liquidusC.value_or(m.meltingC), 6)},
                            {"melted", generalText(m.meltedDepthMm.value_or(0), 6)},
                            {"mushy", generalText(m.mushyDepthMm.value_or(0), 6)}};
    // Three outcomes: no melting, melting down to a known depth, and melting that begins without a
    // melted depth to give. The time of melting follows if known, and the liquid time only after
    // it.
    out += texts::fill(!m.melts          ? x::kRangeDoesNotMelt
                       : m.meltedDepthMm ? x::kRangeMeltsDownTo
                                         : x::kRangeMeltingBegins,
                       language, range) +
           (m.meltingMs ? texts::fill(x::kMeltingFor, language, {{"melting", generalText(*m.meltingMs, 6)}}) : "") +
           (m.meltingMs && m.liquidMs ? texts::fill(x::kLiquidFor, language, {{"liquid", generalText(*m.liquidMs, 6)}})
                                      : "") +
           "\n";
  } else if (a.melting) {
    const auto& m = *a.melting;
    const std::string melting = generalText(m.meltingC, 6);
    out += (!m.melts           ? texts::fill(x::kDoesNotMelt, language, {{"melting", melting}})
            : m.meltedDepthMm ? texts::fill(x::kMeltsDownTo, language,
                                            {{"melting", melting}, {"depth", generalText(*m.meltedDepthMm, 6)}})
                              : texts::fill(x::kMelts, language, {{"melting", melting}})) +
           "\n";
  }
  if (figures.spot && figures.spot->oneDimensional) out += oneDimensionalText(figures, language);
  if (!figures.warnings.empty()) {
    out += "\n" + std::string(x::kWarnings.of(language)) + "\n";
    for (const std::string& w : figures.warnings) out += "  " + w + "\n";
  }
  return out;
}

// Both axes of the window must have at least one value, since their first and last entries are
// printed as the ranges, and the hardening index must name one of the thresholds, or at() throws.
std::string windowSummaryText(const WindowFigures& w, const std::string& material,
                              Language language) {
  namespace x = texts::window;
  const auto g = [](double v) { return generalText(v, 6); };
  const WindowTally& tally = w.tally;
  std::string target = texts::fill(
      x::kTarget, language, {{"name", w.thresholds.at(w.hardening).name}, {"celsius", g(w.targetCelsius)}});
  if (w.criticalRateKs) target += texts::fill(x::kCooling, language, {{"critical", g(*w.criticalRateKs)}});
  if (w.minTimeAboveMs) target += texts::fill(x::kTimeAbove, language, {{"time", g(*w.minTimeAboveMs)}});
  // speedPower is one of the spot's axes, so speeds implies spot. In that case the values of
  // pulsesMs are printed with the speed unit and not in milliseconds.
  const bool spot = w.axes != WindowAxes::pulsePowerDensity;
  const bool speeds = w.axes == WindowAxes::speedPower;
  const std::string unit((speeds ? x::kMmS : x::kMs).of(language));
  std::string s = texts::fill(spot ? x::kSpotGrid : x::kGrid, language,
                              {{"material", material},
                               {"axis", std::string((speeds ? x::kSpotSpeeds : x::kSpotPulses).of(language))},
                               {"unit", unit},
                               {"cells", std::to_string(tally.cells)},
                               {"pulses", std::to_string(w.pulsesMs.size())},
                               {"pulseMin", g(w.pulsesMs.front())},
                               {"pulseMax", g(w.pulsesMs.back())},
                               {"powerDensities", std::to_string(w.powerDensitiesWcm2.size())},
                               {"powerDensityMin", g(w.powerDensitiesWcm2.front())},
                               {"powerDensityMax", g(w.powerDensitiesWcm2.back())},
                               {"melting", std::to_string(tally.melting)},
                               {"limit", g(w.surfaceLimitC)}});
  // Past the boiling point a cell's temperatures are not physical (the
  // model has no evaporation): how many, where the material has one.
  if (tally.boilingC) {
    // The count and the temperature are given together, and a material without a boiling point
    // gets no such remark.
    s += texts::fill(x::kBoiling, language,
                     {{"boiling", std::to_string(tally.boiling)}, {"boilingC", g(*tally.boilingC)}});
  }
  s += "; ";
  // A depth no cooling or time above judges is the threshold's own depth,
  // named after it: an aluminium's "soften" hardens nothing.
  const bool byDepthAlone = !w.criticalRateKs && !w.minTimeAboveMs;
  // Without a deepest cell the window has no answer for the target, and the text says so instead
  // of quoting a depth and its position. The wording varies with the axes and with whether depth
  // alone is the criterion.
  if (tally.deepestMm) {
    s += texts::fill(spot ? (byDepthAlone ? x::kSpotDeepestReached : x::kSpotDeepest)
                          : (byDepthAlone ? x::kDeepestReached : x::kDeepest),
                     language,
                     {{"target", target},
                      {"unit", unit},
                      {"depth", g(*tally.deepestMm)},
                      {"pulse", g(tally.deepestPulseMs)},
                      {"powerDensity", g(tally.deepestPowerDensityWcm2)}});
  } else {
    s += texts::fill(byDepthAlone ? x::kNoCellReaches : x::kNoCell, language, {{"target", target}});
  }
  // Only a window with a tolerance has numerical errors to report. They are given for the cells
  // within the limit first, and for those past it only when both an error and a tolerance of their
  // own exist.
  if (w.tolerance) {
    const auto e = [](double v) { return generalText(v, 2); };
    s += texts::fill(x::kNumerical, language,
                     {{"error", e(tally.worstErrorWithin.value_or(0))}, {"tolerance", e(*w.tolerance)}});
    if (tally.worstErrorPast && w.pastLimitTolerance) {
      s += texts::fill(x::kNumericalPast, language,
                       {{"error", e(*tally.worstErrorPast)}, {"tolerance", e(*w.pastLimitTolerance)}});
    }
    // A count of zero is left out, so the remark appears only when some cells missed their
    // tolerance.
    if (tally.missed) s += texts::fill(x::kNumericalMissed, language, {{"missed", std::to_string(tally.missed)}});
    s += ".";
  }
  return s + "\n";
}

std::string sweepSummaryText(const SweepFigures& sweep, Language language) {
  namespace x = texts::sweep;
  // The answered cases are the rest of the rows, so the two counts in the line add up to the
  // number of cases.
  const std::size_t refused = sweep.refused();
  std::string s = texts::fill(x::kCounts, language,
                              {{"file", sweep.file},
                               {"cases", std::to_string(sweep.rows.size())},
                               {"answered", std::to_string(sweep.rows.size() - refused)},
                               {"refused", std::to_string(refused)}});
  if (refused) {
    // The first ten refused rows' lines; the CSV and standard error have
    // every one.
    std::string lines;
    std::size_t listed = 0;
    for (const SweepRowFigures& r : sweep.rows) {
      if (!r.refusal) continue;
      // Tested on meeting a further refused row, so the ellipsis means that there really are more:
      // ten refusals are listed in full, while eleven give ten lines and the ellipsis.
      if (listed == 10) {
        lines += ", …";
        break;
      }
      // The counter is read before it is raised, so the first number has no comma before it.
      lines += (listed++ ? ", " : "") + std::to_string(r.line);
    }
    s += texts::fill(refused == 1 ? x::kRefusedLine : x::kRefusedLines, language, {{"lines", lines}});
  }
  // The full stop is added here because the sentence may end either with the counts or with the
  // refused lines.
  return s + ".\n";
}

}  // namespace ph
