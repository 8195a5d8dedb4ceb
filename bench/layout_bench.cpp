// The line layouts formatting the report's lines: a row of the level-crossing
// table, an input-data echo line with its unit at column 64, a section
// heading, and parsing a layout from its notation (done once per layout in
// the program, shown for scale).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "records/layout.h"

namespace ph {
namespace {

constexpr const char* kTableRow = R"~(1X, I4, G12.3, 11X, F6.0, 6X, E11.3, 8X, E11.3)~";
constexpr const char* kEchoLine =
    R"~(2X, "coordinate of the last calculated point    z   =", G11.2, T64, "mm")~";
constexpr const char* kHeading =
    R"~(/, /, 25X, I2, ".     z=", F5.2, " мм", /, 25X, "-------------------", /)~";

void BM_TableRow(benchmark::State& state) {
  const Layout layout(kTableRow);
  const std::vector<Value> values{std::int32_t{7}, 0.0826f, 1456.3f, 1.09e7f, -5.98e5f};
  for (auto _ : state) benchmark::DoNotOptimize(formatRecords(layout, values));
}
BENCHMARK(BM_TableRow);

void BM_EchoLine(benchmark::State& state) {
  const Layout layout(kEchoLine);
  const std::vector<Value> values{0.33f};
  for (auto _ : state) benchmark::DoNotOptimize(formatRecords(layout, values));
}
BENCHMARK(BM_EchoLine);

void BM_SectionHeading(benchmark::State& state) {
  const Layout layout(kHeading);
  const std::vector<Value> values{std::int32_t{12}, 0.24f};
  for (auto _ : state) benchmark::DoNotOptimize(formatRecords(layout, values));
}
BENCHMARK(BM_SectionHeading);

// The whole crossing table of a point with the largest level ladder of the
// built-in set: 35 rows in one statement, the layout reused for each row.
void BM_CrossingTable(benchmark::State& state) {
  const Layout layout(kTableRow);
  std::vector<Value> values;
  for (std::int32_t i = 1; i <= 35; ++i) {
    const float f = static_cast<float>(i);
    values.insert(values.end(), {i, 0.01f * f, 200.0f + 50.0f * f, 1.0e7f / f, -6.0e5f * f});
  }
  for (auto _ : state) benchmark::DoNotOptimize(formatRecords(layout, values));
  state.SetItemsProcessed(state.iterations() * 35);
}
BENCHMARK(BM_CrossingTable);

void BM_ParseTableRow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Layout(kTableRow));
}
BENCHMARK(BM_ParseTableRow);

}  // namespace
}  // namespace ph
