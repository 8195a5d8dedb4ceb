// The field editor as it was written with printf: the oracle the current
// one is held against, kept as it stood.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reference {

struct Decimal {
  bool negative = false;
  bool finite = true;
  int e10 = 0;
  std::string digits;
  bool isZero() const { return digits == "0"; }
};

// The digits kept for a field needing m significant digits: rounded half away
// from zero to min(m, 7) digits; digits beyond those print as 0. carried is
// true when the rounding carried into a new leading digit (e10 then grew).
struct Rounded {
  bool negative = false;
  int e10 = 0;
  std::string digits;
  bool carried = false;
  bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
  // Digit p (1 = the leading one); 0 outside the kept digits.
  char digit(int p) const {
    return p >= 1 && p <= static_cast<int>(digits.size()) ? digits[p - 1] : '0';
  }
};


namespace detail {

inline std::string fit(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

// Sign, integer digits 1..intDigits, point, the decimals after them (led by
// zeros when intDigits < 0); "0." when there are no digits at all.
inline std::string fixedForm(const Rounded& r, int intDigits, int decimals) {
  std::string s;
  if (r.negative && !r.isZero()) s += '-';
  for (int p = 1; p <= intDigits; ++p) s += r.digit(p);
  if (intDigits <= 0 && decimals == 0) s += '0';
  s += '.';
  for (int j = 1; j <= decimals; ++j) s += intDigits + j <= 0 ? '0' : r.digit(intDigits + j);
  return s;
}

}  // namespace detail
using namespace detail;

inline Decimal decimalOf(double x) {
  Decimal out;
  out.negative = std::signbit(x);
  if (!std::isfinite(x)) {
    out.finite = false;
    return out;
  }
  if (x == 0) {
    out.digits = "0";
    return out;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15e", std::fabs(x));  // d.ddddddddddddddde±xx
  out.digits.reserve(16);
  out.digits += buf[0];
  out.digits.append(buf + 2, 15);
  out.e10 = std::atoi(buf + 18) + 1;
  return out;
}

inline Rounded roundTo(const Decimal& x, int m) {
  Rounded r;
  r.negative = x.negative;
  r.e10 = x.e10;
  const int k = std::clamp(m, 0, 7);
  if (x.isZero()) {
    r.digits.assign(k, '0');
    return r;
  }
  r.digits = x.digits.substr(0, k);
  if (x.digits[k] >= '5') {
    int i = k - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
      ++r.digits[i];
    } else {  // 9.99 -> 10.0: a new leading digit
      r.digits.insert(r.digits.begin(), '1');
      r.digits.pop_back();
      if (r.digits.empty()) r.digits = "1";
      ++r.e10;
      r.carried = true;
    }
  }
  return r;
}

inline std::string editI(std::int32_t value, int w) {
  return fit(std::to_string(value), w);
}

inline std::string editF(const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return std::string(w, '*');
  const int e = x.isZero() ? 0 : x.e10 + scale;
  if (e < -d) return fit(fixedForm(Rounded{}, 0, d), w);  // shows as zero, no sign
  Decimal scaled = x;
  scaled.e10 = e;
  const Rounded r = roundTo(scaled, e + d);
  return fit(fixedForm(r, r.e10, d), w);
}

inline std::string editE(const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return std::string(w, '*');
  const int shown = d + (scale > 0 ? 1 : 0);
  const Rounded r = roundTo(x, shown);
  int exponent = x.isZero() ? 0 : r.e10 - (scale > 0 ? 1 : 0);
  std::string s;
  if (r.negative && !r.isZero()) s += '-';
  int p = 1;
  if (scale > 0) s += r.digit(p++);
  s += '.';
  for (; p <= shown; ++p) s += r.digit(p);
  const char sign = exponent < 0 ? '-' : '+';
  exponent = std::abs(exponent);
  char buf[8];
  if (exponent <= 99) {
    std::snprintf(buf, sizeof buf, "E%c%02d", sign, exponent);
  } else {
    std::snprintf(buf, sizeof buf, "%c%03d", sign, exponent % 1000);
  }
  s += buf;
  return fit(s, w);
}

inline std::string editG(const Decimal& x, int w, int d, int scale) {
  if (!x.finite) return std::string(w, '*');
  const int e = x.isZero() ? 0 : x.e10;
  if (e < 0 || e > d) return editE(x, w, d, scale);
  // The fixed form: d significant digits, d - e10 decimals, then four blanks;
  // a carry shows one more integer digit and one decimal fewer.
  const Rounded r = roundTo(x, d);
  const int decimals = std::max(0, d - r.e10);
  return fit(fixedForm(r, r.e10, decimals) + "    ", w);
}

inline std::string editFreeReal(float value) {
  const Decimal x = decimalOf(value);
  if (x.finite && !x.isZero() && x.e10 >= 1 && x.e10 <= 7) return editF(x, 15, 6, 0);
  return editE(x, 15, 6, 1);
}


}  // namespace reference
