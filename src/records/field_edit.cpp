#include "records/field_edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ph::edit {
namespace {

// The characters appended since start, right-justified in w columns, or w
// asterisks when there are more than w of them.
void fit(std::string& out, std::size_t start, int w) {
  const std::size_t length = out.size() - start;
  const auto width = static_cast<std::size_t>(w);
  if (length > width) {
    out.resize(start);
    out.append(width, '*');
  } else {
    out.insert(start, width - length, ' ');
  }
}

void stars(std::string& out, int w) {
  out.append(static_cast<std::size_t>(w), '*');
}

// Sign, integer digits 1..intDigits, point, the decimals after them (led by
// zeros when intDigits < 0); "0." when there are no digits at all.
void appendFixed(std::string& out, const Rounded& r, int intDigits, int decimals) {
  if (r.negative && !r.isZero()) out += '-';
  for (int p = 1; p <= intDigits; ++p) out += r.digit(p);
  if (intDigits <= 0 && decimals == 0) out += '0';
  out += '.';
  for (int j = 1; j <= decimals; ++j) out += intDigits + j <= 0 ? '0' : r.digit(intDigits + j);
}

}  // namespace

Decimal decimalOf(double x) {
  Decimal out;
  out.negative = std::signbit(x);
  if (!std::isfinite(x)) {
    out.finite = false;
    return out;
  }
  if (x == 0) {
    out.count = 1;
    out.digit[0] = '0';
    return out;
  }
  // d.ddddddddddddddde±xx: the exact value rounded to 16 digits, as printf's
  // %.15e gives it.
  char buf[32];
  const std::to_chars_result done =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 15);
  out.count = Decimal::kDigits;
  out.digit[0] = buf[0];
  std::memcpy(out.digit + 1, buf + 2, Decimal::kDigits - 1);
  int exponent = 0;
  std::from_chars(buf + 19, done.ptr, exponent);
  out.e10 = (buf[18] == '-' ? -exponent : exponent) + 1;
  return out;
}

Rounded roundTo(const Decimal& x, int m) {
  Rounded r;
  r.negative = x.negative;
  r.e10 = x.e10;
  const int k = std::clamp(m, 0, Rounded::kMaxDigits);
  r.count = k;
  if (x.isZero()) {
    std::fill_n(r.kept, k, '0');
    return r;
  }
  std::copy_n(x.digit, k, r.kept);
  if (x.digit[k] >= '5') {
    int i = k - 1;
    while (i >= 0 && r.kept[i] == '9') r.kept[i--] = '0';
    if (i >= 0) {
      ++r.kept[i];
    } else {  // 9.99 -> 10.0: a new leading digit, the last one dropped
      r.kept[0] = '1';
      if (k == 0) r.count = 1;
      ++r.e10;
      r.carried = true;
    }
  }
  return r;
}

void appendI(std::string& out, std::int32_t value, int w) {
  char buf[16];
  const std::to_chars_result done = std::to_chars(buf, buf + sizeof buf, value);
  const std::size_t start = out.size();
  out.append(buf, done.ptr);
  fit(out, start, w);
}

void appendF(std::string& out, const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return stars(out, w);
  const std::size_t start = out.size();
  const int e = x.isZero() ? 0 : x.e10 + scale;
  if (e < -d) {  // shows as zero, no sign
    appendFixed(out, Rounded{}, 0, d);
  } else {
    Decimal scaled = x;
    scaled.e10 = e;
    const Rounded r = roundTo(scaled, e + d);
    appendFixed(out, r, r.e10, d);
  }
  fit(out, start, w);
}

void appendE(std::string& out, const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return stars(out, w);
  const std::size_t start = out.size();
  const int shown = d + (scale > 0 ? 1 : 0);
  const Rounded r = roundTo(x, shown);
  int exponent = x.isZero() ? 0 : r.e10 - (scale > 0 ? 1 : 0);
  if (r.negative && !r.isZero()) out += '-';
  int p = 1;
  if (scale > 0) out += r.digit(p++);
  out += '.';
  for (; p <= shown; ++p) out += r.digit(p);
  const char sign = exponent < 0 ? '-' : '+';
  exponent = std::abs(exponent);
  if (exponent <= 99) {  // E±dd
    out += 'E';
    out += sign;
  } else {  // ±ddd, the letter dropped
    out += sign;
    exponent %= 1000;
    out += static_cast<char>('0' + exponent / 100);
  }
  out += static_cast<char>('0' + exponent / 10 % 10);
  out += static_cast<char>('0' + exponent % 10);
  fit(out, start, w);
}

void appendG(std::string& out, const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return stars(out, w);
  const int e = x.isZero() ? 0 : x.e10;
  if (e < 0 || e > d) return appendE(out, x, w, d, scale);
  // The fixed form: d significant digits, d - e10 decimals, then four blanks;
  // a carry shows one more integer digit and one decimal fewer.
  const std::size_t start = out.size();
  const Rounded r = roundTo(x, d);
  appendFixed(out, r, r.e10, std::max(0, d - r.e10));
  out.append("    ");
  fit(out, start, w);
}

void appendFreeReal(std::string& out, float value) {
  const Decimal x = decimalOf(value);
  if (x.finite && !x.isZero() && x.e10 >= 1 && x.e10 <= 7) return appendF(out, x, 15, 6, 0);
  appendE(out, x, 15, 6, 1);
}

std::string editI(std::int32_t value, int w) {
  std::string s;
  appendI(s, value, w);
  return s;
}

std::string editF(const Decimal& x, int w, int d, int scale) {
  std::string s;
  appendF(s, x, w, d, scale);
  return s;
}

std::string editE(const Decimal& x, int w, int d, int scale) {
  std::string s;
  appendE(s, x, w, d, scale);
  return s;
}

std::string editG(const Decimal& x, int w, int d, int scale) {
  std::string s;
  appendG(s, x, w, d, scale);
  return s;
}

std::string editFreeReal(float value) {
  std::string s;
  appendFreeReal(s, value);
  return s;
}

}  // namespace ph::edit
