/*
 * Writes the echo statements to the console, lets menuSelect take a choice and leaves it in
 * uiState.menuChoice for runProgram. The item's number is itself the run mode, so the order in
 * menuItems must match kCompute, kTrace and kExit. The language picks both the item texts and
 * whether the last echo statement is written.
 */
#include "terminal/menu_screen.h"

#include <array>
#include <string>

#include "records/cp866.h"
#include "report/echo.h"
#include "terminal/fields.h"
#include "terminal/menu.h"
#include "terminal/primitives.h"
#include "terminal/run_mode.h"

namespace ph {
namespace {

std::array<std::string, 3> menuItems(Language language) {
  if (language == kRussian) {
    return {toCp866(" 1. Вычисления  "), toCp866(" 2. Трассировка "), toCp866(" 3. Стоп        ")};
  }
  return {toCp866(" 1. Compute     "), toCp866(" 2. Trace       "), toCp866(" 3. Exit        ")};
}

}  // namespace

void menuScreen(Run& r) {
  Screen& screen = r.screen;
  const std::string date = todayText(screen);
  const bool russian = r.calcState.language == kRussian;

  for (int statement = 1; statement <= 13; ++statement) {
    writeEchoStatement(r.calcState, screen.console, statement, date);
  }
  // The English echo also shows the error bound; the Russian one does not.
  if (!russian) writeEchoStatement(r.calcState, screen.console, 16, date);

  gotoRowCol(screen, 7, 45);
  const auto items = menuItems(r.calcState.language);
  const std::array<Integer, 3> hotKeys = {2, 2, 2};
  Integer mode = kMenuChoose;
  Integer selection = 1;
  screen.uiState.menuChoice =
      menuSelect(screen, mode, kMenuPanel, " ", 3, hotKeys, items, selection);
  // Leaving by Exit or Esc must not reach open(), so the report stays closed and runProgram skips
  // closing it.
  if (screen.uiState.menuChoice == kExit || screen.uiState.menuChoice == kEsc) return;

  r.report.open(r.workDir / r.reportName);
  writeReportHead(r.calcState, r.report, date);
}

}  // namespace ph
