// A whole `pulseheat --batch --lang=en --json - OPTIONS` inside the process:
// the command line parsed from its words, the case calculated, the report
// written into a folder of its own and the JSON onto standard output (a
// string here). What a run costs the program but its start, for the
// Python module's run() to be held to (bench/python_bench.py); and the same
// without the report, the JSON document as the library's entry point gives
// it, which is what run() does besides making Python objects.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/date.h"
#include "input/command_line.h"
#include "outputs/json_export.h"
#include "run/batch_run.h"
#include "run/run.h"
#include "support/command_line.h"

namespace ph {
namespace {

// The cases of bench/python_bench.py, by the benchmark's argument.
const std::vector<std::vector<std::string>> kCases = {
    {},
    {"--material=c45", "--pulse=5", "--surface-max=1350"},
    {"--material=c45", "--pulse=5", "--surface-max=1350", "--level-step=2.32"},
};

void BM_CommandLineJsonRun(benchmark::State& state) {
  std::vector<std::string> words = {"--batch", "--lang=en", "--json", "-"};
  const std::vector<std::string>& extra = kCases[static_cast<std::size_t>(state.range(0))];
  words.insert(words.end(), extra.begin(), extra.end());
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("pulseheat-bench-json-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    const CommandLine command = support::parseWords(words);
    std::ostringstream out, err;
    if (runBatch(command.options, dir, out, err, Date{2026, 12, 31}) != 0) {
      state.SkipWithError("the batch run failed");
    }
    benchmark::DoNotOptimize(out.str().data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommandLineJsonRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JsonDocumentWithoutReport(benchmark::State& state) {
  std::vector<std::string> words = {"--batch", "--lang=en"};
  const std::vector<std::string>& extra = kCases[static_cast<std::size_t>(state.range(0))];
  words.insert(words.end(), extra.begin(), extra.end());
  for (auto _ : state) {
    const CommandLine command = support::parseWords(words);
    const Options& o = command.options;
    RunSettings settings;
    const RunOutput output = run(CaseJob{o.theCase, o.hardeningThreshold, o.minTimeAboveMs}, settings);
    const std::string text = runJson(*output.figures).dump();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_JsonDocumentWithoutReport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph
