// --solve and the process window from the command line to their printed
// figures and files: the printed (and written) solution given back to an
// independent forward computation meets its target depth, a target that
// cannot be met says why and its nearest feasible figure is feasible, and
// every CSV row of a window is a single forward run.
#include "run/solve_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "input/command_line.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "outputs/run_figures_of.h"
#include "run/window_run.h"
#include "support/command_line.h"
#include "support/field_oracle.h"

namespace ph {
namespace {

namespace fs = std::filesystem;
using support::rel;
using support::scannedDepthOf;

// Parses the words as the program would. A parse that ends in a printed message is recorded as a
// test failure along with that text, but the command is still returned, so the calling test goes
// on.
CommandLine optionsOf(std::vector<std::string> args) {
  CommandLine c = support::parseWords(std::move(args));
  const PrintAndExit* end = support::endOf(c);
  EXPECT_FALSE(end) << (end ? end->text : "");
  return c;
}

// Turns a found pulse and power density into a plain forward case. The surface maximum is the
// other way to fix the heating, so it is cleared to let the flux alone decide; the argument is a
// copy and the caller's case keeps its values.
Case withFlux(Case c, double pulseMs, double powerDensity) {
  c.builtIn = false;
  c.pulseMs = pulseMs;
  c.powerDensity = powerDensity;
  c.surfaceMax.reset();
  return c;
}

// The number standing after `before` in `text`, or nothing when `before`
// is missing or no number follows it.
std::optional<double> numberAfter(const std::string& text, const std::string& before) {
  // Finds the first occurrence and lets strtod skip blanks and stop at the unit. For "(at most
  // 5000 W/cm²)" and the prefix "(at most " it gives 5000. When strtod converts nothing it leaves
  // end at start, which separates no number from a real zero.
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return std::nullopt;
  const char* start = text.c_str() + at + before.size();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  if (end == start) return std::nullopt;
  return value;
}

// The figure of a labelled line of the solution ("  power density  10839.17 W/cm²").
double number(const std::string& text, const std::string& label) {
  // The line break, two-space indent and trailing blank tie the match to a labelled line, so the
  // same words inside a sentence are not picked up. A label not found records a failure and yields
  // 0, so the test can continue to its other checks.
  const std::size_t line = text.find("\n  " + label + " ");
  EXPECT_NE(line, std::string::npos) << label << " in\n" << text;
  if (line == std::string::npos) return 0;
  const std::optional<double> value = numberAfter(text.substr(line), label);
  EXPECT_TRUE(value) << label << " in\n" << text;
  return value.value_or(0);
}

// Gives each test a fresh folder and calls the solve and window entry points directly. The folder
// name joins the test's name and the process id, so tests run in parallel processes do not share
// files.
class SolveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pulseheat-solve-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    // A process that died before TearDown may have left a folder of this name, and its files could
    // satisfy an existence check.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  int solve(const CommandLine& c, std::ostream& out, std::ostream& err) {
    // std::get throws if the words were parsed into another mode, so a test with the wrong options
    // fails here and does not run something else.
    return runSolve(c.options, std::get<SolveMode>(c.mode), dir_, out, err, Date{2026, 12, 31});
  }
  int window(const CommandLine& c, std::ostream& out, std::ostream& err) {
    return runWindow(c.options, std::get<WindowMode>(c.mode), dir_, out, err);
  }
  fs::path dir_;
};

// One solve to check. args leaves out --solve and --json, which the test adds; threshold and
// depthMm restate what the words ask for and must be kept in step with them.
struct Target {
  std::vector<std::string> args;
  std::string threshold;
  double depthMm;
};

