/*
 * Writes a whole text to a named file, or to the caller's stream when the path is "-", and reports
 * a failed step as an OutputFileError that holds the path and the reason.
 */
#include "exports/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ph {

// The base is built before the members, so path is still whole in the message and is moved from
// afterwards.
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
    standardOutput.write(text.data(), static_cast<std::streamsize>(text.size()));
    standardOutput.flush();
    if (!standardOutput) throw OutputFileError("standard output", std::make_error_code(std::errc::io_error));
    return;
  }
  // POSIX calls rather than a stream: the system's reason (permission, no
  // such directory, disk full) is what the user needs to hear.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OutputFileError(path, lastError());
  std::size_t done = 0;
  // write may take fewer bytes than offered, so done moves on by what was taken.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may change errno.
      std::error_code reason = lastError();
      ::close(fd);
      throw OutputFileError(path, reason);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw OutputFileError(path, lastError());
}

}  // namespace ph
