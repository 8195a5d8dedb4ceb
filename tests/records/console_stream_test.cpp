// The console rules: control characters, the line-open and
// continue flags, $ and the end of the run, checked byte for byte.
#include "records/console_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "records/byte_sink.h"
#include "records/layout.h"

namespace ph {
namespace {

struct AdvanceRow {
  bool lineOpen;
  const char* record;
  const char* bytes;
};

TEST(ConsoleStream, AdvanceByControlCharacter) {
  const AdvanceRow rows[] = {
      {false, " abc", "abc"},
      {true, " abc", "\r\nabc"},
      {false, "0abc", "\r\nabc"},
      {true, "0abc", "\r\n\r\nabc"},
      {false, "1abc", "\r\n\f\b \rabc"},
      {true, "1abc", "\r\n\f\b \rabc"},
      {false, "+abc", "\rabc"},
      {true, "+abc", "\rabc"},
      {false, "xabc", "abc"},  // any other character: as a blank
      {true, "xabc", "\r\nabc"},
      {false, "", ""},  // an empty record counts as one blank
      {true, "", "\r\n"},
      {true, " ", "\r\n"},
  };
  for (const AdvanceRow& row : rows) {
    StringSink sink;
    ConsoleStream console(sink);
    if (row.lineOpen) {
      console.putRecord(" ", false);
      sink.clear();
    }
    console.putRecord(row.record, false);
    EXPECT_EQ(sink.bytes(), row.bytes)
        << "open " << row.lineOpen << " record '" << row.record << "'";
    EXPECT_TRUE(console.lineOpen());
    EXPECT_FALSE(console.continues());
  }
}

TEST(ConsoleStream, DollarKeepsTheLineOpen) {
  StringSink sink;
  ConsoleStream console(sink);
  writeRecords(console, Layout("\" press a key:\", $"));
  EXPECT_TRUE(console.continues());
  writeRecords(console, Layout("\"0x\""));  // shown whole, control character included
  EXPECT_FALSE(console.continues());
  writeRecords(console, Layout("\" next\""));
  EXPECT_EQ(sink.bytes(), "press a key:0x\r\nnext");
  // only the last record of a $ statement leaves the line open
  sink.clear();
  writeRecords(console, Layout("\" a\", /, \" b\", $"));
  writeRecords(console, Layout("\"+c\""));
  EXPECT_EQ(sink.bytes(), "\r\na\r\nb+c");
  // after $, an empty record shows its one blank
  sink.clear();
  writeRecords(console, Layout("\" d\", $"));
  console.putRecord("", false);
  EXPECT_EQ(sink.bytes(), "\r\nd ");
}

TEST(ConsoleStream, EndRunEndsAnOpenLine) {
  StringSink sink;
  ConsoleStream console(sink);
  console.endRun();
  EXPECT_EQ(sink.bytes(), "");
  console.putRecord(" x", false);
  console.endRun();
  EXPECT_EQ(sink.bytes(), "x\r\n");
  EXPECT_FALSE(console.lineOpen());
  console.writeRaw("\x1b[0m");
  EXPECT_EQ(sink.bytes(), "x\r\n\x1b[0m");
  EXPECT_FALSE(console.lineOpen());
}

// The 7(/) group, console half: from an open line the text is shown
// eight lines further down.
TEST(ConsoleStream, SevenSlashesFromAnOpenLine) {
  StringSink sink;
  ConsoleStream console(sink);
  console.putRecord(" open", false);
  sink.clear();
  writeRecords(console, Layout("7(/), 25X, \"begining of WRITEF\", /"));
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += "\r\n";
  expected += std::string(24, ' ') + "begining of WRITEF" + "\r\n";
  EXPECT_EQ(sink.bytes(), expected);
}

// A statement of k records that starts on an open line moves down k lines;
// record column c shows at screen column c - 1.
TEST(ConsoleStream, RecordsMoveDownAndShiftOneColumn) {
  StringSink sink;
  ConsoleStream console(sink);
  console.putRecord(" open", false);
  sink.clear();
  writeRecords(console,
               Layout("2X, \"coordinate of the last calculated point    z   =\", G11.2, T64, "
                      "\"mm\", /, \" x\", /, \" y\""),
               {0.33f});
  const std::string& out = sink.bytes();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  const std::string firstLine = out.substr(2, out.find('\r', 2) - 2);
  EXPECT_EQ(firstLine.find("mm"), 62u);  // screen column 63
}

}  // namespace
}  // namespace ph
