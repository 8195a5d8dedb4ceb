// data.out: records in full plus CR LF, replacing the earlier report only
// when complete; every failure a RunEnded that names the file and the reason.
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/run_ended.h"
#include "base/signal_watch.h"
#include "records/layout.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class ReportFileTest : public support::FolderTest {
 protected:
  // A test may take the folder's permissions away.
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    FolderTest::TearDown();
  }
  // The folder's entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The message of the RunEnded that f throws (status 1), or "" if none.
  template <typename F>
  static std::string failure(F f) {
    try {
      f();
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status(), 1);
      return e.message();
    }
    return "";
  }
};

TEST_F(ReportFileTest, RecordsInFullWithCrLf) {
  const fs::path path = dir_ / "data.out";
  {
    std::ofstream old(path);
    old << "an earlier report, longer than the new one\n";
  }
  ReportFile file;
  file.open(path);
  EXPECT_TRUE(file.isOpen());
  writeRecords(file, Layout("\" first\", /, \"аб\", $"));  // bytes as they are; $ ignored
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
  writeRecords(file, Layout("7(/), 25X, \"begining of WRITEF\", /"));
  file.close();
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += "\r\n";
  expected += std::string(25, ' ') + "begining of WRITEF\r\n\r\n";
  EXPECT_EQ(slurp(path), expected);
}

// Nothing but a regular file is replaced: a device or a named pipe in its
// place (or at the end of its link) is refused before anything is written,
// and stays as it was.
TEST_F(ReportFileTest, DevicesAndPipesAreRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const struct {
    const char* target;
    const char* kind;
  } cases[] = {{"/dev/full", "a character device"},
               {"/dev/null", "a character device"},
               {"pipe", "a named pipe"}};
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  for (const auto& c : cases) {
    fs::remove("data.out");
    fs::create_symlink(c.target, "data.out");
    ReportFile file;
    EXPECT_EQ(failure([&] { file.open("data.out"); }),
              std::string("pulseheat: cannot open data.out: it is ") + c.kind +
                  ", not a regular file")
        << c.target;
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(fs::is_symlink("data.out"));
  }
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
}

// Until close() the earlier report stays; a run that does not get there
// leaves it byte for byte and no other file behind, either way of holding
// the new one.
TEST_F(ReportFileTest, EarlierReportStaysUntilClose) {
  const fs::path path = dir_ / "data.out";
  const std::string old = "an earlier report\r\n";
  for (const auto method : {ReportFile::Method::kUnnamed, ReportFile::Method::kNamed}) {
    std::ofstream(path, std::ios::binary) << old;
    {
      ReportFile file;
      file.open(path, method);
      for (int i = 0; i < 3000; ++i) file.putRecord(" a record of the new report", false);
      EXPECT_EQ(slurp(path), old);
      file.discard();
      EXPECT_FALSE(file.isOpen());
    }
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.out"});
    {
      ReportFile file;
      file.open(path, method);
      file.putRecord(" unfinished", false);
    }  // dropped by the destructor, as when the run ends early
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.out"});
    ReportFile file;
    file.open(path, method);
    file.putRecord(" new", false);
    file.close();
    EXPECT_EQ(slurp(path), " new\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"data.out"});
  }
}

// A write error, met at the flush of a full block or at close, names the file
// as the caller gave it and leaves the earlier report. The file-size limit
// stands in for a full disk (both fail the write with a reason); that the
// error comes only at a block's flush shows the records are gathered first.
TEST_F(ReportFileTest, WriteErrorKeepsTheEarlierReport) {
  const std::string old = "an earlier report\r\n";
  const std::string record(99, 'x');  // 101 bytes with CR LF
  const struct {
    int records;
    int failsAtRecord;  // 0: at close
  } cases[] = {{200, 0}, {1000, static_cast<int>(ReportFile::kBlock / 101) + 1}};
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  for (const auto& c : cases) {
    std::ofstream("data.out", std::ios::binary) << old;
    struct rlimit limit = saved;
    limit.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ReportFile file;
    file.open("data.out");
    int failedAt = -1;
    std::string message;
    try {
      for (int i = 1; i <= c.records; ++i) {
        failedAt = i;
        file.putRecord(record, false);
      }
      failedAt = 0;
      file.close();
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status(), 1);
      message = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(failedAt, c.failsAtRecord) << c.records;
    EXPECT_EQ(message, "pulseheat: cannot write data.out: File too large");
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(slurp("data.out"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.out"});
  }
  fs::current_path(cwd);
  std::signal(SIGXFSZ, previous);
}

// A data.out that is a symbolic link: the file it names is replaced (created
// if the link dangles), the link itself stays.
TEST_F(ReportFileTest, LinkReplacedAtItsTarget) {
  fs::create_directories(dir_ / "reports");
  fs::create_symlink("reports/real.out", dir_ / "data.out");
  fs::create_symlink("../data.out", dir_ / "reports" / "second");  // a link to the link
  for (const char* name : {"data.out", "reports/second"}) {
    ReportFile file;
    file.open(dir_ / name);
    file.putRecord(name, false);
    file.close();
    EXPECT_TRUE(fs::is_symlink(dir_ / "data.out"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "reports" / "real.out")));
    EXPECT_EQ(slurp(dir_ / "reports" / "real.out"), std::string(name) + "\r\n");
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"data.out", "reports"}));
}

// The new report keeps the earlier one's permissions.
TEST_F(ReportFileTest, PermissionsKept) {
  const fs::path path = dir_ / "data.out";
  std::ofstream(path) << "old";
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ReportFile file;
  file.open(path);
  file.close();
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A fault that kills the program takes the named temporary file with it.
TEST_F(ReportFileTest, FaultRemovesTheNamedTemporaryFile) {
  const fs::path path = dir_ / "data.out";
  std::ofstream(path) << "old";
  EXPECT_EXIT(
      {
        signal_watch::install();
        ReportFile file;
        file.open(path, ReportFile::Method::kNamed);
        file.putRecord(" new", false);
        if (entries().size() != 2) std::_Exit(3);  // the temporary file is there
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(slurp(path), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"data.out"});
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
  file.close();
  EXPECT_EQ(slurp(dir_ / "a.out"), " a\r\n");
  EXPECT_EQ(slurp(dir_ / "b.out"), " b\r\n");
  EXPECT_THROW(file.putRecord(" c", false), std::logic_error);
}

}  // namespace
}  // namespace ph
