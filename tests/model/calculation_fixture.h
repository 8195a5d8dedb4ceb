// A whole calculation on the test platform: the built-in parameter set, the
// surface stage, then the volume stage unless stopped, with data.out in a
// folder of its own and every point's state as its report section is done.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  static void prepare(ph::Run& r, Integer mode, Integer language) {
    storeParameters(r.calcState);
    r.calcState.language = language;
    Integer i = 1;
    for (const Integer c : {62, 113, 60, 112, 127, 127, 78, 123, 49, 126, 31}) {
      r.uiState.colours(i++) = c;
    }
    r.uiState.menuChoice = mode;
    storeCoefficients(r.calcState);
  }

  // Runs both stages; returns the report's bytes.
  std::string calculate(TestPlatform& p, Integer mode, Integer language = kEnglish,
                        const std::string& name = "data.out") {
    ph::Run r(p, dir_);
    prepare(r, mode, language);
    points_.clear();
    r.pointReported = [this](const CalcState& s) { points_.push_back(s); };
    r.report.open(dir_ / name);
    surface(r);
    if (r.uiState.lastKey != kEsc) volume(r);
    r.report.close();
    last_ = r.calcState;
    lastKey_ = r.uiState.lastKey;
    return readFile(name);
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
