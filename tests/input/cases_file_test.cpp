// A sweep's table of cases: the CSV as spreadsheets write it (quotes, CR LF,
// a byte order mark, blank lines), and the one line every malformed file
// gets, naming the file and line.
#include "input/cases_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/case_input.h"

namespace ph {
namespace {

TEST(CasesFile, ReadsTheCellsAsSpreadsheetsWriteThem) {
  const CasesTable t = readCasesText(
      "\xEF\xBB\xBF material , pulse,threshold,depths\r\n"
      "c45,10,\"hard=850;soft=600\",\"0,0.1,0.25\"\r\n"
      "\r\n"
      "42crmo4, ,,\r\n"
      "\"c\"\"45\",\"1\n0\",x,\n",
      "grid.csv");
  EXPECT_EQ(t.name, "grid.csv");
  EXPECT_EQ(t.columns, (std::vector<std::string>{"material", "pulse", "threshold", "depths"}));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].line, 2);
  EXPECT_EQ(t.rows[0].cells, (std::vector<std::string>{"c45", "10", "hard=850;soft=600", "0,0.1,0.25"}));
  // The blank line is skipped, not a case; a blank cell gives nothing.
  EXPECT_EQ(t.rows[1].line, 4);
  EXPECT_EQ(t.rows[1].cells, (std::vector<std::string>{"42crmo4", "", "", ""}));
  // A quote doubled inside quotes, and a line end inside them: the row
  // starts on line 5 and the next would start on line 7.
  EXPECT_EQ(t.rows[2].line, 5);
  EXPECT_EQ(t.rows[2].cells, (std::vector<std::string>{"c\"45", "1\n0", "x", ""}));
}

TEST(CasesFile, AMalformedFileIsOneLineNamingTheFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "pulseheat: --cases: g.csv:1: no header; accepted: a first line of option names, as "
           "material,pulse,power-density"},
      {"material,frequency\nc45,1\n",
       "pulseheat: --cases: g.csv:1: column \"frequency\" names no option of a case; accepted: the long options "
       "without the dashes: case, material, density, heat-capacity, conductivity, pulse, power-density, "
       "surface-max, ambient, first-level, level-step, depth, points, error, boiling, threshold, spot, power, "
       "absorptivity, speed, offset, properties, latent-heat, solidus, liquidus, convection, emissivity, solver, "
       "pulses, period, thickness, depths, target-depth, "
       "target-threshold, surface-limit, min-time-above"},
      {"pulse,json\n1,x\n", nullptr},  // the run's own options are the sweep's
      {"pulse,pulse\n1,2\n", "pulseheat: --cases: g.csv:1: column \"pulse\" twice; accepted: each option once"},
      {"pulse,material\n1,c45\n2\n",
       "pulseheat: --cases: g.csv:3: 1 cell; accepted: one cell per column of the header (2), empty for none"},
      {"pulse\n\"1\n", "pulseheat: --cases: g.csv:2: a quote that is not closed; accepted: a quoted cell closed by "
                       "a quote"},
      {"pulse\n\n", "pulseheat: --cases: g.csv:3: no case below the header; accepted: at least one row"},
  };
  for (const auto& c : cases) {
    try {
      readCasesText(c.text, "g.csv");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const CaseError& e) {
      EXPECT_EQ(e.status(), ExitStatus::kUsage) << c.text;
      if (c.message) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.text;
      }
    }
  }
}

TEST(CasesFile, AFileThatCannotBeReadIsStatusOne) {
  try {
    readCasesFile("/nonexistent/grid.csv");
    ADD_FAILURE();
  } catch (const CaseError& e) {
    EXPECT_EQ(e.status(), ExitStatus::kFile);
    EXPECT_EQ(std::string(e.what()), "pulseheat: --cases: cannot open /nonexistent/grid.csv: No such file or directory");
  }
}

}  // namespace
}  // namespace ph
