// The whole run on the test platform: menu screen, the choices, the report
// head and the final screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_ended.h"
#include "records/cp866.h"
#include "support/folder_test.h"
#include "terminal/run_mode.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// Adds nothing to FolderTest, whose folder, file helpers and report reader the tests use. A test
// that needs data.inp writes it before runProgram; one relies on its absence.
class RunTest : public support::FolderTest {};

TEST_F(RunTest, EnglishMenuScreenStandsWhereItBelongs) {
  writeFile("data.inp", "English\n");
  TestPlatform p;
  // Keys are queued before the run starts, because runProgram returns only once it has finished.
  // Esc (27) ends it at the menu, so the menu screen can still be read afterwards.
  p.pressKey(27);
  ph::Run r(p, dir_);
  runProgram(r);
  // Rows and columns count from 1 here, and the third argument is the number of cells, so trailing
  // blanks are compared too.
  EXPECT_EQ(p.textAt(2, 1, 10), "pulseheat ");
  EXPECT_EQ(p.textAt(5, 5, 52), "heating of a semi-infinite body by rectangular pulse");
  EXPECT_EQ(p.textAt(6, 5, 56), std::string(56, '*'));
  EXPECT_EQ(p.textAt(8, 25, 10), "input date");
  EXPECT_EQ(p.textAt(10, 26, 8), " 5.03.96");
  EXPECT_EQ(p.textAt(12, 2, 53), "number of the calculated points            n   =   16");
  EXPECT_EQ(p.textAt(13, 50, 15), "    .33      mm");
  EXPECT_EQ(p.textAt(14, 50, 15), "    1.0      ms");
  EXPECT_EQ(p.textAt(15, 50, 6), " 2000.");
  EXPECT_EQ(p.textAt(21, 50, 10), "   17.    ");
  EXPECT_EQ(p.textAt(22, 2, 60), "relative error                             err =    1.00E-04");
  // The menu panel and its first item, highlighted.
  EXPECT_EQ(p.charAt(7, 46), 201);   // ╔
  // Corners at columns 46 and 63 leave 16 cells between them, the width of the item text read
  // below, and rows 8 to 10 for the items.
  EXPECT_EQ(p.charAt(11, 63), 188);  // ╝
  EXPECT_EQ(p.attrAt(7, 45), 127);
  EXPECT_EQ(p.textAt(8, 47, 16), " 1. Compute     ");
  EXPECT_EQ(p.attrAt(8, 47), 62);
  // The highlighted item has two attributes: column 47 is the blank before the digit, column 48
  // the digit itself. Row 9 shows the same column without the highlight.
  EXPECT_EQ(p.attrAt(8, 48), 60);
  EXPECT_EQ(p.attrAt(9, 48), 112);
  EXPECT_EQ(r.screen.uiState.menuChoice, kEsc);
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}

TEST_F(RunTest, RussianMenuScreenUsesCodePage866) {
  // Leading blanks and a lower-case letter must still select Russian.
  writeFile("data.inp", "  r\n");
  TestPlatform p;
  p.pressKey('3');
  ph::Run r(p, dir_);
  runProgram(r);
  EXPECT_EQ(r.calcState.language, kRussian);
  const std::string row5 = p.rowText(5);
  EXPECT_NE(row5.find("нагревание полубесконечного тела прямоугольным импульсом"),
            std::string::npos)
      << row5;
  EXPECT_NE(p.rowText(9).find(" 2. Трассировка "), std::string::npos);
  // charAt gives the raw code page byte, whereas rowText is compared with UTF-8 text. The cast
  // keeps a byte above 127 from turning negative where char is signed.
  EXPECT_EQ(p.charAt(12, 2), static_cast<std::uint8_t>(toCp866("ч")[0]));
  // No error-bound line in the Russian console echo.
  EXPECT_EQ(p.rowText(22).find("err"), std::string::npos);
  EXPECT_EQ(r.screen.uiState.menuChoice, kExit);
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}

