// The user's own case: presets, checks, case files and their round trip.
#include "input/case_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "model/crossing_table.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// Runs makeCase for its verdict alone and drops the Case, so a table of expected texts can hold
// refusals and "accepted" side by side. An exception other than CaseError passes through and fails
// the calling test.
std::string message(const CaseInput& in) {
  try {
    makeCase(in);
  } catch (const CaseError& e) {
    return e.what();
  }
  return "accepted";
}

// The second member is the place the value came from. It is the text a refusal puts right after
// "pulseheat: ", so the tests pass an option name or a file, line and key here.
Given<double> opt(double v, const char* where) {
  return {v, where};
}

// Appends without checking the name, the range or an earlier entry of the same name, and without
// going through parseThreshold. Order and repeats therefore reach makeCase exactly as the test
// wrote them.
void addThreshold(CaseInput& in, const char* name, double celsius) {
  Given<Threshold> t;
  t.value.name = name;
  t.value.celsius = celsius;
  t.where = "--threshold";
  in.thresholds.push_back(t);
}

// Runs through the whole material table with nothing but the material given, so the Case must hold
// that row's values unchanged. A new preset is covered as soon as it is in materials().
TEST(Presets, EachIsAnAcceptedCaseWithItsOwnThresholds) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.name);
    EXPECT_FALSE(m.source.empty());
    CaseInput in;
    in.material = Given<std::string>{m.name, "--material"};
    const Case c = makeCase(in);
    EXPECT_EQ(c.density, m.density);
    EXPECT_EQ(c.heatCapacity, m.heatCapacity);
    EXPECT_EQ(c.conductivity, m.conductivity);
    // Naming the material "builtin" counts as the built-in set, the same as naming no material.
    // The other presets must differ from it in at least one value of the calculation.
    EXPECT_EQ(c.builtIn, m.name == "builtin");
    // Each of the material's temperatures is a threshold of its name.
    std::size_t expected = 0;
    // The first pair fixes the element type and the braced ones convert to it. The sequence melt,
    // Ac1, Ac3 is the order makeCase must use, and expected doubles as the index: a temperature
    // the material lacks is skipped and leaves no gap in c.thresholds.
    for (const auto& [name, value] :
         {std::pair{"melt", m.melting}, {"Ac1", m.ac1}, {"Ac3", m.ac3}}) {
      if (!value) continue;
      // An ASSERT, because the next two lines index the vector and must not run past its end.
      ASSERT_LT(expected, c.thresholds.size());
      EXPECT_EQ(c.thresholds[expected].name, name);
      EXPECT_EQ(c.thresholds[expected].celsius, *value);
      ++expected;
    }
    // Catches a surplus threshold, which the loop above would not notice.
    EXPECT_EQ(c.thresholds.size(), expected);
    if (m.ac1) {
      // A steel: it austenitises between Ac1 and Ac3, well below its solidus.
      ASSERT_TRUE(m.ac3 && m.melting && m.criticalCoolingRate);
      EXPECT_LT(*m.ac1, *m.ac3);
      // The margin of 400 K catches swapped or mistyped table entries that a plain comparison
      // would let through.
      EXPECT_LT(*m.ac3, *m.melting - 400);
    }
    // Diffusivity of metals: from titanium alloys (~3e-6 m²/s) to copper (~1.2e-4).
    EXPECT_GT(c.diffusivity(), 2e-6);
    EXPECT_LT(c.diffusivity(), 1.3e-4);
  }
  // The built-in set leads the table, in the same order as the names listed by the refusal of an
  // unknown material.
  EXPECT_EQ(materials().front().name, "builtin");
  EXPECT_EQ(findMaterial("nickel"), nullptr);
}

// A default-constructed Case and the table row "builtin" hold the same constants in two places.
// This test keeps them equal, so that naming the material and leaving it out give one result.
TEST(Presets, BuiltinIsTheBuiltInSetsMaterial) {
  const Material* b = findMaterial("builtin");
  ASSERT_NE(b, nullptr);
  const Case builtIn;
  EXPECT_EQ(b->density, builtIn.density);
  EXPECT_EQ(b->heatCapacity, builtIn.heatCapacity);
  EXPECT_EQ(b->conductivity, builtIn.conductivity);
  // Without a melting temperature the built-in set brings no "melt" threshold of its own, and
  // later tests count on that when they check the number of thresholds.
  EXPECT_FALSE(b->melting);
}

TEST(Presets, NamesAreFoundInEitherCaseAndTheCaseCarriesTheTables) {
  // As the handbooks write them, and as nobody writes them.
  for (const char* name : {"C45", "42CrMo4", "X5CrNi18-10", "Ti6Al4V", "AL6061", "Copper", "TUNGSTEN", "BuiltIn"}) {
    const Material* m = findMaterial(name);
    ASSERT_NE(m, nullptr) << name;
    CaseInput in;
    in.material = Given<std::string>{name, "--material"};
    const Case c = makeCase(in);
    EXPECT_EQ(c.material, m->name) << name;  // the table's own spelling, as --print-case writes it
    // Both sides are optional, so a material without a critical cooling rate must leave the Case
    // without one too.
    EXPECT_EQ(c.criticalCoolingRate, m->criticalCoolingRate) << name;
  }
  // Letters only: the same name with another character is another name.
  EXPECT_EQ(findMaterial("c 45"), nullptr);
  EXPECT_EQ(findMaterial("c45 "), nullptr);
  // A prefix of a name is no match, and neither is a name with something after it: the whole text
  // has to agree, apart from the case of its letters.
  EXPECT_EQ(findMaterial("c4"), nullptr);
  EXPECT_EQ(findMaterial("42CRMO4X"), nullptr);
}

// Traces the merge. "hard" 850 is dropped when "hard" 870 arrives, and the new entry goes to the
// end, which leaves Ac3, hard. The material's melt and Ac1 follow, and its own Ac3 is left out
// because the user gave one: four in all.
TEST(MakeCase, TheUsersThresholdsComeFirstAndReplaceTheMaterialsOfTheirName) {
  CaseInput in;
  in.material = Given<std::string>{"c45", "--material"};
  addThreshold(in, "hard", 850);
  addThreshold(in, "Ac3", 810);
  addThreshold(in, "hard", 870);
  const Case c = makeCase(in);
  ASSERT_EQ(c.thresholds.size(), 4u);
  EXPECT_EQ(c.thresholds[0].name, "Ac3");
  EXPECT_EQ(c.thresholds[0].celsius, 810);
  EXPECT_EQ(c.thresholds[1].name, "hard");
  EXPECT_EQ(c.thresholds[1].celsius, 870);
  EXPECT_EQ(c.thresholds[2].name, "melt");
  EXPECT_EQ(c.thresholds[3].name, "Ac1");
  // A threshold named like a material temperature also sets that temperature, so c.ac3 follows the
  // user's 810 while c.ac1 keeps the preset's value.
  EXPECT_EQ(c.ac3, 810);
  EXPECT_EQ(c.ac1, 725);
}

