/*
 * Draws one point's bar on the text screen, scaled to the run's Tmax, which must not be 0.
 */
#include "model/progress_chart.h"

#include <cmath>
#include <string>

#include "screen/fields.h"
#include "screen/frames.h"
#include "screen/primitives.h"

namespace ph {

Integer nearest(double x) {
  return static_cast<Integer>(std::round(x));
}

void showPointBar(Run& r, Integer j, Real tm) {
  const auto& colours = r.uiState.colours;
  const Real tmax = r.calcState.Tmax;
  // Five columns a point: point 2 starts at column 6, point 16 at 76, its bar ending at 79.
  const Integer col = 5 * (j - 1) + 1;

  std::string label = " ";
  label += intToText(j, 2);
  label += ' ';
  putTextAt(r, colours(9), 25, col, label);

  // The fill clamps its corners in place, hence the variables.
  Integer fromRow = 24;
  Integer fromCol = col;
  Integer top = 24 - nearest(static_cast<double>(tm) * 22 / tmax);
  Integer toCol = col + 3;
  fillRect(r, 1, kShade, colours(11), fromRow, fromCol, top, toCol, 5);

  // Scaled by 23 rows against the bar's 22, so at Tmax the bar tops out at row 2 and the number
  // sits in row 1.
  const Integer vrow = 24 - nearest(static_cast<double>(tm) * 23 / tmax);
  putTextAt(r, colours(7), vrow, col, intToText(nearest(tm), 4));
}

}  // namespace ph
