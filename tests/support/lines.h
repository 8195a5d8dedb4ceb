// The lines of a text the program writes, each without its ending.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ph::support {

// Every line must have its ending: text after the last one fails the test
// and is left out.
inline std::vector<std::string> endedLines(const std::string& text, const std::string& ending = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(ending, start);
    EXPECT_NE(end, std::string::npos) << "a line without " << (ending == "\r\n" ? "CR LF" : "LF") << " at byte "
                                      << start;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + ending.size();
  }
  return lines;
}

}  // namespace ph::support
