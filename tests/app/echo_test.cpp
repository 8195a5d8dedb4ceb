// The head of data.out: the title and the input-data echo of the built-in
// parameter set, in both languages, against lines assembled here by hand.
#include "report/echo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/cp866.h"
#include "terminal/run_state.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view kDate = "05.03.96";

// Keeps the echo's records in memory as bare text, so a test can compare whole lines without a
// file. The second argument is dropped, so no test using this class checks it; line ends are
// covered by HeadOfTheReportFile.
class Collect : public RecordDestination {
 public:
  // The view is copied into a string of its own, because the text behind it need not outlive the
  // call.
  void putRecord(std::string_view record, bool) override { records.emplace_back(record); }
  Lines records;
};

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}
std::string cp(std::string_view utf8) {
  return toCp866(utf8);
}

// An echo label: the description, blanks to column 43 of the label, then the
// five-character name field ending in "=" (48 characters in all).
std::string label(std::string_view description, std::string_view name) {
  // Converted before measuring: code page 866 has one byte per character, so size() counts
  // columns, while in UTF-8 each Cyrillic letter would count twice.
  const std::string bytes = cp(description);
  // 2 + 43 + 5 = 50 columns, so the value starts at column 51. A description may take at most 43
  // bytes; a longer one would wrap the unsigned difference to a huge count and the string
  // constructor would throw. The longest here, the Russian text for Tk, has 42.
  return blanks(2) + bytes + blanks(43 - bytes.size()) + std::string(name);
}

// The built-in set as the run stores it, each value in single precision.
void builtInSet(CalcState& s) {
  s.n = 16;
  s.zlast = 3.3000004E-4f;
  s.to = 1.0E-3f;
  s.Tmax = 2000.0f;
  s.To = 20.0f;
  s.Tk = 200.0f;
  s.Ti = 100.0f;
  s.G = 7800.0f;
  s.c = 500.0f;
  s.k = 16.7f;
  // a is k/(G·c) = 16.7/(7800·500) = 4.282E-6, given as a literal like q0: changing k, G or c
  // above does not carry over to either.
  s.a = 4.2820516E-6f;
  s.q0 = 4.5234048E+8f;
  s.err = 1.0E-4f;
}

// The platform is declared before the run because the run is constructed on it and must be
// destroyed first.
class EchoTest : public ::testing::Test {
 protected:
  // Writes the whole head in one language and returns its records. Language and values are set
  // anew on each call, so a test can ask for both languages in turn.
  Lines head(Language language) {
    run_.calcState.language = language;
    builtInSet(run_.calcState);
    Collect file;
    // Statements count from 1 and are not lines: these 17 give 27 records, since one statement may
    // write several.
    for (int number = 1; number <= 17; ++number) {
      writeEchoStatement(run_.calcState, file, number, kDate);
    }
    return file.records;
  }
  TestPlatform platform_;
  ph::Run run_{platform_};
};

TEST_F(EchoTest, EnglishHead) {
  // Fields start at column 51; the unit texts at column 64.
  const Lines expected = {
      " pulseheat",
      "",
      "",
      blanks(5) + "heating of a semi-infinite body by rectangular pulse",
      blanks(5) + std::string(56, '*'),
      "",
      blanks(25) + "input date",
      "",
      blanks(26) + std::string(kDate),
      "",
      label("number of the calculated points", "n   =") + "   16",
      label("coordinate of the last calculated point", "z   =") + "    .33    " + "  mm",
      label("duration of the pulse", "to  =") + "    1.0    " + "  ms",
      label("max temperature of the surface", "Tmax=") + " 2000." + blanks(7) + "oC",
      label("environment temperature", "To  =") + "   20." + blanks(7) + "oC",
      label("initial and final calculated temperatures", "Tk  =") + "  200." + blanks(7) + "oC",
      label("temperature intervals", "Ti  =") + "  100." + blanks(7) + "oC",
      label("density", "G   =") + " 7800." + blanks(7) + "kg/m**3",
      label("specific heat capacity", "c   =") + "  500." + blanks(7) + "J/(kg*K)",
      label("thermal conductivity", "k   =") + "   17.    " + blanks(3) + "J/(m*K)",
      label("thermal diffusivity", "a   =") + "    .43E-05" + blanks(2) + "m**2/c",
      label("power density at the surface", "q   =") + "    4.52E+04" + blanks(1) + "W/cm**2",
      label("relative error", "err =") + "    1.00E-04",
      "",
      "",
      blanks(25) + "outcome           ",
      "",
  };
  // Whole strings are compared, so trailing blanks and empty records count too.
  EXPECT_EQ(head(kEnglish), expected);
}

// The languages differ in number formats as well as words: a conductivity of 16.7 prints as 17. in
// English but 16.7 here, and the power density as 4.52E+04 there but .45E+05 here. Neither list
// can be derived from the other by translating labels.
TEST_F(EchoTest, RussianHead) {
  // The "c" of "мc" and "м**2/c", the "m" of "кг/m**3" and "Вт/(m*K)" and the
  // "K" of "Дж/(кг*K)" are Latin; "Вт/см**2" is Cyrillic throughout.
  const Lines expected = {
      " pulseheat",
      "",
      "",
      blanks(5) + cp("нагревание полубесконечного тела прямоугольным импульсом"),
      blanks(5) + std::string(56, '*'),
      "",
      blanks(25) + cp("исходные данные"),
      "",
      blanks(28) + std::string(kDate),
      "",
      label("число расчетных точек", "n   =") + "   16",
      label("координата последней расчетной точки", "z   =") + "    .33    " + cp("  мм"),
      label("длительность импульса", "to  =") + "    1.0    " + cp("  мc"),
      label("максимальная температура на поверхности", "Tmax=") + " 2000." + blanks(7) + "oC",
      label("температура среды", "To  =") + "   20." + blanks(7) + "oC",
      label("начальная и конечная расчетные температуры", "Tk  =") + "  200." + blanks(7) + "oC",
      label("температурные интервалы", "Ti  =") + "  100." + blanks(7) + "oC",
      label("плотность", "G   =") + " 7800." + blanks(7) + cp("кг/m**3"),
      label("удельная теплоемкость", "c   =") + "  500." + blanks(7) + cp("Дж/(кг*K)"),
      label("коэффициент теплопроводности", "k   =") + "   16.7    " + blanks(2) + cp("Вт/(m*K)"),
      label("коэффициент температуропроводности", "a   =") + "    .43E-05" + blanks(2) +
          cp("м**2/c"),
      label("плотность потока энергии на поверхности", "q0  =") + "    .45E+05" + blanks(2) +
          cp("Вт/см**2"),
      label("относительная погрешность", "err =") + "    1.00E-04",
      "",
      "",
      blanks(25) + cp("результаты расчета"),
      "",
  };
  EXPECT_EQ(head(kRussian), expected);
}

// The expected bytes are spelled out instead of passing through cp(), so an error in the
// conversion cannot hide by appearing on both sides of the comparison.
TEST_F(EchoTest, UnitTextsAreTheirOwnBytes) {
  const Lines ru = head(kRussian);
  ASSERT_EQ(ru.size(), 27u);
  // Code page 866: м 0xAC, Cyrillic с 0xE1, к 0xAA, г 0xA3, В 0x82, т 0xE2.
  EXPECT_EQ(ru[11].substr(63), "\xAC\xAC");
  // The "c" stands in a separate string because it is a hex digit: written straight after \xAC it
  // would be read as part of the escape.
  EXPECT_EQ(ru[12].substr(63), "\xAC" + std::string("c"));
  EXPECT_EQ(ru[17].substr(63), "\xAA\xA3/m**3");
  EXPECT_EQ(ru[21].substr(63), "\x82\xE2/\xE1\xAC**2");
  const Lines en = head(kEnglish);
  ASSERT_EQ(en.size(), 27u);
  EXPECT_EQ(en[11].substr(63), "mm");
}

TEST_F(EchoTest, HeadOfTheReportFile) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("pulseheat_echo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  builtInSet(run_.calcState);
  run_.calcState.language = kEnglish;
  run_.report.open(folder / "data.out");
  for (int number = 1; number <= 17; ++number) {
    writeEchoStatement(run_.calcState, run_.report, number, kDate);
  }
  // Closed before reading, so that what was written is in the file.
  run_.report.close();
  std::ifstream in(folder / "data.out", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Removed ahead of the checks, since a failing ASSERT returns at once and would leave the folder
  // behind.
  std::filesystem::remove_all(folder);

  Lines lines;
  std::size_t from = 0;
  // Only text ended by CR LF becomes a line: "a\r\n\r\n" gives "a" and an empty line and leaves
  // from at 5, its size. An unfinished tail would leave from short of the size, which the next
  // check reports.
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(bytes.substr(from, end - from));
  }
  EXPECT_EQ(from, bytes.size()) << "bytes after the last CR LF";
  ASSERT_EQ(lines.size(), 27u);
  // Line 1 the title with a blank in column 1, lines 2 and 3 empty, line 9
  // the date, lines 11 to 23 the values, line 26 the results heading.
  EXPECT_EQ(lines[0], " pulseheat");
  for (const int empty : {2, 3, 6, 8, 10, 24, 25, 27}) {
    EXPECT_EQ(lines[static_cast<std::size_t>(empty - 1)], "") << "line " << empty;
  }
  EXPECT_EQ(lines[8], blanks(26) + std::string(kDate));
  for (int line = 11; line <= 23; ++line) {
    EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)].substr(0, 2), "  ") << "line " << line;
    // Index 49 is column 50, the last of the label, just before the value field.
    EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)][49], '=') << "line " << line;
  }
  EXPECT_EQ(lines[25], blanks(25) + "outcome           ");
}

// Two values are moved off the built-in set, so an echo with fixed texts would fail. 1.25E-3 m is
// 1.25 mm and prints as 1.3, to two digits like the .33 of the built-in set.
TEST_F(EchoTest, ValuesComeFromTheRunState) {
  run_.calcState.language = kEnglish;
  builtInSet(run_.calcState);
  run_.calcState.n = 7;
  run_.calcState.zlast = 1.25E-3f;
  Collect out;
  writeEchoStatement(run_.calcState, out, 4, kDate);
  writeEchoStatement(run_.calcState, out, 5, kDate);
  ASSERT_EQ(out.records.size(), 3u);
  EXPECT_EQ(out.records[1].substr(50), "    7");
  EXPECT_EQ(out.records[2].substr(50), "    1.3      mm");
}

// 0 and 18 lie just outside the range 1 to 17. The exception must come before any output, hence
// the check that no record was put.
TEST_F(EchoTest, ThereAreSeventeenStatements) {
  Collect out;
  EXPECT_THROW(writeEchoStatement(run_.calcState, out, 0, kDate), std::out_of_range);
  EXPECT_THROW(writeEchoStatement(run_.calcState, out, 18, kDate), std::out_of_range);
  EXPECT_TRUE(out.records.empty());
}

}  // namespace
}  // namespace ph
