/*
 * Solves for one unknown figure and then runs the case it gives. The options become a solver
 * request in which the unknown is left empty; the result is refused with a reason, held to the
 * input range, or printed as a sentence over aligned rows, and the solved case then goes through
 * the ordinary case run and its outputs. The text functions decide what was found by looking at
 * which figures the mode lacks, so the mode and the result they are given must belong to the same
 * solve.
 */
#include "run/solve_run.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "input/case_input.h"
#include "outputs/output_file.h"
#include "run/batch_run.h"
#include "run/run_outputs.h"
#include "texts/catalogue.h"

namespace ph {

namespace {

// The found figure to nine digits: where the peak flattens with depth a
// part in 10^7 of the flux moves the depth by several parts in 10^6, and the
// printed value, given back, is to meet the target to 10^-6.
std::string found(double v) {
  return generalText(v, 9);
}

// Takes the first threshold of that name. The name must be one of the case's: otherwise the 0 at
// the end is passed on as the target temperature and printed as such.
double targetCelsius(const Options& o, const SolveMode& m) {
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == m.targetThreshold) return t.celsius;
  }
  return 0;
}

// The first pass finds the widest label and the second pads to it. With labels 5 and 12 wide, the
// padding is 9 and 2, so both values start after 16 columns. Width is measured by displayWidth and
// not by the string's size, because a label may hold characters of several bytes.
std::string aligned(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& [label, value] : rows) width = std::max(width, displayWidth(label));
  std::string s;
  for (const auto& [label, value] : rows) {
    s += "  " + label + std::string(width - displayWidth(label) + 2, ' ') + value + "\n";
  }
  return s;
}

}  // namespace

// Copies the optional figures as they are: one the command line did not give stays empty in the
// request. The critical rate comes from the case but the least time from the options, so both must
// be filled in here for the solver to judge by them.
solver::SolveRequest solveRequest(const Options& o, const SolveMode& m) {
  solver::SolveRequest q;
  q.base = o.theCase;
  q.targetDepthMm = m.targetDepthMm;
  q.targetCelsius = targetCelsius(o, m);
  q.pulseMs = m.pulseMs;
  q.powerDensity = m.powerDensity;
  q.surfaceLimitC = m.surfaceLimit;
  q.criticalRateKs = o.theCase.criticalCoolingRate;
  q.minTimeAboveMs = o.minTimeAboveMs;
  q.powerW = m.powerW;
  q.speedMmS = m.speedMmS;
  q.findSpeed = m.findSpeed;
  return q;
}

namespace {

// A spot's solution: the beam power and the pulse or speed, one of them
// found, and the centre's power density they give.
std::string spotSolutionText(const Options& o, const SolveMode& m, const solver::SolveResult& r, Language language,
                             std::vector<std::pair<std::string, std::string>>& rows) {
  namespace x = texts::solve;
  const auto fill = [&](const texts::Text& t, texts::Args args) { return texts::fill(t, language, args); };
  // What is found is settled in a fixed order: the power if none was given, else the speed if it
  // was asked for, else the pulse. The same order is used for the head line, the rows and the
  // range check in foundOutsideRange, and has to stay the same in all three.
  const bool powerFound = !m.powerW, speedFound = m.findSpeed, scanning = m.findSpeed || m.speedMmS.has_value();
  const std::string target = fill(x::kTarget, {{"name", m.targetThreshold}, {"celsius", generalText(targetCelsius(o, m), 6)}});
  const std::string depth = shortestText(m.targetDepthMm);
  const std::string what(powerFound ? x::kBeamPower.of(language) : speedFound ? x::kSpeed.of(language) : x::kPulse.of(language));
  // The wording with a time is used when a least time above the threshold was asked for; it names
  // that time beside the depth.
  std::string s = (o.minTimeAboveMs ? fill(x::kSolvedSpotHeld, {{"found", what},
                                                                 {"depth", depth},
                                                                 {"target", target},
                                                                 {"time", generalText(*o.minTimeAboveMs, 6)},
                                                                 {"material", o.theCase.material}})
                                    : fill(x::kSolvedSpot, {{"found", what}, {"target", target}, {"depth", depth},
                                                            {"material", o.theCase.material}})) +
                  "\n";
  const std::string given(x::kGiven.of(language)), foundHow(x::kFound.of(language));
  // A given figure is printed in its shortest form, as it was entered, and a found one to nine
  // digits. The power is read without a test, so a spot's result has to hold it in both cases.
  rows.emplace_back(x::kBeamPower.of(language),
                    fill(x::kPowerValue, {{"power", powerFound ? found(*r.powerW) : shortestText(*r.powerW)},
                                          {"how", powerFound ? foundHow : given}}));
  // A scanning beam gets a speed row in the place of the pulse row, whether its speed was given or
  // found.
  if (scanning) {
    rows.emplace_back(x::kSpeed.of(language),
                      fill(x::kSpeedValue, {{"speed", speedFound ? found(*r.speedMmS) : shortestText(*r.speedMmS)},
                                            {"how", speedFound ? foundHow : given}}));
  } else {
    const bool pulseFound = !m.pulseMs;
    rows.emplace_back(x::kPulse.of(language),
                      fill(x::kPulseValue, {{"pulse", pulseFound ? found(*r.pulseMs) : shortestText(*r.pulseMs)},
                                            {"how", pulseFound ? foundHow : given}}));
  }
  // The row is printed even when the result has no power density, and then shows 0.
  rows.emplace_back(x::kCentreDensity.of(language),
                    fill(x::kDensityValue, {{"powerDensity", generalText(r.powerDensity.value_or(0), 6)}}));
  return s;
}

}  // namespace

