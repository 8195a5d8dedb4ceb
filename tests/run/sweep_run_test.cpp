// A sweep: each row answered as the same case given alone on the command
// line, in the file's order whatever the threads, a refused row saying why
// while the others are written, and the status after them.
#include "run/sweep_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/csv_export.h"
#include "outputs/json_export.h"
#include "run/batch_run.h"
#include "run/run.h"
#include "run/solve_run.h"
#include "support/command_line.h"
#include "support/folder_test.h"

namespace ph {
namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> f;
  std::string cell;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      f.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  f.push_back(cell);
  return f;
}

class SweepRun : public support::FolderTest {
 protected:
  CommandLine parse(std::vector<std::string> args) {
    const CommandLine c = support::parseWords(std::move(args));
    if (const PrintAndExit* end = support::endOf(c)) ADD_FAILURE() << end->text;
    return c;
  }
  std::string grid(const std::string& text) { return writeFile("grid.csv", text).string(); }
};

TEST_F(SweepRun, EachRowIsTheSingleRunOfItsCaseInTheFilesOrderOnAnyThreads) {
  const std::string file = grid(
      "material,pulse,power-density,threshold\n"
      "c45,10,5000,\n"
      "42crmo4,100,4000,hard=850;soft=600\n"
      "c45,0,100,\n"
      "c45,1,100,warm=21\n"
      "x5crni18-10,3,20000,\n"
      "al6061,20,2e5,soften=300\n");
  const CommandLine c = parse({"--cases", file, "--threshold", "hard=800", "--depths", "0,0.1,0.4"});
  const SweepMode& m = std::get<SweepMode>(c.mode);
  const SweepFigures one = sweepFigures(m, kEnglish, 1);
  const SweepFigures many = sweepFigures(m, kEnglish, 5);
  EXPECT_EQ(sweepCsvText(one), sweepCsvText(many));
  EXPECT_EQ(sweepJsonText(one), sweepJsonText(many));
  ASSERT_EQ(one.rows.size(), 6u);
  EXPECT_EQ(one.refused(), 2u);

  // The answered rows as the same case given alone.
  const std::vector<std::vector<std::string>> alone = {
      {"--material", "c45", "--pulse", "10", "--power-density", "5000"},
      {"--material", "42crmo4", "--pulse", "100", "--power-density", "4000", "--threshold", "hard=850", "--threshold",
       "soft=600"},
      {},
      {"--material", "c45", "--pulse", "1", "--power-density", "100", "--threshold", "warm=21"},
      {"--material", "x5crni18-10", "--pulse", "3", "--power-density", "20000"},
  };
  for (std::size_t i = 0; i < alone.size(); ++i) {
    if (alone[i].empty()) continue;
    SCOPED_TRACE(i);
    const SweepRowFigures& row = one.rows[i];
    ASSERT_FALSE(row.refusal) << *row.refusal;
    ASSERT_TRUE(row.figures);
    std::vector<std::string> args = {"--batch", "--no-report", "--threshold", "hard=800", "--depths", "0,0.1,0.4"};
    args.insert(args.end(), alone[i].begin(), alone[i].end());
    if (i == 3) {
      // Alone, a surface below the first level is refused; the sweep
      // answers it at the depths as the same case with its ladder lowered
      // under the surface would be, the ladder's crossings aside.
      EXPECT_EQ(exitCode(support::endOf(support::parseWords(args))->status), 64);
      args.insert(args.end(), {"--first-level", "21"});
    }
    const CommandLine single = parse(args);
    RunSettings settings;
    const RunFigures want = *run(caseJob(single.options, single.options.theCase), settings).figures;
    if (i == 3) {
      ASSERT_EQ(row.figures->points.size(), want.points.size());
      for (std::size_t k = 0; k < want.points.size(); ++k) {
        EXPECT_EQ(row.figures->points[k].maxTemperatureC, want.points[k].maxTemperatureC);
        EXPECT_TRUE(row.figures->points[k].crossings.empty());
      }
      const auto warm = [](const RunFigures& f) {
        return std::find_if(f.answers.thresholds.begin(), f.answers.thresholds.end(),
                            [](const ThresholdFigures& t) { return t.name == "warm"; })
            ->depthReachedMm;
      };
      ASSERT_TRUE(warm(*row.figures));
      EXPECT_EQ(warm(*row.figures), warm(want));
      continue;
    }
    EXPECT_EQ(runCsvText(*row.figures), runCsvText(want));
    EXPECT_EQ(runJsonText(*row.figures), runJsonText(want));
  }
  EXPECT_EQ(*one.rows[2].refusal, "--pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000");
  EXPECT_EQ(one.rows[5].refusal->rfind("--power-density: given 2e5 (a surface maximum of", 0), 0u);
}

