/*
 * Sends text either to a standard stream, when the path is "-", or through an AtomicFile, and
 * turns failures of both into OutputFileError. writeOutput does this in one call. StreamedOutput
 * spreads it over a constructor, repeated writes and a final commit, and its state is which
 * pointer is set: stream_ for standard output, file_ for a file, neither once it has committed or
 * failed.
 */
#include "outputs/output_file.h"

#include <cerrno>
#include <utility>

#include "base/atomic_file.h"
#include "base/run_ended.h"

namespace ph {

// The base class is initialised before path_, so the message reads path before it is moved from.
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

// The atomic file's failures are RunEnded; an output's are OutputFileError
// naming the path as given, with the system's reason or the kind found.
template <typename F>
void StreamedOutput::onFile(F&& f) {
  try {
    f(*file_);
  } catch (const RunEnded&) {
    // Both reasons are copied out first, because the reset destroys the object that holds them.
    const int err = file_->failure();
    const std::string reason = file_->failureReason();
    file_.reset();
    if (err != 0) throw OutputFileError(path_, std::error_code(err, std::generic_category()));
    throw OutputFileError(path_, reason);
  }
}

StreamedOutput::StreamedOutput(std::string path, std::ostream& standardOutput) : path_(std::move(path)) {
  if (path_ == "-") {
    stream_ = &standardOutput;
    buffer_.reserve(kBlock);
    return;
  }
  file_ = std::make_unique<AtomicFile>();
  onFile([&](AtomicFile& f) { f.open(path_); });
}

// Defined here because unique_ptr needs the complete AtomicFile to delete it, and the header only
// declares that type.
StreamedOutput::~StreamedOutput() = default;

void StreamedOutput::write(std::string_view text) {
  if (!stream_) {
    // Neither pointer is set after a commit or a failure, so a late write throws instead of being
    // lost.
    if (!file_) fail(EBADF);
    onFile([&](AtomicFile& f) { f.write(text); });
    return;
  }
  buffer_.append(text);
  // Pieces are not split at the block size: 262,140 bytes held plus 10 more go out as one write of
  // 262,150.
  if (buffer_.size() >= kBlock) flush();
}

void StreamedOutput::flush() {
  errno = 0;
  stream_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!*stream_) fail(errno != 0 ? errno : EIO);
}

void StreamedOutput::commit() {
  if (stream_) {
    // This only hands the held bytes to the stream; the stream's own flush below pushes them on,
    // and can fail separately.
    flush();
    errno = 0;
    stream_->flush();
    if (!*stream_) fail(errno != 0 ? errno : EIO);
    stream_ = nullptr;
    return;
  }
  // A repeated commit, or one after a failure, does nothing.
  if (!file_) return;
  onFile([&](AtomicFile& f) { f.close(); });
  file_.reset();
}

void StreamedOutput::fail(int err) {
  // Read before stream_ is cleared, since it decides which name the error carries.
  const bool standard = stream_ != nullptr;
  stream_ = nullptr;
  buffer_.clear();
  file_.reset();
  throw OutputFileError(standard ? "standard output" : path_, std::error_code(err, std::generic_category()));
}

}  // namespace ph
