// Helpers of the layout tests.
#pragma once

#include <string>
#include <string_view>

namespace ph::test {

// Blanks in the expectations are written as ␣, so that they can be counted.
inline std::string blanks(std::string_view marked) {
  std::string out;
  constexpr std::string_view kMark = "␣";
  for (std::size_t i = 0; i < marked.size();) {
    if (marked.substr(i, kMark.size()) == kMark) {
      out += ' ';
      i += kMark.size();
    } else {
      out += marked[i++];
    }
  }
  return out;
}

}  // namespace ph::test
