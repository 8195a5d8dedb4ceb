// A beam as the engineer gives it: power, absorptivity, spot, speed, offset
// on the command line and in a case file, and the one line each bad value
// or combination gets.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "input/case_input.h"
#include "input/command_line.h"
#include "support/command_line.h"
#include "support/folder_test.h"

namespace ph {

// Lets the tests write a command line as a braced list of words, options only, without a program
// name. Tests that assemble their words in a vector call support::parseWords directly.
CommandLine parse(std::initializer_list<std::string> args) { return support::parseWords(args); }

// Empty when the parse produced options instead of an ending, so comparing it with an expected
// refusal fails on the text and never follows a null pointer. The text is returned by value, so it
// can be taken from a temporary CommandLine.
std::string endText(const CommandLine& c) {
  const PrintAndExit* end = support::endOf(c);
  return end ? end->text : "";
}

namespace {

// The same check runs over all three shapes: the fields a shape does not use must stay 0, and the
// flux must match a value worked out independently of the code under test. The disc, for example,
// absorbs 150 W over π·(0.03 cm)², about 53052 W/cm².
TEST(BeamInput, EachShapeGivesItsSpotAndTheCentresPowerDensity) {
  constexpr double kPi = std::numbers::pi;
  // Sizes are in mm as typed, while the hand-worked densities use cm, so a 0.6 mm diameter enters
  // its formula as a 0.03 cm radius. "Gaussian:1" with its capital also shows that the shape's
  // name need not be in lower case.
  const struct {
    std::initializer_list<std::string> args;
    physics::SpotShape shape;
    double diameter, width, length;
    double centreWcm2;  // worked by hand from A·P over the area
  } cases[] = {
      // 0.5·300 W over π·(0.03 cm)²
      {{"--spot", "disc:0.6", "--power", "300", "--absorptivity", "0.5"},
       physics::SpotShape::disc, 0.6, 0, 0, 150 / (kPi * 0.03 * 0.03)},
      // 2·A·P/(π·w²), w = 0.05 cm
      {{"--spot", "Gaussian:1", "--power", "1000", "--absorptivity", "0.4"},
       physics::SpotShape::gaussian, 1, 0, 0, 2 * 400 / (kPi * 0.05 * 0.05)},
      // 0.8·2000 W over 0.2 cm × 0.05 cm
      {{"--spot", "rectangle:2x0.5", "--power", "2000", "--absorptivity", "0.8"},
       physics::SpotShape::rectangle, 0, 2, 0.5, 1600 / (0.2 * 0.05)},
  };
  for (const auto& k : cases) {
    const CommandLine c = parse(k.args);
    // A refused command line stops the test here, with the refusal as the failure message, before
    // the beam is looked at.
    ASSERT_FALSE(support::endOf(c)) << endText(c);
    const Case& theCase = c.options.theCase;
    ASSERT_TRUE(theCase.beam);
    // Giving a beam is enough to leave the built-in case, even with no material named.
    EXPECT_FALSE(theCase.builtIn);
    // The beam is the flux's one source here: no power density may be stored beside it, or the
    // case would hold two answers.
    EXPECT_FALSE(theCase.powerDensity);
    EXPECT_EQ(theCase.beam->shape, k.shape);
    // Exact equality is right for the sizes: they are read from the same decimals as the literals
    // and must not be scaled on the way in.
    EXPECT_EQ(theCase.beam->diameterMm, k.diameter);
    EXPECT_EQ(theCase.beam->widthMm, k.width);
    EXPECT_EQ(theCase.beam->lengthMm, k.length);
    EXPECT_FALSE(theCase.beam->scanning());
    // 1e-4 turns W/m² into W/cm². The tolerance is relative, one part in 10⁹, because the expected
    // values differ in size: about 53052, 101859 and 160000 W/cm².
    EXPECT_NEAR(theCase.flux() * 1e-4, k.centreWcm2, 1e-9 * k.centreWcm2);
  }
}

// Length over speed gives the dwell, and the two sides of the rectangle differ so that a mix-up
// shows: the 3 mm width in place of the 1.5 mm length would give 60 ms, not 30.
TEST(BeamInput, ASpeedScansAndItsDwellIsTheSpotAlongTheTrackOverIt) {
  const CommandLine c = parse({"--spot", "rectangle:3x1.5", "--power", "2000", "--absorptivity", "0.6", "--speed",
                               "50", "--offset", "0.4", "--material", "c45"});
  ASSERT_FALSE(support::endOf(c)) << endText(c);
  const BeamSettings& b = *c.options.theCase.beam;
  EXPECT_TRUE(b.scanning());
  EXPECT_EQ(*b.speedMmS, 50);
  EXPECT_EQ(b.offsetMm, 0.4);
  EXPECT_DOUBLE_EQ(b.dwellMs(), 30);  // 1.5 mm at 50 mm/s
}

// Whole messages are compared, final newline included, so rewording a refusal means changing its
// row here. Rows that hold one fault keep the rest of the beam valid where the check needs it, so
// that the intended refusal is the one reached.
TEST(BeamInput, EachBadValueOrCombinationGetsOneLineAndStatus64) {
  // Shared by the rows with a bad spot: an unknown shape, a missing or zero size, a sign and a
  // trailing unit are all answered with the same list of accepted forms.
  const std::string spotAccepted =
      "accepted: disc:D, gaussian:D (D its 1/e² diameter) or rectangle:WxL (W across the track, L along it), "
      "each size in mm from 0.001 to 1000\n";
  // The last two rows bracket the allowed surface peak from both sides. Their figures fit a rise
  // proportional to power above 20 °C: 58812.7 degrees at 1e4 W makes 5.88 at 1 W, printed as 25.9
  // °C, which is below the first level of 200 °C.
  const struct {
    std::initializer_list<std::string> args;
    std::string line;
  } cases[] = {
      // The spot's form and size.
      {{"--spot", "disc:0", "--power", "3", "--absorptivity", "1"},
       "pulseheat: --spot: given \"disc:0\"; " + spotAccepted},
      {{"--spot", "disc:-1", "--power", "3", "--absorptivity", "1"},
       "pulseheat: --spot: given \"disc:-1\"; " + spotAccepted},
      {{"--spot", "ring:3"}, "pulseheat: --spot: given \"ring:3\"; " + spotAccepted},
      {{"--spot", "disc"}, "pulseheat: --spot: given \"disc\"; " + spotAccepted},
      {{"--spot", "rectangle:2"}, "pulseheat: --spot: given \"rectangle:2\"; " + spotAccepted},
      {{"--spot", "rectangle:2x0"}, "pulseheat: --spot: given \"rectangle:2x0\"; " + spotAccepted},
      {{"--spot", "gaussian:2mm"}, "pulseheat: --spot: given \"gaussian:2mm\"; " + spotAccepted},
      // The absorptivity: above 0, at most 1, needed with a power.
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0"},
       "pulseheat: --absorptivity: given 0; accepted: an absorptivity above 0 and at most 1\n"},
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "1.01"},
       "pulseheat: --absorptivity: given 1.01; accepted: an absorptivity above 0 and at most 1\n"},
      {{"--spot", "disc:1", "--power", "10"},
       "pulseheat: --absorptivity: not given, --power needs the part of it the surface absorbs; accepted: an "
       "absorptivity above 0 and at most 1\n"},
      // A spot needs its power when nothing finds it.
      {{"--spot", "disc:1", "--absorptivity", "0.5"},
       "pulseheat: --power: not given, a spot (--spot) needs the beam's power; accepted: a beam power in W "
       "from 0.001 to 1e7, or --solve to find it\n"},
      {{"--spot", "disc:1", "--power", "0", "--absorptivity", "0.5"},
       "pulseheat: --power: given 0; accepted: a beam power in W from 0.001 to 1e7\n"},
      // A spot's flux is its beam's.
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--surface-max", "1000"},
       "pulseheat: --surface-max: given 1000 with a spot (--spot); accepted: --power W and --absorptivity A "
       "for a spot, or --solve for the power\n"},
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--power-density", "1000"},
       "pulseheat: --power-density: given 1000 with a spot (--spot); accepted: --power W and --absorptivity "
       "A for a spot (a power density is a uniform infinite surface)\n"},
      // Standing still for a pulse or scanning, not both.
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--speed", "10", "--pulse", "3"},
       "pulseheat: --speed: given 10 with --pulse; accepted: either --pulse MS (the spot stands still) or "
       "--speed MM_S (it scans along the track), not both\n"},
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--speed", "0"},
       "pulseheat: --speed: given 0; accepted: a scanning speed in mm/s from 0.001 to 1e6\n"},
      {{"--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--offset", "-0.1"},
       "pulseheat: --offset: given -0.1; accepted: a lateral offset in mm from 0 to 100\n"},
      // A beam's values without a spot mean nothing.
      {{"--power", "3"},
       "pulseheat: --power: given 3 without a spot; accepted: --power with --spot "
       "disc:D|gaussian:D|rectangle:WxL (a uniform infinite surface takes --power-density)\n"},
      {{"--speed", "3"},
       "pulseheat: --speed: given 3 without a spot; accepted: --speed with --spot "
       "disc:D|gaussian:D|rectangle:WxL (a uniform infinite surface takes --power-density)\n"},
      {{"--offset", "0.2", "--pulse", "2"},
       "pulseheat: --offset: given 0.2 without a spot; accepted: --offset with --spot "
       "disc:D|gaussian:D|rectangle:WxL (a uniform infinite surface takes --power-density)\n"},
      {{"--absorptivity", "0.5", "--power-density", "3000"},
       "pulseheat: --absorptivity: given 0.5 with --power-density; accepted: an absorptivity with --power and "
       "a spot; a power density is already the absorbed one\n"},
      // The surface maximum's relations hold for the beam's surface peak.
      {{"--spot", "gaussian:1", "--power", "1e4", "--absorptivity", "1", "--material", "c45"},
       "pulseheat: --power: given 1e4 (a surface peak of 58832.7 °C); accepted: a surface maximum of at most "
       "10000 °C\n"},
      {{"--spot", "gaussian:1", "--power", "1", "--absorptivity", "1", "--material", "c45"},
       "pulseheat: --power: given 1 (a surface peak of 25.9 °C); accepted: a surface maximum above the first "
       "level 200 °C\n"},
  };
  for (const auto& k : cases) {
    const CommandLine c = parse(k.args);
    const PrintAndExit* end = support::endOf(c);
    // Without an ending there is no status or text to read, so a command line wrongly accepted
    // stops the test here and names the line it should have got.
    ASSERT_TRUE(end) << k.line;
    EXPECT_EQ(exitCode(end->status), 64) << k.line;
    EXPECT_EQ(end->text, k.line);
  }
}

