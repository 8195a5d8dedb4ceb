// A file the run writes (the report data.out, a JSON, CSV or plot output):
// its bytes gathered in a buffer written in large blocks, the whole put in
// place of the earlier file only when it is complete.
//
// The file is written to a temporary file in the same folder and takes the
// name at close(), by a rename, so the earlier file stays byte for byte
// should the run end any other way (a write error, a full disk, a file-size
// limit, Ctrl+C, a signal, a kill). The temporary file has no name while it
// is written (Linux O_TMPFILE), so nothing is left behind even by SIGKILL;
// it is linked under a hidden name and renamed over the target at close.
// Where the file system has no O_TMPFILE, a hidden named file is created
// instead and unlinked on every way out the process sees. A path that is a
// symbolic link is replaced at its target; the link stays. No fsync: the
// guarantee is against the program's end, not a power loss.
//
// Every write is checked: a failure throws RunEnded (status 1) with a
// message that names the file as the caller gave it; it is met at the
// buffer's flush, or at close().
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ph {

class AtomicFile {
 public:
  // How the new file is held until close().
  enum class Method { kUnnamed, kNamed };

  AtomicFile() = default;
  // Drops an unfinished file (see discard()).
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts a new file for `path`; nothing at `path` changes yet. Throws
  // RunEnded (status 1) when `path` is not a regular file (a named pipe, a
  // device, a folder) or its folder takes no new file. An open file is
  // closed first. kNamed asks for a named temporary file even where the
  // file system could do without.
  void open(const std::filesystem::path& path, Method method = Method::kUnnamed);
  // Writes what is buffered and puts the file in place of the earlier one.
  // Throws RunEnded when that fails; the earlier file then stays.
  void close();
  // Drops the new file; the earlier one stays as it was.
  void discard() noexcept;
  bool isOpen() const { return fd_ >= 0; }
  Method method() const { return method_; }

  // Bytes as they are.
  void write(std::string_view bytes);

  // The last failure: the system's error number (0 when it was the kind of
  // file found at the path) and the reason as the message gives it.
  int failure() const { return failure_; }
  const std::string& failureReason() const { return failureReason_; }

  // Bytes gathered before one write.
  static constexpr std::size_t kBlock = 64 * 1024;

 private:
  void flushBuffer();
  void publish();
  [[noreturn]] void fail(const char* what, int err);
  [[noreturn]] void failWith(const char* what, const std::string& reason, int err = 0);

  int fd_ = -1;
  Method method_ = Method::kUnnamed;
  std::filesystem::path path_;    // as given, for messages
  std::filesystem::path target_;  // the file replaced: path_ through its links
  std::string tempName_;          // the named temporary file, if one
  std::string buffer_;
  int failure_ = 0;
  std::string failureReason_;
};

}  // namespace ph
