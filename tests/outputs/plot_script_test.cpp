// What the plot scripts hand gnuplot, read back from the script: the run's
// curves (one per distinct depth, each its own colour and dash, the key
// naming the depth), labels inside the frame; the window's map as one
// raster and its lines, the title after the threshold shown, ticks between
// the decades, no file name anywhere; and a large window drawn by the real
// gnuplot into a small file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outputs/cycle_samples.h"
#include "outputs/figures_fixture.h"
#include "outputs/plot.h"
#include "outputs/window_figures.h"
#include "support/folder_test.h"

namespace ph {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::vector<std::smatch> matches(const std::string& text, const std::regex& re) {
  std::vector<std::smatch> all;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    all.push_back(*it);
  }
  return all;
}

// A run as the table gives it: the surface, the point at 0.01 µm and
// fourteen more down to 0.33 mm, each with its sampled cycle.
RunFigures tableRun() {
  RunFigures f = test::handMadeFigures();
  f.inputCase.depthMm = 0.33;
  f.inputCase.pulseMs = 1;
  f.inputCase.powerDensity = 1.0e5;
  std::vector<PointFigures> points;
  for (int j = 1; j <= 16; ++j) {
    PointFigures p;
    p.j = j;
    p.depthMm = j == 1 ? 0 : j == 2 ? 1.0e-5 : 0.33 * (j - 2) / 14.0;
    p.maxTemperatureC = 2000 - 4000 * p.depthMm;
    p.timeOfMaxMs = 1 + 10 * p.depthMm;
    points.push_back(p);
  }
  f.points = points;
  f.cycles = sampleCycles(f.points, f.inputCase.pulseMs, f.inputCase.ambient,
                          [&](double z, double t) { return test::pulseRise(f.inputCase, z, t); }, 40);
  f.answers.thresholds[0].depthReachedMm = 0.068;
  return f;
}

TEST(RunPlotScript, OneCurvePerDepthEachItsOwnColourAndDashTheKeyNamingTheDepth) {
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    const std::string script = runPlotScript(tableRun(), language, PlotFormat::svg);
    const std::regex curve(R"(\$(cycle\d+) using 1:2 with lines linewidth [0-9.]+ linecolor rgb '(#[0-9a-f]{6})' dashtype (\d+) title '([^']*)')");
    const auto curves = matches(script, curve);
    // 0.01 µm beside the surface draws the same curve: 15 for 16 points.
    ASSERT_EQ(curves.size(), 15u);
    std::set<std::pair<std::string, std::string>> styles;
    std::set<std::string> blocks, colours;
    for (const auto& m : curves) {
      styles.emplace(m[2], m[3]);
      colours.insert(m[2]);
      blocks.insert(m[1]);
      EXPECT_EQ(m[4].str().rfind("z = ", 0), 0u) << m[4];
    }
    EXPECT_EQ(styles.size(), 15u) << "a colour and dash shared";
    EXPECT_EQ(colours.size(), 15u);
    EXPECT_EQ(blocks.size(), 15u) << "a curve drawn twice";
    EXPECT_EQ(count(script, "$cycle2 << EOD"), 0u) << "the 0.01 µm curve is drawn";
    const std::string surface = language == Language::kEnglish ? "z = 0 mm (and 1e-5 mm)" : "z = 0 мм (и 1e-5 мм)";
    EXPECT_EQ(curves[0][4], surface);
    EXPECT_EQ(curves[1][4], language == Language::kEnglish ? "z = 0.02357 mm" : "z = 0.02357 мм");
    EXPECT_NE(script.find(language == Language::kEnglish ? "title 'depth'" : "title 'глубина'"), std::string::npos);
  }
}

