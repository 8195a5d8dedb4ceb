// Runs the whole program on the in-memory platform with scripted keys and
// prints what a terminal run would cost: the nominal pauses the run asks for
// and the number of cells that change between two screen updates (the
// renderer sends the screen before every pause and every key wait). The
// terminal benchmark holds the real binary's figures against these.
//
//   pulseheat_replay FOLDER KEYS...   (KEYS: decimal key codes, e.g. 49 for '1')
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_ended.h"
#include "terminal/run_sequence.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace {

class CountingPlatform : public ph::TestPlatform {
 public:
  std::uint8_t readKeyByte() override {
    countChanges();
    return TestPlatform::readKeyByte();
  }
  void sleepMs(std::int32_t ms) override {
    if (ms >= 1) countChanges();
    TestPlatform::sleepMs(ms);
  }
  // The state at the end of the run is sent too.
  void countChanges() {
    for (int r = 0; r < ph::Grid::kRows; ++r) {
      for (int c = 0; c < ph::Grid::kCols; ++c) {
        if (!(grid_.at(r, c) == last_.at(r, c))) ++changed_;
      }
    }
    last_ = grid_;
  }
  long changed() const { return changed_; }

 private:
  ph::Grid last_;  // what the terminal shows: blanks in the screen's own colour
  long changed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: pulseheat_replay FOLDER KEYCODE...\n", stderr);
    return 2;
  }
  CountingPlatform p;
  for (int i = 2; i < argc; ++i) p.pressKey(std::atoi(argv[i]));
  int status = 0;
  {
    ph::Run r(p, argv[1]);
    try {
      ph::runProgram(r);
    } catch (const ph::RunEnded& e) {
      status = e.status();
      if (!e.message().empty()) std::fprintf(stderr, "%s\n", e.message().c_str());
    } catch (const ph::KeysExhausted&) {
      std::fputs("pulseheat_replay: the run waits for more keys\n", stderr);
      status = 3;
    }
  }
  p.countChanges();
  std::fputs(p.screenText().c_str(), stdout);
  std::printf("nominal_pause_ms %ld\npauses %ld\nchanged_cells %ld\nstatus %d\n", p.pausedMs(),
              p.pauseCount(), p.changed(), status);
  return status;
}