// The flag follows from the resulting values and not from whether an option was used: giving a
// built-in value again keeps it, and a preset whose three constants are set back regains it.
// Thresholds do not enter into it.
TEST(MakeCase, BuiltInWhenTheCalculationsValuesAreTheBuiltInSets) {
  // The inputs are built by lambdas called on the spot, since an input is filled by assigning
  // single members. The text in what names the row when a check fails.
  const struct {
    const char* what;
    CaseInput in;
    bool builtIn;
  } cases[] = {
      {"nothing given", {}, true},
      {"the built-in pulse given",
       [] {
         CaseInput i;
         i.pulse = opt(1.0, "--pulse");
         return i;
       }(),
       true},
      {"the built-in surface maximum given",
       [] {
         CaseInput i;
         i.surfaceMax = opt(2000, "--surface-max");
         return i;
       }(),
       true},
      {"a threshold only",
       [] {
         CaseInput i;
         addThreshold(i, "hard", 900);
         return i;
       }(),
       true},
      {"a pulse a step away",
       [] {
         CaseInput i;
         // The next double above 1.0 shows that the comparison is exact. With a tolerance, a case
         // that differs slightly from the built-in set would pass for it.
         i.pulse = opt(std::nextafter(1.0, 2.0), "--pulse");
         return i;
       }(),
       false},
      {"a preset",
       [] {
         CaseInput i;
         i.material = Given<std::string>{"c45", "--material"};
         return i;
       }(),
       false},
      {"a preset with the built-in set's values",
       [] {
         CaseInput i;
         i.material = Given<std::string>{"c45", "--material"};
         i.density = opt(7800, "--density");
         i.heatCapacity = opt(500, "--heat-capacity");
         i.conductivity = opt(16.7, "--conductivity");
         return i;
       }(),
       true},
      {"a power density",
       [] {
         CaseInput i;
         // At the 0.04421 K per W/cm² worked out further down, this power heats the surface by
         // about 2000 K. On top of the ambient 20 °C that is near 2020 °C, not the built-in
         // maximum of 2000 °C.
         i.powerDensity = opt(45234.048, "--power-density");
         return i;
       }(),
       false},
      {"points",
       [] {
         CaseInput i;
         // The number of points is no property of the material or the pulse, yet it belongs to the
         // values that decide the flag.
         i.points = Given<long long>{15, "--points"};
         return i;
       }(),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(makeCase(c.in).builtIn, c.builtIn) << c.what;
}

// Compares makeCase's check of the level step with the table's own index arithmetic on both sides
// of the limit, so the two cannot drift apart unnoticed.
TEST(MakeCase, TheLadderFitsTheCrossingTable) {
  // The table's own row count is the oracle: 2·i0 − 1 rows of 1000, i0 from
  // the single-precision peak index the calculation uses.
  for (const double top : {2000.0, 1234.5, 9999.0}) {
    for (const double first : {200.0, 21.0, 777.7}) {
      // The step at which exactly 499 levels lie between first and top. From 200 to 2000 it is
      // 1800 / 499 = 3.607 K, and the factors below then move the step just under, onto and just
      // over that limit.
      const double least = (top - first) / 499;
      for (const double factor : {0.99, 0.9999, 1.0, 1.0001, 1.01}) {
        // The floor of 1 K takes effect for 777.7 to 1234.5, where 456.8 / 499 = 0.915. There the
        // five factors give the same step of 1 and the ladder fits with room to spare.
        const double step = std::max(1.0, least * factor);
        CaseInput in;
        in.surfaceMax = opt(top, "--surface-max");
        in.firstLevel = opt(first, "--first-level");
        in.levelStep = opt(step, "--level-step");
        // A peak index of 500 gives 999 rows and fits, while 501 gives 1001 and does not. The
        // casts to float matter at factors close to 1, where rounding decides which side a step
        // falls on; a check made in double could disagree with the table.
        const bool fits = 2 * peakIndex(static_cast<float>(first), static_cast<float>(step),
                                        static_cast<float>(top)) -
                              1 <=
                          1000;
        const std::string got = message(in);
        EXPECT_EQ(got == "accepted", fits) << top << " " << first << " " << step << ": " << got;
        if (!fits) {
          // rfind with start 0 matches at the beginning of the text or not at all. The remainder
          // holds numbers that change with the row, so it is not compared here.
          EXPECT_EQ(got.rfind("pulseheat: --level-step: given ", 0), 0u) << got;
        }
      }
    }
  }
}

// Each preset above the built-in set has the boiling point of its base metal
// (CRC Handbook), above its melting temperature; an entered one replaces it,
// and must lie above the melting temperature in force, whichever was given.
TEST(MakeCase, TheBoilingPointIsThePresetsOrTheGivenAboveMelting) {
  // An empty optional stands for a material without a boiling point, and the comparison below then
  // demands that the Case has none either.
  const std::pair<const char*, std::optional<double>> presets[] = {
      {"builtin", std::nullopt}, {"c45", 2861},   {"42crmo4", 2861}, {"x5crni18-10", 2861},
      {"ti6al4v", 3287},         {"al6061", 2519}, {"copper", 2562},  {"tungsten", 5555}};
  for (const auto& [name, boiling] : presets) {
    CaseInput in;
    in.material = Given<std::string>{name, "--material"};
    const Case c = makeCase(in);
    EXPECT_EQ(c.boiling, boiling) << name;
    if (c.boiling && c.melting) {
      // Asks for a wide gap and not just a higher value, so that a mistyped or exchanged table
      // entry shows up.
      EXPECT_GT(*c.boiling, *c.melting + 1000) << name;
    }
  }
  CaseInput in;
  in.material = Given<std::string>{"c45", "--material"};
  in.boiling = opt(2750, "--boiling");
  // The entered value wins over the preset's 2861 even though it is lower. It has to lie above the
  // melting temperature, not above the preset's boiling point.
  EXPECT_EQ(makeCase(in).boiling, 2750);
  // The built-in set stays itself with a boiling point: it is no value of the calculation.
  CaseInput builtIn;
  builtIn.boiling = opt(2750, "--boiling");
  EXPECT_TRUE(makeCase(builtIn).builtIn);

  // 1450 is c45's own melting temperature, so this also pins that an equal value is refused.
  in.boiling = opt(1450, "--boiling");
  EXPECT_EQ(message(in),
            "pulseheat: --boiling: given 1450; accepted: a boiling point above the melting "
            "temperature 1450 °C");
  // 50 is out of range and below the melting temperature as well. The message shows that the range
  // is checked first.
  in.boiling = opt(50, "--boiling");
  EXPECT_EQ(message(in),
            "pulseheat: --boiling: given 50; accepted: a boiling point in °C from 100 to 10000, "
            "above the melting temperature");
  // Without the entered value the preset's 2861 is back in force. The melting temperature is now
  // the value the user gave, so the refusal must name --threshold and not --boiling.
  in.boiling.reset();
  addThreshold(in, "melt", 2900);
  EXPECT_EQ(message(in),
            "pulseheat: --threshold: given melt=2900; accepted: a melting temperature below the "
            "boiling point 2861 °C of c45");
}

// Pins the complete wording in its three parts: the place, the value given and what is accepted. A
// change to a limit, a unit or a phrase in makeCase has to be made here as well.
TEST(MakeCase, EachBadValueNamesWhereItWasGivenAndWhatIsAccepted) {
  // Gives a row an empty input with just the named members set. The rest comes from the built-in
  // set, which is where the 20 °C, 200 °C and 2000 °C in the expected texts come from.
  auto with = [](auto set) {
    CaseInput i;
    set(i);
    return i;
  };
  const struct {
    CaseInput in;
    const char* expected;
  } cases[] = {
      {with([](CaseInput& i) { i.density = opt(50, "--density"); }),
       "pulseheat: --density: given 50; accepted: a density in kg/m³ from 100 to 30000"},
      {with([](CaseInput& i) { i.heatCapacity = opt(5001, "job.toml:2: heat-capacity"); }),
       "pulseheat: job.toml:2: heat-capacity: given 5001; accepted: a specific heat in J/(kg·K) "
       "from 100 to 5000"},
      {with([](CaseInput& i) { i.conductivity = opt(0.05, "--conductivity"); }),
       "pulseheat: --conductivity: given 0.05; accepted: a conductivity in W/(m·K) from 0.1 to "
       "500"},
      {with([](CaseInput& i) { i.pulse = opt(20000, "--pulse"); }),
       "pulseheat: --pulse: given 20000; accepted: a pulse length in ms from 0.001 to 10000"},
      {with([](CaseInput& i) { i.depth = opt(0, "--depth"); }),
       "pulseheat: --depth: given 0; accepted: a depth in mm from 0.001 to 100"},
      {with([](CaseInput& i) { i.error = opt(0.1, "--error"); }),
       "pulseheat: --error: given 0.1; accepted: a relative error from 1e-5 to 1e-2"},
      {with([](CaseInput& i) {
         // One below the smallest count accepted. Several other rows also sit just past a limit,
         // such as 5001 for the heat capacity and 10001 for the surface maximum.
         i.points = Given<long long>{2, "--points"};
       }),
       "pulseheat: --points: given 2; accepted: a whole number from 3 to 16"},
      {with([](CaseInput& i) { i.ambient = opt(-250, "--ambient"); }),
       "pulseheat: --ambient: given -250; accepted: a temperature in °C from -200 to 1000"},
      {with([](CaseInput& i) {
         i.material = Given<std::string>{"Steel", "a.toml:1: material"};
       }),
       "pulseheat: a.toml:1: material: given \"Steel\"; accepted: one of builtin, c45, 42crmo4, "
       "x5crni18-10, "
       "ti6al4v, al6061, copper, tungsten (either case; see --list-materials)"},
      {with([](CaseInput& i) {
         // Both places are given so that the message can name the two of them. The surface maximum
         // is reported as the offending value and the power density as the one it clashes with.
         i.powerDensity = opt(1e5, "a.toml:1: power-density");
         i.surfaceMax = opt(1500, "a.toml:2: surface-max");
       }),
       "pulseheat: a.toml:2: surface-max: given 1500 with a.toml:1: power-density; accepted: "
       "either a power "
       "density or a surface maximum, not both"},
      {with([](CaseInput& i) { i.surfaceMax = opt(10001, "--surface-max"); }),
       "pulseheat: --surface-max: given 10001; accepted: a surface maximum of at most 10000 °C"},
      {with([](CaseInput& i) { i.surfaceMax = opt(200, "--surface-max"); }),
       "pulseheat: --surface-max: given 200; accepted: a surface maximum above the first level 200 "
       "°C"},
      // The built-in set's 1 ms pulse into 16.7 W/(m·K), 7800 kg/m³, 500 J/(kg·K):
      // 2·q0·sqrt(a·to/π)/k = 0.04421 K per W/cm².
      {with([](CaseInput& i) { i.powerDensity = opt(4000, "--power-density"); }),
       "pulseheat: --power-density: given 4000 (a surface maximum of 196.9 °C); accepted: a "
       "surface maximum "
       "above the first level 200 °C"},
      {with([](CaseInput& i) { i.firstLevel = opt(20, "--first-level"); }),
       "pulseheat: --first-level: given 20; accepted: a first level above the ambient temperature "
       "20 °C"},
      {with([](CaseInput& i) { i.ambient = opt(200, "--ambient"); }),
       "pulseheat: --ambient: given 200; accepted: an ambient temperature below the first level "
       "200 °C"},
      {with([](CaseInput& i) { i.firstLevel = opt(2000, "--first-level"); }),
       "pulseheat: --first-level: given 2000; accepted: a first level below the surface maximum "
       "2000 °C"},
      {with([](CaseInput& i) { i.levelStep = opt(3.6, "--level-step"); }),
       "pulseheat: --level-step: given 3.6; accepted: at most 499 levels from the first level 200 "
       "°C below the "
       "surface maximum 2000 °C (the table's 1000 rows), here a step of at least 3.61 K"},
      {with([](CaseInput& i) { addThreshold(i, "cold", 20); }),
       "pulseheat: --threshold: given cold=20; accepted: a threshold above the ambient temperature "
       "20 °C and at "
       "most 10000 °C"},
  };
  // When two values clash, the one the user entered is named: first level 20 against the ambient
  // default, or ambient 200 against the first-level default, and equality is refused in both. In
  // the ladder row 1800 / 499 = 3.607 is printed as 3.61, a step that does fit, as 1800 / 3.61 is
  // 498.6 levels.
  for (const auto& c : cases) EXPECT_EQ(message(c.in), c.expected);
}

// The entire text must be the number: spaces at either end, a decimal comma, trailing letters and
// hexadecimal are refused. So are nan and inf, which C's own conversion functions would take.
TEST(ParseValue, NumbersAreWholeFiniteTexts) {
  for (const char* bad : {"", "abc", "1,5", "1.5x", "nan", "inf", "-inf", "0x10", " 1", "1 "}) {
    EXPECT_THROW(parseNumber(bad, "pulse", "--pulse"), CaseError) << bad;
  }
  EXPECT_EQ(parseNumber("+2.5e-1", "pulse", "--pulse"), 0.25);
  EXPECT_EQ(parseNumber("-40", "ambient", "--ambient"), -40);
  // A count is judged by its spelling, so "3.0" and "1e1" are refused even though their values are
  // whole.
  for (const char* bad : {"", "3.0", "1e1", "x"})
    EXPECT_THROW(parseCount(bad, "points", "--points"), CaseError);
  EXPECT_EQ(parseCount("12", "points", "--points"), 12);
  // The name may contain a dot, and so may the number. The equals sign is what separates them.
  const Threshold t = parseThreshold("Ac3.hi=905.5", "--threshold");
  EXPECT_EQ(t.name, "Ac3.hi");
  EXPECT_EQ(t.celsius, 905.5);
  // Covers a missing name, a missing sign, a missing number, a space in the name, a letter o
  // inside the number, and bytes beyond ASCII, which do not count as letters.
  for (const char* bad : {"=900", "hard", "hard=", "ha rd=900", "hard=9o0", "h\xd0\xa0=900"}) {
    EXPECT_THROW(parseThreshold(bad, "--threshold"), CaseError) << bad;
  }
}

class CaseFileTest : public support::FolderTest {
 protected:
  // Returns the path for readCaseFile. Calls without a name share job.toml, so a test that writes
  // several texts relies on the new one replacing the old and must read each before it writes the
  // next.
  fs::path write(const std::string& text, const char* name = "job.toml") { return writeFile(name, text); }
  // The message with the folder taken out.
  std::string refusal(const std::string& text) {
    // Takes the text through reading and checking in one go, so a refusal from either stage comes
    // back the same way and a row need not say which one is meant.
    const fs::path file = write(text);
    try {
      makeCase(readCaseFile(file));
    } catch (const CaseError& e) {
      std::string m = e.what();
      const std::string folder = dir_.string() + "/";
      // The temporary folder differs from run to run, so it is cut out wherever it occurs. The
      // loop ends because each pass shortens the text, and folder holds at least the slash.
      for (std::size_t at; (at = m.find(folder)) != std::string::npos;) m.erase(at, folder.size());
      return m;
    }
    return "accepted";
  }
};

TEST_F(CaseFileTest, KeysAreTheLongOptions) {
  // Numbers for real-valued keys may be written as integers, as with pulse and first-level, or
  // with a point or exponent. The constants given here replace c45's own, such as its density of
  // 7850.
  const Case c =
      makeCase(readCaseFile(write("# a carbon steel\n"
                                  "material = \"c45\"\n"
                                  "pulse = 5\n"
                                  "power-density = 2.5e4\n"
                                  "ambient = -10.5\n"
                                  "first-level = 300\n"
                                  "level-step = 50.0\n"
                                  "depth = 1.5\n"
                                  "points = 12\n"
                                  "error = 1e-5\n"
                                  "density = 7860\n"
                                  "heat-capacity = 470\n"
                                  "conductivity = 45\n"
                                  "threshold = [\"hard=850\", \"soft=600\"]\n")));
  EXPECT_EQ(c.material, "c45");
  EXPECT_EQ(makeCase(readCaseFile(write("material = \"C45\"\n"))).material, "c45");
  EXPECT_EQ(c.pulseMs, 5);
  EXPECT_EQ(c.powerDensity, 2.5e4);
  // A power density and a surface maximum exclude each other, so the Case must leave the second
  // empty and not fill in the built-in 2000 °C.
  EXPECT_FALSE(c.surfaceMax);
  EXPECT_EQ(c.ambient, -10.5);
  EXPECT_EQ(c.firstLevel, 300);
  EXPECT_EQ(c.levelStep, 50);
  EXPECT_EQ(c.depthMm, 1.5);
  EXPECT_EQ(c.points, 12);
  EXPECT_EQ(c.error, 1e-5);
  EXPECT_EQ(c.density, 7860);
  EXPECT_EQ(c.heatCapacity, 470);
  EXPECT_EQ(c.conductivity, 45);
  // The two from the file come first, then c45's melt, Ac1 and Ac3.
  ASSERT_EQ(c.thresholds.size(), 5u);
  EXPECT_EQ(c.thresholds[1].name, "soft");
  EXPECT_FALSE(c.builtIn);

  // The other accepted form, a table of names and temperatures. No material is given here, so just
  // the two entries from the file remain.
  const Case t = makeCase(readCaseFile(write("[threshold]\nhard = 850\nmelt = 1400.5\n")));
  ASSERT_EQ(t.thresholds.size(), 2u);
  EXPECT_EQ(t.thresholds[0].name, "hard");
  EXPECT_EQ(t.thresholds[1].name, "melt");
  // The built-in set has no melting temperature, but a threshold of that name gives the Case one.
  EXPECT_EQ(t.melting, 1400.5);
}

TEST_F(CaseFileTest, EachBadFileNamesItsLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"pulse = 5\ncolour = 3\n",
       "pulseheat: job.toml:2: unknown key \"colour\"; accepted: the keys material, density, "
       "heat-capacity, "
       "conductivity, boiling, pulse, power-density, surface-max, power, absorptivity, spot, speed, offset, ambient, first-level, level-step, depth, "
       "points, error, "
       "threshold, latent-heat, solidus, liquidus, transformations, convection, emissivity, properties, "
       "solver, schedule, pulses, period, thickness"},
      {"pulse = \"5\"\n",
       "pulseheat: job.toml:1: pulse: given the string \"5\"; accepted: a pulse length in ms from "
       "0.001 to 10000"},
      {"\n\npulse = 0\n",
       "pulseheat: job.toml:3: pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000"},
      {"pulse = nan\n",
       "pulseheat: job.toml:1: pulse: given nan; accepted: a pulse length in ms from 0.001 to "
       "10000"},
      {"points = 16.0\n",
       "pulseheat: job.toml:1: points: given 16.0; accepted: a whole number from 3 to 16"},
      {"material = 45\n",
       "pulseheat: job.toml:1: material: given 45; accepted: one of builtin, c45, 42crmo4, "
       "x5crni18-10, ti6al4v, "
       "al6061, copper, tungsten (either case; see --list-materials)"},
      {"threshold = \"hard=850\"\n",
       "pulseheat: job.toml:1: threshold: given the string \"hard=850\"; accepted: an array of "
       "\"NAME=°C\" "
       "strings, or a table of NAME = °C (NAME of letters, digits, '_', '-' or '.')"},
      {"threshold = [\"hard=850\",\n  \"soft\"]\n",
       "pulseheat: job.toml:2: threshold: given \"soft\"; accepted: NAME=°C, NAME of letters, "
       "digits, '_', '-' "
       "or '.', the temperature above the ambient and at most 10000"},
      {"[threshold]\nhard = true\n",
       "pulseheat: job.toml:2: threshold.hard: given true; accepted: an array of \"NAME=°C\" "
       "strings, or a table "
       "of NAME = °C (NAME of letters, digits, '_', '-' or '.')"},
      {"pulse = 5\npulse = 6\n",
       "pulseheat: job.toml:2: not a TOML case file (Error while parsing key-value pair: cannot "
       "redefine "
       "existing integer 'pulse'); accepted: key = value lines, the keys being the long options "
       "without "
       "the dashes"},
      {"pulse 5\n",
       "pulseheat: job.toml:1: not a TOML case file (Error while parsing key-value pair: expected "
       "'=', saw '5'); "
       "accepted: key = value lines, the keys being the long options without the dashes"},
      {"ambient = 25\nfirst-level = 20\n",
       "pulseheat: job.toml:2: first-level: given 20; accepted: a first level above the ambient "
       "temperature 25 °C"},
  };
  // Two of the expected texts carry the TOML parser's own wording in brackets, so they depend on
  // the parser as well as on the code that reads the case. In the last row both values come from
  // the file, and the first level is the one blamed.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.expected) << c.text;
}

