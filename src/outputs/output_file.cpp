#include "outputs/output_file.h"

#include <cerrno>
#include <utility>

#include "base/atomic_file.h"
#include "base/run_ended.h"

namespace ph {

OutputFileError::OutputFileError(std::string path, std::error_code reason)
    : std::runtime_error("cannot write " + path + ": " + reason.message()),
      path_(std::move(path)),
      reason_(reason) {}

OutputFileError::OutputFileError(std::string path, std::error_code reason, const std::string& message)
    : std::runtime_error(message), path_(std::move(path)), reason_(reason) {}

OutputFileError::OutputFileError(std::string path, const std::string& reasonText)
    : std::runtime_error("cannot write " + path + ": " + reasonText), path_(std::move(path)) {}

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
  AtomicFile file;
  try {
    file.open(path);
    file.write(text);
    file.close();
  } catch (const RunEnded&) {
    if (file.failure() != 0) {
      throw OutputFileError(path, std::error_code(file.failure(), std::generic_category()));
    }
    throw OutputFileError(path, file.failureReason());
  }
}

}  // namespace ph
