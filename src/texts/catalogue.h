// The user-facing texts of both languages, units included: the summary of a
// run, the process window's line, the solve's lines and refusals, the plots'
// titles and labels, the progress line, the warnings, and the forms of the
// lines on standard error. Each text is one row with its English and its
// Russian form (UTF-8). A text with figures in it is a format whose {name}s
// the caller fills with the figures already as text, so that each language
// puts them where its grammar wants them and the caller keeps the digits it
// prints them to.
//
// The physics hands back codes and figures; the sentences are made here:
// the warnings' table and the solve's refusals are in catalogue.cpp, behind
// warningText and solveRefusal. The screens' and data.out's lines are not
// here: they are the design's layouts, in CP866, with the code that writes
// them (terminal/, report/).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/language.h"
#include "physics/answers.h"
#include "physics/solver.h"

namespace ph::texts {

struct Text {
  std::string_view english;
  std::string_view russian;

  constexpr std::string_view of(Language language) const {
    return language == kRussian ? russian : english;
  }
};

// A format's arguments: each {name} of it and the text that takes its place.
using Args = std::initializer_list<std::pair<std::string_view, std::string>>;

// `format` with each {name} replaced by its argument. A {name} without one
// is a programming error: std::logic_error.
std::string fill(std::string_view format, Args args);
inline std::string fill(const Text& text, Language language, Args args) {
  return fill(text.of(language), args);
}

// A figure as a sentence gives it: six significant digits.
std::string figure(double value);

// The summary of a run (outputs/summary.h).
namespace summary {
// {program}: the name and the version.
inline constexpr Text kCase{
    "{program} — case {material}: pulse {pulse} ms, power density {powerDensity} W/cm², surface peak "
    "{surfacePeak} °C, ambient {ambient} °C",
    "{program} — случай {material}: импульс {pulse} мс, плотность мощности {powerDensity} Вт/см², пик на "
    "поверхности {surfacePeak} °C, среда {ambient} °C"};
inline constexpr Text kProperties{"a = {a} m²/s, q0 = {q0} W/m²", "a = {a} м²/с, q0 = {q0} Вт/м²"};
// A spot's case in place of kCase: {spot} one of the shapes below,
// {motion} kStill or kScanning, {offset} kOffsetAxis or kOffsetLine or
// nothing.
inline constexpr Text kSpotCase{
    "{program} — case {material}: {spot}, {power} W of which {absorptivity} absorbed ({absorbed} W), {motion}{offset}; "
    "the centre's power density {powerDensity} W/cm², the surface peak {surfacePeak} °C at the hottest point, "
    "ambient {ambient} °C",
    "{program} — случай {material}: {spot}, {power} Вт, из них поглощается {absorptivity} ({absorbed} Вт), "
    "{motion}{offset}; плотность мощности в центре {powerDensity} Вт/см², пик на поверхности {surfacePeak} °C в "
    "самой горячей точке, среда {ambient} °C"};
inline constexpr Text kDiscSpot{"a disc spot of {diameter} mm", "круглое пятно диаметром {diameter} мм"};
inline constexpr Text kGaussianSpot{"a Gaussian spot of {diameter} mm (1/e²)",
                                    "гауссово пятно диаметром {diameter} мм (по 1/e²)"};
inline constexpr Text kRectangleSpot{"a rectangular spot {width} mm across by {length} mm along the track",
                                     "прямоугольное пятно {width} мм поперёк и {length} мм вдоль дорожки"};
inline constexpr Text kStill{"standing still for {pulse} ms", "неподвижное в течение {pulse} мс"};
inline constexpr Text kScanning{"scanning at {speed} mm/s (a dwell of {dwell} ms)",
                                "движется со скоростью {speed} мм/с (время прохода {dwell} мс)"};
inline constexpr Text kOffsetAxis{", the point {offset} mm from its axis", ", точка в {offset} мм от его оси"};
inline constexpr Text kOffsetLine{", the point {offset} mm from the track's centre line",
                                  ", точка в {offset} мм от средней линии дорожки"};
// What the 1-D model says of a spot's case, after the answers.
inline constexpr Text kOneDimensionalStill{
    "The 1-D model (a uniform surface at the centre's {powerDensity} W/cm²), under the hottest point:",
    "Одномерная модель (однородная поверхность при {powerDensity} Вт/см² центра), под самой горячей точкой:"};
inline constexpr Text kOneDimensionalScanning{
    "The 1-D model (a uniform surface under the power density the centre line takes as the spot passes, "
    "{powerDensity} W/cm² at its centre), under the hottest point:",
    "Одномерная модель (однородная поверхность с плотностью мощности, которую получает средняя линия при "
    "проходе пятна, {powerDensity} Вт/см² в его центре), под самой горячей точкой:"};
inline constexpr Text kOneDimensionalSurface{
    "surface peak {model} °C, the spot's {spot} °C: the spot's rise is {ratio} of the model's",
    "пик на поверхности {model} °C, у пятна {spot} °C: нагрев под пятном составляет {ratio} от модели"};
inline constexpr Text kOneDimensionalDepth{"{model} in the model, {spot} under the spot",
                                           "{model} по модели, {spot} под пятном"};
// The table's header, a text per column.
inline constexpr Text kColumns[] = {
    {"j", "j"},
    {"depth, mm", "глубина, мм"},
    {"Tmax, °C", "Tmax, °C"},
    {"t(Tmax), ms", "t(Tmax), мс"},
    {"max heating, K/s", "нагрев макс, К/с"},
    {"max cooling, K/s", "охлаждение макс, К/с"},
    {"max gradient, K/m", "градиент макс, К/м"},
    {"t8/5, ms", "t8/5, мс"},
};
// A further column where the hardening criterion judges the cooling.
inline constexpr Text kCoolingColumn{"cooling to 500 °C, K/s", "охлаждение до 500 °C, К/с"};
inline constexpr Text kThresholdsTitle{"Depth each threshold reaches:", "Глубина, до которой доходит порог:"};
inline constexpr Text kThreshold{"{name} ({celsius} °C):", "{name} ({celsius} °C):"};
inline constexpr Text kReached{"{depth} mm", "{depth} мм"};
inline constexpr Text kNotReached{"not reached", "не достигается"};
inline constexpr Text kMeltsDownTo{"Melting at {melting} °C: the surface melts down to {depth} mm",
                                   "Плавление при {melting} °C: поверхность плавится до глубины {depth} мм"};
inline constexpr Text kMelts{"Melting at {melting} °C: the surface melts",
                             "Плавление при {melting} °C: поверхность плавится"};
inline constexpr Text kDoesNotMelt{"Melting at {melting} °C: the surface does not melt",
                                   "Плавление при {melting} °C: поверхность не плавится"};
inline constexpr Text kWarnings{"Warnings:", "Предупреждения:"};
// A case the numerical solver computed, in place of kProperties.
inline constexpr Text kNumerical{
    "numerical solution (temperature tables, latent heat, losses): estimated error {error} (tolerance "
    "{tolerance}), {nodes} nodes, {steps} steps",
    "численное решение (таблицы свойств, скрытая теплота, потери): оценка погрешности {error} (допуск "
    "{tolerance}), {nodes} узлов, {steps} шагов"};
inline constexpr Text kNumericalNotMet{
    "numerical solution (temperature tables, latent heat, losses): estimated error {error}, the tolerance "
    "{tolerance} not met, {nodes} nodes, {steps} steps",
    "численное решение (таблицы свойств, скрытая теплота, потери): оценка погрешности {error}, допуск "
    "{tolerance} не достигнут, {nodes} узлов, {steps} шагов"};
// ... and beside the tolerance's figures, the estimates of the rates (and
// gradients, relative) and of the crossing times at the case's points.
inline constexpr Text kNumericalRates{"; estimated error of the rates {rates}, of the crossing times {crossing} ms",
                                      "; оценка погрешности скоростей {rates}, моментов пересечения {crossing} мс"};
// Melting with latent heat, from the solidus to the liquidus.
inline constexpr Text kRangeMeltsDownTo{
    "Melting from {solidus} °C to {liquidus} °C: fully melted down to {melted} mm, melting begun down to "
    "{mushy} mm",
    "Плавление от {solidus} °C до {liquidus} °C: полностью расплавлено до глубины {melted} мм, плавление "
    "началось до глубины {mushy} мм"};
// The melt's duration at the surface, after the melting line's depths.
inline constexpr Text kMeltingFor{"; the surface melts for {melting} ms", "; поверхность плавится {melting} мс"};
inline constexpr Text kLiquidFor{" (fully liquid for {liquid} ms)", " (полностью жидкая {liquid} мс)"};
inline constexpr Text kRangeMeltingBegins{
    "Melting from {solidus} °C to {liquidus} °C: melting begun down to {mushy} mm, nowhere fully melted",
    "Плавление от {solidus} °C до {liquidus} °C: плавление началось до глубины {mushy} мм, полного "
    "расплавления нет"};
inline constexpr Text kRangeDoesNotMelt{"Melting from {solidus} °C to {liquidus} °C: the surface does not melt",
                                        "Плавление от {solidus} °C до {liquidus} °C: поверхность не плавится"};
// With --depths: where the points came from, and where the report's are.
inline constexpr Text kDepths{
    "depths: the {count} of --depths, from {first} to {last} mm; the report keeps the case's own points down to "
    "{own} mm",
    "глубины: {count} из --depths, от {first} до {last} мм; в отчёте - точки расчёта до {own} мм"};
// A train's, a schedule's and a plate's line below the case's: the parts
// the case has, joined by "; ".
inline constexpr Text kTrain{
    "train of {pulses} pulses, one every {period} ms: the surface peaks at {peak} °C over the train ({pulsePeak} °C "
    "under one pulse)",
    "серия из {pulses} импульсов, по одному каждые {period} мс: пик на поверхности {peak} °C за серию ({pulsePeak} "
    "°C от одного импульса)"};
inline constexpr Text kSchedule{"shaped pulse of {points} points over {duration} ms, {energy} J/cm² absorbed",
                                "импульс заданной формы из {points} точек за {duration} мс, поглощено {energy} Дж/см²"};
inline constexpr Text kPlate{"plate {thickness} mm thick, insulated at its back: it tends to {limit} °C throughout",
                             "пластина толщиной {thickness} мм, теплоизолированная сзади: всюду стремится к {limit} °C"};
// A finite spot's heat spreads sideways for ever: the plate has no uniform
// limit and every point cools back to the ambient.
inline constexpr Text kPlateUnderSpot{
    "plate {thickness} mm thick, insulated at its back: under the spot it cools back to the ambient {ambient} °C",
    "пластина толщиной {thickness} мм, теплоизолированная сзади: под пятном она остывает до температуры среды "
    "{ambient} °C"};
// In the table: the time of a peak that is a plate's limit, never reached.
inline constexpr Text kNever{"never", "никогда"};
// A train's pulses at the surface and at the last point: each pulse's
// peak (over its period) and the temperature just before it starts.
inline constexpr Text kPulsesTitle{"Each pulse: its peak (the maximum from its start to the next) and the "
                                   "temperature just before it, °C:",
                                   "Каждый импульс: его максимум (от его начала до следующего) и температура "
                                   "перед ним, °C:"};
inline constexpr Text kPulseColumns[] = {
    {"pulse", "импульс"},
    {"start, ms", "начало, мс"},
    {"surface peak", "пик поверхности"},
    {"before", "перед"},
    {"peak at {depth} mm", "пик на {depth} мм"},
    {"before", "перед"},
};
inline constexpr Text kPulsesLeftOut{"  ... {count} pulses more ...", "  ... ещё {count} импульсов ..."};
// A threshold's passages at the surface, after the depth it reaches.
inline constexpr Text kPassages{"; the surface passes it {times} times, above it {above} ms in all",
                                "; поверхность проходит её {times} раз, выше неё всего {above} мс"};
inline constexpr Text kPassagesForEver{"; the surface passes it and stays above it for ever",
                                       "; поверхность проходит её и остаётся выше навсегда"};
// The table's legend of the points that cross no level (marked * after
// their number) and of those data.out does not list either (**).
inline constexpr Text kCrossesNoLevel{"*  crosses no level: its peak stays below the first level {level} °C",
                                      "*  не пересекает ни одного уровня: её максимум ниже первого уровня {level} °C"};
inline constexpr Text kNotInReport{"** the same, and not in data.out, whose table ends at the first such point",
                                   "** то же, и её нет в data.out, чья таблица кончается на первой такой точке"};
// The built-in set's two known deviations of the original method, with
// their size against the exact field of the set's own flux.
inline constexpr Text kBuiltInSurface{
    "the built-in set: its surface table, by the original method, peaks at {peak} °C, while its power density "
    "heats the surface to {stated} °C: {low} K ({share} of the rise) low; the method takes the rise as Tmax - To, "
    "and data.out shows it so",
    "встроенный набор: таблица поверхности по исходному методу достигает {peak} °C, тогда как его плотность "
    "мощности нагревает поверхность до {stated} °C: на {low} К ({share} подъёма) ниже; метод принимает подъём за "
    "Tmax − To, так и в data.out"};
inline constexpr Text kBuiltInRates{
    "the built-in set: at {depth} µm its strongest heating and cooling by the original method, {given} K/s, are "
    "{off} below the exact {exact} K/s: that point's time scale lies far below its searches' resolution, and "
    "these figures are not physical",
    "встроенный набор: в точке {depth} мкм наибольшие скорости нагрева и охлаждения по исходному методу, {given} "
    "К/с, на {off} ниже точных {exact} К/с: масштаб времени этой точки далеко ниже разрешения его поисков, и эти "
    "значения не физичны"};

// The hardening criterion, a line of the parts it has, then its answer.
// {name}: the threshold's name and temperature (kHardeningThreshold).
inline constexpr Text kHardeningThreshold{"{threshold} ({celsius} °C)", "{threshold} ({celsius} °C)"};
inline constexpr Text kHardeningBy{"Hardening by {name}", "Закалка по порогу {name}"};
inline constexpr Text kByDepthAlone{", judged by its depth alone", ", только по глубине порога"};
// A threshold judged by its depth alone (an aluminium's "soften") hardens
// nothing: its head and answer say what it is, a treatment reaching a depth.
inline constexpr Text kTreatmentBy{"Treatment by {name}", "Обработка по порогу {name}"};
inline constexpr Text kReachedByThreshold{"{threshold} reaches {depth} mm", "{threshold} доходит до {depth} мм"};
inline constexpr Text kByCooling{", cooling at least {critical} K/s (the mean rate from min(800 °C, peak) to 500 °C)",
                                 ", охлаждение не медленнее {critical} К/с (средняя скорость от min(800 °C, "
                                 "максимума) до 500 °C)"};
inline constexpr Text kByTimeAbove{", at least {time} ms above {threshold}", ", не меньше {time} мс выше {threshold}"};
inline constexpr Text kHardenedByThreshold{"hardened depth {depth} mm, the depth {threshold} reaches",
                                           "глубина закалки {depth} мм, до которой доходит {threshold}"};
inline constexpr Text kCriterionHolds{": the criterion holds wherever it is reached",
                                      ": критерий выполнен везде, где порог достигнут"};
inline constexpr Text kCoolingThere{" (cooling there at {rate} K/s)", " (охлаждение там {rate} К/с)"};
inline constexpr Text kHardenedByCooling{
    "hardened depth {depth} mm: below it the cooling is slower than {critical} K/s ({threshold} reaches "
    "{thresholdDepth} mm, cooling there at {rate} K/s)",
    "глубина закалки {depth} мм: глубже охлаждение медленнее {critical} К/с ({threshold} доходит до "
    "{thresholdDepth} мм, охлаждение там {rate} К/с)"};
inline constexpr Text kSurfaceCoolsTooSlowly{"nothing hardens: the surface cools at {rate} K/s, slower than {critical} K/s",
                                             "закалки нет: поверхность охлаждается со скоростью {rate} К/с, медленнее "
                                             "{critical} К/с"};
inline constexpr Text kHardenedByTimeAbove{
    "hardened depth {depth} mm: below it the time above {threshold} is shorter than {time} ms ({threshold} reaches "
    "{thresholdDepth} mm)",
    "глубина закалки {depth} мм: глубже время выше {threshold} меньше {time} мс ({threshold} доходит до "
    "{thresholdDepth} мм)"};
inline constexpr Text kSurfaceTooBriefly{
    "nothing hardens: the surface stays above {threshold} for {surfaceTime} ms, less than {time} ms",
    "закалки нет: поверхность находится выше {threshold} {surfaceTime} мс, меньше {time} мс"};
inline constexpr Text kHardeningNotReached{
    "not applicable: {name} is not reached (the surface peaks at {peak} °C)",
    "неприменимо: порог {name} не достигается (максимум на поверхности {peak} °C)"};
inline constexpr Text kAmbientNotBelow500{
    "not applicable: the ambient {ambient} °C is not below 500 °C, so no point cools to 500 °C",
    "неприменимо: начальная температура {ambient} °C не ниже 500 °C, ни одна точка не охлаждается до 500 °C"};
inline constexpr Text kThresholdNotAbove500{
    "not applicable: {name} is not above 500 °C, where the cooling measure ends",
    "неприменимо: порог {name} не выше 500 °C, где кончается мера охлаждения"};
}  // namespace summary

// The process window's line. {target}: the hardening threshold's name and
// temperature (kTarget), with the parts of the criterion it has.
namespace window {
inline constexpr Text kGrid{
    "Process window of {material}: {cells} cells ({pulses} pulse lengths from {pulseMin} to {pulseMax} ms × "
    "{powerDensities} power densities from {powerDensityMin} to {powerDensityMax} W/cm²), {melting} melt "
    "(surface peak above {limit} °C)",
    "Окно режимов для {material}: ячеек {cells} (длительностей импульса {pulses} от {pulseMin} до {pulseMax} мс × "
    "плотностей мощности {powerDensities} от {powerDensityMin} до {powerDensityMax} Вт/см²), с плавлением "
    "{melting} (пик на поверхности выше {limit} °C)"};
// A spot's window: {axis} kSpotPulses or kSpotSpeeds, {unit} ms or mm/s.
inline constexpr Text kSpotGrid{
    "Process window of {material} under a spot: {cells} cells ({pulses} {axis} from {pulseMin} to {pulseMax} {unit} "
    "× {powerDensities} beam powers from {powerDensityMin} to {powerDensityMax} W), {melting} melt (the hottest "
    "surface point above {limit} °C)",
    "Окно режимов для {material} под пятном: ячеек {cells} ({axis} {pulses} от {pulseMin} до {pulseMax} {unit} × "
    "мощностей луча {powerDensities} от {powerDensityMin} до {powerDensityMax} Вт), с плавлением {melting} (самая "
    "горячая точка поверхности выше {limit} °C)"};
inline constexpr Text kSpotPulses{"pulse lengths", "длительностей импульса"};
inline constexpr Text kSpotSpeeds{"scanning speeds", "скоростей сканирования"};
inline constexpr Text kMs{"ms", "мс"};
inline constexpr Text kMmS{"mm/s", "мм/с"};
inline constexpr Text kSpotDeepest{
    "the deepest hardened depth without melting ({target}): {depth} mm at {pulse} {unit} and {powerDensity} W.",
    "наибольшая глубина закалки без плавления ({target}): {depth} мм при {pulse} {unit} и {powerDensity} Вт."};
inline constexpr Text kSpotDeepestReached{
    "the deepest depth {target} reaches without melting: {depth} mm at {pulse} {unit} and {powerDensity} W.",
    "наибольшая глубина, до которой доходит {target} без плавления: {depth} мм при {pulse} {unit} и "
    "{powerDensity} Вт."};
// Where the material has a boiling point: the cells past it.
inline constexpr Text kBoiling{", {boiling} boil (surface peak above {boilingC} °C)",
                               ", с кипением {boiling} (пик на поверхности выше {boilingC} °C)"};
inline constexpr Text kDeepest{
    "the deepest hardened depth without melting ({target}): {depth} mm at {pulse} ms and {powerDensity} W/cm².",
    "наибольшая глубина закалки без плавления ({target}): {depth} мм при {pulse} мс и {powerDensity} Вт/см²."};
inline constexpr Text kNoCell{"no cell hardens without melting ({target}).",
                              "ни одна ячейка не даёт закалки без плавления ({target})."};
// ... when the threshold is judged by its depth alone (no critical rate, no
// least time above: an aluminium's "soften"), after its own name.
inline constexpr Text kDeepestReached{
    "the deepest depth {target} reaches without melting: {depth} mm at {pulse} ms and {powerDensity} W/cm².",
    "наибольшая глубина, до которой доходит {target} без плавления: {depth} мм при {pulse} мс и {powerDensity} "
    "Вт/см²."};
inline constexpr Text kNoCellReaches{"no cell reaches {target} without melting.",
                                     "ни в одной ячейке {target} не достигается без плавления."};
inline constexpr Text kTarget{"{name} {celsius} °C", "{name} {celsius} °C"};
inline constexpr Text kCooling{", cooling at least {critical} K/s", ", охлаждение не медленнее {critical} К/с"};
inline constexpr Text kTimeAbove{", at least {time} ms above it", ", не меньше {time} мс выше порога"};
// A window the numerical solver computed: the largest estimated error of
// its cells within the surface limit and, where there are any, past it.
inline constexpr Text kNumerical{" Numerical solution: estimated error at most {error} within the surface limit "
                                 "(tolerance {tolerance})",
                                 " Численное решение: оценка погрешности не более {error} в пределах ограничения "
                                 "поверхности (допуск {tolerance})"};
inline constexpr Text kNumericalPast{", {error} past it (tolerance {tolerance})",
                                     ", {error} за его пределами (допуск {tolerance})"};
inline constexpr Text kNumericalMissed{"; {missed} cells miss their tolerance", "; ячеек вне допуска: {missed}"};
}  // namespace window

// A sweep's line (--cases): {lines} the lines of the refused rows.
namespace sweep {
inline constexpr Text kCounts{"Sweep of {file}: {cases} cases, {answered} answered, {refused} refused",
                              "Расчёт по {file}: случаев {cases}, с ответом {answered}, отказано {refused}"};
inline constexpr Text kRefusedLine{" (line {lines})", " (строка {lines})"};
inline constexpr Text kRefusedLines{" (lines {lines})", " (строки {lines})"};
}  // namespace sweep

// --solve: the solution's lines and the refusals.
namespace solve {
inline constexpr Text kSolvedPowerDensity{"Solved for the power density that brings {target} to {depth} mm ({material})",
                                          "Найдена плотность мощности, при которой {target} достигает {depth} мм ({material})"};
inline constexpr Text kSolvedPulse{"Solved for the pulse length that brings {target} to {depth} mm ({material})",
                                   "Найдена длительность импульса, при которой {target} достигает {depth} мм ({material})"};
// With a least time above the threshold.
inline constexpr Text kSolvedPowerDensityHeld{
    "Solved for the power density that keeps {depth} mm above {target} for {time} ms ({material})",
    "Найдена плотность мощности, при которой глубина {depth} мм находится выше {target} в течение {time} мс "
    "({material})"};
inline constexpr Text kSolvedPulseHeld{
    "Solved for the pulse length that keeps {depth} mm above {target} for {time} ms ({material})",
    "Найдена длительность импульса, при которой глубина {depth} мм находится выше {target} в течение {time} мс "
    "({material})"};
inline constexpr Text kTarget{"{name} {celsius} °C", "{name} {celsius} °C"};
// A spot's: {found} one of the three below.
inline constexpr Text kSolvedSpot{"Solved for the {found} that brings {target} to {depth} mm ({material})",
                                  "Найдена {found}, при которой {target} достигает {depth} мм ({material})"};
inline constexpr Text kSolvedSpotHeld{
    "Solved for the {found} that keeps {depth} mm above {target} for {time} ms ({material})",
    "Найдена {found}, при которой глубина {depth} мм находится выше {target} в течение {time} мс ({material})"};
inline constexpr Text kBeamPower{"beam power", "мощность луча"};
inline constexpr Text kSpeed{"scanning speed", "скорость сканирования"};
inline constexpr Text kCentreDensity{"the centre's power density", "плотность мощности в центре"};
inline constexpr Text kPowerValue{"{power} W ({how})", "{power} Вт ({how})"};
inline constexpr Text kSpeedValue{"{speed} mm/s ({how})", "{speed} мм/с ({how})"};
inline constexpr Text kDensityValue{"{powerDensity} W/cm²", "{powerDensity} Вт/см²"};
// The rows: a label, its value.
inline constexpr Text kPulse{"pulse length", "длительность импульса"};
inline constexpr Text kPowerDensity{"power density", "плотность мощности"};
inline constexpr Text kSurfacePeak{"surface peak", "пик на поверхности"};
inline constexpr Text kCheck{"check", "проверка"};
inline constexpr Text kCooling{"cooling", "охлаждение"};
inline constexpr Text kTimeAbove{"time above", "время выше порога"};
// {how}: kGiven or kFound.
inline constexpr Text kPulseValue{"{pulse} ms ({how})", "{pulse} мс ({how})"};
inline constexpr Text kPowerDensityValue{"{powerDensity} W/cm² ({how})", "{powerDensity} Вт/см² ({how})"};
inline constexpr Text kGiven{"given", "задана"};
inline constexpr Text kFound{"found", "найдена"};
inline constexpr Text kPeak{"{peak} °C", "{peak} °C"};
// {source}: kLimitGiven or kLimitMelting.
inline constexpr Text kPeakBelow{"{peak} °C, {margin} K below the limit {limit} °C ({source})",
                                 "{peak} °C, {margin} К ниже предела {limit} °C ({source})"};
inline constexpr Text kPeakAbove{"{peak} °C, {margin} K above the limit {limit} °C ({source})",
                                 "{peak} °C, {margin} К выше предела {limit} °C ({source})"};
inline constexpr Text kLimitGiven{"--surface-limit", "--surface-limit"};
inline constexpr Text kLimitMelting{"the melting temperature of {material}", "температура плавления {material}"};
inline constexpr Text kCoolingValue{
    "{rate} K/s at {depth} mm from {from} °C to 500 °C, at least {critical} K/s (the critical rate of {material})",
    "{rate} К/с на глубине {depth} мм от {from} °C до 500 °C, не меньше {critical} К/с (критическая скорость "
    "{material})"};
inline constexpr Text kTimeAboveValue{"{time} ms at {depth} mm, at least {least} ms",
                                      "{time} мс на глубине {depth} мм, не меньше {least} мс"};
inline constexpr Text kCheckedHardened{"hardened depth {depth} mm (relative deviation from the target {deviation})",
                                       "глубина закалки {depth} мм (относительное отклонение от цели {deviation})"};
inline constexpr Text kChecked{"{name} reaches {depth} mm (relative deviation from the target {deviation})",
                               "{name} достигает {depth} мм (относительное отклонение от цели {deviation})"};
// A case the numerical solver computes: the found figure's estimated error
// (where the figure met has one) and the solution's.
inline constexpr Text kError{"estimated error", "оценка погрешности"};
inline constexpr Text kErrorFound{"{found} of the {what} found, ", "{found} для найденной величины ({what}), "};
inline constexpr Text kErrorHardened{"{hardened} of the hardened depth, ", "{hardened} для глубины закалки, "};
inline constexpr Text kErrorSolution{"{error} of the solution (tolerance {tolerance})",
                                     "{error} для решения (допуск {tolerance})"};
inline constexpr Text kErrorNotMet{", the tolerance not met", ", допуск не достигнут"};
// The same ending a numerical case's refusal, for the figures it gives
// (solveRefusal): {errors}, the parts below, then kErrorSolution.
inline constexpr Text kRefusalErrors{"; estimated error: {errors}", "; оценка погрешности: {errors}"};
inline constexpr Text kErrorCooling{"{cooling} of the cooling rate, ", "{cooling} для скорости охлаждения, "};
inline constexpr Text kErrorDeepest{"{deepest} of the deepest hardened depth, ",
                                    "{deepest} для наибольшей глубины закалки, "};
inline constexpr Text kErrorHardening{"{hardening} of the {what} that hardens the target depth, ",
                                      "{hardening} для величины, закаляющей целевую глубину ({what}), "};
inline constexpr Text kErrorLimit{"{limit} of the {what} at the limit, ", "{limit} для величины на пределе ({what}), "};
inline constexpr Text kErrorReach{"{deepest} of the depth reached within the limit, ",
                                  "{deepest} для глубины, достигаемой в пределах допустимого, "};
inline constexpr Text kErrorShortest{"{shortest} of the shortest pulse length that reaches the target depth, ",
                                     "{shortest} для кратчайшего импульса, достигающего целевой глубины, "};
inline constexpr Text kErrorIts{"{error} of its {what}, ", "{error} для соответствующей величины ({what}), "};
// The refusals on standard error; {why}: solveRefusal's reason.
inline constexpr Text kNoSpotSolution{"pulseheat: --solve: no solution: {why}",
                                      "pulseheat: --solve: нет решения: {why}"};
inline constexpr Text kNoSolution{"pulseheat: --solve: no solution within the surface limit: {why}",
                                  "pulseheat: --solve: нет решения в пределах допустимого для поверхности: {why}"};
inline constexpr Text kDoesNotHarden{"pulseheat: --solve: the target depth does not harden: {why}",
                                     "pulseheat: --solve: целевая глубина не закаливается: {why}"};
inline constexpr Text kFoundOutside{
    "pulseheat: --solve: the {what} found lies outside its accepted range: {value}; accepted: {accepted}",
    "pulseheat: --solve: найденная {what} вне допустимого диапазона: {value}; accepted: {accepted}"};
inline constexpr Text kPulseOutside{
    "pulseheat: --solve: the pulse length found lies outside its accepted range: {pulse} ms; accepted: {accepted}",
    "pulseheat: --solve: найденная длительность импульса вне допустимого диапазона: {pulse} мс; accepted: "
    "{accepted}"};
inline constexpr Text kPowerDensityOutside{
    "pulseheat: --solve: the power density found lies outside its accepted range: {powerDensity} W/cm²; "
    "accepted: {accepted}",
    "pulseheat: --solve: найденная плотность мощности вне допустимого диапазона: {powerDensity} Вт/см²; "
    "accepted: {accepted}"};
}  // namespace solve

// Why a solve found no solution, from its request and result: the status
// and the nearest feasible figures. Empty for a solved one.
std::string solveRefusal(const solver::SolveRequest& request, const solver::SolveResult& result,
                         Language language);

// The plots' titles, axes and keys (outputs/plot.h).
namespace plot {
inline constexpr Text kCyclesTitle{"Thermal cycles", "Термические циклы"};
inline constexpr Text kScanCyclesTitle{"Thermal cycles, the time from the moment the spot's centre passes",
                                       "Термические циклы, время от прохода центра пятна"};
inline constexpr Text kTrainCyclesTitle{"Thermal cycles of the train, each pulse's peak marked",
                                        "Термические циклы серии, максимум каждого импульса отмечен"};
inline constexpr Text kTimeAxis{"time t, ms", "время t, мс"};
inline constexpr Text kTemperatureAxis{"temperature T, °C", "температура T, °C"};
inline constexpr Text kDepthKey{"depth", "глубина"};
// More curves than a key can hold: every so many of them named.
inline constexpr Text kDepthKeyThinned{"depth ({named} of {curves})",
                                       "глубина ({named} из {curves})"};
inline constexpr Text kDepth{"z = {depth} mm", "z = {depth} мм"};
// One curve for two points too close to tell apart.
inline constexpr Text kDepthAnd{"z = {depth} mm (and {other} mm)", "z = {depth} мм (и {other} мм)"};
inline constexpr Text kThreshold{"{name} {celsius} °C", "{name} {celsius} °C"};
inline constexpr Text kPeakTitle{"Peak temperature over depth", "Максимальная температура по глубине"};
inline constexpr Text kDepthAxis{"depth z, mm", "глубина z, мм"};
inline constexpr Text kPeakAxis{"peak temperature, °C", "максимальная температура, °C"};
inline constexpr Text kThresholdDepth{"{name} {celsius} °C: z = {depth} mm", "{name} {celsius} °C: z = {depth} мм"};
inline constexpr Text kThresholdNotReached{"{name} {celsius} °C: not reached", "{name} {celsius} °C: не достигается"};
// Reached below the last point: the arrow points to where it lies.
inline constexpr Text kThresholdDepthBeyond{"{name} {celsius} °C: z = {depth} mm →",
                                            "{name} {celsius} °C: z = {depth} мм →"};
// The hardened depth where the cooling or the time above ends it short of
// the threshold's depth; "→" where it lies below the last point.
inline constexpr Text kHardenedByCoolingMark{"hardened depth z = {depth} mm{beyond} (deeper, cooling below {rate} K/s)",
                                             "глубина закалки z = {depth} мм{beyond} (глубже охлаждение медленнее "
                                             "{rate} К/с)"};
inline constexpr Text kHardenedByTimeAboveMark{
    "hardened depth z = {depth} mm{beyond} (deeper, under {ms} ms above {name})",
    "глубина закалки z = {depth} мм{beyond} (глубже меньше {ms} мс выше {name})"};
inline constexpr Text kNothingHardensByCooling{"nothing hardens: the surface cools below {rate} K/s",
                                               "закалки нет: поверхность охлаждается медленнее {rate} К/с"};
inline constexpr Text kNothingHardensByTimeAbove{"nothing hardens: the surface is under {ms} ms above {name}",
                                                 "закалки нет: поверхность меньше {ms} мс выше {name}"};
inline constexpr Text kPeak{"peak temperature", "максимальная температура"};
inline constexpr Text kPoints{"points", "точки"};
// The window's map; the title follows the program's name and the material.
inline constexpr Text kWindowTitle{"depth reached by {name} ({celsius} °C)",
                                   "глубина, до которой доходит {name} ({celsius} °C)"};
// ... when the material's critical cooling rate or a least time above joins
// the threshold: {criterion} is kCriticalRate, kLeastTimeAbove or both.
inline constexpr Text kHardenedTitle{"hardened depth ({name} {celsius} °C{criterion})",
                                     "глубина закалки ({name} {celsius} °C{criterion})"};
inline constexpr Text kCriticalRate{", cooling at least {rate} K/s", ", охлаждение не медленнее {rate} К/с"};
inline constexpr Text kLeastTimeAbove{", at least {ms} ms above it", ", не меньше {ms} мс выше порога"};
inline constexpr Text kPulseAxis{"pulse length, ms", "длительность импульса, мс"};
inline constexpr Text kPowerDensityAxis{"absorbed power density, W/cm²", "поглощённая плотность мощности, Вт/см²"};
inline constexpr Text kSpeedAxis{"scanning speed, mm/s", "скорость сканирования, мм/с"};
inline constexpr Text kPowerAxis{"beam power, W", "мощность луча, Вт"};
inline constexpr Text kDepthScale{"depth, mm", "глубина, мм"};
inline constexpr Text kMeltingCells{"surface melts (> {limit} °C)", "поверхность плавится (> {limit} °C)"};
inline constexpr Text kMeltingBoundary{"melting boundary", "граница плавления"};
inline constexpr Text kNotReached{"{name} not reached", "{name} не достигается"};
// The cells that reach the threshold and harden nothing, by the reason.
inline constexpr Text kReachedCoolingSlower{"{name} reached, cooling below {rate} K/s",
                                            "{name} достигается, охлаждение медленнее {rate} К/с"};
inline constexpr Text kReachedTooShort{"{name} reached, under {ms} ms above it",
                                       "{name} достигается, меньше {ms} мс выше порога"};
inline constexpr Text kReachedNotApplicable{"{name} reached, the criterion does not apply",
                                            "{name} достигается, критерий неприменим"};
inline constexpr Text kDepthLines{"lines of constant depth", "линии равной глубины"};
inline constexpr Text kDepthLevel{"{depth} mm", "{depth} мм"};
}  // namespace plot

// The progress line of a long run on a terminal (run/progress.h): what the
// run does, how far it has got, the seconds since it started.
namespace progress {
inline constexpr Text kComputingWindow{"computing the window", "расчёт окна режимов"};
inline constexpr Text kCells{"cells", "ячеек"};
inline constexpr Text kDrawingPlot{"drawing the plot", "построение графика"};
inline constexpr Text kComputingSweep{"computing the sweep", "расчёт по таблице случаев"};
inline constexpr Text kCases{"cases", "случаев"};
inline constexpr Text kDone{": {percent} % ({done} of {total})", ": {percent} % ({done} из {total})"};
inline constexpr Text kDoneOf{": {percent} % ({done} of {total} {unit})", ": {percent} % ({done} из {total} {unit})"};
inline constexpr Text kSeconds{", {seconds} s", ", {seconds} с"};
}  // namespace progress

// A warning in the run's language: its code's row of the table, filled
// with its figures.
std::string warningText(const answers::Warning& warning, Language language);

// The forms of the lines on standard error: a refusal, a run's error end, a
// warning where no summary carries it. They are in English whatever the
// run's language: most come before the language is known (data.inp is read
// after the command line), and a line that reads the same everywhere is the
// one a user can search for and report; a warning inside is the run's
// language's.
namespace message {
inline constexpr std::string_view kProgram = "pulseheat: ";
// A value, an option or a combination the command line or a case file
// does not accept; {where}: the option or the file's line.
inline constexpr std::string_view kRefused = "pulseheat: {where}: given {given}; accepted: {accepted}";
// An option the run needs and the command line lacks.
inline constexpr std::string_view kMissing = "pulseheat: {where}: not given, {why}; accepted: {accepted}";
inline constexpr std::string_view kInternal = "pulseheat: internal error: {what}";
inline constexpr std::string_view kGnuplotFailed = "gnuplot did not draw the plot: {what}";
inline constexpr std::string_view kWarning = "pulseheat: warning: {warning}";
}  // namespace message

}  // namespace ph::texts
