// The command line: what each option does to the case and the run, and the
// one line every bad one gets.
#include "input/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "support/command_line.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// The words are those that follow the program name, so the lists in the tests begin with the first
// option. An initializer_list cannot be built from a vector at run time, which is why tests that
// assemble their words in a vector go round this helper.
CommandLine parse(std::initializer_list<std::string> args) {
  return support::parseWords(args);
}

// The exit code the parse ends the run with; none when a mode runs.
std::optional<int> status(const CommandLine& c) {
  // The pointer is null when the parse chose a mode to run. An exit code of 0 still gives an
  // engaged optional, so ASSERT_FALSE(status(c)) fails for a successful print such as --help as
  // well as for a refusal: it asserts that a mode runs, not that the code is 0.
  const PrintAndExit* end = support::endOf(c);
  return end ? std::optional<int>(exitCode(end->status)) : std::nullopt;
}
// Gives an empty string when a mode runs, so it can be streamed into a failure message without
// first asking how the parse ended.
std::string text(const CommandLine& c) {
  const PrintAndExit* end = support::endOf(c);
  return end ? end->text : "";
}
// std::get throws std::bad_variant_access when the mode is another one, so the tests check
// status() first, which stops them with the refusal's text instead. The reference points into c,
// which must outlive it; a temporary CommandLine would leave it dangling.
const SolveMode& solve(const CommandLine& c) {
  return std::get<SolveMode>(c.mode);
}

// With no words at all the mode is the terminal's, no language is chosen, and the surface maximum
// is the default 2000 °C that other tests here measure against.
TEST(CommandLine, NoOptionIsTheBuiltInCase) {
  const CommandLine c = parse({});
  // ASSERT rather than EXPECT: the checks below read options that mean nothing once the parse has
  // ended the run, and the streamed text shows why it did.
  ASSERT_FALSE(status(c)) << text(c);
  EXPECT_TRUE(c.options.theCase.builtIn);
  EXPECT_FALSE(c.options.language);
  EXPECT_TRUE(std::holds_alternative<TerminalMode>(c.mode));
  EXPECT_TRUE(c.options.theCase.thresholds.empty());
  EXPECT_EQ(c.options.theCase.surfaceMaxCelsius(), 2000);
}

// Mixes the two ways to give a value, --pulse=5 in one word and --ambient -20 in two. The second
// also shows that a word starting with a dash is taken as the value when the option before it
// needs one.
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
  // No option above gives this temperature. It comes with the material c45 and stays, although
  // density, heat capacity and conductivity are all replaced.
  EXPECT_EQ(k.ac3, 798);
}

// Unlike the physical options, which clear builtIn even where the case stays close to the default,
// the language leaves the flag set, so choosing it cannot change what is computed.
TEST(CommandLine, TheLanguageAloneKeepsTheBuiltInCase) {
  for (const auto& [word, language] : {std::pair{"ru", kRussian}, {"en", kEnglish}}) {
    const CommandLine c = parse({"--lang", word});
    ASSERT_FALSE(status(c)) << text(c);
    EXPECT_EQ(c.options.language, language);
    EXPECT_TRUE(c.options.theCase.builtIn);
  }
}

// Checks where each output name lands and that the plot's ending is matched in either case:
// cycles.PNG is accepted and kept as typed.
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
  // Two thresholds from the command line come first, in the order given, and the material's own
  // three follow: melt, Ac1 and Ac3 for 42crmo4. That puts Ac3 at index 4.
  ASSERT_EQ(o.theCase.thresholds.size(), 5u);
  EXPECT_EQ(o.theCase.thresholds[0].name, "hard");
  EXPECT_EQ(o.theCase.thresholds[1].name, "soft");
  EXPECT_EQ(o.theCase.thresholds[4].name, "Ac3");
}

// The pulse and the power density are the two halves of the flux. --solve takes one and finds the
// other, so the given half is kept in SolveMode, and the case's own power density stays empty
// until there is a found value to put there.
TEST(CommandLine, SolveTakesTheGivenHalfOfTheFluxAndLeavesTheCaseWithout) {
  const CommandLine p = parse({"--material", "42crmo4", "--solve", "--pulse", "2", "--target-depth",
                               "0.3", "--json", "-", "--report", "r.out"});
  ASSERT_FALSE(status(p)) << text(p);
  EXPECT_EQ(solve(p).pulseMs, 2);
  // The empty half is how the mode tells which quantity is to be found; filling it with a default
  // would make the request look like both were given.
  EXPECT_FALSE(solve(p).powerDensity);
  EXPECT_EQ(solve(p).targetDepthMm, 0.3);
  EXPECT_EQ(solve(p).targetThreshold, "Ac3");  // a steel's default
  EXPECT_FALSE(solve(p).surfaceLimit);         // the material's melting, 1416 °C
  EXPECT_FALSE(p.options.theCase.powerDensity);

  // Without --solve the threshold and the least time above it judge the
  // hardened depth of the case as given.
  const CommandLine b = parse({"--material", "al6061", "--threshold", "soften=300", "--target-threshold",
                               "soften", "--min-time-above", "2.5", "--pulse", "20"});
  ASSERT_FALSE(status(b)) << text(b);
  EXPECT_EQ(b.options.hardeningThreshold, "soften");
  EXPECT_EQ(b.options.minTimeAboveMs, 2.5);
  EXPECT_EQ(b.options.theCase.pulseMs, 20);

  // A power density whose surface maximum at the default 1 ms would pass
  // 10000 °C is not refused: the pulse is what --solve finds.
  const CommandLine q =
      parse({"--material", "c45", "--solve", "--power-density", "1e6", "--target-depth", "0.1",
             "--target-threshold", "hard", "--threshold", "hard=850", "--surface-limit", "1400"});
  ASSERT_FALSE(status(q)) << text(q);
  EXPECT_EQ(solve(q).powerDensity, 1e6);
  EXPECT_FALSE(solve(q).pulseMs);
  // Even the half that was typed stays out of the case. Had it entered, it would have been judged
  // with the default pulse of 1 ms and refused for its surface maximum.
  EXPECT_FALSE(q.options.theCase.powerDensity);
  EXPECT_EQ(solve(q).targetThreshold, "hard");
  EXPECT_EQ(solve(q).surfaceLimit, 1400);

  // The ladder is held below the surface limit, not below the default
  // surface maximum of 2000 °C, which would refuse this first level.
  const CommandLine t = parse({"--material", "tungsten", "--threshold", "hot=3000",
                               "--target-threshold", "hot", "--first-level", "2500", "--level-step",
                               "7", "--solve", "--pulse", "1", "--target-depth", "0.01"});
  // The first level of 2500 °C passes because tungsten melts far above it and no --surface-limit
  // was given, so the melting temperature is the bound.
  ASSERT_FALSE(status(t)) << text(t);
  EXPECT_EQ(t.options.theCase.firstLevel, 2500);
  // The case must not carry a surface maximum that nobody gave; the solve is what finds the
  // surface peak.
  EXPECT_FALSE(t.options.theCase.surfaceMax);
}

