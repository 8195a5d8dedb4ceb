#include "driver/run_sequence.h"

#include <cmath>
#include <numbers>
#include <string>

#include "driver/menu_screen.h"
#include "model/stages.h"
#include "platform/input_file.h"
#include "screen/clock.h"
#include "screen/fields.h"
#include "screen/primitives.h"

namespace ph {
namespace {

constexpr Integer kColourTable[11] = {62, 113, 60, 112, 127, 127, 78, 123, 49, 126, 31};

// Only this many characters of a data.inp line are looked at.
constexpr std::size_t kLineWidth = 64;

bool selectsRussian(std::uint8_t ch) {
  return ch == 'P' || ch == 'p' || ch == 'R' || ch == 'r' || ch == 144 || ch == 224;
}

// Reads data.inp a buffer at a time and hands out its lines cut to their
// first 64 characters, so a huge line costs no memory.
class LineReader {
 public:
  explicit LineReader(InputFile& file) : file_(file) {}

  // False at end of file; a read error ends the run (InputFile::read).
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
    len_ = file_.read(buf_, sizeof buf_);
    pos_ = 0;
    return len_ > 0;
  }

  InputFile& file_;
  char buf_[65536];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace

void storeColourTable(UiState& ui) {
  for (Integer i = 1; i <= 11; ++i) ui.colours(i) = kColourTable[i - 1];
}

void storeParameters(CalcState& s) {
  // Each value is formed in double from its single-precision constants and
  // rounded once, where it is stored.
  s.n = 16;
  s.zlast = static_cast<Real>(static_cast<double>(0.33f) * static_cast<double>(0.001f));
  s.to = static_cast<Real>(static_cast<double>(1.0f) * static_cast<double>(0.001f));
  s.Tmax = 2000.0f;
  s.To = 20.0f;
  s.Tk = 200.0f;
  s.Ti = 100.0f;
  s.G = 7800.0f;
  s.c = 500.0f;
  s.k = 16.7f;
  s.a = static_cast<Real>(static_cast<double>(s.k) /
                          (static_cast<double>(s.G) * static_cast<double>(500.0f)));
  s.q0 = static_cast<Real>(static_cast<double>(s.Tmax) *
                           std::sqrt(static_cast<double>(s.G) * static_cast<double>(8350.0f) *
                                     std::numbers::pi / static_cast<double>(s.to)) /
                           2.0);
  s.err = 1.0e-4f;
}

void storeCoefficients(CalcState& s) {
  s.cp1 = static_cast<Real>(static_cast<double>(0.25f) / static_cast<double>(s.a));
  s.cp2 = static_cast<Real>(static_cast<double>(s.q0) / static_cast<double>(s.k));
  s.cp3 = static_cast<Real>(std::sqrt(static_cast<double>(s.a) / static_cast<double>(s.to)) *
                            static_cast<double>(s.Tmax));
}

Integer chooseLanguage(const std::filesystem::path& dataInp) {
  InputFile file(dataInp, dataInp.filename().string() + " in the working folder");
  Integer language = kEnglish;
  LineReader reader(file);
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
  return language;
}

void runProgram(Run& r) {
  storeColourTable(r.uiState);
  delayMs(r, 0);
  r.calcState.language = kEnglish;
  clearScreen(r);
  r.uiState.savedAttribute = attrAtCursor(r);
  storeParameters(r.calcState);
  r.calcState.language = chooseLanguage(r.workDir / "data.inp");

  menuScreen(r);
  const Integer choice = r.uiState.menuChoice;
  if (choice != kExit && choice != kEsc && r.uiState.lastKey != kEsc) {
    storeCoefficients(r.calcState);
    surface(r);
    if (r.uiState.lastKey != kEsc) volume(r);
  }
  if (r.report.isOpen()) r.report.close();

  putTextAt(r, r.uiState.savedAttribute, 25, 1, " ");
  gotoRowCol(r, 23, 1);
  r.console.endRun();
}

}  // namespace ph
