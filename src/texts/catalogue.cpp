/*
 * Turns the codes and figures of the physics into finished English or Russian sentences. A
 * sentence starts as a constant format, and fill puts figures, already turned into text by figure
 * or orNone, in place of its {name}s. warningText finds its format by the warning's code;
 * solveRefusal chooses by the solve's status and by which quantity the request gave, hands three
 * of a beam's statuses to spotRefusal and lets refusalErrors end some numerical refusals. Nothing
 * is kept between calls. Format and arguments are tied by name at run time, so a renamed
 * placeholder has to change in both languages and in the argument list together.
 */
#include "texts/catalogue.h"

#include <stdexcept>

#include "base/number_text.h"

namespace ph::texts {

// Walks the format once from left to right, copying the plain text before each placeholder and
// then the argument's text. With "{depth} mm" and depth "0.5", open is 0, close is 6, the name is
// "depth", at moves to 7, and the tail " mm" completes "0.5 mm".
std::string fill(std::string_view format, Args args) {
  std::string out;
  // The 64 extra bytes are room for the inserted texts, to spare reallocations; a longer result
  // still grows as usual.
  out.reserve(format.size() + 64);
  std::size_t at = 0;
  while (at < format.size()) {
    const std::size_t open = format.find('{', at);
    // The rest has no placeholder, so the append after the loop copies it. A lone '}' there is
    // plain text.
    if (open == std::string_view::npos) break;
    const std::size_t close = format.find('}', open);
    // Without this check close would be npos and the name's length and the next position would be
    // computed from it.
    if (close == std::string_view::npos) throw std::logic_error("a text's {name} has no end");
    out.append(format, at, open - at);
    const std::string_view name = format.substr(open + 1, close - open - 1);
    // An initializer_list's begin is a plain pointer, searched linearly. The first of two equal
    // names wins, and an argument the format does not mention is ignored; callers use this to pass
    // one list to several formats.
    const auto* arg = args.begin();
    while (arg != args.end() && arg->first != name) ++arg;
    // Has to come before the dereference below, since arg may be the end pointer here.
    if (arg == args.end()) throw std::logic_error("a text's {" + std::string(name) + "} has no argument");
    out += arg->second;
    // Resumes behind the placeholder in the format, not in the inserted text, so braces inside an
    // argument are copied as they are and not expanded.
    at = close + 1;
  }
  // When the format ends with a placeholder, or is empty, at equals its size; append accepts that
  // position and adds nothing.
  out.append(format, at, std::string_view::npos);
  return out;
}

// The digit count for all sentences built from figure is set here; refusalErrors uses its own two
// digits for error estimates.
std::string figure(double value) {
  return generalText(value, 6);
}

namespace {

using answers::WarningCode;

// A warning's figures, as its row names them: {subject} and {otherSubject}
// the thresholds' names, {value}, {other} and {depth} as answers::WarningCode
// says per code.
struct WarningRow {
  // The key warningText searches by. It takes the first match, so a second row with the same code
  // would have no effect.
  WarningCode code;
  // Both forms may use any of the five names warningText passes, and no others: fill throws on an
  // unknown one.
  Text text;
};

// The order of the rows carries no meaning. A slot's unit changes with the code: {other} is a peak
// temperature in several rows, millimetres in BelowFirstLevel, K/s in SurfaceSlowerThanCritical
// and milliseconds in SurfaceTooBrieflyAbove. {depth} is likewise a temperature in
// SurfaceSlowerThanCritical, where the cooling starts.
constexpr WarningRow kWarningRows[] = {
    {WarningCode::ThresholdNotReached,
     {"threshold {subject} ({value} °C) is not reached: the surface peaks at {other} °C",
      "порог {subject} ({value} °C) не достигается: максимум на поверхности {other} °C"}},
    {WarningCode::ThresholdNotAboveAmbient,
     {"threshold {subject} ({value} °C) is not above the ambient temperature {other} °C, so it has no depth",
      "порог {subject} ({value} °C) не выше начальной температуры {other} °C, глубина для него не определена"}},
    {WarningCode::SurfaceMelts,
     {"the surface peak {other} °C exceeds the melting temperature {value} °C down to {depth} mm; the model "
      "ignores the latent heat of melting, so the temperatures above it and the melted depth are estimates only",
      "максимум на поверхности {other} °C выше температуры плавления {value} °C до глубины {depth} мм; модель "
      "не учитывает скрытую теплоту плавления, поэтому температуры выше неё и глубина расплава — лишь оценки"}},
    {WarningCode::BelowFirstLevel,
     {"below {depth} mm the peak temperature stays under the first level {value} °C: the points from there down "
      "to {other} mm cross no level; their peaks, rates and gradients are given all the same",
      "глубже {depth} мм максимальная температура ниже первого уровня {value} °C: точки оттуда до {other} мм не "
      "пересекают ни одного уровня; их максимумы, скорости и градиенты всё же даны"}},
    {WarningCode::SurfaceBelowFirstLevel,
     {"the surface peaks at {other} °C, not above the first level {value} °C: no point crosses a level of the "
      "ladder",
      "максимум на поверхности {other} °C не выше первого уровня {value} °C: ни одна точка не пересекает "
      "уровней"}},
    {WarningCode::BelowThreshold,
     {"below {depth} mm the peak temperature stays under threshold {subject} ({value} °C): the points from there "
      "down to {other} mm do not reach it",
      "глубже {depth} мм максимальная температура ниже порога {subject} ({value} °C): точки оттуда до {other} мм "
      "его не достигают"}},
    {WarningCode::NoPointPasses800,
     {"no point passes 800 °C (the surface peaks at {other} °C): there is no t8/5; the cooling is measured from "
      "each point's peak down to 500 °C",
      "ни одна точка не нагревается выше 800 °C (максимум на поверхности {other} °C): t8/5 не определено; "
      "охлаждение оценивается от максимума каждой точки до 500 °C"}},
    {WarningCode::SurfaceBoils,
     {"the surface peak {other} °C passes the boiling point {value} °C down to {depth} mm; the model has no "
      "evaporation, so the temperatures above it are not physical",
      "максимум на поверхности {other} °C выше температуры кипения {value} °C до глубины {depth} мм; модель не "
      "учитывает испарения, поэтому температуры выше неё не физичны"}},
    {WarningCode::OneDimensionalOff,
     {"the 1-D model of a uniform surface at the spot's centre power density is off by more than 5 % in the "
      "surface peak or a threshold's depth: its surface peaks at {other} °C, and the rise of the spot's hottest "
      "surface point is {value} of its rise",
      "одномерная модель однородно нагреваемой поверхности с плотностью мощности в центре пятна ошибается "
      "более чем на 5 % в максимуме на поверхности или в глубине порога: по ней максимум на поверхности "
      "{other} °C, а нагрев самой горячей точки поверхности под пятном составляет {value} от её нагрева"}},
    {WarningCode::SurfaceSlowerThanCritical,
     {"the surface cools from {depth} °C to 500 °C at {other} K/s on average, slower than the critical rate "
      "{value} K/s: no depth hardens",
      "поверхность охлаждается от {depth} °C до 500 °C в среднем со скоростью {other} К/с, медленнее критической "
      "{value} К/с: закалки нет ни на какой глубине"}},
    {WarningCode::SurfaceTooBrieflyAbove,
     {"the surface stays above threshold {subject} for {other} ms, less than the {value} ms asked for: no depth "
      "hardens",
      "поверхность находится выше порога {subject} {other} мс, меньше заданных {value} мс: закалки нет ни на "
      "какой глубине"}},
    {WarningCode::ThresholdsOutOfOrder,
     {"threshold {subject} ({value} °C) is not above {otherSubject} ({other} °C): a steel's Ac1, Ac3 and melting "
      "temperature rise in that order; check the values",
      "порог {subject} ({value} °C) не выше {otherSubject} ({other} °C): у стали Ac1, Ac3 и температура "
      "плавления идут по возрастанию; проверьте значения"}},
};

}  // namespace

// Needs no branch per code: the row decides which of the warning's fields are shown and with what
// units.
std::string warningText(const answers::Warning& w, Language language) {
  for (const WarningRow& row : kWarningRows) {
    if (row.code != w.code) continue;
    // Passes all five fields whatever the row uses, since fill ignores the surplus. A new row can
    // therefore use any of them without a change here.
    return fill(row.text, language,
                {{"subject", w.subject},
                 {"otherSubject", w.otherSubject},
                 {"value", figure(w.value)},
                 {"other", figure(w.other)},
                 {"depth", figure(w.depthMm)}});
  }
  // Reached when a code has been added to the enumeration but not to kWarningRows; the gap shows
  // when such a warning is first put into words, not at compile time.
  throw std::logic_error("a warning without a row in the catalogue");
}

namespace {

// The refusals of solver::solve. A solve past the surface limit gives the
// nearest feasible figures: for a given pulse the highest power density
// within the limit and what it reaches, for a given power density the
// longest pulse; and the shortest pulse that reaches the depth.
constexpr Text kNotOneOfPulseAndPowerDensity{"give exactly one of the pulse length and the power density",
                                             "задайте либо длительность импульса, либо плотность мощности"};
// Lists the possible causes together, because the status BadRequest does not say which value was
// out of range. solveRefusal uses it when exactly one of pulse and power density was given.
constexpr Text kNotPositive{
    "the target depth, the pulse or power density must be positive and the threshold above the ambient "
    "temperature",
    "глубина, длительность импульса или плотность мощности должны быть положительными, а порог — выше "
    "начальной температуры"};
constexpr Text kThresholdNotBelowLimit{
    "the threshold {threshold} °C is not below the surface limit {limit} °C: the surface would pass the limit "
    "before any depth reached the threshold",
    "порог {threshold} °C не ниже предела для поверхности {limit} °C: поверхность превысит предел раньше, чем "
    "какая-либо глубина достигнет порога"};
// {period} is filled from the result's limitPulseMs, the field that in kPowerDensityPassesLimit
// gives the longest pulse within the surface limit.
constexpr Text kPulseLongerThanPeriod{
    "at {powerDensity} W/cm² not even a pulse of the whole period, {period} ms, brings {threshold} °C to {depth} "
    "mm: it reaches {deepest} mm; a higher power density is needed",
    "при {powerDensity} Вт/см² даже импульс на весь период, {period} мс, не доводит {threshold} °C до {depth} мм: "
    "она доходит до {deepest} мм; нужна большая плотность мощности"};
// For a given pulse: the limit is expressed as a power density, and the way out offered is a
// longer pulse.
constexpr Text kPulsePassesLimit{
    "with a {pulse} ms pulse the surface reaches {peak} °C, above the limit {limit} °C; within the limit (at "
    "most {limitPowerDensity} W/cm²) the threshold reaches {deepest} mm; a pulse of at least {shortestPulse} ms "
    "reaches {depth} mm",
    "при импульсе {pulse} мс поверхность нагревается до {peak} °C, выше предела {limit} °C; в пределах "
    "допустимого (не более {limitPowerDensity} Вт/см²) порог достигает {deepest} мм; глубины {depth} мм "
    "достигает импульс не короче {shortestPulse} мс"};
// For a given power density: {pulseFound} is the pulse the solve found, {limitPulse} the longest
// within the limit, and {shortestPulse} with {shortestPowerDensity} the pair that still reaches
// the depth. {depth} occurs twice and is filled both times.
constexpr Text kPowerDensityPassesLimit{
    "at {powerDensity} W/cm² the pulse that brings the threshold to {depth} mm ({pulseFound} ms) heats the "
    "surface to {peak} °C, above the limit {limit} °C; within the limit (pulses up to {limitPulse} ms) the "
    "threshold reaches {deepest} mm; {depth} mm needs at most {shortestPowerDensity} W/cm² with a pulse of "
    "{shortestPulse} ms",
    "при {powerDensity} Вт/см² импульс, доводящий порог до {depth} мм ({pulseFound} мс), нагревает поверхность "
    "до {peak} °C, выше предела {limit} °C; в пределах допустимого (импульсы до {limitPulse} мс) порог "
    "достигает {deepest} мм; для {depth} мм нужно не более {shortestPowerDensity} Вт/см² при импульсе "
    "{shortestPulse} мс"};

// Too slow a cooling at the target depth: the solution's cooling, then the
// deepest hardened depth with the given figure, then what hardens the
// target; each part in the form of the figure that was given.
struct CoolingTexts {
  // The opening part, used in every such refusal. It ends in "; " because the next part is
  // appended with nothing in between.
  Text cools;
  // Used when the result has a deepest hardened depth, otherwise nothingHardens takes its place;
  // both end in "; " as another part follows.
  Text deepest;
  Text nothingHardens;
  // The closing part, with noneHardens as its alternative. Neither ends in a separator, since
  // refusalErrors brings its own "; " when it follows.
  Text hardening;
  Text noneHardens;
};
// The forms for a given pulse, so {powerDensity} is the figure found. solveRefusal fills these and
// kPowerDensityCoolsTooSlowly from the same argument lists, so both sets must keep to the names in
// those lists.
constexpr CoolingTexts kPulseCoolsTooSlowly{
    {"with a {pulse} ms pulse the power density that brings the threshold to {depth} mm ({powerDensity} W/cm²) "
     "cools that depth from {from} °C to 500 °C at {rate} K/s, slower than the critical rate {critical} K/s; ",
     "при импульсе {pulse} мс плотность мощности, доводящая порог до {depth} мм ({powerDensity} Вт/см²), "
     "охлаждает эту глубину от {from} °C до 500 °C со скоростью {rate} К/с, медленнее критической {critical} "
     "К/с; "},
    {"with this pulse the deepest hardened depth is {deepest} mm (at {deepestPowerDensity} W/cm²); ",
     "при этом импульсе наибольшая глубина закалки {deepest} мм (при {deepestPowerDensity} Вт/см²); "},
    {"with this pulse nothing hardens; ", "при этом импульсе закалки нет; "},
    {"a pulse of at most {hardeningPulse} ms ({hardeningPowerDensity} W/cm²) hardens {depth} mm",
     "глубину {depth} мм закаляет импульс не длиннее {hardeningPulse} мс ({hardeningPowerDensity} Вт/см²)"},
    {"no pulse hardens {depth} mm within the surface limit",
     "в пределах допустимого для поверхности глубину {depth} мм не закаляет ни один импульс"}};
// The forms for a given power density, with the roles swapped: {pulse} is the figure found. The
// bound turns round too, from "a pulse of at most" to "at least" a power density, as the shorter,
// stronger pulse cools faster.
constexpr CoolingTexts kPowerDensityCoolsTooSlowly{
    {"at {powerDensity} W/cm² the pulse that brings the threshold to {depth} mm ({pulse} ms) cools that depth "
     "from {from} °C to 500 °C at {rate} K/s, slower than the critical rate {critical} K/s; ",
     "при {powerDensity} Вт/см² импульс, доводящий порог до {depth} мм ({pulse} мс), охлаждает эту глубину от "
     "{from} °C до 500 °C со скоростью {rate} К/с, медленнее критической {critical} К/с; "},
    {"at this power density the deepest hardened depth is {deepest} mm (with a {deepestPulse} ms pulse); ",
     "при этой плотности мощности наибольшая глубина закалки {deepest} мм (при импульсе {deepestPulse} мс); "},
    {"at this power density nothing hardens; ", "при этой плотности мощности закалки нет; "},
    {"at least {hardeningPowerDensity} W/cm² (a pulse of {hardeningPulse} ms) hardens {depth} mm",
     "глубину {depth} мм закаляет плотность мощности не менее {hardeningPowerDensity} Вт/см² (импульс "
     "{hardeningPulse} мс)"},
    {"no power density hardens {depth} mm within the surface limit",
     "в пределах допустимого для поверхности глубину {depth} мм не закаляет ни одна плотность мощности"}};
// Past the limit with a critical rate, when even the shortest pulse that
// reaches the depth within the limit cools it too slowly.
constexpr Text kShortestCoolsTooSlowly{
    "; that pulse cools {depth} mm at {rate} K/s, slower than the critical rate {critical} K/s, so no pulse "
    "hardens it within the limit",
    "; этот импульс охлаждает глубину {depth} мм со скоростью {rate} К/с, медленнее критической {critical} К/с, "
    "так что в пределах допустимого её не закаляет ни один импульс"};

// Lets a sentence be built when the result lacks a figure: the placeholder becomes empty text and
// the words and unit around it stay, instead of an empty optional being read.
std::string orNone(const std::optional<double>& v) {
  return v ? figure(*v) : std::string();
}

}  // namespace

namespace {

// A spot's refusals: what was given, and what the solve would have found.
constexpr Text kSpotSteady{
    "with {given} the spot's steady state brings {depth} mm to {steady} °C at most, not above the threshold "
    "{threshold} °C: no {what} reaches it",
    "при {given} установившийся режим пятна нагревает глубину {depth} мм не выше {steady} °C, не выше порога "
    "{threshold} °C: никакая {what} его не достигает"};
// Used where the request has no plate thickness; a plate gets kSpotPlateLongestPulse, whose
// {steady} is worded as what that longest pulse reaches, not as a steady state.
constexpr Text kSpotLongestPulse{
    "with {given} even a pulse of {longest} ms, the longest accepted, brings the threshold {threshold} °C only to "
    "{deepest} mm (the spot's steady state: {steady} °C at {depth} mm)",
    "при {given} даже импульс {longest} мс, самый длинный допустимый, доводит порог {threshold} °C лишь до "
    "{deepest} мм (установившийся режим пятна: {steady} °C на глубине {depth} мм)"};
// {within} is itself a filled text, one of the three bounds kSpotAtMostPower, kSpotAtMostPulse and
// kSpotAtLeastSpeed.
constexpr Text kSpotPassesLimit{
    "with {given} the hottest surface point reaches {peak} °C, above the limit {limit} °C; within the limit "
    "({within}) the threshold reaches {deepest} mm",
    "при {given} самая горячая точка поверхности нагревается до {peak} °C, выше допустимых {limit} °C; в "
    "пределах допустимого ({within}) порог доходит до {deepest} мм"};
// {given} and {found} take whole phrases from kSpotPower, kSpotPulse and kSpotSpeed, so one format
// serves a given power as well as a given pulse or speed.
constexpr Text kSpotCoolsTooSlowly{
    "with {given} and {found} {depth} mm cools from {from} °C to 500 °C at {rate} K/s, slower than the critical "
    "rate {critical} K/s",
    "при {given} и {found} глубина {depth} мм охлаждается от {from} °C до 500 °C со скоростью {rate} К/с, "
    "медленнее критической {critical} К/с"};
// This and the next two follow the Russian "при", so their nouns stand in the prepositional case;
// they do not fit a sentence that needs another case.
constexpr Text kSpotPower{"a power of {power} W", "мощности {power} Вт"};
constexpr Text kSpotPulse{"a pulse of {pulse} ms", "импульсе {pulse} мс"};
constexpr Text kSpotSpeed{"a speed of {speed} mm/s", "скорости {speed} мм/с"};
// The bounds stand alone in parentheses, so their Russian nouns are in the nominative, unlike the
// phrases above.
constexpr Text kSpotAtMostPower{"at most {power} W", "не более {power} Вт"};
constexpr Text kSpotAtMostPulse{"a pulse of at most {pulse} ms", "импульс не длиннее {pulse} мс"};
// A speed is bounded from below where power and pulse are bounded from above: a slower spot heats
// a point for longer and so makes it hotter.
constexpr Text kSpotAtLeastSpeed{"a speed of at least {speed} mm/s", "скорость не менее {speed} мм/с"};
// The Russian form names the pulse's length, not the pulse, because "никакая" in kSpotSteady needs
// a feminine noun; "скорость" is feminine as well.
constexpr Text kSpotWhatPulse{"pulse", "длительность импульса"};
constexpr Text kSpotWhatSpeed{"speed", "скорость"};

constexpr Text kSpotPlateLongestPulse{
    "with {given} even a pulse of {longest} ms, the longest accepted, brings the threshold {threshold} °C only to "
    "{deepest} mm ({depth} mm to {steady} °C; under a finite spot a plate has no steady state)",
    "при {given} даже импульс {longest} мс, самый длинный допустимый, доводит порог {threshold} °C лишь до "
    "{deepest} мм ({depth} мм до {steady} °C; под пятном конечного размера у пластины нет установившегося режима)"};
// The scanning counterpart of kSpotPlateLongestPulse: the slowest speed is the longest heating, so
// it marks the end of the search in the same way.
constexpr Text kSpotPlateSlowest{
    "with {given} even a speed of {slowest} mm/s, the slowest accepted, brings {depth} mm only to {steady} °C, not "
    "above the threshold {threshold} °C (under a finite spot a plate has no steady state)",
    "при {given} даже скорость {slowest} мм/с, самая малая допустимая, нагревает глубину {depth} мм лишь до "
    "{steady} °C, не выше порога {threshold} °C (под пятном конечного размера у пластины нет установившегося "
    "режима)"};

// Called by solveRefusal for a request with a beam and one of the three statuses handled below.
// First puts the given quantity into words, then picks the sentence by which optional figures the
// result carries.
std::string spotRefusal(const solver::SolveRequest& q, const solver::SolveResult& r, Language language) {
  using solver::SolveStatus;
  // The first one present wins, in the order power, pulse, speed. A power takes precedence because
  // a pulse or a speed is then the unknown; without a power, the pulse or speed is what was given.
  const std::string given = q.powerW    ? fill(kSpotPower, language, {{"power", figure(*q.powerW)}})
                            : q.pulseMs ? fill(kSpotPulse, language, {{"pulse", figure(*q.pulseMs)}})
                                        : fill(kSpotSpeed, language, {{"speed", orNone(q.speedMmS)}});
  switch (r.status) {
    case SolveStatus::SteadyStateShort:
      // The plate's two forms are tested before the general ones. Moved below the plain
      // limitPulseMs test, a plate with a longest pulse would get the sentence that speaks of a
      // steady state.
      if (q.base.thicknessMm && r.limitPulseMs) {
        return fill(kSpotPlateLongestPulse, language,
                    {{"given", given},
                     {"longest", figure(*r.limitPulseMs)},
                     {"threshold", figure(q.targetCelsius)},
                     {"deepest", orNone(r.deepestDepthMm)},
                     {"steady", orNone(r.steadyCelsius)},
                     {"depth", figure(q.targetDepthMm)}});
      }
      // A plate that is scanned: the limit found is a speed, so the sentence gives no deepest
      // depth.
      if (q.base.thicknessMm && r.limitSpeedMmS) {
        return fill(kSpotPlateSlowest, language,
                    {{"given", given},
                     {"slowest", figure(*r.limitSpeedMmS)},
                     {"depth", figure(q.targetDepthMm)},
                     {"steady", orNone(r.steadyCelsius)},
                     {"threshold", figure(q.targetCelsius)}});
      }
      // No plate here: the steady state would suffice, but the longest accepted pulse ends before
      // the threshold gets to the target depth.
      if (r.limitPulseMs) {
        return fill(kSpotLongestPulse, language,
                    {{"given", given},
                     {"longest", figure(*r.limitPulseMs)},
                     {"threshold", figure(q.targetCelsius)},
                     {"deepest", orNone(r.deepestDepthMm)},
                     {"steady", orNone(r.steadyCelsius)},
                     {"depth", figure(q.targetDepthMm)}});
      }
      // No accepted limit is involved: the steady state itself stays at or below the threshold at
      // this depth, so neither a longer pulse nor a slower speed would help.
      return fill(kSpotSteady, language,
                  {{"given", given},
                   {"depth", figure(q.targetDepthMm)},
                   {"steady", orNone(r.steadyCelsius)},
                   {"threshold", figure(q.targetCelsius)},
                   {"what", std::string((q.findSpeed ? kSpotWhatSpeed : kSpotWhatPulse).of(language))}});
    case SolveStatus::SurfaceLimitExceeded: {
      // The limit figure present in the result tells which quantity was the unknown. The speed
      // comes last and through orNone, so a result without any of the three gives an empty figure.
      const std::string within = r.limitPowerW   ? fill(kSpotAtMostPower, language, {{"power", figure(*r.limitPowerW)}})
                                 : r.limitPulseMs ? fill(kSpotAtMostPulse, language, {{"pulse", figure(*r.limitPulseMs)}})
                                                  : fill(kSpotAtLeastSpeed, language, {{"speed", orNone(r.limitSpeedMmS)}});
      return fill(kSpotPassesLimit, language,
                  {{"given", given},
                   {"peak", orNone(r.surfacePeakC)},
                   {"limit", orNone(r.surfaceLimitC)},
                   {"within", within},
                   {"deepest", orNone(r.deepestDepthMm)}});
    }
    case SolveStatus::CoolsTooSlowly: {
      // Names the quantity that given does not. For a given power of 500 W and a found pulse of 20
      // ms the sentence opens "with a power of 500 W and a pulse of 20 ms"; had the pulse been
      // given, the two phrases would change places.
      const std::string found = !q.powerW ? fill(kSpotPower, language, {{"power", orNone(r.powerW)}})
                                : r.pulseMs ? fill(kSpotPulse, language, {{"pulse", figure(*r.pulseMs)}})
                                            : fill(kSpotSpeed, language, {{"speed", orNone(r.speedMmS)}});
      // Without a cooling figure in the result, the start falls back to the threshold's
      // temperature and the rate to 0.
      return fill(kSpotCoolsTooSlowly, language,
                  {{"given", given},
                   {"found", found},
                   {"depth", figure(q.targetDepthMm)},
                   {"from", figure(r.coolingAtTarget ? r.coolingAtTarget->fromC : q.targetCelsius)},
                   {"rate", figure(r.coolingAtTarget ? r.coolingAtTarget->rateKs : 0.0)},
                   {"critical", orNone(q.criticalRateKs)}});
    }
    // solveRefusal sends none of the remaining statuses here; the empty text means no reason to
    // give.
    default:
      return {};
  }
}

// A numerical case's refusal ends with the estimated errors of the figures
// it gives, in the form of the solve's own line.
std::string refusalErrors(const solver::SolveRequest& q, const solver::SolveResult& r, Language language) {
  namespace x = solve;
  // Dereferenced without a test, so the caller must have checked r.numerical, as both calls in
  // solveRefusal do.
  const solver::NumericalStatement& n = *r.numerical;
  // Two significant digits, as these are estimates, against the six of figure.
  const auto e = [](double v) { return generalText(v, 2); };
  // With a pulse given the power density is the unknown, and the reverse. found and given hold the
  // two names in the run's language and are used as {what} below.
  const std::string found((q.pulseMs ? x::kPowerDensity : x::kPulse).of(language));
  const std::string given((q.pulseMs ? x::kPulse : x::kPowerDensity).of(language));
  std::string errors;
  // Each optional part ends in ", " so that any number of them can precede the solution's own
  // error. One estimate gives "; estimated error: 0.01 of the power density found, 0.002 of the
  // solution (tolerance 0.005)".
  if (n.foundError) errors += fill(x::kErrorFound, language, {{"found", e(*n.foundError)}, {"what", found}});
  if (r.status == solver::SolveStatus::CoolsTooSlowly) {
    if (n.coolingError) errors += fill(x::kErrorCooling, language, {{"cooling", e(*n.coolingError)}});
    // Asks for the depth as well as its error, the same test by which solveRefusal prints that
    // depth; an error is not listed for a figure the sentence lacks.
    if (r.deepestHardenedMm && n.deepestHardenedError) {
      errors += fill(x::kErrorDeepest, language, {{"deepest", e(*n.deepestHardenedError)}});
    }
    if (r.hardeningPulseMs && n.hardeningError) {
      // The figure that hardens the target is of the given kind, hence given as {what}: for a
      // given pulse the sentence offers another pulse.
      errors += fill(x::kErrorHardening, language, {{"hardening", e(*n.hardeningError)}, {"what", given}});
      // Kept inside this branch because "its" refers to the part just added; the partner figure is
      // of the found kind.
      if (n.hardeningMetError) errors += fill(x::kErrorIts, language, {{"error", e(*n.hardeningMetError)}, {"what", found}});
    }
  }
  if (r.status == solver::SolveStatus::SurfaceLimitExceeded) {
    // The figure at the limit is of the found kind: a given pulse is answered with the highest
    // power density within the limit.
    if (n.limitError) errors += fill(x::kErrorLimit, language, {{"limit", e(*n.limitError)}, {"what", found}});
    if (n.deepestError) errors += fill(x::kErrorReach, language, {{"deepest", e(*n.deepestError)}});
    if (n.shortestPulseError) {
      errors += fill(x::kErrorShortest, language, {{"shortest", e(*n.shortestPulseError)}});
      // Only a power density given gives the shortest pulse's power density.
      if (!q.pulseMs && n.shortestPowerDensityError) {
        // Follows kErrorShortest directly, since "its power density" means that of the shortest
        // pulse.
        errors += fill(x::kErrorIts, language,
                       {{"error", e(*n.shortestPowerDensityError)}, {"what", std::string(x::kPowerDensity.of(language))}});
      }
    }
  }
  // Added in every case. It has no trailing comma and so closes the list the parts above opened.
  errors += fill(x::kErrorSolution, language, {{"error", e(n.estimatedError)}, {"tolerance", e(n.tolerance)}});
  if (!n.converged) errors += x::kErrorNotMet.of(language);
  // The joined parts go in as an argument, not as a format, so their text is not searched for
  // placeholders again.
  return fill(x::kRefusalErrors, language, {{"errors", errors}});
}

}  // namespace

// A beam is sorted out first, then the status decides. An empty result means there is no sentence
// for the status, so a caller cannot take emptiness alone as proof of a solution.
std::string solveRefusal(const solver::SolveRequest& q, const solver::SolveResult& r, Language language) {
  using solver::SolveStatus;
  // A beam with another status, such as BadRequest or ThresholdNotBelowLimit, goes on to the
  // switch and gets the general sentences.
  if (q.base.beam && (r.status == SolveStatus::SteadyStateShort || r.status == SolveStatus::SurfaceLimitExceeded ||
                      r.status == SolveStatus::CoolsTooSlowly)) {
    return spotRefusal(q, r, language);
  }
  switch (r.status) {
    // Reached without a beam, as spotRefusal has taken the others; the steady state's sentences
    // all speak of a spot, so there is none to give.
    case SolveStatus::SteadyStateShort:
      return {};
    case SolveStatus::Solved:
      return {};
    case SolveStatus::BadRequest:
      // The two has_value results are equal when both or neither were given, which is the wrong
      // count. When they differ exactly one was given, so the refusal concerns the values.
      return std::string(q.pulseMs.has_value() == q.powerDensity.has_value()
                             ? kNotOneOfPulseAndPowerDensity.of(language)
                             : kNotPositive.of(language));
    case SolveStatus::PulseLongerThanPeriod:
      return fill(kPulseLongerThanPeriod, language,
                  {{"powerDensity", orNone(q.powerDensity)},
                   {"period", orNone(r.limitPulseMs)},
                   {"threshold", figure(q.targetCelsius)},
                   {"depth", figure(q.targetDepthMm)},
                   {"deepest", orNone(r.deepestDepthMm)}});
    case SolveStatus::ThresholdNotBelowLimit:
      return fill(kThresholdNotBelowLimit, language,
                  {{"threshold", figure(q.targetCelsius)}, {"limit", orNone(r.surfaceLimitC)}});
    case SolveStatus::SurfaceLimitExceeded: {
      // Which sentence applies follows from what was given, and with it the form of the way out: a
      // pulse gets a limiting power density, a power density gets a limiting pulse.
      std::string why =
          q.pulseMs ? fill(kPulsePassesLimit, language,
                           {{"pulse", figure(*q.pulseMs)},
                            {"peak", orNone(r.surfacePeakC)},
                            {"limit", orNone(r.surfaceLimitC)},
                            {"limitPowerDensity", orNone(r.limitPowerDensity)},
                            {"deepest", orNone(r.deepestDepthMm)},
                            {"shortestPulse", orNone(r.shortestPulseMs)},
                            {"depth", figure(q.targetDepthMm)}})
                    : fill(kPowerDensityPassesLimit, language,
                           {{"powerDensity", orNone(q.powerDensity)},
                            {"depth", figure(q.targetDepthMm)},
                            {"pulseFound", orNone(r.pulseMs)},
                            {"peak", orNone(r.surfacePeakC)},
                            {"limit", orNone(r.surfaceLimitC)},
                            {"limitPulse", orNone(r.limitPulseMs)},
                            {"deepest", orNone(r.deepestDepthMm)},
                            {"shortestPowerDensity", orNone(r.shortestPulsePowerDensity)},
                            {"shortestPulse", orNone(r.shortestPulseMs)}});
      // Comes right after the main sentence, which names the shortest pulse that "that pulse"
      // refers to. The comparison is strict: with a critical rate of 50 K/s, a cooling of 30 adds
      // the remark and one of exactly 50 does not.
      if (q.criticalRateKs && r.shortestPulseCoolingKs && *r.shortestPulseCoolingKs < *q.criticalRateKs) {
        why += fill(kShortestCoolsTooSlowly, language,
                    {{"depth", figure(q.targetDepthMm)},
                     {"rate", figure(*r.shortestPulseCoolingKs)},
                     {"critical", figure(*q.criticalRateKs)}});
      }
      // Last, so that the errors follow all the figures they belong to.
      if (r.numerical) why += refusalErrors(q, r, language);
      return why;
    }
    case SolveStatus::CoolsTooSlowly: {
      // Both operands are constants of one type, so x refers to the table itself and nothing is
      // copied.
      const CoolingTexts& x = q.pulseMs ? kPulseCoolsTooSlowly : kPowerDensityCoolsTooSlowly;
      const std::string depth = figure(q.targetDepthMm);
      // The same names serve both forms: for a given pulse {pulse} comes from the request and
      // {powerDensity} from the result, for a given power density the other way round.
      std::string why = fill(
          x.cools, language,
          {{"pulse", orNone(q.pulseMs ? q.pulseMs : r.pulseMs)},
           {"powerDensity", orNone(q.pulseMs ? r.powerDensity : q.powerDensity)},
           {"depth", depth},
           {"from", figure(r.coolingAtTarget ? r.coolingAtTarget->fromC : q.targetCelsius)},
           {"rate", figure(r.coolingAtTarget ? r.coolingAtTarget->rateKs : 0.0)},
           {"critical", orNone(q.criticalRateKs)}});
      // Passes the partner figure under both names; the chosen form uses one of them and fill
      // ignores the other.
      why += r.deepestHardenedMm ? fill(x.deepest, language,
                                        {{"deepest", figure(*r.deepestHardenedMm)},
                                         {"deepestPowerDensity", orNone(r.deepestHardenedPowerDensity)},
                                         {"deepestPulse", orNone(r.deepestHardenedPulseMs)}})
                                 : std::string(x.nothingHardens.of(language));
      // Independent of the part before: the deepest depth keeps the given figure, while this asks
      // whether another value of it would harden the target depth.
      why += r.hardeningPulseMs ? fill(x.hardening, language,
                                       {{"hardeningPulse", figure(*r.hardeningPulseMs)},
                                        {"hardeningPowerDensity", orNone(r.hardeningPowerDensity)},
                                        {"depth", depth}})
                                : fill(x.noneHardens, language, {{"depth", depth}});
      if (r.numerical) why += refusalErrors(q, r, language);
      return why;
    }
  }
  // Catches a status without a case above, which then gives an empty text instead of running off
  // the function's end.
  return {};
}

}  // namespace ph::texts