// An axis is MIN:MAX:N, so 0.5:20:5 gives the ends 0.5 and 20 ms and a count of 5. Both outputs a
// window takes, the CSV and the plot, are named here and must pass.
TEST(CommandLine, AWindowTakesBothAxes) {
  const CommandLine c =
      parse({"--material", "42crmo4", "--window-pulse", "0.5:20:5", "--window-power-density",
             "1e3:1e5:7", "--csv", "w.csv", "--plot", "w.svg"});
  ASSERT_FALSE(status(c)) << text(c);
  // This has to hold before the std::get below, which would throw on another mode.
  ASSERT_TRUE(std::holds_alternative<WindowMode>(c.mode));
  const WindowMode& w = std::get<WindowMode>(c.mode);
  EXPECT_EQ(w.pulse.min, 0.5);
  EXPECT_EQ(w.pulse.max, 20);
  EXPECT_EQ(w.pulse.count, 5);
  EXPECT_EQ(w.powerDensity.min, 1e3);
  EXPECT_EQ(w.powerDensity.max, 1e5);
  EXPECT_EQ(w.powerDensity.count, 7);
  // No --target-threshold was given, so a steel falls back on Ac3, as it does with --solve.
  EXPECT_EQ(w.targetThreshold, "Ac3");
}

// The modes that find the flux check the ladder they run, not the default
// one: a warm part with its own first level solves, and a window, which
// runs no ladder, takes any ambient temperature.
TEST(CommandLine, AModeThatFindsTheFluxChecksOnlyTheLadderItRuns) {
  // Here the ambient of 300 °C lies above the default first level of 200 °C, and the typed first
  // level of 400 °C puts the ladder back in order. The surface limit of 3000 °C is also above the
  // default surface maximum of 2000 °C, which must play no part.
  const CommandLine s = parse({"--material", "c45", "--ambient", "300", "--first-level", "400",
                               "--solve", "--pulse", "5", "--target-depth", "0.3",
                               "--surface-limit", "3000"});
  ASSERT_FALSE(status(s)) << text(s);
  EXPECT_EQ(s.options.theCase.ambient, 300);
  EXPECT_EQ(s.options.theCase.firstLevel, 400);
  // The same ambient without a first level: 300 is above the default 200, and it passes because a
  // window has no ladder for it to spoil.
  const CommandLine w = parse({"--material", "c45", "--ambient", "300", "--window-pulse",
                               "1:10:3", "--window-power-density", "1e4:1e5:3"});
  ASSERT_FALSE(status(w)) << text(w);
  EXPECT_EQ(w.options.theCase.ambient, 300);
  // The solve's found case still runs the ladder: its default first level
  // lies below a warm ambient.
  const CommandLine refused = parse({"--material", "c45", "--ambient", "300", "--solve",
                                     "--pulse", "5", "--target-depth", "0.3"});
  // The refusal blames --ambient because that is the value the user typed; the 200 °C it collides
  // with is a default. When the first level is typed too, the refusal names --first-level instead,
  // as the rows of ARefusalEchoesTheArgumentAsTyped show.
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
  // Two outputs on standard output are refused in the modes that write them. Printing the case
  // writes neither, so the conflict is not raised and the status is 0.
  const CommandLine printed = parse({"--json", "-", "--csv", "-", "--print-case"});
  EXPECT_EQ(status(printed), 0);
  EXPECT_NE(text(printed).find("material = \"builtin\""), std::string::npos);
}

