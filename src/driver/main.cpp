// pulseheat: pulsed surface heating of a semi-infinite body, on an 80 x 25
// colour text screen, with the report data.out.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "driver/solve_run.h"
#include "driver/window_run.h"
#include "platform/run_ended.h"
#include "platform/terminal_platform.h"
#include "screen/primitives.h"

namespace {

// An error message stands on a line of its own below the screen, where the
// prompt comes after a normal end, not over whatever the cursor was in.
void endBeforeMessage(ph::Run& run) {
  ph::gotoRowCol(run.screen, 23, 1);
  run.screen.console.endRun();
}

// The runs without a terminal: the language from --lang, else from data.inp
// when there is one, else English.
int runWithoutTerminal(const ph::Options& options) {
  try {
    ph::Language language = ph::kEnglish;
    if (options.language) {
      language = *options.language;
    } else if (std::filesystem::exists("data.inp")) {
      language = ph::chooseLanguage("data.inp");
    }
    if (options.solve) return ph::runSolve(options, language, std::cout, std::cerr);
    return ph::runWindow(options, language, std::cout, std::cerr);
  } catch (const ph::RunEnded& e) {
    std::cout.flush();
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  } catch (const std::exception& e) {
    std::cout.flush();
    std::fprintf(stderr, "pulseheat: internal error: %s\n", e.what());
    return 70;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Every option and value is settled before the terminal is taken.
  const ph::CommandLine command = ph::parseCommandLine(argc, argv);
  if (command.exitStatus) {
    std::fputs(command.text.c_str(), *command.exitStatus == 0 ? stdout : stderr);
    return *command.exitStatus;
  }
  const ph::Options& options = command.options;
  if (options.solve || options.windowPulse) return runWithoutTerminal(options);

  std::unique_ptr<ph::TerminalPlatform> terminal;
  try {
    terminal = ph::TerminalPlatform::open();
  } catch (const ph::RunEnded& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }

  int status = 0;
  int signal = 0;
  std::string message;
  {
    ph::Run run(*terminal);
    try {
      ph::runProgram(run, options.language);
    } catch (const ph::RunEnded& e) {
      status = e.status();
      signal = e.signal();
      message = e.message();
      if (!message.empty()) endBeforeMessage(run);
    } catch (const std::exception& e) {
      status = 70;
      message = std::string("pulseheat: internal error: ") + e.what();
      endBeforeMessage(run);
    }
  }
  terminal->restore();
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (signal != 0) {
    terminal.reset();
    ph::TerminalPlatform::reraiseSignal(signal);
  }
  return status;
}
