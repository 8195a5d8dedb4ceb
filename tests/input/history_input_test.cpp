// The power history and the body a case is given: a train (--pulses,
// --period), a shaped pulse (the case key schedule) and a plate
// (--thickness), what each does to the case and the one line each bad one
// gets.
#include <gtest/gtest.h>

#include <initializer_list>
#include <variant>
#include <string>
#include <vector>

#include "input/command_line.h"
#include "support/command_line.h"
#include "support/folder_test.h"

namespace ph {
namespace {

// Parses command lines and case files that describe a pulse train, a shaped pulse or a plate, and
// checks either the resulting case or the exact refusal. A parse that ends the program yields a
// PrintAndExit, from which the two helpers take exit code and text; otherwise the tests read the
// options and mode. The fixture writes the case file whose path goes to --case. Refusals are
// compared as whole lines with status 64, and the last test feeds a printed case back in.
std::optional<int> status(const CommandLine& c) {
  const PrintAndExit* end = support::endOf(c);
  return end ? std::optional<int>(exitCode(end->status)) : std::nullopt;
}
// Empty when the command line leads to a run. Streamed after a failed ASSERT_FALSE(status(c)), it
// shows the message that came instead of the run.
std::string text(const CommandLine& c) {
  const PrintAndExit* end = support::endOf(c);
  return end ? end->text : "";
}

class HistoryInput : public support::FolderTest {
 protected:
  // The name is the same on every call, so a test writes its next case only after the previous one
  // has been parsed, or uses writeFile with another name to keep both.
  std::string write(const std::string& text) { return writeFile("job.toml", text).string(); }
  CommandLine parse(std::vector<std::string> words) { return support::parseWords(std::move(words)); }
};

TEST_F(HistoryInput, ATrainAScheduleAndAPlateEnterTheCase) {
  const CommandLine train = parse({"--material", "c45", "--pulse", "5", "--pulses", "10", "--period", "100"});
  // The optional is tested, not the number in it: exit code 0 would fail here too, since the parse
  // must lead to a run.
  ASSERT_FALSE(status(train)) << text(train);
  const Case& t = train.options.theCase;
  EXPECT_EQ(t.pulses, 10);
  EXPECT_EQ(t.periodMs, 100);
  EXPECT_FALSE(t.singlePulse());
  EXPECT_FALSE(t.builtIn);

  // Two points share the time 3 ms, which makes a step from full power to half. Both must be kept
  // in order, so index 3 is the lower one, [3, 0.5].
  const std::string file = write("material = \"c45\"\nschedule = [[0, 0], [1, 1], [3, 1], [3, 0.5], [5, 0.5]]\n");
  const CommandLine shaped = parse({"--case", file, "--thickness", "0.2"});
  ASSERT_FALSE(status(shaped)) << text(shaped);
  const Case& s = shaped.options.theCase;
  ASSERT_EQ(s.schedule.size(), 5u);
  EXPECT_EQ(s.schedule[3].ms, 3);
  EXPECT_EQ(s.schedule[3].fraction, 0.5);
  EXPECT_EQ(s.pulseMs, 5);  // the schedule's length
  EXPECT_EQ(s.thicknessMm, 0.2);
  // The default depth stays within the plate.
  EXPECT_EQ(s.depthMm, 0.2);
  // A 2 mm plate is thicker than the default depth of 0.33 mm, so the default stays; the 0.2 mm
  // plate above cut it to 0.2.
  EXPECT_EQ(parse({"--thickness", "2"}).options.theCase.depthMm, 0.33);
  // A schedule may start late: no power before its first point.
  const CommandLine late = parse({"--case", write("schedule = [[2, 1], [3, 1]]\n")});
  ASSERT_FALSE(status(late)) << text(late);

  // One pulse is no train: the built-in case stays the built-in case.
  const CommandLine one = parse({"--pulses", "1"});
  ASSERT_FALSE(status(one)) << text(one);
  EXPECT_TRUE(one.options.theCase.builtIn);
  EXPECT_TRUE(one.options.theCase.singlePulse());
}

// A train's surface is judged by its hottest pulse: C45 heated to 1350 °C
// by one 5 ms pulse reaches 2046 °C on the tenth at 10 Hz.
TEST_F(HistoryInput, ATrainIsHeldToTheSurfacesLimitsByItsHottestPulse) {
  const std::vector<std::string> train = {"--material", "c45", "--pulse", "5", "--surface-max", "1350",
                                          "--pulses", "10", "--period", "100"};
  // Copies the base words on every call, so options added for one check don't carry over to the
  // next.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> words = train;
    words.insert(words.end(), more.begin(), more.end());
    return parse(words);
  };
  // A first level above the single pulse's peak and below the train's.
  EXPECT_FALSE(status(with({"--first-level", "1400"}))) << text(with({"--first-level", "1400"}));
  // The limit named is the train's peak of 2046 °C, not the 1350 given as --surface-max. The 1400
  // accepted above lies between the two, so a check against the single pulse would have refused
  // it.
  EXPECT_EQ(text(with({"--first-level", "2100"})),
            "pulseheat: --first-level: given 2100; accepted: a first level below the surface maximum 2046 °C\n");
  // 7000 is itself under the 10000 °C limit; the heat left by earlier pulses takes the peak over
  // it. The figures agree with the case above: from 1350 to 7000 the peak goes from 2046 to
  // 10652.7, about 1.523 degrees per degree.
  const CommandLine hot = parse({"--material", "c45", "--pulse", "5", "--surface-max", "7000", "--pulses", "10",
                                 "--period", "100"});
  EXPECT_EQ(status(hot), 64);
  EXPECT_EQ(text(hot),
            "pulseheat: --surface-max: given 7000 (a surface peak of 10652.7 °C over 10 pulses); accepted: a "
            "surface maximum of at most 10000 °C\n");
  // The same surface maximum with one pulse is accepted, which shows that the train caused the
  // refusal.
  EXPECT_FALSE(status(parse({"--material", "c45", "--pulse", "5", "--surface-max", "7000"})));
}

// Where no pulse is given, the messages show the default of 1 ms. Numbers are judged as written,
// so pulses = 2.0 is refused although its value is whole. A period of 0 gets the range message,
// while 4.99 against a 5 ms pulse gets the one naming the pulse. Schedule points count from 1: in
// [0, 1], [1, 1], [1, 0], [1, 1] the third point at 1 ms is point 4.
TEST_F(HistoryInput, EachBadHistoryOrPlateGetsOneLineAndStatus64) {
  const struct {
    std::vector<std::string> args;
    const char* file;  // a case file's text, "" for none
    // SCHEDULE stands for the long description of a valid schedule, which is kept once below the
    // table.
    std::string line;  // after "pulseheat: "; JOB stands for the file's name
  } cases[] = {
      {{"--pulses", "0"}, "", "--pulses: given 0; accepted: a whole number of pulses from 1 to 10000"},
      {{"--pulses", "2.5"}, "", "--pulses: given \"2.5\"; accepted: a whole number of pulses from 1 to 10000"},
      {{"--pulses", "10001", "--period", "5"}, "",
       "--pulses: given 10001; accepted: a whole number of pulses from 1 to 10000"},
      {{"--pulses", "3"}, "",
       "--period: not given, --pulses 3 repeats the pulse; accepted: the time in ms from one pulse's start to the "
       "next, at least the pulse's 1 ms"},
      {{"--period", "5"}, "",
       "--period: given 5 without a number of pulses; accepted: a period with --pulses N (pulses = N in a case "
       "file)"},
      {{"--pulse", "5", "--pulses", "3", "--period", "4.99"}, "",
       "--period: given 4.99; accepted: a period in ms of at least the pulse's 5 ms and at most 1e6"},
      {{"--pulses", "3", "--period", "0"}, "",
       "--period: given 0; accepted: a period in ms from 0.001 to 1e6, at least the pulse's length"},
      {{"--thickness", "0"}, "", "--thickness: given 0; accepted: a plate thickness in mm from 0.001 to 1000"},
      {{"--thickness", "-1"}, "", "--thickness: given -1; accepted: a plate thickness in mm from 0.001 to 1000"},
      {{"--thickness", "0.5", "--depth", "0.6"}, "",
       "--depth: given 0.6; accepted: a depth in mm from 0.001 to the plate's thickness 0.5"},
      {{"--pulse", "2"}, "schedule = [[0, 1], [1, 1]]\n",
       "--pulse: given 2 with JOB:1: schedule; accepted: either a pulse length or a schedule, not both (the "
       "schedule's last time is its length)"},
      {{}, "pulses = 3\nperiod = 2\nschedule = [[0, 1], [2.5, 1]]\n",
       "JOB:2: period: given 2; accepted: a period in ms of at least the pulse's 2.5 ms (the schedule's last time) "
       "and at most 1e6"},
      {{}, "pulses = 2.0\n", "JOB:1: pulses: given 2.0; accepted: a whole number of pulses from 1 to 10000"},
      // A file's pulses without a period: the file's line leads, as every
      // refusal of a case file names its place first.
      {{}, "pulses = 5\n",
       "JOB:1: pulses: given 5 without a period; accepted: the time in ms from one pulse's start to the next, at "
       "least the pulse's 1 ms (period = … in the case file, or --period)"},
      {{}, "thickness = 0\n", "JOB:1: thickness: given 0; accepted: a plate thickness in mm from 0.001 to 1000"},
      {{}, "schedule = [[0, 1], [2, 1], [1, 0]]\n",
       "JOB:1: schedule: given point 3 [1, 0] earlier than point 2 [2, 1]; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [1, -0.5]]\n", "JOB:1: schedule: given point 2 [1, -0.5]; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [1, 1], [1, 0], [1, 1]]\n",
       "JOB:1: schedule: given point 4 [1, 1] at the time of the two points above it; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 0], [1, 0]]\n", "JOB:1: schedule: given a schedule without power; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1]]\n", "JOB:1: schedule: given only point 1 [0, 1]; accepted: SCHEDULE"},
      {{}, "schedule = []\n", "JOB:1: schedule: given an empty schedule; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [-1, 1]]\n", "JOB:1: schedule: given point 2 [-1, 1]; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [20000, 1]]\n", "JOB:1: schedule: given point 2 [20000, 1]; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [1, 1e4]]\n", "JOB:1: schedule: given point 2 [1, 10000]; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [1, \"full\"]]\n",
       "JOB:1: schedule: given point 2 \"[1, \"full\"]\"; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1, 2], [1, 1]]\n", "JOB:1: schedule: given point 1 \"[0, 1, 2]\"; accepted: SCHEDULE"},
      {{}, "schedule = 5\n", "JOB:1: schedule: given 5; accepted: SCHEDULE"},
      {{}, "schedule = [[0, 1], [0.0001, 1]]\n",
       "JOB:1: schedule: given a schedule that ends at 1e-04 ms; accepted: SCHEDULE"},
  };
  const std::string schedule =
      "a schedule [[ms, fraction], ...] of at least two points: times from 0 to 10000 ms, none before the one "
      "above it and none given more than twice (twice: a step), fractions of the power from 0 to 1000, some "
      "power, lasting at least 0.001 ms";
  for (const auto& c : cases) {
    std::vector<std::string> words = c.args;
    std::string name;
    // Without a file, name stays empty; that does no harm, as those rows have no JOB in their
    // line.
    if (*c.file) {
      name = write(c.file);
      // The case file goes in front of the row's own options, so --pulse 2 follows the file whose
      // schedule it conflicts with.
      words.insert(words.begin(), {"--case", name});
    }
    std::string want = "pulseheat: " + c.line + "\n";
    // Only the first match of each placeholder is replaced, which is enough because no row uses
    // one twice. The search is case-sensitive, so the key name schedule stays as it is. The first
    // pair spells out its type because the loop deduces the list's element type from it.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"JOB", name}, {"SCHEDULE", schedule}}) {
      if (const auto at = want.find(from); at != std::string::npos) want.replace(at, from.size(), to);
    }
    const CommandLine r = parse(words);
    EXPECT_EQ(status(r), 64) << c.line;
    EXPECT_EQ(text(r), want);
  }
}