// --threads is a whole number from 1 to 1024, for a window only; its
// refusal echoes the text as typed.
TEST(CommandLine, ThreadsOfAWindow) {
  // A complete, valid window without --threads. The cases below add the option to a copy, so
  // whatever is refused is refused for the threads.
  const std::vector<std::string> window = {"--material", "c45", "--window-pulse", "1:10:3",
                                           "--window-power-density", "1e3:1e4:3"};
  // Builds argv as main would receive it, with the program name in front. The pointers lead into
  // the strings of args, so args must stay alive and unchanged until the parse returns.
  const auto run = [](const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"pulseheat"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
  };
  const auto withThreads = [&](const std::string& n) {
    std::vector<std::string> args = window;
    args.push_back("--threads");
    args.push_back(n);
    return run(args);
  };
  const CommandLine plain = run(window);
  ASSERT_TRUE(std::holds_alternative<WindowMode>(plain.mode)) << text(plain);
  // Without the option the count stays empty rather than 1, which leaves the choice to whoever
  // runs the window.
  EXPECT_FALSE(std::get<WindowMode>(plain.mode).threads);
  // A plus sign and leading zeros are allowed, and the number is read as decimal: 0015 is 15,
  // where an octal reading would give 13. 1 and 1024 are the two ends of the range, both included.
  for (const auto& [given, n] : std::vector<std::pair<std::string, unsigned>>{
           {"1", 1}, {"+8", 8}, {"1024", 1024}, {"0015", 15}}) {
    const CommandLine c = withThreads(given);
    ASSERT_TRUE(std::holds_alternative<WindowMode>(c.mode)) << given << ": " << text(c);
    EXPECT_EQ(std::get<WindowMode>(c.mode).threads, n) << given;
  }
  // Besides the values just outside the range, these are texts a lenient reader would let through:
  // a fraction of zero, an exponent, spaces on either side. The last one exceeds 64 bits, so it
  // must be refused as too large and not wrap round to some smaller count.
  for (const char* given : {"0", "1025", "-1", "2.0", "1e3", "four", " 4", "4 ", "99999999999999999999"}) {
    const CommandLine c = withThreads(given);
    EXPECT_EQ(status(c), 64) << given;
    EXPECT_EQ(text(c), "pulseheat: --threads: given \"" + std::string(given) +
                           "\"; accepted: a whole number of threads from 1 to 1024\n");
  }
  // The value 4 is valid in itself. It is refused because neither a batch run nor a single solve
  // has cells or rows to share among threads.
  for (const CommandLine& alone :
       {parse({"--material", "c45", "--batch", "--threads", "4"}),
        parse({"--material", "c45", "--solve", "--pulse", "5", "--target-depth", "0.3", "--threads",
               "4"})}) {
    EXPECT_EQ(status(alone), 64);
    EXPECT_EQ(text(alone),
              "pulseheat: --threads: given \"4\" alone; accepted: --threads with --window-pulse and "
              "--window-power-density, or with --cases\n");
  }
}

// Requests that print and stop still go through PrintAndExit, the same path as a refusal; the
// status of 0 is what tells them apart.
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
                             "--window-power-density",
                             "--threads"}) {
    // The space after the name keeps a longer option from standing in for a shorter one: --depths
    // does not satisfy the search for --depth, nor --cases the one for --case.
    EXPECT_NE(text(help).find(std::string(option) + " "), std::string::npos) << option;
  }
  EXPECT_NE(text(help).find("Exit status"), std::string::npos);
  // Help wins over a bad value elsewhere on the line.
  EXPECT_EQ(status(parse({"--pulse", "x", "-h"})), 0);

  const CommandLine version = parse({"--version"});
  EXPECT_EQ(status(version), 0);
  // rfind with position 0 looks for the prefix at the very start, so this holds for any version
  // number that follows the name.
  EXPECT_EQ(text(version).rfind("pulseheat ", 0), 0u);

  const CommandLine table = parse({"--list-materials"});
  EXPECT_EQ(status(table), 0);
  for (const char* name :
       {"builtin", "c45", "42crmo4", "x5crni18-10", "ti6al4v", "al6061", "copper", "tungsten"}) {
    // The newline before and the space after mean that the name opens a line of the table and is
    // complete; copper mentioned inside another row would not count.
    EXPECT_NE(text(table).find(std::string("\n") + name + " "), std::string::npos) << name;
  }

  const CommandLine printed = parse({"--material", "copper", "--print-case"});
  EXPECT_EQ(status(printed), 0);
  EXPECT_NE(text(printed).find("material = \"copper\""), std::string::npos);
  // The printed case writes out the material's own values, not just its name: no --conductivity
  // was given, and 401.0 is copper's.
  EXPECT_NE(text(printed).find("conductivity = 401.0"), std::string::npos);
}