// Expects a solved result: the pulse, the power density and the surface peak are read without a
// test. Rows that depend on an optional figure are left out when it is absent.
std::string solutionText(const Options& o, const SolveMode& m, const solver::SolveResult& r,
                         Language language) {
  namespace x = texts::solve;
  // A spot's head and rows of its beam, then the rows every solve has.
  std::string spotHead;
  std::vector<std::pair<std::string, std::string>> spotRows;
  if (o.theCase.beam) spotHead = spotSolutionText(o, m, r, language, spotRows);
  // Without a beam there are two unknowns to choose between, so this one flag settles it: a given
  // pulse means the power density was found, and the reverse.
  const bool pulseGiven = m.pulseMs.has_value();
  const std::string target = texts::fill(
      x::kTarget, language, {{"name", m.targetThreshold}, {"celsius", generalText(targetCelsius(o, m), 6)}});
  const std::string depth = shortestText(m.targetDepthMm);
  std::string s =
      (o.minTimeAboveMs
           ? texts::fill(pulseGiven ? x::kSolvedPowerDensityHeld : x::kSolvedPulseHeld, language,
                         {{"depth", depth},
                          {"target", target},
                          {"time", generalText(*o.minTimeAboveMs, 6)},
                          {"material", o.theCase.material}})
           : texts::fill(pulseGiven ? x::kSolvedPowerDensity : x::kSolvedPulse, language,
                         {{"target", target}, {"depth", depth}, {"material", o.theCase.material}})) +
      "\n";
  const std::string given(x::kGiven.of(language)), foundHow(x::kFound.of(language));
  std::vector<std::pair<std::string, std::string>> rows;
  // This row and the next must stay the first two, since a spot's rows replace them by position
  // further down.
  rows.emplace_back(x::kPulse.of(language),
                    texts::fill(x::kPulseValue, language,
                                {{"pulse", pulseGiven ? shortestText(*r.pulseMs) : found(*r.pulseMs)},
                                 {"how", pulseGiven ? given : foundHow}}));
  rows.emplace_back(x::kPowerDensity.of(language),
                    texts::fill(x::kPowerDensityValue, language,
                                {{"powerDensity", pulseGiven ? found(*r.powerDensity) : shortestText(*r.powerDensity)},
                                 {"how", pulseGiven ? foundHow : given}}));
  const std::string peak = generalText(*r.surfacePeakC, 6);
  // The sign of the margin picks the wording and is then dropped: -12.5 is printed as 12.5 above
  // the limit. A margin of exactly 0 takes the wording for below.
  if (r.marginK && r.surfaceLimitC) {
    const double margin = *r.marginK;
    // The limit is described as given only if the command line set one; otherwise it is put down
    // to the material's melting.
    const std::string source = m.surfaceLimit ? std::string(x::kLimitGiven.of(language))
                                              : texts::fill(x::kLimitMelting, language,
                                                            {{"material", o.theCase.material}});
    rows.emplace_back(x::kSurfacePeak.of(language),
                      texts::fill(margin < 0 ? x::kPeakAbove : x::kPeakBelow, language,
                                  {{"peak", peak},
                                   {"margin", generalText(margin < 0 ? -margin : margin, 4)},
                                   {"limit", generalText(*r.surfaceLimitC, 6)},
                                   {"source", source}}));
  } else {
    rows.emplace_back(x::kSurfacePeak.of(language), texts::fill(x::kPeak, language, {{"peak", peak}}));
  }
  // Needs both the material's critical rate and a rate from the solver, as the row sets one
  // against the other.
  if (o.theCase.criticalCoolingRate && r.coolingAtTarget) {
    rows.emplace_back(x::kCooling.of(language),
                      texts::fill(x::kCoolingValue, language,
                                  {{"rate", generalText(r.coolingAtTarget->rateKs, 6)},
                                   {"depth", depth},
                                   {"from", generalText(r.coolingAtTarget->fromC, 6)},
                                   {"critical", generalText(*o.theCase.criticalCoolingRate, 6)},
                                   {"material", o.theCase.material}}));
  }
  // Shown only when a least time was asked for, so that the time reached has something to be
  // compared with.
  if (o.minTimeAboveMs && r.timeAboveAtTargetMs) {
    rows.emplace_back(x::kTimeAbove.of(language),
                      texts::fill(x::kTimeAboveValue, language,
                                  {{"time", generalText(*r.timeAboveAtTargetMs, 6)},
                                   {"depth", depth},
                                   {"least", generalText(*o.minTimeAboveMs, 6)}}));
  }
  if (o.theCase.beam) {
    // The pulse and power density rows are the spot's own.
    rows.erase(rows.begin(), rows.begin() + 2);
    // Goes in at the front, in the order the spot's rows were made, so the surface peak and what
    // follows it come after the beam.
    rows.insert(rows.begin(), spotRows.begin(), spotRows.end());
  }
  if (r.checkedDepthMm && r.depthError) {
    char deviation[32];
    // One decimal in exponent form keeps a tiny deviation readable: 0.00000034 gives 3.4e-07.
    std::snprintf(deviation, sizeof deviation, "%.1e", *r.depthError);
    // With a critical rate or a least time in force the depth checked is that of the hardened
    // layer, and the wording says so.
    const bool criterion = o.theCase.criticalCoolingRate || o.minTimeAboveMs;
    rows.emplace_back(x::kCheck.of(language),
                      texts::fill(criterion ? x::kCheckedHardened : x::kChecked, language,
                                  {{"name", m.targetThreshold},
                                   {"depth", generalText(*r.checkedDepthMm, 7)},
                                   {"deviation", deviation}}));
  }
  // The value is put together from up to four pieces in a fixed order: the found figure's error,
  // the hardened depth's, the solution's with its tolerance, and a remark if the tolerance was not
  // met. The first two appear only if the solver estimated them.
  if (r.numerical) {
    const auto e = [](double v) { return generalText(v, 2); };
    std::string value;
    if (r.numerical->foundError) {
      value = texts::fill(x::kErrorFound, language,
                          {{"found", e(*r.numerical->foundError)},
                           {"what", std::string((pulseGiven ? x::kPowerDensity : x::kPulse).of(language))}});
    }
    if (r.numerical->hardenedError) {
      value += texts::fill(x::kErrorHardened, language, {{"hardened", e(*r.numerical->hardenedError)}});
    }
    value += texts::fill(x::kErrorSolution, language,
                         {{"error", e(r.numerical->estimatedError)}, {"tolerance", e(r.numerical->tolerance)}});
    if (!r.numerical->converged) value += x::kErrorNotMet.of(language);
    rows.emplace_back(x::kError.of(language), value);
  }
  // A spot uses its own head line, and the sentence built above for a pulse and power density is
  // dropped.
  if (o.theCase.beam) return spotHead + aligned(rows);
  return s + aligned(rows);
}

