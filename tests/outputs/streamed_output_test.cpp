// An output written in pieces: the window's CSV streamed row by row is the
// whole-text CSV byte for byte; the file takes its name only when complete,
// so that an earlier one survives a failure; a link keeps pointing at it, a
// device is refused by its kind, and every failure names the path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "outputs/csv_export.h"
#include "outputs/figures_fixture.h"
#include "outputs/output_file.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class Streamed : public support::FolderTest {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
};

// Enough rows to pass the block size several times, and cells of every kind.
WindowFigures manyCells() {
  WindowFigures w = test::handMadeWindow();
  const std::vector<WindowCellFigures> nine = w.cells;
  for (int copy = 1; copy < 4000; ++copy) {
    for (WindowCellFigures cell : nine) {
      cell.pulseMs *= 1 + copy * 1e-4;
      w.cells.push_back(cell);
    }
  }
  return w;
}

TEST_F(Streamed, TheWindowCsvRowByRowIsTheWholeTextByteForByte) {
  const WindowFigures w = manyCells();
  const std::string whole = windowCsvText(w);
  ASSERT_GT(whole.size(), 3 * StreamedOutput::kBlock);
  std::ostringstream out;
  {
    WindowCsvWriter csv("-", w, out);
    for (const WindowCellFigures& cell : w.cells) csv.add(cell);
    csv.finish();
  }
  EXPECT_TRUE(out.str() == whole);
  {
    WindowCsvWriter csv(path("w.csv"), w, out);
    for (const WindowCellFigures& cell : w.cells) csv.add(cell);
    csv.finish();
  }
  EXPECT_TRUE(readFile("w.csv") == whole);
  EXPECT_EQ(files(), 1u);
}

TEST_F(Streamed, AnEarlierFileStaysWholeUntilTheNewOneIsCommitted) {
  writeFile("out.csv", "the earlier file\n");
  std::ostringstream unused;
  {
    StreamedOutput out(path("out.csv"), unused);
    out.write(std::string(3 * StreamedOutput::kBlock, 'x'));  // past a block: written, but not yet in place
    EXPECT_EQ(readFile("out.csv"), "the earlier file\n");
    // Dropped without commit: the run failed or ended.
  }
  EXPECT_EQ(readFile("out.csv"), "the earlier file\n");
  EXPECT_EQ(files(), 1u) << "a temporary file left behind";
  {
    StreamedOutput out(path("out.csv"), unused);
    out.write("new\n");
    out.commit();
  }
  EXPECT_EQ(readFile("out.csv"), "new\n");
  EXPECT_EQ(files(), 1u);
}

TEST_F(Streamed, ALinkStaysALinkAndTheNewFileKeepsTheOldPermissions) {
  writeFile("target.csv", "old\n");
  ::chmod(path("target.csv").c_str(), 0640);
  fs::create_symlink("target.csv", dir_ / "link.csv");
  std::ostringstream unused;
  StreamedOutput out(path("link.csv"), unused);
  out.write("new\n");
  out.commit();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(readFile("target.csv"), "new\n");
  struct stat st {};
  ASSERT_EQ(::stat(path("target.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Streamed, EveryFailureNamesThePathAndTheReason) {
  std::ostringstream unused;
  const std::string missing = path("no-such-folder/w.csv");
  try {
    StreamedOutput out(missing, unused);
    FAIL() << "opened " << missing;
  } catch (const OutputFileError& e) {
    EXPECT_EQ(e.path(), missing);
    EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
  }
  try {
    StreamedOutput out(dir_.string(), unused);
    FAIL() << "opened a folder";
  } catch (const OutputFileError& e) {
    EXPECT_EQ(e.reason(), std::errc::is_a_directory);
  }
  // A device is refused by its kind, as the report and writeOutput refuse
  // it: nothing is written in place of a file.
  if (fs::exists("/dev/full")) {
    try {
      StreamedOutput out("/dev/full", unused);
      out.write("row\n");
      out.commit();
      FAIL() << "wrote to /dev/full";
    } catch (const OutputFileError& e) {
      EXPECT_EQ(e.path(), "/dev/full");
      EXPECT_EQ(std::string(e.what()), "cannot write /dev/full: it is a character device, not a regular file");
    }
  }
  // Standard output that fails is named as such.
  std::ostringstream closed;
  closed.setstate(std::ios::badbit);
  try {
    StreamedOutput out("-", closed);
    out.write("row\n");
    out.commit();
    FAIL() << "wrote to a failed stream";
  } catch (const OutputFileError& e) {
    EXPECT_EQ(e.path(), "standard output");
  }
}

}  // namespace
}  // namespace ph
