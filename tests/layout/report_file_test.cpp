// data.out: records in full plus CR LF; every failure a RunEnded that names
// the file and the reason.
#include "layout/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "layout/layout.h"
#include "platform/run_ended.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, named after the process and the test, so that test
// processes running side by side do not overwrite each other's data.out.
class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pulseheat_report_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of the same name, since process numbers are
    // reused.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Deleting entries needs write permission on the folder, which one test takes away, so it is
    // given back first.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The message of the RunEnded that f throws (status 1), or "" if none.
  template <typename F>
  static std::string failure(F f) {
    // An exception of another type passes through and fails the test. No exception gives "", which
    // matches none of the expected messages.
    try {
      f();
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status(), 1);
      return e.message();
    }
    return "";
  }
  fs::path dir_;
};

TEST_F(ReportFileTest, RecordsInFullWithCrLf) {
  const fs::path path = dir_ / "data.out";
  {
    // The inner scope closes the old stream before the report opens. Without truncation on open,
    // the tail of this longer text would show in the final comparison.
    std::ofstream old(path);
    old << "an earlier report, longer than the new one\n";
  }
  ReportFile file;
  file.open(path);
  EXPECT_TRUE(file.isOpen());
  writeRecords(file, Layout("\" first\", /, \"аб\", $"));  // bytes as they are; $ ignored
  // An empty record still gets its CR LF, the last pair in the expected bytes.
  file.putRecord("", false);
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(slurp(path), " first\r\n\xA0\xA1\r\n\r\n");
}

// The 7(/) group, file half: seven empty lines before the text.
TEST_F(ReportFileTest, SevenSlashesGiveSevenEmptyLines) {
  const fs::path path = dir_ / "data.out";
  ReportFile file;
  file.open(path);
  // The closing slash ends the text's record and starts an empty one, which the end of the
  // statement writes: hence two CR LF after the text.
  writeRecords(file, Layout("7(/), 25X, \"begining of WRITEF\", /"));
  file.close();
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += "\r\n";
  expected += std::string(25, ' ') + "begining of WRITEF\r\n\r\n";
  EXPECT_EQ(slurp(path), expected);
}

TEST_F(ReportFileTest, FullDeviceEndsTheRun) {
  ReportFile file;
  // This device opens normally and refuses the write. The error must come out of putRecord itself,
  // so the record cannot wait in a buffer until close.
  file.open("/dev/full");
  EXPECT_EQ(failure([&] { file.putRecord(" line", false); }),
            "pulseheat: cannot write /dev/full: No space left on device");
}

// The name as the caller gave it: data.out in the working folder.
TEST_F(ReportFileTest, MessageNamesTheFileAsGiven) {
  fs::create_symlink("/dev/full", dir_ / "data.out");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  ReportFile file;
  file.open("data.out");
  // The folder is changed back before the write fails, so the message can only use the name kept
  // from open.
  fs::current_path(cwd);
  EXPECT_EQ(failure([&] { writeRecords(file, Layout("\" head\"")); }),
            "pulseheat: cannot write data.out: No space left on device");
}

TEST_F(ReportFileTest, MissingDirectoryEndsTheRun) {
  ReportFile file;
  const fs::path path = dir_ / "missing" / "data.out";
  EXPECT_EQ(failure([&] { file.open(path); }),
            "pulseheat: cannot open " + path.string() + ": No such file or directory");
  EXPECT_FALSE(file.isOpen());
}

TEST_F(ReportFileTest, DirectoryInPlaceOfTheFileEndsTheRun) {
  ReportFile file;
  EXPECT_EQ(failure([&] { file.open(dir_); }),
            "pulseheat: cannot open " + dir_.string() + ": Is a directory");
}

TEST_F(ReportFileTest, UnwritableDirectoryEndsTheRun) {
  // root may write into any directory of mode 0555, but not into sysfs
  fs::path dir = dir_;
  if (::geteuid() == 0) {
    dir = "/sys";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "running as root without /sys";
  } else {
    // Replaces the whole mode, leaving no write bit, so data.out cannot be created.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  }
  ReportFile file;
  EXPECT_EQ(failure([&] { file.open(dir / "data.out"); }),
            "pulseheat: cannot open " + (dir / "data.out").string() + ": Permission denied");
}

TEST_F(ReportFileTest, ReopenAndCloseTwice) {
  ReportFile file;
  file.open(dir_ / "a.out");
  file.putRecord(" a", false);
  file.open(dir_ / "b.out");  // closes a.out first
  file.putRecord(" b", false);
  file.close();
  // A second close must do nothing.
  file.close();
  EXPECT_EQ(slurp(dir_ / "a.out"), " a\r\n");
  EXPECT_EQ(slurp(dir_ / "b.out"), " b\r\n");
  EXPECT_THROW(file.putRecord(" c", false), std::logic_error);
}

}  // namespace
}  // namespace ph
