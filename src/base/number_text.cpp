/*
 * Formats doubles with std::to_chars, which ignores the locale, and counts the columns of UTF-8
 * text. The three number functions differ only in the format arguments they pass to convert().
 */
#include "base/number_text.h"

#include <array>
#include <charconv>

namespace ph {

namespace {

template <typename... Format>
std::string convert(double value, Format... format) {
  std::array<char, 512> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
  // Text that does not fit the 512 bytes becomes "?"; 1e308 with two decimals takes 312.
  if (ec != std::errc{}) return "?";
  return std::string(buffer.data(), end);
}

}  // namespace

std::string shortestText(double value) {
  return convert(value);
}

std::string generalText(double value, int digits) {
  return convert(value, std::chars_format::general, digits);
}

std::string fixedText(double value, int decimals) {
  return convert(value, std::chars_format::fixed, decimals);
}

std::size_t displayWidth(const std::string& text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    // Bytes of the form 10xxxxxx continue a code point and are not counted: "мм" has four bytes
    // and width 2.
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace ph
