// Text and number fields: integers as fixed-length texts, single digits,
// measuring texts, and the date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/screen.h"

namespace ph {

Integer intWidth(Integer n);
// n right-justified in a text of `length` characters; all 's' when too wide.
std::string intToText(Integer n, Integer length);
// n right-justified with leading zeros (length 1 to 9); asterisks when too
// wide; a negative n shows a message and waits for a key.
std::string intToZeroText(Screen& r, Integer n, Integer length);
std::uint8_t digitChar(Screen& r, Integer n, Integer width, Integer position);
Integer firstNonBlank(std::string_view text);
Integer trimmedLength(std::string_view text);
std::string dateText(Screen& r, Integer year, Integer month, Integer day);
std::string todayText(Screen& r);

}  // namespace ph