TEST(RunPlotScript, EveryLabelIsInsideItsPanelAndNamesItsThreshold) {
  RunFigures f = tableRun();
  // Three thresholds close together and one at the top: their labels may
  // neither overlap nor leave the frame.
  f.answers.thresholds = {{"Ac1", 780, 0.05, {}}, {"Ac3", 790, 0.048, {}}, {"hot", 800, 0.3, {}},
                          {"melt", 2000, std::nullopt, {}}};
  const std::string script = runPlotScript(f, Language::kEnglish, PlotFormat::png);
  const std::regex at(R"(set label \d+ '([^']*)' at graph ([-0-9.e]+), graph ([-0-9.e]+))");
  const auto labels = matches(script, at);
  ASSERT_EQ(labels.size(), 8u);  // each threshold in each panel
  std::vector<std::vector<double>> heights(2);
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const double u = std::stod(labels[k][2]), v = std::stod(labels[k][3]);
    EXPECT_GT(u, 0) << labels[k][1];
    EXPECT_LT(u, 1) << labels[k][1];
    EXPECT_GT(v, 0.02) << labels[k][1];
    EXPECT_LT(v, 0.98) << labels[k][1];
    heights[k / 4].push_back(v);
  }
  for (std::vector<double>& panel : heights) {
    std::sort(panel.begin(), panel.end());
    for (std::size_t k = 1; k < panel.size(); ++k) EXPECT_GT(panel[k] - panel[k - 1], 0.04) << "labels overlap";
  }
  EXPECT_NE(script.find("'Ac3 790 °C: z = 0.048 mm'"), std::string::npos);
  EXPECT_NE(script.find("'melt 2000 °C: not reached'"), std::string::npos);
  // Deep in the frame, a label goes to the line's left end.
  EXPECT_NE(script.find("'hot 800 °C: z = 0.3 mm' at graph 0.01"), std::string::npos);
  EXPECT_EQ(script.find("set output '"), std::string::npos);
}

// A threshold reached below the last point is named with an arrow to where
// it lies, and marked nowhere: gnuplot does not clip a mark to the frame.
TEST(RunPlotScript, ADepthBeyondTheFrameIsNamedNotMarked) {
  RunFigures f = tableRun();
  f.answers.thresholds = {{"soften", 300, 2.3, {}}, {"Ac3", 790, 0.048, {}}};
  const std::string script = runPlotScript(f, Language::kEnglish, PlotFormat::png);
  EXPECT_NE(script.find("'soften 300 °C: z = 2.3 mm →'"), std::string::npos);
  EXPECT_EQ(script.find("first 2.3,"), std::string::npos);
  EXPECT_NE(script.find("circle at first 0.048, first 790"), std::string::npos);
  EXPECT_NE(script.find("'Ac3 790 °C: z = 0.048 mm'"), std::string::npos);
}

// Of more curves than the key holds (a long --depths list) every curve is
// drawn and as many as the key holds are named, spread evenly from the
// surface to the deepest; the key's title says how many of how many.
TEST(RunPlotScript, ManyCurvesAreAllDrawnAndTheKeyNamesAsManyAsItHolds) {
  RunFigures f = tableRun();
  std::vector<PointFigures> points;
  for (int j = 1; j <= 200; ++j) {
    PointFigures p;
    p.j = j;
    p.depthMm = 0.005 * (j - 1);
    p.maxTemperatureC = 2000 - 1500 * p.depthMm;
    p.timeOfMaxMs = 1 + 10 * p.depthMm;
    points.push_back(p);
  }
  f.points = points;
  f.cycles = sampleCycles(f.points, f.inputCase.pulseMs, f.inputCase.ambient,
                          [&](double z, double t) { return test::pulseRise(f.inputCase, z, t); }, 40);
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    const std::string script = runPlotScript(f, language, PlotFormat::png);
    const std::regex curve(R"(\$cycle(\d+) using 1:2 with lines [^\n]*?(notitle|title '([^']*)'))");
    const auto curves = matches(script, curve);
    ASSERT_EQ(curves.size(), 200u);
    std::vector<std::string> named;
    for (const auto& m : curves) {
      if (m[2] != "notitle") named.push_back(m[3]);
    }
    ASSERT_EQ(named.size(), 16u);
    const std::string mm = language == Language::kEnglish ? " mm" : " мм";
    EXPECT_EQ(named.front(), "z = 0" + mm);
    EXPECT_EQ(named.back(), "z = 0.995" + mm);
    // Evenly spread: 199 steps of 0.005 mm in 15 gaps of 13 or 14 steps.
    for (std::size_t k = 1; k < named.size(); ++k) {
      const double gap = std::stod(named[k].substr(4)) - std::stod(named[k - 1].substr(4));
      EXPECT_NEAR(gap, 0.0675, 0.0041) << named[k];
    }
    EXPECT_NE(script.find(language == Language::kEnglish ? "title 'depth (16 of 200)'" : "title 'глубина (16 из 200)'"),
              std::string::npos);
  }
  // Sixteen curves are all named, under the plain title.
  const std::string few = runPlotScript(tableRun(), Language::kEnglish, PlotFormat::png);
  EXPECT_EQ(count(few, " notitle"), 0u);
  EXPECT_NE(few.find("samplen 3 title 'depth'"), std::string::npos);
}

