// The PC numbers its eight colours blue-first (1 blue, 4 red), ANSI red-first
// (1 red, 4 blue). The permutation is its own inverse, so one table converts
// either way.
#pragma once

#include <array>

namespace ph {

inline constexpr std::array<int, 8> kAnsiFromPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int ansiFromPc(int pc) {
  return kAnsiFromPc[static_cast<std::size_t>(pc)];
}
constexpr int pcFromAnsi(int ansi) {
  return kAnsiFromPc[static_cast<std::size_t>(ansi)];
}

}  // namespace ph
