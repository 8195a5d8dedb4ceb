// Arbitrary case files: each is refused with one line naming the file and a
// line of it, or accepted, and then its printed form reads back to a case
// that prints the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/case_input.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ph::Case c = ph::makeCase(ph::readCaseText(text, "job.toml"));
    const std::string printed = ph::caseFileText(c);
    const ph::Case back = ph::makeCase(ph::readCaseText(printed, "printed.toml"));
    check(ph::caseFileText(back) == printed);
    check(back.builtIn == c.builtIn && back.thresholds.size() == c.thresholds.size());
  } catch (const ph::CaseError& e) {
    const std::string_view m = e.what();
    check(m.rfind("pulseheat: job.toml:", 0) == 0);
    check(m.find('\n') == std::string_view::npos);
  }
  return 0;
}