// The status picks the sentence around the reason; a status other than the two named takes the
// general one. The closing newline is part of the text, and the sweep strips it again.
std::string infeasibleText(const solver::SolveRequest& q, const solver::SolveResult& r, Language language) {
  return texts::fill(r.status == solver::SolveStatus::CoolsTooSlowly     ? texts::solve::kDoesNotHarden
                     : r.status == solver::SolveStatus::SteadyStateShort ? texts::solve::kNoSpotSolution
                                                                         : texts::solve::kNoSolution,
                     language, {{"why", texts::solveRefusal(q, r, language)}}) +
         "\n";
}

std::optional<std::string> foundOutsideRange(const SolveMode& m, const solver::SolveResult& r,
                                             Language language) {
  // The found figure is held to the range an entered one is.
  if (r.powerW && (!m.powerW || m.findSpeed || m.pulseMs || m.speedMmS)) {
    // Reached for a spot's solve. A spot given its power alone fails the test above and has its
    // found pulse checked by the code below, against the same "pulse" range.
    const char* key = !m.powerW ? "power" : m.findSpeed ? "speed" : "pulse";
    const double value = !m.powerW ? *r.powerW : m.findSpeed ? r.speedMmS.value_or(0) : r.pulseMs.value_or(0);
    const ValueRange& range = valueRange(key);
    // Both ends belong to the range: were it 0.1 to 100, a found 100 would pass and 100.5 would be
    // reported.
    if (value >= range.low && value <= range.high) return std::nullopt;
    namespace x = texts::solve;
    const std::string what(!m.powerW ? x::kBeamPower.of(language) : m.findSpeed ? x::kSpeed.of(language) : x::kPulse.of(language));
    const std::string unit = !m.powerW ? " W" : m.findSpeed ? " mm/s" : " ms";
    return texts::fill(x::kFoundOutside, language,
                       {{"what", what}, {"value", generalText(value, 6) + unit}, {"accepted", range.accepted}});
  }
  const bool pulseFound = !m.pulseMs;
  const ValueRange& range = valueRange(pulseFound ? "pulse" : "power-density");
  // Read without a test, so the function is to be called only after the result is known to be
  // solved, as both callers do.
  const double value = pulseFound ? *r.pulseMs : *r.powerDensity;
  if (value >= range.low && value <= range.high) return std::nullopt;
  return pulseFound ? texts::fill(texts::solve::kPulseOutside, language,
                                  {{"pulse", generalText(value, 6)}, {"accepted", range.accepted}})
                    : texts::fill(texts::solve::kPowerDensityOutside, language,
                                  {{"powerDensity", generalText(value, 6)}, {"accepted", range.accepted}});
}