// The echo tells two kinds of fault apart. For --pulse, a number that reads but lies out of range
// stands bare (given -1), while text that does not read as a finite number stands in quotes
// ("1.5ms", "inf"); --points quotes 16.5 because it is no whole number. For an axis, MIN < MAX is
// not enough: 5:5.000004 differs by 0.000004 / 5 = 8e-7 of its value, less than a part in a
// million, and is refused.
TEST(CommandLine, EachBadOptionGetsOneLineAndStatus64) {
  const struct {
    // The list does not own its strings. They live as long as the array cases because it is
    // initialised in place, so the loop takes the entries by reference; a copy of a list kept
    // beyond the array would dangle.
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
      {{"--material", "C-45"},
       "pulseheat: --material: given \"C-45\"; accepted: one of builtin, c45, 42crmo4, x5crni18-10, "
       "ti6al4v, "
       "al6061, copper, tungsten (either case; see --list-materials)"},
      {{"--power-density", "1e5", "--surface-max", "1500"},
       "pulseheat: --surface-max: given \"1500\" with --power-density; accepted: either "
       "--power-density or "
       "--surface-max, not both"},
      {{"--power-density", "1e6"},
       "pulseheat: --power-density: given 1e6 (a surface maximum of 44234.5 °C); accepted: a "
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
      {{"--material", "c45", "--min-time-above", "0"},
       "pulseheat: --min-time-above: given 0; accepted: a time in ms from 0.001 to 100000"},
      {{"--material", "c45", "--min-time-above", "5ms"},
       "pulseheat: --min-time-above: given \"5ms\"; accepted: a time in ms from 0.001 to 100000"},
      {{"--material", "copper", "--min-time-above", "5"},
       "pulseheat: --target-threshold: not given, --min-time-above needs the hardening threshold "
       "and the material copper has no Ac3, the default; accepted: one of the thresholds melt"},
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
       "10000 for MIN < MAX by at least a part in a million, and N a whole number from 2 to 1000"},
      // Ends equal but for rounding: an axis of no width, which the plot cannot draw.
      {{"--window-pulse", "1:10:3", "--window-power-density", "9999999999.999998:1e10:2"},
       "pulseheat: --window-power-density: given \"9999999999.999998:1e10:2\"; accepted: MIN:MAX:N "
       "with an absorbed power density in W/cm² from 1 to 1e10 for MIN < MAX by at least a part "
       "in a million, and N a whole number from 2 to 1000"},
      {{"--window-pulse", "5:5.000004:3", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"5:5.000004:3\"; accepted: MIN:MAX:N with a pulse length "
       "in ms from 0.001 to 10000 for MIN < MAX by at least a part in a million, and N a whole "
       "number from 2 to 1000"},
      {{"--window-pulse", "1:10:1", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"1:10:1\"; accepted: MIN:MAX:N with a pulse length in ms "
       "from 0.001 to "
       "10000 for MIN < MAX by at least a part in a million, and N a whole number from 2 to 1000"},
      {{"--window-pulse", "1:10", "--window-power-density", "1e3:1e4:3"},
       "pulseheat: --window-pulse: given \"1:10\"; accepted: MIN:MAX:N with a pulse length in ms "
       "from 0.001 to "
       "10000 for MIN < MAX by at least a part in a million, and N a whole number from 2 to 1000"},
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
      // A mode that finds the flux has no case to print before it runs: the
      // case file was the placeholders' (pulse = 1.0, surface-max = 2000.0).
      {{"--material", "c45", "--solve", "--pulse", "20", "--target-depth", "0.3", "--print-case"},
       "pulseheat: --print-case: given with --solve; accepted: --print-case without --solve (the "
       "found case is in the solve's --json)"},
      {{"--print-case", "--material", "c45", "--solve", "--power-density", "1e4"},
       "pulseheat: --print-case: given with --solve; accepted: --print-case without --solve (the "
       "found case is in the solve's --json)"},
      {{"--material", "c45", "--window-pulse", "1:10:3", "--window-power-density", "1e4:1e5:3",
        "--print-case"},
       "pulseheat: --print-case: given with a process window; accepted: --print-case without "
       "--window-pulse and --window-power-density (each cell is a case of its own)"},
      {{"--material", "c45", "--surface-limit", "1400"},
       "pulseheat: --surface-limit: given \"1400\" alone; accepted: --surface-limit with --solve "
       "or "
       "--window-pulse and --window-power-density"},
  };
  // The whole text is compared, so a changed default, range or list of materials in a message has
  // to be changed here too. The rows also fix which fault is told first: --target-depth 0 is
  // refused for its range although it stands without --solve, and the complaint that it is alone
  // comes with a valid 0.3.
  for (const auto& c : cases) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(status(r), 64) << c.line;
    // The refusal is one line closed by one newline; a second line or a missing line end fails
    // here.
    EXPECT_EQ(text(r), std::string(c.line) + "\n");
  }
}

// A refusal echoes the value as it was typed, not as it was read: a
// rounded or reformatted echo ("given 10000" for 10000.000001) contradicts
// what it refuses.
TEST(CommandLine, ARefusalEchoesTheArgumentAsTyped) {
  // Each entry ends in the semicolon that follows the echo. Without it an echo with digits added,
  // such as 10000.0000010, would still match the shorter text. Several values are chosen so that
  // reformatting would show: 1.0e9, 0.50, 2.0e1. The text 017 also fixes the base: as decimal 17
  // it is above the limit of 16, while as octal it would be 15 and pass.
  const struct {
    std::initializer_list<std::string> args;
    const char* given;
  } cases[] = {
      {{"--surface-max", "10000.000001"}, "--surface-max: given 10000.000001;"},
      {{"--threshold", "a=800=9"}, "--threshold: given \"a=800=9\";"},
      {{"--threshold", "a=1e1"}, "--threshold: given a=1e1;"},
      {{"--threshold", "a=+15.0"}, "--threshold: given a=+15.0;"},
      {{"--density", "1.0e9"}, "--density: given 1.0e9;"},
      {{"--points", "017"}, "--points: given 017;"},
      {{"--points", "+2"}, "--points: given +2;"},
      {{"--level-step", "0.50"}, "--level-step: given 0.50;"},
      {{"--first-level", "2.0e1"}, "--first-level: given 2.0e1;"},
      {{"--ambient", "300.0", "--first-level", "250"}, "--first-level: given 250;"},
      {{"--ambient", "+300.0"}, "--ambient: given +300.0;"},
      {{"--surface-max", "150.00"}, "--surface-max: given 150.00;"},
      {{"--first-level", "199.99", "--level-step", "1.000", "--surface-max", "9999"},
       "--level-step: given 1.000;"},
      {{"--material", "c45", "--boiling", "1.4e3"}, "--boiling: given 1.4e3;"},
      {{"--material", "c45", "--threshold", "melt=3.0e3"}, "--threshold: given melt=3.0e3;"},
  };
  for (const auto& c : cases) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(status(r), 64) << c.given;
    // 11 is the length of "pulseheat: ". The comparison stops after the echo, since what is
    // accepted is checked in full by the table above.
    EXPECT_EQ(text(r).substr(0, 11 + std::string(c.given).size()), "pulseheat: " + std::string(c.given));
  }
}

// Gives each test a folder in which to write case files. The file name is fixed, so a second write
// in the same test leads to the same path with new text, and a path kept from the first write
// stays usable for comparing messages.
class CaseFileOption : public support::FolderTest {
 protected:
  std::string write(const std::string& text) { return writeFile("job.toml", text).string(); }
};

// Power density and surface maximum exclude each other on one command line, but across the two
// sources the command line wins: --surface-max drops the file's power-density instead of clashing
// with it.
TEST_F(CaseFileOption, TheCommandLineOverridesTheFile) {
  const std::string file = write("material = \"c45\"\npulse = 5\npower-density = 3e4\n");
  const CommandLine c = parse({"--case", file, "--pulse", "2", "--surface-max", "1800"});
  ASSERT_FALSE(status(c)) << text(c);
  // The file's values that the command line does not mention stay in force.
  EXPECT_EQ(c.options.theCase.material, "c45");
  EXPECT_EQ(c.options.theCase.pulseMs, 2);
  EXPECT_FALSE(c.options.theCase.powerDensity);
  EXPECT_EQ(c.options.theCase.surfaceMax, 1800);
}

