// Writes an output's whole text to the file it was asked for, or to standard
// output for "-", and reports a file that cannot be written by its name and
// the system's reason.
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
  const std::string& path() const { return path_; }
  std::error_code reason() const { return reason_; }

 private:
  std::string path_;
  std::error_code reason_;
};

// "-" writes to `standardOutput` (flushed; a failed stream throws naming
// "standard output"); any other path is created or replaced, bytes as given.
void writeOutput(const std::string& path, std::string_view text, std::ostream& standardOutput);

}  // namespace ph
