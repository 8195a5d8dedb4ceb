/*
 * Reads a regular file through a bare descriptor and turns failures into RunEnded. The constructor
 * checks the kind of file before and after opening, and read() looks for a terminating signal
 * before each attempt, so an interrupted call cannot hide one.
 */
#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/run_ended.h"
#include "base/signal_watch.h"

namespace ph {

std::string fileKind(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a named pipe";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a regular file";
  }
}

InputFile::InputFile(const std::filesystem::path& path, std::string name) : name_(std::move(name)) {
  // stat() first, so that a device is not even opened (opening some has
  // effects of its own); fstat() after, for a file swapped in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) fail("open", std::strerror(errno));
  if (!S_ISREG(st.st_mode)) fail("open", "it is " + fileKind(st.st_mode) + ", not a regular file");
  // O_NONBLOCK keeps the open from waiting should a pipe have taken the path since stat(), and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) fail("open", std::strerror(errno));
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    fd_ = -1;
    fail("open", "it is " + fileKind(st.st_mode) + ", not a regular file");
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read(char* buf, std::size_t size) {
  for (;;) {
    // Checked on every turn, since EINTR below comes back here. SIGTERM, number 15, ends the run
    // with status 143.
    if (const int sig = signal_watch::terminationSignal(); sig != 0) {
      throw RunEnded::bySignal(sig);
    }
    const ssize_t got = ::read(fd_, buf, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR || errno == EAGAIN) continue;
    fail("read", std::strerror(errno));
  }
}

void InputFile::fail(const char* what, const std::string& reason) const {
  throw RunEnded(ExitStatus::kFile, "pulseheat: cannot " + std::string(what) + " " + name_ + ": " + reason);
}

}  // namespace ph
