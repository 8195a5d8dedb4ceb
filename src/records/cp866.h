// Code page 866: the byte encoding of every text the program shows or writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ph {

// The glyph a PC text screen shows for a byte, including the display glyphs
// of the control bytes 0x01-0x1F and 0x7F (0x00 shows as a blank).
char32_t cp866Glyph(std::uint8_t byte);

// The CP866 byte of a Unicode character, or -1 when code page 866 has none.
// ASCII (0x00-0x7F) maps to itself; only 0x80-0xFF are looked up.
int cp866FromUnicode(char32_t ch);

// Converts UTF-8 text (as written in this program's sources) to CP866 bytes.
// Characters without a CP866 byte become '?'; the program's own texts have none.
std::string toCp866(std::string_view utf8);

// CP866 bytes to UTF-8, every byte through cp866Glyph except that the control
// bytes 0x00-0x1F and 0x7F stay themselves (for messages and test output).
std::string cp866ToUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void appendUtf8(std::string& out, char32_t ch);

}  // namespace ph