// Three steps: print a case, read the print back as a case file and print again, then run from it.
// Equal texts show that the printed form loses nothing it can express, thresholds included.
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
  // Compared exactly, not within a tolerance: the printed number must have enough digits to read
  // back as the same double.
  EXPECT_EQ(run.options.theCase.powerDensity, 123456.789);
  EXPECT_FALSE(run.options.theCase.builtIn);

  // The built-in case's file reads back to the built-in case.
  const CommandLine builtIn = parse({"--case", write(text(parse({"--print-case"})))});
  ASSERT_FALSE(status(builtIn)) << text(builtIn);
  // The flag is recovered from the file's content, since giving --case alone must not turn the
  // built-in case into a custom one.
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
  // A file's value is echoed as the file writes it, wherever on its line.
  const struct {
    // The values read as numbers and fail on their size, so the echo can be compared with the
    // file's own spelling: 1_0.0 is 10 °C, below the default ambient of 20, and 0x11 is 17 points,
    // above the limit of 16. An echo made from the number read would lose the underscore and the
    // hexadecimal form.
    const char* text;
    const char* given;
  } written[] = {
      {"density = +1.0e9\n", ":1: density: given +1.0e9;"},
      {"pulse = 5\nthreshold = { a = 1_0.0 }\n", ":2: threshold.a: given a=1_0.0;"},
      {"threshold = [\"a=800=9\"]\n", ":1: threshold: given \"a=800=9\";"},
      {"material = \"c45\"\nthreshold = { note = 1e3, melt = 3.0e3 }\n",
       ":2: threshold.melt: given melt=3.0e3;"},
      {"points = 0x11\n", ":1: points: given 0x11;"},
  };
  // Each round overwrites job.toml, so the path in file, taken at the first write, is still the
  // one the message names.
  for (const auto& w : written) {
    const CommandLine r = parse({"--case", write(w.text)});
    EXPECT_EQ(status(r), 64) << w.text;
    EXPECT_EQ(text(r).substr(0, 11 + file.size() + std::string(w.given).size()),
              "pulseheat: " + file + w.given);
  }
  // A file that cannot be opened ends with status 1, a file whose content is refused with 64.
  const CommandLine missing = parse({"--case", (dir_ / "none.toml").string()});
  EXPECT_EQ(status(missing), 1);
  EXPECT_EQ(text(missing), "pulseheat: cannot open the case file " + (dir_ / "none.toml").string() +
                              ": No such file or directory\n");
}

// Outputs that name one file would overwrite each other, and an output over
// the case file or data.inp would lose what the run read: the option is
// refused, naming both, however the two names are spelled.
TEST_F(CaseFileOption, AnOutputOfAnotherOutputsOrAnInputsFileIsRefused) {
  // The folder below gives several names to one file: a link to an existing file, a link to one
  // not yet there, and a detour through a subfolder. The comparison has to follow all of them, not
  // just compare the texts.
  const std::string caseFile = write("pulse = 5\n");
  writeFile("earlier.json", "{}");
  fs::create_symlink("earlier.json", dir_ / "link.json");
  // The target later.csv does not exist, so a check that asks the file system whether two existing
  // files are the same cannot settle this one. An output written through the link would create
  // later.csv, which is why the two names still collide.
  fs::create_symlink("later.csv", dir_ / "dangling.csv");
  // Needed so that sub/../a.svg is a path that resolves, and so that earlier.json can be named in
  // a second folder, where it is a different file.
  fs::create_directory(dir_ / "sub");
  const std::string d = dir_.string() + "/";
  const std::string accepted =
      "; accepted: a file of its own for each output, and none of them the case file or data.inp\n";
  const struct {
    // The message echoes both names as they were typed, sub/../a.svg and a.svg, although they were
    // found to be the same file after resolving.
    std::vector<std::string> args;
    std::string line;  // empty: accepted
  } cases[] = {
      {{"--batch", "--report", d + "o.txt", "--json", d + "o.txt"},
       "pulseheat: --json: given \"" + d + "o.txt\", the file of --report \"" + d + "o.txt\""},
      {{"--batch", "--json", d + "a", "--csv", d + "a"},
       "pulseheat: --csv: given \"" + d + "a\", the file of --json \"" + d + "a\""},
      {{"--json", d + "a.svg", "--plot", d + "sub/../a.svg"},
       "pulseheat: --plot: given \"" + d + "sub/../a.svg\", the file of --json \"" + d + "a.svg\""},
      {{"--batch", "--json", d + "link.json", "--csv", d + "earlier.json"},
       "pulseheat: --csv: given \"" + d + "earlier.json\", the file of --json \"" + d +
           "link.json\""},
      // The outputs are judged in the order --report, --json, --csv, --plot.
      {{"--batch", "--csv", d + "later.csv", "--json", d + "dangling.csv"},
       "pulseheat: --csv: given \"" + d + "later.csv\", the file of --json \"" + d +
           "dangling.csv\""},
      {{"--batch", "--case", caseFile, "--json", d + "./job.toml"},
       "pulseheat: --json: given \"" + d + "./job.toml\", the file of --case \"" + caseFile + "\""},
      {{"--case", caseFile, "--report", caseFile},
       "pulseheat: --report: given \"" + caseFile + "\", the file of --case \"" + caseFile + "\""},
      {{"--material", "c45", "--solve", "--pulse", "20", "--target-depth", "0.3", "--case", caseFile,
        "--csv", caseFile},
       "pulseheat: --csv: given \"" + caseFile + "\", the file of --case \"" + caseFile + "\""},
      {{"--material", "c45", "--window-pulse", "1:10:3", "--window-power-density", "1e4:1e5:3",
        "--csv", d + "w.svg", "--plot", d + "w.svg"},
       "pulseheat: --plot: given \"" + d + "w.svg\", the file of --csv \"" + d + "w.svg\""},
      // Standard output is no file; different files are different.
      {{"--batch", "--json", "-", "--csv", d + "a", "--report", d + "b", "--plot", d + "c.svg"}, ""},
      {{"--batch", "--json", d + "earlier.json", "--csv", d + "sub/earlier.json"}, ""},
  };
  // An empty line marks a row that must be accepted. Those rows keep the check from being too
  // strict: a dash beside three different files, and the same file name in two folders.
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"pulseheat"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    const CommandLine r = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (c.line.empty()) {
      EXPECT_FALSE(status(r)) << text(r);
    } else {
      EXPECT_EQ(status(r), 64) << c.line;
      EXPECT_EQ(text(r), c.line + accepted);
    }
  }

  // The report's own name, data.out, and data.inp, in the working folder.
  const fs::path before = fs::current_path();
  // The default names data.out and data.inp are relative, so they can be tried only from inside
  // the test's folder. The working folder belongs to the whole process and is put back at the end.
  // The checks up to there are EXPECTs, which carry on after a failure; an ASSERT would return
  // early and leave later tests in this folder.
  fs::current_path(dir_);
  writeFile("data.inp", "1\n");
  // data.out is taken by the report even when no option names it, so another output with that name
  // is refused. The last row shows that data.inp stays protected when --lang already gives the
  // language and when the path is written in full.
  const struct {
    std::initializer_list<std::string> args;
    std::string line;
  } here[] = {
      {{"--batch", "--json", "data.out"},
       "pulseheat: --json: given \"data.out\", the report data.out (no --report names another)"},
      {{"--csv", "./data.out"},
       "pulseheat: --csv: given \"./data.out\", the report data.out (no --report names another)"},
      {{"--batch", "--report", "data.inp"},
       "pulseheat: --report: given \"data.inp\", the language file data.inp"},
      {{"--batch", "--lang", "en", "--csv", d + "data.inp"},
       "pulseheat: --csv: given \"" + d + "data.inp\", the language file data.inp"},
  };
  for (const auto& c : here) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(status(r), 64) << c.line;
    EXPECT_EQ(text(r), c.line + accepted);
  }
  // A window writes no report: its CSV may take data.out's name.
  EXPECT_FALSE(status(parse({"--material", "c45", "--window-pulse", "1:10:3",
                             "--window-power-density", "1e4:1e5:3", "--csv", "data.out"})));
  // With --report naming another file, nothing else writes data.out and the name is free for the
  // JSON.
  EXPECT_FALSE(status(parse({"--batch", "--report", "r.txt", "--json", "data.out"})));
  fs::current_path(before);
}

