// data.inp's opening and reading: only a regular file, never a wait, every
// failure a RunEnded naming the file and the reason.
#include "base/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/run_ended.h"
#include "base/signal_watch.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class InputFileTest : public support::FolderTest {
 protected:
  // Status and message of the RunEnded that f throws; status -1 if none.
  template <typename F>
  static std::pair<int, std::string> failure(F f) {
    try {
      f();
    } catch (const RunEnded& e) {
      return {e.status(), e.message()};
    }
    return {-1, ""};
  }
  static std::string readAll(InputFile& file) {
    std::string all;
    char buf[7];  // several reads for the short file
    while (const std::size_t n = file.read(buf, sizeof buf)) all.append(buf, n);
    return all;
  }
};

TEST_F(InputFileTest, RegularFileReadToItsEnd) {
  std::ofstream(dir_ / "data.inp", std::ios::binary) << "Russian\r\nsecond line\n";
  InputFile file(dir_ / "data.inp", "data.inp");
  EXPECT_EQ(readAll(file), "Russian\r\nsecond line\n");
  char c;
  EXPECT_EQ(file.read(&c, 1), 0u);  // and stays at the end
}

// Each is refused at once, before a byte is read: a named pipe without a
// writer would block the opening, a device could be read for ever.
TEST_F(InputFileTest, AnythingButARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_directories(dir_ / "folder");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {dir_ / "pipe", "it is a named pipe, not a regular file"},
      {dir_ / "zero", "it is a character device, not a regular file"},
      {"/dev/tty", "it is a character device, not a regular file"},
      {dir_ / "folder", "it is a directory, not a regular file"},
      {dir_ / "missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const auto [status, message] = failure([&] { InputFile file(c.path, "data.inp in the working folder"); });
    EXPECT_EQ(status, 1) << c.path;
    EXPECT_EQ(message, "pulseheat: cannot open data.inp in the working folder: " + c.reason) << c.path;
  }
}

// A regular file whose read fails: /proc/self/mem at offset 0 answers EIO.
TEST_F(InputFileTest, ReadErrorNamesTheFileAndTheReason) {
  InputFile file("/proc/self/mem", "data.inp in the working folder");
  char buf[64];
  const auto [status, message] = failure([&] { file.read(buf, sizeof buf); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(message, "pulseheat: cannot read data.inp in the working folder: Input/output error");
}

// A terminating signal that has arrived ends the reading with its status.
TEST_F(InputFileTest, PendingSignalEndsTheReading) {
  std::ofstream(dir_ / "data.inp") << "English\n";
  InputFile file(dir_ / "data.inp", "data.inp");
  signal_watch::install();
  std::raise(SIGUSR1);
  int sig = 0;
  int status = 0;
  try {
    char buf[8];
    file.read(buf, sizeof buf);
  } catch (const RunEnded& e) {
    status = e.status();
    sig = e.signal();
  }
  signal_watch::uninstall();
  EXPECT_EQ(sig, SIGUSR1);
  EXPECT_EQ(status, 128 + SIGUSR1);
}

}  // namespace
}  // namespace ph
