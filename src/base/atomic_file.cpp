/*
 * Gathers a new file's bytes apart from the target and moves them over it in one rename. open()
 * resolves the target and makes the temporary file, write() fills the buffer, and close() flushes
 * it and publishes. System errors end in failWith(), which discards the new file before it throws.
 * fd_ tells whether a file is in hand, and tempName_ whether a name must be unlinked. signal_watch
 * borrows the text of tempName_, so the pointer is withdrawn there before the string changes.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/file_identity.h"
#include "base/input_file.h"
#include "base/run_ended.h"
#include "base/signal_watch.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// A bare name such as "data.out" has no parent path, and an empty one could not be opened as a
// folder.
fs::path folderOf(const fs::path& p) {
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

// A hidden name beside the target, unlikely to be taken.
std::string hiddenName(const fs::path& target, int attempt) {
  static unsigned counter = 0;
  char suffix[64];
  // The counter grows on every call, so two names made by one process differ. For out/data.out,
  // process 4711 tries out/.data.out.4711.1.0 first and out/.data.out.4711.2.1 next.
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%d", static_cast<long>(::getpid()), ++counter,
                attempt);
  return (folderOf(target) / ("." + target.filename().string() + suffix)).string();
}

}  // namespace

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::open(const fs::path& path, Method method) {
  if (fd_ >= 0) close();
  path_ = path;
  buffer_.clear();
  buffer_.reserve(kBlock);
  int err = 0;
  target_ = followLinks(path, err);
  if (err != 0) fail("open", err);

  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail("open", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    failWith("open", "it is " + fileKind(old.st_mode) + ", not a regular file");
  }

  const fs::path folder = folderOf(target_);
  method_ = method;
  int fd = -1;
  if (method_ == Method::kUnnamed) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
  if (fd < 0 && (method_ == Method::kNamed || errno == EOPNOTSUPP || errno == EISDIR ||
                 errno == EINVAL)) {
    // No O_TMPFILE on this file system: a named file, unlinked on every way out.
    method_ = Method::kNamed;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tempName_ = hiddenName(target_, attempt);
      fd = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    // The last name tried was not created here, so discard() must not unlink it.
    if (fd < 0) tempName_.clear();
  }
  if (fd < 0) fail("open", errno);
  fd_ = fd;
  if (method_ == Method::kNamed) signal_watch::setDoomedFile(tempName_.c_str());
  // The new file keeps the owner (where allowed) and the permissions of
  // the one it replaces.
  if (exists) {
    // The owner goes first, since a change of owner can clear the set-user-ID and set-group-ID
    // bits that fchmod() then puts back.
    [[maybe_unused]] const int owned = ::fchown(fd_, old.st_uid, old.st_gid);
    ::fchmod(fd_, old.st_mode & 07777);
  }
}

void AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0) throw std::logic_error("AtomicFile::write: the file is not open");
  buffer_.append(bytes);
  // The buffer may pass kBlock: 65,000 bytes held and 1,000 added make 66,000, and all of them go
  // out.
  if (buffer_.size() >= kBlock) flushBuffer();
}

void AtomicFile::flushBuffer() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    // A write may take only part of the bytes; the loop goes on with the rest.
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    // No progress and no error would repeat for ever, so it counts as an I/O error.
    if (n == 0) fail("write", EIO);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

void AtomicFile::close() {
  if (fd_ < 0) return;
  flushBuffer();
  publish();
}

// The file takes its name: the unnamed file is linked under a hidden name
// first (a link cannot replace a file), then renamed over the target.
void AtomicFile::publish() {
  if (method_ == Method::kUnnamed) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      tempName_ = hiddenName(target_, attempt);
      // The first call links through /proc, the second straight from the descriptor should that
      // fail. Only a name already taken is worth another attempt.
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, tempName_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_, "", AT_FDCWD, tempName_.c_str(), AT_EMPTY_PATH) == 0) {
        err = 0;
        break;
      }
      err = errno;
      if (err != EEXIST) break;
    }
    if (err != 0) {
      tempName_.clear();
      fail("write", err);
    }
    signal_watch::setDoomedFile(tempName_.c_str());
  }
  const int fd = fd_;
  // Given up before close(), so that discard(), reached through fail(), does not close the same
  // number twice.
  fd_ = -1;
  // On Linux the descriptor is gone even after EINTR, so that is no failure.
  if (::close(fd) != 0 && errno != EINTR) fail("write", errno);
  if (::rename(tempName_.c_str(), target_.c_str()) != 0) fail("write", errno);
  signal_watch::setDoomedFile(nullptr);
  tempName_.clear();
}

void AtomicFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) {
    ::unlink(tempName_.c_str());
    signal_watch::setDoomedFile(nullptr);
    tempName_.clear();
  }
  buffer_.clear();
}

void AtomicFile::fail(const char* what, int err) {
  failWith(what, std::strerror(err), err);
}

void AtomicFile::failWith(const char* what, const std::string& reason, int err) {
  discard();
  failure_ = err;
  failureReason_ = reason;
  throw RunEnded(ExitStatus::kFile, "pulseheat: cannot " + std::string(what) + " " + path_.string() + ": " + reason);
}

}  // namespace ph