// Case files go into the fixture's folder. GoogleTest builds a new fixture for each test, so the
// numbering starts again at beam1.toml every time.
class BeamCaseFile : public support::FolderTest {
 protected:
  // Each call makes a new file, so one written earlier in a test keeps its contents and its path
  // can still be used or quoted in an expected message.
  std::string write(const std::string& text) {
    return writeFile("beam" + std::to_string(++files_) + ".toml", text).string();
  }

 private:
  int files_ = 0;
};

// Keys are the option names without their dashes. A refusal that comes from a file starts with
// path, line and key where the command line's would start with the option.
TEST_F(BeamCaseFile, TheKeysAreTheLongOptionsAndAFileRefusalNamesItsLine) {
  const CommandLine c = parse({"--case", write("material = \"c45\"\nspot = \"gaussian:1.2\"\npower = 800\n"
                                               "absorptivity = 0.35\nspeed = 20\noffset = 0.1\n")});
  ASSERT_FALSE(support::endOf(c)) << endText(c);
  const BeamSettings& b = *c.options.theCase.beam;
  EXPECT_EQ(b.shape, physics::SpotShape::gaussian);
  EXPECT_EQ(b.diameterMm, 1.2);
  EXPECT_EQ(*b.powerW, 800);
  EXPECT_EQ(b.absorptivity, 0.35);
  EXPECT_EQ(*b.speedMmS, 20);
  EXPECT_EQ(b.offsetMm, 0.1);

  // A number where a quoted shape is expected: the message repeats it as 3, without quotes, while
  // a string value such as "disc:1" is repeated with them.
  const std::string file = write("spot = 3\n");
  EXPECT_EQ(endText(parse({"--case", file})),
            "pulseheat: " + file + ":1: spot: given 3; accepted: disc:D, gaussian:D (D its 1/e² diameter) or "
            "rectangle:WxL (W across the track, L along it), each size in mm from 0.001 to 1000\n");
  const std::string twice = write("spot = \"disc:1\"\npower = 30\nabsorptivity = 0.5\npulse = 2\nspeed = 4\n");
  EXPECT_EQ(endText(parse({"--case", twice})),
            "pulseheat: " + twice + ":5: speed: given 4 with " + twice +
                ":4: pulse; accepted: either --pulse MS (the spot stands still) or --speed MM_S (it scans along "
                "the track), not both\n");
  // What a file's spot or power needs and nobody gave: the file's line leads.
  const std::string bare = write("spot = \"disc:1\"\n");
  // The same lack on the command line alone is reported as "--power: not given". Here the spot's
  // line is blamed instead, since that is the place the engineer can go and edit.
  EXPECT_EQ(endText(parse({"--case", bare})),
            "pulseheat: " + bare + ":1: spot: given \"disc:1\" without a power; accepted: a beam power in W from "
            "0.001 to 1e7, or --solve to find it (power = … in the case file, or --power)\n");
  const std::string powered = write("spot = \"disc:1\"\npower = 100\n");
  EXPECT_EQ(endText(parse({"--case", powered})),
            "pulseheat: " + powered + ":2: power: given 100 without an absorptivity; accepted: an absorptivity "
            "above 0 and at most 1 (absorptivity = … in the case file, or --absorptivity)\n");
  // The same file passes once the command line adds the absorptivity, so completeness has to be
  // judged after file and options are merged, not while the file is read.
  EXPECT_FALSE(support::endOf(parse({"--case", powered, "--absorptivity", "0.5"})));
}

