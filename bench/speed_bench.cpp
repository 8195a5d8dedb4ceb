// What a calculation costs and where the time goes:
//   BM_CalculationAndReport/16     the built-in case, surface and volume stages
//                                  with every report section, Compute mode
//   BM_CalculationAndReport/999    the same with a level step so fine that
//                                  the surface point's table has 999 rows
//   BM_Model                       the searches of the built-in case alone:
//                                  no screen, no report
// data.out is written to a temporary folder, the previous iteration's
// removed first. The counter `rows` is the number of level-crossing table
// rows a run writes; the cost of one row is the difference of the two
// cases' times over the difference of their rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "model/crossing_table.h"
#include "model/searches.h"
#include "model/solution.h"
#include "model/stages.h"
#include "platform/test_platform.h"

namespace ph {
namespace {

// 1800 °C from the first level to the surface maximum over 3.61 °C: 498
// levels below the peak, 2 * 500 - 1 = 999 rows, as many as the table holds.
constexpr Real kFineLevelStep = 3.61f;

class ScratchFolder {
 public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("pulseheat-speed-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void prepare(Run& r, Real levelStep) {
  storeParameters(r.calcState);
  r.calcState.Ti = levelStep;
  r.calcState.language = kEnglish;
  storeColourTable(r.uiState);
  r.uiState.menuChoice = kCompute;
  storeCoefficients(r.calcState);
}

// One whole calculation as the run sequence makes it after Compute; returns
// the table rows written.
long calculate(const std::filesystem::path& dir, Real levelStep) {
  TestPlatform p;
  Run r(p, dir);
  prepare(r, levelStep);
  long rows = 0;
  r.pointReported = [&rows](const CalcState& s) { rows += s.nrow; };
  // The previous iteration's report goes first: truncating a file whose
  // blocks the file system has not yet written makes it write them out
  // (0.2 ms on ext4), which a run replacing an older report does not pay.
  std::filesystem::remove(dir / "data.out");
  r.report.open(dir / "data.out");
  surface(r);
  if (r.uiState.lastKey != kEsc) volume(r);
  r.report.close();
  return rows;
}

void BM_CalculationAndReport(benchmark::State& state) {
  const ScratchFolder dir;
  const Real step = state.range(0) == 999 ? kFineLevelStep : 100.0f;
  long rows = 0;
  for (auto _ : state) rows = calculate(dir.path(), step);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CalculationAndReport)->Arg(16)->Arg(999)->Unit(benchmark::kMillisecond);

// The depth points of the volume stage, searched as that stage searches
// them, from the state a real run leaves before its first depth point.
struct ModelRun {
  CalcState c;
  long rows = 0;
};

void searchPoints(Run& r, ModelRun& out) {
  CalcState& c = r.calcState;
  c.j = 2;
  c.zj = 1.0e-8f;
  c.dz = single(static_cast<double>(c.zlast) / (c.n - 2));
  for (;;) {
    PointScales s;
    s.p1 = single(static_cast<double>(c.zj) * c.zj * c.cp1);
    s.p2 = single(static_cast<double>(c.cp2) * c.zj);
    s.p3 = single(static_cast<double>(c.cp3) / c.zj);
    c.x0 = single(static_cast<double>(c.to) / s.p1);
    s.uk = single((static_cast<double>(c.Tk) - c.To) / s.p2);
    s.du = single(static_cast<double>(c.Ti) / s.p2);
    s.gmin = single(-(static_cast<double>(c.q0) / c.k) / c.cp2);
    const Tfun tf{c.x0};
    const Vfun vf{c.x0};
    const Gfun gf{c.x0};
    s.x3 = goldmax(tf, 0.0f, single(100.0 * c.x0), c.err);
    c.t3 = single(static_cast<double>(s.x3) * s.p1 * 1000.0);
    c.u3 = single(static_cast<double>(tf(s.x3)) * s.p2 + c.To);
    if (c.u3 > c.Tmax) c.u3 = c.Tmax;
    s.v3 = single(static_cast<double>(vf(s.x3)) * s.p3);
    s.g3 = single(static_cast<double>(gf(s.x3)) * c.cp2);
    const Real x2 = goldmax(vf, 0.0f, s.x3, c.err);
    c.v2 = single(static_cast<double>(vf(x2)) * s.p3);
    const Real x4 = goldmin(vf, s.x3, single(100.0 * s.x3), c.err);
    c.v4 = single(static_cast<double>(vf(x4)) * s.p3);
    const Real x5 = goldmin(gf, 0.0f, single(100.0 * s.x3), c.err);
    c.g5 = single(static_cast<double>(c.cp2) * std::max(gf(x5), s.gmin));
    c.i0 = peakIndex(c.Tk, c.Ti, c.u3);
    c.nrow = 2 * c.i0 - 1;
    fillCrossingTable(r, s);
    out.rows += c.nrow;
    if (!(c.j < c.n && c.i0 >= 2)) break;
    c.j = c.j + 1;
    c.zj = single(static_cast<double>(c.j - 2) * c.dz);
  }
  out.c = c;
}

void BM_Model(benchmark::State& state) {
  TestPlatform p;
  // The last point of a real run, to hold the searches below against.
  CalcState last;
  {
    const ScratchFolder dir;
    Run r(p, dir.path());
    prepare(r, 100.0f);
    r.pointReported = [&last](const CalcState& s) { last = s; };
    r.report.open(dir.path() / "data.out");
    surface(r);
    volume(r);
    r.report.close();
  }
  ModelRun result;
  for (auto _ : state) {
    Run r(p, ".");
    prepare(r, 100.0f);
    result = ModelRun{};
    searchPoints(r, result);
    benchmark::ClobberMemory();
  }
  const CalcState& c = result.c;
  const bool same = c.j == last.j && c.t3 == last.t3 && c.u3 == last.u3 && c.v2 == last.v2 &&
                    c.v4 == last.v4 && c.g5 == last.g5 && c.nrow == last.nrow && c.t == last.t &&
                    c.T == last.T && c.v == last.v && c.g == last.g;
  if (!same) state.SkipWithError("the searches differ from the volume stage's");
  state.counters["rows"] = static_cast<double>(result.rows);
}
BENCHMARK(BM_Model)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph
