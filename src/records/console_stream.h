// The console stream: records become screen output. The first character of a
// record is a control character (blank, 0, 1, +); the line break of a record
// is written before the next record, so the cursor rests after the last
// shown character.
#pragma once

#include <string>
#include <string_view>

#include "records/byte_sink.h"
#include "records/layout.h"

namespace ph {

class ConsoleStream : public RecordDestination {
 public:
  explicit ConsoleStream(ByteSink& sink) : sink_(sink) {}

  void putRecord(std::string_view record, bool leaveOpen) override;
  // At the program's end: an open line is ended with CR LF.
  void endRun();
  // Raw bytes to the console, outside any record (the flags are unchanged).
  void writeRaw(std::string_view bytes) { sink_.writeBytes(bytes); }

  bool lineOpen() const { return lineOpen_; }
  bool continues() const { return continue_; }

 private:
  ByteSink& sink_;
  bool lineOpen_ = false;
  bool continue_ = false;
  std::string out_;  // a record's bytes with their advance, its room kept
};

}  // namespace ph
