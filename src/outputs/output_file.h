// Writes an output's whole text to the file it was asked for, or to standard
// output for "-", and reports a file that cannot be written by its name and
// the system's reason.
#pragma once

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace ph {

// A file that cannot be created or written; the caller ends with status 1.
class OutputFileError : public std::runtime_error {
 public:
  OutputFileError(std::string path, std::error_code reason);
  const std::string& path() const { return path_; }
  std::error_code reason() const { return reason_; }

 private:
  std::string path_;
  std::error_code reason_;
};

// "-" writes to `standardOutput` (flushed; a failed stream throws naming
// "standard output"); any other path is created or replaced, bytes as given.
void writeOutput(const std::string& path, std::string_view text, std::ostream& standardOutput);

// An output written in pieces as it is made, so that a large one is never
// held whole: "-" goes to `standardOutput` as it comes; any other path gets
// a temporary file in its folder (without a name while it is written, where
// the file system allows) that takes the path's name at commit(), so that an
// earlier file there stays whole until the new one is complete, whatever
// ends the run before. A path that names a device or a pipe is written
// directly: there is nothing there to keep. Every failure throws
// OutputFileError naming the path as given.
class StreamedOutput {
 public:
  StreamedOutput(std::string path, std::ostream& standardOutput);
  // Drops an output not committed; an earlier file stays.
  ~StreamedOutput();
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;

  void write(std::string_view text);
  // Writes what is held and puts the file in place.
  void commit();

  // Bytes gathered before one write.
  static constexpr std::size_t kBlock = 256 * 1024;

 private:
  void flush();
  void drop() noexcept;
  [[noreturn]] void fail(int err);

  std::string path_;             // as given
  std::ostream* stream_ = nullptr;  // standard output
  int fd_ = -1;
  bool direct_ = false;          // a device or pipe, written in place
  std::string target_;           // the file replaced: the path through its links
  std::string tempName_;         // a named temporary file, if one
  std::string buffer_;
};

}  // namespace ph
