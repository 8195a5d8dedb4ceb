// A statement that has a Russian and an English layout; the run's language
// picks one.
#pragma once

#include "layout/language.h"
#include "layout/layout.h"

namespace ph {

struct Bilingual {
  Layout russian;
  Layout english;
  const Layout& of(Language language) const { return language == kRussian ? russian : english; }
};

}  // namespace ph
