// The two languages of every screen text and report line. The values are
// those the calculation state stores (1 Russian, 2 English).
#pragma once

#include <cstdint>
#include <ostream>

namespace ph {

enum class Language : std::int32_t { kRussian = 1, kEnglish = 2 };

inline constexpr Language kRussian = Language::kRussian;
inline constexpr Language kEnglish = Language::kEnglish;

inline std::ostream& operator<<(std::ostream& os, Language language) {
  return os << (language == kRussian ? "Russian" : "English");
}

}  // namespace ph
