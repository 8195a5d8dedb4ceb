// The section writeF appends for one point, checked line by line against
// lines assembled here field by field from the report's layouts.
#include "report/write_f.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/console_stream.h"
#include "records/cp866.h"
#include "report/report_file.h"
#include "support/files.h"
#include "support/folder_test.h"
#include "terminal/test_platform.h"

namespace ph {
namespace {

using Lines = std::vector<std::string>;

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}
// The report's bytes of a UTF-8 text.
std::string cp(std::string_view utf8) {
  return toCp866(utf8);
}
// A screen row as rowText shows it: text from column col, blanks to 80.
std::string screenRow(std::size_t col, const std::string& text) {
  // Counts letters, not bytes: a UTF-8 continuation byte (10xxxxxx) is skipped, so "мм", four
  // bytes long, takes two columns. Counting bytes would leave a Russian row short of its trailing
  // blanks.
  std::size_t glyphs = col - 1;
  for (const char ch : text) glyphs += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  // The subtraction is unsigned, so the text must end by column 80; a longer one would wrap round
  // to a huge blank count.
  return blanks(col - 1) + text + blanks(80 - glyphs);
}


// The lines of a report; every line must end with CR LF and hold no other
// CR or LF.
Lines splitLines(const std::string& bytes) {
  Lines lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", from);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    // The break below then stops the loop, and the lines found so far are returned.
    EXPECT_NE(end, std::string::npos) << "last line without CR LF";
    if (end == std::string::npos) break;
    std::string line = bytes.substr(from, end - from);
    // The search above stops only at a CR LF pair, so a lone CR or LF would still be inside the
    // line here.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    lines.push_back(std::move(line));
    from = end + 2;
  }
  return lines;
}

// A surface point whose table is its peak alone.
void surfacePoint(CalcState& s) {
  // With one row, the rising and the falling crossing are the same entry, so the expected time
  // above 2000 is zero. The flux 4.5234048E+8 is expected as .452E+05, that is, divided by 10000
  // for W/cm**2.
  s.j = 1;
  s.zj = 0;
  s.Tmax = 2000.0f;
  s.q0 = 4.5234048E+8f;
  s.t3 = 1.0f;
  s.i0 = 1;
  s.nrow = 1;
  s.t(1) = 1.0f;
  s.T(1) = 2000.0f;
  s.v(1) = 0.0f;
  s.g(1) = -2.7086256E+7f;
}

// A depth point with one level below its peak: 200 crossed at 0.5 and 2.5 ms.
void depthPoint(CalcState& s, Integer j, Real zj) {
  // The scalar values differ from one another, so a number printed in the wrong line or field
  // makes the comparison fail. They are also independent of the table: the expected maximum is
  // 1500 although the table reaches only 300.
  s.j = j;
  s.zj = zj;
  s.u3 = 1500.0f;
  s.t3 = 1.5f;
  s.v2 = 3.5E+6f;
  s.u2 = 800.0f;
  s.t2 = 0.5f;
  s.v4 = -1.2E+6f;
  s.u4 = 1200.0f;
  s.t4 = 2.25f;
  s.g5 = -2.0E+7f;
  s.u5 = 1000.0f;
  s.t5 = 0.75f;
  s.i0 = 2;
  s.nrow = 3;
  const Real t[] = {0.5f, 1.0f, 2.5f};
  const Real T[] = {200.0f, 300.0f, 200.0f};
  const Real v[] = {4.0E+5f, 0.0f, -1.0E+5f};
  const Real g[] = {-1.0E+6f, -5.0E+5f, 2.0E+4f};
  // The state's tables count from 1, the local arrays from 0.
  for (Integer i = 1; i <= 3; ++i) {
    s.t(i) = t[i - 1];
    s.T(i) = T[i - 1];
    s.v(i) = v[i - 1];
    s.g(i) = g[i - 1];
  }
}

// Selects whether writeF is handed a console or a null pointer; the report itself must come out
// the same either way.
enum class Banners { kNone, kOnTheConsole };

