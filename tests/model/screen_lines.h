// What a console record looks like on the test platform's screen, to compare
// screen rows with the records a layout produces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "records/cp866.h"
#include "records/layout.h"

namespace ph {

// Without its control character, padded to 80 columns, as UTF-8.
inline std::string shown(const std::string& record) {
  std::string s = record.empty() ? "" : record.substr(1);
  s.resize(80, ' ');
  std::string utf8;
  for (const char c : s) appendUtf8(utf8, cp866Glyph(static_cast<std::uint8_t>(c)));
  return utf8;
}

inline std::string shownLayout(const std::string& notation, std::initializer_list<Value> values,
                               std::size_t record = 0) {
  return shown(formatRecords(Layout(notation), values).at(record));
}

}  // namespace ph