// Where the cooling or the time above ends the hardened depth short of the
// threshold's depth, the lower panel marks it on the peak curve (a line up
// from the axis and a dot at the curve's height there) and the key names it
// with what ends it; no mark where the threshold's depth is the hardened
// depth, or where it lies below the last point or nothing hardens.
TEST(RunPlotScript, AHardenedDepthTheCoolingOrTheTimeAboveEndsShortIsMarked) {
  const auto withHardening = [](HardeningVerdictFigures verdict, std::optional<double> depth,
                                std::optional<double> minAbove = std::nullopt) {
    RunFigures f = tableRun();
    // A straight peak profile, 2000 °C at the surface falling 4000 K/mm.
    f.peakProfile = {{0, 0.165, 0.33}, {2000, 1340, 680}};
    HardeningFigures& h = *f.answers.hardening;
    h.verdict = verdict;
    h.hardenedDepthMm = depth;
    h.minTimeAboveMs = minAbove;
    return f;
  };
  const std::string purple = "'#6a3d9a'";
  const struct {
    RunFigures figures;
    Language language;
    std::optional<std::string> dot;  // where the mark sits, if anywhere
    std::string key;
  } rows[] = {
      {withHardening(HardeningVerdictFigures::ByCooling, 0.0625), Language::kEnglish, "first 0.0625, first 1750",
       "'hardened depth z = 0.0625 mm (deeper, cooling below 600 K/s)'"},
      {withHardening(HardeningVerdictFigures::ByCooling, 0.0625), Language::kRussian, "first 0.0625, first 1750",
       "'глубина закалки z = 0.0625 мм (глубже охлаждение медленнее 600 К/с)'"},
      {withHardening(HardeningVerdictFigures::ByTimeAbove, 0.05, 2.5), Language::kEnglish, "first 0.05, first 1800",
       "'hardened depth z = 0.05 mm (deeper, under 2.5 ms above Ac3)'"},
      {withHardening(HardeningVerdictFigures::ByCooling, 0.5), Language::kEnglish, std::nullopt,
       "'hardened depth z = 0.5 mm → (deeper, cooling below 600 K/s)'"},
      {withHardening(HardeningVerdictFigures::ByCooling, std::nullopt), Language::kEnglish, std::nullopt,
       "'nothing hardens: the surface cools below 600 K/s'"},
      {withHardening(HardeningVerdictFigures::ByTimeAbove, std::nullopt, 2.5), Language::kRussian, std::nullopt,
       "'закалки нет: поверхность меньше 2.5 мс выше Ac3'"},
  };
  for (const auto& row : rows) {
    const std::string script = runPlotScript(row.figures, row.language, PlotFormat::png);
    const std::string lower = script.substr(script.find("unset arrow"));
    EXPECT_NE(lower.find("keyentry with"), std::string::npos) << row.key;
    EXPECT_NE(lower.find("title " + row.key), std::string::npos) << row.key;
    if (row.dot) {
      EXPECT_NE(lower.find("circle at " + *row.dot + " size screen 0.005 front fillcolor rgb " + purple),
                std::string::npos)
          << *row.dot;
      const std::string x = row.dot->substr(6, row.dot->find(',') - 6);
      EXPECT_NE(lower.find("from first " + x + ", graph 0 to " + *row.dot), std::string::npos) << *row.dot;
    } else {
      EXPECT_EQ(lower.find(purple + " fillstyle"), std::string::npos) << row.key;
    }
  }
  for (HardeningVerdictFigures verdict : {HardeningVerdictFigures::ByThreshold, HardeningVerdictFigures::NotReached}) {
    const std::string script = runPlotScript(withHardening(verdict, 0.068), Language::kEnglish, PlotFormat::png);
    EXPECT_EQ(script.find("keyentry"), std::string::npos);
    EXPECT_EQ(script.find(purple), std::string::npos);
  }
}

// A window as the physics makes it, in miniature: the surface peak grows as
// q·sqrt(t), the depth a threshold reaches from 0 where the surface just
// reaches it.
WindowMap syntheticWindow(std::size_t n, const std::string& threshold, double celsius) {
  WindowMap map;
  map.material = "c45";
  map.thresholds = {{"Ac1", 725}, {threshold, celsius}};
  map.hardening = 1;
  map.surfaceLimitC = 1450;
  for (std::size_t i = 0; i < n; ++i) {
    map.pulsesMs.push_back(0.1 * std::pow(1000.0, static_cast<double>(i) / static_cast<double>(n - 1)));
    map.powerDensitiesWcm2.push_back(1e3 * std::pow(100.0, static_cast<double>(i) / static_cast<double>(n - 1)));
  }
  map.resize();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      WindowCellFigures cell;
      const double t = map.pulsesMs[i], q = map.powerDensitiesWcm2[j];
      cell.pulseMs = t;
      cell.powerDensityWcm2 = q;
      cell.surfacePeakC = 20 + 0.015 * q * std::sqrt(t);
      cell.melts = cell.surfacePeakC > 1450;
      const double rise = cell.surfacePeakC - 20, needed = celsius - 20;
      cell.depthReachedMm = {std::nullopt, rise >= needed ? std::optional(0.08 * std::sqrt(t) * std::log(rise / needed))
                                                          : std::nullopt};
      cell.hardenedDepthMm = cell.depthReachedMm[1];
      map.put(i, j, cell);
    }
  }
  return map;
}

