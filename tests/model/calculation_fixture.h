// A whole calculation on the test platform: the built-in parameter set, the
// surface stage, then the volume stage unless stopped, with data.out in a
// folder of its own and every point's state as its report section is done.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "model/stages.h"
#include "platform/test_platform.h"

namespace ph {

class CalculationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("pulseheat-model-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Prepares the run as the run sequence leaves it after the menu.
  static void prepare(ph::Run& r, Integer mode, Integer language,
                      const std::function<void(CalcState&)>& adjust = {}) {
    storeParameters(r.calcState);
    if (adjust) adjust(r.calcState);
    r.calcState.language = language;
    storeColourTable(r.uiState);
    r.uiState.menuChoice = mode;
    storeCoefficients(r.calcState);
  }

  struct Options {
    Integer language = kEnglish;
    std::string file = "data.out";
    bool volumeStage = true;
    // Changes to the parameter set, made before the coefficients are stored.
    std::function<void(CalcState&)> adjust;
  };

  // Runs the surface stage and, unless stopped or told not to, the volume
  // stage; returns the report's bytes.
  std::string calculate(TestPlatform& p, Integer mode) { return calculate(p, mode, Options{}); }
  std::string calculate(TestPlatform& p, Integer mode, const Options& o) {
    ph::Run r(p, dir_);
    prepare(r, mode, o.language, o.adjust);
    points_.clear();
    r.pointReported = [this](const CalcState& s) { points_.push_back(s); };
    r.report.open(dir_ / o.file);
    surface(r);
    if (o.volumeStage && r.uiState.lastKey != kEsc) volume(r);
    r.report.close();
    last_ = r.calcState;
    lastKey_ = r.uiState.lastKey;
    return readFile(o.file);
  }

  std::string readFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
  std::vector<CalcState> points_;
  CalcState last_{};
  Integer lastKey_ = 0;
};

}  // namespace ph
