#include "run/solve_run.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "input/case_input.h"
#include "run/batch_run.h"
#include "run/run_outputs.h"

namespace ph {

namespace {

struct Texts {
  const char* solvedPowerDensity;  // "the power density that brings"
  const char* solvedPulse;
  const char* to;  // ... NAME C "to" DEPTH mm
  const char* pulse;
  const char* powerDensity;
  const char* surfacePeak;
  const char* check;
  const char* given;
  const char* found;
  const char* ms;
  const char* wcm2;
  const char* mm;
  const char* below;    // "K below the limit"
  const char* above;    // "K above the limit"
  const char* melting;  // the limit's source
  const char* surfaceLimit;
  const char* reaches;
  const char* deviation;
  const char* noSolution;
  const char* pulseOutside;
  const char* powerDensityOutside;
};

const Texts kEnglishTexts{"Solved for the power density that brings",
                          "Solved for the pulse length that brings",
                          "to",
                          "pulse length",
                          "power density",
                          "surface peak",
                          "check",
                          "given",
                          "found",
                          "ms",
                          "W/cm²",
                          "mm",
                          "K below the limit",
                          "K above the limit",
                          "the melting temperature of",
                          "--surface-limit",
                          "reaches",
                          "relative deviation from the target",
                          "no solution within the surface limit",
                          "the pulse length found lies outside its accepted range",
                          "the power density found lies outside its accepted range"};
const Texts kRussianTexts{"Найдена плотность мощности, при которой",
                          "Найдена длительность импульса, при которой",
                          "достигает",
                          "длительность импульса",
                          "плотность мощности",
                          "пик на поверхности",
                          "проверка",
                          "задана",
                          "найдена",
                          "мс",
                          "Вт/см²",
                          "мм",
                          "К ниже предела",
                          "К выше предела",
                          "температура плавления",
                          "--surface-limit",
                          "достигает",
                          "относительное отклонение от цели",
                          "нет решения в пределах допустимого для поверхности",
                          "найденная длительность импульса вне допустимого диапазона",
                          "найденная плотность мощности вне допустимого диапазона"};

const Texts& textsFor(Language language) {
  return language == kRussian ? kRussianTexts : kEnglishTexts;
}

// The found figure to nine digits: where the peak flattens with depth a
// part in 10^7 of the flux moves the depth by several parts in 10^6, and the
// printed value, given back, is to meet the target to 10^-6.
std::string found(double v) {
  return generalText(v, 9);
}

double targetCelsius(const Options& o, const SolveMode& m) {
  for (const Threshold& t : o.theCase.thresholds) {
    if (t.name == m.targetThreshold) return t.celsius;
  }
  return 0;
}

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

solver::SolveRequest solveRequest(const Options& o, const SolveMode& m) {
  solver::SolveRequest q;
  q.base = o.theCase;
  q.targetDepthMm = m.targetDepthMm;
  q.targetCelsius = targetCelsius(o, m);
  q.pulseMs = m.pulseMs;
  q.powerDensity = m.powerDensity;
  q.surfaceLimitC = m.surfaceLimit;
  return q;
}

std::string solutionText(const Options& o, const SolveMode& m, const solver::SolveResult& r,
                         Language language) {
  const Texts& x = textsFor(language);
  const bool pulseGiven = m.pulseMs.has_value();
  const std::string target = m.targetThreshold + " " + generalText(targetCelsius(o, m), 6) + " °C";
  std::string s = std::string(pulseGiven ? x.solvedPowerDensity : x.solvedPulse) + " " + target +
                  " " + x.to + " " + shortestText(m.targetDepthMm) + " " + x.mm + " (" +
                  o.theCase.material + ")\n";
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back(x.pulse, (pulseGiven ? shortestText(*r.pulseMs) : found(*r.pulseMs)) + " " +
                                 x.ms + " (" + (pulseGiven ? x.given : x.found) + ")");
  rows.emplace_back(x.powerDensity,
                    (pulseGiven ? found(*r.powerDensity) : shortestText(*r.powerDensity)) + " " +
                        x.wcm2 + " (" + (pulseGiven ? x.found : x.given) + ")");
  std::string peak = generalText(*r.surfacePeakC, 6) + " °C";
  if (r.marginK && r.surfaceLimitC) {
    const double margin = *r.marginK;
    peak += ", " + generalText(margin < 0 ? -margin : margin, 4) + " " +
            (margin < 0 ? x.above : x.below) + " " +
            generalText(*r.surfaceLimitC, 6) + " °C (" +
            (m.surfaceLimit ? std::string(x.surfaceLimit)
                            : std::string(x.melting) + " " + o.theCase.material) +
            ")";
  }
  rows.emplace_back(x.surfacePeak, peak);
  if (r.checkedDepthMm && r.depthError) {
    char deviation[32];
    std::snprintf(deviation, sizeof deviation, "%.1e", *r.depthError);
    rows.emplace_back(x.check, m.targetThreshold + " " + x.reaches + " " +
                                   generalText(*r.checkedDepthMm, 7) + " " + x.mm + " (" +
                                   x.deviation + " " + deviation + ")");
  }
  return s + aligned(rows);
}

std::string infeasibleText(const solver::SolveResult& r, Language language) {
  const std::string& why = language == kRussian ? r.reasonRussian : r.reason;
  return "pulseheat: --solve: " + std::string(textsFor(language).noSolution) + ": " + why + "\n";
}

int runSolve(const Options& o, const SolveMode& m, const std::filesystem::path& workDir,
             std::ostream& out, std::ostream& err, std::optional<Date> today) {
  return statusOfRun(err, [&] {
    const RunSettings settings = runSettings(o, workDir, today);
    const Language language = settings.language;
    const solver::SolveResult r = *run(SolveJob{solveRequest(o, m)}, settings).solution;
    if (r.status != solver::SolveStatus::Solved || !r.solved) {
      err << infeasibleText(r, language);
      return exitCode(ExitStatus::kUsage);
    }
    // The found figure is held to the range an entered one is.
    const bool pulseFound = !m.pulseMs;
    const ValueRange& range = valueRange(pulseFound ? "pulse" : "power-density");
    const double value = pulseFound ? *r.pulseMs : *r.powerDensity;
    if (!(value >= range.low && value <= range.high)) {
      const Texts& x = textsFor(language);
      err << "pulseheat: --solve: " << (pulseFound ? x.pulseOutside : x.powerDensityOutside) << ": "
          << generalText(value, 6) << " " << (pulseFound ? x.ms : x.wcm2)
          << "; accepted: " << range.accepted << "\n";
      return exitCode(ExitStatus::kUsage);
    }
    (outputsUseStandardOutput(o) ? err : out)
        << solutionText(o, m, r, language) << (outputsUseStandardOutput(o) ? "" : "\n");
    // The found case runs as if it had been entered, with the solve's
    // outputs.
    const RunOutput output = run(CaseJob{*r.solved}, settings);
    return writeRunOutputs(o, *output.figures, language, out, err, !outputsUseStandardOutput(o));
  });
}

}  // namespace ph
