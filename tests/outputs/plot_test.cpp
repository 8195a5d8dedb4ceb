// The figures drawn by the real gnuplot: an SVG and a PNG of a run and of a
// window, the texts in both languages, names that would break a script, the
// file name checks, and gnuplot missing from PATH.
#include "outputs/plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "outputs/cycle_samples.h"
#include "outputs/figures_fixture.h"
#include "outputs/output_file.h"
#include "support/folder_test.h"

namespace ph {
namespace {

namespace fs = std::filesystem;

// The lookup runs in a shell through the current PATH; command -v exits with 0 when it finds the
// program, and both of its output streams are discarded.
bool gnuplotOnPath() {
  return std::system("command -v gnuplot >/dev/null 2>&1") == 0;
}

// A scratch folder as the current directory and as TMPDIR, so that a test
// sees every file a plot leaves behind.
class PlotFiles : public support::FolderTest {
 protected:
  // The base class goes first because dir_ is used right after it. The old working directory is
  // saved before the change, and from then on the relative names in the tests land in the scratch
  // folder.
  void SetUp() override {
    FolderTest::SetUp();
    fs::create_directories(dir_ / "tmp");
    saved_ = fs::current_path();
    fs::current_path(dir_);
    const char* tmp = std::getenv("TMPDIR");
    // The value is copied into a string, since the pointer from getenv may stop being valid once
    // setenv replaces the variable.
    savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  // Undoes SetUp in reverse: the process leaves the scratch folder and TMPDIR is put back before
  // the base class tears down.
  void TearDown() override {
    fs::current_path(saved_);
    if (savedTmp_) {
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    FolderTest::TearDown();
  }
  void requireGnuplot() {
    if (!gnuplotOnPath()) GTEST_SKIP() << "gnuplot is not installed";
  }
  // Relies on the tmp folder made in SetUp, as is_empty throws for a path that does not exist.
  bool tmpIsEmpty() const { return fs::is_empty(dir_ / "tmp"); }

 private:
  fs::path saved_;
  // Holds nullopt when TMPDIR was not set at all, so that TearDown unsets it instead of leaving an
  // empty value.
  std::optional<std::string> savedTmp_;
};

// The hand-made fixture plus curves sampled from the closed-form rise. The lambda takes depth in
// metres and time in seconds, although the figures themselves hold millimetres and milliseconds.
RunFigures sampledFigures() {
  RunFigures f = test::handMadeFigures();
  f.cycles = sampleCycles(f.points, f.inputCase.pulseMs, f.inputCase.ambient,
                          [&](double z, double t) { return test::pulseRise(f.inputCase, z, t); });
  return f;
}

// Eight bytes: 0x89, the three letters, CR, LF, 0x1A, LF. The hex escape ends at P because P is
// not a hex digit.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool isSvg(const std::string& text) {
  // With a start position of 0, rfind can match at the very beginning alone, which makes it a
  // prefix test.
  return text.rfind("<svg", 0) == 0 || text.rfind("<?xml", 0) == 0;
}

TEST_F(PlotFiles, RunFigureAsSvgAndPngInBothLanguages) {
  requireGnuplot();
  RunFigures f = sampledFigures();
  plotRun("run.svg", f, Language::kEnglish);
  plotRun("run.png", f, Language::kRussian);
  // An upper-case extension has to select SVG as well. The name differs from run.svg in case
  // alone, so the English and Russian texts stay apart on a case-sensitive file system.
  plotRun("RUN.SVG", f, Language::kRussian);

  std::string svg = readFile("run.svg");
  EXPECT_TRUE(isSvg(svg)) << svg.substr(0, 40);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  for (const char* text : {"Thermal cycles", "Peak temperature over depth", "time t, ms", "z = 0.068 mm",
                           "Ac3 850 °C", "carbon steel"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  std::string russian = readFile("RUN.SVG");
  for (const char* text : {"Термические циклы", "глубина z, мм", "время t, мс"}) {
    EXPECT_NE(russian.find(text), std::string::npos) << text;
  }
  std::string png = readFile("run.png");
  EXPECT_EQ(png.substr(0, 8), kPngSignature);
  // The signature alone would also match a file cut off after its header, hence a lower bound on
  // the size.
  EXPECT_GT(png.size(), 10000u);
  EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(PlotFiles, RunFigureWithoutSamplesDrawsThroughTheCrossings) {
  requireGnuplot();
  plotRun("crossings.svg", test::handMadeFigures(), Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile("crossings.svg")));
}

TEST_F(PlotFiles, WindowHeatMapAsSvgAndPng) {
  requireGnuplot();
  WindowFigures w = test::handMadeWindow();
  plotWindow("window.svg", w, Language::kEnglish);
  plotWindow("window.png", w, Language::kRussian);
  std::string svg = readFile("window.svg");
  EXPECT_TRUE(isSvg(svg));
  for (const char* text : {"depth reached by Ac3 (850 °C)", "pulse length, ms", "melting boundary"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(readFile("window.png").substr(0, 8), kPngSignature);

  // One cell on either axis still gives a picture.
  w.cells.resize(1);
  plotWindow("one.svg", w, Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile("one.svg")));
  EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(PlotFiles, ARecordWithNothingToDrawStillGivesAFigure) {
  requireGnuplot();
  RunFigures f = test::handMadeFigures();
  // Taken by reference, so that the emptied crossings and zeroed times reach f.
  for (PointFigures& p : f.points) {
    p.crossings.clear();
    p.timeOfMaxMs = 0;  // nothing on a log time axis
  }
  // A cycle that exists but has no samples is a different case from having no cycles at all, which
  // follows once f is cleared further below.
  f.cycles.push_back(ThermalCycle{1, 0, {}, {}});
  plotRun("bare.svg", f, Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile("bare.svg")));
  f.points.clear();
  f.cycles.clear();
  f.answers = {};
  plotRun("empty.svg", f, Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile("empty.svg")));
  WindowFigures w = test::handMadeWindow();
  w.cells.clear();
  plotWindow("empty-window.svg", w, Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile("empty-window.svg")));
}

TEST_F(PlotFiles, NamesThatWouldBreakAScriptAreOnlyText) {
  requireGnuplot();
  RunFigures f = sampledFigures();
  // The quote and the line break would close a quoted string and begin a new script line; gnuplot
  // hands a line starting with an exclamation mark to the shell, and system runs its argument as a
  // command.
  f.inputCase.material = "it's\n!touch escaped-shell\nsystem 'touch escaped-system'\n'";
  f.answers.thresholds[0].name = "x'; system 'touch escaped-name'; '";
  // The file name carries a quote, a line break, a semicolon and a command substitution, which a
  // shell would run if it ever parsed the name.
  const std::string path = "a 'quoted'\nname;$(touch escaped-file).svg";
  plotRun(path, f, Language::kEnglish);
  EXPECT_TRUE(isSvg(readFile(path)));
  // The touch commands use relative names, so a command that got through would leave its file in
  // the current directory, which is the scratch folder.
  for (const char* name : {"escaped-shell", "escaped-system", "escaped-name", "escaped-file"}) {
    EXPECT_FALSE(fs::exists(name)) << name;
  }
  // The name must come out letter for letter, followed by its temperature; dropping or altering
  // the quotes would fail here.
  EXPECT_NE(readFile(path).find("x'; system 'touch escaped-name'; ' 850 °C"), std::string::npos);
}

TEST_F(PlotFiles, AUsersGnuplotStartupFileIsNotRead) {
  requireGnuplot();
  {
    // The inner block closes the stream, so the file is complete on disk before gnuplot starts.
    // Reading it would end gnuplot with status 3.
    std::ofstream init(dir_ / ".gnuplot");
    init << "exit status 3\n";
  }
  const char* home = std::getenv("HOME");
  std::string saved = home ? home : "";
  ::setenv("HOME", dir_.c_str(), 1);
  // The macro catches an exception, so HOME is restored below even when the plot fails.
  EXPECT_NO_THROW(plotRun("run.svg", test::handMadeFigures(), Language::kEnglish));
  ::setenv("HOME", saved.c_str(), 1);
  EXPECT_TRUE(isSvg(readFile("run.svg")));
}

TEST_F(PlotFiles, AFileNameWithoutSvgOrPngIsAUsageErrorNamingBoth) {
  // Covers another extension, none at all, a bare word, an extension with no name before it, an
  // svg that is not the last extension, and the dash.
  for (const char* path : {"plot.pdf", "plot", "svg", ".svg", "plot.svg.txt", "-"}) {
    try {
      plotRun(path, test::handMadeFigures(), Language::kEnglish);
      ADD_FAILURE() << "accepted " << path;
    } catch (const PlotFileNameError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("the plot file ") + path + " must end in .svg or .png");
    }
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(plotFormatFor("x.Png"), PlotFormat::png);
  // The ending of the file name decides, not the .png in its folder's name.
  EXPECT_EQ(plotFormatFor("dir.png/x.svg"), PlotFormat::svg);
}

TEST_F(PlotFiles, GnuplotMissingFromPathIsAnErrorNamingIt) {
  // With PATH reduced to an empty folder the test gives the same result whether or not gnuplot is
  // installed.
  fs::create_directories(dir_ / "empty");
  const char* path = std::getenv("PATH");
  std::string saved = path ? path : "";
  ::setenv("PATH", (dir_ / "empty").c_str(), 1);
  try {
    plotRun("run.svg", test::handMadeFigures(), Language::kEnglish);
    ADD_FAILURE() << "no error without gnuplot";
  } catch (const GnuplotMissing& e) {
    EXPECT_NE(std::string(e.what()).find("gnuplot"), std::string::npos);
  } catch (const std::exception& e) {
    // An exception of another type is turned into a failure here, so that the line restoring PATH
    // is still reached.
    ADD_FAILURE() << "wrong error: " << e.what();
  }
  EXPECT_THROW(plotWindow("window.png", test::handMadeWindow(), Language::kEnglish), GnuplotMissing);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(fs::exists("run.svg"));
  EXPECT_FALSE(fs::exists("window.png"));
  EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(PlotFiles, AnUnwritablePlotFileNamesItself) {
  requireGnuplot();
  try {
    plotRun("no-such-folder/run.svg", test::handMadeFigures(), Language::kEnglish);
    ADD_FAILURE() << "no error";
  } catch (const OutputFileError& e) {
    EXPECT_EQ(e.path(), "no-such-folder/run.svg");
  }
  EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(PlotFiles, AFailingGnuplotIsReportedWithWhatItSaid) {
  // A stand-in gnuplot that fails as the real one does on a bad script.
  fs::create_directories(dir_ / "bin");
  {
    std::ofstream fake(dir_ / "bin" / "gnuplot");
    // The loop drains standard input before failing. It uses shell built-ins throughout, because
    // PATH will hold nothing but this bin folder.
    fake << "#!/bin/sh\nwhile read -r line; do :; done\necho 'set terminal nothing' >&2\necho '             ^' >&2\necho '   line 3: unknown terminal' >&2\nexit 1\n";
  }
  // A file written through ofstream has no execute permission. The stream is already closed by
  // now; Linux refuses to run a file still open for writing.
  fs::permissions(dir_ / "bin" / "gnuplot", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  std::string saved = path ? path : "";
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
  try {
    plotRun("run.svg", test::handMadeFigures(), Language::kEnglish);
    ADD_FAILURE() << "no error";
  } catch (const GnuplotFailed& e) {
    // Of the three lines on standard error the message keeps the last, without its leading spaces,
    // after the exit status.
    EXPECT_EQ(std::string(e.what()), "gnuplot failed with status 1: line 3: unknown terminal");
  }
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(fs::exists("run.svg"));
  EXPECT_TRUE(tmpIsEmpty());
}

TEST(CycleSamples, LogSpacedTimesInMillisecondsAndTheRiseAtTheDepthInMetres) {
  std::vector<PointFigures> points(2);
  points[0].j = 1;
  points[0].depthMm = 0;
  points[0].timeOfMaxMs = 1;
  points[1].j = 2;
  points[1].depthMm = 0.25;
  points[1].timeOfMaxMs = 3;
  // The rise tells back what it was asked: depth in µm plus time in ms.
  auto cycles = sampleCycles(points, 2.0, 20.0, [](double z, double t) { return z * 1.0e6 + t * 1.0e3; }, 11);
  ASSERT_EQ(cycles.size(), 2u);
  const ThermalCycle& c = cycles[1];
  EXPECT_EQ(c.j, 2);
  EXPECT_EQ(c.depthMm, 0.25);
  // Eleven log-spaced times, with the pulse's end (2 ms) and the maximum
  // (3 ms) put in between.
  std::vector<double> expected;
  // The range runs from 0.002 to 300 ms, a ratio of 1.5e5, so each of the ten steps multiplies the
  // time by about 3.29.
  for (int i = 0; i <= 10; ++i) expected.push_back(2.0e-3 * std::pow(1.5e5, i / 10.0));
  // The grid has about 0.775 ms at index 5 and 2.55 ms at index 6, so 2 ms goes in at 6. That
  // moves 2.55 to index 7, and 3 ms follows at 8, ahead of about 8.4. The total is 13 times; the
  // first point's maximum at 1 ms is not among them.
  expected.insert(expected.begin() + 6, 2.0);
  expected.insert(expected.begin() + 8, 3.0);
  ASSERT_EQ(c.timeMs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(c.timeMs[i], expected[i], 1.0e-9 * expected[i]);
  EXPECT_DOUBLE_EQ(c.timeMs.front(), 2.0e-3);  // a thousandth of the pulse
  EXPECT_DOUBLE_EQ(c.timeMs.back(), 300.0);    // a hundred times the latest maximum
  for (std::size_t i = 0; i < c.timeMs.size(); ++i) {
    // Ambient 20, plus 250 for the depth, plus the time in milliseconds.
    EXPECT_NEAR(c.temperatureC[i], 20.0 + 250.0 + c.timeMs[i], 1.0e-9);
  }
}

TEST(CycleSamples, TheExactRiseAtTheSurfaceAtTheEndOfThePulseIsTheCasesSurfaceRise) {
  // The fixture's closed form against the case's own surface rise, so that
  // the plots are drawn from a rise the tests can trust.
  Case c = test::handMadeFigures().inputCase;
  EXPECT_NEAR(test::pulseRise(c, 0, c.pulseSeconds()), 1980.0, 1.0e-9 * 1980.0);
  // Power and pulse length are both changed, so the agreement is checked for a second case and not
  // just for the fixture's 1980 degrees.
  c.powerDensity = 5.0e4;
  c.pulseMs = 3;
  EXPECT_NEAR(test::pulseRise(c, 0, c.pulseSeconds()), c.surfaceRise(), 1.0e-9 * c.surfaceRise());
  // Deeper down the peak comes after the pulse.
  EXPECT_LT(test::pulseRise(c, 1.0e-4, c.pulseSeconds()), test::pulseRise(c, 1.0e-4, 1.5 * c.pulseSeconds()));
}

}  // namespace
}  // namespace ph