// A real material: tables in place of the constants, latent and
// transformation heats, surface losses, the preset's tables and the solver.
TEST_F(CaseFileTest, TablesHeatsAndLossesMakeANumericalCase) {
  const Case c = makeCase(readCaseFile(write("material = \"c45\"\n"
                                             "conductivity = [[20, 50], [800, 25.5], [1200, 30]]\n"
                                             "heat-capacity = [[20, 450], [700, 800]]\n"
                                             "latent-heat = 2.7e5\n"
                                             "solidus = 1450\n"
                                             "liquidus = 1500\n"
                                             "transformations = [[720, 780, 1.5e4]]\n"
                                             "convection = 25\n"
                                             "emissivity = 0.4\n"
                                             "power-density = 1e4\n")));
  EXPECT_TRUE(c.numerical());
  EXPECT_FALSE(c.builtIn);
  ASSERT_TRUE(c.real.conductivity && c.real.heatCapacity);
  // A quantity without a table stays empty in real, and its constant is used in its place.
  EXPECT_FALSE(c.real.density);
  EXPECT_EQ(c.real.conductivity->at(800), 25.5);
  EXPECT_EQ(c.real.heatCapacity->at(1000), 800);  // constant beyond the last point
  ASSERT_TRUE(c.real.latent);
  EXPECT_EQ(c.real.latent->solidus, 1450);
  EXPECT_EQ(c.real.latent->joulesPerKg, 2.7e5);
  ASSERT_EQ(c.real.transformations.size(), 1u);
  EXPECT_EQ(c.real.losses.convection, 25);
  EXPECT_EQ(c.real.losses.emissivity, 0.4);
  // Joins tables and constants into the one material that the calculation works with, so callers
  // need not ask which kind was given.
  const physics::ThermalMaterial m = c.thermalMaterial();
  EXPECT_EQ(m.density.at(500), 7850);  // the preset's constant where no table is given

  // The printed case reads back to the same material and the same text.
  const std::string text = caseFileText(c);
  const Case back = makeCase(readCaseFile(write(text, "back.toml")));
  // Equal text after a second pass shows that the written form is stable. The two checks after it
  // look at the tables and heats themselves, in case something is missing from both texts.
  EXPECT_EQ(caseFileText(back), text);
  EXPECT_EQ(back.real.conductivity->points().size(), 3u);
  EXPECT_EQ(back.real.latent->liquidus, 1500);
}

// Having tables for a preset does not switch them on. Without properties = "tables" the Case keeps
// the constants, carries nothing in real and is not numerical.
TEST_F(CaseFileTest, PresetTablesOnlyWhenAskedAndNumbersOverThem) {
  const Case constants = makeCase(readCaseFile(write("material = \"c45\"\n")));
  EXPECT_FALSE(constants.numerical());
  EXPECT_FALSE(constants.real.any());
  const Case tables = makeCase(readCaseFile(write("material = \"c45\"\nproperties = \"tables\"\n")));
  EXPECT_TRUE(tables.numerical());
  EXPECT_TRUE(tables.real.presetTables && tables.real.conductivity && tables.real.latent);
  // A number replaces the preset's table; latent heat values replace the
  // preset's one by one.
  const Case mixed = makeCase(readCaseFile(
      write("material = \"c45\"\nproperties = \"tables\"\nconductivity = 40\nliquidus = 1520\n")));
  // The number has to remove the table as well as set the constant, otherwise the table would
  // still be the value in force.
  EXPECT_FALSE(mixed.real.conductivity);
  EXPECT_EQ(mixed.conductivity, 40);
  EXPECT_EQ(mixed.real.latent->liquidus, 1520);
  // One entered latent heat value does not discard the others: the solidus is still the preset's
  // beside the new liquidus of 1520.
  EXPECT_EQ(mixed.real.latent->solidus, tables.real.latent->solidus);
  // --solver numerical makes a constant case numerical, never the built-in set.
  CaseInput in;
  in.solver = Given<std::string>{"numerical", "--solver"};
  const Case cross = makeCase(in);
  EXPECT_TRUE(cross.numerical());
  EXPECT_FALSE(cross.builtIn);
  // The same input with the solver name replaced. Asking for the exact solver leaves the built-in
  // set what it is, so the flag depends on the solver chosen and not on the option being there.
  in.solver = Given<std::string>{"exact", "--solver"};
  EXPECT_TRUE(makeCase(in).builtIn);
}