TEST(WindowPlotScript, OneRasterTheMeltingBoundaryAndLabelledLinesOfConstantDepth) {
  const WindowMap map = syntheticWindow(300, "Ac3", 798);
  const std::string script = windowPlotScript(map, Language::kEnglish, PlotFormat::png);
  // One raster of depths and one of the two colours outside the scale,
  // a pixel a cell, in binary after the plot command.
  EXPECT_EQ(count(script, "binary array=(300,300)"), 2u);
  EXPECT_EQ(count(script, "with image"), 1u);
  EXPECT_EQ(count(script, "with rgbalpha"), 1u);
  for (const char* perCell : {"boxxyerror", "with points", "with boxes fillcolor palette"}) {
    EXPECT_EQ(script.find(perCell), std::string::npos) << perCell;
  }
  // The bytes of the two rasters and little besides.
  EXPECT_LT(script.size(), 300u * 300u * (4 + 4) + 150000u);
  EXPECT_NE(script.find("title 'surface melts (> 1450 °C)'"), std::string::npos);
  EXPECT_NE(script.find("title 'Ac3 not reached'"), std::string::npos);
  EXPECT_EQ(count(script, "title 'melting boundary'"), 1u);
  EXPECT_EQ(count(script, "title 'lines of constant depth'"), 1u);
  EXPECT_NE(script.find("set title 'pulseheat — c45: depth reached by Ac3 (798 °C)'"), std::string::npos);

  // Every level's lines drawn; most of them labelled in mm, inside the frame.
  const std::regex level(R"(\$depth(\d+) << EOD)");
  const std::size_t levels = matches(script, level).size();
  EXPECT_GE(levels, 4u);
  const std::regex label(R"(set label \d+ '([0-9.]+) mm' at ([-0-9.e]+), ([-0-9.e]+) )");
  const auto labels = matches(script, label);
  EXPECT_GE(labels.size(), levels / 2 + 1);
  for (const auto& m : labels) {
    const double x = std::stod(m[2]), y = std::stod(m[3]);
    EXPECT_GT(x, std::log10(0.1)) << m[0];
    EXPECT_LT(x, std::log10(100.0)) << m[0];
    EXPECT_GT(y, std::log10(1e3)) << m[0];
    EXPECT_LT(y, std::log10(1e5)) << m[0];
  }

  // Log axes drawn linear in log10: labelled decades with ticks between
  // them, labelled at 2 and 5 over three decades (0.1 to 100 ms), not over
  // five.
  const std::regex xtics(R"(set xtics out nomirror \(([^)]*)\))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(script, m, xtics));
  std::string ticks = m[1];
  EXPECT_NE(ticks.find("'0.1' -1"), std::string::npos) << ticks;
  EXPECT_NE(ticks.find("'10' 1"), std::string::npos) << ticks;
  EXPECT_NE(ticks.find("'2' 0.3010299956639812,"), std::string::npos) << ticks;
  EXPECT_NE(ticks.find("'' 0.47712125471966244 1"), std::string::npos) << ticks;  // 3 ms, unlabelled
  EXPECT_GE(count(ticks, "'' "), 12u);
  WindowMap wide = map;
  for (double& pulse : wide.pulsesMs) pulse = std::pow(pulse / 0.1, 5.0 / 3.0) * 1e-3;
  const std::string wideScript = windowPlotScript(wide, Language::kEnglish, PlotFormat::png);
  ASSERT_TRUE(std::regex_search(wideScript, m, xtics));
  ticks = m[1];
  EXPECT_NE(ticks.find("'0.001' -3"), std::string::npos) << ticks;
  EXPECT_NE(ticks.find("'' 0.3010299956639812 1"), std::string::npos) << ticks;  // 2 ms, unlabelled
  EXPECT_GE(count(ticks, "'' "), 35u);

  // No file name: the picture goes to standard output.
  EXPECT_EQ(script.find("set output '"), std::string::npos);
  EXPECT_NE(script.find("set output\n"), std::string::npos);
}

TEST(WindowPlotScript, TheTitleNamesTheThresholdShownInBothLanguages) {
  const WindowMap map = syntheticWindow(20, "soften", 300);
  const std::string english = windowPlotScript(map, Language::kEnglish, PlotFormat::svg);
  EXPECT_NE(english.find("depth reached by soften (300 °C)"), std::string::npos);
  EXPECT_NE(english.find("'soften not reached'"), std::string::npos);
  const std::string russian = windowPlotScript(map, Language::kRussian, PlotFormat::svg);
  EXPECT_NE(russian.find("глубина, до которой доходит soften (300 °C)"), std::string::npos);
  for (const std::string* s : {&english, &russian}) {
    for (const char* hardened : {"Hardened", "ardened depth", "закалки"}) {
      EXPECT_EQ(s->find(hardened), std::string::npos) << hardened;
    }
  }
  // A small grid is drawn at several pixels a cell, the figures between
  // its cells bilinear, framed at its first and last values.
  EXPECT_EQ(count(english, "binary array=(380,380)"), 2u);
  EXPECT_NE(english.find("set xrange [-1:2]"), std::string::npos);
}

TEST(WindowPlotScript, NothingMeltsNothingUnreachedAndAnAxisOfLessThanADecade) {
  WindowMap map = syntheticWindow(12, "Ac3", 798);
  map.surfaceLimitC.reset();
  for (unsigned char& m : map.melts) m = 0;
  for (float& d : map.depthMm) d = 0.25f;
  map.pulsesMs = {2, 2.2, 2.4, 2.6, 2.8, 3, 3.2, 3.4, 3.6, 3.8, 4, 4.2};
  const std::string script = windowPlotScript(map, Language::kEnglish, PlotFormat::svg);
  for (const char* absent : {"surface melts", "melting boundary", "not reached"}) {
    EXPECT_EQ(script.find(absent), std::string::npos) << absent;
  }
  // Within a decade every whole multiple is labelled.
  EXPECT_NE(script.find("'2' 0.3010299956639812, '3' 0.47712125471966244, '4' 0.6020599913279624"),
            std::string::npos);
}

// The colour the map gives the cell of pulse i and power density j on a
// grid of a pixel a cell: the mask raster's pixel, the last of the script's
// bytes before its end, none where the depth's scale shows through.
std::optional<unsigned> maskColour(const std::string& script, const WindowMap& map, std::size_t i, std::size_t j) {
  const std::string end = "\nset output\n";
  const std::size_t nx = map.pulsesMs.size(), ny = map.powerDensitiesWcm2.size();
  const std::size_t masks = script.size() - end.size() - nx * ny * 4;
  const std::size_t at = masks + (j * nx + i) * 4;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(script[at + k])); };
  if (byte(3) == 0) return std::nullopt;
  return byte(0) << 16 | byte(1) << 8 | byte(2);
}