TEST_F(RunTest, ExitAndEscLeaveAnEarlierReportAlone) {
  writeFile("data.inp", "");
  // The braces turn '3' into an int, since a braced list in a range-for needs a single element
  // type.
  for (const int key : {int{'3'}, 27}) {
    writeFile("data.out", "earlier report\r\n");
    TestPlatform p;
    p.pressKey(key);
    ph::Run r(p, dir_);
    runProgram(r);
    EXPECT_EQ(readFile("data.out"), "earlier report\r\n") << key;
  }
}

TEST_F(RunTest, MissingDataInpEndsBeforeTheMenu) {
  TestPlatform p;
  ph::Run r(p, dir_);
  try {
    runProgram(r);
    FAIL() << "the run went on without data.inp";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status(), 1);
    EXPECT_NE(e.message().find("data.inp"), std::string::npos);
  }
  // No key was queued, and none may be asked for: the missing file has to end the run before the
  // menu waits.
  EXPECT_EQ(p.keysRead(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}

TEST_F(RunTest, CtrlCAtTheMenuEndsWithStatusZero) {
  writeFile("data.inp", "");
  TestPlatform p;
  p.pressKey(3);
  ph::Run r(p, dir_);
  try {
    runProgram(r);
    FAIL() << "Ctrl+C did not end the run";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status(), 0);
  }
  // Leaving through the exception must still put the console's attribute back to 7.
  EXPECT_EQ(p.console().attribute(), 7);
  EXPECT_FALSE(fs::exists(dir_ / "data.out"));
}

TEST_F(RunTest, ComputeWritesTheWholeReportAndEndsOnRow24) {
  for (const bool russian : {false, true}) {
    SCOPED_TRACE(russian ? "Russian" : "English");
    // Byte 0x90 is the Cyrillic capital Р in code page 866; an empty line gives English.
    writeFile("data.inp", russian ? "\x90\n" : "\n");
    writeFile("data.out", "a much longer earlier report that must be replaced entirely\r\n");
    TestPlatform p;
    p.pressKey('1');
    ph::Run r(p, dir_);
    runProgram(r);
    EXPECT_EQ(p.keysLeft(), 0u);
    const auto lines = reportLines();
    // An assertion rather than an expectation, because the lines up to index 26 are read below.
    ASSERT_GT(lines.size(), 27u);
    EXPECT_EQ(lines[0], " pulseheat");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[23], "");
    EXPECT_EQ(lines[24], "");
    // Both titles fill 18 characters, the English one padded with blanks, and code page 866 keeps
    // one byte per character.
    EXPECT_EQ(lines[25], toCp866(russian ? "                         результаты расчета"
                                         : "                         outcome           "));
    EXPECT_EQ(lines[26], "");
    EXPECT_EQ(lines[10], russian
                             ? toCp866("  число расчетных точек                      n   =   16")
                             : "  number of the calculated points            n   =   16");
    EXPECT_EQ(lines[22], "  " +
                             toCp866(russian ? "относительная погрешность                  err ="
                                             : "relative error                             err =") +
                             "    1.00E-04");
    // The final screen: bottom-left cell in the screen's own colour, the
    // cursor on row 24 for the prompt, the last bar drawn.
    EXPECT_EQ(p.attrAt(25, 1), 7);
    // The grid's cursor counts from 0, so 23 is row 24 of the calls that count from 1.
    EXPECT_EQ(p.grid().cursorRow(), 23);
    EXPECT_EQ(p.grid().cursorCol(), 0);
    EXPECT_EQ(p.charAt(24, 76), 176);
    EXPECT_EQ(r.calcState.j, 16);
  }
}

TEST_F(RunTest, TraceWritesTheSameReportAsCompute) {
  writeFile("data.inp", "");
  std::string computed;
  {
    TestPlatform p;
    p.pressKey('1');
    ph::Run r(p, dir_);
    runProgram(r);
    computed = readFile("data.out");
  }
  TestPlatform p;
  p.pressKey('2');
  // One Enter for each of the 16 points; a key left over would mean a pause was skipped.
  for (int i = 0; i < 16; ++i) p.pressKey(13);
  ph::Run r(p, dir_);
  runProgram(r);
  EXPECT_EQ(p.keysLeft(), 0u) << "a pause per point: 16";
  EXPECT_EQ(readFile("data.out"), computed);
}

}  // namespace
}  // namespace ph
