// A statement that has a Russian and an English layout; the run's language
// picks one.
#pragma once

#include "base/language.h"
#include "records/layout.h"

namespace ph {

struct Bilingual {
  Layout russian;
  Layout english;
  const Layout& of(Language language) const { return language == kRussian ? russian : english; }
};

}  // namespace ph
