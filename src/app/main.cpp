// pulseheat: pulsed surface heating of a semi-infinite body, on an 80 x 25
// colour text screen, with the report data.out.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include "base/exit_status.h"
#include "base/run_ended.h"
#include "input/command_line.h"
#include "outputs/output_file.h"
#include "outputs/run_figures_of.h"
#include "physics/answers.h"
#include "run/batch_run.h"
#include "run/run_outputs.h"
#include "run/solve_run.h"
#include "run/sweep_run.h"
#include "run/window_run.h"
#include "terminal/keyboard.h"
#include "terminal/primitives.h"
#include "terminal/run_record.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/terminal_platform.h"
#include "texts/catalogue.h"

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
      message = ph::texts::fill(ph::texts::message::kInternal, {{"what", e.what()}});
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
    const auto criterion =
        ph::answers::hardeningCriterion(options.theCase, options.hardeningThreshold, options.minTimeAboveMs);
    status = ph::writeRunOutputs(options, ph::runFiguresOf(options.theCase, record.points, language, criterion),
                                 language, std::cout, std::cerr, false);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails a write with EFBIG, which every file's
  // message names ("File too large", status 1), in every mode, instead of
  // killing the program half-way through its outputs.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every option, value and combination is settled before anything runs.
  const ph::CommandLine command = ph::parseCommandLine(argc, argv);
  const ph::Options& options = command.options;
  struct {
    const ph::Options& options;
    int operator()(const ph::PrintAndExit& p) const {
      if (p.status != ph::ExitStatus::kEnd) {
        std::fputs(p.text.c_str(), stderr);
        return ph::exitCode(p.status);
      }
      // The text is the run's whole result (--help, --print-case, ...): lost
      // to a full disk or a closed standard output, the run failed.
      int status = ph::exitCode(ph::ExitStatus::kEnd);
      ph::tryOutput(status, std::cerr, [&] { ph::writeOutput("-", p.text, std::cout); });
      return status;
    }
    int operator()(const ph::TerminalMode&) const { return runOnTerminal(options); }
    int operator()(const ph::BatchMode&) const {
      return ph::runBatch(options, ".", std::cout, std::cerr);
    }
    int operator()(const ph::SolveMode& m) const {
      return ph::runSolve(options, m, ".", std::cout, std::cerr);
    }
    int operator()(const ph::WindowMode& m) const {
      return ph::runWindow(options, m, ".", std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    }
    int operator()(const ph::SweepMode& m) const {
      return ph::runSweep(options, m, ".", std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    }
  } const mode{options};
  return std::visit(mode, command.mode);
}
