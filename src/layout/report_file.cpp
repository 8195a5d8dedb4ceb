/*
 * Puts records into a file through a bare POSIX descriptor, unbuffered, with each failed call
 * turned into a RunEnded that carries the path and the errno text.
 */
#include "layout/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/run_ended.h"

namespace ph {

ReportFile::~ReportFile() {
  if (fd_ >= 0) ::close(fd_);  // unchecked: only after an earlier failure
}

void ReportFile::open(const std::filesystem::path& path) {
  // Must come before path_ changes, so a failed close names the old file.
  if (fd_ >= 0) close();
  path_ = path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("open", errno);
  fd_ = fd;
}

void ReportFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so when fail throws the destructor does not close the same
  // descriptor again.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail("write", errno);
}

void ReportFile::putRecord(std::string_view record, bool) {
  if (fd_ < 0) throw std::logic_error("ReportFile::putRecord: the report file is not open");
  std::string line;
  line.reserve(record.size() + 2);
  line.append(record);
  line.append("\r\n");
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    // Without this a write that takes nothing would loop forever.
    if (n == 0) fail("write", EIO);
    // A short write leaves the tail for the next pass.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReportFile::fail(const char* what, int err) {
  throw RunEnded(1, "pulseheat: cannot " + std::string(what) + " " + path_.string() + ": " +
                        std::strerror(err));
}

}  // namespace ph
