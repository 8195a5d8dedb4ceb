// Points 2 .. n below the surface: per point the four extremum searches over
// the solution functions, the crossing table by root searches, a bar of the
// progress chart or the trace lines, and the point's report section.
#include <string>

#include "layout/bilingual_layout.h"
#include "layout/layout.h"
#include "model/crossing_table.h"
#include "model/progress_chart.h"
#include "model/searches.h"
#include "model/solution.h"
#include "model/stages.h"
#include "platform/cp866.h"
#include "report/write_f.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"

namespace ph {

namespace {

// The depth of the first volume point, 0.01 um below the surface.
constexpr Real kFirstDepth = 1.0e-8f;

// The points of the progress chart that fit the 80 columns.
constexpr Integer kChartPoints = 16;

struct VolumeLayouts {
  Bilingual banner{Layout{"/, 12X, \"начало volume\", /"},
                   Layout{"/, 12X, \"begining of VOLUME\", /"}};
  Bilingual maxima{Layout{"/, 12X, \"максимальные величины\", /"},
                   Layout{"/, 12X, \"maximum value\", /"}};
  Layout t3{"12X, \"t3=\", G11.4"};
  Layout u3{"12X, \"u3=\", G11.4"};
  Layout v3{"12X, \"v3=\", G11.4"};
  Layout g3{"12X, \"g3=\", G11.4"};
  Layout t2{"12X, \"t2=\", G11.4"};
  Layout u2{"12X, \"u2=\", G11.4"};
  Layout v2{"12X, \"v2=\", G11.4"};
  Layout t4{"12X, \"t4=\", G11.4"};
  Layout u4{"12X, \"u4=\", G11.4"};
  Layout v4{"12X, \"v4=\", G9.2"};
  Layout t5{"12X, \"t5=\", G11.4"};
  Layout u5{"12X, \"u5=\", G11.4"};
  Layout g5{"12X, \"g5=\", G11.4"};
  Bilingual peak{Layout{"/, 12X, \"номер вершины i0=\", I3"},
                 Layout{"/, 12X, \"number of the Peak i0=\", I3"}};
};

const VolumeLayouts& volumeLayouts() {
  static const VolumeLayouts kLayouts;
  return kLayouts;
}

// The trace lines of a point: written in Trace mode only.
class Trace {
 public:
  explicit Trace(Run& r) : r_(r), on_(r.uiState.menuChoice == kTrace) {}

  bool on() const { return on_; }

  void line(const Layout& layout) {
    if (on_) writeRecords(r_.console, layout);
  }
  void line(const Bilingual& layouts) { line(layouts.of(r_.calcState.language)); }
  void line(const Layout& layout, Value value) {
    if (on_) writeRecords(r_.console, layout, {std::move(value)});
  }
  void line(const Bilingual& layouts, Value value) {
    line(layouts.of(r_.calcState.language), std::move(value));
  }
  // A free-form record: a label text and one value, or an empty line.
  void freeForm(const char* label, Value value) {
    if (on_) writeFree(r_.console, {Value::text(toCp866(label)), std::move(value)});
  }
  void freeForm() {
    if (on_) writeFree(r_.console, {});
  }