// Points are counted from 1. The order of temperatures and the sign of values have messages of
// their own; a positive value outside the range, such as a density of 50, is shown with its whole
// point.
TEST_F(CaseFileTest, BadTablesAndHeatsNameTheirLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"conductivity = [[20, 50], [10, 40]]\n",
       "pulseheat: job.toml:1: conductivity: given point 2's temperature is not above point 1's; accepted: "
       "a conductivity in W/(m·K) from 0.1 to 500, or a table [[°C, W/(m·K)], ...]"},
      {"heat-capacity = [[20, 450], [700, 0]]\n",
       "pulseheat: job.toml:1: heat-capacity: given point 2's value is not positive; accepted: a specific "
       "heat in J/(kg·K) from 100 to 5000, or a table [[°C, J/(kg·K)], ...]"},
      {"density = [[20, 7800], [700, 50]]\n",
       "pulseheat: job.toml:1: density: given point 2 [700, 50]; accepted: a density in kg/m³ from 100 to "
       "30000, or a table [[°C, kg/m³], ...]"},
      {"conductivity = [[20, 50],\n  [30]]\n",
       "pulseheat: job.toml:2: conductivity: given an array; accepted: a conductivity in W/(m·K) from 0.1 "
       "to 500, or a table [[°C, W/(m·K)], ...]"},
      {"conductivity = []\n",
       "pulseheat: job.toml:1: conductivity: given an empty table; accepted: a conductivity in W/(m·K) "
       "from 0.1 to 500, or a table [[°C, W/(m·K)], ...]"},
      {"latent-heat = 2e5\nsolidus = 1500\nliquidus = 1400\n",
       "pulseheat: job.toml:2: solidus: given a solidus of 1500 °C above the liquidus 1400 °C; accepted: a "
       "solidus at most the liquidus (equal for a pure metal)"},
      {"latent-heat = 2e5\n",
       "pulseheat: job.toml:1: latent-heat: given 2e+05 alone; accepted: latent-heat, solidus and "
       "liquidus together (solidus = liquidus for a pure metal), or --properties tables for a preset's"},
      {"transformations = [[800, 700, 1e4]]\n",
       "pulseheat: job.toml:1: transformations: given transformation 1 [800, 700, 10000]; accepted: an "
       "array of [°C from, °C to, J/kg] triples, from at most to, the heat 0 to 1e7, from above the "
       "ambient temperature"},
      {"emissivity = 1.5\n", "pulseheat: job.toml:1: emissivity: given 1.5; accepted: an emissivity from 0 to 1"},
      {"properties = \"tables\"\n",
       "pulseheat: job.toml:1: properties: given \"tables\" for the material builtin; accepted: "
       "\"constants\", or \"tables\" for a preset with tables: c45, 42crmo4, x5crni18-10, ti6al4v, "
       "al6061, copper, tungsten"},
      {"properties = \"handbook\"\n",
       "pulseheat: job.toml:1: properties: given \"handbook\"; accepted: \"tables\" (the preset's "
       "temperature tables) or \"constants\" (its constant values)"},
      {"solver = \"exact\"\nconvection = 10\n",
       "pulseheat: job.toml:1: solver: given \"exact\" for a material with temperature tables, latent or "
       "transformation heat or surface losses; accepted: \"numerical\" or \"auto\" for such a material; "
       "\"exact\" for constant properties"},
      {"solver = \"fast\"\n",
       "pulseheat: job.toml:1: solver: given \"fast\"; accepted: \"exact\" (constant properties only), "
       "\"numerical\" or \"auto\""},
  };
  // Where several keys belong together, one line is named: solidus for a pair in the wrong order,
  // latent-heat when its partners are absent, and solver when "exact" meets surface losses.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.expected) << c.text;
}

TEST_F(CaseFileTest, AFileThatCannotBeReadIsStatusOne) {
  // One path does not exist and the other is the test's folder itself, which exists but is no
  // file.
  for (const fs::path& file : {dir_ / "missing.toml", dir_}) {
    try {
      readCaseFile(file);
      // Reached when nothing was thrown. It records the failure and lets the loop go on to the
      // next path.
      ADD_FAILURE() << file;
    } catch (const CaseError& e) {
      EXPECT_EQ(exitCode(e.status()), 1);
      // Looks for the beginning of the reason and leaves out what follows the colon, which differs
      // between the two paths.
      EXPECT_NE(std::string(e.what()).find("cannot open the case file " + file.string() + ": "),
                std::string::npos);
    }
  }
}

// Puts the separator between parts and not after the last: "a" three times with "." gives "a.a.a".
// An n of 0 gives an empty string.
std::string repeated(const std::string& part, std::size_t n, const std::string& between) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += (i ? between : "") + part;
  return s;
}

// The parser would descend once per key part or nested value; each bound is
// checked before it runs, so a file past one is refused with its line, not
// a crash. Just inside each bound is still a case file.
TEST_F(CaseFileTest, BoundsOfSizeDepthAndLengthAreRefusedWithStatus64) {
  // The key bound and the nesting bound share this ending, and it is compared in full for one row
  // of each.
  const std::string depthAccepted =
      "accepted: keys of at most 16 dotted parts (a table header alike) and values nested at "
      "most 32 arrays or inline tables deep";
  const struct {
    std::string text;
    std::string expected;  // the message's start, or "accepted"
  } cases[] = {
      // A table header of 31 000 parts overflowed the parser's stack.
      {"[" + repeated("a", 31000, ".") + "]\n",
       "pulseheat: job.toml:1: given a key of more than 16 dotted parts; " + depthAccepted},
      {"pulse = 5\n" + repeated("a", 17, ".") + " = 1\n",
       "pulseheat: job.toml:2: given a key of more than 16 dotted parts"},
      {repeated("\"q\"", 17, " . ") + " = 1\n", "pulseheat: job.toml:1: given a key of more than 16"},
      {"x = {" + repeated("a", 17, ".") + " = 1}\n", "pulseheat: job.toml:1: given a key of more than 16"},
      {"x = " + std::string(33, '[') + "1" + std::string(33, ']') + "\n",
       "pulseheat: job.toml:1: given values nested more than 32 deep; " + depthAccepted},
      {"x = " + repeated("{a = ", 33, "") + "1" + std::string(33, '}') + "\n",
       "pulseheat: job.toml:1: given values nested more than 32 deep"},
      // Inside the bounds the parser runs and says what it thinks of the key.
      {repeated("a", 16, ".") + " = 1\n", "pulseheat: job.toml:1: unknown key \"a\""},
      {"x = " + std::string(32, '[') + "1" + std::string(32, ']') + "\n",
       "pulseheat: job.toml:1: unknown key \"x\""},
      // Dots and brackets inside strings and comments are not keys.
      {"threshold = [\"" + repeated("a", 20, ".") + "=800\"]  # " + std::string(40, '[') + "\n",
       "pulseheat: job.toml:1: threshold: given \"" + repeated("a", 20, ".") + "=800\""},
      {"# " + repeated("a", 40, ".") + "\nthreshold = ['''" + repeated("b", 40, ".") + "=''']\n",
       "pulseheat: job.toml:2: threshold: given"},
      {"pulse = 1.5\nthreshold = [" + repeated("\"t=800\"", 10000, ",") + "]\n", "accepted"},
      {"threshold = [" + repeated("\"t=800\"", 10001, ",") + "]\n",
       "pulseheat: job.toml:1: given an array of 10001 items; accepted: arrays of at most 10000 items"},
      {"# " + std::string(1024 * 1024, 'x') + "\n",
       "pulseheat: job.toml: given a file of 1048579 bytes; accepted: a case file of at most "
       "1048576 bytes (1 MiB)"},
      // An empty file, or comments alone, is no case: the built-in case is
      // what no option at all gives.
      {"", "pulseheat: job.toml: given a case file with no key;"},
      {"# pulse = 5\n\n   \n", "pulseheat: job.toml: given a case file with no key;"},
  };
  // The rows stand in pairs around the limits: 17 key parts against 16, 33 levels against 32,
  // 10001 items against 10000. The comment row is 2 + 1048576 + 1 = 1048579 bytes, three too many.
  // The 10000 equal thresholds pass because they merge into one.
  for (const auto& c : cases) {
    // Cut to 80 characters because some texts are tens of thousands of bytes long and one exceeds
    // a megabyte.
    SCOPED_TRACE(c.text.substr(0, 80));
    const std::string got = refusal(c.text);
    // Compares as much as the row gives. Where the ending is left out, the row is about which
    // bound was hit.
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected);
    if (c.expected != "accepted") {
      try {
        // refusal returned just the text, so the file it left behind is read once more to get at
        // the status. That this throws is already settled by the comparison above.
        makeCase(readCaseFile(dir_ / "job.toml"));
      } catch (const CaseError& e) {
        EXPECT_EQ(e.status(), ExitStatus::kUsage);
      }
    }
  }
}

