// The summary of a small hand-made run, as the user sees it on standard
// output, in both languages.
#include "outputs/summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "outputs/figures_fixture.h"
#include "outputs/window_figures.h"
#include "support/lines.h"

namespace ph {
namespace {

using support::endedLines;

// The whole text is compared as one string, so a change to a column width, a blank line or a
// wording fails here. Adjacent literals join without a break, and only \n ends a printed line,
// which is why one table row spans two literals.
TEST(Summary, EnglishLayoutOfAHandMadeRun) {
  RunFigures f = test::handMadeFigures();
  // Replaces the fixture's melting answer only. The melt threshold at 2500 °C is separate data, so
  // the text shows it as not reached and still reports melting at 1450 °C.
  f.answers.melting = Melting{1450, true, 0.0125};
  f.warnings = {"the surface melts: the model ignores latent heat"};
  const std::string expected =
      "pulseheat 1.0 — case carbon steel: pulse 1 ms, power density 44781.7 W/cm², surface peak 2000 °C, ambient "
      "20 °C\n"
      "a = 4.28205e-06 m²/s, q0 = 4.47817e+08 W/m²\n"
      "\n"
      "j  depth, mm  Tmax, °C  t(Tmax), ms  max heating, K/s  max cooling, K/s  max gradient, K/m  t8/5, ms  "
      "cooling to 500 °C, K/s\n"
      "1          0    2000.0            1                 -                 -                  -       4.5  "
      "             6.667e+04\n"
      "2       0.05     900.3         1.25           2.5e+06         -1.75e+05            9.5e+06      2.25  "
      "             1.333e+05\n"
      "3        0.1     450.5          2.5             9e+05            -6e+04              3e+06         -  "
      "                     -\n"
      "\n"
      "Depth each threshold reaches:\n"
      "  Ac3 (850 °C):   0.068 mm\n"
      "  melt (2500 °C): not reached\n"
      "\n"
      "Hardening by Ac3 (850 °C), cooling at least 600 K/s (the mean rate from min(800 °C, peak) to 500 °C):\n"
      "  hardened depth 0.0625 mm: below it the cooling is slower than 600 K/s (Ac3 reaches 0.068 mm, cooling there "
      "at 500 K/s)\n"
      "Melting at 1450 °C: the surface melts down to 0.0125 mm\n"
      "\n"
      "Warnings:\n"
      "  the surface melts: the model ignores latent heat\n";
  EXPECT_EQ(summaryText(f, Language::kEnglish), expected);
}

TEST(Summary, RussianTextsInAlignedColumns) {
  RunFigures f = test::handMadeFigures();
  // With no hardened depth the sentence falls back on the surface's cooling: 800 to 500 °C in 1000
  // ms is 300 K/s, slower than the critical 600 K/s, hence "no hardening".
  f.answers.hardening->hardenedDepthMm.reset();
  f.answers.hardening->atSurface = CoolingFigures{800, 1000, 300};
  // Adds the clause about the least time above Ac3, which the English text lacks because the
  // fixture leaves this unset.
  f.answers.hardening->minTimeAboveMs = 2.5;
  std::string text = summaryText(f, Language::kRussian);
  auto rows = endedLines(text);
  // Stops the test before rows 3 to 6 are indexed: the column heading and the three depths.
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[3],
            "j  глубина, мм  Tmax, °C  t(Tmax), мс  нагрев макс, К/с  охлаждение макс, К/с  градиент макс, К/м  "
            "t8/5, мс  охлаждение до 500 °C, К/с");
  // Every row of the table ends in the same column, counted in characters.
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(displayWidth(rows[r]), displayWidth(rows[3])) << rows[r];
  // Cutting by bytes works here because the nine characters are ASCII. The value is the table's
  // own, 300 K over 4.5 ms, and the 300 K/s set on the hardening answer must not alter it.
  EXPECT_EQ(rows[4].substr(rows[4].size() - 9), "6.667e+04");
  // One search across three lines also fixes their order and the padding that aligns the values
  // after the longer melt label.
  EXPECT_NE(text.find("Глубина, до которой доходит порог:\n  Ac3 (850 °C):   0.068 мм\n  melt (2500 °C): не достигается\n"),
            std::string::npos);
  EXPECT_NE(text.find("Закалка по порогу Ac3 (850 °C), охлаждение не медленнее 600 К/с (средняя скорость от "
                      "min(800 °C, максимума) до 500 °C), не меньше 2.5 мс выше Ac3:\n"
                      "  закалки нет: поверхность охлаждается со скоростью 300 К/с, медленнее 600 К/с\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Плавление при 2500 °C: поверхность не плавится\n"), std::string::npos);
  // Without warnings even the heading is left out.
  EXPECT_EQ(text.find("Предупреждения"), std::string::npos);
}

TEST(Summary, ARunWithoutAnswersEndsAfterTheTable) {
  RunFigures f = test::handMadeFigures();
  f.answers = {};
  // An empty version must leave a single space between the program's name and the dash.
  f.program.version.clear();
  auto rows = endedLines(summaryText(f, Language::kEnglish));
  // Title, constants, a blank line, the column heading and three depths make seven.
  ASSERT_EQ(rows.size(), 7u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(rows[0].rfind("pulseheat — case carbon steel:", 0), 0u);
  EXPECT_EQ(rows[6].substr(rows[6].size() - 3), "  -");  // no t8/5 at any point
}


// The window's line names what its depth is: the hardened depth where a
// cooling rate or a least time above judges the cells, the depth the
// threshold reaches, after its own name, where nothing else does (an
// aluminium "soften" hardens nothing).
TEST(Summary, TheWindowsLineNamesItsDepthAfterTheCriterion) {
  WindowFigures w;
  w.pulsesMs = {1, 10};
  w.powerDensitiesWcm2 = {1e3, 1e4};
  w.thresholds = {{"soften", 300}};
  w.targetCelsius = 300;
  w.surfaceLimitC = 582;
  w.tally.cells = 4;
  w.tally.melting = 1;
  const struct {
    // An empty rate and time select the "reaches" wording, and either one set selects the
    // hardening wording. An empty deepest selects the "no cell" sentence.
    std::optional<double> rate, timeAbove, deepest;
    Language language;
    const char* tail;
  } rows[] = {
      {{}, {}, 1.5, Language::kEnglish,
       "; the deepest depth soften 300 °C reaches without melting: 1.5 mm at 10 ms and 1000 W/cm².\n"},
      {{}, {}, {}, Language::kEnglish, "; no cell reaches soften 300 °C without melting.\n"},
      {{}, {}, 1.5, Language::kRussian,
       "; наибольшая глубина, до которой доходит soften 300 °C без плавления: 1.5 мм при 10 мс и 1000 Вт/см².\n"},
      {{}, {}, {}, Language::kRussian, "; ни в одной ячейке soften 300 °C не достигается без плавления.\n"},
      {300.0, {}, 1.5, Language::kEnglish,
       "; the deepest hardened depth without melting (soften 300 °C, cooling at least 300 K/s): 1.5 mm at 10 ms "
       "and 1000 W/cm².\n"},
      {{}, 2.0, {}, Language::kEnglish, "; no cell hardens without melting (soften 300 °C, at least 2 ms above it).\n"},
      {300.0, {}, {}, Language::kRussian,
       "; ни одна ячейка не даёт закалки без плавления (soften 300 °C, охлаждение не медленнее 300 К/с).\n"},
  };
  for (const auto& row : rows) {
    // The same figures serve every row, so each optional is assigned even when empty; otherwise
    // the 300 K/s of one row would carry into the next.
    w.criticalRateKs = row.rate;
    w.minTimeAboveMs = row.timeAbove;
    w.tally.deepestMm = row.deepest;
    w.tally.deepestPulseMs = 10;
    w.tally.deepestPowerDensityWcm2 = 1e3;
    const std::string line = windowSummaryText(w, "al6061", row.language);
    const std::string tail = row.tail;
    // The sizes are unsigned, so a line shorter than its tail would wrap the subtraction below and
    // make substr throw.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // Searches the whole line, not just the tail. The stems cover "hardened" and "hardens" as well
    // as the Russian case endings.
    EXPECT_EQ(line.find("harden") != std::string::npos || line.find("закалк") != std::string::npos,
              row.rate || row.timeAbove)
        << line;
  }
}

}  // namespace
}  // namespace ph
