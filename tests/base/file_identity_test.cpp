// Whether two paths name one file: by device and inode where both exist,
// by the place a write would take where one does not yet.
#include "base/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public support::FolderTest {
 protected:
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(FileIdentityTest, OneFileUnderEveryNameItHas) {
  writeFile("a", "x");
  writeFile("b", "x");  // the same bytes, another file
  fs::create_directory(dir_ / "sub");
  fs::create_hard_link(dir_ / "a", dir_ / "hard");
  fs::create_symlink("a", dir_ / "soft");
  fs::create_symlink("soft", dir_ / "softer");
  fs::create_symlink("new", dir_ / "dangling");
  fs::create_symlink("loop", dir_ / "loop");
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {at("a"), at("a"), true},
      {at("a"), at("./a"), true},
      {at("a"), at("sub/../a"), true},
      {at("a"), at("hard"), true},
      {at("a"), at("soft"), true},
      {at("softer"), at("hard"), true},
      {at("a"), at("b"), false},
      // Not there yet: where the write would land.
      {at("new"), at("new"), true},
      {at("new"), at("sub/../new"), true},
      {at("dangling"), at("new"), true},
      {at("new"), at("other"), false},
      {at("new"), at("a"), false},
      {at("sub/new"), at("new"), false},
      // A loop of links names no file, not even its own.
      {at("loop"), at("loop"), false},
      {at("loop"), at("a"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(sameFile(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
  // A relative name is taken from the working folder, as the writes take it.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_TRUE(sameFile("a", at("a")));
  EXPECT_TRUE(sameFile("new", at("new")));
  EXPECT_TRUE(sameFile("dangling", "sub/../new"));
  fs::current_path(before);
}

TEST_F(FileIdentityTest, FollowLinksEndsAtTheFileAWriteReplaces) {
  writeFile("a", "x");
  fs::create_symlink("a", dir_ / "soft");
  fs::create_symlink(dir_ / "missing", dir_ / "dangling");
  fs::create_symlink("loop", dir_ / "loop");
  int err = -1;
  EXPECT_EQ(followLinks(dir_ / "soft", err), dir_ / "a");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(followLinks(dir_ / "dangling", err), dir_ / "missing");
  EXPECT_EQ(err, 0);
  followLinks(dir_ / "loop", err);
  EXPECT_EQ(err, ELOOP);
}

}  // namespace
}  // namespace ph