 private:
  Run& r_;
  bool on_;
};

// Returns false when Esc at the trace pause ends the stage.
bool computePoint(Run& r, Trace& trace) {
  CalcState& c = r.calcState;
  const VolumeLayouts& lay = volumeLayouts();

  trace.freeForm(c.language == kRussian ? "           точка  " : "           point  ", c.j);
  trace.freeForm();
  trace.freeForm("           z   =", single(static_cast<double>(c.zj) * 1000.0));

  PointScales s;
  s.p1 = single(static_cast<double>(c.zj) * c.zj * c.cp1);
  trace.freeForm("           p1  =", s.p1);
  s.p2 = single(static_cast<double>(c.cp2) * c.zj);
  trace.freeForm("           p2  =", s.p2);
  s.p3 = single(static_cast<double>(c.cp3) / c.zj);
  trace.freeForm("           p3  =", s.p3);
  c.x0 = single(static_cast<double>(c.to) / s.p1);
  trace.freeForm("           x0  =", c.x0);
  s.uk = single((static_cast<double>(c.Tk) - c.To) / s.p2);
  s.du = single(static_cast<double>(c.Ti) / s.p2);
  s.gmin = single(-(static_cast<double>(c.q0) / c.k) / c.cp2);

  trace.line(lay.maxima);

  const Tfun tf{c.x0};
  const Vfun vf{c.x0};
  const Gfun gf{c.x0};
  // Temperature in degrees and moment in ms of a dimensionless moment.
  const auto temperature = [&](Real x) { return single(static_cast<double>(tf(x)) * s.p2 + c.To); };
  const auto moment = [&](Real x) { return single(static_cast<double>(x) * s.p1 * 1000.0); };

  // Maximum temperature; only u3 is limited to Tmax.
  s.x3 = goldmax(tf, 0.0f, single(100.0 * c.x0), c.err);
  c.t3 = moment(s.x3);
  trace.line(lay.t3, c.t3);
  c.u3 = temperature(s.x3);
  if (c.u3 > c.Tmax) c.u3 = c.Tmax;
  trace.line(lay.u3, c.u3);
  s.v3 = single(static_cast<double>(vf(s.x3)) * s.p3);
  trace.line(lay.v3, s.v3);
  s.g3 = single(static_cast<double>(gf(s.x3)) * c.cp2);
  trace.line(lay.g3, s.g3);

  // Strongest heating.
  const Real x2 = goldmax(vf, 0.0f, s.x3, c.err);
  c.t2 = moment(x2);
  trace.line(lay.t2, c.t2);
  c.u2 = temperature(x2);
  trace.line(lay.u2, c.u2);
  c.v2 = single(static_cast<double>(vf(x2)) * s.p3);
  trace.line(lay.v2, c.v2);

  // Strongest cooling.
  const Real x4 = goldmin(vf, s.x3, single(100.0 * s.x3), c.err);
  c.t4 = moment(x4);
  trace.line(lay.t4, c.t4);
  c.u4 = temperature(x4);
  trace.line(lay.u4, c.u4);
  c.v4 = single(static_cast<double>(vf(x4)) * s.p3);
  trace.line(lay.v4, c.v4);

  // Steepest gradient, limited from below by -q0/k.
  const Real x5 = goldmin(gf, 0.0f, single(100.0 * s.x3), c.err);
  c.t5 = moment(x5);
  trace.line(lay.t5, c.t5);
  c.u5 = temperature(x5);
  trace.line(lay.u5, c.u5);
  Real gx = gf(x5);
  if (gx < s.gmin) gx = s.gmin;
  c.g5 = single(static_cast<double>(c.cp2) * gx);
  trace.line(lay.g5, c.g5);

  c.i0 = peakIndex(c.Tk, c.Ti, c.u3);
  c.nrow = 2 * c.i0 - 1;

  if (trace.on()) {
    trace.line(lay.peak, c.i0);
    r.uiState.lastKey = getKey(r);
    if (r.uiState.lastKey == kEsc) return false;
  }

  fillCrossingTable(r, s);

  if (r.uiState.menuChoice == kCompute && c.j <= kChartPoints) showPointBar(r, c.j, c.u3);

  writeF(r);
  return true;
}

}  // namespace

void volume(Run& r) {
  CalcState& c = r.calcState;
  Trace trace(r);

  const VolumeLayouts& lay = volumeLayouts();
  trace.line(lay.banner);

  c.j = 2;
  c.zj = kFirstDepth;
  if (c.n > 2) c.dz = single(static_cast<double>(c.zlast) / (c.n - 2));

  for (;;) {
    if (!computePoint(r, trace)) return;
    if (!(c.j < c.n && c.i0 >= 2)) break;
    c.j = c.j + 1;
    c.zj = single(static_cast<double>(c.j - 2) * c.dz);
  }

  // A point whose maximum stays below the first level ended the calculation.
  if (c.i0 == 1 && r.uiState.menuChoice == kCompute) {
    gotoRowCol(r, 3, 22);
    putText(r, r.uiState.colours(1),
            toCp866(c.language == kRussian
                        ? " конечная максимальная температура ниже конечной расчетной "
                        : " max temperature is below than final calculated one "));
  }
}

}  // namespace ph
