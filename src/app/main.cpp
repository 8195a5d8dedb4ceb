// pulseheat: pulsed surface heating of a semi-infinite body, on an 80 x 25
// colour text screen, with the report data.out.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/batch_run.h"
#include "app/run_outputs.h"
#include "app/solve_run.h"
#include "app/window_run.h"
#include "base/run_ended.h"
#include "outputs/output_file.h"
#include "input/command_line.h"
#include "terminal/keyboard.h"
#include "terminal/primitives.h"
#include "terminal/run_record.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/terminal_platform.h"

namespace {

// An error message stands on a line of its own below the screen, where the
// prompt comes after a normal end, not over whatever the cursor was in.
void endBeforeMessage(ph::Run& run) {
  ph::gotoRowCol(run.screen, 23, 1);
  run.screen.console.endRun();
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails a write with EFBIG, which every file's
  // message names ("File too large", status 1), in every mode, instead of
  // killing the program half-way through its outputs.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every option and value is settled before the terminal is taken.
  const ph::CommandLine command = ph::parseCommandLine(argc, argv);
  if (command.exitStatus) {
    if (*command.exitStatus != 0) {
      std::fputs(command.text.c_str(), stderr);
      return *command.exitStatus;
    }
    // The text is the run's whole result (--help, --print-case, ...): lost
    // to a full disk or a closed standard output, the run failed.
    int status = 0;
    ph::tryOutput(status, std::cerr, [&] { ph::writeOutput("-", command.text, std::cout); });
    return status;
  }
  const ph::Options& options = command.options;
  if (options.solve) return ph::runSolve(options, ".", std::cout, std::cerr);
  if (options.windowPulse) return ph::runWindow(options, ".", std::cout, std::cerr);
  if (options.batch) return ph::runBatch(options, ".", std::cout, std::cerr);
  if (const auto conflict = ph::outputsConflict(options)) {
    std::fprintf(stderr, "%s\n", conflict->c_str());
    return 64;
  }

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
  ph::RunRecord record;
  ph::Language language = ph::kEnglish;
  {
    ph::Run run(*terminal);
    if (options.reportFile) run.reportName = *options.reportFile;
    run.watcher = &record;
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
    language = run.calcState.language;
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
  // The outputs of a calculation that ran to its end, below the screen.
  if (status == 0 && record.completed) {
    status = ph::writeRunOutputs(options, record.points, language, std::cout, std::cerr, false);
  }
  return status;
}