// A report open on a file of its own, and a console on the test platform
// for the banners of a Trace run.
struct ReportRun {
  explicit ReportRun(std::filesystem::path file, Language language = kEnglish,
                     Banners banners = Banners::kNone)
      : path(std::move(file)), banners(banners) {
    // Opens the member, not the parameter: file has already been moved from at this point.
    report.open(path);
    state.language = language;
  }
  void write() {
    writeF(report, state, banners == Banners::kOnTheConsole ? &console : nullptr);
  }
  std::string bytes() {
    // The records reach the file under its own name only when the report is closed, so it has to
    // be closed before reading. Later calls find it closed and just read the file again; no
    // write() may follow, since a closed report refuses records.
    if (report.isOpen()) report.close();
    return support::fileBytes(path);
  }
  Lines lines() { return splitLines(bytes()); }

  std::filesystem::path path;
  Banners banners;
  TestPlatform platform;
  // Initialised from platform, so platform must stay declared above it: members are constructed in
  // declaration order and destroyed in reverse.
  ConsoleStream console{platform.console()};
  ReportFile report;
  CalcState state;
};

class WriteFTest : public support::FolderTest {
 protected:
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
};

// Fields shared by the expected lines below, each as its layout item edits
// the value.
const std::string kTableHeadingEn = blanks(4) + "i" + blanks(7) + "t, ms" + blanks(11) + "T, oC" +
                                    blanks(11) + "v, K/s" + blanks(13) + "g, K/m";
const std::string kTimeAboveColumnsEn =
    blanks(6) + "i" + blanks(16) + "T, oC" + blanks(13) + "t, ms";
// 40 is the length of the title above it in both languages, so the English and Russian sections
// share this line.
const std::string kUnderline = blanks(5) + std::string(40, '_');

// Joins fields that are already edited; each parameter's name gives the item and width the caller
// must pad to. "    1.00    " is a full G12.3 field: its last four blanks stand where an exponent
// would go, and dropping them would shift everything to the right.
std::string tableRow(const std::string& i4, const std::string& g12, const std::string& f6,
                     const std::string& e11v, const std::string& e11g) {
  return blanks(1) + i4 + g12 + blanks(11) + f6 + blanks(6) + e11v + blanks(8) + e11g;
}
// The widths are 2, 9 and 11. As in the table row, the time must keep the four trailing blanks of
// its G field, since lines are compared to their very end.
std::string timeAboveRow(const std::string& i2, const std::string& f9, const std::string& g11) {
  return blanks(5) + i2 + blanks(12) + f9 + blanks(10) + g11;
}

TEST_F(WriteFTest, SurfaceSectionInEnglish) {
  ReportRun r(file("data.out"));
  surfacePoint(r.state);
  r.write();
  const Lines expected = {
      blanks(25) + "1.     z=0 mm",
      blanks(25) + "-------------",
      "",
      "",
      blanks(3) + "max temperature at the surface   " + "   2000." + "   when  t=" + "   1.00    " +
          " ms",
      blanks(3) + "power density                        " + "   .452E+05" + "W/cm**2",
      "",
      "",
      kTableHeadingEn,
      "",
      tableRow("   1", "    1.00    ", " 2000.", "   .000E+00", "  -.271E+08"),
      "",
      blanks(5) + "elapsed time above the given temperature",
      kUnderline,
      "",
      kTimeAboveColumnsEn,
      "",
      timeAboveRow(" 1", "    2000.", "   .000    "),
  };
  EXPECT_EQ(r.lines(), expected);
}

