// Field editing: the characters of one I, F, E or G field.
// Internal to the layout module (and its tests); the values reach these
// functions through writeRecords and writeFree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ph::edit {

// A real in decimal: 0.d1 d2 d3 ... × 10^e10, with the 16 significant digits
// of its double value correctly rounded (zero: the single digit 0 and
// e10 = 0).
struct Decimal {
  static constexpr int kDigits = 16;
  bool negative = false;
  bool finite = true;
  int e10 = 0;
  int count = 0;  // kDigits, or 1 for zero
  char digit[kDigits] = {};
  std::string_view digits() const { return {digit, static_cast<std::size_t>(count)}; }
  bool isZero() const { return count == 1 && digit[0] == '0'; }
};
Decimal decimalOf(double x);

// The digits kept for a field needing m significant digits: rounded half away
// from zero to min(m, 7) digits; digits beyond those print as 0. carried is
// true when the rounding carried into a new leading digit (e10 then grew).
struct Rounded {
  static constexpr int kMaxDigits = 7;
  bool negative = false;
  int e10 = 0;
  int count = 0;
  char kept[kMaxDigits] = {};
  bool carried = false;
  bool isZero() const {
    for (int i = 0; i < count; ++i) {
      if (kept[i] != '0') return false;
    }
    return true;
  }
  // Digit p (1 = the leading one); 0 outside the kept digits.
  char digit(int p) const { return p >= 1 && p <= count ? kept[p - 1] : '0'; }
};
Rounded roundTo(const Decimal& x, int m);

// Each appends exactly w characters to out (w asterisks when the value does
// not fit) and allocates nothing once out has the room. scale is the scale
// factor in effect (0, or 1 after 1P).
void appendI(std::string& out, std::int32_t value, int w);
void appendF(std::string& out, const Decimal& x, int w, int d, int scale);
void appendE(std::string& out, const Decimal& x, int w, int d, int scale);
void appendG(std::string& out, const Decimal& x, int w, int d, int scale);
// The free-form field of a real: F15.6 for 1 <= |x| < 10^7, else 1P, E15.6.
void appendFreeReal(std::string& out, float value);

// The same fields as strings of their own.
std::string editI(std::int32_t value, int w);
std::string editF(const Decimal& x, int w, int d, int scale);
std::string editE(const Decimal& x, int w, int d, int scale);
std::string editG(const Decimal& x, int w, int d, int scale);
std::string editFreeReal(float value);

}  // namespace ph::edit