// Between a file and the command line, a clash is settled in the command line's favour instead of
// being refused. Only the values that compete are dropped; the others stay as the file gave them.
TEST_F(BeamCaseFile, TheCommandLinesWayOfGivingTheFluxAndTheMotionReplacesTheFiles) {
  const std::string beam = write("material = \"c45\"\nspot = \"disc:2\"\npower = 900\nabsorptivity = 0.5\n"
                                 "speed = 10\noffset = 0.3\n");
  // A power density on top: the uniform surface, the file's beam dropped.
  const CommandLine flat = parse({"--case", beam, "--power-density", "30000", "--pulse", "5"});
  // The file's speed and absorptivity would each be refused beside these options if they had been
  // typed with them, so passing here shows that they went with the beam.
  ASSERT_FALSE(support::endOf(flat)) << endText(flat);
  EXPECT_FALSE(flat.options.theCase.beam);
  EXPECT_EQ(flat.options.theCase.powerDensity, 30000);
  // A pulse on top: the spot stands still.
  const CommandLine still = parse({"--case", beam, "--pulse", "5"});
  ASSERT_FALSE(support::endOf(still)) << endText(still);
  // Only the speed gives way to the pulse. The spot, its power and the 0.3 mm offset still come
  // from the file, as the offset check below confirms.
  EXPECT_FALSE(still.options.theCase.beam->scanning());
  EXPECT_EQ(still.options.theCase.pulseMs, 5);
  EXPECT_EQ(still.options.theCase.beam->offsetMm, 0.3);

  // A spot on top of a uniform surface's file: the file's flux dropped.
  const std::string uniform = write("material = \"c45\"\npulse = 4\nsurface-max = 1300\n");
  const CommandLine spot =
      parse({"--case", uniform, "--spot", "disc:1", "--power", "500", "--absorptivity", "0.5"});
  ASSERT_FALSE(support::endOf(spot)) << endText(spot);
  // The file's surface maximum of 1300 would contradict the beam's own flux, so it goes. Its pulse
  // does not compete with a spot and stays at 4 ms.
  EXPECT_FALSE(spot.options.theCase.surfaceMax);
  EXPECT_EQ(spot.options.theCase.pulseMs, 4);
  // A speed on top of the file's pulse: it scans.
  const CommandLine scan =
      parse({"--case", uniform, "--spot", "disc:1", "--power", "500", "--absorptivity", "0.5", "--speed", "40"});
  ASSERT_FALSE(support::endOf(scan)) << endText(scan);
  // The reverse of the pulse replacing a speed: the file's 4 ms pulse must yield, or this would be
  // refused as both standing still and scanning.
  EXPECT_TRUE(scan.options.theCase.beam->scanning());
}