// The thresholds of different names are bounded; a repeated name replaces
// the earlier one and moves to the end, however many repeats there are.
TEST_F(CaseFileTest, ThresholdsAreBoundedAndARepeatReplacesTheEarlier) {
  std::string names;
  // The separator also carries the opening quote of the next item, and the closing quote follows
  // the number, giving "t0=800", "t1=800" and so on up to t99.
  for (int i = 0; i < 100; ++i) names += (i ? ", \"t" : "\"t") + std::to_string(i) + "=800\"";
  const Case hundred = makeCase(readCaseFile(write("threshold = [" + names + "]\n")));
  EXPECT_EQ(hundred.thresholds.size(), 100u);
  // The one hundred and first name is what tips it over. With exactly 100 the case above is
  // accepted.
  EXPECT_EQ(refusal("threshold = [" + names + ", \"t100=800\"]\n"),
            "pulseheat: job.toml:1: threshold: given more than 100 thresholds; accepted: at most "
            "100 thresholds of different names");

  // Starts with a and b. The 5000 repeats move a behind b, then c is added, and the last b
  // replaces the first and goes behind c, so the final order is a, c, b. The 5004 items stay under
  // the bound of 10000 for an array.
  std::string repeats = "\"a=300\", \"b=400\"";
  for (int i = 0; i < 5000; ++i) repeats += ", \"a=" + std::to_string(301 + i % 500) + "\"";
  repeats += ", \"c=500\", \"b=450\"";
  const Case c = makeCase(readCaseFile(write("threshold = [" + repeats + "]\n")));
  ASSERT_EQ(c.thresholds.size(), 3u);
  EXPECT_EQ(c.thresholds[0].name, "a");
  // The last repeat has i = 4999, and 4999 % 500 = 499, which makes 800. An earlier value here
  // would mean that a repeat was ignored.
  EXPECT_EQ(c.thresholds[0].celsius, 301 + 4999 % 500);
  EXPECT_EQ(c.thresholds[1].name, "c");
  EXPECT_EQ(c.thresholds[2].name, "b");
  EXPECT_EQ(c.thresholds[2].celsius, 450);
}

// What is not a regular file is refused by its kind before a byte is read:
// a named pipe would block in open() until a writer came, a device may never
// end (or end at once, /dev/null read as the built-in case). An anonymous
// pipe, a shell's process substitution, is read.
TEST_F(CaseFileTest, OnlyARegularFileOrAnAnonymousPipeIsRead) {
  // Nobody writes to this pipe, so a reader that opened it before looking at its kind would hang
  // the test and not fail it.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.toml").c_str(), 0600), 0);
  // The links check that the kind is taken from what a link leads to. The one that points to
  // itself leads nowhere, and the system's own reason is passed on.
  fs::create_symlink("/dev/zero", dir_ / "zero.toml");
  fs::create_symlink(dir_ / "loop.toml", dir_ / "loop.toml");
  const struct {
    fs::path file;
    std::string reason;
  } cases[] = {
      {dir_ / "fifo.toml", "cannot open the case file " + (dir_ / "fifo.toml").string() +
                               ": it is a named pipe, not a regular file"},
      {dir_ / "zero.toml", "cannot open the case file " + (dir_ / "zero.toml").string() +
                               ": it is a character device, not a regular file"},
      {"/dev/null", "cannot open the case file /dev/null: it is a character device, not a regular file"},
      {"/dev/urandom",
       "cannot open the case file /dev/urandom: it is a character device, not a regular file"},
      {dir_ / "loop.toml", "cannot open the case file " + (dir_ / "loop.toml").string() +
                               ": Too many levels of symbolic links"},
      // A regular file whose read fails: the system's reason, not an internal error.
      {"/proc/self/mem", "cannot read the case file /proc/self/mem: Input/output error"},
  };
  // The /proc/self/mem row is a regular file that opens normally. Its read starts at address 0,
  // which is not mapped, so the error comes from reading and the message says "cannot read"
  // instead of "cannot open".
  for (const auto& c : cases) {
    try {
      readCaseFile(c.file);
      ADD_FAILURE() << c.file;
    } catch (const CaseError& e) {
      // These are failures of the file, so the status is kFile and not the kUsage that a faulty
      // content gets.
      EXPECT_EQ(e.status(), ExitStatus::kFile) << c.file;
      EXPECT_EQ(std::string(e.what()), "pulseheat: " + c.reason);
    }
  }

  // The writer has written and gone before the file is opened: the bytes are
  // still in the pipe, and the open must not wait for another writer.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string text = "pulse = 5\n";
  // The few bytes fit into the pipe's buffer, so the write returns although nobody is reading yet.
  ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(ends[1]);
  // The path names the read end by its descriptor, so ends[0] has to stay open until the file has
  // been read. The write end is closed beforehand, or the reader would wait for more and not meet
  // the end of the data.
  const Case c = makeCase(readCaseFile("/dev/fd/" + std::to_string(ends[0])));
  ::close(ends[0]);
  EXPECT_EQ(c.pulseMs, 5);
}

