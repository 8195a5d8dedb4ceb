#include "outputs/csv_export.h"

#include <charconv>
#include <optional>
#include <vector>

#include "base/number_text.h"
#include "outputs/output_file.h"

namespace ph {

namespace {

// A field is quoted only when it must be (a threshold's name is the user's).
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string field(const std::optional<double>& value) {
  return value ? shortestText(*value) : std::string();
}

class Rows {
 public:
  void add(const std::string& text) { row_.push_back(text); }
  void add(const std::optional<double>& value) { row_.push_back(field(value)); }
  void end() {
    for (std::size_t i = 0; i < row_.size(); ++i) {
      if (i) text_ += ',';
      text_ += row_[i];
    }
    text_ += '\n';
    row_.clear();
  }
  std::string text() const { return text_; }

 private:
  std::vector<std::string> row_;
  std::string text_;
};

void addExtremeHeader(Rows& rows, const std::string& stem, const std::string& unit) {
  rows.add(stem + "_" + unit);
  rows.add(stem + "_time_ms");
  rows.add(stem + "_temperature_C");
}

void addExtreme(Rows& rows, const std::optional<Extreme>& e) {
  rows.add(e ? std::optional(e->value) : std::nullopt);
  rows.add(e ? std::optional(e->timeMs) : std::nullopt);
  rows.add(e ? std::optional(e->temperatureC) : std::nullopt);
}

}  // namespace

std::string runCsvText(const RunFigures& figures) {
  Rows rows;
  for (const char* name : {"j", "depth_mm", "max_temperature_C", "time_of_max_ms"}) rows.add(name);
  addExtremeHeader(rows, "max_heating_rate", "K_s");
  addExtremeHeader(rows, "max_cooling_rate", "K_s");
  addExtremeHeader(rows, "steepest_gradient", "K_m");
  for (const ThresholdFigures& t : figures.answers.thresholds) {
    for (const char* suffix : {"_heating_time_ms", "_cooling_time_ms", "_time_above_ms", "_cooling_rate_K_s"}) {
      rows.add(field(t.name + suffix));
    }
  }
  rows.add("t8_5_ms");
  rows.add("cooling_from_C");
  rows.add("mean_cooling_rate_K_s");
  rows.add("crosses_levels");
  rows.add("in_report");
  rows.end();

  for (std::size_t i = 0; i < figures.points.size(); ++i) {
    const PointFigures& p = figures.points[i];
    rows.add(std::to_string(p.j));
    rows.add(p.depthMm);
    rows.add(p.maxTemperatureC);
    rows.add(p.timeOfMaxMs);
    addExtreme(rows, p.maxHeatingRate);
    addExtreme(rows, p.maxCoolingRate);
    addExtreme(rows, p.steepestGradient);
    for (const ThresholdFigures& t : figures.answers.thresholds) {
      const ThresholdAtPointFigures* at = thresholdAt(t, i);
      ThresholdAtPointFigures none;
      if (!at) at = &none;
      rows.add(at->heatingTimeMs);
      rows.add(at->coolingTimeMs);
      rows.add(at->timeAboveMs);
      rows.add(at->coolingRateKs);
    }
    rows.add(t85At(figures.answers, i));
    const auto cooling = coolingAt(figures.answers, i);
    rows.add(cooling ? std::optional(cooling->fromC) : std::nullopt);
    rows.add(cooling ? std::optional(cooling->rateKs) : std::nullopt);
    rows.add(p.crossesLevels ? "1" : "0");
    rows.add(p.inReport ? "1" : "0");
    rows.end();
  }
  return rows.text();
}

namespace {

std::string windowCsvHeader(const WindowFigures& window) {
  Rows rows;
  for (const char* name : {"pulse_ms", "power_density_W_cm2", "surface_peak_C", "melts", "melting_margin_K"})
    rows.add(name);
  for (const Threshold& t : window.thresholds) rows.add(field(t.name + "_depth_mm"));
  const std::string target =
      window.hardening < window.thresholds.size() ? window.thresholds[window.hardening].name : "threshold";
  rows.add("hardened_depth_mm");
  rows.add("hardening");
  rows.add(field(target + "_depth_cooling_from_C"));
  rows.add(field(target + "_depth_mean_cooling_rate_K_s"));
  rows.add("t8_5_ms");
  rows.end();
  return rows.text();
}

// A cell's row appended to `row`, each number in its shortest exact text as
// shortestText gives it, without a string of its own per field.
void appendNumber(std::string& row, double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  row.append(buffer, ec == std::errc{} ? end : buffer);
}

// ",value", or "," alone for a figure that does not exist.
void appendField(std::string& row, const std::optional<double>& value) {
  row += ',';
  if (value) appendNumber(row, *value);
}

void appendWindowRow(std::string& row, const WindowCellFigures& cell, std::size_t thresholds) {
  appendNumber(row, cell.pulseMs);
  row += ',';
  appendNumber(row, cell.powerDensityWcm2);
  row += ',';
  appendNumber(row, cell.surfacePeakC);
  row += cell.melts ? ",1" : ",0";
  appendField(row, cell.meltingMarginK);
  for (std::size_t k = 0; k < thresholds; ++k) {
    appendField(row, k < cell.depthReachedMm.size() ? cell.depthReachedMm[k] : std::nullopt);
  }
  appendField(row, cell.hardenedDepthMm);
  row += ',';
  row += hardeningVerdictName(cell.verdict);
  const auto& cooling = cell.coolingAtThresholdDepth;
  appendField(row, cooling ? std::optional(cooling->fromC) : std::nullopt);
  appendField(row, cooling ? std::optional(cooling->rateKs) : std::nullopt);
  appendField(row, cell.t85Ms);
  row += '\n';
}

}  // namespace

std::string windowCsvText(const WindowFigures& window) {
  std::string text = windowCsvHeader(window);
  for (const WindowCellFigures& cell : window.cells) appendWindowRow(text, cell, window.thresholds.size());
  return text;
}

WindowCsvWriter::WindowCsvWriter(const std::string& path, const WindowFigures& window,
                                 std::ostream& standardOutput)
    : out_(path, standardOutput), thresholds_(window.thresholds.size()) {
  out_.write(windowCsvHeader(window));
}

void WindowCsvWriter::add(const WindowCellFigures& cell) {
  row_.clear();
  appendWindowRow(row_, cell, thresholds_);
  out_.write(row_);
}

void WindowCsvWriter::finish() {
  out_.commit();
}

void writeRunCsv(const std::string& path, const RunFigures& figures, std::ostream& standardOutput) {
  writeOutput(path, runCsvText(figures), standardOutput);
}

void writeWindowCsv(const std::string& path, const WindowFigures& window, std::ostream& standardOutput) {
  writeOutput(path, windowCsvText(window), standardOutput);
}

}  // namespace ph