// A round trip: options to case, case to printed text, text to file, file to case. One still and
// one scanning beam between them cover an offset, a pulse, a speed and a depth.
TEST_F(BeamCaseFile, ThePrintedCaseReadsBackToTheSameBeam) {
  // The first list spells out its type because the loop cannot deduce an element type from bare
  // braces alone; the second is then converted to it.
  for (const std::initializer_list<std::string> args :
       {std::initializer_list<std::string>{"--material", "c45", "--spot", "disc:0.6", "--power", "300",
                                           "--absorptivity", "0.5", "--pulse", "5", "--offset", "0.05"},
        {"--material", "42crmo4", "--spot", "rectangle:3x1.25", "--power", "2500", "--absorptivity", "0.7",
         "--speed", "12.5", "--depth", "1"}}) {
    CommandLine first = parse(args);
    ASSERT_FALSE(support::endOf(first)) << endText(first);
    std::vector<std::string> words(args);
    // Printing ends the parse with the case as its text, so the options themselves have to come
    // from the separate parse without this word.
    words.push_back("--print-case");
    const CommandLine printed = support::parseWords(words);
    // Status 0 tells a printed case from a refusal, which would also end the parse with a text and
    // would then be written out as a case file.
    ASSERT_EQ(exitCode(support::endOf(printed)->status), 0) << endText(printed);
    const CommandLine again = parse({"--case", write(endText(printed))});
    ASSERT_FALSE(support::endOf(again)) << endText(again);
    const BeamSettings &a = *first.options.theCase.beam, &b = *again.options.theCase.beam;
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_EQ(a.diameterMm, b.diameterMm);
    EXPECT_EQ(a.widthMm, b.widthMm);
    EXPECT_EQ(a.lengthMm, b.lengthMm);
    // Power and speed are optional, and two empty ones compare equal, so the still beam's missing
    // speed must also be missing after the round trip. A value present on one side only fails.
    EXPECT_EQ(a.powerW, b.powerW);
    EXPECT_EQ(a.absorptivity, b.absorptivity);
    EXPECT_EQ(a.speedMmS, b.speedMmS);
    EXPECT_EQ(a.offsetMm, b.offsetMm);
    EXPECT_EQ(first.options.theCase.pulseMs, again.options.theCase.pulseMs);
    EXPECT_EQ(first.options.theCase.depthMm, again.options.theCase.depthMm);
  }
}

}  // namespace
}  // namespace ph

