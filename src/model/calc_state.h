// The record of the table method: the calculation state, the crossing table
// and the scalars the calculation and the report share. Fields in their
// fixed order, REAL = float (single precision, as the report requires),
// INTEGER = 32-bit signed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/language.h"

namespace ph {

using Real = float;
using Integer = std::int32_t;

// Rounds a value worked out in double to single precision, where it is
// stored under its name.
inline Real single(double x) {
  return static_cast<Real>(x);
}

// A fixed array indexed from 1, as every formula of the calculation counts rows.
template <typename T, std::size_t N>
class Array1 {
 public:
  static constexpr Integer kSize = static_cast<Integer>(N);
  T& operator()(Integer i) { return items_.at(static_cast<std::size_t>(i - 1)); }
  const T& operator()(Integer i) const { return items_.at(static_cast<std::size_t>(i - 1)); }
  friend bool operator==(const Array1&, const Array1&) = default;

 private:
  std::array<T, N> items_{};
};

inline constexpr Integer kTableRows = 1000;
using TableColumn = Array1<Real, kTableRows>;

struct CalcState {
  TableColumn t;   // ms   crossing times of the level-crossing table
  TableColumn T;   // °C   level of each row (maximum in the peak row)
  TableColumn v;   // K/s  heating (+) or cooling (-) rate at each crossing
  TableColumn g;   // K/m  gradient at each crossing
  Real zlast = 0;  // m    depth of the last point
  Real zj = 0;     // m    depth of the current point
  Real G = 0;      // kg/m³
  Real c = 0;      // J/(kg·K)
  Real k = 0;      // W/(m·K)
  Real a = 0;      // m²/s
  Real q0 = 0;     // W/m²
  Real to = 0;     // s    pulse duration
  Real To = 0;     // °C   environment temperature
  Real Tmax = 0;   // °C   maximum surface temperature
  Real Tk = 0;     // °C   first level
  Real Ti = 0;     // °C   level step
  Real dz = 0;     // m    depth step between volume points
  Real err = 0;    // relative error bound of the searches
  Real cp1 = 0;    // s/m²
  Real cp2 = 0;    // K/m
  Real cp3 = 0;    // K·m/s
  Real t2 = 0;     // ms
  Real u2 = 0;     // °C
  Real v2 = 0;     // K/s
  Real t3 = 0;     // ms
  Real u3 = 0;     // °C
  Real t4 = 0;     // ms
  Real u4 = 0;     // °C
  Real v4 = 0;     // K/s
  Real t5 = 0;     // ms
  Real u5 = 0;     // °C
  Real g5 = 0;     // K/m
  Real x0 = 0;     // dimensionless pulse length of the current point
  Integer n = 0;
  Integer j = 0;
  Integer i0 = 0;
  Integer nrow = 0;
  Language language{};  // 1 Russian, 2 English
};

}  // namespace ph