TEST(CommandLine, DepthsAreAListTheOutputsTake) {
  // 200 depths and more, the surface among them.
  std::string many = "0";
  // 0 and then 0.01 to 2.49 make 250 depths. std::to_string writes six decimals, so the texts are
  // short decimals such as 2.490000 that keep rising.
  for (int i = 1; i < 250; ++i) many += "," + std::to_string(i * 0.01);
  const CommandLine c = parse({"--material", "c45", "--pulse", "10", "--batch", "--depths", many});
  ASSERT_FALSE(status(c)) << text(c);
  // The list is an option of its own, held apart from the case, so reading size, front and back
  // below depends on it being set.
  ASSERT_TRUE(c.options.depthsMm);
  EXPECT_EQ(c.options.depthsMm->size(), 250u);
  EXPECT_EQ(c.options.depthsMm->front(), 0);
  EXPECT_DOUBLE_EQ(c.options.depthsMm->back(), 2.49);
  // The design's own points stay the case's.
  EXPECT_EQ(c.options.theCase.points, 16);
  // Depth and number of points keep their defaults even though the list reaches 2.49 mm: it adds
  // to what the outputs show and does not redefine the grid.
  EXPECT_EQ(c.options.theCase.depthMm, 0.33);
  const CommandLine spaced = parse({"--batch", "--material", "c45", "--depths", " 0.1 , 0.2,-0,"});
  EXPECT_EQ(status(spaced), 64);  // -0 after 0.2, then an empty item
  // Minus zero is not below the range, so it counts as the surface. Spaces after a comma are
  // allowed.
  const CommandLine surface = parse({"--batch", "--material", "c45", "--depths", "-0, 0.5"});
  ASSERT_FALSE(status(surface)) << text(surface);
  // An ordinary comparison cannot show this, because -0.0 == 0. The sign has to go, or an output
  // could print the surface as -0.
  EXPECT_FALSE(std::signbit(surface.options.depthsMm->front()));

  const char* accepted = "; accepted: depths in mm from 0 to 100, separated by commas, rising, without repeats, 1 "
                         "to 1000 of them\n";
  // For a list out of order the echo is the pair that breaks it, not the whole list: 0.2,0.1 gives
  // "0.1 after 0.2". A single bad item is echoed alone, in quotes when it is no number.
  const struct {
    std::string list;
    std::string given;
  } bad[] = {
      {"0.1,0.1", "0.1 after 0.1"},
      {"0.2,0.1", "0.1 after 0.2"},
      {"0,,1", "\"\" in the list"},
      {"1mm", "\"1mm\""},
      {"0,100.5", "100.5"},
      {"-0.1", "-0.1"},
  };
  for (const auto& b : bad) {
    const CommandLine r = parse({"--batch", "--depths", b.list});
    EXPECT_EQ(status(r), 64) << b.list;
    EXPECT_EQ(text(r), "pulseheat: --depths: given " + b.given + accepted) << b.list;
  }
  std::string tooMany = "0";
  // With the leading 0 this makes 1001 depths, one more than allowed. They rise and end at 10 mm,
  // well inside the range of 100, so the count is the one thing to refuse.
  for (int i = 1; i <= 1000; ++i) tooMany += "," + std::to_string(i * 0.01);
  EXPECT_EQ(text(parse({"--batch", "--depths", tooMany})),
            std::string("pulseheat: --depths: given more than 1000 depths") + accepted);
}

