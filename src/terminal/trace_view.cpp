/*
 * Writes the calculation's intermediate results to the console stream as they are found, in
 * Russian or English. The record layouts are built once and shared; the callbacks choose among
 * them by language and by heating or cooling side, and fill in the values they are handed. After
 * the surface heading and after a point's extrema the view waits for a key, and the answer
 * returned tells the caller whether to go on.
 */
#include "terminal/trace_view.h"

#include <vector>

#include "records/bilingual_layout.h"
#include "records/cp866.h"
#include "records/layout.h"
#include "terminal/keyboard.h"
#include "terminal/keys.h"

namespace ph {

namespace {

// The extrema of a depth point, each on its line, in the order found.
struct ExtremeLine {
  const char* notation;
  // A pointer to member, so one loop can print every field from whichever Extremes it is given.
  Real Extremes::*value;
};
// The order here is the order on the screen. A new extremum needs only a new row, since both the
// layouts and the printing loop are driven by this table.
constexpr ExtremeLine kExtremeLines[] = {
    {"12X, \"t3=\", G11.4", &Extremes::t3}, {"12X, \"u3=\", G11.4", &Extremes::u3},
    {"12X, \"v3=\", G11.4", &Extremes::v3}, {"12X, \"g3=\", G11.4", &Extremes::g3},
    {"12X, \"t2=\", G11.4", &Extremes::t2}, {"12X, \"u2=\", G11.4", &Extremes::u2},
    {"12X, \"v2=\", G11.4", &Extremes::v2}, {"12X, \"t4=\", G11.4", &Extremes::t4},
    {"12X, \"u4=\", G11.4", &Extremes::u4}, {"12X, \"v4=\", G9.2", &Extremes::v4},
    {"12X, \"t5=\", G11.4", &Extremes::t5}, {"12X, \"u5=\", G11.4", &Extremes::u5},
    {"12X, \"g5=\", G11.4", &Extremes::g5},
};

// The scales of a depth point under its number, as free-form records.
struct ScaleLine {
  const char* label;
  Real PointStart::*value;
};
constexpr ScaleLine kScaleLines[] = {
    {"           z   =", &PointStart::zmm}, {"           p1  =", &PointStart::p1},
    {"           p2  =", &PointStart::p2},  {"           p3  =", &PointStart::p3},
    {"           x0  =", &PointStart::x0},
};

struct TraceLayouts {
  Bilingual surfacePeak{Layout{"/, 12X, \"номер вершины i0=\", I3, /"},
                        Layout{"/, 12X, \"number of the Peak i0=\", I3, /"}};
  Bilingual surfaceEnd{Layout{"/, 5X, \"конец surface\", /"}, Layout{"/, 5X, \"end surface\", /"}};
  Bilingual volumeBanner{Layout{"/, 12X, \"начало volume\", /"},
                         Layout{"/, 12X, \"begining of VOLUME\", /"}};
  Bilingual maxima{Layout{"/, 12X, \"максимальные величины\", /"},
                   Layout{"/, 12X, \"maximum value\", /"}};
  // Filled by the constructor from kExtremeLines; entry i must stay the layout of row i there,
  // because extremesFound pairs them by index.
  std::vector<Layout> extremes;
  Bilingual peak{Layout{"/, 12X, \"номер вершины i0=\", I3"},
                 Layout{"/, 12X, \"number of the Peak i0=\", I3"}};
  // The words are padded to one width, 11 characters with the blanks, so that the times line up in
  // both languages and on both sides.
  Bilingual heating{Layout{"30X, \"нагревание arc:t =\", G11.4"},
                    Layout{"30X, \"heating    arc:t =\", G11.4"}};
  Bilingual cooling{Layout{"30X, \"охлаждение arc:t =\", G11.4"},
                    Layout{"30X, \"cooling    arc:t =\", G11.4"}};
  // Each slash starts a new line, so the three values come out one below the other.
  Layout levels{"45X, \"Tm=\", G11.4, /, 45X, \"Tw=\", G11.4, /, 45X, \"Tu=\", G11.4"};
  Layout heatingRate{"45X, \"v=\", G11.4"};
  Layout heatingGradient{"45X, \"g=\", G11.4"};
  Layout coolingRate{"48X, \"v =\", G11.4"};
  Layout coolingGradient{"48X, \"g =\", G11.4"};

  TraceLayouts() {
    for (const ExtremeLine& line : kExtremeLines) extremes.emplace_back(line.notation);
  }
};

const TraceLayouts& traceLayouts() {
  // Constructed on the first call and kept, so the layouts are not built again for each record
  // written.
  static const TraceLayouts kLayouts;
  return kLayouts;
}

const char* pointLabel(Language language) {
  // Both labels are 18 characters long, which keeps the point number in the same place in either
  // language.
  return language == kRussian ? "           точка  " : "           point  ";
}

}  // namespace

Proceed TraceView::pause() {
  // The key is also left in the screen's state, where code outside this view can see it. Escape
  // stops; any other key goes on.
  screen_.uiState.lastKey = getKey(screen_);
  return screen_.uiState.lastKey == kKeyEsc ? Proceed::kStop : Proceed::kGoOn;
}

Proceed TraceView::surfaceStarted(const CalcState& c) {
  const bool russian = language_ == kRussian;
  // The number 1 is part of the text, as the surface is depth point 1; pointStarted prints p.j
  // instead.
  writeFree(screen_.console,
            {Value::text(toCp866(russian ? "           точка   1" : "           point   1"))});
  writeRecords(screen_.console, traceLayouts().surfacePeak.of(language_), {c.i0});
  return pause();
}

void TraceView::volumeStarted(const CalcState&) {
  writeRecords(screen_.console, traceLayouts().volumeBanner.of(language_));
}

void TraceView::pointStarted(const PointStart& p) {
  ConsoleStream& out = screen_.console;
  writeFree(out, {Value::text(toCp866(pointLabel(language_))), p.j});
  // An empty list writes a record without values, which separates the heading from the scales.
  writeFree(out, {});
  for (const ScaleLine& line : kScaleLines) {
    writeFree(out, {Value::text(toCp866(line.label)), p.*line.value});
  }
  writeRecords(out, traceLayouts().maxima.of(language_));
}

Proceed TraceView::extremesFound(const CalcState& c, const Extremes& e) {
  const TraceLayouts& lay = traceLayouts();
  for (std::size_t i = 0; i < std::size(kExtremeLines); ++i) {
    writeRecords(screen_.console, lay.extremes[i], {e.*kExtremeLines[i].value});
  }
  writeRecords(screen_.console, lay.peak.of(language_), {c.i0});
  return pause();
}

void TraceView::crossingFound(const Crossing& x) {
  const TraceLayouts& lay = traceLayouts();
  // The side picks the heading and the rate and gradient layouts; the levels share one layout.
  // Heating puts v and g after 45 blanks, cooling after 48.
  const bool heating = x.side == Side::kHeating;
  ConsoleStream& out = screen_.console;
  writeRecords(out, (heating ? lay.heating : lay.cooling).of(language_), {x.t});
  writeRecords(out, lay.levels, {x.peak, x.T, x.reached()});
  writeRecords(out, heating ? lay.heatingRate : lay.coolingRate, {x.v});
  writeRecords(out, heating ? lay.heatingGradient : lay.coolingGradient, {x.g});
}

void TraceView::pointEnded(const CalcState& c) {
  // Only the surface, point 1, has a closing line; deeper points end without output.
  if (c.j == 1) writeRecords(screen_.console, traceLayouts().surfaceEnd.of(language_));
}

}  // namespace ph
