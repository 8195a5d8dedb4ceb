// The library's entry point on its own: no data.inp, no clock, no terminal.
// The built-in case's report is the recorded interactive Compute's, byte
// for byte, in either language; a run without a report path writes no file
// and returns the same figures; each job fills its own part of the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run/run.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& name) {
  std::ifstream in(fs::path(PULSEHEAT_SOURCE_DIR) / "tests/golden/data" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RunEntry : public support::FolderTest {};

TEST_F(RunEntry, TheBuiltInCaseWritesTheRecordedReportInEitherLanguage) {
  for (const auto& [language, recorded] :
       {std::pair{kEnglish, "en_compute.data.out"}, std::pair{kRussian, "ru_compute.data.out"}}) {
    const RunOutput out = run(CaseJob{Case{}}, {language, Date{1996, 3, 5}, dir_ / "report.out"});
    EXPECT_EQ(readFile("report.out"), golden(recorded)) << language;
    ASSERT_TRUE(out.figures);
    EXPECT_EQ(out.figures->points.size(), 16u);
    EXPECT_FALSE(out.solution);
    EXPECT_FALSE(out.window);
  }
}

TEST_F(RunEntry, WithoutAReportPathNothingIsWrittenAndTheFiguresAreTheSame) {
  Case c;
  c.material = "c45";
  c.pulseMs = 5;
  c.surfaceMax = 1300;
  c.builtIn = false;
  const RunOutput withReport = run(CaseJob{c}, {kEnglish, Date{2030, 1, 2}, dir_ / "data.out"});
  fs::remove(dir_ / "data.out");
  const RunOutput without = run(CaseJob{c}, {kEnglish, Date{2030, 1, 2}, std::nullopt});
  EXPECT_TRUE(fs::is_empty(dir_));
  ASSERT_TRUE(withReport.figures && without.figures);
  ASSERT_EQ(withReport.figures->points.size(), without.figures->points.size());
  for (std::size_t k = 0; k < without.figures->points.size(); ++k) {
    EXPECT_EQ(withReport.figures->points[k].maxTemperatureC, without.figures->points[k].maxTemperatureC);
  }
}

TEST_F(RunEntry, ASolveAndAWindowFillTheirOwnParts) {
  Case base;
  base.material = "42crmo4";
  base.melting = 1416;
  base.thresholds = {{"Ac3", 790}};
  base.builtIn = false;
  solver::SolveRequest q;
  q.base = base;
  q.targetDepthMm = 0.3;
  q.targetCelsius = 790;
  q.pulseMs = 20;
  q.surfaceLimitC = 5000;
  const RunOutput solved = run(SolveJob{q}, {});
  ASSERT_TRUE(solved.solution);
  EXPECT_EQ(solved.solution->status, solver::SolveStatus::Solved);
  EXPECT_FALSE(solved.figures);

  solver::WindowRequest w;
  w.base = base;
  w.pulseMinMs = 1;
  w.pulseMaxMs = 10;
  w.pulseCount = 2;
  w.powerDensityMin = 1e4;
  w.powerDensityMax = 1e5;
  w.powerDensityCount = 3;
  w.targetCelsius = 790;
  w.threads = 1;
  const RunOutput window = run(WindowJob{w, "Ac3"}, {});
  ASSERT_TRUE(window.window);
  EXPECT_EQ(window.window->cells.size(), 6u);
  EXPECT_EQ(window.window->thresholds.at(window.window->hardening).name, "Ac3");
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace ph
