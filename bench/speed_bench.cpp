// What a calculation costs and where the time goes:
//   BM_CalculationAndReport/16     the built-in case, surface and volume stages
//                                  with every report section, Compute mode
//   BM_CalculationAndReport/999    the same with a level step so fine that
//                                  the surface point's table has 999 rows
//   BM_Model                       the built-in case's calculation alone:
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

#include "model/calculation.h"
#include "terminal/calculation_run.h"
#include "terminal/colours.h"
#include "terminal/run_mode.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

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

// Counts the table rows of every point.
class RowCount : public CalcObserver {
 public:
  void pointEnded(const CalcState& c) override { rows += c.nrow; }
  long rows = 0;
};

CalcState builtInWithStep(Real levelStep) {
  CalcState s = builtInCalculation(kEnglish);
  s.Ti = levelStep;
  return s;
}

// One whole calculation as the run sequence makes it after Compute; returns
// the table rows written.
long calculateWithReport(const std::filesystem::path& dir, Real levelStep) {
  TestPlatform p;
  Run r(p, dir);
  storeColourTable(r.screen.uiState);
  r.calcState = builtInWithStep(levelStep);
  RowCount count;
  // The previous iteration's report goes first: truncating a file whose
  // blocks the file system has not yet written makes it write them out
  // (0.2 ms on ext4), which a run replacing an older report does not pay.
  std::filesystem::remove(dir / "data.out");
  r.report.open(dir / "data.out");
  runCalculation(r.screen, r.report, kCompute, r.calcState, &count);
  r.report.close();
  return count.rows;
}

void BM_CalculationAndReport(benchmark::State& state) {
  const ScratchFolder dir;
  const Real step = state.range(0) == 999 ? kFineLevelStep : 100.0f;
  long rows = 0;
  for (auto _ : state) rows = calculateWithReport(dir.path(), step);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CalculationAndReport)->Arg(16)->Arg(999)->Unit(benchmark::kMillisecond);

// The model alone: both stages with no view, no screen and no report.
void BM_Model(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    CalcState s = builtInWithStep(100.0f);
    RowCount count;
    calculate(s, count);
    rows = count.rows;
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Model)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph
