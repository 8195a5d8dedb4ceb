/*
 * Turns integers and dates into fixed-width text and measures blank-padded text. intToZeroText and
 * digitChar write a message to the console and wait for a key when they refuse a value, so a call
 * can block, dateText's included. They then return asterisks, and the caller gets no other sign of
 * the error.
 */
#include "terminal/fields.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "records/layout.h"
#include "terminal/keyboard.h"

namespace ph {
namespace {

// An integer edited as an I field of the given width: right-justified,
// asterisks throughout when it does not fit.
std::string integerField(Integer n, Integer width) {
  const std::string digits = std::to_string(n);
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  if (digits.size() > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

// Only the first `length` characters of a fill text are used.
std::string fillText(char fill, std::size_t textLength, Integer length) {
  return std::string(std::min(textLength, static_cast<std::size_t>(length)), fill);
}

}  // namespace

Integer intWidth(Integer n) {
  Integer count = 0;
  // Counted on the magnitude in 64 bits so the most negative value is safe.
  long long m = std::llabs(static_cast<long long>(n));
  do {
    ++count;
    m /= 10;
  } while (m != 0);
  if (n < 0) ++count;
  return count;
}

std::string intToText(Integer n, Integer length) {
  // Checked before editing, so a number too wide gives s characters, not the asterisks of
  // integerField: 1234 in length 3 becomes sss.
  if (intWidth(n) > length) return fillText('s', 13, length);
  return integerField(n, length);
}

std::string intToZeroText(Screen& r, Integer n, Integer length) {
  if (n < 0) {
    static const Layout kMessage("/, /, /, 10X, \"Число n должно быть > 0.\", /, /, /");
    writeRecords(r.console, kMessage);
    const std::string stars = fillText('*', 55, length);
    getKey(r);
    return stars;
  }
  std::string text = integerField(n, length);
  // Only leading blanks become zeros: 7 in length 3 gives 007, while the asterisks of a number
  // that does not fit stay.
  for (char& c : text) {
    if (c != ' ') break;
    c = '0';
  }
  return text;
}

std::uint8_t digitChar(Screen& r, Integer n, Integer width, Integer position) {
  if (position > width) {
    static const Layout kMessage(
        "/, /, 10X, \"\x1b[41m  Ошибка:должно быть:Ns(номер символа)\", "
        "\"<=i(число символов)  \x1b[44m\", /, /, /");
    writeRecords(r.console, kMessage);
    getKey(r);
    return '*';
  }
  long long limit = 1;
  // The cap ends the loop before long long can overflow, however large width is; width 2 gives
  // 100, so n may reach 99.
  for (Integer k = 0; k < width && limit < 10'000'000'000LL; ++k) limit *= 10;
  if (n > limit - 1) {
    static const Layout kMessage(
        "/, /, 10X, \"\x1b[41m  Ошибка:для n=\", I9, \" число символов i=\", I1, "
        "\" мало.  \x1b[44m\", /, /, /");
    writeRecords(r.console, kMessage, {n, width});
    getKey(r);
    return '*';
  }
  Integer d = n;
  // Digits are peeled off from the right while position counts from the left: for 1234, width 4
  // and position 3, k = 4 drops the 4 and k = 3 returns the 3.
  for (Integer k = width; k >= 1; --k) {
    const Integer q = d / 10;
    if (k == position) return static_cast<std::uint8_t>('0' + (d - 10 * q));
    d = q;
  }
  return '*';  // a position below 1: never asked for
}

Integer firstNonBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\0') return static_cast<Integer>(i + 1);
  }
  return 0;
}

Integer trimmedLength(std::string_view text) {
  const Integer first = firstNonBlank(text);
  if (first == 0) return 0;
  // Some character is not blank here, so the search cannot return npos; two blanks, ab and a blank
  // give 4 - 3 + 1 = 2.
  const std::size_t last = text.find_last_not_of(' ');
  return static_cast<Integer>(last + 1) - first + 1;
}

std::string dateText(Screen& r, Integer year, Integer month, Integer day) {
  // The day is padded with a blank, the month with a zero, and the year keeps its last two digits:
  // day 5, month 3, year 1234 gives " 5.03.34".
  std::string text = intToText(day, 2);
  text += '.';
  text += static_cast<char>(digitChar(r, month, 2, 1));
  text += static_cast<char>(digitChar(r, month, 2, 2));
  text += '.';
  text += static_cast<char>(digitChar(r, year, 4, 3));
  text += static_cast<char>(digitChar(r, year, 4, 4));
  return text;
}

std::string todayText(Screen& r) {
  const Date today = r.platform.today();
  return dateText(r, today.year, today.month, today.day);
}

}  // namespace ph
