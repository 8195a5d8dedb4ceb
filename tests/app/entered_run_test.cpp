// An entered case through the whole run on the test platform: the menu's
// echo and the head of data.out show the case in force, and Compute and
// Trace run it to the end for few and many points and for hundreds of
// table rows, writing the same report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "physics/case.h"
#include "records/cp866.h"
#include "support/cases.h"
#include "support/folder_test.h"
#include "terminal/run_mode.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

class EnteredRunTest : public support::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    writeFile("data.inp", "English\n");
  }
};

// A carbon steel, a 5 ms pulse to 1300 °C from 20 °C, the ladder 300, 400,
// ..., 1.5 mm deep in 10 points.
Case steel() {
  Case c = support::c45Pulse();
  c.firstLevel = 300;
  c.levelStep = 100;
  c.depthMm = 1.5;
  c.points = 10;
  c.error = 1e-5;
  return c;
}

TEST_F(EnteredRunTest, TheEchoAndTheReportHeadShowTheCaseInForce) {
  {
    TestPlatform p;
    p.pressKey(27);
    ph::Run r(p, dir_);
    runProgram(r, steel());
    EXPECT_EQ(p.textAt(12, 2, 53), "number of the calculated points            n   =   10");
    EXPECT_EQ(p.textAt(13, 50, 15), "    1.5      mm");
    EXPECT_EQ(p.textAt(14, 50, 15), "    5.0      ms");
    EXPECT_EQ(p.textAt(15, 50, 6), " 1300.");
    EXPECT_EQ(p.textAt(17, 50, 6), "  300.");
    EXPECT_EQ(p.textAt(19, 50, 6), " 7850.");
    EXPECT_EQ(p.textAt(20, 50, 6), "  480.");
    EXPECT_EQ(p.textAt(21, 2, 60), "thermal conductivity                       k   =   50.      ");
    EXPECT_EQ(p.textAt(22, 2, 60), "relative error                             err =    1.00E-05");
    EXPECT_FALSE(fs::exists(dir_ / "data.out"));
  }
  TestPlatform p;
  p.pressKey('1');
  ph::Run r(p, dir_);
  runProgram(r, steel());
  const auto lines = reportLines();
  ASSERT_GT(lines.size(), 33u);
  const std::vector<std::string> head = {
      "  number of the calculated points            n   =   10",
      "  coordinate of the last calculated point    z   =    1.5      mm",
      "  duration of the pulse                      to  =    5.0      ms",
      "  max temperature of the surface             Tmax= 1300.       oC",
      "  environment temperature                    To  =   20.       oC",
      "  initial and final calculated temperatures  Tk  =  300.       oC",
      "  temperature intervals                      Ti  =  100.       oC",
      "  density                                    G   = 7850.       kg/m**3",
      "  specific heat capacity                     c   =  480.       J/(kg*K)",
      "  thermal conductivity                       k   =   50.       J/(m*K)",
      "  thermal diffusivity                        a   =    .13E-04  m**2/c",
      // 1280 K·49.8·sqrt(pi/(1.3217e-5·0.005))/2 = 2.197e8 W/m²
      "  power density at the surface               q   =    2.20E+04 W/cm**2",
      "  relative error                             err =    1.00E-05",
  };
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[10 + i], head[i]) << "line " << 10 + i;
  // The surface reaches the case's maximum at the end of the pulse.
  EXPECT_EQ(lines[31], "   max temperature at the surface      1300.   when  t=   5.00     ms");
  EXPECT_EQ(lines[32], "   power density                           .220E+05W/cm**2");
}

TEST_F(EnteredRunTest, TheRussianHeadPrintsTheConductivityToThreeDigits) {
  writeFile("data.inp", "r\n");
  TestPlatform p;
  p.pressKey('1');
  ph::Run r(p, dir_);
  runProgram(r, steel());
  const auto lines = reportLines();
  ASSERT_GT(lines.size(), 20u);
  EXPECT_NE(lines[19].find("   49.8    "), std::string::npos) << lines[19];
}

struct RunCase {
  const char* name;
  Case theCase;
  Integer points;  // computed
  Integer surfaceRows;
};

Case withPoints(Case c, int points, double depthMm) {
  c.points = points;
  c.depthMm = depthMm;
  return c;
}

// Compute, then Trace with a key at every pause: the same report, every
// point computed, no key left over.
TEST_F(EnteredRunTest, ComputeAndTraceRunEveryPointAndWriteTheSameReport) {
  const RunCase cases[] = {
      {"three points", withPoints(steel(), 3, 0.2), 3, 21},
      {"sixteen points", withPoints(steel(), 16, 0.5), 16, 21},
      {"991 rows", support::rows991(), 5, 991},
  };
  for (const RunCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    std::string computed;
    {
      TestPlatform p;
      p.pressKey('1');
      ph::Run r(p, dir_);
      runProgram(r, rc.theCase);
      EXPECT_EQ(r.calcState.j, rc.points);
      EXPECT_EQ(p.keysLeft(), 0u);
      computed = readFile("data.out");
    }
    const auto lines = reportLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(".     z=") != std::string::npos; }),
              rc.points);
    const std::string lastRow = rc.surfaceRows >= 1000 ? "" : " " + std::string(rc.surfaceRows < 100 ? "  " : " ") +
                                                                  std::to_string(rc.surfaceRows) + " ";
    EXPECT_NE(computed.find("\r\n" + lastRow), std::string::npos) << "row " << rc.surfaceRows;
    TestPlatform p;
    p.pressKey('2');
    for (Integer i = 0; i < rc.points; ++i) p.pressKey(13);
    ph::Run r(p, dir_);
    runProgram(r, rc.theCase);
    EXPECT_EQ(p.keysLeft(), 0u) << "a pause per point";
    EXPECT_EQ(r.calcState.j, rc.points);
    EXPECT_EQ(readFile("data.out"), computed);
  }
}

// Esc at the second trace pause ends the calculation after the surface.
TEST_F(EnteredRunTest, EscAtATracePauseKeepsTheSectionsBefore) {
  TestPlatform p;
  p.pressKey('2');
  p.pressKey(13);
  p.pressKey(27);
  ph::Run r(p, dir_);
  runProgram(r, steel());
  EXPECT_EQ(p.keysLeft(), 0u);
  const std::string report = readFile("data.out");
  EXPECT_NE(report.find("1.     z=0 mm"), std::string::npos);
  EXPECT_EQ(report.find("2.     z="), std::string::npos);
}

}  // namespace
}  // namespace ph