// Both options shape a run that writes its files unattended. The terminal's report always uses the
// case's own points, and a window writes no report, so in either mode the option would have no
// effect and is refused rather than ignored.
TEST(CommandLine, DepthsAndNoReportGoWithTheRunsWithoutATerminal) {
  EXPECT_EQ(text(parse({"--material", "c45", "--depths", "0,1"})),
            "pulseheat: --depths: given \"0,1\" with the terminal; accepted: --depths with --batch, --solve or "
            "--cases; on the terminal Compute and Trace write data.out with the case's own points\n");
  EXPECT_EQ(text(parse({"--no-report"})),
            "pulseheat: --no-report: given with the terminal; accepted: --no-report with --batch, --solve or "
            "--cases; on the terminal Compute and Trace write data.out with the case's own points\n");
  // A valid window as the base; w starts afresh from it for each option, so the two refusals do
  // not mix.
  const std::vector<std::string> window = {"--material", "c45", "--window-pulse", "1:10:2",
                                           "--window-power-density", "1e3:1e4:2"};
  std::vector<std::string> w = window;
  w.insert(w.end(), {"--depths", "0,1"});
  EXPECT_EQ(text(support::parseWords(w)),
            "pulseheat: --depths: given \"0,1\" with a process window; accepted: --csv FILE|- and --plot FILE for "
            "a window's cells\n");
  w = window;
  w.push_back("--no-report");
  EXPECT_EQ(status(support::parseWords(w)), 64);
  // Even in a mode that takes --no-report, naming a report and declining it contradict each other.
  EXPECT_EQ(text(parse({"--batch", "--no-report", "--report", "r.out"})),
            "pulseheat: --no-report: given with --report \"r.out\"; accepted: either --report FILE or --no-report\n");
  const CommandLine b = parse({"--batch", "--no-report"});
  ASSERT_FALSE(status(b)) << text(b);
  EXPECT_TRUE(b.options.noReport);
  // --report none is a file of that name, as it always was.
  const CommandLine none = parse({"--batch", "--report", "none"});
  ASSERT_FALSE(status(none));
  EXPECT_FALSE(none.options.noReport);
  EXPECT_EQ(none.options.reportFile, "none");
}

// The default depth of a solve follows the target: 1.5 times 0.5 mm is 0.75 mm, so the grid
// extends past the depth that the threshold has to reach. The number of points stays 16.
TEST(CommandLine, ASolvedCaseReachesHalfAsDeepAgainAsItsTarget) {
  const CommandLine c = parse({"--material", "c45", "--solve", "--pulse", "10", "--target-depth", "0.5"});
  ASSERT_FALSE(status(c)) << text(c);
  EXPECT_DOUBLE_EQ(c.options.theCase.depthMm, 0.75);
  EXPECT_EQ(c.options.theCase.points, 16);
  // A depth given stays; a target past two thirds of the deepest depth
  // reaches that.
  const CommandLine given =
      parse({"--material", "c45", "--solve", "--pulse", "10", "--target-depth", "0.5", "--depth", "0.6"});
  ASSERT_FALSE(status(given)) << text(given);
  // The typed depth wins although it is less than 1.5 times the target.
  EXPECT_EQ(given.options.theCase.depthMm, 0.6);
  const CommandLine deep = parse({"--material", "c45", "--solve", "--power-density", "100", "--target-depth", "80"});
  ASSERT_FALSE(status(deep)) << text(deep);
  // 1.5 times 80 mm would be 120 mm, past the deepest depth a case may have, so it is held at 100.
  EXPECT_EQ(deep.options.theCase.depthMm, 100);
}

// Gives each test a folder for its table of cases.
class CasesOption : public support::FolderTest {
 protected:
  std::string write(const std::string& text) { return writeFile("grid.csv", text).string(); }
  // Throws std::bad_variant_access when the parse did not end in a sweep, so it is called after
  // status() has been checked. The reference is into c, which has to stay alive.
  const SweepMode& sweep(const CommandLine& c) { return std::get<SweepMode>(c.mode); }
};

// Each row is parsed as a command line of its own, made of the shared options with the row's cells
// laid over them. A bad row does not end the run: it keeps its place in the table with a refusal,
// and the rows after it are still read.
TEST_F(CasesOption, EachRowIsTheCommandLineWithItsCellsOverIt) {
  const std::string file = write(
      "material,pulse,power-density,threshold\n"
      "c45,10,5000,\n"
      "42CrMo4,,4000,hard=850;soft=600\n"
      "c45,0,100,\n"            // a pulse out of its range: refused
      "c45,1,100,\n"            // a surface below the first level: answered
      "c45,1000,1e6,\n");      // a surface above 10 000 °C: refused
  const CommandLine c = parse({"--cases", file, "--pulse", "100", "--threshold", "hard=800", "--min-time-above", "2",
                               "--depths", "0,0.5", "--json", "-"});
  // Two of the five rows are refused, yet the command line as a whole is accepted.
  ASSERT_FALSE(status(c)) << text(c);
  EXPECT_EQ(c.options.jsonFile, "-");
  const SweepMode& m = sweep(c);
  EXPECT_EQ(m.columns, (std::vector<std::string>{"material", "pulse", "power-density", "threshold"}));
  EXPECT_FALSE(m.solve);
  ASSERT_EQ(m.rows.size(), 5u);

  const SweepRow& first = m.rows[0];
  EXPECT_EQ(first.line, 2);
  // The refusal is dereferenced just when the assertion fails, which is when it is set; the
  // streamed part is not evaluated otherwise.
  ASSERT_FALSE(first.refusal) << *first.refusal;
  EXPECT_EQ(first.options.theCase.material, "c45");
  EXPECT_EQ(first.options.theCase.pulseMs, 10);  // the cell over the command line
  EXPECT_EQ(first.options.theCase.powerDensity, 5000);
  EXPECT_EQ(first.options.minTimeAboveMs, 2);
  EXPECT_EQ(first.options.depthsMm, (std::vector<double>{0, 0.5}));
  // If the row carried the output too, every row would claim standard output for itself.
  EXPECT_FALSE(first.options.jsonFile);  // the sweep's, not the row's
  // An empty cell shows the command line's value in force.
  EXPECT_EQ(first.cells, (std::vector<std::string>{"c45", "10", "5000", "hard=800"}));

  const SweepRow& second = m.rows[1];
  ASSERT_FALSE(second.refusal) << *second.refusal;
  EXPECT_EQ(second.options.theCase.material, "42crmo4");
  EXPECT_EQ(second.options.theCase.pulseMs, 100);  // the command line's
  // The cells keep the spelling of the table, 42CrMo4, while the case above holds the material's
  // own name, 42crmo4. The empty pulse cell is filled with the 100 from the command line.
  EXPECT_EQ(second.cells, (std::vector<std::string>{"42CrMo4", "100", "4000", "hard=850;soft=600"}));
  // Collecting all the names, and not just looking for hard, also shows that the name is there
  // once and that the material's own thresholds still follow the given ones.
  std::vector<std::string> names;
  double hard = 0;
  for (const Threshold& t : second.options.theCase.thresholds) {
    names.push_back(t.name);
    if (t.name == "hard") hard = t.celsius;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"hard", "soft", "melt", "Ac1", "Ac3"}));
  EXPECT_EQ(hard, 850);  // the row's replaces the command line's

  ASSERT_TRUE(m.rows[2].refusal);
  // A row's refusal has neither the leading "pulseheat: " nor the line end that a refused command
  // line carries, so whoever reports it can add the row's place.
  EXPECT_EQ(*m.rows[2].refusal, "--pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000");
  ASSERT_FALSE(m.rows[3].refusal) << *m.rows[3].refusal;
  // A surface that stays below the first level leaves the ladder nothing to reach. In a sweep that
  // is an answer about the case, so the row passes the parse; the check at the end of this test
  // shows that a batch run refuses the same values.
  EXPECT_LT(m.rows[3].options.theCase.surfaceMaxCelsius(), m.rows[3].options.theCase.firstLevel);
  ASSERT_TRUE(m.rows[4].refusal);
  EXPECT_EQ(*m.rows[4].refusal,
            "--power-density: given 1e6 (a surface maximum of 823750.1 °C); accepted: a surface maximum of at "
            "most 10000 °C");
  // Outside a sweep the surface below the first level is still refused.
  EXPECT_EQ(status(parse({"--batch", "--material", "c45", "--pulse", "1", "--power-density", "100"})), 64);
}

