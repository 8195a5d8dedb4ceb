#include "outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/signal_watch.h"

namespace ph {

OutputFileError::OutputFileError(std::string path, std::error_code reason)
    : std::runtime_error("cannot write " + path + ": " + reason.message()),
      path_(std::move(path)),
      reason_(reason) {}

namespace {

std::error_code lastError() {
  return {errno, std::generic_category()};
}

}  // namespace

void writeOutput(const std::string& path, std::string_view text, std::ostream& standardOutput) {
  if (path == "-") {
    // The stream keeps no reason of its own; the failed write underneath
    // leaves the system's in errno (EBADF for a closed one, ENOSPC, EPIPE).
    errno = 0;
    standardOutput.write(text.data(), static_cast<std::streamsize>(text.size()));
    standardOutput.flush();
    if (!standardOutput) {
      const int reason = errno != 0 ? errno : EIO;
      throw OutputFileError("standard output", std::error_code(reason, std::generic_category()));
    }
    return;
  }
  // POSIX calls rather than a stream: the system's reason (permission, no
  // such directory, disk full) is what the user needs to hear.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OutputFileError(path, lastError());
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::error_code reason = lastError();
      ::close(fd);
      throw OutputFileError(path, reason);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw OutputFileError(path, lastError());
}

namespace {

namespace fs = std::filesystem;

// The file a path ends at through its symbolic links (a dangling link names
// where the file goes), so that the new file replaces the target and the
// link stays, as the report's does.
std::string followLinks(const std::string& path, int& err) {
  fs::path p = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      err = errno == ENOENT ? 0 : errno;
      return p.string();
    }
    if (!S_ISLNK(st.st_mode)) return p.string();
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return p.string();
    }
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  err = ELOOP;
  return p.string();
}

std::string folderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string hiddenName(const std::string& target, int attempt) {
  static unsigned counter = 0;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%d", static_cast<long>(::getpid()), ++counter, attempt);
  return (fs::path(folderOf(target)) / ("." + fs::path(target).filename().string() + suffix)).string();
}

}  // namespace

StreamedOutput::StreamedOutput(std::string path, std::ostream& standardOutput) : path_(std::move(path)) {
  buffer_.reserve(kBlock);
  if (path_ == "-") {
    stream_ = &standardOutput;
    return;
  }
  int err = 0;
  target_ = followLinks(path_, err);
  if (err != 0) fail(err);
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) {
    direct_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    return;
  }
  const std::string folder = folderOf(target_);
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files on this file system: a hidden one, removed on every
    // way out the process sees.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      tempName_ = hiddenName(target_, attempt);
      fd = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) tempName_.clear();
    if (fd >= 0) signal_watch::setDoomedFile(tempName_.c_str());
  }
  if (fd < 0) fail(errno);
  fd_ = fd;
  // The new file keeps the owner (where allowed) and the permissions of the
  // one it replaces.
  if (exists) {
    [[maybe_unused]] const int owned = ::fchown(fd_, old.st_uid, old.st_gid);
    ::fchmod(fd_, old.st_mode & 07777);
  }
}

StreamedOutput::~StreamedOutput() {
  drop();
}

void StreamedOutput::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kBlock) flush();
}

void StreamedOutput::flush() {
  if (stream_) {
    errno = 0;
    stream_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (!*stream_) fail(errno != 0 ? errno : EIO);
    return;
  }
  if (fd_ < 0) fail(EBADF);
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (n == 0) fail(EIO);
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

void StreamedOutput::commit() {
  flush();
  if (stream_) {
    errno = 0;
    stream_->flush();
    if (!*stream_) fail(errno != 0 ? errno : EIO);
    stream_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  if (!direct_ && tempName_.empty()) {
    // The unnamed file gets a hidden name first (a link cannot replace a
    // file), then is renamed over the target.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      tempName_ = hiddenName(target_, attempt);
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
      fail(err);
    }
    signal_watch::setDoomedFile(tempName_.c_str());
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
  if (!direct_ && ::rename(tempName_.c_str(), target_.c_str()) != 0) fail(errno);
  if (!tempName_.empty()) signal_watch::setDoomedFile(nullptr);
  tempName_.clear();
}

void StreamedOutput::drop() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) {
    ::unlink(tempName_.c_str());
    signal_watch::setDoomedFile(nullptr);
    tempName_.clear();
  }
  buffer_.clear();
  stream_ = nullptr;
}

void StreamedOutput::fail(int err) {
  const bool standard = stream_ != nullptr;
  drop();
  throw OutputFileError(standard ? "standard output" : path_, std::error_code(err, std::generic_category()));
}

}  // namespace ph
