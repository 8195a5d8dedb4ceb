// A statement that has a Russian and an English layout; the run's language
// picks one (1 Russian, anything else English).
#pragma once

#include "layout/layout.h"
#include "core/records.h"

namespace ph {

struct Bilingual {
  Layout russian;
  Layout english;
  const Layout& of(Integer language) const { return language == kRussian ? russian : english; }
};

}  // namespace ph
