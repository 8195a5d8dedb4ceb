#include "outputs/summary.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/number_text.h"

namespace ph {

namespace {

struct Texts {
  const char* caseLine;  // case, pulse, power density, surface peak, ambient
  const char* pulse;
  const char* ms;
  const char* powerDensity;
  const char* wcm2;
  const char* surfacePeak;
  const char* ambient;
  const char* m2s;
  const char* wm2;
  std::vector<const char*> columns;
  const char* thresholdsTitle;
  const char* mm;
  const char* notReached;
  const char* coolingColumn;
  const char* meltingAt;
  const char* meltsDownTo;
  const char* melts;
  const char* doesNotMelt;
  const char* warnings;
  const char* numerical;  // the numerical solver's line
  const char* tolerance;
  const char* notMet;
  const char* nodes;
  const char* steps;
  const char* meltingFrom;  // with latent heat: from the solidus to the liquidus
  const char* fullyMelted;
  const char* mushyTo;
};

const Texts kEnglishTexts{
    "case", "pulse", "ms", "power density", "W/cm²", "surface peak", "ambient", "m²/s", "W/m²",
    {"j", "depth, mm", "Tmax, °C", "t(Tmax), ms", "max heating, K/s", "max cooling, K/s", "max gradient, K/m",
     "t8/5, ms"},
    "Depth each threshold reaches:", "mm", "not reached",
    "cooling to 500 °C, K/s",
    "Melting at", "the surface melts down to", "the surface melts", "the surface does not melt",
    "Warnings:",
    "numerical solution (temperature tables, latent heat, losses): estimated error", "tolerance", "not met",
    "nodes", "steps", "Melting from", "fully melted down to", "melting begun down to"};

const Texts kRussianTexts{
    "случай", "импульс", "мс", "плотность мощности", "Вт/см²", "пик на поверхности", "среда", "м²/с", "Вт/м²",
    {"j", "глубина, мм", "Tmax, °C", "t(Tmax), мс", "нагрев макс, К/с", "охлаждение макс, К/с",
     "градиент макс, К/м", "t8/5, мс"},
    "Глубина, до которой доходит порог:", "мм", "не достигается",
    "охлаждение до 500 °C, К/с",
    "Плавление при", "поверхность плавится до глубины", "поверхность плавится", "поверхность не плавится",
    "Предупреждения:",
    "численное решение (таблицы свойств, скрытая теплота, потери): оценка погрешности", "допуск",
    "не достигнут", "узлов", "шагов", "Плавление от", "полностью расплавлено до глубины",
    "плавление началось до глубины"};

const char kMissing[] = "-";

std::string orMissing(const std::optional<double>& value, int digits) {
  return value ? generalText(*value, digits) : std::string(kMissing);
}

std::string extremeValue(const std::optional<Extreme>& e) {
  return e ? generalText(e->value, 4) : std::string(kMissing);
}

std::string padLeft(const std::string& text, std::size_t width) {
  std::size_t w = displayWidth(text);
  return std::string(width > w ? width - w : 0, ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width) {
  std::size_t w = displayWidth(text);
  return text + std::string(width > w ? width - w : 0, ' ');
}

std::string celsius(double value) {
  return generalText(value, 6) + " °C";
}

std::string g6(double value) {
  return generalText(value, 6);
}

// The hardening criterion and its answer, two lines.
std::string hardeningText(const HardeningFigures& h, double surfacePeakC, double ambientC, Language language) {
  const bool ru = language == Language::kRussian;
  const std::string name = h.threshold + " (" + celsius(h.thresholdC) + ")";
  std::string head = ru ? "Закалка по порогу " + name : "Hardening by " + name;
  if (!h.criticalRateKs && !h.minTimeAboveMs) {
    head += ru ? ", только по глубине порога" : ", judged by its depth alone";
  }
  if (h.criticalRateKs) {
    head += ru ? ", охлаждение не медленнее " + g6(*h.criticalRateKs) +
                     " К/с (средняя скорость от min(800 °C, максимума) до 500 °C)"
               : ", cooling at least " + g6(*h.criticalRateKs) +
                     " K/s (the mean rate from min(800 °C, peak) to 500 °C)";
  }
  if (h.minTimeAboveMs) {
    head += ru ? ", не меньше " + g6(*h.minTimeAboveMs) + " мс выше " + h.threshold
               : ", at least " + g6(*h.minTimeAboveMs) + " ms above " + h.threshold;
  }
  head += ":\n  ";
  const auto mm = [&](const std::optional<double>& v) { return g6(v.value_or(0)) + (ru ? " мм" : " mm"); };
  const auto ks = [&](const std::optional<CoolingFigures>& c) {
    return g6(c ? c->rateKs : 0) + (ru ? " К/с" : " K/s");
  };
  std::string verdict;
  switch (h.verdict) {
    case HardeningVerdictFigures::ByThreshold:
      verdict = ru ? "глубина закалки " + mm(h.hardenedDepthMm) + ", до которой доходит " + h.threshold
                   : "hardened depth " + mm(h.hardenedDepthMm) + ", the depth " + h.threshold + " reaches";
      if (h.criticalRateKs || h.minTimeAboveMs) {
        verdict += ru ? ": критерий выполнен везде, где порог достигнут"
                      : ": the criterion holds wherever it is reached";
      }
      if (h.criticalRateKs && h.atThresholdDepth) {
        verdict += ru ? " (охлаждение там " + ks(h.atThresholdDepth) + ")"
                      : " (cooling there at " + ks(h.atThresholdDepth) + ")";
      }
      break;
    case HardeningVerdictFigures::ByCooling:
      if (h.hardenedDepthMm) {
        verdict = ru ? "глубина закалки " + mm(h.hardenedDepthMm) + ": глубже охлаждение медленнее " +
                           g6(*h.criticalRateKs) + " К/с (" + h.threshold + " доходит до " +
                           mm(h.thresholdDepthMm) + ", охлаждение там " + ks(h.atThresholdDepth) + ")"
                     : "hardened depth " + mm(h.hardenedDepthMm) + ": below it the cooling is slower than " +
                           g6(*h.criticalRateKs) + " K/s (" + h.threshold + " reaches " + mm(h.thresholdDepthMm) +
                           ", cooling there at " + ks(h.atThresholdDepth) + ")";
      } else {
        verdict = ru ? "закалки нет: поверхность охлаждается со скоростью " + ks(h.atSurface) + ", медленнее " +
                           g6(*h.criticalRateKs) + " К/с"
                     : "nothing hardens: the surface cools at " + ks(h.atSurface) + ", slower than " +
                           g6(*h.criticalRateKs) + " K/s";
      }
      break;
    case HardeningVerdictFigures::ByTimeAbove:
      if (h.hardenedDepthMm) {
        verdict = ru ? "глубина закалки " + mm(h.hardenedDepthMm) + ": глубже время выше " + h.threshold +
                           " меньше " + g6(*h.minTimeAboveMs) + " мс (" + h.threshold + " доходит до " +
                           mm(h.thresholdDepthMm) + ")"
                     : "hardened depth " + mm(h.hardenedDepthMm) + ": below it the time above " + h.threshold +
                           " is shorter than " + g6(*h.minTimeAboveMs) + " ms (" + h.threshold + " reaches " +
                           mm(h.thresholdDepthMm) + ")";
      } else {
        verdict = ru ? "закалки нет: поверхность находится выше " + h.threshold + " " +
                           g6(h.surfaceTimeAboveMs.value_or(0)) + " мс, меньше " + g6(*h.minTimeAboveMs) + " мс"
                     : "nothing hardens: the surface stays above " + h.threshold + " for " +
                           g6(h.surfaceTimeAboveMs.value_or(0)) + " ms, less than " + g6(*h.minTimeAboveMs) +
                           " ms";
      }
      break;
    case HardeningVerdictFigures::NotReached:
      verdict = ru ? "неприменимо: порог " + name + " не достигается (максимум на поверхности " +
                         celsius(surfacePeakC) + ")"
                   : "not applicable: " + name + " is not reached (the surface peaks at " + celsius(surfacePeakC) +
                         ")";
      break;
    case HardeningVerdictFigures::AmbientNotBelow500:
      verdict = ru ? "неприменимо: начальная температура " + celsius(ambientC) +
                         " не ниже 500 °C, ни одна точка не охлаждается до 500 °C"
                   : "not applicable: the ambient " + celsius(ambientC) +
                         " is not below 500 °C, so no point cools to 500 °C";
      break;
    case HardeningVerdictFigures::ThresholdNotAbove500:
      verdict = ru ? "неприменимо: порог " + name + " не выше 500 °C, где кончается мера охлаждения"
                   : "not applicable: " + name + " is not above 500 °C, where the cooling measure ends";
      break;
  }
  return head + verdict + "\n";
}

}  // namespace

std::string summaryText(const RunFigures& figures, Language language) {
  const Texts& x = language == Language::kRussian ? kRussianTexts : kEnglishTexts;
  const Case& c = figures.inputCase;
  std::string out;

  const auto& n = figures.numerical;
  const double flux = n ? n->fluxWm2 : c.flux();
  const double surfacePeak = n ? n->surfacePeakC : c.surfaceMaxCelsius();
  out += figures.program.name;
  if (!figures.program.version.empty()) out += " " + figures.program.version;
  out += " — " + std::string(x.caseLine) + " " + c.material + ": " + x.pulse + " " + generalText(c.pulseMs, 6) + " " +
         x.ms + ", " + x.powerDensity + " " + generalText(flux * 1.0e-4, 6) + " " + x.wcm2 + ", " +
         x.surfacePeak + " " + celsius(surfacePeak) + ", " + x.ambient + " " + celsius(c.ambient) + "\n";
  if (n) {
    out += std::string(x.numerical) + " " + generalText(n->estimatedError, 2) + " (" + x.tolerance + " " +
           generalText(n->tolerance, 2) + (n->converged ? "" : std::string(", ") + x.notMet) + "), " +
           std::to_string(n->nodes) + " " + x.nodes + ", " + std::to_string(n->steps) + " " + x.steps + "\n\n";
  } else {
    out += "a = " + generalText(c.diffusivity(), 6) + " " + x.m2s + ", q0 = " + generalText(c.flux(), 6) + " " +
           x.wm2 + "\n\n";
  }

  // The cooling measure of the hardening criterion, where it judges cooling.
  const bool coolingColumn = figures.answers.hardening && figures.answers.hardening->criticalRateKs;
  std::vector<std::vector<std::string>> table;
  table.emplace_back(x.columns.begin(), x.columns.end());
  if (coolingColumn) table.back().push_back(x.coolingColumn);
  for (std::size_t i = 0; i < figures.points.size(); ++i) {
    const PointFigures& p = figures.points[i];
    table.push_back({std::to_string(p.j), generalText(p.depthMm, 4), fixedText(p.maxTemperatureC, 1),
                     generalText(p.timeOfMaxMs, 4), extremeValue(p.maxHeatingRate), extremeValue(p.maxCoolingRate),
                     extremeValue(p.steepestGradient), orMissing(t85At(figures.answers, i), 4)});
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
    for (std::size_t k = 0; k < row.size(); ++k) line += (k ? "  " : "") + padLeft(row[k], widths[k]);
    out += line + "\n";
  }

  const AnswerFigures& a = figures.answers;
  if (!a.thresholds.empty()) {
    out += "\n" + std::string(x.thresholdsTitle) + "\n";
    std::vector<std::string> labels;
    std::size_t labelWidth = 0;
    for (const ThresholdFigures& t : a.thresholds) {
      labels.push_back(t.name + " (" + celsius(t.celsius) + "):");
      labelWidth = std::max(labelWidth, displayWidth(labels.back()));
    }
    for (std::size_t k = 0; k < a.thresholds.size(); ++k) {
      const auto& depth = a.thresholds[k].depthReachedMm;
      out += "  " + padRight(labels[k], labelWidth) + " " +
             (depth ? generalText(*depth, 6) + " " + x.mm : std::string(x.notReached)) + "\n";
    }
  }
  if (a.hardening || a.melting) out += "\n";
  if (a.hardening) out += hardeningText(*a.hardening, surfacePeak, c.ambient, language);
  if (a.melting && a.melting->latentHeat) {
    const auto& m = *a.melting;
    std::string verdict = !m.melts ? std::string(x.doesNotMelt)
                                   : (m.meltedDepthMm ? std::string(x.fullyMelted) + " " +
                                                            generalText(*m.meltedDepthMm, 6) + " " + x.mm + ", "
                                                      : std::string()) +
                                         x.mushyTo + " " + generalText(m.mushyDepthMm.value_or(0), 6) + " " + x.mm;
    out += std::string(x.meltingFrom) + " " + celsius(m.meltingC) + " – " + celsius(m.liquidusC.value_or(m.meltingC)) +
           ": " + verdict + "\n";
  } else if (a.melting) {
    const auto& m = *a.melting;
    std::string verdict = !m.melts            ? x.doesNotMelt
                          : m.meltedDepthMm ? std::string(x.meltsDownTo) + " " + generalText(*m.meltedDepthMm, 6) +
                                                  " " + x.mm
                                            : std::string(x.melts);
    out += std::string(x.meltingAt) + " " + celsius(m.meltingC) + ": " + verdict + "\n";
  }
  if (!figures.warnings.empty()) {
    out += "\n" + std::string(x.warnings) + "\n";
    for (const std::string& w : figures.warnings) out += "  " + w + "\n";
  }
  return out;
}

namespace {

struct WindowTexts {
  const char* head;  // the material follows
  const char* cells;
  const char* pulses;
  const char* densities;
  const char* from;
  const char* to;
  const char* ms;
  const char* wcm2;
  const char* melt;
  const char* peakAbove;
  const char* deepest;
  const char* without;
  const char* at;
  const char* and_;
  const char* none;
  const char* noneTail;
  const char* mm;
};

const WindowTexts kWindowEnglish{"Process window of",
                          "cells",
                          "pulse lengths",
                          "power densities",
                          "from",
                          "to",
                          "ms",
                          "W/cm²",
                          "melt",
                          "surface peak above",
                          "the deepest hardened depth",
                          "without melting",
                          "at",
                          "and",
                          "no cell hardens",
                          "without melting",
                          "mm"};
const WindowTexts kWindowRussian{"Окно режимов для",
                          "ячеек",
                          "длительностей импульса",
                          "плотностей мощности",
                          "от",
                          "до",
                          "мс",
                          "Вт/см²",
                          "с плавлением",
                          "пик на поверхности выше",
                          "наибольшая глубина закалки",
                          "без плавления",
                          "при",
                          "и",
                          "ни одна ячейка не даёт закалки",
                          "без плавления",
                          "мм"};

std::string g(double v) {
  return generalText(v, 6);
}

}  // namespace

std::string windowSummaryText(const WindowFigures& w, const std::string& material,
                              Language language) {
  const WindowTexts& x = language == kRussian ? kWindowRussian : kWindowEnglish;
  const bool russian = language == kRussian;
  const WindowTally& tally = w.tally;
  const auto count = [&](std::size_t n, const char* what) {
    return russian ? std::string(what) + " " + std::to_string(n) : std::to_string(n) + " " + what;
  };
  const std::string& targetName = w.thresholds.at(w.hardening).name;
  std::string target = targetName + " " + g(w.targetCelsius) + " °C";
  if (w.criticalRateKs) {
    target += (russian ? ", охлаждение не медленнее " : ", cooling at least ") + g(*w.criticalRateKs) +
              (russian ? " К/с" : " K/s");
  }
  if (w.minTimeAboveMs) {
    target += (russian ? ", не меньше " : ", at least ") + g(*w.minTimeAboveMs) +
              (russian ? " мс выше порога" : " ms above it");
  }
  std::string s = std::string(x.head) + " " + material + ": " + count(tally.cells, x.cells) +
                  " (" + count(w.pulsesMs.size(), x.pulses) + " " + x.from + " " +
                  g(w.pulsesMs.front()) + " " + x.to + " " + g(w.pulsesMs.back()) + " " + x.ms +
                  " × " + count(w.powerDensitiesWcm2.size(), x.densities) + " " + x.from + " " +
                  g(w.powerDensitiesWcm2.front()) + " " + x.to + " " + g(w.powerDensitiesWcm2.back()) +
                  " " + x.wcm2 + "), " + count(tally.melting, x.melt) + " (" + x.peakAbove + " " +
                  g(w.surfaceLimitC) + " °C); ";
  if (tally.deepestMm) {
    s += std::string(x.deepest) + " " + x.without + " (" + target + "): " + g(*tally.deepestMm) + " " +
         x.mm + " " + x.at + " " + g(tally.deepestPulseMs) + " " + x.ms + " " + x.and_ + " " +
         g(tally.deepestPowerDensityWcm2) + " " + x.wcm2 + ".\n";
  } else {
    s += std::string(x.none) + " " + x.noneTail + " (" + target + ").\n";
  }
  return s;
}

}  // namespace ph
