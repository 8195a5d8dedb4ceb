// A batch run in a folder of its own: the report byte for byte as the
// recorded interactive Compute wrote it (same date), the language from
// data.inp, --lang or English, the summary, the outputs and their failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "input/command_line.h"
#include "run/batch_run.h"
#include "support/command_line.h"
#include "support/files.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// The date of the recorded runs.
constexpr Date kRecorded{1996, 3, 5};

// Fixture that drives a batch run in-process. Command words go through the real parser, and both
// output streams stay as members, so a test can inspect what the latest run printed as well as the
// files in dir_.
class BatchRun : public support::FolderTest {
 protected:
  // Returns what the process would exit with: the parser's own status if it ends the run,
  // otherwise runBatch's. The words are taken by value, so putting --batch in front leaves a
  // caller's list, such as a table row, unchanged.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "--batch");
    const CommandLine command = support::parseWords(args);
    // Tests call run several times. Without this reset a later check could match text printed by
    // an earlier run.
    out_.str("");
    err_.str("");
    // A refusal at the parse ends the run there, as main ends it.
    if (const PrintAndExit* end = support::endOf(command)) {
      err_ << end->text;
      return exitCode(end->status);
    }
    // The recorded reports carry their date, so the byte comparison holds only with that same date
    // passed in.
    return runBatch(command.options, dir_, out_, err_, kRecorded);
  }
  std::string file(const std::string& name) { return readFile(name); }
  void write(const std::string& name, const std::string& bytes) { writeFile(name, bytes); }

  std::ostringstream out_, err_;
};

TEST_F(BatchRun, ReportIsTheInteractiveComputesInEachWayOfChoosingTheLanguage) {
  const struct {
    const char* how;
    const char* dataInp;  // nullptr: none
    std::vector<std::string> args;
    const char* report;
    const char* summaryWord;
  } cases[] = {
      {"no data.inp", nullptr, {}, "en_compute.data.out", "depth, mm"},
      {"English data.inp", "English\n", {}, "en_compute.data.out", "depth, mm"},
      {"Russian data.inp", "Русский\n", {}, "ru_compute.data.out", "глубина, мм"},
      {"--lang over data.inp", "Russian\n", {"--lang", "en"}, "en_compute.data.out", "depth, mm"},
      {"--lang without data.inp", nullptr, {"--lang", "ru"}, "ru_compute.data.out", "глубина, мм"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // A data.inp left by the Russian case would set the language of the later "--lang without
    // data.inp" case, and a leftover data.out would hide a run that wrote no report.
    fs::remove(dir_ / "data.inp");
    fs::remove(dir_ / "data.out");
    if (c.dataInp) write("data.inp", c.dataInp);
    ASSERT_EQ(run(c.args), 0) << err_.str();
    EXPECT_EQ(file("data.out"), support::recorded(c.report));
    EXPECT_EQ(err_.str(), "");
    // The report comparison does not cover standard output, so a column heading shows that the
    // summary follows the chosen language too.
    EXPECT_NE(out_.str().find(c.summaryWord), std::string::npos) << out_.str();
  }
}

TEST_F(BatchRun, ReportGoesWhereReportSays) {
  ASSERT_EQ(run({"--report", "other.out"}), 0) << err_.str();
  EXPECT_EQ(file("other.out"), support::recorded("en_compute.data.out"));
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}

TEST_F(BatchRun, SummaryHasOneRowPerPointAndTheAnswers) {
  ASSERT_EQ(run({"--threshold", "hard=800"}), 0) << err_.str();
  // The table is read as text: the heading line switches counting on, lines whose first non-blank
  // character is a digit count as rows, and the first empty line after the heading ends it.
  std::istringstream lines(out_.str());
  std::string line;
  int rows = 0;
  bool header = false;
  while (std::getline(lines, line)) {
    if (line.find("depth, mm") != std::string::npos && line.find("Tmax, °C") != std::string::npos) header = true;
    // The cast matters because isdigit is undefined for negative values, which the bytes of UTF-8
    // text become where char is signed.
    if (header && !line.empty() && std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))
      ++rows;
    if (header && line.empty()) break;
  }
  EXPECT_TRUE(header) << out_.str();
  EXPECT_EQ(rows, 16) << out_.str();
  // This is the depth that the JSON test checks in full, 0.068240226623970959 mm, shown here to
  // six significant digits.
  EXPECT_NE(out_.str().find("hard (800 °C): 0.0682402 mm"), std::string::npos) << out_.str();
}

TEST_F(BatchRun, JsonToStandardOutputTakesThePlaceOfTheSummary) {
  ASSERT_EQ(run({"--json", "-", "--threshold", "hard=800"}), 0) << err_.str();
  // parse throws on text before or after the JSON value, so getting past this line also proves
  // that no summary was mixed into standard output.
  const auto j = nlohmann::json::parse(out_.str());
  EXPECT_EQ(j["program"]["name"], "pulseheat");
  EXPECT_EQ(j["points"].size(), 16u);
  const double depth = j["answers"]["thresholds"][0]["depth_reached_mm"];
  // The tolerance is relative, one part in a million of the depth, or about 7e-8 mm.
  EXPECT_NEAR(depth, 0.068240226623970959, 0.068240226623970959 * 1e-6);
  EXPECT_EQ(file("data.out"), support::recorded("en_compute.data.out"));
}