// --solve and a window take a train, a schedule and a plate, within what
// each allows: a pulse up to the period, depths within the plate, and a
// schedule's pulse fixed.
TEST_F(HistoryInput, SolveAndWindowKeepToTheTrainsPeriodThePlateAndTheSchedule) {
  // The schedule stands on the second line, hence JOB:2 in the messages, and its last time makes
  // the pulse 5 ms long.
  const std::string file = write("material = \"c45\"\nschedule = [[0, 1], [2, 1], [2, 0.5], [5, 0.5]]\n");
  // The limits are crossed by the value that would run: a 150 ms pulse against a 100 ms period, a
  // depth of 0.6 mm in a 0.5 mm plate, and a window whose longest pulse of 30 ms exceeds the 20 ms
  // period.
  const struct {
    std::vector<std::string> args;
    std::string line;  // JOB: the case file's name
  } refused[] = {
      {{"--material", "c45", "--pulses", "10", "--period", "100", "--solve", "--pulse", "150", "--target-depth", "0.3"},
       "--period: given 100; accepted: a period in ms of at least the pulse's 150 ms and at most 1e6"},
      {{"--material", "c45", "--thickness", "0.5", "--solve", "--pulse", "15", "--target-depth", "0.6"},
       "--target-depth: given 0.6; accepted: a depth in mm from 0.001 to the plate's thickness 0.5"},
      {{"--case", "JOB", "--solve", "--pulse", "3", "--target-depth", "0.2"},
       "--pulse: given \"3\" with --solve and JOB:2: schedule; accepted: --solve alone with a schedule, which "
       "fixes the pulse; the power density is found"},
      {{"--material", "c45", "--pulses", "3", "--period", "20", "--window-pulse", "1:30:4", "--window-power-density",
        "1e4:5e4:3"},
       "--window-pulse: given \"1:30:4\"; accepted: pulse lengths up to the train's period 20 ms"},
      {{"--case", "JOB", "--window-pulse", "1:30:4", "--window-power-density", "1e4:5e4:3"},
       "--window-pulse: given \"1:30:4\" with JOB:2: schedule; accepted: a process window of rectangular pulses; a "
       "schedule fixes the pulse (--solve finds its power density)"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> words = c.args;
    for (std::string& w : words) {
      // As an argument, JOB is a whole word and is swapped for the path; inside the expected line
      // it is part of the text and has to be searched for.
      if (w == "JOB") w = file;
    }
    std::string want = "pulseheat: " + c.line + "\n";
    // Replaces until no JOB is left, so the path put in must not contain JOB itself, or the loop
    // would not end.
    for (std::size_t at; (at = want.find("JOB")) != std::string::npos;) want.replace(at, 3, file);
    const CommandLine r = parse(words);
    EXPECT_EQ(status(r), 64) << c.line;
    EXPECT_EQ(text(r), want);
  }
  // What each allows runs: the schedule's power density found, the train's
  // pulse or power density, the plate's.
  const CommandLine schedule = parse({"--case", file, "--solve", "--target-depth", "0.2"});
  // Must come before std::get, which throws if the mode is not a SolveMode.
  ASSERT_FALSE(status(schedule)) << text(schedule);
  EXPECT_EQ(std::get<SolveMode>(schedule.mode).pulseMs, 5);
  // No power density is set, because it is the unknown that --solve has to find; the pulse length
  // comes from the schedule.
  EXPECT_FALSE(std::get<SolveMode>(schedule.mode).powerDensity);
  // Only the first list names its type, and the others follow it. The window here ends at 20 ms,
  // exactly the train's period, so the bound itself is allowed.
  for (const std::vector<std::string>& ok :
       {std::vector<std::string>{"--material", "c45", "--pulses", "10", "--period", "100", "--solve", "--pulse", "5",
                                 "--target-depth", "0.3"},
        {"--material", "c45", "--pulses", "10", "--period", "100", "--solve", "--power-density", "3000",
         "--target-depth", "0.3"},
        {"--material", "c45", "--thickness", "2", "--solve", "--pulse", "20", "--target-depth", "0.5"},
        {"--material", "c45", "--pulses", "3", "--period", "20", "--window-pulse", "1:20:4", "--window-power-density",
         "1e4:5e4:3"}}) {
    const CommandLine r = parse(ok);
    EXPECT_FALSE(status(r)) << text(r);
  }
}

TEST_F(HistoryInput, PrintCaseReadsBackToTheSameHistory) {
  const std::string file =
      write("material = \"c45\"\nschedule = [[0, 0], [1, 1], [3, 1], [3, 0.5], [5, 0.5]]\npower-density = 1e4\n");
  // The schedule and power density come from the file, the train and plate from options. The
  // printed case has to bring both sources together in one file.
  const CommandLine first = parse({"--case", file, "--pulses", "4", "--period", "20", "--thickness", "1.5",
                                   "--print-case"});
  // Printing ends the program with success, so here an exit code of 0 is expected rather than no
  // code.
  ASSERT_EQ(status(first), 0) << text(first);
  const std::string again = writeFile("again.toml", text(first)).string();
  const CommandLine second = parse({"--case", again, "--print-case"});
  // Equal text shows that printing is stable, but a value missing from both prints would go
  // unnoticed. The case is therefore parsed once more without --print-case, and its fields are
  // checked one by one.
  EXPECT_EQ(text(second), text(first));
  const CommandLine run = parse({"--case", again});
  ASSERT_FALSE(status(run)) << text(run);
  EXPECT_EQ(run.options.theCase.schedule.size(), 5u);
  EXPECT_EQ(run.options.theCase.pulses, 4);
  EXPECT_EQ(run.options.theCase.periodMs, 20);
  EXPECT_EQ(run.options.theCase.thicknessMm, 1.5);
  // The plate of 1.5 mm is thicker than the default depth, so 0.33 must come back unchanged.
  EXPECT_EQ(run.options.theCase.depthMm, 0.33);
}

}  // namespace
}  // namespace ph
