#include "accuracy/capture.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "model/stages.h"
#include "platform/test_platform.h"

namespace ph::accuracy {

namespace {

// A folder of its own for data.out, removed again however the run ends.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("pulseheat-accuracy-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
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

}  // namespace

std::vector<CalcState> computedPoints() {
  ScratchFolder folder;
  TestPlatform platform;
  std::vector<CalcState> points;
  {
    Run r(platform, folder.path());
    storeParameters(r.calcState);
    r.calcState.language = kEnglish;
    storeColourTable(r.uiState);
    r.uiState.menuChoice = kCompute;
    r.pointReported = [&points](const CalcState& s) { points.push_back(s); };
    r.report.open(folder.path() / "data.out");
    storeCoefficients(r.calcState);
    try {
      surface(r);
      volume(r);
    } catch (const KeysExhausted&) {
      // Only a failed crossing search waits for a key in Compute mode.
      throw std::runtime_error("a crossing search found no bracket at point " +
                               std::to_string(r.calcState.j));
    }
    r.report.close();
  }
  return points;
}

}  // namespace ph::accuracy
