// The report file data.out: each record written in full plus CR LF, bytes as
// they are, through a buffer written in large blocks.
//
// The report replaces an earlier one only when it is complete: it is written
// to a temporary file in the same folder and takes the name at close(), by a
// rename, so the earlier report stays byte for byte should the run end any
// other way (a write error, Ctrl+C, a signal, a kill). The temporary file has
// no name while it is written (Linux O_TMPFILE), so nothing is left behind
// even by SIGKILL; it is linked under a hidden name and renamed over the
// report at close. Where the file system has no O_TMPFILE, a hidden named
// file is created instead and unlinked on every way out the process sees.
// A data.out that is a symbolic link is replaced at its target; the link stays.
// No fsync: the guarantee is against the program's end, not a power loss.
//
// Every write is checked: a failure throws RunEnded (status 1) with a
// message that names the file as the caller gave it; it is met at the
// buffer's flush, or at close().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace ph {

class ReportFile : public RecordDestination {
 public:
  // How the new report is held until close().
  enum class Method { kUnnamed, kNamed };

  ReportFile() = default;
  // Drops an unfinished report (see discard()).
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Starts a new report for `path`; nothing at `path` changes yet. Throws
  // RunEnded (status 1) when `path` is not a regular file (a named pipe, a
  // device, a folder) or its folder takes no new file. An open report is
  // closed first. kNamed asks for a named temporary file even where the
  // file system could do without.
  void open(const std::filesystem::path& path, Method method = Method::kUnnamed);
  // Writes what is buffered and puts the report in place of the earlier
  // one. Throws RunEnded when that fails; the earlier report then stays.
  void close();
  // Drops the new report; the earlier one stays as it was.
  void discard() noexcept;
  bool isOpen() const { return fd_ >= 0; }
  Method method() const { return method_; }

  void putRecord(std::string_view record, bool leaveOpen) override;

  // Bytes gathered before one write.
  static constexpr std::size_t kBlock = 64 * 1024;

 private:
  void flushBuffer();
  void publish();
  [[noreturn]] void fail(const char* what, int err);
  [[noreturn]] void failWith(const char* what, const std::string& reason);

  int fd_ = -1;
  Method method_ = Method::kUnnamed;
  std::filesystem::path path_;    // as given, for messages
  std::filesystem::path target_;  // the file replaced: path_ through its links
  std::string tempName_;          // the named temporary file, if one
  std::string buffer_;
};

}  // namespace ph
