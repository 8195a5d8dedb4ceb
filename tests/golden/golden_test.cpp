// The built-in case, end to end on the in-memory platform, held byte for byte
// against recorded runs: data.out, every screen the program waits on a key
// with (text, colours and cursor), and a fingerprint of the screen at every
// pause of the animation. A change that moves one cell or one digit of the
// built-in case shows here.
//
// PULSEHEAT_GOLDEN_WRITE=1 records the files anew instead of comparing; do
// that only for a change meant to alter the built-in case's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_ended.h"
#include "support/files.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// Records the screen at each key wait and a fingerprint at each pause.
class RecordingPlatform : public TestPlatform {
 public:
  std::uint8_t readKeyByte() override {
    if (!inExtended_) {
      log_ << "== key wait " << ++keyWaits_ << '\n' << screenText();
      for (int r = 0; r < Grid::kRows; ++r) {
        for (int c = 0; c < Grid::kCols; ++c) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", grid_.at(r, c).attr);
          log_ << hex;
        }
        log_ << '\n';
      }
      log_ << "cursor " << grid_.cursorRow() + 1 << ',' << grid_.cursorCol() + 1 << '\n';
    }
    const std::uint8_t b = TestPlatform::readKeyByte();
    inExtended_ = (b == 0 && !inExtended_);
    return b;
  }
  void sleepMs(std::int32_t ms) override {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over cells and cursor
    const auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int r = 0; r < Grid::kRows; ++r) {
      for (int c = 0; c < Grid::kCols; ++c) {
        mix(grid_.at(r, c).ch);
        mix(grid_.at(r, c).attr);
      }
    }
    mix(static_cast<std::uint8_t>(grid_.cursorRow()));
    mix(static_cast<std::uint8_t>(grid_.cursorCol()));
    char line[64];
    std::snprintf(line, sizeof line, "pause %d %016llx\n", ms, static_cast<unsigned long long>(h));
    log_ << line;
    TestPlatform::sleepMs(ms);
  }
  std::string log() const { return log_.str(); }

 private:
  std::ostringstream log_;
  int keyWaits_ = 0;
  bool inExtended_ = false;
};

struct Scenario {
  const char* name;
  const char* dataInp;  // CP866 bytes
  std::vector<int> keys;
};

// A scenario prints as its name in the test list.
void PrintTo(const Scenario& sc, std::ostream* os) {
  *os << sc.name;
}

std::vector<int> traceKeys(int pauses) {
  std::vector<int> keys{'2'};
  for (int i = 0; i < pauses; ++i) keys.push_back(' ');
  return keys;
}

const char kRussian[] = "\x90\xe3\xe1\xe1\xaa\xa8\xa9\r\n";  // «Русский»
const char kEnglish[] = "English\r\n";

const Scenario kScenarios[] = {
    {"en_compute", kEnglish, {'1'}},
    {"ru_compute", kRussian, {'1'}},
    {"en_trace", kEnglish, traceKeys(16)},
    {"ru_trace", kRussian, traceKeys(16)},
    {"en_trace_esc", kEnglish, {'2', ' ', 27}},
    {"ru_menu_keys_exit", kRussian, {1000 + 80, 1000 + 80, 1000 + 72, 1000 + 81, 13}},
    {"en_menu_esc", kEnglish, {27}},
};


void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class GoldenTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(GoldenTest, MatchesTheRecordedRun) {
  const Scenario& sc = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / ("pulseheat-golden-" + std::string(sc.name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  writeFile(dir / "data.inp", sc.dataInp);

  RecordingPlatform p;
  for (int k : sc.keys) p.pressKey(k);
  int status = 0;
  {
    ph::Run r(p, dir);
    try {
      runProgram(r);
    } catch (const RunEnded& e) {
      status = e.status();
    }
  }
  std::string screens = p.log() + "== end\n" + p.screenText();
  screens += "status " + std::to_string(status) + "\nkeys left " + std::to_string(p.keysLeft()) + "\n";
  const bool hasReport = fs::exists(dir / "data.out");
  const std::string report = hasReport ? support::fileBytes(dir / "data.out") : std::string();
  fs::remove_all(dir);

  const fs::path golden = fs::path(PULSEHEAT_SOURCE_DIR) / "tests/golden/data";
  const fs::path screensFile = golden / (std::string(sc.name) + ".screens");
  const fs::path reportFile = golden / (std::string(sc.name) + ".data.out");
  if (std::getenv("PULSEHEAT_GOLDEN_WRITE") != nullptr) {
    writeFile(screensFile, screens);
    if (hasReport) {
      writeFile(reportFile, report);
    } else {
      fs::remove(reportFile);
    }
    GTEST_SKIP() << "recorded " << sc.name;
  }
  ASSERT_TRUE(fs::exists(screensFile)) << screensFile;
  EXPECT_EQ(hasReport, fs::exists(reportFile)) << "whether data.out is written";
  if (hasReport) {
    EXPECT_TRUE(report == support::fileBytes(reportFile)) << "data.out differs from " << reportFile;
  }
  // Compared line by line so that a failure shows where.
  std::istringstream want(support::fileBytes(screensFile)), got(screens);
  std::string w, g;
  for (int line = 1; std::getline(want, w); ++line) {
    ASSERT_TRUE(std::getline(got, g)) << "the run ends early, at line " << line << " of " << screensFile;
    ASSERT_EQ(w, g) << "line " << line << " of " << screensFile;
  }
  EXPECT_FALSE(std::getline(got, g)) << "the run goes on past " << screensFile;
}

INSTANTIATE_TEST_SUITE_P(BuiltInCase, GoldenTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ph
