// Point 1, the surface: the crossing table from the closed forms of the
// surface temperature under a constant flux, the rise at the end of the
// pulse being exactly Tmax - To.
#include <string>

#include "layout/bilingual_layout.h"
#include "layout/layout.h"
#include "model/crossing_table.h"
#include "model/progress_chart.h"
#include "model/stages.h"
#include "platform/cp866.h"
#include "report/write_f.h"
#include "screen/fields.h"
#include "screen/frames.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"

namespace ph {

namespace {

void writeSurfaceHead(Run& r) {
  const bool russian = r.calcState.language == kRussian;
  writeFree(r.console,
            {Value::text(toCp866(russian ? "           точка   1" : "           point   1"))});
  static const Bilingual kPeak{Layout{"/, 12X, \"номер вершины i0=\", I3, /"},
                               Layout{"/, 12X, \"number of the Peak i0=\", I3, /"}};
  writeRecords(r.console, kPeak.of(r.calcState.language), {r.calcState.i0});
}

void openProgressScreen(Run& r) {
  const auto& colours = r.uiState.colours;
  const bool russian = r.calcState.language == kRussian;
  Integer r1 = 1, c1 = 1, r2 = 25, c2 = 80;
  fillRect(r, 4, kBlank, colours(2), r1, c1, r2, c2, 5);
  putTextAt(r, colours(3), 7, 42, toCp866(russian ? " Идет расчет... " : " Calculating... "));
  putTextAt(r, colours(9), 25, 1, "  1 ");
  Integer b1 = 24, bc1 = 1, b2 = 2, bc2 = 4;
  fillRect(r, 1, kShade, colours(11), b1, bc1, b2, bc2, 5);
}

}  // namespace

void surface(Run& r) {
  CalcState& c = r.calcState;
  const bool trace = r.uiState.menuChoice == kTrace;
  const bool compute = r.uiState.menuChoice == kCompute;

  paintScreen(r);

  c.j = 1;
  c.zj = 0.0f;
  c.g5 = single(-(static_cast<double>(c.q0) / c.k));
  const Real D = single(static_cast<double>(c.Tmax) - c.To);

  c.i0 = peakIndex(c.Tk, c.Ti, c.Tmax);

  if (trace) {
    writeSurfaceHead(r);
    r.uiState.lastKey = getKey(r);
    if (r.uiState.lastKey == kEsc) return;
  }

  c.nrow = 2 * c.i0 - 1;

  if (compute) openProgressScreen(r);

  const double to = c.to;
  const Real D2 = single(static_cast<double>(D) * D);
  for (Integer i = 1; i <= c.i0 - 1; ++i) {
    c.T(i) = single(static_cast<double>(i - 1) * c.Ti + c.Tk);
    const Real theta = single(static_cast<double>(c.T(i)) - c.To);
    const Real ratio = single(static_cast<double>(theta) / D);
    // T - To = D * sqrt(t / to), solved for t, in ms.
    c.t(i) = single(static_cast<double>(ratio) * ratio * to * 1000.0);
    c.v(i) = single(static_cast<double>(D2) / (2.0 * to * theta));
    c.g(i) = c.g5;
  }

  c.T(c.i0) = c.Tmax;
  if (compute) putTextAt(r, r.uiState.colours(7), 1, 1, intToText(nearest(c.T(c.i0)), 4));

  c.t(c.i0) = single(to * 1000.0);
  c.v(c.i0) = single(static_cast<double>(D) / (2.0 * to));
  c.g(c.i0) = c.g5;
  c.v2 = c.v(1);
  c.u3 = c.Tmax;
  c.t3 = single(to * 1000.0);

  for (Integer i = c.i0 + 1; i <= c.nrow; ++i) {
    c.T(i) = single(static_cast<double>(2 * c.i0 - 1 - i) * c.Ti + c.Tk);
    const Real theta = single(static_cast<double>(c.T(i)) - c.To);
    const Real u = single(static_cast<double>(D) / theta);
    const Real ratio = single(static_cast<double>(theta) / D);
    // After the pulse sqrt(t / to) = (r + u) / 2; 250 is 1000 ms per s over 4.
    const double sum = static_cast<double>(ratio) + u;
    c.t(i) = single(250.0 * to * (sum * sum));
    const double u2 = static_cast<double>(u) * u;
    const double r2 = static_cast<double>(ratio) * ratio;
    c.v(i) = single(-2.0 * theta / ((u2 - r2) * to));
    c.g(i) = 0.0f;
  }

  if (trace) {
    static const Bilingual kEnd{Layout{"/, 5X, \"конец surface\", /"},
                                Layout{"/, 5X, \"end surface\", /"}};
    writeRecords(r.console, kEnd.of(c.language));
  }

  writeF(r);
}

}  // namespace ph
