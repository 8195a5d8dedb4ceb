#include "input/data_inp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "base/input_file.h"

namespace ph {
namespace {

// The column (1-based) of the first character that is neither a blank nor
// NUL; 0 for none.
std::size_t firstNonBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\0') return i + 1;
  }
  return 0;
}

// Only this many characters of a data.inp line are looked at.
constexpr std::size_t kLineWidth = 64;

bool selectsRussian(std::uint8_t ch) {
  return ch == 'P' || ch == 'p' || ch == 'R' || ch == 'r' || ch == 144 || ch == 224;
}

// Whether the text is UTF-8, a sequence cut by the end of the window aside.
bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<std::uint8_t>(s[i]);
    const std::size_t len = c < 0x80          ? 1
                            : (c >> 5) == 6   ? 2
                            : (c >> 4) == 14  ? 3
                            : (c >> 3) == 30  ? 4
                                              : 0;
    if (len == 0) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k == s.size()) return true;
      if ((static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// The UTF-8 Cyrillic Er (D0 A0, D1 80) selects Russian too. In code page 866
// these bytes are a box-drawing character and a letter, "\u2568\u0430" or
// "\u2564\u0410", which the CP866 rule above never took; a line of CP866
// text after them would not be UTF-8, so the whole line must be.
bool selectsRussianUtf8(std::string_view line, std::size_t at) {
  if (at + 1 >= line.size()) return false;
  const auto a = static_cast<std::uint8_t>(line[at]);
  const auto b = static_cast<std::uint8_t>(line[at + 1]);
  return ((a == 0xD0 && b == 0xA0) || (a == 0xD1 && b == 0x80)) && isUtf8(line);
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

Language dataInpLanguage(const std::filesystem::path& dataInp) {
  InputFile file(dataInp, dataInp.filename().string() + " in the working folder");
  Language language = kEnglish;
  LineReader reader(file);
  std::string line;
  while (reader.next(line)) {
    line.resize(kLineWidth, ' ');
    const std::size_t first = firstNonBlank(line);
    if (first == 0) continue;
    const std::size_t at = first - 1;
    if (selectsRussian(static_cast<std::uint8_t>(line[at])) || selectsRussianUtf8(line, at)) {
      language = kRussian;
      break;
    }
  }
  return language;
}

Language runLanguage(std::optional<Language> given, const std::filesystem::path& workDir) {
  if (given) return *given;
  const std::filesystem::path dataInp = workDir / "data.inp";
  // Only a data.inp that is not there (or a link to nothing) leaves the
  // choice to English; one that cannot be looked at (a loop of links, a
  // folder that may not be searched) is the error it is in the terminal run.
  struct stat st {};
  if (::stat(dataInp.c_str(), &st) != 0 && errno == ENOENT) return kEnglish;
  return dataInpLanguage(dataInp);
}

}  // namespace ph