// A row the numerical solver computes (a preset's temperature tables, from
// its cell or the command line's default) gives the flux and surface peak
// that solver found, as the same case's JSON does, not the
// constant-property closed form's.
TEST_F(SweepRun, ANumericalRowGivesTheFluxAndSurfacePeakItsSolverFound) {
  const std::string file = grid(
      "material,pulse,power-density,surface-max,properties\n"
      "c45,10,5000,,tables\n"
      "c45,10,,900,\n");
  const CommandLine c = parse({"--cases", file, "--properties", "tables"});
  const SweepFigures sweep = sweepFigures(std::get<SweepMode>(c.mode), kEnglish, 2);
  std::istringstream csv(sweepCsvText(sweep));
  std::string line;
  std::getline(csv, line);
  const std::vector<std::string> header = split(line);
  const auto column = [&](const std::vector<std::string>& row, const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return std::stod(row.at(static_cast<std::size_t>(at - header.begin())));
  };
  ASSERT_EQ(sweep.rows.size(), 2u);
  for (std::size_t i = 0; i < sweep.rows.size(); ++i) {
    const SweepRowFigures& r = sweep.rows[i];
    ASSERT_TRUE(r.figures && r.figures->numerical);
    const NumericalFigures& n = *r.figures->numerical;
    const nlohmann::json alone = nlohmann::json::parse(runJsonText(*r.figures))["case"];
    std::getline(csv, line);
    const std::vector<std::string> row = split(line);
    EXPECT_EQ(column(row, "surface_peak_C"), n.surfacePeakC);
    EXPECT_EQ(column(row, "surface_peak_C"), alone["surface_max_C"].get<double>());
    EXPECT_EQ(column(row, "power_density_W_cm2"), alone["power_density_W_cm2"].get<double>());
    EXPECT_EQ(column(row, "melting_margin_K"), r.figures->answers.melting->meltingC - n.surfacePeakC);
    // The tables' field is not the closed form of the room-temperature
    // constants: with the power density given the surface peak differs, with
    // the surface maximum given the power density found.
    const Case& constants = r.figures->inputCase;
    if (i == 0) {
      EXPECT_EQ(column(row, "power_density_W_cm2"), 5000);
      EXPECT_GT(std::fabs(n.surfacePeakC - constants.surfaceMaxCelsius()), 1.0);
    } else {
      EXPECT_LT(std::fabs(column(row, "surface_peak_C") - 900), 1e-6);
      EXPECT_GT(std::fabs(n.fluxWm2 - constants.flux()), 1e-3 * constants.flux());
    }
  }
}

