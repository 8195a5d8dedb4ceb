// Arbitrary console stream bytes, with the cursor moved by cell operations
// now and then: the console driver never crashes, the cursor stays on the
// grid, and no colour outside the PC's 16 foregrounds on 8 backgrounds
// appears.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/console_driver.h"
#include "terminal/grid.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ph::Grid grid;
  ph::ConsoleDriver driver(grid);
  int bells = 0;
  driver.onBell([&] { ++bells; });
  std::size_t bytesOfBell = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // A byte 0xFE followed by two more is a cell operation's cursor move.
    if (data[i] == 0xFE && i + 2 < size) {
      grid.setCursor(data[i + 1] % 40 - 5, data[i + 2] % 100 - 10);
      i += 2;
      continue;
    }
    if (data[i] == 0x07) ++bytesOfBell;
    driver.writeBytes(std::string_view(reinterpret_cast<const char*>(data + i), 1));
    check(grid.cursorRow() >= 0 && grid.cursorRow() < ph::Grid::kRows);
    check(grid.cursorCol() >= 0 && grid.cursorCol() < ph::Grid::kCols);
    check(driver.attribute() < 0x80);
  }
  check(bells == driver.bellCount());
  check(static_cast<std::size_t>(bells) <= bytesOfBell);
  for (int r = 0; r < ph::Grid::kRows; ++r) {
    for (int c = 0; c < ph::Grid::kCols; ++c) check(grid.at(r, c).attr < 0x80);
  }
  return 0;
}
