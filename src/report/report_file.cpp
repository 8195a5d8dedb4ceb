/*
 * Appends each record to the open atomic file, ignoring the leaveOpen flag, and throws when none
 * is open.
 */
#include "report/report_file.h"

#include <stdexcept>

namespace ph {

void ReportFile::putRecord(std::string_view record, bool) {
  if (!file_.isOpen()) throw std::logic_error("ReportFile::putRecord: the report file is not open");
  file_.write(record);
  file_.write("\r\n");
}

}  // namespace ph
