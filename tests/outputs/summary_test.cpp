// The summary of a small hand-made run, as the user sees it on standard
// output, in both languages.
#include "outputs/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/number_text.h"
#include "outputs/figures_fixture.h"
#include "support/lines.h"

namespace ph {
namespace {

using support::endedLines;

TEST(Summary, EnglishLayoutOfAHandMadeRun) {
  RunFigures f = test::handMadeFigures();
  f.answers.melting = Melting{1450, true, 0.0125};
  f.warnings = {"the surface melts: the model ignores latent heat"};
  const std::string expected =
      "pulseheat 1.0 — case carbon steel: pulse 1 ms, power density 44781.7 W/cm², surface peak 2000 °C, ambient "
      "20 °C\n"
      "a = 4.28205e-06 m²/s, q0 = 4.47817e+08 W/m²\n"
      "\n"
      "j  depth, mm  Tmax, °C  t(Tmax), ms  max heating, K/s  max cooling, K/s  max gradient, K/m  t8/5, ms\n"
      "1          0    2000.0            1                 -                 -                  -       4.5\n"
      "2       0.05     900.3         1.25           2.5e+06         -1.75e+05            9.5e+06      2.25\n"
      "3        0.1     450.5          2.5             9e+05            -6e+04              3e+06         -\n"
      "\n"
      "Depth each threshold reaches:\n"
      "  Ac3 (850 °C):   0.068 mm\n"
      "  melt (2500 °C): not reached\n"
      "\n"
      "Critical cooling rate 600 K/s: exceeded down to 0.0625 mm\n"
      "Melting at 1450 °C: the surface melts down to 0.0125 mm\n"
      "\n"
      "Warnings:\n"
      "  the surface melts: the model ignores latent heat\n";
  EXPECT_EQ(summaryText(f, Language::kEnglish), expected);
}

TEST(Summary, RussianTextsInAlignedColumns) {
  RunFigures f = test::handMadeFigures();
  f.answers.criticalCooling->depthMm.reset();
  std::string text = summaryText(f, Language::kRussian);
  auto rows = endedLines(text);
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[3],
            "j  глубина, мм  Tmax, °C  t(Tmax), мс  нагрев макс, К/с  охлаждение макс, К/с  градиент макс, К/м  "
            "t8/5, мс");
  // Every row of the table ends in the same column, counted in characters.
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(displayWidth(rows[r]), displayWidth(rows[3])) << rows[r];
  EXPECT_EQ(rows[4].substr(rows[4].size() - 3), "4.5");
  EXPECT_NE(text.find("Глубина, до которой доходит порог:\n  Ac3 (850 °C):   0.068 мм\n  melt (2500 °C): не достигается\n"),
            std::string::npos);
  EXPECT_NE(text.find("Критическая скорость охлаждения 600 К/с: не превышена ни на какой глубине\n"), std::string::npos);
  EXPECT_NE(text.find("Плавление при 2500 °C: поверхность не плавится\n"), std::string::npos);
  EXPECT_EQ(text.find("Предупреждения"), std::string::npos);
}

TEST(Summary, ARunWithoutAnswersEndsAfterTheTable) {
  RunFigures f = test::handMadeFigures();
  f.answers = {};
  f.program.version.clear();
  auto rows = endedLines(summaryText(f, Language::kEnglish));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].rfind("pulseheat — case carbon steel:", 0), 0u);
  EXPECT_EQ(rows[6].substr(rows[6].size() - 3), "  -");  // no t8/5 at any point
}

}  // namespace
}  // namespace ph
