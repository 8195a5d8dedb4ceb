// The command line: what each option does to the case and the run, and the
// one line every bad one gets.
#include "input/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

CommandLine parse(std::initializer_list<std::string> args) {
  std::vector<std::string> words = {"pulseheat"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The exit code the parse ends the run with; none when a mode runs.
std::optional<int> status(const CommandLine& c) {
  const auto* end = std::get_if<PrintAndExit>(&c.mode);
  return end ? std::optional<int>(exitCode(end->status)) : std::nullopt;
}
std::string text(const CommandLine& c) {
  const auto* end = std::get_if<PrintAndExit>(&c.mode);
  return end ? end->text : "";
}
const SolveMode& solve(const CommandLine& c) {
  return std::get<SolveMode>(c.mode);
}

TEST(CommandLine, NoOptionIsTheBuiltInCase) {
  const CommandLine c = parse({});
  ASSERT_FALSE(status(c)) << text(c);
  EXPECT_TRUE(c.options.theCase.builtIn);
  EXPECT_FALSE(c.options.language);
  EXPECT_TRUE(std::holds_alternative<TerminalMode>(c.mode));
  EXPECT_TRUE(c.options.theCase.thresholds.empty());
  EXPECT_EQ(c.options.theCase.surfaceMaxCelsius(), 2000);
}

TEST(CommandLine, PhysicalOptionsEnterTheCase) {
  const CommandLine c = parse({"--material", "c45",
                               "--pulse=5",  "--ambient",
                               "-20",        "--first-level",
                               "300",        "--level-step",
                               "50",         "--depth",
                               "0.5",        "--points",
                               "10",         "--error",
                               "1e-5",       "--power-density",
                               "2e4",        "--density",
                               "7860",       "--heat-capacity",
                               "470",        "--conductivity",
                               "45"});
  ASSERT_FALSE(status(c)) << text(c);
  const Case& k = c.options.theCase;
  EXPECT_FALSE(k.builtIn);
  EXPECT_EQ(k.material, "c45");
  EXPECT_EQ(k.pulseMs, 5);
  EXPECT_EQ(k.ambient, -20);
  EXPECT_EQ(k.firstLevel, 300);
  EXPECT_EQ(k.levelStep, 50);
  EXPECT_EQ(k.depthMm, 0.5);
  EXPECT_EQ(k.points, 10);
  EXPECT_EQ(k.error, 1e-5);
  EXPECT_EQ(k.powerDensity, 2e4);
  EXPECT_EQ(k.density, 7860);
  EXPECT_EQ(k.heatCapacity, 470);
  EXPECT_EQ(k.conductivity, 45);
  EXPECT_EQ(k.ac3, 798);
}

TEST(CommandLine, TheLanguageAloneKeepsTheBuiltInCase) {
  for (const auto& [word, language] : {std::pair{"ru", kRussian}, {"en", kEnglish}}) {
    const CommandLine c = parse({"--lang", word});
    ASSERT_FALSE(status(c)) << text(c);
    EXPECT_EQ(c.options.language, language);
    EXPECT_TRUE(c.options.theCase.builtIn);
  }
}

TEST(CommandLine, TheOptionsOfLaterStepsAreParsed) {
  const CommandLine c = parse({"--material",
                               "42crmo4",
                               "--batch",
                               "--report",
                               "r.out",
                               "--json",
                               "-",
                               "--csv",
                               "p.csv",
                               "--threshold",
                               "hard=850",
                               "--threshold",
                               "soft=600",
                               "--plot",
                               "cycles.PNG"});
  ASSERT_FALSE(status(c)) << text(c);
  const Options& o = c.options;
  EXPECT_TRUE(std::holds_alternative<BatchMode>(c.mode));
  EXPECT_EQ(o.reportFile, "r.out");
  EXPECT_EQ(o.jsonFile, "-");
  EXPECT_EQ(o.csvFile, "p.csv");
  EXPECT_EQ(o.plotFile, "cycles.PNG");
  ASSERT_EQ(o.theCase.thresholds.size(), 5u);
  EXPECT_EQ(o.theCase.thresholds[0].name, "hard");
  EXPECT_EQ(o.theCase.thresholds[1].name, "soft");
  EXPECT_EQ(o.theCase.thresholds[4].name, "Ac3");
}

TEST(CommandLine, SolveTakesTheGivenHalfOfTheFluxAndLeavesTheCaseWithout) {
  const CommandLine p = parse({"--material", "42crmo4", "--solve", "--pulse", "2", "--target-depth",
                               "0.3", "--json", "-", "--report", "r.out"});
  ASSERT_FALSE(status(p)) << text(p);
  EXPECT_EQ(solve(p).pulseMs, 2);
  EXPECT_FALSE(solve(p).powerDensity);
  EXPECT_EQ(solve(p).targetDepthMm, 0.3);
  EXPECT_EQ(solve(p).targetThreshold, "Ac3");  // a steel's default
  EXPECT_FALSE(solve(p).surfaceLimit);         // the material's melting, 1416 °C
  EXPECT_FALSE(p.options.theCase.powerDensity);

  // A power density whose surface maximum at the default 1 ms would pass
  // 10000 °C is not refused: the pulse is what --solve finds.
  const CommandLine q =
      parse({"--material", "c45", "--solve", "--power-density", "1e6", "--target-depth", "0.1",
             "--target-threshold", "hard", "--threshold", "hard=850", "--surface-limit", "1400"});
  ASSERT_FALSE(status(q)) << text(q);
  EXPECT_EQ(solve(q).powerDensity, 1e6);
  EXPECT_FALSE(solve(q).pulseMs);
  EXPECT_FALSE(q.options.theCase.powerDensity);
  EXPECT_EQ(solve(q).targetThreshold, "hard");
  EXPECT_EQ(solve(q).surfaceLimit, 1400);

  // The ladder is held below the surface limit, not below the default
  // surface maximum of 2000 °C, which would refuse this first level.
  const CommandLine t = parse({"--material", "tungsten", "--threshold", "hot=3000",
                               "--target-threshold", "hot", "--first-level", "2500", "--level-step",
                               "7", "--solve", "--pulse", "1", "--target-depth", "0.01"});
  ASSERT_FALSE(status(t)) << text(t);
  EXPECT_EQ(t.options.theCase.firstLevel, 2500);
  EXPECT_FALSE(t.options.theCase.surfaceMax);
}

TEST(CommandLine, AWindowTakesBothAxes) {
  const CommandLine c =
      parse({"--material", "42crmo4", "--window-pulse", "0.5:20:5", "--window-power-density",
             "1e3:1e5:7", "--csv", "w.csv", "--plot", "w.svg"});
  ASSERT_FALSE(status(c)) << text(c);
  ASSERT_TRUE(std::holds_alternative<WindowMode>(c.mode));
  const WindowMode& w = std::get<WindowMode>(c.mode);
  EXPECT_EQ(w.pulse.min, 0.5);
  EXPECT_EQ(w.pulse.max, 20);
  EXPECT_EQ(w.pulse.count, 5);
  EXPECT_EQ(w.powerDensity.min, 1e3);
  EXPECT_EQ(w.powerDensity.max, 1e5);
  EXPECT_EQ(w.powerDensity.count, 7);
  EXPECT_EQ(w.targetThreshold, "Ac3");
}

// The modes that find the flux check the ladder they run, not the default
// one: a warm part with its own first level solves, and a window, which
// runs no ladder, takes any ambient temperature.
TEST(CommandLine, AModeThatFindsTheFluxChecksOnlyTheLadderItRuns) {
  const CommandLine s = parse({"--material", "c45", "--ambient", "300", "--first-level", "400",
                               "--solve", "--pulse", "5", "--target-depth", "0.3",
                               "--surface-limit", "3000"});
  ASSERT_FALSE(status(s)) << text(s);
  EXPECT_EQ(s.options.theCase.ambient, 300);
  EXPECT_EQ(s.options.theCase.firstLevel, 400);
  const CommandLine w = parse({"--material", "c45", "--ambient", "300", "--window-pulse",
                               "1:10:3", "--window-power-density", "1e4:1e5:3"});
  ASSERT_FALSE(status(w)) << text(w);
  EXPECT_EQ(w.options.theCase.ambient, 300);
  // The solve's found case still runs the ladder: its default first level
  // lies below a warm ambient.
  const CommandLine refused = parse({"--material", "c45", "--ambient", "300", "--solve",
                                     "--pulse", "5", "--target-depth", "0.3"});
  EXPECT_EQ(status(refused), 64);
  EXPECT_EQ(text(refused),
            "pulseheat: --ambient: given 300; accepted: an ambient temperature below the first "
            "level 200 °C\n");
}

// The flags make one mode: --solve and a window take the place of --batch,
// which runs without a terminal anyway; --print-case prints whatever the
// mode, even with outputs that could not run together.
TEST(CommandLine, TheFlagsMakeOneMode) {
  EXPECT_TRUE(std::holds_alternative<BatchMode>(parse({"--batch"}).mode));
  EXPECT_TRUE(std::holds_alternative<SolveMode>(
      parse({"--material", "c45", "--batch", "--solve", "--pulse", "5", "--target-depth", "0.3"})
          .mode));
  EXPECT_TRUE(std::holds_alternative<WindowMode>(
      parse({"--material", "c45", "--batch", "--window-pulse", "1:10:3", "--window-power-density",
             "1e4:1e5:3"})
          .mode));
  const CommandLine printed = parse({"--json", "-", "--csv", "-", "--print-case"});
  EXPECT_EQ(status(printed), 0);
  EXPECT_NE(text(printed).find("material = \"builtin\""), std::string::npos);
}

TEST(CommandLine, PrintOnlyRequestsEndWithStatusZero) {
  const CommandLine help = parse({"--help"});
  EXPECT_EQ(status(help), 0);
  for (const char* option : {"--help",
                             "--version",
                             "--material",
                             "--list-materials",
                             "--density",
                             "--heat-capacity",
                             "--conductivity",
                             "--pulse",
                             "--power-density",
                             "--surface-max",
                             "--ambient",
                             "--first-level",
                             "--level-step",
                             "--depth",
                             "--points",
                             "--error",
                             "--case",
                             "--print-case",
                             "--lang",
                             "--batch",
                             "--report",
                             "--json",
                             "--csv",
                             "--threshold",
                             "--plot",
                             "--solve",
                             "--target-depth",
                             "--target-threshold",
                             "--surface-limit",
                             "--window-pulse",
                             "--window-power-density"}) {
    EXPECT_NE(text(help).find(std::string(option) + " "), std::string::npos) << option;
  }
  EXPECT_NE(text(help).find("Exit status"), std::string::npos);
  // Help wins over a bad value elsewhere on the line.
  EXPECT_EQ(status(parse({"--pulse", "x", "-h"})), 0);

  const CommandLine version = parse({"--version"});
  EXPECT_EQ(status(version), 0);
  EXPECT_EQ(text(version).rfind("pulseheat ", 0), 0u);

  const CommandLine table = parse({"--list-materials"});
  EXPECT_EQ(status(table), 0);
  for (const char* name :
       {"builtin", "c45", "42crmo4", "x5crni18-10", "ti6al4v", "al6061", "copper", "tungsten"}) {
    EXPECT_NE(text(table).find(std::string("\n") + name + " "), std::string::npos) << name;
  }

  const CommandLine printed = parse({"--material", "copper", "--print-case"});
  EXPECT_EQ(status(printed), 0);
  EXPECT_NE(text(printed).find("material = \"copper\""), std::string::npos);
  EXPECT_NE(text(printed).find("conductivity = 401.0"), std::string::npos);
}

TEST(CommandLine, EachBadOptionGetsOneLineAndStatus64) {
  const struct {
    std::initializer_list<std::string> args;
    const char* line;
  } cases[] = {
      {{"--bogus"},
       "pulseheat: unknown option \"--bogus\"; accepted: the options of pulseheat --help"},
      {{"-x"}, "pulseheat: unknown option \"-x\"; accepted: the options of pulseheat --help"},
      {{"data.inp"},
       "pulseheat: unexpected argument \"data.inp\"; accepted: the options of pulseheat --help"},
      {{"--pulse"}, "pulseheat: --pulse: given no value; accepted: MS (see pulseheat --help)"},
      {{"--pulse", "1.5ms"},
       "pulseheat: --pulse: given \"1.5ms\"; accepted: a pulse length in ms from 0.001 to 10000"},
      {{"--pulse=inf"},
       "pulseheat: --pulse: given \"inf\"; accepted: a pulse length in ms from 0.001 to 10000"},
      {{"--pulse", "-1"},
       "pulseheat: --pulse: given -1; accepted: a pulse length in ms from 0.001 to 10000"},
      {{"--points", "16.5"},
       "pulseheat: --points: given \"16.5\"; accepted: a whole number from 3 to 16"},
      {{"--material", "C45"},
       "pulseheat: --material: given \"C45\"; accepted: one of builtin, c45, 42crmo4, x5crni18-10, "
       "ti6al4v, "
       "al6061, copper, tungsten (see --list-materials)"},
      {{"--power-density", "1e5", "--surface-max", "1500"},
       "pulseheat: --surface-max: given \"1500\" with --power-density; accepted: either "
       "--power-density or "
       "--surface-max, not both"},
      {{"--power-density", "1e6"},
       "pulseheat: --power-density: given 1e+06 (a surface maximum of 44234.5 °C); accepted: a "
       "surface maximum "
       "of at most 10000 °C"},
      {{"--lang", "de"}, "pulseheat: --lang: given \"de\"; accepted: en or ru"},
      {{"--threshold", "hard:850"},
       "pulseheat: --threshold: given \"hard:850\"; accepted: NAME=°C, NAME of letters, digits, "
       "'_', '-' or '.', "
       "the temperature above the ambient and at most 10000"},
      {{"--plot", "cycles.pdf"},
       "pulseheat: --plot: given \"cycles.pdf\"; accepted: a file name ending in .svg or .png"},
      {{"--report", "-"}, "pulseheat: --report: given \"-\"; accepted: a file name"},
      {{"--json="}, "pulseheat: --json: given no value; accepted: FILE|- (see pulseheat --help)"},
      {{"--target-depth", "0"},
       "pulseheat: --target-depth: given 0; accepted: a depth in mm from 0.001 to 100"},
      {{"--material", "copper", "--target-threshold", "Ac3"},
       "pulseheat: --target-threshold: given \"Ac3\"; accepted: one of the thresholds melt"},
      {{"--target-threshold", "Ac3"},
       "pulseheat: --target-threshold: given \"Ac3\"; accepted: the name of a --threshold (this "
       "material has none "
       "of its own)"},
      {{"--ambient", "100", "--surface-limit", "90"},
       "pulseheat: --surface-limit: given 90; accepted: a temperature in °C above the ambient 100 "
       "°C and at most "
       "10000"},
      {{"--window-pulse", "1:10:5"},
       "pulseheat: --window-pulse: given \"1:10:5\" alone; accepted: --window-pulse and "
       "--window-power-density "
       "together"},
      {{"--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-power-density: given \"1e3:1e4:3\" alone; accepted: --window-pulse and "
       "--window-power-density together"},
      {{"--window-pulse", "10:1:5", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"10:1:5\"; accepted: MIN:MAX:N with a pulse length in ms "
       "from 0.001 to "
       "10000 for MIN < MAX, and N a whole number from 2 to 1000"},
      {{"--window-pulse", "1:10:1", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"1:10:1\"; accepted: MIN:MAX:N with a pulse length in ms "
       "from 0.001 to "
       "10000 for MIN < MAX, and N a whole number from 2 to 1000"},
      {{"--window-pulse", "1:10", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"1:10\"; accepted: MIN:MAX:N with a pulse length in ms "
       "from 0.001 to "
       "10000 for MIN < MAX, and N a whole number from 2 to 1000"},
      // --solve and the window: what they need, and what they would ignore.
      {{"--material", "c45", "--solve", "--target-depth", "0.3"},
       "pulseheat: --solve: given with neither --pulse nor --power-density; accepted: exactly one "
       "of "
       "--pulse MS and --power-density W/CM2 on the command line; the other is found"},
      {{"--material", "c45", "--solve", "--target-depth", "0.3", "--pulse", "2", "--power-density",
        "1e4"},
       "pulseheat: --solve: given with both --pulse and --power-density; accepted: exactly one of "
       "--pulse MS and --power-density W/CM2 on the command line; the other is found"},
      {{"--material", "c45", "--solve", "--target-depth", "0.3", "--pulse", "0"},
       "pulseheat: --pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000"},
      {{"--material", "c45", "--solve", "--target-depth", "0.3", "--pulse", "2", "--surface-max",
        "1400"},
       "pulseheat: --surface-max: given \"1400\" with --solve; accepted: --surface-limit C to keep "
       "the "
       "surface below; --solve finds the surface peak"},
      {{"--material", "c45", "--solve", "--pulse", "2"},
       "pulseheat: --target-depth: not given, --solve needs the depth to bring the threshold to; "
       "accepted: a depth in mm from 0.001 to 100"},
      {{"--material", "copper", "--solve", "--pulse", "2", "--target-depth", "0.3"},
       "pulseheat: --target-threshold: not given, and the material copper has no Ac3, the default; "
       "accepted: one of the thresholds melt"},
      {{"--solve", "--pulse", "2", "--target-depth", "0.3", "--threshold", "hard=850",
        "--target-threshold", "hard"},
       "pulseheat: --surface-limit: not given, and the material builtin has no melting "
       "temperature, "
       "the default; accepted: a temperature in °C above the ambient 20 °C and at most 10000"},
      {{"--material", "c45", "--solve", "--pulse", "2", "--target-depth", "0.3", "--window-pulse",
        "1:10:5", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --solve: given with a process window; accepted: either --solve or "
       "--window-pulse and "
       "--window-power-density"},
      {{"--material", "c45", "--pulse", "2", "--window-pulse", "1:10:5", "--window-power-density",
        "1e3:1e4:3"},
       "pulseheat: --pulse: given \"2\" with a process window; accepted: --window-pulse and "
       "--window-power-density in its place"},
      {{"--material", "c45", "--window-pulse", "1:10:5", "--window-power-density", "1e3:1e4:3",
        "--json", "w.json"},
       "pulseheat: --json: given \"w.json\" with a process window; accepted: --csv FILE|- and "
       "--plot "
       "FILE for a window's cells"},
      {{"--material", "c45", "--window-pulse", "1:10:5", "--window-power-density", "1e3:1e4:3",
        "--target-depth", "0.3"},
       "pulseheat: --target-depth: given \"0.3\" with a process window; accepted: --target-depth "
       "with "
       "--solve; a window gives the depths of all its cells"},
      {{"--material", "c45", "--first-level", "1500", "--solve", "--pulse", "1", "--target-depth",
        "0.01"},
       "pulseheat: --first-level: given 1500; accepted: a first level below the surface maximum "
       "1450 °C"},
      {{"--material", "c45", "--target-depth", "0.3"},
       "pulseheat: --target-depth: given \"0.3\" alone; accepted: --target-depth with --solve"},
      // Outputs that would share standard output, in every mode that writes both.
      {{"--json", "-", "--csv", "-"},
       "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a "
       "file name for the other"},
      {{"--batch", "--json", "-", "--csv", "-"},
       "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a "
       "file name for the other"},
      {{"--material", "c45", "--solve", "--pulse", "5", "--target-depth", "0.3", "--json", "-",
        "--csv", "-"},
       "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a "
       "file name for the other"},
      {{"--material", "c45", "--surface-limit", "1400"},
       "pulseheat: --surface-limit: given \"1400\" alone; accepted: --surface-limit with --solve "
       "or "
       "--window-pulse and --window-power-density"},
  };
  for (const auto& c : cases) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(status(r), 64) << c.line;
    EXPECT_EQ(text(r), std::string(c.line) + "\n");
  }
}

class CaseFileOption : public support::FolderTest {
 protected:
  std::string write(const std::string& text) { return writeFile("job.toml", text).string(); }
};

TEST_F(CaseFileOption, TheCommandLineOverridesTheFile) {
  const std::string file = write("material = \"c45\"\npulse = 5\npower-density = 3e4\n");
  const CommandLine c = parse({"--case", file, "--pulse", "2", "--surface-max", "1800"});
  ASSERT_FALSE(status(c)) << text(c);
  EXPECT_EQ(c.options.theCase.material, "c45");
  EXPECT_EQ(c.options.theCase.pulseMs, 2);
  EXPECT_FALSE(c.options.theCase.powerDensity);
  EXPECT_EQ(c.options.theCase.surfaceMax, 1800);
}

TEST_F(CaseFileOption, PrintCaseReadsBackToTheSameRun) {
  const CommandLine first =
      parse({"--material", "ti6al4v", "--pulse", "0.3", "--power-density", "123456.789", "--depth",
             "0.05", "--threshold", "beta=995", "--print-case"});
  ASSERT_EQ(status(first), 0) << text(first);
  const std::string file = write(text(first));
  const CommandLine again = parse({"--case", file, "--print-case"});
  EXPECT_EQ(status(again), 0);
  EXPECT_EQ(text(again), text(first));
  const CommandLine run = parse({"--case", file});
  ASSERT_FALSE(status(run)) << text(run);
  EXPECT_EQ(run.options.theCase.powerDensity, 123456.789);
  EXPECT_FALSE(run.options.theCase.builtIn);

  // The built-in case's file reads back to the built-in case.
  const CommandLine builtIn = parse({"--case", write(text(parse({"--print-case"})))});
  ASSERT_FALSE(status(builtIn)) << text(builtIn);
  EXPECT_TRUE(builtIn.options.theCase.builtIn);
}

TEST_F(CaseFileOption, AFileErrorNamesTheFileAndLine) {
  const std::string file = write("pulse = 5\n\ndepth = -1\n");
  const CommandLine c = parse({"--case", file});
  EXPECT_EQ(status(c), 64);
  EXPECT_EQ(text(c), "pulseheat: " + file +
                        ":3: depth: given -1; accepted: a depth in mm from 0.001 to 100\n");
  // Given again on the command line, the file's bad value is not used.
  EXPECT_FALSE(status(parse({"--case", file, "--depth", "1"})));
  const CommandLine missing = parse({"--case", (dir_ / "none.toml").string()});
  EXPECT_EQ(status(missing), 1);
  EXPECT_EQ(text(missing), "pulseheat: cannot open the case file " + (dir_ / "none.toml").string() +
                              ": No such file or directory\n");
}

}  // namespace
}  // namespace ph
