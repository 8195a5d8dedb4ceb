// Writes an output's whole text to the file it was asked for, or to standard
// output for "-", and reports a file that cannot be written by its name and
// the system's reason. A file takes the report's way in (base/atomic_file.h):
// the text is written in full to a temporary file that then takes the name,
// so an earlier file of the name survives any failure (a full disk, a
// file-size limit, a kill) byte for byte.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace ph {

class AtomicFile;

// A file that cannot be created or written; the caller ends with status 1.
class OutputFileError : public std::runtime_error {
 public:
  OutputFileError(std::string path, std::error_code reason);
  // A failure without an error number of its own: the kind of file found.
  OutputFileError(std::string path, const std::string& reasonText);
  // A failure told in words of its own (what could not be made, and why).
  OutputFileError(std::string path, std::error_code reason, const std::string& message);
  const std::string& path() const { return path_; }
  std::error_code reason() const { return reason_; }

 private:
  std::string path_;
  std::error_code reason_;
};

// "-" writes to `standardOutput` (flushed; a failed stream throws naming
// "standard output"); any other path is created or replaced whole, bytes as
// given, and must be a regular file where it exists.
void writeOutput(const std::string& path, std::string_view text, std::ostream& standardOutput);

// An output written in pieces as it is made, so that a large one is never
// held whole: "-" goes to `standardOutput` as it comes; any other path takes
// writeOutput's way in, the pieces gathered in a temporary file that takes
// the path's name at commit(), so that an earlier file there stays whole
// until the new one is complete, whatever ends the run before. The path
// must be a regular file where it exists. Every failure throws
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
  [[noreturn]] void fail(int err);
  template <typename F>
  void onFile(F&& f);

  std::string path_;                // as given
  std::ostream* stream_ = nullptr;  // standard output
  std::unique_ptr<AtomicFile> file_;
  std::string buffer_;
};

}  // namespace ph
