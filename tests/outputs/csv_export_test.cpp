// The CSV as another program reads it: the header, one row per point or
// cell, empty fields for what does not exist, '.' as decimal mark under a
// locale that writes ',' and LF line ends.
#include "outputs/csv_export.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/figures_fixture.h"
#include "support/lines.h"

namespace ph {
namespace {

using support::endedLines;

// Splits a row of unquoted fields (the figures' rows; names are checked apart).
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  // std::getline yields nothing after a final comma, so "a,b," gives just a and b above. Without
  // this line a row whose last column is empty would come out one field short.
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

// std::from_chars ignores the locale, so '.' is the decimal mark here even under CommaLocale. The
// text must be consumed to its end: "1,5" stops at the comma and fails the expectation, and so
// does an empty field.
double number(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc{} && end == text.data() + text.size()) << "not a number: " << text;
  return value;
}

// The tests index columns by position in this list. 4 to 12 are three groups of value, time and
// temperature; then each threshold of the fixture has a block of four, Ac3 at 13 to 16 and melt at
// 17 to 20, which puts t8_5_ms at 21. Another threshold in the fixture would shift what follows.
const std::vector<std::string> kRunHeader{
    "j", "depth_mm", "max_temperature_C", "time_of_max_ms",
    "max_heating_rate_K_s", "max_heating_rate_time_ms", "max_heating_rate_temperature_C",
    "max_cooling_rate_K_s", "max_cooling_rate_time_ms", "max_cooling_rate_temperature_C",
    "steepest_gradient_K_m", "steepest_gradient_time_ms", "steepest_gradient_temperature_C",
    "Ac3_heating_time_ms", "Ac3_cooling_time_ms", "Ac3_time_above_ms", "Ac3_cooling_rate_K_s",
    "melt_heating_time_ms", "melt_cooling_time_ms", "melt_time_above_ms", "melt_cooling_rate_K_s",
    "t8_5_ms", "cooling_from_C", "mean_cooling_rate_K_s", "crosses_levels", "in_report"};

TEST(RunCsv, OneRowPerPointUnderTheHeaderWithEmptyFieldsForWhatDoesNotExist) {
  std::string text = runCsvText(test::handMadeFigures());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  auto rows = endedLines(text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("j,depth_mm,max_temperature_C,time_of_max_ms,", 0), 0u);
  EXPECT_EQ(fields(rows[0]), kRunHeader);
  // Asserted, because the fixed indices below would read past the end of a short row.
  for (std::size_t r = 1; r < rows.size(); ++r) ASSERT_EQ(fields(rows[r]).size(), kRunHeader.size()) << rows[r];

  auto surface = fields(rows[1]);
  EXPECT_EQ(surface[0], "1");
  EXPECT_EQ(number(surface[2]), 2000.0);
  for (int k = 4; k <= 12; ++k) EXPECT_EQ(surface[k], "") << kRunHeader[k];
  EXPECT_EQ(number(surface[16]), -8.5e4);
  // The fixture gives melt no per-point entries; its columns still stand, empty.
  EXPECT_EQ(surface[17], "");
  EXPECT_EQ(number(surface[21]), 4.5);

  auto middle = fields(rows[2]);
  EXPECT_EQ(number(middle[1]), 0.05);
  EXPECT_EQ(number(middle[2]), 0.1 + 0.2 + 900);  // full precision
  EXPECT_EQ(number(middle[7]), -1.75e5);
  EXPECT_EQ(number(middle[10]), 9.5e6);
  EXPECT_EQ(number(middle[15]), 0.7);

  auto deep = fields(rows[3]);
  EXPECT_EQ(deep[13], "");
  EXPECT_EQ(deep[21], "");
}

// A numeric punctuation that writes "1.234,5", as a German or Russian locale
// does, for the streams that honour the global locale.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Group sizes are character values, not digits: "\3" is one char of value 3, and the last size
  // repeats, so 1234567 becomes 1.234.567.
  std::string do_grouping() const override { return "\3"; }
};

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a null name setlocale just reports the current locale. A later call may overwrite the
    // text it returns, so it is copied first.
    savedC_ = std::setlocale(LC_ALL, nullptr);
    saved_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // A real comma locale as well, for printf and strtod, where one is installed.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "ru_RU.utf8"}) {
      // For a locale that is not installed setlocale returns null and changes nothing. With none
      // of them there, the test still covers the C++ streams.
      if (std::setlocale(LC_ALL, name)) break;
    }
  }
  void TearDown() override {
    // Setting a named global locale also sets the C locale, so the C locale is put back last; in
    // the other order this call could overwrite it.
    std::locale::global(saved_);
    std::setlocale(LC_ALL, savedC_.c_str());
  }

 private:
  std::string savedC_;
  std::locale saved_;
};

