// The text catalogue: a format takes its figures by name in either
// language's order, and every warning and every refusal of a solve says the
// same figures in English and in Russian.
#include "texts/catalogue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ph::texts {
namespace {

using answers::Warning;
using answers::WarningCode;

// The cases fix that a name may repeat, that an unused argument is ignored, and that an empty
// argument simply vanishes from the text. The Text form picks the sentence by language first and
// then fills it the same way.
TEST(Fill, NamesTakeTheirArgumentsInAnyOrderAndAsOftenAsTheyAppear) {
  EXPECT_EQ(fill("{b} and {a}, {b} again", {{"a", "1"}, {"b", "two"}}), "two and 1, two again");
  EXPECT_EQ(fill("no names", {{"a", "1"}}), "no names");
  EXPECT_EQ(fill("{a}", {{"a", ""}}), "");
  // An argument is never read as a format itself.
  EXPECT_EQ(fill("[{a}]", {{"a", "{b}"}}), "[{b}]");
  EXPECT_EQ(fill(Text{"{n} cells", "ячеек {n}"}, kRussian, {{"n", "9"}}), "ячеек 9");
}

// Both a name with no argument and a brace that is never closed must throw. In the second case the
// argument a is supplied, so it is the missing brace alone that is refused.
TEST(Fill, ANameWithoutItsArgumentIsAProgrammingError) {
  EXPECT_THROW(fill("{a} {b}", {{"a", "1"}}), std::logic_error);
  EXPECT_THROW(fill("{a", {{"a", "1"}}), std::logic_error);
}

// Each code with the figures its sentence gives, as answers::WarningCode
// documents them: a sentence in either language that drops one, or gives
// one the code does not have, fails here.
struct WarningFigures {
  WarningCode code;
  // True means the sentence must show that field of the Warning, false that it must not. The order
  // follows the Warning's own fields after its code, so a row here reads against the initializer
  // in the test below.
  bool subject, value, other, depth, otherSubject;
};

// The list is kept by hand, and the test visits only what stands in it: a new warning code needs
// its own row here to be checked.
const std::vector<WarningFigures>& everyWarning() {
  static const std::vector<WarningFigures> all = {
      {WarningCode::ThresholdNotReached, true, true, true, false, false},
      {WarningCode::ThresholdNotAboveAmbient, true, true, true, false, false},
      {WarningCode::SurfaceMelts, false, true, true, true, false},
      {WarningCode::BelowFirstLevel, false, true, true, true, false},
      {WarningCode::BelowThreshold, true, true, true, true, false},
      {WarningCode::NoPointPasses800, false, false, true, false, false},
      {WarningCode::SurfaceBoils, false, true, true, true, false},
      {WarningCode::OneDimensionalOff, false, true, true, false, false},
      {WarningCode::SurfaceSlowerThanCritical, false, true, true, true, false},
      {WarningCode::SurfaceTooBrieflyAbove, true, true, true, false, false},
      {WarningCode::ThresholdsOutOfOrder, true, true, true, false, true},
  };
  return all;
}

// A plain substring search, so test figures have to be chosen so that none is contained in another
// or in the fixed wording.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A Russian text writes its units in Cyrillic (К/с, мм, мс, Вт/см²); the
// Latin forms look the same in most fonts but read as foreign words to a
// search or a screen reader.
void expectRussianUnits(const std::string& ru) {
  // The second entry mixes a Latin K with a Cyrillic с, a slip the eye cannot catch. The lone
  // letters K and s are searched with a space on both sides, so that they match as units and not
  // as parts of a name.
  for (const char* latin : {"K/s", "K/с", " K ", "ms", "mm", "W/cm", " s "}) EXPECT_FALSE(has(ru, latin)) << latin;
}

TEST(Warnings, EachCodeGivesItsFiguresInBothLanguages) {
  for (const WarningFigures& f : everyWarning()) {
    // Each field gets a value that can be told from the others in the finished text: no number is
    // part of another, and the two subjects are made-up names. Finding one therefore shows which
    // field the sentence used.
    const Warning w{f.code, "Zq9", 111.5, 222.25, 3.125, "Yr8"};
    const std::string en = warningText(w, kEnglish);
    const std::string ru = warningText(w, kRussian);
    for (const std::string& text : {en, ru}) {
      SCOPED_TRACE(text);
      // Comparing with the flag checks both directions: a sentence that drops a figure fails, and
      // so does one that shows a figure its code does not have.
      EXPECT_EQ(has(text, "Zq9"), f.subject);
      EXPECT_EQ(has(text, "111.5"), f.value);
      EXPECT_EQ(has(text, "222.25"), f.other);
      EXPECT_EQ(has(text, "3.125"), f.depth);
      EXPECT_EQ(has(text, "Yr8"), f.otherSubject);
      EXPECT_FALSE(has(text, "{"));
    }
    // Identical texts would mean that one language is answered with the other's sentence.
    EXPECT_NE(en, ru);
    expectRussianUnits(ru);
  }
}

TEST(Warnings, FiguresHaveSixSignificantDigits) {
  // 1234.56789 is cut to six significant digits, 1234.57, while 798 stays without a decimal point
  // or trailing zeros.
  const Warning w{WarningCode::ThresholdNotReached, "Ac3", 798, 1234.56789, 0};
  EXPECT_EQ(warningText(w, kEnglish), "threshold Ac3 (798 °C) is not reached: the surface peaks at 1234.57 °C");
  EXPECT_EQ(warningText(w, kRussian), "порог Ac3 (798 °C) не достигается: максимум на поверхности 1234.57 °C");
}

// A result filled in by hand rather than solved, with distinct figures, so that a figure found in
// the text points to a single field. Only the pulse and the power density also occur in the
// requests below.
solver::SolveResult pastTheLimit() {
  solver::SolveResult r;
  r.status = solver::SolveStatus::SurfaceLimitExceeded;
  r.pulseMs = 17.5;
  r.powerDensity = 4321.5;
  r.surfacePeakC = 1666.25;
  r.surfaceLimitC = 1450;
  r.limitPowerDensity = 3210.5;
  r.limitPulseMs = 12.75;
  r.deepestDepthMm = 0.0625;
  r.shortestPulseMs = 33.5;
  r.shortestPulsePowerDensity = 2109.5;
  return r;
}

TEST(SolveRefusal, PastTheLimitGivesTheNearestFeasibleFiguresInBothLanguages) {
  solver::SolveRequest byPulse;
  byPulse.targetDepthMm = 0.875;
  byPulse.targetCelsius = 798;
  byPulse.pulseMs = 17.5;
  solver::SolveRequest byPowerDensity = byPulse;
  // A request gives either the pulse or the power density, so the copied pulse has to go before
  // the power density is set.
  byPowerDensity.pulseMs.reset();
  byPowerDensity.powerDensity = 4321.5;
  struct Expected {
    solver::SolveRequest request;
    std::vector<std::string> figures;
  };
  // The advice depends on what was given. For a fixed pulse the text must name the power density
  // at the limit, 3210.5; for a fixed power density it must name the pulse at the limit, 12.75,
  // and also the power density of the shortest pulse, 2109.5.
  const std::vector<Expected> cases = {
      {byPulse, {"17.5", "1666.25", "1450", "3210.5", "0.0625", "33.5", "0.875"}},
      {byPowerDensity, {"4321.5", "0.875", "17.5", "1666.25", "1450", "12.75", "0.0625", "2109.5", "33.5"}},
  };
  for (const Expected& c : cases) {
    for (const Language l : {kEnglish, kRussian}) {
      const std::string why = solveRefusal(c.request, pastTheLimit(), l);
      SCOPED_TRACE(why);
      for (const std::string& figure : c.figures) EXPECT_TRUE(has(why, figure)) << figure;
      EXPECT_FALSE(has(why, "{"));
      if (l == kRussian) expectRussianUnits(why);
    }
    EXPECT_NE(solveRefusal(c.request, pastTheLimit(), kEnglish),
              solveRefusal(c.request, pastTheLimit(), kRussian));
  }
}

TEST(SolveRefusal, EachStatusHasItsOwnReason) {
  solver::SolveRequest q;
  q.targetDepthMm = 0.3;
  q.targetCelsius = 1500;
  q.pulseMs = 2;
  solver::SolveResult r;
  // The target of 1500 °C lies above the limit of 1480 °C, which is the situation this status
  // describes.
  r.status = solver::SolveStatus::ThresholdNotBelowLimit;
  r.surfaceLimitC = 1480;
  EXPECT_EQ(solveRefusal(q, r, kEnglish),
            "the threshold 1500 °C is not below the surface limit 1480 °C: the surface would pass the limit "
            "before any depth reached the threshold");

  r = {};
  r.status = solver::SolveStatus::BadRequest;
  const std::string notPositive = solveRefusal(q, r, kEnglish);
  // The result stays the same bad request; only the request changes. The two texts can differ only
  // if solveRefusal looks at the request itself to tell a bad value from two quantities given at
  // once.
  q.powerDensity = 1e4;  // both given
  const std::string both = solveRefusal(q, r, kEnglish);
  EXPECT_NE(notPositive, both);
  EXPECT_TRUE(has(both, "exactly one"));

  // A train's power density too low for even a pulse of its whole period.
  solver::SolveRequest byPower = q;
  // By now q holds both quantities, so the pulse is dropped to leave a request by power density
  // alone.
  byPower.pulseMs.reset();
  byPower.powerDensity = 312.5;
  r = {};
  r.status = solver::SolveStatus::PulseLongerThanPeriod;
  // For this status the text must show the 100 ms carried in limitPulseMs.
  r.limitPulseMs = 100;
  r.deepestDepthMm = 0.0875;
  for (const Language l : {kEnglish, kRussian}) {
    const std::string why = solveRefusal(byPower, r, l);
    SCOPED_TRACE(why);
    for (const char* figure : {"312.5", "100", "1500", "0.3", "0.0875"}) EXPECT_TRUE(has(why, figure)) << figure;
    EXPECT_FALSE(has(why, "{"));
    if (l == kRussian) expectRussianUnits(why);
  }

  // A solved status gives an empty text even though r still holds the figures of the refusal
  // before it.
  r.status = solver::SolveStatus::Solved;
  EXPECT_EQ(solveRefusal(q, r, kRussian), "");
}

// The refusals of a solve the cooling forbids, from the solver itself: C45
// (300 K/s) brings Ac3 to 2 mm with a 1 s pulse, or to 3 mm at 700 W/cm²,
// and cools there too slowly; nothing within its melting limit hardens it.
Case carbonSteel() {
  // The diffusivity is 49.8 / (7850 · 480), about 1.32e-5 m²/s, so in 1 s heat spreads some 3.6
  // mm, the scale of the depths asked for below. Ac3 stands both as ac3 and in the list of
  // thresholds, and the requests aim at the same 798.
  Case c;
  c.builtIn = false;
  c.density = 7850;
  c.heatCapacity = 480;
  c.conductivity = 49.8;
  c.melting = 1450;
  c.ac3 = 798;
  c.thresholds = {{"Ac3", 798}};
  return c;
}

TEST(SolveRefusal, ACoolingTooSlowSaysTheRatesAndThatNothingHardensWithinTheLimit) {
  // The fourth and fifth values are the pulse in ms and the power density in W/cm², one of them
  // left empty; the seventh is the critical cooling rate in K/s.
  const solver::SolveRequest byPulse{carbonSteel(), 2.0, 798, 1000.0, std::nullopt, std::nullopt, 300, std::nullopt};
  const solver::SolveRequest byPowerDensity{carbonSteel(), 3.0, 798, std::nullopt, 700, std::nullopt, 300,
                                            std::nullopt};
  for (const solver::SolveRequest& q : {byPulse, byPowerDensity}) {
    const solver::SolveResult r = solver::solve(q);
    // This has to stop the test on failure, because the optional cooling and hardened depth are
    // dereferenced below and another status may leave them empty.
    ASSERT_EQ(r.status, solver::SolveStatus::CoolsTooSlowly);
    const std::string en = solveRefusal(q, r, kEnglish);
    const std::string ru = solveRefusal(q, r, kRussian);
    EXPECT_TRUE(has(en, "slower than the critical rate 300 K/s")) << en;
    // Expected numbers pass through figure(), so the check follows whatever the solver returned
    // instead of digits fixed here.
    EXPECT_TRUE(has(en, "hardens " + figure(q.targetDepthMm) + " mm within the surface limit")) << en;
    EXPECT_TRUE(has(en, figure(r.coolingAtTarget->rateKs) + " K/s")) << en;
    EXPECT_TRUE(has(ru, "медленнее критической 300 К/с")) << ru;
    EXPECT_TRUE(has(ru, figure(r.coolingAtTarget->rateKs) + " К/с")) << ru;
    EXPECT_TRUE(has(en, figure(*r.deepestHardenedMm) + " mm")) << en;
    EXPECT_TRUE(has(ru, figure(*r.deepestHardenedMm) + " мм")) << ru;
    expectRussianUnits(ru);
  }
}

// A numerical case's refusal is the exact one's with the estimated error
// of each figure it gives appended, in the solve's own form; a figure
// without an estimate goes unmentioned.
TEST(SolveRefusal, ANumericalRefusalEndsWithTheErrorsOfItsFigures) {
  const solver::SolveRequest byPulse{carbonSteel(), 2.0, 798, 1000.0, std::nullopt, std::nullopt, 300, std::nullopt};
  solver::SolveRequest byPowerDensity = byPulse;
  byPowerDensity.pulseMs.reset();
  byPowerDensity.powerDensity = 700;
  solver::SolveResult slow;
  slow.status = solver::SolveStatus::CoolsTooSlowly;
  slow.pulseMs = 1000;
  slow.powerDensity = 1234.5;
  slow.coolingAtTarget = answers::CoolingMeasure{798, 2, 149};
  slow.deepestHardenedMm = 0.75;
  slow.deepestHardenedPowerDensity = 1500;
  slow.hardeningPulseMs = 120.5;
  slow.hardeningPowerDensity = 3500;
  solver::SolveResult past = pastTheLimit();
  for (solver::SolveResult* r : {&slow, &past}) {
    // The copy is taken before the numerical statement is added, so the two refusals compared
    // below differ by that statement alone.
    const solver::SolveResult exact = *r;
    r->numerical = solver::NumericalStatement{1.2e-5, 6.5e-5, 1e-4, false};
    solver::NumericalStatement& n = *r->numerical;
    n.coolingError = 3.4e-4;
    n.deepestHardenedError = 2.5e-3;
    n.hardeningError = 1.5e-2;
    n.hardeningMetError = 1.7e-2;
    n.limitError = 4.5e-5;
    n.deepestError = 1.2e-4;
    n.shortestPulseError = 2.7e-4;
    n.shortestPowerDensityError = 2.2e-4;
    for (const solver::SolveRequest& q : {byPulse, byPowerDensity}) {
      for (const Language l : {kEnglish, kRussian}) {
        const std::string before = solveRefusal(q, exact, l), after = solveRefusal(q, *r, l);
        SCOPED_TRACE(after);
        // rfind from position 0 can match only at the very start, so this asks that the exact
        // refusal be an unchanged prefix; the rest is then the error statement.
        ASSERT_EQ(after.rfind(before, 0), 0u);
        const std::string tail = after.substr(before.size());
        EXPECT_EQ(tail.rfind(l == kEnglish ? "; estimated error: " : "; оценка погрешности: ", 0), 0u);
        // Six-digit general notation turns to an exponent below 1e-4: 1.2e-5 prints as 1.2e-05,
        // but 3.4e-4 as 0.00034.
        std::vector<std::string> figures = {"1.2e-05"};
        if (r == &slow) {
          figures.insert(figures.end(), {"0.00034", "0.0025", "0.015", "0.017"});
        } else {
          figures.insert(figures.end(), {"4.5e-05", "0.00012", "0.00027"});
          // The shortest pulse's power density is required in the refusal only when the request
          // gave a power density, so only then is its error required.
          if (!q.pulseMs) figures.emplace_back("0.00022");
        }
        figures.insert(figures.end(), {"6.5e-05", "0.0001"});
        // Each search starts after the previous match, which fixes the order of the errors. It
        // also keeps 0.0001 from being found inside the earlier 0.00012.
        std::size_t at = 0;
        for (const std::string& f : figures) {
          const std::size_t found = tail.find(f, at);
          ASSERT_NE(found, std::string::npos) << f;
          at = found + f.size();
        }
        EXPECT_TRUE(has(tail, l == kEnglish ? "the tolerance not met" : "допуск не достигнут"));
        EXPECT_FALSE(has(tail, "{"));
        if (l == kRussian) expectRussianUnits(after);
      }
    }
  }
}

TEST(SolveRefusal, PastTheLimitTheShortestPulsesCoolingIsToldOnlyWhenTooSlow) {
  // The same steel and depth as in the cooling test, but with 300 ms instead of 1000: the shorter
  // pulse needs a surface hotter than the limit.
  const solver::SolveRequest slow{carbonSteel(), 2.0, 798, 300.0, std::nullopt, std::nullopt, 300, std::nullopt};
  const solver::SolveResult r = solver::solve(slow);
  ASSERT_EQ(r.status, solver::SolveStatus::SurfaceLimitExceeded);
  EXPECT_TRUE(has(solveRefusal(slow, r, kEnglish), "so no pulse hardens it within the limit"));
  EXPECT_TRUE(has(solveRefusal(slow, r, kRussian), "не закаляет ни один импульс"));
  solver::SolveRequest fast = slow;
  // Only the critical rate changes, from 300 to 1 K/s, so the heating and the status stay the same
  // while the cooling becomes fast enough, and the remark on hardening must go.
  fast.criticalRateKs = 1;
  const solver::SolveResult f = solver::solve(fast);
  ASSERT_EQ(f.status, solver::SolveStatus::SurfaceLimitExceeded);
  EXPECT_FALSE(has(solveRefusal(fast, f, kEnglish), "hardens"));
}

}  // namespace
}  // namespace ph::texts
