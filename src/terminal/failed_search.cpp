/*
 * Shows the six values of a failed crossing search on the console, in the layout for its kind of
 * search, then waits for a key.
 */
#include "terminal/failed_search.h"

#include "records/layout.h"
#include "terminal/keyboard.h"

namespace ph {

void showFailedSearch(Screen& screen, const BracketFailure& f) {
  static const Layout kBisection(
      "/, 20X, \"arc:a =\", G10.3, 5X, \"c=\", G10.3, 5X, \"b =\", G10.3, /, "
      "20X, \"    fa=\", G10.3, 5X, \"y=\", G10.3, 5X, \"fb=\", G10.3, /");
  static const Layout kMarch(
      "/, 20X, \"arch:a1=\", G10.3, 5X, \"b=\", G10.3, 5X, \"b1=\", G10.3, /, "
      "20X, \"     fa=\", G10.3, 5X, \"y=\", G10.3, 5X, \"fb=\", G10.3, /");
  const Layout& layout = f.search == BracketFailure::Search::kBisection ? kBisection : kMarch;
  // The order matters: c and y go second in their rows, where the layouts have the middle label.
  writeRecords(screen.console, layout, {f.a, f.c, f.b, f.fa, f.y, f.fb});
  getKey(screen);
}

}  // namespace ph
