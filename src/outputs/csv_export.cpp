#include "outputs/csv_export.h"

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
    rows.end();
  }
  return rows.text();
}

std::string windowCsvText(const WindowFigures& window) {
  Rows rows;
  for (const char* name : {"pulse_ms", "power_density_W_cm2", "surface_peak_C", "melts"}) rows.add(name);
  for (const Threshold& t : window.thresholds) rows.add(field(t.name + "_depth_mm"));
  rows.add("t8_5_ms");
  rows.end();

  for (const WindowCellFigures& cell : window.cells) {
    rows.add(cell.pulseMs);
    rows.add(cell.powerDensityWcm2);
    rows.add(cell.surfacePeakC);
    rows.add(cell.melts ? "1" : "0");
    for (std::size_t k = 0; k < window.thresholds.size(); ++k) {
      rows.add(k < cell.depthReachedMm.size() ? cell.depthReachedMm[k] : std::nullopt);
    }
    rows.add(cell.t85Ms);
    rows.end();
  }
  return rows.text();
}

void writeRunCsv(const std::string& path, const RunFigures& figures, std::ostream& standardOutput) {
  writeOutput(path, runCsvText(figures), standardOutput);
}

void writeWindowCsv(const std::string& path, const WindowFigures& window, std::ostream& standardOutput) {
  writeOutput(path, windowCsvText(window), standardOutput);
}

}  // namespace ph
