#include "outputs/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

}  // namespace ph
