// Numbers as text with '.' as the decimal mark whatever the locale, for the
// files other programs read and for the summary.
#pragma once

#include <cstddef>
#include <string>

namespace ph {

// The shortest text that reads back to the same double ("0.068", "1e-06").
std::string shortestText(double value);

// `digits` significant digits in the shortest of fixed and exponent form.
std::string generalText(double value, int digits);

// `decimals` digits after the point.
std::string fixedText(double value, int decimals);

// The width a UTF-8 text takes on a terminal, counting each code point as one
// column (the outputs use no wide or combining characters).
std::size_t displayWidth(const std::string& text);

}  // namespace ph
