#include "records/console_stream.h"

#include <string>

namespace ph {

void ConsoleStream::putRecord(std::string_view record, bool leaveOpen) {
  if (record.empty()) record = " ";  // an empty record counts as one blank
  std::string& out = out_;
  out.clear();
  if (continue_) {
    out.append(record);  // after $: everything shown, no advance
  } else {
    static constexpr std::string_view kNewPage = "\r\n\f\b \r";  // the FF glyph wiped out
    switch (record[0]) {
      case '1':
        out.append(kNewPage);
        break;
      case '+':
        out += '\r';
        break;
      case '0':
        out.append(lineOpen_ ? "\r\n\r\n" : "\r\n");
        break;
      default:
        if (lineOpen_) out.append("\r\n");
        break;
    }
    out.append(record.substr(1));
  }
  sink_.writeBytes(out);
  lineOpen_ = true;
  continue_ = leaveOpen;
}

void ConsoleStream::endRun() {
  if (lineOpen_) sink_.writeBytes("\r\n");
  lineOpen_ = false;
  continue_ = false;
}

}  // namespace ph