// With a cooling rate or a time above in the criterion, the map is of the
// hardened depth: the title states the criterion in full, and the cells
// that reach the threshold and harden nothing have a colour and a key entry
// of their own for the reason, apart from those the threshold never reaches.
TEST(WindowPlotScript, CellsThatReachTheThresholdAndHardenNothingSayWhy) {
  WindowMap map = syntheticWindow(300, "Ac3", 798);
  map.criticalRateKs = 300;
  map.minTimeAboveMs = 5;
  // A reached, hardened cell, one cooling too slowly, one too short above,
  // and one the threshold does not reach.
  const std::size_t hardened = map.at(150, 240), slow = map.at(299, 120), brief = map.at(60, 295),
                    cold = map.at(0, 0);
  ASSERT_GT(map.depthMm[hardened], 0);
  ASSERT_GT(map.depthMm[slow], 0);
  ASSERT_GT(map.depthMm[brief], 0);
  ASSERT_FALSE(map.melts[hardened] || map.melts[slow] || map.melts[brief]);
  ASSERT_EQ(map.depthMm[cold], 0);
  map.depthMm[slow] = map.depthMm[brief] = 0;
  map.notHardened[slow] = NotHardened::kCoolsTooSlowly;
  map.notHardened[brief] = NotHardened::kTooShortAbove;
  const std::string script = windowPlotScript(map, Language::kEnglish, PlotFormat::png);
  EXPECT_NE(script.find("set title 'pulseheat — c45: hardened depth (Ac3 798 °C, cooling at least 300 K/s, at least "
                        "5 ms above it)'"),
            std::string::npos);
  EXPECT_NE(script.find("title 'Ac3 reached, cooling below 300 K/s'"), std::string::npos);
  EXPECT_NE(script.find("title 'Ac3 reached, under 5 ms above it'"), std::string::npos);
  EXPECT_EQ(script.find("does not apply"), std::string::npos);
  EXPECT_EQ(maskColour(script, map, 150, 240), std::nullopt);
  EXPECT_EQ(maskColour(script, map, 299, 120), 0xc2a5cfu);
  EXPECT_EQ(maskColour(script, map, 60, 295), 0xfdb863u);
  EXPECT_EQ(maskColour(script, map, 0, 0), 0xcfcfcfu);

  const std::string russian = windowPlotScript(map, Language::kRussian, PlotFormat::png);
  EXPECT_NE(russian.find("глубина закалки (Ac3 798 °C, охлаждение не медленнее 300 К/с, не меньше 5 мс выше порога)"),
            std::string::npos);
  EXPECT_NE(russian.find("'Ac3 достигается, охлаждение медленнее 300 К/с'"), std::string::npos);
}

// The record's verdict to the map's reason: only a cell without a hardened
// depth has one, and a cell the threshold does not reach has none (it is
// told apart by its surface peak).
TEST(WindowMap, ACellThatHardensNothingKeepsItsReason) {
  WindowFigures w = test::handMadeWindow();
  w.cells.resize(5, w.cells.front());
  const std::pair<HardeningVerdictFigures, std::optional<double>> cells[] = {
      {HardeningVerdictFigures::ByCooling, 0.2},
      {HardeningVerdictFigures::ByCooling, std::nullopt},
      {HardeningVerdictFigures::ByTimeAbove, std::nullopt},
      {HardeningVerdictFigures::ThresholdNotAbove500, std::nullopt},
      {HardeningVerdictFigures::NotReached, std::nullopt},
  };
  const NotHardened expected[] = {NotHardened::kNo, NotHardened::kCoolsTooSlowly, NotHardened::kTooShortAbove,
                                  NotHardened::kNotApplicable, NotHardened::kNo};
  for (std::size_t k = 0; k < 5; ++k) {
    w.cells[k].pulseMs = 0.5;
    w.cells[k].powerDensityWcm2 = 1e3 * static_cast<double>(k + 1);
    w.cells[k].verdict = cells[k].first;
    w.cells[k].hardenedDepthMm = cells[k].second;
  }
  const WindowMap map = windowMapOf(w);
  ASSERT_EQ(map.notHardened.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(map.notHardened[map.at(0, k)], expected[k]) << k;
    EXPECT_EQ(map.depthMm[map.at(0, k)], static_cast<float>(cells[k].second.value_or(0))) << k;
  }
}

class WindowPlotFiles : public support::FolderTest {};

TEST_F(WindowPlotFiles, ALargeWindowIsASmallFileWithOneImage) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
  const WindowMap map = syntheticWindow(300, "Ac3", 798);
  const std::string svg = (dir_ / "w.svg").string(), png = (dir_ / "w.png").string();
  plotWindow(svg, map, Language::kEnglish);
  plotWindow(png, map, Language::kRussian);
  const std::string text = readFile("w.svg");
  EXPECT_NE(text.find("</svg>"), std::string::npos);
  // The map is one embedded picture, not an element a cell.
  EXPECT_EQ(count(text, "<image"), 2u);
  EXPECT_LT(text.size(), 1000000u);
  EXPECT_LT(count(text, "<path"), 200u);
  for (const char* words : {"depth reached by Ac3 (798 °C)", "lines of constant depth", "0.1 mm"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
  EXPECT_EQ(readFile("w.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace ph
