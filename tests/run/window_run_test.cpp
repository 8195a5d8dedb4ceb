// The window from the command line against what the program wrote before
// its cells were streamed: the CSV files in tests/run/data were written by
// the program that built the whole window (and its CSV text) in memory, and
// the streamed CSV must be the same bytes, to a file and to standard output,
// on one thread or several; the summary lines are those it printed. (Their
// figures were written again where the exact field gained digits since:
// ierfc's last few bits, and the field long after a short pulse, which lost
// up to 1e-4 of the mean cooling rate of the widest window's deepest cells.) And the
// progress line: nothing off a terminal or within its delay, then one line
// redrawn in place and erased.
#include "run/window_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "run/progress.h"
#include "input/command_line.h"
#include "support/folder_test.h"

namespace ph {
namespace {

// The options and the window mode of a command line.
struct Window {
  Options options;
  WindowMode mode;
};

Window windowOf(std::vector<std::string> args) {
  args.insert(args.begin(), "pulseheat");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  const CommandLine c = parseCommandLine(static_cast<int>(argv.size()), argv.data());
  const auto* end = std::get_if<PrintAndExit>(&c.mode);
  EXPECT_FALSE(end) << end->text;
  return {c.options, std::get<WindowMode>(c.mode)};
}

int runWindow(const Window& w, const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return ph::runWindow(w.options, w.mode, dir, out, err);
}

std::string recorded(const std::string& name) {
  std::ifstream in(std::string(PULSEHEAT_SOURCE_DIR) + "/tests/run/data/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Recorded {
  std::vector<std::string> args;
  const char* csv;
  const char* line;
};

const std::vector<Recorded> kWindows = {
    {{"--material", "42crmo4", "--threshold", "hot=900", "--target-threshold", "hot", "--window-pulse",
      "0.3:30:6", "--window-power-density", "2e3:2e5:7", "--lang", "en"},
     "window-42crmo4-hot.csv",
     "Process window of 42crmo4: 42 cells (6 pulse lengths from 0.3 to 30 ms × 7 power densities from 2000 to "
     "200000 W/cm²), 19 melt (surface peak above 1416 °C), 13 boil (surface peak above 2861 °C); the deepest hardened depth without melting (hot "
     "900 °C, cooling at least 30 K/s): 0.0865464 mm at 4.75468 ms and 20000 W/cm².\n"},
    {{"--material", "al6061", "--threshold", "soften=300", "--target-threshold", "soften", "--surface-limit", "560",
      "--window-pulse", "1:1000:5", "--window-power-density", "100:1e4:4", "--lang", "ru"},
     "window-al6061-soften.csv",
     "Окно режимов для al6061: ячеек 20 (длительностей импульса 5 от 1 до 1000 мс × плотностей мощности 4 от 100 "
     "до 10000 Вт/см²), с плавлением 4 (пик на поверхности выше 560 °C), с кипением 1 (пик на поверхности "
     "выше 2519 °C); наибольшая глубина, до которой доходит soften 300 °C без "
     "плавления: 2.26902 мм при 177.828 мс и 2154.43 Вт/см².\n"},
    {{"--threshold", "Ac3=900", "--surface-limit", "2000", "--ambient", "-50", "--window-pulse", "0.001:10000:3",
      "--window-power-density", "1:1e10:9", "--lang", "en"},
     "window-builtin-wide.csv",
     "Process window of builtin: 27 cells (3 pulse lengths from 0.001 to 10000 ms × 9 power densities from 1 to "
     "1e+10 W/cm²), 15 melt (surface peak above 2000 °C); the deepest depth Ac3 900 °C reaches without melting: "
     "2.74276 mm at 10000 ms and 316.228 W/cm².\n"},
};

class WindowRun : public support::FolderTest {};

TEST_F(WindowRun, TheStreamedCsvIsTheOneTheWholeWindowGaveByteForByte) {
  for (const Recorded& w : kWindows) {
    const std::string before = recorded(w.csv);
    ASSERT_FALSE(before.empty()) << w.csv;
    for (const char* threads : {"1", "7"}) {
      std::vector<std::string> args = w.args;
      args.insert(args.end(), {"--threads", threads, "--csv", (dir_ / "w.csv").string()});
      std::ostringstream out, err;
      ASSERT_EQ(runWindow(windowOf(args), dir_, out, err), 0) << err.str();
      EXPECT_TRUE(readFile("w.csv") == before) << w.csv << " on " << threads;
      EXPECT_EQ(out.str(), w.line);
      EXPECT_EQ(err.str(), "");

      args.back() = "-";
      std::ostringstream csv, line;
      ASSERT_EQ(runWindow(windowOf(args), dir_, csv, line), 0) << line.str();
      EXPECT_TRUE(csv.str() == before) << w.csv << " on standard output, " << threads;
      EXPECT_EQ(line.str(), w.line);
    }
  }
}

// The CSV fails (a device, refused by its kind before its first row, or a
// folder that takes no file); the window goes on to its line, and the
// failure is told after it, as when the CSV was written last.
TEST_F(WindowRun, ACsvThatFailsIsToldAfterTheLine) {
  for (const auto& [csv, reason] :
       {std::pair{std::string("/dev/full"), std::string("it is a character device, not a regular file")},
        std::pair{(dir_ / "missing" / "w.csv").string(), std::string("No such file or directory")}}) {
    std::vector<std::string> args = kWindows[0].args;
    args.insert(args.end(), {"--csv", csv});
    std::ostringstream out, err;
    EXPECT_EQ(runWindow(windowOf(args), dir_, out, err), 1);
    EXPECT_EQ(out.str(), kWindows[0].line);
    EXPECT_EQ(err.str(), "pulseheat: cannot write " + csv + ": " + reason + "\n");
  }
}

TEST(ProgressLine, TheLineInItsLanguage) {
  EXPECT_EQ(ProgressLine::text("computing the window", 451000, 1000000, "cells", 3, Language::kEnglish),
            "pulseheat: computing the window: 45 % (451000 of 1000000 cells), 3 s");
  EXPECT_EQ(ProgressLine::text("расчёт окна режимов", 1000000, 1000000, "ячеек", 12, Language::kRussian),
            "pulseheat: расчёт окна режимов: 100 % (1000000 из 1000000 ячеек), 12 с");
  EXPECT_EQ(ProgressLine::text("drawing the plot", 0, 0, "", 2, Language::kEnglish),
            "pulseheat: drawing the plot, 2 s");
}

using std::chrono::milliseconds;

TEST(ProgressLine, DrawnInPlaceAfterItsDelayAndErasedBeforeTheRunWrites) {
  std::ostringstream err;
  {
    ProgressLine line(err, true, Language::kEnglish, milliseconds(0), milliseconds(5));
    line.step("computing the window", 10, "cells");
    line.advance(5);
    std::this_thread::sleep_for(milliseconds(100));
    line.clear();
    const std::string shown = err.str();
    EXPECT_EQ(shown.rfind("\rpulseheat: computing the window: 50 % (5 of 10 cells), 0 s\x1b[K", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");
    // Cleared, it stays away until the next step.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(err.str(), shown);
  }
}

TEST(ProgressLine, NothingOffATerminalOrWithinTheDelay) {
  std::ostringstream off, early;
  {
    ProgressLine line(off, false, Language::kEnglish, milliseconds(0), milliseconds(5));
    line.step("computing the window", 10, "cells");
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(off.str(), "");
  {
    ProgressLine line(early, true, Language::kEnglish, std::chrono::seconds(60), milliseconds(5));
    line.step("computing the window", 10, "cells");
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_EQ(early.str(), "");
}

}  // namespace
}  // namespace ph
