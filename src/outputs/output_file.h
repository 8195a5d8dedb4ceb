// Writes an output's whole text to the file it was asked for, or to standard
// output for "-", and reports a file that cannot be written by its name and
// the system's reason. A file takes the report's way in (base/atomic_file.h):
// the text is written in full to a temporary file that then takes the name,
// so an earlier file of the name survives any failure (a full disk, a
// file-size limit, a kill) byte for byte.
#pragma once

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

}  // namespace ph
