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

#include "model/calculation.h"
#include "model/stages.h"
#include "terminal/calculation_run.h"
#include "terminal/colours.h"
#include "terminal/run_mode.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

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

  // The state the run sequence hands the calculation after the menu: the
  // built-in case, changed by `adjust` before the coefficients are stored.
  static CalcState prepared(Language language, const std::function<void(CalcState&)>& adjust = {}) {
    CalcState s = builtInCalculation(language);
    if (adjust) {
      adjust(s);
      storeCoefficients(s);
    }
    return s;
  }

  struct Options {
    Language language = kEnglish;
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
    storeColourTable(r.screen.uiState);
    r.screen.uiState.menuChoice = mode;
    r.calcState = prepared(o.language, o.adjust);
    PointLog log;
    r.report.open(dir_ / o.file);
    if (o.volumeStage) {
      runCalculation(r.screen, r.report, mode, r.calcState, &log);
    } else {
      RunViews views(r.screen, r.report, mode, r.calcState.language, &log);
      surface(r.calcState, views);
    }
    r.report.close();
    points_ = std::move(log.points);
    last_ = r.calcState;
    lastKey_ = r.screen.uiState.lastKey;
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
