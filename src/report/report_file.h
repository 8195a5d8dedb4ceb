// The report file data.out: each record written in full plus CR LF, bytes as
// they are, through the atomic file (base/atomic_file.h): the report replaces
// an earlier one only when it is complete, so the earlier report stays byte
// for byte should the run end any other way (a write error, Ctrl+C, a
// signal, a kill).
//
// Every write is checked: a failure throws RunEnded (status 1) with a
// message that names the file as the caller gave it; it is met at the
// buffer's flush, or at close().
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/atomic_file.h"
#include "records/layout.h"

namespace ph {

class ReportFile : public RecordDestination {
 public:
  using Method = AtomicFile::Method;

  // Starts a new report for `path`; nothing at `path` changes yet. Throws
  // RunEnded (status 1) when `path` is not a regular file (a named pipe, a
  // device, a folder) or its folder takes no new file. An open report is
  // closed first. kNamed asks for a named temporary file even where the
  // file system could do without.
  void open(const std::filesystem::path& path, Method method = Method::kUnnamed) {
    file_.open(path, method);
  }
  // Writes what is buffered and puts the report in place of the earlier
  // one. Throws RunEnded when that fails; the earlier report then stays.
  void close() { file_.close(); }
  // Drops the new report; the earlier one stays as it was.
  void discard() noexcept { file_.discard(); }
  bool isOpen() const { return file_.isOpen(); }
  Method method() const { return file_.method(); }

  void putRecord(std::string_view record, bool leaveOpen) override;

  // Bytes gathered before one write.
  static constexpr std::size_t kBlock = AtomicFile::kBlock;

 private:
  AtomicFile file_;
};

}  // namespace ph