// The Russian lines are not a translation of the English ones: the peak time has two significant
// digits ("1.0" against "1.00"), the power field is one column wider, and the heading has an extra
// blank and so 14 dashes instead of 13. Neither expectation can be derived from the other.
TEST_F(WriteFTest, SurfaceSectionInRussian) {
  ReportRun r(file("data.out"), kRussian);
  surfacePoint(r.state);
  r.write();
  // The "c" of "мc" and "K/c" and the "cm" of "Вт/cm**2" are Latin; the "с"
  // of "t, мс" in the time-above columns is Cyrillic.
  const Lines expected = {
      blanks(25) + cp("1.     z=0  мм"),
      blanks(25) + "--------------",
      "",
      "",
      blanks(3) + cp("максимальная температура на поверхности") + "   2000." + cp(" oC при  t=") +
          " 1.0    " + cp("мc"),
      blanks(3) + cp("плотность потока энергии                  ") + "    .452E+05" +
          cp(" Вт/cm**2"),
      "",
      "",
      blanks(4) + "i" + blanks(7) + cp("t, мc") + blanks(11) + "T, oC" + blanks(11) + "v, K/c" +
          blanks(13) + cp("g, K/м"),
      "",
      tableRow("   1", "    1.00    ", " 2000.", "   .000E+00", "  -.271E+08"),
      "",
      blanks(5) + cp("время пребывания выше данной температуры"),
      kUnderline,
      "",
      blanks(6) + "i" + blanks(16) + "T, oC" + blanks(13) + cp("t, мс"),
      "",
      timeAboveRow(" 1", "    2000.", "   .000    "),
  };
  EXPECT_EQ(r.lines(), expected);
}

TEST_F(WriteFTest, LatinAndCyrillicLettersKeepTheirOwnBytes) {
  ReportRun r(file("data.out"), kRussian);
  surfacePoint(r.state);
  r.write();
  const Lines lines = r.lines();
  ASSERT_EQ(lines.size(), 18u);
  // Code page 866: м 0xAC, Cyrillic с 0xE1, В 0x82, т 0xE2.
  EXPECT_EQ(lines[4].substr(lines[4].size() - 2), "\xAC" + std::string("c"));
  EXPECT_EQ(lines[5].substr(lines[5].size() - 9), " \x82\xE2/cm**2");
  // The literal is split before the "c" because a hex escape takes in every hex digit that
  // follows, and "c" is one. Offset 12 is the 4 blanks, the "i" and 7 blanks; each Cyrillic letter
  // is one byte in the report.
  EXPECT_EQ(lines[8].substr(12, 5), "t, \xAC" + std::string("c"));
  EXPECT_EQ(lines[8].substr(44, 6), "v, K/c");
  EXPECT_EQ(lines[15].substr(lines[15].size() - 5), "t, \xAC\xE1");
}

struct HeadingCase {
  Integer j;
  Real zj;
  std::string heading;  // UTF-8, from column 26
};

TEST_F(WriteFTest, DepthHeadingsAreTheSameInBothLanguages) {
  // From 1 mm on, the depth field is one column narrower (" 1.00" against "  0.33"), yet the
  // underline stays at 19 dashes. The case of exactly 1.0E-3 pins the boundary to the form without
  // the added zero.
  const HeadingCase cases[] = {
      {2, 1.0E-8f, "  2.     z=0.01 мкм"},        // the depth is not printed
      {3, 3.3000004E-4f, " 3.     z=  0.33 мм"},  // the zero put back in column 38
      {16, 2.2E-5f, "16.     z=  0.02 мм"},
      {4, 1.0E-3f, " 4.     z= 1.00 мм"},  // 1 mm needs no zero put back
      {12, 1.5E-3f, "12.     z= 1.50 мм"},
  };
  for (const Language language : {kRussian, kEnglish}) {
    for (const HeadingCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "j=" << c.j << " language=" << language);
      // Every pass reuses the same file name; lines() closes the report, which replaces the one
      // from the pass before.
      ReportRun r(file("heading.out"), language);
      depthPoint(r.state, c.j, c.zj);
      r.write();
      const Lines lines = r.lines();
      // Keeps the iterator range below, the first five lines, within the report.
      ASSERT_GE(lines.size(), 6u);
      const Lines head(lines.begin(), lines.begin() + 5);
      EXPECT_EQ(head,
                (Lines{"", "", blanks(25) + cp(c.heading), blanks(25) + std::string(19, '-'), ""}));
    }
  }
}