namespace ph {
namespace {

// Of power and pulse, or power and speed, one is given and the other is what the solve finds. Each
// accepted row therefore expects exactly one value, with the rest empty.
TEST(BeamInput, ASolveFindsThePowerThePulseOrTheSpeedLeftOut) {
  const std::initializer_list<std::string> common = {"--material", "c45", "--spot", "disc:2", "--absorptivity",
                                                     "0.5", "--solve", "--target-depth", "0.3"};
  // Appends a row's words to the common ones, which already hold the spot, absorptivity and target
  // depth, so each row shows only what decides the unknown.
  const auto with = [&](std::initializer_list<std::string> more) {
    std::vector<std::string> words(common);
    words.insert(words.end(), more);
    return support::parseWords(words);
  };
  const struct {
    std::initializer_list<std::string> more;
    std::optional<double> pulseMs, powerW, speedMmS;
    // True only with --scan: a power alone leaves the pulse to be found, so this word is what
    // turns the same 700 W into a search for the speed.
    bool findSpeed;
  } cases[] = {
      {{"--pulse", "50"}, 50, std::nullopt, std::nullopt, false},
      {{"--power", "700"}, std::nullopt, 700, std::nullopt, false},
      {{"--speed", "20"}, std::nullopt, std::nullopt, 20, false},
      {{"--power", "700", "--scan"}, std::nullopt, 700, std::nullopt, true},
  };
  for (const auto& k : cases) {
    const CommandLine c = with(k.more);
    ASSERT_FALSE(support::endOf(c)) << endText(c);
    // Throws if the words led to another mode, which GoogleTest reports as a failure of this test.
    const SolveMode& m = std::get<SolveMode>(c.mode);
    EXPECT_EQ(m.pulseMs, k.pulseMs);
    EXPECT_EQ(m.powerW, k.powerW);
    EXPECT_EQ(m.speedMmS, k.speedMmS);
    EXPECT_EQ(m.findSpeed, k.findSpeed);
    ASSERT_TRUE(c.options.theCase.beam);
    // A given power is held by the solve mode and not by the beam, which stays without one even in
    // the rows with --power 700.
    EXPECT_FALSE(c.options.theCase.beam->powerW);
  }
  // The first row adds nothing, so neither value is known; the second gives both and leaves
  // nothing to find. The other two ask for a speed without the power it depends on, or with a
  // pulse that a scanning spot does not take.
  const struct {
    std::initializer_list<std::string> more;
    std::string line;
  } refused[] = {
      {{}, "pulseheat: --solve: given with neither --pulse nor --power; accepted: exactly one of --pulse MS and "
           "--power W on the command line for a spot that stands still (or --speed MM/S, or --scan with --power, "
           "for one that scans); the other is found\n"},
      {{"--speed", "20", "--power", "300"},
       "pulseheat: --solve: given with both --power and --speed; accepted: one of --power W and --speed MM/S on "
       "the command line for a scanning spot; the other is found\n"},
      {{"--scan"}, "pulseheat: --power: not given, --scan with --solve finds the speed of a given power; accepted: "
                   "a beam power in W from 0.001 to 1e7\n"},
      {{"--scan", "--pulse", "5"},
       "pulseheat: --pulse: given \"5\" with a scanning spot's --solve; accepted: --power W or --speed MM/S for a "
       "scanning spot, the other found\n"},
  };
  for (const auto& k : refused) {
    const CommandLine c = with(k.more);
    ASSERT_TRUE(support::endOf(c)) << k.line;
    EXPECT_EQ(exitCode(support::endOf(c)->status), 64);
    EXPECT_EQ(endText(c), k.line);
  }
  // The absorptivity is needed whenever the power is found.
  const CommandLine none = parse({"--material", "c45", "--spot", "disc:2", "--solve", "--pulse", "50",
                                  "--target-depth", "0.3"});
  // These words are spelled out in full because the common ones carry an absorptivity. With the
  // pulse given the power is the unknown, and it cannot be worked back from the absorbed flux
  // without that fraction.
  EXPECT_EQ(endText(none),
            "pulseheat: --absorptivity: not given, a spot whose power is found or swept needs the part of it the "
            "surface absorbs; accepted: an absorptivity above 0 and at most 1\n");
  EXPECT_EQ(endText(parse({"--scan", "--batch"})),
            "pulseheat: --scan: given without --solve; accepted: --scan with --solve and --power, to find a "
            "scanning spot's speed\n");
}

// A spot's window always has power on one axis; the option given for the other decides whether the
// spot stands still or scans.
TEST(BeamInput, ASpotsWindowIsItsPowersByItsPulsesOrItsSpeeds) {
  const CommandLine still = parse({"--material", "c45", "--spot", "disc:2", "--absorptivity", "0.5", "--window-power",
                                   "100:3000:6", "--window-pulse", "5:200:4"});
  ASSERT_FALSE(support::endOf(still)) << endText(still);
  const WindowMode& w = std::get<WindowMode>(still.mode);
  EXPECT_FALSE(w.speedAxis);
  // For a spot this axis holds the beam's power in W, despite the field's name. The range's first
  // part is its minimum and its last the count, so "100:3000:6" starts at 100 and "5:200:4" has 4
  // values.
  EXPECT_EQ(w.powerDensity.min, 100);
  EXPECT_EQ(w.pulse.count, 4);
  const CommandLine scan = parse({"--material", "c45", "--spot", "gaussian:2", "--absorptivity", "0.5",
                                  "--window-power", "100:3000:6", "--window-speed", "5:500:4"});
  ASSERT_FALSE(support::endOf(scan)) << endText(scan);
  // The speed range alone sets this flag; the words contain no --speed and no --scan.
  EXPECT_TRUE(std::get<WindowMode>(scan.mode).speedAxis);
  // The rows cover a missing second axis, a uniform surface's axis used with a spot, a spot's axis
  // used without one, and a fixed power beside the axis that would sweep it.
  const struct {
    std::initializer_list<std::string> args;
    std::string line;
  } refused[] = {
      {{"--spot", "disc:2", "--absorptivity", "0.5", "--window-power", "1:2:2"},
       "pulseheat: --window-power: given \"1:2:2\" alone; accepted: --window-power with one of --window-pulse (the "
       "spot stands still) and --window-speed (it scans)\n"},
      {{"--spot", "disc:2", "--absorptivity", "0.5", "--window-pulse", "1:2:2", "--window-power-density", "1:2:2"},
       "pulseheat: --window-power-density: given \"1:2:2\" with a spot; accepted: --window-power W by "
       "--window-pulse MS or --window-speed MM/S for a spot\n"},
      {{"--window-speed", "1:2:2", "--window-pulse", "1:2:2"},
       "pulseheat: --window-speed: given \"1:2:2\" without a spot; accepted: --window-speed with --spot; a uniform "
       "surface's window is --window-pulse by --window-power-density\n"},
      {{"--spot", "disc:2", "--absorptivity", "0.5", "--power", "3", "--window-power", "1:2:2", "--window-pulse",
        "1:2:2"},
       "pulseheat: --power: given \"3\" with a process window; accepted: --window-power in its place\n"},
  };
  for (const auto& k : refused) {
    const CommandLine c = parse(k.args);
    ASSERT_TRUE(support::endOf(c)) << k.line;
    EXPECT_EQ(exitCode(support::endOf(c)->status), 64);
    EXPECT_EQ(endText(c), k.line);
  }
}

}  // namespace
}  // namespace ph
