#include "terminal/run_sequence.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/run_ended.h"
#include "input/data_inp.h"
#include "model/calculation.h"
#include "terminal/calculation_run.h"
#include "terminal/clock.h"
#include "terminal/colours.h"
#include "terminal/fields.h"
#include "terminal/menu_screen.h"
#include "terminal/primitives.h"
#include "terminal/run_mode.h"

namespace ph {

void runProgram(Run& r, const Case& theCase, std::optional<Language> language) {
  Screen& screen = r.screen;
  storeColourTable(screen.uiState);
  delayMs(screen, 0);
  r.calcState.language = kEnglish;
  clearScreen(screen);
  screen.uiState.savedAttribute = attrAtCursor(screen);
  if (theCase.builtIn) {
    storeParameters(r.calcState);
  } else {
    r.calcState = calculationOf(theCase, kEnglish);
  }
  if (!language) {
    // A first start in a folder without data.inp: what to do about it, not
    // only the system's reason. Any other failure to read it says its own.
    const std::filesystem::path dataInp = r.workDir / "data.inp";
    std::error_code ec;
    if (std::filesystem::symlink_status(dataInp, ec).type() == std::filesystem::file_type::not_found) {
      std::filesystem::path folder = std::filesystem::absolute(r.workDir, ec).lexically_normal();
      if (!folder.has_filename()) folder = folder.parent_path();
      throw RunEnded(ExitStatus::kFile, "pulseheat: cannot open data.inp in the working folder " +
                            (ec ? r.workDir : folder).string() +
                            ": No such file or directory; start pulseheat in the folder that holds it, or "
                            "give --lang en|ru to run without it (and --case FILE for a case of your own)");
    }
  }
  r.calcState.language = language ? *language : dataInpLanguage(r.workDir / "data.inp");

  menuScreen(r);
  const Integer choice = screen.uiState.menuChoice;
  if (choice == kCompute || choice == kTrace) {
    // The built-in case stores its coefficients as its calculation starts;
    // an entered case's state has them from the case.
    if (theCase.builtIn) storeCoefficients(r.calcState);
    RunViews views(screen, r.report, choice, r.calcState.language, r.watcher);
    calculateCase(theCase, r.calcState, views);
  }
  if (r.report.isOpen()) r.report.close();

  putTextAt(screen, screen.uiState.savedAttribute, 25, 1, " ");
  gotoRowCol(screen, 23, 1);
  screen.console.endRun();
}

}  // namespace ph