TEST_F(WriteFTest, ShallowDepthHasItsZeroInColumn38) {
  ReportRun r(file("data.out"));
  depthPoint(r.state, 3, 3.3000004E-4f);
  r.write();
  const Lines lines = r.lines();
  ASSERT_GE(lines.size(), 3u);
  // The field starts after 25 blanks, " 3.", 5 blanks and "z=", which is offset 35 or column 36.
  // F6.2 alone gives "   .33"; the zero goes into its third place, column 38, which is offset 37.
  EXPECT_EQ(lines[2].substr(35, 6), "  0.33");
  EXPECT_EQ(lines[2][37], '0');
}

// Time above is the falling crossing minus the rising one: 2.5 - 0.5 = 2.00 for 200. The 300 level
// is the table's peak, met once, so its time is .000.
TEST_F(WriteFTest, DepthSectionInEnglish) {
  ReportRun r(file("data.out"));
  depthPoint(r.state, 3, 3.3000004E-4f);
  r.write();
  const std::string when = blanks(7) + "wnen the temperature    ";
  const Lines expected = {
      "",
      "",
      blanks(25) + " 3.     z=  0.33" + cp(" мм"),
      blanks(25) + std::string(19, '-'),
      "",
      blanks(2) + "max temperature " + "   1500." + " oC" + blanks(14) +
          " when  t=" + "   1.50    " + " ms",
      blanks(2) + "max rate of heating " + "   .350E+07" + " K/s",
      when + "    800." + " oC  and   t=" + "   .500    " + " ms",
      blanks(2) + "max rate of cooling " + "  -.120E+07" + " K/s",
      when + "   1200." + " oC  and   t=" + "   2.25    " + " ms",
      blanks(2) + "max gradient        " + "  -.200E+08" + " K/m",
      when + "   1000." + " oC  and   t=" + "   .750    " + " ms",
      "",
      kTableHeadingEn,
      "",
      tableRow("   1", "    .500    ", "  200.", "   .400E+06", "  -.100E+07"),
      tableRow("   2", "    1.00    ", "  300.", "   .000E+00", "  -.500E+06"),
      tableRow("   3", "    2.50    ", "  200.", "  -.100E+06", "   .200E+05"),
      "",
      blanks(5) + "elapsed time above the given temperature",
      kUnderline,
      "",
      kTimeAboveColumnsEn,
      "",
      timeAboveRow(" 1", "     200.", "   2.00    "),
      timeAboveRow(" 2", "     300.", "   .000    "),
  };
  EXPECT_EQ(r.lines(), expected);
}

TEST_F(WriteFTest, DepthExtremesInRussian) {
  ReportRun r(file("data.out"), kRussian);
  depthPoint(r.state, 3, 3.3000004E-4f);
  r.write();
  const std::string at = blanks(8) + cp("при температуре              ");
  const std::string andT = cp(" oC  и  t=");
  const Lines expected = {
      blanks(3) + cp("максимальная температура     ") + "   1500." + cp(" oC       при  t=") +
          "    1.5    " + cp(" мc"),
      blanks(3) + cp("максимальная скорость нагревания ") + "   .350E+07" + " K/c",
      at + "    800." + andT + "    .50    " + cp(" мc"),
      blanks(3) + cp("максимальная скорость охлаждения ") + "  -.120E+07" + " K/c",
      at + "   1200." + andT + "    2.3    " + cp(" мc"),  // 2.25 rounds away from zero
      blanks(3) + cp("максимальный градиент            ") + "  -.200E+08" + cp(" K/м"),
      at + "   1000." + andT + "    .75    " + cp(" мc"),
  };
  const Lines lines = r.lines();
  ASSERT_GE(lines.size(), 12u);
  // Skips the five heading lines, which have their own test, and takes the seven lines of
  // extremes. The total of 26 lines equals that of the English section for the same point.
  EXPECT_EQ(Lines(lines.begin() + 5, lines.begin() + 12), expected);
  EXPECT_EQ(lines.size(), 26u);
}