TEST_F(SolveRun, ThePrintedSolutionMeetsItsTargetInAnIndependentForwardRun) {
  // The first and last targets give the pulse and leave the power density to be found; the middle
  // two do the reverse. The first names no target threshold, so it also checks that Ac3 is chosen
  // by default for that material.
  const Target targets[] = {
      {{"--material", "42crmo4", "--pulse", "20", "--target-depth", "0.3"}, "Ac3", 0.3},
      {{"--material", "c45", "--power-density", "2e4", "--target-depth", "0.1",
        "--target-threshold", "Ac1"},
       "Ac1",
       0.1},
      {{"--material", "ti6al4v", "--threshold", "beta=995", "--target-threshold", "beta",
        "--power-density", "5e3", "--target-depth", "0.05"},
       "beta",
       0.05},
      {{"--material", "al6061", "--threshold", "solution=530", "--target-threshold", "solution",
        "--surface-limit", "575", "--pulse", "600", "--target-depth", "0.5", "--ambient", "-40"},
       "solution",
       0.5},
  };
  for (const Target& t : targets) {
    std::vector<std::string> args = t.args;
    const std::string json = (dir_ / "solved.json").string();
    args.insert(args.end(), {"--solve", "--json", json});
    const CommandLine o = optionsOf(args);
    std::ostringstream out, err;
    fs::remove(dir_ / "data.out");
    ASSERT_EQ(solve(o, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    // The figures are taken from the printed text, so rounding in the output is part of what is
    // tested.
    const double pulse = number(text, "pulse length"), density = number(text, "power density");
    const Case solved = withFlux(o.options.theCase, pulse, density);
    double celsius = 0;
    // Ac1 and Ac3 come from the material preset and the others from --threshold, so the
    // temperature is looked up by name in the parsed case.
    for (const Threshold& th : o.options.theCase.thresholds) {
      if (th.name == t.threshold) celsius = th.celsius;
    }
    // The depth is found by a scan separate from the solver, so an error in the solver cannot
    // confirm itself. The bound is looser than the 1e-9 used for the JSON because the printed
    // figures are rounded.
    EXPECT_LT(rel(scannedDepthOf(solved, celsius), t.depthMm), 1e-6) << text;

    // The JSON holds the found case in full precision, and its answer for
    // the threshold is the target depth.
    const nlohmann::json j = nlohmann::json::parse(std::ifstream(json));
    const Case written =
        withFlux(o.options.theCase, j["case"]["pulse_ms"], j["case"]["power_density_W_cm2"]);
    EXPECT_LT(rel(scannedDepthOf(written, celsius), t.depthMm), 1e-9);
    // Without this flag an answers list lacking the threshold would pass, since the loop would
    // skip each entry and check nothing.
    bool answered = false;
    for (const auto& a : j["answers"]["thresholds"]) {
      if (a["name"] != t.threshold) continue;
      answered = true;
      EXPECT_LT(rel(a["depth_reached_mm"].get<double>(), t.depthMm), 1e-9);
    }
    EXPECT_TRUE(answered) << t.threshold;
    // The found case's report, as --batch writes it.
    EXPECT_TRUE(fs::exists(dir_ / "data.out"));
    EXPECT_NE(text.find("\n\npulseheat "), std::string::npos) << "the found case's summary follows";
    // The printed surface peak and margin are the solved case's, to their digits.
    const double peak = number(text, "surface peak");
    EXPECT_LT(rel(peak, solved.surfaceMaxCelsius()), 1e-5) << text;
    // The limit is --surface-limit where given, as 575 for al6061, and otherwise the material's
    // melting temperature.
    const double limit = std::get<SolveMode>(o.mode).surfaceLimit.value_or(o.options.theCase.melting.value_or(0));
    // The margin is worked out from the solved case and not from the printed peak, whose rounding
    // could change the digits being matched.
    EXPECT_NE(text.find(generalText(limit - solved.surfaceMaxCelsius(), 4) + " K below the limit"),
              std::string::npos)
        << text;
  }
}

TEST_F(SolveRun, AnInfeasibleTargetSaysWhyAndItsNearestFigureIsFeasible) {
  // 0.3 mm of Ac3 in 42CrMo4 needs a longer pulse than 2 ms without melting.
  const CommandLine o =
      optionsOf({"--material", "42crmo4", "--solve", "--pulse", "2", "--target-depth", "0.3"});
  std::ostringstream out, err;
  EXPECT_EQ(solve(o, out, err), 64);
  // A refusal leaves standard output empty; the explanation goes to standard error alone.
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(dir_ / "data.out")) << "no report of a case that was not found";
  const std::string line = err.str();
  EXPECT_EQ(
      line.rfind(
          "pulseheat: --solve: no solution within the surface limit: with a 2 ms pulse the surface "
          "reaches ",
          0),
      0u)
      << line;
  // The first line break must be the last character, which rules out a second line.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  // The message quotes three figures: the highest power density allowed, the depth reached with it
  // and the shortest pulse that would do. Each is read back here and tested by a forward or a
  // solving run below.
  const auto limitDensity = numberAfter(line, "(at most ");
  const auto deepest = numberAfter(line, " W/cm²) the threshold reaches ");
  const auto shortest = numberAfter(line, " mm; a pulse of at least ");
  ASSERT_TRUE(limitDensity && deepest && shortest) << line;
  EXPECT_NE(line.find(" ms reaches 0.3 mm"), std::string::npos) << line;
  const Case& c = o.options.theCase;
  // At the highest power density the surface stays at the limit, and the
  // threshold reaches the depth quoted.
  EXPECT_LT(rel(withFlux(c, 2, *limitDensity).surfaceMaxCelsius(), *c.melting), 1e-5);
  // Confirms the quoted depth with the independent scan at the quoted density. Both figures were
  // rounded for the message, hence the 1e-5.
  EXPECT_LT(rel(scannedDepthOf(withFlux(c, 2, *limitDensity), *c.ac3), *deepest), 1e-5);
  // The shortest pulse quoted, given back (rounded up), is a solution.
  const CommandLine again = optionsOf({"--material", "42crmo4", "--solve", "--pulse",
                                   generalText(*shortest * 1.0001, 6), "--target-depth", "0.3"});
  std::ostringstream out2, err2;
  EXPECT_EQ(solve(again, out2, err2), 0) << err2.str();
  // No --surface-limit was given, so the limit named must be the melting temperature along with
  // the material it belongs to.
  EXPECT_NE(out2.str().find("K below the limit 1416 °C (the melting temperature of 42crmo4)"),
            std::string::npos)
      << out2.str();
}

TEST_F(SolveRun, AFoundFigureOutsideTheAcceptedRangeIsNoSolution) {
  // A melting copper surface 5 mm down at 2 W/cm² would take a month.
  const CommandLine o =
      optionsOf({"--material", "copper", "--target-threshold", "melt", "--surface-limit", "1500",
                 "--solve", "--power-density", "2", "--target-depth", "5"});
  std::ostringstream out, err;
  EXPECT_EQ(solve(o, out, err), 64);
  EXPECT_EQ(out.str(), "");
  // The surface limit of 1500 °C lies above the target, so it is not what stops this solve. The
  // pulse found, 3.07978e+09 ms, is about 36 days against an accepted maximum of 10 seconds, and
  // the message must quote both figure and range.
  EXPECT_EQ(
      err.str(),
      "pulseheat: --solve: the pulse length found lies outside its accepted range: 3.07978e+09 ms; "
      "accepted: a pulse length in ms from 0.001 to 10000\n");
}

TEST_F(SolveRun, RussianTextsSayTheSame) {
  const CommandLine o = optionsOf(
      {"--material", "c45", "--solve", "--pulse", "20", "--target-depth", "0.2", "--lang", "ru"});
  std::ostringstream out, err;
  ASSERT_EQ(solve(o, out, err), 0);
  EXPECT_NE(
      out.str().find("Найдена плотность мощности, при которой Ac3 798 °C достигает 0.2 мм (c45)"),
      std::string::npos)
      << out.str();
  // The word in brackets marks the pulse as given by the user, as opposed to the power density,
  // which was found.
  EXPECT_NE(out.str().find("  длительность импульса  20 мс (задана)\n"), std::string::npos)
      << out.str();
  const CommandLine bad = optionsOf(
      {"--material", "c45", "--solve", "--pulse", "20", "--target-depth", "2", "--lang", "ru"});
  std::ostringstream out2, err2;
  // Same steel and pulse but 2 mm in place of 0.2, which is too deep to reach within the surface
  // limit, so the refusal text is exercised in Russian as well.
  EXPECT_EQ(solve(bad, out2, err2), 64);
  EXPECT_EQ(err2.str().rfind("pulseheat: --solve: нет решения в пределах допустимого для "
                             "поверхности: при импульсе 20 мс",
                             0),
            0u)
      << err2.str();
}

// Splits a CSV row at its commas without any handling of quotes, which the numeric and single-word
// fields of a window do not need.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline reports no field after a final comma, so "1," would give one field and not two. Adding
  // the empty one keeps the count at 14 when the last column has no value.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

TEST_F(SolveRun, WindowEveryCsvRowIsASingleForwardRunAndTheLineSumsThemUp) {
  const std::string csv = (dir_ / "w.csv").string();
  // Ranges read as first, last and count: 7 pulses by 6 power densities make the 42 cells expected
  // below.
  const CommandLine o = optionsOf({"--material", "c45", "--threshold", "hard=850", "--target-threshold",
                               "hard", "--window-pulse", "0.5:200:7", "--window-power-density",
                               "2e3:2e5:6", "--csv", csv});
  std::ostringstream out, err;
  ASSERT_EQ(window(o, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");

  std::ifstream in(csv);
  std::string line;
  std::getline(in, line);
  // The column order is relied on below by index: fields 5 to 8 are the depths of hard, melt, Ac1
  // and Ac3, in the order of the answers' thresholds, 9 and 10 the hardened depth and its verdict,
  // 12 the cooling rate and 13 the t8/5 time.
  EXPECT_EQ(
      line,
      "pulse_ms,power_density_W_cm2,surface_peak_C,melts,melting_margin_K,hard_depth_mm,melt_depth_mm,"
      "Ac1_depth_mm,Ac3_depth_mm,hardened_depth_mm,hardening,hard_depth_cooling_from_C,"
      "hard_depth_mean_cooling_rate_K_s,t8_5_ms");
  const Case& base = o.options.theCase;
  // Tallied from the rows and then used to build the expected summary line, so the file and the
  // printed sentence must agree with each other.
  int rows = 0, melting = 0, boiling = 0, cooled = 0;
  double deepest = 0, deepestPulse = 0, deepestDensity = 0;
  std::vector<double> pulses;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    ASSERT_EQ(f.size(), 14u) << line;
    ++rows;
    const double pulse = std::stod(f[0]), density = std::stod(f[1]);
    // Records a pulse when it differs from the row before. The later count of 7 therefore also
    // proves that rows of one pulse stand together; grouped by power density they would give 42
    // entries.
    if (pulses.empty() || pulses.back() != pulse) pulses.push_back(pulse);
    // The same cell as a case of its own, and its answers by the same
    // criterion (850 °C, the preset's 300 K/s).
    const Case c = withFlux(base, pulse, density);
    const answers::Answers a = answers::answer(c, {}, answers::hardeningCriterion(c, "hard"));
    EXPECT_LT(rel(std::stod(f[2]), a.surfacePeakC), 1e-14);
    const bool melts = a.surfacePeakC > *base.melting;
    EXPECT_EQ(f[3], melts ? "1" : "0");
    // An absolute bound, because the margin passes through zero at the melting temperature, where
    // a relative one would be meaningless. It is negative in cells that melt.
    EXPECT_LT(std::fabs(std::stod(f[4]) - (*base.melting - a.surfacePeakC)), 1e-9) << line;
    melting += melts;
    // Iron's boiling point, c45's base metal's: past it the cell is not physical.
    boiling += a.surfacePeakC > 2861;
    ASSERT_EQ(a.thresholds.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      const std::optional<double>& z = a.thresholds[k].depthMm;
      // An empty field means that the threshold is not reached in this cell, and it must agree
      // with the forward run before either value is compared.
      ASSERT_EQ(!f[5 + k].empty(), z.has_value()) << line;
      if (z) {
        EXPECT_LT(rel(std::stod(f[5 + k]), *z), 1e-12) << line;
      }
    }
    ASSERT_TRUE(a.hardening);
    EXPECT_EQ(f[10], hardeningVerdictName(hardeningVerdictOf(a.hardening->verdict))) << line;
    cooled += f[10] == "cooling";
    const std::optional<double>& hard = a.hardening->depthMm;
    ASSERT_EQ(!f[9].empty(), hard.has_value()) << line;
    // The cooling measure at the threshold's depth wherever 850 °C is reached.
    ASSERT_EQ(!f[12].empty(), a.thresholds[0].depthMm.has_value()) << line;
    if (hard) {
      EXPECT_LT(rel(std::stod(f[9]), *hard), 1e-12) << line;
      // t8/5 at the hardened depth (850 °C passes 800 °C wherever it is reached).
      const answers::Answers there = answers::answer(c, {*hard});
      // One depth was asked for, so its cooling time is entry 0.
      ASSERT_TRUE(there.coolingTimes[0].t85Ms);
      EXPECT_LT(rel(std::stod(f[13]), *there.coolingTimes[0].t85Ms), 1e-9) << line;
      // Melted cells are left out, as in the printed line. The strict comparison keeps the first
      // cell when two reach the same depth.
      if (!melts && *hard > deepest) {
        deepest = *hard;
        deepestPulse = pulse;
        deepestDensity = density;
      }
    }
  }
  EXPECT_EQ(rows, 42);
  ASSERT_EQ(pulses.size(), 7u);
  EXPECT_EQ(pulses.front(), 0.5);
  EXPECT_EQ(pulses.back(), 200);
  // The grid has to contain cells on both sides of melting and of boiling; otherwise the columns
  // and tallies above would be checked for one outcome only.
  EXPECT_GT(melting, 0);
  EXPECT_LT(melting, 42);
  EXPECT_GT(boiling, 0);
  EXPECT_LT(boiling, melting);
  // The expected sentence below names a deepest cell, so there has to be one that hardens without
  // melting.
  ASSERT_GT(deepest, 0);
  EXPECT_GT(cooled, 0);  // cells where the preset's rate, not 850 °C, ends the depth
  EXPECT_EQ(
      out.str(),
      "Process window of c45: 42 cells (7 pulse lengths from 0.5 to 200 ms × 6 power densities "
      "from 2000 to 200000 W/cm²), " +
          std::to_string(melting) +
          " melt (surface peak above 1450 °C), " + std::to_string(boiling) +
          " boil (surface peak above 2861 °C); the deepest hardened depth without melting (hard 850 °C, "
          "cooling at least 300 K/s): " +
          generalText(deepest, 6) + " mm at " + generalText(deepestPulse, 6) + " ms and " +
          generalText(deepestDensity, 6) + " W/cm².\n");
}

TEST_F(SolveRun, WindowTheCsvOnStandardOutputSendsTheLineToStandardError) {
  const CommandLine o =
      optionsOf({"--material", "copper", "--target-threshold", "melt", "--surface-limit", "1000",
                 "--window-pulse", "1:10:2", "--window-power-density", "1e4:1e5:3", "--csv", "-"});
  std::ostringstream out, err;
  ASSERT_EQ(window(o, out, err), 0);
  const std::string text = out.str();
  // The heading and 2 × 3 cells make seven lines, which shows that the summary sentence did not
  // slip into the CSV stream.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  // The target above the limit: every cell that reaches it melts.
  EXPECT_NE(err.str().find("no cell reaches melt 1084.6 °C without melting."),
            std::string::npos)
      << err.str();
}

TEST_F(SolveRun, WindowAFileThatCannotBeWrittenEndsWithStatusOne) {
  const std::string csv = (dir_ / "missing" / "w.csv").string();
  const CommandLine o = optionsOf({"--material", "c45", "--window-pulse", "1:10:2",
                               "--window-power-density", "1e4:1e5:2", "--csv", csv});
  std::ostringstream out, err;
  EXPECT_EQ(window(o, out, err), 1);
  // The folder "missing" is not created, so opening the file fails, and the error carries the
  // system's own reason after the path.
  EXPECT_EQ(err.str(), "pulseheat: cannot write " + csv + ": No such file or directory\n");
  // The window was still computed, and its line for 2 × 2 cells is printed although the file
  // failed.
  EXPECT_EQ(out.str().rfind("Process window of c45: 4 cells", 0), 0u);
}

}  // namespace
}  // namespace ph
