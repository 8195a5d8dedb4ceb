// pulseheat: pulsed surface heating of a semi-infinite body, on an 80 x 25
// colour text screen, with the report data.out.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include "base/exit_status.h"
#include "base/run_ended.h"
#include "input/command_line.h"
#include "outputs/run_figures_of.h"
#include "run/batch_run.h"
#include "run/run_outputs.h"
#include "run/solve_run.h"
#include "run/window_run.h"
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

// The interactive program: the terminal taken, the run, the terminal given
// back, then the outputs of a calculation that ran to its end.
int runOnTerminal(const ph::Options& options) {
  std::unique_ptr<ph::TerminalPlatform> terminal;
  try {
    terminal = ph::TerminalPlatform::open();
  } catch (const ph::RunEnded& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }

  int status = ph::exitCode(ph::ExitStatus::kEnd);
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
      status = ph::exitCode(ph::ExitStatus::kInternal);
      message = std::string("pulseheat: internal error: ") + e.what();
      endBeforeMessage(run);
    }
    language = run.calcState.language;
  }
  terminal->restore();
  // A signal that came after the last wait still ends the program by it.
  if (signal == 0 && ph::TerminalPlatform::pendingSignal() != 0) {
    signal = ph::TerminalPlatform::pendingSignal();
    status = ph::signalExitCode(signal);
  }
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (signal != 0) {
    terminal.reset();
    ph::TerminalPlatform::reraiseSignal(signal);
  }
  // The outputs of a calculation that ran to its end, below the screen.
  if (status == 0 && record.completed && ph::outputsAsked(options)) {
    status = ph::writeRunOutputs(options, ph::runFiguresOf(options.theCase, record.points, language),
                                 language, std::cout, std::cerr, false);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Every option, value and combination is settled before anything runs.
  const ph::CommandLine command = ph::parseCommandLine(argc, argv);
  const ph::Options& options = command.options;
  struct {
    const ph::Options& options;
    int operator()(const ph::PrintAndExit& p) const {
      std::fputs(p.text.c_str(), p.status == ph::ExitStatus::kEnd ? stdout : stderr);
      return ph::exitCode(p.status);
    }
    int operator()(const ph::TerminalMode&) const { return runOnTerminal(options); }
    int operator()(const ph::BatchMode&) const {
      return ph::runBatch(options, ".", std::cout, std::cerr);
    }
    int operator()(const ph::SolveMode& m) const {
      return ph::runSolve(options, m, ".", std::cout, std::cerr);
    }
    int operator()(const ph::WindowMode& m) const {
      return ph::runWindow(options, m, ".", std::cout, std::cerr);
    }
  } const mode{options};
  return std::visit(mode, command.mode);
}
