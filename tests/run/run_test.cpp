// The library's entry point on its own: no data.inp, no clock, no terminal.
// The built-in case's report is the recorded interactive Compute's, byte
// for byte, in either language; a run without a report path writes no file
// and returns the same figures; each job fills its own part of the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run.h"
#include "support/files.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class RunEntry : public support::FolderTest {};

TEST_F(RunEntry, TheBuiltInCaseWritesTheRecordedReportInEitherLanguage) {
  for (const auto& [language, recorded] :
       {std::pair{kEnglish, "en_compute.data.out"}, std::pair{kRussian, "ru_compute.data.out"}}) {
    const RunOutput out = run(CaseJob{Case{}}, {language, Date{1996, 3, 5}, dir_ / "report.out"});
    EXPECT_EQ(readFile("report.out"), support::recorded(recorded)) << language;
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

// A real material's case goes through the numerical solver: its figures
// agree with the exact ones where the properties are constant, a surface
// maximum is met by the flux found, and latent heat gives the mushy depth.
TEST_F(RunEntry, ANumericalCaseFillsTheSameRecord) {
  Case c;
  c.material = "c45";
  c.pulseMs = 5;
  c.powerDensity = 15000;
  c.thresholds = {{"Ac1", 725}, {"Ac3", 798}};
  c.ac3 = 798;
  c.criticalCoolingRate = 300;
  c.builtIn = false;
  Case n = c;
  n.solver = SolverChoice::Numerical;
  const RunOutput exact = run(CaseJob{c}, {kEnglish, Date{2030, 1, 2}, std::nullopt});
  const RunOutput numerical = run(CaseJob{n}, {kEnglish, Date{2030, 1, 2}, std::nullopt});
  ASSERT_TRUE(exact.figures && numerical.figures);
  EXPECT_FALSE(exact.figures->numerical);
  ASSERT_TRUE(numerical.figures->numerical);
  EXPECT_TRUE(numerical.figures->numerical->converged);
  const auto& e = *exact.figures;
  const auto& f = *numerical.figures;
  ASSERT_EQ(f.points.size(), e.points.size());
  const double rise = e.points.front().maxTemperatureC - c.ambient;
  for (std::size_t k = 0; k < f.points.size(); ++k) {
    EXPECT_NEAR(f.points[k].maxTemperatureC, e.points[k].maxTemperatureC, 2e-4 * rise) << k;
    ASSERT_EQ(f.points[k].crossings.size(), e.points[k].crossings.size()) << k;
  }
  ASSERT_EQ(f.answers.thresholds.size(), e.answers.thresholds.size());
  for (std::size_t k = 0; k < f.answers.thresholds.size(); ++k) {
    ASSERT_TRUE(f.answers.thresholds[k].depthReachedMm && e.answers.thresholds[k].depthReachedMm);
    EXPECT_NEAR(*f.answers.thresholds[k].depthReachedMm, *e.answers.thresholds[k].depthReachedMm,
                1e-3 * *e.answers.thresholds[k].depthReachedMm);
  }
  ASSERT_TRUE(f.answers.hardening && e.answers.hardening);
  EXPECT_EQ(f.answers.hardening->verdict, e.answers.hardening->verdict);

  // The preset's tables under a surface maximum: the flux found meets it.
  Case t = c;
  t.powerDensity.reset();
  t.surfaceMax = 1200;
  t.real.presetTables = true;
  t.real.conductivity = physics::PropertyTable::fromPoints({{20, 53.3}, {800, 27.3}});
  t.real.heatCapacity = physics::PropertyTable::fromPoints({{20, 440}, {700, 760}, {735, 5000}, {760, 900}, {900, 650}});
  const RunOutput tables = run(CaseJob{t}, {kEnglish, Date{2030, 1, 2}, std::nullopt});
  ASSERT_TRUE(tables.figures && tables.figures->numerical);
  EXPECT_NEAR(tables.figures->numerical->surfacePeakC, 1200, 1e-4);
  EXPECT_NEAR(tables.figures->points.front().maxTemperatureC, 1200, 1e-3);

  // Latent heat: the melt's two depths, the mushy one the deeper.
  Case m = c;
  m.powerDensity = 25000;
  m.real.latent = physics::LatentHeat{1450, 1500, 2.7e5};
  const RunOutput melt = run(CaseJob{m}, {kEnglish, Date{2030, 1, 2}, std::nullopt});
  ASSERT_TRUE(melt.figures && melt.figures->answers.melting);
  const Melting& mm = *melt.figures->answers.melting;
  EXPECT_TRUE(mm.latentHeat && mm.melts);
  ASSERT_TRUE(mm.meltedDepthMm && mm.mushyDepthMm);
  EXPECT_GT(*mm.mushyDepthMm, *mm.meltedDepthMm);
  EXPECT_GT(*mm.meltedDepthMm, 0);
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