// The options of a real material are columns as any other case option, and
// a row with them is the case given alone with them.
TEST_F(SweepRun, ARealMaterialsOptionsAreColumnsOfACase) {
  const std::string file = grid(
      "material,pulse,power-density,properties,latent-heat,solidus,liquidus,convection,emissivity,solver\n"
      "c45,10,50000,tables,2.7e5,1420,1480,,,\n"
      "c45,10,5000,,,,,20,0.5,\n"
      "c45,10,5000,,,,,,,numerical\n"
      "c45,10,5000,bogus,,,,,,\n");
  const SweepFigures sweep = sweepFigures(std::get<SweepMode>(parse({"--cases", file}).mode), kEnglish, 3);
  ASSERT_EQ(sweep.rows.size(), 4u);
  const std::vector<std::vector<std::string>> alone = {
      {"--properties", "tables", "--latent-heat", "2.7e5", "--solidus", "1420", "--liquidus", "1480",
       "--power-density", "50000"},
      {"--convection", "20", "--emissivity", "0.5", "--power-density", "5000"},
      {"--solver", "numerical", "--power-density", "5000"},
  };
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(i);
    const SweepRowFigures& row = sweep.rows[i];
    ASSERT_FALSE(row.refusal) << *row.refusal;
    ASSERT_TRUE(row.figures && row.figures->numerical);
    std::vector<std::string> args = {"--batch", "--no-report", "--material", "c45", "--pulse", "10"};
    args.insert(args.end(), alone[i].begin(), alone[i].end());
    const CommandLine single = parse(args);
    RunSettings settings;
    const RunFigures want = *run(caseJob(single.options, single.options.theCase), settings).figures;
    EXPECT_EQ(runJsonText(*row.figures), runJsonText(want));
  }
  ASSERT_TRUE(sweep.rows[3].refusal);
  EXPECT_EQ(sweep.rows[3].refusal->rfind("--properties: given \"bogus\"", 0), 0u) << *sweep.rows[3].refusal;
}

// A progress line hears of every row as it is done, from whichever thread
// did it, refused rows included; the count ends at the rows', and no row's
// figures change for being watched.
TEST_F(SweepRun, EveryFinishedRowIsToldForTheProgressLine) {
  std::string text = "material,pulse,power-density\n";
  for (int i = 0; i < 40; ++i) text += "c45," + std::to_string(1 + i) + "," + (i % 9 == 0 ? "0" : "5000") + "\n";
  const CommandLine c = parse({"--cases", grid(text)});
  const SweepMode& m = std::get<SweepMode>(c.mode);
  std::mutex mutex;
  std::vector<std::size_t> told;
  const SweepFigures watched = sweepFigures(m, kEnglish, 4, [&](std::size_t done) {
    std::lock_guard<std::mutex> lock(mutex);
    told.push_back(done);
  });
  ASSERT_EQ(told.size(), 40u);
  std::sort(told.begin(), told.end());
  for (std::size_t k = 0; k < told.size(); ++k) EXPECT_EQ(told[k], k + 1);
  EXPECT_EQ(watched.refused(), 5u);
  EXPECT_EQ(sweepCsvText(watched), sweepCsvText(sweepFigures(m, kEnglish, 1)));
  // Off a terminal the run writes no line of progress.
  std::ostringstream out, err;
  EXPECT_EQ(runSweep(c.options, m, dir_, out, err, false), 64);
  EXPECT_EQ(err.str().find("computing"), std::string::npos);
}

