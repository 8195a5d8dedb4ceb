// Field editing: the table of examples and the edge cases of the
// decimal-digit rule, each row one field written through a one-item layout.
#include "records/field_edit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/test_util.h"

namespace ph {
namespace {

using test::blanks;

struct FieldRow {
  const char* layout;
  Value value;
  const char* field;  // ␣ marks a blank
};

void expectFields(const std::vector<FieldRow>& rows) {
  for (const FieldRow& row : rows) {
    const auto records = formatRecords(Layout(row.layout), {row.value});
    ASSERT_EQ(records.size(), 1u) << row.layout;
    EXPECT_EQ(records[0], blanks(row.field)) << row.layout << " of " << row.value.real;
  }
}

// The examples, row by row.
TEST(FieldEdit, ExamplesTable) {
  expectFields({
      {"I5", 16, "␣␣␣16"},
      {"I2", 123, "**"},
      {"F6.0", 2000.0f, "␣2000."},
      {"F5.2", 0.5f, "␣␣.50"},
      {"F8.0", 0.4f, "␣␣␣␣␣␣0."},
      {"F6.2", -0.001f, "␣␣␣.00"},
      {"F3.2", 5.25f, "***"},
      {"G11.2", 0.33f, "␣␣␣␣.33␣␣␣␣"},
      {"G11.2", 1.0f, "␣␣␣␣1.0␣␣␣␣"},
      {"G11.2", 99.7f, "␣␣␣100.␣␣␣␣"},
      {"G11.2", 0.0f, "␣␣␣␣.00␣␣␣␣"},
      {"G11.2", 3.3E-4f, "␣␣␣␣.33E-03"},
      {"G11.2", 45234.05f, "␣␣␣␣.45E+05"},
      {"G11.3", 16.7f, "␣␣␣16.7␣␣␣␣"},
      {"G10.2", 16.7f, "␣␣␣17.␣␣␣␣"},
      {"G11.4", 1234.5678f, "␣␣1235.␣␣␣␣"},
      {"E11.3", -1234.5f, "␣␣-.123E+04"},
      {"1P, E12.2", 45234.05f, "␣␣␣␣4.52E+04"},
      {"1P, E12.2", 1.0E-4f, "␣␣␣␣1.00E-04"},
  });
}

// The edge cases and further points of the digit rule.
TEST(FieldEdit, EdgeCases) {
  expectFields({
      // never more than seven significant digits
      {"F12.6", 1234.5678f, "␣1234.568000"},
      {"E16.10", 1234.5678f, "␣.1234568000E+04"},
      // a negative value that rounds to zero has no minus sign
      {"F6.2", -0.004f, "␣␣␣.00"},
      {"F6.0", -0.3f, "␣␣␣␣0."},
      {"F6.2", -0.0f, "␣␣␣.00"},
      {"E11.3", -0.0f, "␣␣␣.000E+00"},
      {"E8.0", -0.3f, "␣␣␣.E+00"},
      {"G11.2", -0.0f, "␣␣␣␣.00␣␣␣␣"},
      {"G6.0", -0.3f, "0.␣␣␣␣"},
      // but a negative value that shows a digit keeps it
      {"F6.2", -0.006f, "␣␣-.01"},
      {"F6.2", -0.005f, "␣␣␣.00"},  // the float is -0.004999999888...,
      {"G11.2", -0.33f, "␣␣␣-.33␣␣␣␣"},
      // rounding half away from zero, carry into a new leading digit
      {"F5.2", 0.125f, "␣␣.13"},
      {"F6.2", 9.996f, "␣10.00"},
      {"F6.0", 0.5f, "␣␣␣␣1."},
      {"E10.3", 0.99996f, "␣␣.100E+01"},
      {"1P, E10.2", 9.996f, "␣␣1.00E+01"},
      {"G11.3", 9.9996f, "␣␣␣10.0␣␣␣␣"},
      {"G11.3", 0.9996f, "␣␣␣1.00␣␣␣␣"},
      {"G11.2", 0.0999f, "␣␣␣␣.10E+00"},  // the choice is made on the unrounded value
      {"G11.2", -99.7f, "␣␣-100.␣␣␣␣"},
      // zero in every form
      {"G11.4", 0.0f, "␣␣.0000␣␣␣␣"},
      {"F6.0", 0.0f, "␣␣␣␣0."},
      {"1P, E15.6", 0.0f, "␣␣␣0.000000E+00"},
      {"1P, F8.2", 0.0f, "␣␣␣␣␣.00"},
      // 1P with F: the value times 10
      {"1P, F8.2", 1.5f, "␣␣␣15.00"},
      // G is unaffected by 1P in its fixed form
      {"1P, G11.2", 1.0f, "␣␣␣␣1.0␣␣␣␣"},
      // G's exponent form is that of E, scale factor included
      {"1P, G11.2", 3.3E-4f, "␣␣␣3.30E-04"},
      // fields of exactly their width, and one too narrow
      {"F4.2", 5.25f, "5.25"},
      {"F4.2", -5.25f, "****"},
      {"I3", -12, "-12"},
      {"I2", -12, "**"},
      {"I1", 0, "0"},
      {"I11", std::int32_t{-2147483647 - 1}, "-2147483648"},
      {"G10.2", 16.7f, "␣␣␣17.␣␣␣␣"},
      {"G5.2", 16.7f, "*****"},
      {"E7.2", 45234.05f, ".45E+05"},
      {"E6.2", 45234.05f, "******"},
      // small values: leading zeros after the point, or zero
      {"F8.5", 0.00123f, "␣␣.00123"},
      {"F6.2", 0.004f, "␣␣␣.00"},
      {"E11.3", 3.3E-4f, "␣␣␣.330E-03"},
      // the largest and smallest single-precision magnitudes
      {"E11.3", 3.4028235E+38f, "␣␣␣.340E+39"},
      {"1P, E11.3", 1.4E-45f, "␣␣1.401E-45"},
  });
}

// An exponent beyond ±99 (only reachable with a double): sign and three
// digits without the letter E.
TEST(FieldEdit, ExponentBeyondNinetyNine) {
  using edit::decimalOf;
  EXPECT_EQ(edit::editE(decimalOf(1.234e120), 10, 3, 0), blanks("␣␣.123+121"));
  EXPECT_EQ(edit::editE(decimalOf(-1.234e-120), 10, 3, 0), blanks("␣-.123-119"));
  EXPECT_EQ(edit::editE(decimalOf(1.0e-100), 10, 2, 1), blanks("␣␣1.00-100"));
  EXPECT_EQ(edit::editE(decimalOf(9.9999e98), 10, 3, 0), blanks("␣␣.100+100"));  // by the carry
  EXPECT_EQ(edit::editG(decimalOf(1.5e200), 10, 2, 0), blanks("␣␣␣.15+201"));
  EXPECT_EQ(edit::editE(decimalOf(1.0e99), 10, 3, 0), blanks("␣␣.100+100"));
  EXPECT_EQ(edit::editE(decimalOf(1.0e98), 10, 3, 0), blanks("␣␣.100E+99"));
}

TEST(FieldEdit, DigitsOfAReal) {
  const edit::Decimal x = edit::decimalOf(0.33f);  // 0.3300000131130219 as a double
  EXPECT_EQ(x.digits(), "3300000131130219");
  EXPECT_EQ(x.e10, 0);
  EXPECT_EQ(edit::decimalOf(1.0).e10, 1);
  EXPECT_EQ(edit::decimalOf(0.05).e10, -1);
  EXPECT_EQ(edit::decimalOf(0.0).digits(), "0");
  EXPECT_EQ(edit::decimalOf(0.0).e10, 0);
}

// The 16 digits are the exact binary value rounded as printf's %.15e rounds
// it (to nearest, ties to even), for floats and doubles of every magnitude,
// ties among them.
TEST(FieldEdit, DigitsAreThoseOfPrintf) {
  std::mt19937_64 random(20261231);
  const auto expectPrintfDigits = [](double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(x));
    const edit::Decimal d = edit::decimalOf(x);
    ASSERT_EQ(d.digits(), std::string(1, buf[0]) + std::string(buf + 2, 15)) << buf;
    ASSERT_EQ(d.e10, std::atoi(buf + 18) + 1) << buf;
    ASSERT_EQ(d.negative, std::signbit(x));
  };
  for (int n = 0; n < 100000; ++n) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f) && f != 0) expectPrintfDigits(f);
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x) && x != 0) expectPrintfDigits(x);
    // A 16-digit integer and a half: exactly representable, its 16th digit
    // a tie that goes to the even neighbour.
    const double tie = static_cast<double>(random() % 3500000000000000 + 1000000000000000) + 0.5;
    expectPrintfDigits(tie);
  }
}

TEST(FieldEdit, NotFiniteShowsAsterisks) {
  expectFields({
      {"F6.2", std::numeric_limits<float>::infinity(), "******"},
      {"E10.3", std::numeric_limits<float>::quiet_NaN(), "**********"},
      {"G11.2", -std::numeric_limits<float>::infinity(), "***********"},
  });
}

}  // namespace
}  // namespace ph
