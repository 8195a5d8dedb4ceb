/*
 * Resolves paths by hand, one symbolic link at a time, so that a target not yet created still has
 * a name. sameFile() compares inodes where both files exist, and otherwise the places landing()
 * works out through followLinks().
 */
#include "base/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace ph {

namespace fs = std::filesystem;

fs::path followLinks(const fs::path& path, int& err) {
  err = 0;
  fs::path p = path;
  // Forty links without reaching an end count as a loop.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      // Nothing there yet is a valid answer: the file would be created at p.
      err = errno == ENOENT ? 0 : errno;
      return p;
    }
    if (!S_ISLNK(st.st_mode)) return p;
    // Some links, as in /proc, report size 0; they get 256 bytes.
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return p;
    }
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    // A relative link counts from its own folder: out/last pointing to data.out gives
    // out/data.out.
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  err = ELOOP;
  return p;
}

namespace {

// Where a write of `path` lands; empty when that cannot be told.
fs::path landing(const fs::path& path) {
  int err = 0;
  const fs::path target = followLinks(path, err);
  if (err != 0) return {};
  std::error_code ec;
  fs::path place = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return {};
  return place;
}

}  // namespace

bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  // One not there yet: the places the writes would take.
  const fs::path pa = landing(a);
  // An empty place means unknown, so two unknown places do not count as equal.
  return !pa.empty() && pa == landing(b);
}

}  // namespace ph