TEST_F(SweepRun, TheCsvHasTheCaseColumnsFirstAndEveryRowTheStatusIsLeftForLast) {
  const std::string file = grid("pulse,power-density\n10,5000\n0,5000\n100,4000\n");
  const CommandLine c = parse({"--cases", file, "--material", "42crmo4", "--csv", (dir_ / "out.csv").string()});
  std::ostringstream out, err;
  EXPECT_EQ(runSweep(c.options, std::get<SweepMode>(c.mode), dir_, out, err), 64);
  std::istringstream csv(readFile("out.csv"));
  std::string line;
  std::getline(csv, line);
  const std::vector<std::string> header = split(line);
  ASSERT_GE(header.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 5),
            (std::vector<std::string>{"pulse", "power-density", "status", "reason", "material"}));
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  ASSERT_LT(column("hardened_depth_mm"), header.size());
  std::vector<std::vector<std::string>> rows;
  while (std::getline(csv, line)) rows.push_back(split(line));
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& r : rows) EXPECT_EQ(r.size(), header.size());
  EXPECT_EQ(rows[0][column("status")], "ok");
  EXPECT_EQ(rows[1][column("status")], "refused");
  EXPECT_EQ(rows[1][column("reason")], "--pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000");
  EXPECT_EQ(rows[1][column("hardened_depth_mm")], "");
  EXPECT_EQ(rows[2][column("status")], "ok");
  EXPECT_EQ(rows[2][column("hardening")], "threshold_depth");
  EXPECT_NEAR(std::stod(rows[2][column("hardened_depth_mm")]), 0.45056, 1e-5);
  EXPECT_EQ(err.str(), "pulseheat: --cases: " + file +
                           ":3: --pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000\n");
  EXPECT_EQ(out.str(), "Sweep of " + file + ": 3 cases, 2 answered, 1 refused (line 3).\n");
  // Without a refused row the status is 0; the CSV then goes to standard
  // output unless a file is asked for, and the line to standard error.
  const std::string good = grid("pulse\n10\n20\n");
  const CommandLine g = parse({"--cases", good, "--material", "c45"});
  out.str("");
  err.str("");
  EXPECT_EQ(runSweep(g.options, std::get<SweepMode>(g.mode), dir_, out, err), 0);
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(err.str(), "Sweep of " + good + ": 2 cases, 2 answered, 0 refused.\n");
}

TEST_F(SweepRun, WithSolveEachRowFindsItsPulseOrSaysWhyNot) {
  // C45 at 700 W/cm²: 0.5 mm hardens, 3 mm cools too slowly (a target the
  // cooling forbids); at 5000 W/cm² 0.3 mm hardens.
  const std::string file = grid("power-density,target-depth\n700,0.5\n700,3\n5000,0.3\n");
  const CommandLine c = parse({"--cases", file, "--solve", "--material", "c45", "--json", (dir_ / "s.json").string()});
  std::ostringstream out, err;
  EXPECT_EQ(runSweep(c.options, std::get<SweepMode>(c.mode), dir_, out, err), 64);
  const auto j = nlohmann::json::parse(readFile("s.json"));
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 3u);
  for (const auto& doc : j) {
    EXPECT_TRUE(doc.contains("line"));
    EXPECT_TRUE(doc.contains("case_columns"));
    EXPECT_TRUE(doc.contains("solution"));
  }
  EXPECT_EQ(j[0]["status"], "ok");
  EXPECT_EQ(j[0]["case_columns"]["target-depth"], "0.5");
  EXPECT_EQ(j[0]["solution"]["solved_for"], "pulse");
  const double hardened = j[0]["answers"]["hardening"]["hardened_depth_mm"];
  EXPECT_LT(std::fabs(hardened - 0.5), 0.5e-6);
  // The found case's points reach 1.5 times the target.
  EXPECT_FLOAT_EQ(j[0]["points"].back()["depth_mm"].get<double>(), 0.75);  // as the report's float holds it
  EXPECT_EQ(j[1]["status"], "refused");
  EXPECT_EQ(j[1]["reason"].get<std::string>().rfind("--solve: the target depth does not harden: ", 0), 0u)
      << j[1]["reason"];
  EXPECT_FALSE(j[1].contains("points"));
  EXPECT_EQ(j[2]["status"], "ok");
  // The same target alone is the same pulse.
  const CommandLine single = parse({"--solve", "--material", "c45", "--power-density", "5000", "--target-depth", "0.3"});
  const solver::SolveResult r =
      solver::solve(solveRequest(single.options, std::get<SolveMode>(single.mode)));
  EXPECT_EQ(j[2]["solution"]["pulse_ms"].get<double>(), *r.pulseMs);
}

}  // namespace
}  // namespace ph
