// Choosing the language from data.inp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/run_ended.h"
#include "input/data_inp.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// Writes byte strings to data.inp in the test's own folder and compares the language
// dataInpLanguage returns with the expected one. A table goes through encodings, blanks, line ends
// and the 64-column limit, then two files with huge lines follow. The failure test calls
// dataInpLanguage directly, because there the path holds no file or a directory.
class LanguageTest : public support::FolderTest {
 protected:
  Language chooseFrom(const std::string& bytes) { return dataInpLanguage(writeFile("data.inp", bytes)); }
};

TEST_F(LanguageTest, FirstNonBlankCharacterOfALineDecides) {
  const std::string blanks64(64, ' ');
  const struct {
    const char* what;
    // A std::string keeps NUL bytes, but only when built with a length: "\0\0 r\n" passes 5, as a
    // plain literal would end at its first NUL.
    std::string file;
    // Columns count bytes: after 63 blanks, \xd0 is column 64 and \xa0 column 65, so half a letter
    // is seen and English stays. With \xd0\xa0 and 61 x, the cut falls inside the later letter and
    // Russian stands.
    Language language;
  } cases[] = {
      {"empty file", "", kEnglish},
      {"blank lines only", "   \n\n \t\n", kEnglish},
      {"capital P", "P\n", kRussian},
      {"small p", "p", kRussian},
      {"capital R", "R\n", kRussian},
      {"blanks then small r", "      r\n", kRussian},
      {"NUL bytes are skipped like blanks", std::string("\0\0 r\n", 5), kRussian},
      {"another letter first", "xr\n", kEnglish},
      {"CP866 capital Er", "\x90\n", kRussian},
      {"CP866 small er", "\xe0\n", kRussian},
      {"another Cyrillic letter", "\x80\xe0\n", kEnglish},
      {"UTF-8 capital Er", "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9\n", kRussian},
      {"UTF-8 small er after blanks", "  \xd1\x80\n", kRussian},
      {"UTF-8 Er cut by column 64 is not seen", std::string(63, ' ') + "\xd0\xa0\n", kEnglish},
      {"UTF-8 line cut inside a later letter", "\xd0\xa0" + std::string(61, 'x') + "\xd1\x83\n", kRussian},
      {"another UTF-8 Cyrillic letter", "\xd0\x90\n", kEnglish},
      {"CP866 box and small a, then CP866 text", "\xd0\xa0\xe1\xe1\xaa\xa8\xa9\n", kEnglish},
      {"CP866 box and capital A, then CP866 text", "\xd1\x80\xa1\xa2\n", kEnglish},
      {"a broken UTF-8 sequence later in the line", "\xd0\xa0\xd0\n", kEnglish},
      {"a later line decides", "english\n\n  R\n", kRussian},
      {"CR LF lines", "x\r\n r\r\n", kRussian},
      {"last line without a newline", "x\nr", kRussian},
      {"beyond column 64 is not seen", blanks64 + "r\n", kEnglish},
      {"column 64 is seen", std::string(63, ' ') + "r\n", kRussian},
      {"a tab is not a blank", "\tr\n", kEnglish},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseFrom(c.file), c.language) << c.what;
  }
}

TEST_F(LanguageTest, ReadingStopsAtTheFirstLineThatSelects) {
  // A line that selects Russian, then a huge line: nothing after the first
  // line is needed, and a long line costs no memory.
  std::string file = "r\n" + std::string(10'000'000, 'x') + "\n";
  EXPECT_EQ(chooseFrom(file), kRussian);
  // The first 64 columns are blank and select nothing, so the second line must still be reached.
  EXPECT_EQ(chooseFrom(std::string(10'000'000, ' ') + "\nr\n"), kRussian);
}

TEST_F(LanguageTest, MissingOrUnreadableFileEndsTheRunNamingIt) {
  for (const bool directory : {false, true}) {
    fs::remove_all(dir_ / "data.inp");
    // A directory exists under the right name but can't be read as a file, so finding the path is
    // not enough.
    if (directory) fs::create_directory(dir_ / "data.inp");
    try {
      dataInpLanguage(dir_ / "data.inp");
      FAIL() << "no error for " << (directory ? "a directory" : "a missing file");
    } catch (const RunEnded& e) {
      EXPECT_NE(e.status(), 0);
      EXPECT_NE(e.message().find("data.inp"), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace ph
