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
  const char* criticalCooling;
  const char* ks;
  const char* exceededDownTo;
  const char* neverExceeded;
  const char* meltingAt;
  const char* meltsDownTo;
  const char* melts;
  const char* doesNotMelt;
  const char* warnings;
};

const Texts kEnglishTexts{
    "case", "pulse", "ms", "power density", "W/cm²", "surface peak", "ambient", "m²/s", "W/m²",
    {"j", "depth, mm", "Tmax, °C", "t(Tmax), ms", "max heating, K/s", "max cooling, K/s", "max gradient, K/m",
     "t8/5, ms"},
    "Depth each threshold reaches:", "mm", "not reached",
    "Critical cooling rate", "K/s", "exceeded down to", "not exceeded at any depth",
    "Melting at", "the surface melts down to", "the surface melts", "the surface does not melt",
    "Warnings:"};

const Texts kRussianTexts{
    "случай", "импульс", "мс", "плотность мощности", "Вт/см²", "пик на поверхности", "среда", "м²/с", "Вт/м²",
    {"j", "глубина, мм", "Tmax, °C", "t(Tmax), мс", "нагрев макс, К/с", "охлаждение макс, К/с",
     "градиент макс, К/м", "t8/5, мс"},
    "Глубина, до которой доходит порог:", "мм", "не достигается",
    "Критическая скорость охлаждения", "К/с", "превышена до глубины", "не превышена ни на какой глубине",
    "Плавление при", "поверхность плавится до глубины", "поверхность плавится", "поверхность не плавится",
    "Предупреждения:"};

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

}  // namespace

std::string summaryText(const RunFigures& figures, Language language) {
  const Texts& x = language == Language::kRussian ? kRussianTexts : kEnglishTexts;
  const Case& c = figures.inputCase;
  std::string out;

  out += figures.program.name;
  if (!figures.program.version.empty()) out += " " + figures.program.version;
  out += " — " + std::string(x.caseLine) + " " + c.material + ": " + x.pulse + " " + generalText(c.pulseMs, 6) + " " +
         x.ms + ", " + x.powerDensity + " " + generalText(c.flux() * 1.0e-4, 6) + " " + x.wcm2 + ", " +
         x.surfacePeak + " " + celsius(c.surfaceMaxCelsius()) + ", " + x.ambient + " " + celsius(c.ambient) + "\n";
  out += "a = " + generalText(c.diffusivity(), 6) + " " + x.m2s + ", q0 = " + generalText(c.flux(), 6) + " " + x.wm2 +
         "\n\n";

  std::vector<std::vector<std::string>> table;
  table.emplace_back(x.columns.begin(), x.columns.end());
  for (std::size_t i = 0; i < figures.points.size(); ++i) {
    const PointFigures& p = figures.points[i];
    table.push_back({std::to_string(p.j), generalText(p.depthMm, 4), fixedText(p.maxTemperatureC, 1),
                     generalText(p.timeOfMaxMs, 4), extremeValue(p.maxHeatingRate), extremeValue(p.maxCoolingRate),
                     extremeValue(p.steepestGradient), orMissing(t85At(figures.answers, i), 4)});
  }
  std::vector<std::size_t> widths(x.columns.size(), 0);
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
  if (a.criticalCooling || a.melting) out += "\n";
  if (a.criticalCooling) {
    const auto& cc = *a.criticalCooling;
    out += std::string(x.criticalCooling) + " " + generalText(cc.rateKs, 6) + " " + x.ks + ": " +
           (cc.depthMm ? std::string(x.exceededDownTo) + " " + generalText(*cc.depthMm, 6) + " " + x.mm
                       : std::string(x.neverExceeded)) +
           "\n";
  }
  if (a.melting) {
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
                          "the deepest",
                          "without melting:",
                          "at",
                          "and",
                          "no cell brings",
                          "below the surface without melting",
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
                          "наибольшая глубина",
                          "без плавления:",
                          "при",
                          "и",
                          "ни одна ячейка не доводит",
                          "до глубины без плавления",
                          "мм"};

std::string g(double v) {
  return generalText(v, 6);
}

}  // namespace

std::string windowSummaryText(const WindowFigures& w, const std::string& material,
                              Language language) {
  const WindowTexts& x = language == kRussian ? kWindowRussian : kWindowEnglish;
  const bool russian = language == kRussian;
  const std::size_t melting = static_cast<std::size_t>(std::count_if(
      w.cells.begin(), w.cells.end(), [](const WindowCellFigures& k) { return k.melts; }));
  const WindowCellFigures* deepest = nullptr;
  for (const WindowCellFigures& k : w.cells) {
    if (!k.melts && k.hardenedDepthMm &&
        (!deepest || *k.hardenedDepthMm > *deepest->hardenedDepthMm))
      deepest = &k;
  }
  const auto count = [&](std::size_t n, const char* what) {
    return russian ? std::string(what) + " " + std::to_string(n) : std::to_string(n) + " " + what;
  };
  const std::string& targetName = w.thresholds.at(w.hardening).name;
  const std::string target = targetName + " " + g(w.targetCelsius) + " °C";
  std::string s = std::string(x.head) + " " + material + ": " + count(w.cells.size(), x.cells) +
                  " (" + count(w.pulsesMs.size(), x.pulses) + " " + x.from + " " +
                  g(w.pulsesMs.front()) + " " + x.to + " " + g(w.pulsesMs.back()) + " " + x.ms +
                  " × " + count(w.powerDensitiesWcm2.size(), x.densities) + " " + x.from + " " +
                  g(w.powerDensitiesWcm2.front()) + " " + x.to + " " + g(w.powerDensitiesWcm2.back()) +
                  " " + x.wcm2 + "), " + count(melting, x.melt) + " (" + x.peakAbove + " " +
                  g(w.surfaceLimitC) + " °C); ";
  if (deepest) {
    s += std::string(x.deepest) + " " + target + " " + x.without + " " +
         g(*deepest->hardenedDepthMm) + " " + x.mm + " " + x.at + " " + g(deepest->pulseMs) + " " +
         x.ms + " " + x.and_ + " " + g(deepest->powerDensityWcm2) + " " + x.wcm2 + ".\n";
  } else {
    s += std::string(x.none) + " " + target + " " + x.noneTail + ".\n";
  }
  return s;
}

}  // namespace ph
