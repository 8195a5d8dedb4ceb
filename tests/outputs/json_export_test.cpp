// The JSON read back by nlohmann: the keys, the nulls of figures that do not
// exist, the full precision of the doubles, and where the text goes.
#include "outputs/json_export.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "outputs/figures_fixture.h"
#include "outputs/output_file.h"

namespace ph {
namespace {

using nlohmann::json;

// Checks the JSON record of a run by parsing the exported text again and comparing it with the
// fixture it was made from. Key sets are compared whole through keysOf, so a missing key and an
// unexpected one both fail, whatever their order. Most tests change a fresh copy of the fixture
// and look at the parsed tree; the last two follow the same text to a stream, to paths that cannot
// be written and to a file that already exists.
std::set<std::string> keysOf(const json& object) {
  std::set<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.insert(it.key());
  return keys;
}

TEST(RunJson, HasTheTopLevelKeysAndEveryInputOfTheCaseWithTheDerivedFigures) {
  RunFigures f = test::handMadeFigures();
  json j = json::parse(runJsonText(f));
  EXPECT_EQ(keysOf(j), (std::set<std::string>{"program", "case", "points", "answers", "warnings"}));
  EXPECT_EQ(j["program"]["name"], "pulseheat");
  EXPECT_EQ(j["program"]["version"], "1.0");

  const json& c = j["case"];
  for (const char* key : {"pulse_ms", "density_kg_m3", "heat_capacity_J_kgK", "conductivity_W_mK",
                          "power_density_W_cm2", "surface_max_C", "ambient_C", "first_level_C", "level_step_C",
                          "depth_mm", "points", "error", "diffusivity_m2_s", "flux_W_m2", "material", "thresholds"}) {
    // Expected rather than asserted, so one run reports each missing key.
    EXPECT_TRUE(c.contains(key)) << key;
  }
  EXPECT_EQ(c["material"], "carbon steel");
  EXPECT_EQ(c["points"], 3);
  // a = k/(ρ·c) for 16.7, 7800, 500, worked by hand; q0 from the surface
  // rise 1980 K: q0 = 1980·k·sqrt(π/(a·to))/2.
  EXPECT_DOUBLE_EQ(c["diffusivity_m2_s"].get<double>(), 16.7 / 3.9e6);
  EXPECT_NEAR(c["flux_W_m2"].get<double>(), 4.478171e8, 1.0e2);
  // 1 W/cm² is 1e4 W/m²; the tolerance leaves room for rounding in the conversion.
  EXPECT_NEAR(c["power_density_W_cm2"].get<double>() * 1.0e4, c["flux_W_m2"].get<double>(), 1.0e-3);
  EXPECT_EQ(c["surface_max_C"], 2000.0);
  // The fixture sets no power density, so the flux is derived from the surface maximum. Setting
  // one turns this to "power_density", as a later test does.
  EXPECT_EQ(c["flux_from"], "surface_max");
  // A threshold that happens to be named "melt" does not fill the case's melting temperature.
  EXPECT_TRUE(c["melting_C"].is_null());
  EXPECT_EQ(c["ac3_C"], 850.0);
  ASSERT_EQ(c["thresholds"].size(), 2u);
  EXPECT_EQ(c["thresholds"][1]["name"], "melt");
  EXPECT_EQ(c["thresholds"][1]["temperature_C"], 2500.0);
}

TEST(RunJson, PointsCarryTheirExtremesAndCrossingsWithNullWhereAFigureDoesNotExist) {
  json j = json::parse(runJsonText(test::handMadeFigures()));
  const json& points = j["points"];
  ASSERT_EQ(points.size(), 3u);
  const std::set<std::string> pointKeys{"j",
                                        "depth_mm",
                                        "crosses_levels",
                                        "in_report",
                                        "max_temperature_C",
                                        "time_of_max_ms",
                                        "max_heating_rate_K_s",
                                        "max_heating_rate_time_ms",
                                        "max_heating_rate_temperature_C",
                                        "max_cooling_rate_K_s",
                                        "max_cooling_rate_time_ms",
                                        "max_cooling_rate_temperature_C",
                                        "steepest_gradient_K_m",
                                        "steepest_gradient_time_ms",
                                        "steepest_gradient_temperature_C",
                                        "crossings"};
  // The surface lacks its extremes and still must have the same keys as the others: a figure that
  // does not exist is a null value, not an absent key.
  for (const json& p : points) EXPECT_EQ(keysOf(p), pointKeys);

  // The surface has no rate extremes: null, not 0.
  EXPECT_TRUE(points[0]["max_heating_rate_K_s"].is_null());
  EXPECT_TRUE(points[0]["steepest_gradient_time_ms"].is_null());
  EXPECT_EQ(points[1]["max_cooling_rate_K_s"], -1.75e5);
  EXPECT_EQ(points[1]["max_cooling_rate_time_ms"], 1.9);
  EXPECT_EQ(points[1]["steepest_gradient_temperature_C"], 420.0);

  // This crossing is at 2000 °C, the surface's own peak. The curve only touches the level, so the
  // time above is a real 0 while the rates are null; the two must not be confused.
  const json& peakRow = points[0]["crossings"][1];
  EXPECT_EQ(keysOf(peakRow), (std::set<std::string>{"level_C", "heating_time_ms", "cooling_time_ms",
                                                    "heating_rate_K_s", "cooling_rate_K_s", "heating_gradient_K_m",
                                                    "cooling_gradient_K_m", "time_above_ms"}));
  EXPECT_TRUE(peakRow["heating_rate_K_s"].is_null());
  EXPECT_EQ(peakRow["time_above_ms"], 0.0);
  EXPECT_EQ(points[0]["crossings"][0]["cooling_rate_K_s"], -1.5e4);
}

TEST(RunJson, DoublesReadBackToTheSameBits) {
  RunFigures f = test::handMadeFigures();
  // One third has no finite binary or decimal form, so a writer that rounds to fewer digits than a
  // double needs would read back as a different value. The comparisons below are therefore exact,
  // with no tolerance.
  f.points[2].depthMm = 1.0 / 3.0;
  f.answers.thresholds[0].depthReachedMm = 0.06812345678901234;
  json j = json::parse(runJsonText(f));
  EXPECT_EQ(j["points"][1]["max_temperature_C"].get<double>(), 0.1 + 0.2 + 900);
  EXPECT_EQ(j["points"][2]["depth_mm"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(j["answers"]["thresholds"][0]["depth_reached_mm"].get<double>(), 0.06812345678901234);
  // flux() is computed again from the same case, so the same bits are expected from both sides.
  EXPECT_EQ(j["case"]["flux_W_m2"].get<double>(), f.inputCase.flux());
}

TEST(RunJson, AnswersPerThresholdPerPointWithNullsForWhatIsNotReached) {
  json j = json::parse(runJsonText(test::handMadeFigures()));
  const json& a = j["answers"];
  EXPECT_EQ(keysOf(a),
            (std::set<std::string>{"thresholds", "t8_5", "cooling_to_500", "hardening", "melting"}));
  ASSERT_EQ(a["thresholds"].size(), 2u);
  const json& ac3 = a["thresholds"][0];
  EXPECT_EQ(ac3["name"], "Ac3");
  EXPECT_EQ(ac3["temperature_C"], 850.0);
  EXPECT_EQ(ac3["depth_reached_mm"], 0.068);
  ASSERT_EQ(ac3["points"].size(), 3u);
  // j is the point's own number, counted from 1, so array index 1 holds j = 2.
  EXPECT_EQ(ac3["points"][1]["j"], 2);
  EXPECT_EQ(ac3["points"][1]["time_above_ms"], 0.7);
  EXPECT_EQ(ac3["points"][1]["cooling_rate_K_s"], -2.1e5);
  // The third point's entry is empty in the fixture. It stays in the list with nulls, so positions
  // still match the points.
  EXPECT_TRUE(ac3["points"][2]["heating_time_ms"].is_null());

  // A threshold given no per-point entries still lists every point, all null.
  const json& melt = a["thresholds"][1];
  EXPECT_TRUE(melt["depth_reached_mm"].is_null());
  ASSERT_EQ(melt["points"].size(), 3u);
  EXPECT_TRUE(melt["points"][0]["cooling_time_ms"].is_null());

  ASSERT_EQ(a["t8_5"].size(), 3u);
  EXPECT_EQ(a["t8_5"][0]["t8_5_ms"], 4.5);
  EXPECT_TRUE(a["t8_5"][2]["t8_5_ms"].is_null());
  ASSERT_EQ(a["cooling_to_500"].size(), 3u);
  EXPECT_EQ(a["cooling_to_500"][1]["j"], 2);
  EXPECT_EQ(a["cooling_to_500"][1]["from_C"], 800.0);
  EXPECT_EQ(a["cooling_to_500"][1]["time_ms"], 2.25);
  // Written as the same expression as in the fixture, 300 K over 2.25 ms, so exact equality holds.
  EXPECT_EQ(a["cooling_to_500"][1]["mean_rate_K_s"], 300.0 / 2.25e-3);
  EXPECT_TRUE(a["cooling_to_500"][2]["mean_rate_K_s"].is_null());
  const json& h = a["hardening"];
  EXPECT_EQ(h["threshold"], "Ac3");
  EXPECT_EQ(h["threshold_C"], 850.0);
  // Readers of the file may depend on this wording. The start is the lower of 800 °C and the peak:
  // a point peaking at 700 °C would be measured from 700.
  EXPECT_EQ(h["criterion"]["cooling_measure"], "mean cooling rate from min(800 °C, peak) to 500 °C");
  EXPECT_EQ(h["criterion"]["critical_rate_K_s"], 600.0);
  // The fixture sets no least time above the threshold, so that part of the criterion is null, not
  // 0.
  EXPECT_TRUE(h["criterion"]["min_time_above_ms"].is_null());
  EXPECT_EQ(h["applicable"], true);
  EXPECT_EQ(h["verdict"], "cooling");
  EXPECT_EQ(h["hardened_depth_mm"], 0.0625);
  EXPECT_EQ(h["threshold_depth_mm"], 0.068);
  EXPECT_EQ(h["cooling_from_C"], 800.0);
  // The rate at the hardened depth equals the critical 600 K/s; the one at the deeper threshold
  // depth, 500 K/s, falls below it, which fits the verdict "cooling".
  EXPECT_EQ(h["mean_cooling_rate_K_s"], 600.0);
  EXPECT_EQ(h["threshold_depth_mean_cooling_rate_K_s"], 500.0);
  EXPECT_EQ(h["surface_time_above_ms"], 9.3);
  EXPECT_EQ(a["melting"]["melts"], false);
  EXPECT_TRUE(a["melting"]["melted_depth_mm"].is_null());
  // With nothing to warn of, the list is an empty array and not null, so a reader can loop over it
  // without a check.
  EXPECT_TRUE(j["warnings"].is_array());
  EXPECT_TRUE(j["warnings"].empty());
}

TEST(RunJson, AnswersAbsentForTheCaseAreNullAndWarningsAreListed) {
  RunFigures f = test::handMadeFigures();
  // Clears the answers but leaves the three points, which separates what depends on the answers
  // from what depends on the points.
  f.answers = {};
  f.warnings = {"the model ignores latent heat", "Ac3 lies below the first level"};
  f.inputCase.powerDensity = 5.0e4;
  json j = json::parse(runJsonText(f));
  EXPECT_TRUE(j["answers"]["hardening"].is_null());
  EXPECT_TRUE(j["answers"]["melting"].is_null());
  EXPECT_TRUE(j["answers"]["thresholds"].empty());
  // One entry per point is written even though the answers hold no t8/5 values at all, whereas the
  // threshold list above is empty.
  EXPECT_EQ(j["answers"]["t8_5"].size(), 3u);
  EXPECT_EQ(j["warnings"], json::array({"the model ignores latent heat", "Ac3 lies below the first level"}));
  EXPECT_EQ(j["case"]["flux_from"], "power_density");
  EXPECT_EQ(j["case"]["power_density_W_cm2"], 5.0e4);
  // 5e4 W/cm² times 1e4 gives 5e8 W/m².
  EXPECT_EQ(j["case"]["flux_W_m2"], 5.0e8);
}

TEST(RunJson, DashWritesToStandardOutputAndAnUnwritableFileNamesItselfAndTheReason) {
  RunFigures f = test::handMadeFigures();
  std::ostringstream out;
  // The stream is passed in, so the test can catch what would go to standard output.
  writeRunJson("-", f, out);
  EXPECT_EQ(out.str(), runJsonText(f));
  EXPECT_EQ(out.str().back(), '\n');

  const std::string missing = "/nonexistent-pulseheat-dir/run.json";
  try {
    writeRunJson(missing, f, out);
    // Reached only if nothing was thrown. FAIL records the failure and returns from the test; it
    // does not throw, so the handler below does not see it.
    FAIL() << "no error for " << missing;
  } catch (const OutputFileError& e) {
    EXPECT_EQ(e.path(), missing);
    // Comparing with std::errc matches the portable condition, whatever category the error code
    // carries.
    EXPECT_EQ(e.reason(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(std::string(e.what()), "cannot write " + missing + ": " + e.reason().message());
  }
  // A folder exists but cannot be replaced by a file. Only the type of the error is checked here,
  // not its reason.
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_THROW(writeRunJson(folder, f, out), OutputFileError);
}

TEST(RunJson, ReplacesAFileAndWritesItWhole) {
  // The process id keeps test processes running at the same time from sharing the file.
  const auto path = std::filesystem::temp_directory_path() / ("pulseheat-json-" + std::to_string(::getpid()) + ".json");
  {
    // The inner block closes the stream, which flushes the old content to disk before the export
    // replaces it.
    std::ofstream old(path);
    // Much longer than the record, so if the old file were overwritten without being cut short,
    // its tail of x would remain and the comparison below would fail.
    old << std::string(100000, 'x');
  }
  RunFigures f = test::handMadeFigures();
  writeRunJson(path.string(), f);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), runJsonText(f));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace ph
