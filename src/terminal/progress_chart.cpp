/*
 * Draws a bar chart on the screen while a calculation runs, through callbacks at its start, as
 * points end and at its close. surfaceStarted clears the screen and draws point 1 at full height
 * without its temperature; pointEnded then adds that number, and showPointBar draws the later
 * points scaled to Tmax. Colours come from the screen's uiState.
 */
#include "terminal/progress_chart.h"

#include <cmath>
#include <string>

#include "records/cp866.h"
#include "terminal/colours.h"
#include "terminal/fields.h"
#include "terminal/frames.h"
#include "terminal/primitives.h"

namespace ph {

namespace {

// The points of the chart that fit the 80 columns.
constexpr Integer kChartPoints = 16;

}  // namespace

Integer nearest(double x) {
  return static_cast<Integer>(std::round(x));
}

void showPointBar(Screen& screen, Integer j, Real tm, Real tmax) {
  const auto& colours = screen.uiState.colours;
  // Four columns of bar and one of gap, so point 16 takes columns 76 to 79.
  const Integer col = 5 * (j - 1) + 1;

  std::string label = " ";
  label += intToText(j, 2);
  label += ' ';
  putTextAt(screen, colours(colour::kBarLabel), 25, col, label);

  // The fill clamps its corners in place, hence the variables.
  Integer fromRow = 24;
  Integer fromCol = col;
  Integer top = 24 - nearest(static_cast<double>(tm) * 22 / tmax);
  Integer toCol = col + 3;
  fillRect(screen, kFillRows, kShade, colours(colour::kBar), fromRow, fromCol, top, toCol, 5);

  // Scaled to 23 rows against the bar's 22, so at tmax the value is in row 1 over a bar top in row
  // 2. At a quarter of tmax, 5.75 and 5.5 both round to 6 and both land in row 18, so the value
  // must be written after the fill.
  const Integer vrow = 24 - nearest(static_cast<double>(tm) * 23 / tmax);
  putTextAt(screen, colours(colour::kBarValue), vrow, col, intToText(nearest(tm), 4));
}

Proceed ProgressChart::surfaceStarted(const CalcState& c) {
  const auto& colours = screen_.uiState.colours;
  const bool russian = c.language == kRussian;
  Integer r1 = 1, c1 = 1, r2 = 25, c2 = 80;
  fillRect(screen_, kFillColumnsFromMiddle, kBlank, colours(colour::kBox), r1, c1, r2, c2, 5);
  putTextAt(screen_, colours(colour::kHighlightedKey), 7, 42,
            toCp866(russian ? " Идет расчет... " : " Calculating... "));
  putTextAt(screen_, colours(colour::kBarLabel), 25, 1, "  1 ");
  Integer b1 = 24, bc1 = 1, b2 = 2, bc2 = 4;
  fillRect(screen_, kFillRows, kShade, colours(colour::kBar), b1, bc1, b2, bc2, 5);
  return Proceed::kGoOn;
}

void ProgressChart::pointEnded(const CalcState& c) {
  if (c.j == 1) {
    // The surface's bar stands from the start; only its value is added.
    putTextAt(screen_, screen_.uiState.colours(colour::kBarValue), 1, 1,
              intToText(nearest(c.T(c.i0)), 4));
  } else if (c.j <= kChartPoints) {
    // Point 17 would start in column 81, so later points get no bar.
    showPointBar(screen_, c.j, c.u3, c.Tmax);
  }
}

void ProgressChart::volumeEnded(const CalcState& c) {
  // A point whose maximum stays below the first level ended the calculation.
  if (c.i0 != 1) return;
  gotoRowCol(screen_, 3, 22);
  putText(
      screen_, screen_.uiState.colours(colour::kHighlighted),
      toCp866(c.language == kRussian ? " конечная максимальная температура ниже конечной расчетной "
                                     : " max temperature is below than final calculated one "));
}

}  // namespace ph