TEST_F(CommaLocale, NumbersKeepThePointAsDecimalMark) {
  // A stream takes the global locale when it is constructed. Without this probe the test could
  // pass with no comma locale in force.
  std::ostringstream probe;
  probe << 1234.5;
  ASSERT_EQ(probe.str(), "1.234,5") << "the comma locale did not take";
  RunFigures f = test::handMadeFigures();
  // 1234.5 needs both marks: under the global punctuation it would be written 1.234,5, which also
  // splits into two fields, hence the size checks before the values.
  f.points[1].depthMm = 1234.5;
  auto rows = endedLines(runCsvText(f));
  ASSERT_EQ(fields(rows[0]).size(), kRunHeader.size());
  auto middle = fields(rows[2]);
  ASSERT_EQ(middle.size(), kRunHeader.size());
  EXPECT_EQ(middle[1], "1234.5");
  EXPECT_EQ(middle[5], "0.4");

  auto cells = endedLines(windowCsvText(test::handMadeWindow()));
  EXPECT_EQ(fields(cells[1])[0], "0.5");
}

TEST(RunCsv, AThresholdNameThatNeedsQuotingIsQuoted) {
  RunFigures f = test::handMadeFigures();
  f.answers.thresholds.resize(1);
  f.answers.thresholds[0].name = "A \"c\",3";
  auto rows = endedLines(runCsvText(f));
  // The raw line is searched because fields() would split at the comma inside the quotes. Name and
  // suffix form one quoted field, with each inner quote doubled.
  EXPECT_NE(rows[0].find(",\"A \"\"c\"\",3_heating_time_ms\",\"A \"\"c\"\",3_cooling_time_ms\","),
            std::string::npos)
      << rows[0];
}

TEST(WindowCsv, OneRowPerCellInLongFormat) {
  WindowFigures w = test::handMadeWindow();
  std::string text = windowCsvText(w);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  auto rows = endedLines(text);
  ASSERT_EQ(rows.size(), 1 + w.cells.size());
  EXPECT_EQ(rows[0],
            "pulse_ms,power_density_W_cm2,surface_peak_C,melts,melting_margin_K,Ac1_depth_mm,Ac3_depth_mm,"
            "hardened_depth_mm,hardening,Ac3_depth_cooling_from_C,Ac3_depth_mean_cooling_rate_K_s,t8_5_ms");
  const auto optional = [](const std::string& field, const std::optional<double>& want) {
    if (want) {
      EXPECT_EQ(number(field), *want);
    } else {
      EXPECT_EQ(field, "");
    }
  };
  for (std::size_t i = 0; i < w.cells.size(); ++i) {
    const WindowCellFigures& cell = w.cells[i];
    auto f = fields(rows[i + 1]);
    ASSERT_EQ(f.size(), 12u) << rows[i + 1];
    EXPECT_EQ(number(f[0]), cell.pulseMs);
    EXPECT_EQ(number(f[1]), cell.powerDensityWcm2);
    EXPECT_EQ(number(f[2]), cell.surfacePeakC);
    EXPECT_EQ(f[3], cell.melts ? "1" : "0");
    optional(f[4], cell.meltingMarginK);
    for (std::size_t k = 0; k < 2; ++k) optional(f[5 + k], cell.depthReachedMm[k]);
    optional(f[7], cell.hardenedDepthMm);
    EXPECT_EQ(f[8], cell.hardenedDepthMm ? "threshold_depth" : "threshold_not_reached");
    const auto& c = cell.coolingAtThresholdDepth;
    optional(f[9], c ? std::optional(c->fromC) : std::nullopt);
    optional(f[10], c ? std::optional(c->rateKs) : std::nullopt);
    optional(f[11], cell.t85Ms);
  }
  // The fixture has both a melting and a sound cell, and a cell below Ac1.
  EXPECT_EQ(fields(rows[1]), (std::vector<std::string>{"0.5", "10000", fields(rows[1])[2], "0", fields(rows[1])[4],
                                                       "", "", "", "threshold_not_reached", "", "", ""}));
  // Row 3 is the cell of 0.5 ms and 9e4 W/cm², since the fixture varies the power density fastest.
  EXPECT_EQ(fields(rows[3])[3], "1");
}

}  // namespace
}  // namespace ph
