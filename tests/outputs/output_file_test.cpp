// An output file replaces an earlier one only once it is whole: the way in
// of the report, so a failed write leaves the earlier file byte for byte and
// nothing beside it.
#include "outputs/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public support::FolderTest {
 protected:
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(OutputFileTest, AFailedWriteLeavesTheEarlierFile) {
  const std::string earlier = "{\"an earlier\": \"run\"}\n";
  const fs::path path = writeFile("c.json", earlier);
  ::chmod(path.c_str(), 0640);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::ostringstream unused;
  std::string message;
  std::error_code reason;
  try {
    writeOutput(path.string(), std::string(100000, 'x'), unused);
  } catch (const OutputFileError& e) {
    message = e.what();
    reason = e.reason();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "cannot write " + path.string() + ": File too large");
  EXPECT_EQ(reason, std::errc::file_too_large);
  EXPECT_EQ(readFile("c.json"), earlier);
  EXPECT_EQ(entries(), std::vector<std::string>{"c.json"});

  // A whole write replaces it and keeps its permissions.
  writeOutput(path.string(), "new\n", unused);
  EXPECT_EQ(readFile("c.json"), "new\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), std::vector<std::string>{"c.json"});
}

// A named pipe is refused by its kind, not opened (which would wait for a
// reader); a device is not written in place of a file.
TEST_F(OutputFileTest, WhatIsNotARegularFileIsRefusedByItsKind) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.csv").c_str(), 0600), 0);
  std::ostringstream unused;
  for (const auto& [path, kind] : {std::pair{(dir_ / "pipe.csv").string(), "a named pipe"},
                                   std::pair{std::string("/dev/full"), "a character device"}}) {
    try {
      writeOutput(path, "x\n", unused);
      ADD_FAILURE() << path;
    } catch (const OutputFileError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": it is " + kind + ", not a regular file");
      EXPECT_EQ(e.path(), path);
    }
  }
}

}  // namespace
}  // namespace ph