int runSolve(const Options& o, const SolveMode& m, const std::filesystem::path& workDir,
             std::ostream& out, std::ostream& err, std::optional<Date> today) {
  return statusOfRun(err, [&] {
    const RunSettings settings = runSettings(o, workDir, today);
    const Language language = settings.language;
    const solver::SolveRequest request = solveRequest(o, m);
    // Copied out of the output, which is a temporary that ends with this statement; a reference to
    // the solution would be left dangling.
    const solver::SolveResult r = *run(SolveJob{request}, settings).solution;
    // Both are tested because the found case is read from `solved` further down, and the status
    // alone does not show that it is there.
    if (r.status != solver::SolveStatus::Solved || !r.solved) {
      err << infeasibleText(request, r, language);
      return exitCode(ExitStatus::kUsage);
    }
    // Comes before anything is written to `out` and before the case is run, so a refused solution
    // leaves neither a solution text nor a report.
    if (const auto outside = foundOutsideRange(m, r, language)) {
      err << *outside << "\n";
      return exitCode(ExitStatus::kUsage);
    }
    int status = exitCode(ExitStatus::kEnd);
    tryOutput(status, err, [&] {
      // The extra newline separates the solution from the summary that follows on the same stream.
      // When JSON or CSV has standard output, no summary is written, so the newline goes too.
      writeOutput("-", solutionText(o, m, r, language) + (outputsUseStandardOutput(o) ? "" : "\n"),
                  outputsUseStandardOutput(o) ? err : out);
    });
    // If the solution could not be written the found case is not run, and no report is made for
    // it.
    if (status != exitCode(ExitStatus::kEnd)) return status;
    // The found case runs as if it had been entered, with the solve's
    // outputs.
    const RunOutput output = run(caseJob(o, *r.solved), settings);
    // The same settings served both runs, but only a case job looks at the report path, so the
    // report is written once, for the found case.
    return writeRunOutputs(o, *output.figures, language, out, err, !outputsUseStandardOutput(o));
  });
}

}  // namespace ph