// The file gives a power density and the options a surface maximum. Within one source that is
// refused as a contradiction; across the two, overlay has to drop the file's so that the option
// wins.
TEST_F(CaseFileTest, WhatOptionsAddOverridesTheFile) {
  CaseInput file =
      readCaseFile(write("pulse = 5\npower-density = 3e4\nthreshold = [\"hard=850\"]\n"));
  CaseInput cl;
  cl.surfaceMax = opt(1800, "--surface-max");
  cl.pulse = opt(2, "--pulse");
  // The same name in both sources leaves one threshold with the later value, 900, and not two
  // entries.
  addThreshold(cl, "hard", 900);
  const Case c = makeCase(overlay(file, cl));
  EXPECT_EQ(c.pulseMs, 2);
  EXPECT_FALSE(c.powerDensity);
  EXPECT_EQ(c.surfaceMax, 1800);
  ASSERT_EQ(c.thresholds.size(), 1u);
  EXPECT_EQ(c.thresholds[0].celsius, 900);
}

// Compares with exact equality, as a round trip must not lose a digit. A new member of Case needs
// a line here, or this comparison passes over it. The member real is left out, since the inputs
// compared use constants.
void expectSameCase(const Case& a, const Case& b) {
  EXPECT_EQ(a.material, b.material);
  EXPECT_EQ(a.density, b.density);
  EXPECT_EQ(a.heatCapacity, b.heatCapacity);
  EXPECT_EQ(a.conductivity, b.conductivity);
  EXPECT_EQ(a.pulseMs, b.pulseMs);
  EXPECT_EQ(a.powerDensity, b.powerDensity);
  // Calls the method and does not compare the surfaceMax member, so a case given by power density
  // is also checked by the temperature it leads to.
  EXPECT_EQ(a.surfaceMaxCelsius(), b.surfaceMaxCelsius());
  EXPECT_EQ(a.ambient, b.ambient);
  EXPECT_EQ(a.firstLevel, b.firstLevel);
  EXPECT_EQ(a.levelStep, b.levelStep);
  EXPECT_EQ(a.depthMm, b.depthMm);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.error, b.error);
  // Guards the indexing below. An ASSERT in a helper leaves the helper alone, so after a mismatch
  // the caller still goes on to its text comparison.
  ASSERT_EQ(a.thresholds.size(), b.thresholds.size());
  for (std::size_t i = 0; i < a.thresholds.size(); ++i) {
    EXPECT_EQ(a.thresholds[i].name, b.thresholds[i].name);
    EXPECT_EQ(a.thresholds[i].celsius, b.thresholds[i].celsius);
  }
  EXPECT_EQ(a.melting, b.melting);
  EXPECT_EQ(a.ac1, b.ac1);
  EXPECT_EQ(a.ac3, b.ac3);
  EXPECT_EQ(a.criticalCoolingRate, b.criticalCoolingRate);
  EXPECT_EQ(a.boiling, b.boiling);
  EXPECT_EQ(a.builtIn, b.builtIn);
}

TEST_F(CaseFileTest, ThePrintedCaseReadsBackToTheSameCase) {
  auto with = [](auto set) {
    CaseInput i;
    set(i);
    return i;
  };
  // The empty input comes first, so the built-in case has to survive being written out and read
  // back too, with its flag intact.
  const CaseInput inputs[] = {
      {},
      with([](CaseInput& i) {
        i.material = Given<std::string>{"c45", "--material"};
        i.pulse = opt(5, "--pulse");
        addThreshold(i, "hard", 850);
      }),
      // Values without a short decimal form, and a power density.
      with([](CaseInput& i) {
        i.material = Given<std::string>{"al6061", "--material"};
        // 0.1 + 0.2 is 0.30000000000000004 as a double. Written with fewer than 17 significant
        // digits it would read back as another number, and expectSameCase would fail.
        i.pulse = opt(0.1 + 0.2, "--pulse");
        i.powerDensity = opt(1.0e5 / 3.0, "--power-density");
        i.ambient = opt(-17.0 / 7.0, "--ambient");
        i.levelStep = opt(37.25, "--level-step");
        i.depth = opt(2.0 / 3.0, "--depth");
        i.points = Given<long long>{3, "--points"};
        i.error = opt(3.3e-5, "--error");
      }),
      // A material temperature given again with the material's own value.
      with([](CaseInput& i) {
        i.material = Given<std::string>{"c45", "--material"};
        // Given by the user, melt stands ahead of hard. If the printed case left it out for being
        // equal to c45's value, it would come back behind hard and the order would differ.
        addThreshold(i, "melt", 1450);
        addThreshold(i, "hard", 850);
      }),
      // A material temperature replaced by the user's, a boiling point of one's own.
      with([](CaseInput& i) {
        i.material = Given<std::string>{"42crmo4", "--material"};
        i.boiling = opt(2750.5, "--boiling");
        addThreshold(i, "Ac3", 801);
        // Lies below the boiling point entered above, as makeCase requires. The given Ac3 and melt
        // must come back both as thresholds and as the material's temperatures.
        addThreshold(i, "melt", 1416);
        i.surfaceMax = opt(1234.5678, "--surface-max");
      }),
  };
  for (const CaseInput& in : inputs) {
    const Case c = makeCase(in);
    const std::string text = caseFileText(c);
    SCOPED_TRACE(text);
    // The printed text goes through the same reader as a user's file, so its comments, quotes and
    // key names have to be valid input.
    const Case back = makeCase(readCaseFile(write(text)));
    expectSameCase(back, c);
    // Printing again must give the same text, which also covers what expectSameCase does not look
    // at.
    EXPECT_EQ(caseFileText(back), text);
    // Every key is there, given or as a comment.
    for (const char* key : {"material", "density", "heat-capacity", "conductivity", "boiling", "pulse",
                            "power-density", "surface-max", "ambient", "first-level", "level-step",
                            "depth", "points", "error", "threshold"}) {
      // The leading line break ties the key to the start of a line, so "depth" is not found inside
      // other text. It also means a key counts only if some line stands before it.
      const bool given = text.find(std::string("\n") + key + " = ") != std::string::npos;
      // No space is asked for after the equals sign, so a commented key with nothing behind it
      // still counts as shown.
      const bool shown = text.find(std::string("\n# ") + key + " =") != std::string::npos;
      EXPECT_TRUE(given || shown) << key;
    }
  }
}

}  // namespace
}  // namespace ph