TEST_F(BatchRun, FailuresAreNamedAndTheRestIsWritten) {
  const struct {
    const char* how;
    std::vector<std::string> args;
    int status;
    const char* named;
  } cases[] = {
      {"JSON into a missing folder", {"--json", "missing/r.json", "--csv", "r.csv"}, 1, "missing/r.json"},
      {"CSV into a missing folder", {"--csv", "missing/r.csv", "--json", "r.json"}, 1, "missing/r.csv"},
      {"report into a missing folder", {"--report", "missing/r.out"}, 1, "r.out"},
      {"both outputs on standard output", {"--json", "-", "--csv", "-"}, 64, "--csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The first case leaves an r.csv and the second an r.json. Unless removed, they would satisfy
    // a later existence check without being written again.
    for (const char* f : {"data.out", "r.json", "r.csv"}) fs::remove(dir_ / f);
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      // A word with a slash or a dot is taken for a file name and placed under the test folder;
      // options and "-" have neither and stay as they are. The folder "missing" is not created,
      // which is what makes the write fail.
      if (a.find('/') != std::string::npos || a.find('.') != std::string::npos) a = (dir_ / a).string();
    }
    EXPECT_EQ(run(args), c.status);
    const std::string err = err_.str();
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Two outputs claiming standard output are refused before any work is written, so not even the
    // report may exist.
    if (c.status == 64) {
      EXPECT_FALSE(fs::exists(dir_ / "data.out"));
    }
    // rfind with position 0 tests for a prefix of the case's description, so rewording those texts
    // changes which checks run. When one of JSON and CSV fails, the other and the report must
    // still be there.
    if (c.status == 1 && std::string(c.how).rfind("report", 0) != 0) {
      EXPECT_EQ(file("data.out"), support::recorded("en_compute.data.out"));
      const bool json = std::string(c.how).rfind("JSON", 0) == 0;
      EXPECT_TRUE(fs::exists(dir_ / (json ? "r.csv" : "r.json")));
    }
  }
}

TEST_F(BatchRun, UnreadableDataInpIsNamed) {
  // A directory under this name exists but cannot be read as a file, whatever the user's
  // permissions. The run must stop with an error and not fall back to English as it does when
  // there is no data.inp.
  fs::create_directory(dir_ / "data.inp");
  EXPECT_EQ(run({}), 1);
  EXPECT_NE(err_.str().find("data.inp"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}


TEST_F(BatchRun, DepthsTakeTheOutputsAndLeaveTheReport) {
  // The built-in case: data.out byte for byte as recorded, in both
  // languages, whatever the depths; the summary, JSON and CSV at them.
  for (const char* lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    fs::remove(dir_ / "data.out");
    ASSERT_EQ(run({"--lang", lang, "--depths", "0,0.05,0.5", "--json", (dir_ / "r.json").string()}), 0)
        << err_.str();
    EXPECT_EQ(file("data.out"), support::recorded(std::string(lang) + "_compute.data.out"));
    const auto j = nlohmann::json::parse(file("r.json"));
    EXPECT_EQ(j["depths_mm"], nlohmann::json::parse("[0, 0.05, 0.5]"));
    ASSERT_EQ(j["points"].size(), 3u);
    EXPECT_EQ(j["points"][1]["depth_mm"], 0.05);
    // j counts from 1, so the point at array index 2 has j equal to 3.
    EXPECT_EQ(j["points"][2]["j"], 3);
  }
  // out_ still holds the last pass of the loop, the Russian one.
  EXPECT_NE(out_.str().find("глубины: 3 из --depths, от 0 до 0.5 мм; в отчёте - точки расчёта до 0.33 мм"),
            std::string::npos)
      << out_.str();

  // An entered case: the report of the same case without --depths, and a
  // note after it.
  const std::vector<std::string> entered = {"--material", "c45", "--pulse", "10", "--power-density", "8000"};
  std::vector<std::string> args = entered;
  ASSERT_EQ(run(args), 0) << err_.str();
  const std::string own = file("data.out");
  const std::string ownSummary = out_.str();
  args.insert(args.end(), {"--depths", "0,0.2,0.9", "--csv", (dir_ / "r.csv").string()});
  ASSERT_EQ(run(args), 0) << err_.str();
  const std::string note =
      "\r\n The report holds the case's own points down to 0.33 mm (--depth, --points); the 3\r\n"
      " depths of --depths (0 to 0.9 mm) are in the summary, JSON, CSV and plot.\r\n";
  EXPECT_EQ(file("data.out"), own + note);
  // The CSV has a row per depth; the summary's answers are the case's.
  const std::string csv = file("r.csv");
  // Four line ends: the heading and three depths.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
  EXPECT_NE(csv.find("\n3,0.9,"), std::string::npos) << csv;
  // Cuts out the answers from their heading up to the warnings, which may differ between the two
  // runs. If the heading were absent, substr would throw and fail the test.
  const std::string answers = ownSummary.substr(ownSummary.find("Depth each threshold"));
  EXPECT_NE(out_.str().find(answers.substr(0, answers.find("Warnings:"))), std::string::npos) << out_.str();
}

TEST_F(BatchRun, NoReportWritesNoFileAndReportNoneAFileOfThatName) {
  // This run comes first because is_empty needs a folder that no other run has written to.
  ASSERT_EQ(run({"--material", "c45", "--pulse", "10", "--no-report"}), 0) << err_.str();
  EXPECT_TRUE(fs::is_empty(dir_)) << out_.str();
  EXPECT_NE(out_.str().find("Depth each threshold reaches:"), std::string::npos);
  ASSERT_EQ(run({"--material", "c45", "--pulse", "10", "--report", "none"}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(dir_ / "none"));
}

}  // namespace
}  // namespace ph
