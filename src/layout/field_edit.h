// Field editing: the characters of one I, F, E or G field.
// Internal to the layout module (and its tests); the values reach these
// functions through writeRecords and writeFree.
#pragma once

#include <cstdint>
#include <string>

namespace ph::edit {

// A real in decimal: 0.d1 d2 d3 ... × 10^e10, with the 16 significant digits
// of its double value (zero: the single digit 0 and e10 = 0).
struct Decimal {
  bool negative = false;
  bool finite = true;
  int e10 = 0;
  std::string digits;
  bool isZero() const { return digits == "0"; }
};
Decimal decimalOf(double x);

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
Rounded roundTo(const Decimal& x, int m);

// Each returns exactly w characters (w asterisks when the value does not fit).
// scale is the scale factor in effect (0, or 1 after 1P).
std::string editI(std::int32_t value, int w);
std::string editF(const Decimal& x, int w, int d, int scale);
std::string editE(const Decimal& x, int w, int d, int scale);
std::string editG(const Decimal& x, int w, int d, int scale);

// The free-form field of a real: F15.6 for 1 <= |x| < 10^7, else 1P, E15.6.
std::string editFreeReal(float value);

}  // namespace ph::edit
