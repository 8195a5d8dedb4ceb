// pulseheat: pulsed surface heating of a semi-infinite body, on an 80 x 25
// colour text screen, with the report data.out.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "driver/run_sequence.h"
#include "driver/run_state.h"
#include "platform/run_ended.h"
#include "platform/terminal_platform.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"

namespace {

// An error message stands on a line of its own below the screen, where the
// prompt comes after a normal end, not over whatever the cursor was in.
void endBeforeMessage(ph::Run& run) {
  ph::gotoRowCol(run.screen, 23, 1);
  run.screen.console.endRun();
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
      try {
        ph::runProgram(run, options.theCase, options.language);
      } catch (const ph::Interrupted&) {
        ph::abortRun(run.screen);  // Ctrl+C in a pause ends the run as at a key wait
      }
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
  // A signal that came after the last wait still ends the program by it.
  if (signal == 0 && ph::TerminalPlatform::pendingSignal() != 0) {
    signal = ph::TerminalPlatform::pendingSignal();
    status = 128 + signal;
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (signal != 0) {
    terminal.reset();
    ph::TerminalPlatform::reraiseSignal(signal);
  }
  return status;
}
