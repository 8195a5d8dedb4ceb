// The built-in parameter set, bit for bit: every later digit of the report
// rests on these single-precision values.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "model/calc_state.h"
#include "model/calculation.h"

namespace ph {
namespace {

// Comparing raw patterns instead of floats makes a difference in the last place visible, and even
// the sign of a zero.
std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

TEST(Parameters, StoredValuesAreTheSinglePrecisionResults) {
  CalcState s;
  // Both stores are needed, because storeParameters alone leaves cp1, cp2 and cp3 at zero.
  storeParameters(s);
  storeCoefficients(s);
  const struct {
    const char* name;
    float stored;
    float expected;
  } cases[] = {
      {"zlast", s.zlast, 3.3000004E-4f},
      {"to", s.to, 1.0E-3f},
      {"a", s.a, 4.2820516E-6f},
      {"q0", s.q0, 4.5234048E+8f},
      {"cp1", s.cp1, 58383.23f},
      {"cp2", s.cp2, 2.7086256E+7f},
      {"cp3", s.cp3, 130.87477f},
      {"Tmax", s.Tmax, 2000.0f},
      {"To", s.To, 20.0f},
      {"Tk", s.Tk, 200.0f},
      {"Ti", s.Ti, 100.0f},
      {"G", s.G, 7800.0f},
      {"c", s.c, 500.0f},
      {"k", s.k, 16.7f},
      {"err", s.err, 1.0E-4f},
  };
  // The table holds exact results, not rounded decimals: 3.3000004E-4f is a different float from
  // 3.3E-4f, and a tolerance would hide that.
  for (const auto& c : cases) {
    EXPECT_EQ(bits(c.stored), bits(c.expected)) << c.name << " = " << c.stored;
  }
  EXPECT_EQ(s.n, 16);
}

TEST(Parameters, CoefficientsAreStoredOnlyWhenACalculationStarts) {
  CalcState s;
  storeParameters(s);
  // Exact zeros show that the first store did not touch the coefficients.
  EXPECT_EQ(s.cp1, 0.0f);
  EXPECT_EQ(s.cp2, 0.0f);
  EXPECT_EQ(s.cp3, 0.0f);
}

}  // namespace
}  // namespace ph