// Each row carries its own solve request, and the rule that exactly one half of the flux is given
// applies to the row after its cells are laid over the command line.
TEST_F(CasesOption, WithSolveEachRowIsATarget) {
  const std::string file = write("pulse,target-depth\n10,0.3\n2,0.5\n,0.4\n");
  const CommandLine c = parse({"--cases", file, "--solve", "--material", "42crmo4", "--power-density", "5000"});
  ASSERT_FALSE(status(c)) << text(c);
  const SweepMode& m = sweep(c);
  EXPECT_TRUE(m.solve);
  ASSERT_EQ(m.rows.size(), 3u);
  // A row that gives a pulse over the command line's power density gives
  // both: refused as the same command line would be.
  ASSERT_TRUE(m.rows[0].refusal);
  // Compares the start of the refusal only; its full text is checked with the bad options of a
  // single solve.
  EXPECT_EQ(m.rows[0].refusal->rfind("--solve: given with both --pulse and --power-density", 0), 0u)
      << *m.rows[0].refusal;
  ASSERT_FALSE(m.rows[2].refusal) << *m.rows[2].refusal;
  ASSERT_TRUE(m.rows[2].solve);
  // The empty pulse cell adds nothing, so the power density from the command line is the one given
  // half and the pulse is what this row finds.
  EXPECT_EQ(m.rows[2].solve->powerDensity, 5000);
  EXPECT_EQ(m.rows[2].solve->targetDepthMm, 0.4);
  // The threshold that the solve aims at by default is also the one the hardened depth is judged
  // by.
  EXPECT_EQ(m.rows[2].options.hardeningThreshold, "Ac3");
}

// These faults belong to the sweep as a whole, so they end the run with one line and status 64
// instead of being repeated as a refusal in each row. The table itself is valid, which leaves the
// added option as the cause.
TEST_F(CasesOption, WhatTheSweepDoesNotTakeIsRefusedBeforeAnyRow) {
  const std::string file = write("pulse\n1\n");
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--report", "r.out"},
       "pulseheat: --report: given \"r.out\" with --cases; accepted: --csv FILE|- and --json FILE|- for a "
       "sweep's rows; a sweep writes no report and no plot"},
      {{"--plot", "p.svg"},
       "pulseheat: --plot: given \"p.svg\" with --cases; accepted: --csv FILE|- and --json FILE|- for a "
       "sweep's rows; a sweep writes no report and no plot"},
      {{"--window-pulse", "1:2:2", "--window-power-density", "1:2:2"},
       "pulseheat: --cases: given with a process window; accepted: either --cases or --window-pulse and "
       "--window-power-density"},
      {{"--json", "-", "--csv", "-"},
       "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a file name for "
       "the other"},
      {{"--lang", "de"}, "pulseheat: --lang: given \"de\"; accepted: en or ru"},
      {{"--threads", "0"}, "pulseheat: --threads: given \"0\"; accepted: a whole number of threads from 1 to 1024"},
  };
  for (const auto& k : cases) {
    // The sweep comes first and the row's words are added behind it.
    std::vector<std::string> args = {"--cases", file};
    args.insert(args.end(), k.args.begin(), k.args.end());
    const CommandLine r = support::parseWords(args);
    EXPECT_EQ(status(r), 64) << k.line;
    EXPECT_EQ(text(r), std::string(k.line) + "\n");
  }
  const CommandLine threads = parse({"--cases", file, "--threads", "3"});
  ASSERT_FALSE(status(threads)) << text(threads);
  // A sweep shares its rows among threads, so --threads is taken here as it is with a window.
  EXPECT_EQ(sweep(threads).threads, 3u);
  const CommandLine missing = parse({"--cases", (dir_ / "none.csv").string()});
  // As with a case file, a table that cannot be opened is status 1, not the 64 of a bad option.
  EXPECT_EQ(status(missing), 1);
}

}  // namespace
}  // namespace ph