TEST_F(WriteFTest, TimeAbovePairsEachLevelWithItsFallingCrossing) {
  ReportRun r(file("data.out"));
  CalcState& s = r.state;
  depthPoint(s, 5, 5.0E-4f);
  // i0 is the row of the peak and nrow the last row, so level i pairs with row nrow + 1 - i: 4.5 -
  // 0.5 = 4.00, 3.0 - 1.0 = 2.00, and 1.5 - 1.5 = .000 for the peak itself.
  s.i0 = 3;
  s.nrow = 5;
  const Real t[] = {0.5f, 1.0f, 1.5f, 3.0f, 4.5f};
  const Real T[] = {200.0f, 300.0f, 350.0f, 300.0f, 200.0f};
  for (Integer i = 1; i <= 5; ++i) {
    s.t(i) = t[i - 1];
    s.T(i) = T[i - 1];
  }
  r.write();
  const Lines lines = r.lines();
  // 5 heading lines, 7 of extremes, 3 around the table heading, 5 rows and 6 lines up to the
  // second table make 26, so the three time-above rows start at index 26.
  ASSERT_EQ(lines.size(), 29u);
  EXPECT_EQ(Lines(lines.begin() + 26, lines.end()),
            (Lines{timeAboveRow(" 1", "     200.", "   4.00    "),
                   timeAboveRow(" 2", "     300.", "   2.00    "),
                   timeAboveRow(" 3", "     350.", "   .000    ")}));
}

TEST_F(WriteFTest, EmptyTablesLeaveOnlyTheirHeadings) {
  ReportRun r(file("data.out"));
  surfacePoint(r.state);
  r.state.i0 = 0;
  r.state.nrow = 0;
  r.write();
  // Two fewer than the 18 lines of the full surface section: one table row and one time-above row
  // are gone, all headings stay.
  EXPECT_EQ(r.lines().size(), 16u);
}

TEST_F(WriteFTest, TraceBannersGoToTheConsoleOnly) {
  ReportRun compute(file("compute.out"));
  depthPoint(compute.state, 3, 3.3000004E-4f);
  compute.write();
  EXPECT_FALSE(compute.console.lineOpen());
  // Without a console pointer nothing may reach the screen, so only blanks and row ends are left
  // in its text.
  EXPECT_EQ(compute.platform.screenText().find_first_not_of(" \n"), std::string::npos);

  ReportRun trace(file("trace.out"), kEnglish, Banners::kOnTheConsole);
  depthPoint(trace.state, 3, 3.3000004E-4f);
  trace.write();
  // Comparing whole files shows that the banners add nothing to the report. Each run has its own
  // platform, so the screen checked below holds the trace run's output alone.
  EXPECT_EQ(trace.bytes(), compute.bytes());

  // From an unopened console line the seven empty records bring the start
  // banner to row 8; a record's column c shows at screen column c - 1.
  const TestPlatform& screen = trace.platform;
  EXPECT_EQ(screen.rowText(8), screenRow(25, "begining of WRITEF"));
  EXPECT_EQ(screen.rowText(10), screenRow(25, "end writeF"));
  EXPECT_EQ(screen.rowText(12),
            screenRow(5, "elapsed time above the given temperature (begining)"));
  EXPECT_EQ(screen.rowText(14), screenRow(5, "elapsed time above the given temperature (end)"));
  // The rows between the banners must stay blank, and so must those after the last one, which
  // shows that no report line leaks to the console.
  for (const int row : {1, 7, 9, 11, 13, 15, 16}) EXPECT_EQ(screen.rowText(row), blanks(80));
}

TEST_F(WriteFTest, RussianTraceBanners) {
  ReportRun r(file("data.out"), kRussian, Banners::kOnTheConsole);
  surfacePoint(r.state);
  r.write();
  const TestPlatform& screen = r.platform;
  // The banners are expected on the same rows as for the English depth point, so their place
  // depends on neither the language nor the kind of point.
  EXPECT_EQ(screen.rowText(8), screenRow(25, "начало writeF"));
  EXPECT_EQ(screen.rowText(10), screenRow(25, "конец writeF"));
  EXPECT_EQ(screen.rowText(12), screenRow(5, "время пребывания выше данной температуры (начало)"));
  EXPECT_EQ(screen.rowText(14), screenRow(5, "время пребывания выше данной температуры (конец)"));
  // The same count as the Russian surface section written without banners.
  EXPECT_EQ(r.lines().size(), 18u);
}

}  // namespace
}  // namespace ph
