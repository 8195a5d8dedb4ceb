// A file the program reads (data.inp): opened so that it can never block
// (a named pipe without a writer, a terminal, a device that never ends are
// refused before a byte is read), read so that a signal still ends the run,
// and every failure a RunEnded (status 1) that names the file and the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ph {

class InputFile {
 public:
  // `name` is how messages call the file ("data.inp in the working folder").
  // Throws RunEnded (status 1) unless `path` is a regular file that opens.
  InputFile(const std::filesystem::path& path, std::string name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `size` bytes into `buf`; 0 at end of file. A read error throws
  // RunEnded (status 1); a terminating signal that has arrived ends the run
  // with its status.
  std::size_t read(char* buf, std::size_t size);

 private:
  [[noreturn]] void fail(const char* what, const std::string& reason) const;
  int fd_ = -1;
  std::string name_;
};

// What a file of this mode is, in words, for a message ("a named pipe").
std::string fileKind(unsigned mode);

}  // namespace ph
