// The report file data.out: each record written in full plus CR LF, bytes as
// they are. Every write is checked: a failure throws RunEnded with a message
// that names the file, so a report is never silently cut short.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "layout/layout.h"

namespace ph {

class ReportFile : public RecordDestination {
 public:
  ReportFile() = default;
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Creates or truncates the file; throws RunEnded (status 1) on failure.
  void open(const std::filesystem::path& path);
  // Closes it; throws RunEnded when the last bytes cannot be written.
  void close();
  bool isOpen() const { return fd_ >= 0; }

  void putRecord(std::string_view record, bool leaveOpen) override;

 private:
  [[noreturn]] void fail(const char* what, int err);
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace ph
