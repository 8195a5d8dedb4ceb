#include "driver/run_sequence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/run_mode.h"
#include "driver/menu_screen.h"
#include "model/calculation.h"
#include "model/exact_calculation.h"
#include "platform/run_ended.h"
#include "screen/clock.h"
#include "screen/fields.h"
#include "screen/primitives.h"
#include "views/calculation_run.h"

namespace ph {
namespace {

// Only this many characters of a data.inp line are looked at.
constexpr std::size_t kLineWidth = 64;

bool selectsRussian(std::uint8_t ch) {
  return ch == 'P' || ch == 'p' || ch == 'R' || ch == 'r' || ch == 144 || ch == 224;
}

// Reads data.inp a buffer at a time and hands out its lines cut to their
// first 64 characters, so a huge line costs no memory.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // False at end of file. A read error also ends the file: the position of
  // the next line is unknown after it, and retrying could loop for ever.
  bool next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == len_ && !refill()) return any;
      const char c = buf_[pos_++];
      any = true;
      if (c == '\n') break;
      if (line.size() < kLineWidth + 1) line += c;  // +1 keeps a CR of a short line
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    return true;
  }

 private:
  bool refill() {
    for (;;) {
      const ssize_t got = ::read(fd_, buf_, sizeof buf_);
      if (got > 0) {
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
  }

  int fd_;
  char buf_[65536];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

[[noreturn]] void cannotOpen(const std::filesystem::path& path, int err) {
  throw RunEnded(1, "pulseheat: cannot open " + path.filename().string() +
                        " in the working folder: " + std::strerror(err));
}

}  // namespace

Language chooseLanguage(const std::filesystem::path& dataInp) {
  const int fd = ::open(dataInp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannotOpen(dataInp, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    cannotOpen(dataInp, EISDIR);
  }
  Language language = kEnglish;
  LineReader reader(fd);
  std::string line;
  while (reader.next(line)) {
    line.resize(kLineWidth, ' ');
    const Integer first = firstNonBlank(line);
    if (first == 0) continue;
    if (selectsRussian(static_cast<std::uint8_t>(line[static_cast<std::size_t>(first - 1)]))) {
      language = kRussian;
      break;
    }
  }
  ::close(fd);
  return language;
}

void runProgram(Run& r, const Case& theCase) {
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
  r.calcState.language = chooseLanguage(r.workDir / "data.inp");

  menuScreen(r);
  const Integer choice = screen.uiState.menuChoice;
  if (choice == kCompute || choice == kTrace) {
    if (theCase.builtIn) {
      storeCoefficients(r.calcState);
      runCalculation(screen, r.report, choice, r.calcState);
    } else {
      RunViews views(screen, r.report, choice, r.calcState.language);
      calculateExact(theCase, r.calcState, views);
    }
  }
  if (r.report.isOpen()) r.report.close();

  putTextAt(screen, screen.uiState.savedAttribute, 25, 1, " ");
  gotoRowCol(screen, 23, 1);
  screen.console.endRun();
}

}  // namespace ph
