/*
 * Turns computed figures into comma-separated tables: one row per depth point of a run, per cell
 * of a window or per row of a sweep. The run and sweep tables go through Rows, which gathers
 * fields and joins them at end(); the window table appends straight to a string, so that the whole
 * text and the cell-by-cell writer share the same code. Header and data are written by separate
 * statements under matching conditions, so a column added to one has to be added to the other at
 * the same place. A figure that does not exist becomes an empty field, which keeps the later
 * columns aligned.
 */
#include "outputs/csv_export.h"

#include <algorithm>
#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "base/number_text.h"
#include "outputs/output_file.h"

namespace ph {

namespace {

// A field is quoted only when it must be (a threshold's name is the user's).
std::string field(const std::string& text) {
  // Quotes inside the text are doubled and the whole is wrapped, so a"b becomes "a""b". A
  // semicolon does not call for quotes, which lets the passage lists in runCsvText go out as they
  // are.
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

// Builds the text row by row: add() appends a field, end() joins the fields with commas and starts
// a new row. Text is taken as it is, so a caller passes anything that may hold a comma or a quote
// through field() first.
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
  // Counts the fields of the row in progress; it is 0 again after end(), so a header's width has
  // to be read before that call.
  std::size_t size() const { return row_.size(); }

 private:
  std::vector<std::string> row_;
  std::string text_;
};

void addExtremeHeader(Rows& rows, const std::string& stem, const std::string& unit) {
  rows.add(stem + "_" + unit);
  rows.add(stem + "_time_ms");
  rows.add(stem + "_temperature_C");
}

// Adds three fields even without an extreme, in the order of addExtremeHeader: value, time,
// temperature.
void addExtreme(Rows& rows, const std::optional<Extreme>& e) {
  rows.add(e ? std::optional(e->value) : std::nullopt);
  rows.add(e ? std::optional(e->timeMs) : std::nullopt);
  rows.add(e ? std::optional(e->temperatureC) : std::nullopt);
}

}  // namespace

// Columns that depend on the input (thresholds, history, pulses, spot) are settled while the
// header is built, and the loop over the points repeats the same conditions in the same order.
std::string runCsvText(const RunFigures& figures) {
  Rows rows;
  for (const char* name : {"j", "depth_mm", "max_temperature_C", "time_of_max_ms"}) rows.add(name);
  addExtremeHeader(rows, "max_heating_rate", "K_s");
  addExtremeHeader(rows, "max_cooling_rate", "K_s");
  addExtremeHeader(rows, "steepest_gradient", "K_m");
  for (const ThresholdFigures& t : figures.answers.thresholds) {
    for (const char* suffix : {"_heating_time_ms", "_cooling_time_ms", "_time_above_ms", "_cooling_rate_K_s"}) {
      // The suffix is joined on before quoting, so that the quotes enclose the complete column
      // name.
      rows.add(field(t.name + suffix));
    }
  }
  rows.add("t8_5_ms");
  rows.add("cooling_from_C");
  rows.add("mean_cooling_rate_K_s");
  rows.add("crosses_levels");
  rows.add("in_report");
  // A train's, a schedule's or a plate's columns follow the others, so a
  // single pulse's file is what it always was.
  const bool history = figures.history.has_value();
  // A numerical history's estimates follow its figures.
  const bool numerical = history && figures.numerical.has_value();
  std::size_t pulses = 0;
  // The widest point sets the number of pulse columns; a point with fewer pulses gets empty fields
  // for the rest.
  for (const PointFigures& p : figures.points) pulses = std::max(pulses, p.pulses.size());
  if (history) {
    rows.add("peak_is_limit");
    for (const ThresholdFigures& t : figures.answers.thresholds) {
      rows.add(field(t.name + "_passages_ms"));
      if (numerical) rows.add(field(t.name + "_passages_error_ms"));
    }
    for (std::size_t k = 1; k <= pulses; ++k) {
      for (const char* suffix : {"_peak_C", "_peak_time_ms", "_before_C"}) {
        rows.add("pulse_" + std::to_string(k) + suffix);
      }
      if (numerical) {
        for (const char* suffix : {"_peak_error_K", "_before_error_K"}) rows.add("pulse_" + std::to_string(k) + suffix);
      }
    }
  }
  // A spot's beam and what the 1-D model gives, on every row, after the
  // others.
  const std::optional<SpotFigures>& spot = figures.spot;
  if (spot) {
    for (const char* name : {"power_W", "absorptivity", "spot", "speed_mm_s", "dwell_ms", "offset_mm",
                             "centre_power_density_W_cm2", "model_surface_peak_C", "rise_ratio"})
      rows.add(name);
  }
  rows.end();

  // The index i is the position in figures.points, and it is what thresholdAt, t85At and coolingAt
  // are asked with; p.j is just printed.
  for (std::size_t i = 0; i < figures.points.size(); ++i) {
    const PointFigures& p = figures.points[i];
    rows.add(std::to_string(p.j));
    rows.add(p.depthMm);
    rows.add(p.maxTemperatureC);
    // A peak that is a limit has no time to show, so the field stays empty; with a history the
    // peak_is_limit column marks such a row.
    rows.add(p.peakIsLimit ? std::nullopt : std::optional(p.timeOfMaxMs));
    addExtreme(rows, p.maxHeatingRate);
    addExtreme(rows, p.maxCoolingRate);
    addExtreme(rows, p.steepestGradient);
    for (const ThresholdFigures& t : figures.answers.thresholds) {
      const ThresholdAtPointFigures* at = thresholdAt(t, i);
      ThresholdAtPointFigures none;
      // A point without figures for this threshold still gets its four fields, read from a
      // default-constructed object. It is declared inside the loop body and so outlives the reads
      // below.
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
    if (history) {
      rows.add(p.peakIsLimit ? "1" : "0");
      // Every passage's time, up and down in turn from the first one up.
      for (const ThresholdFigures& t : figures.answers.thresholds) {
        const ThresholdAtPointFigures* at = thresholdAt(t, i);
        std::string times, errors;
        if (at) {
          for (std::size_t k = 0; k < at->passages.size(); ++k) {
            const PassageFigures& x = at->passages[k];
            // Both lists get their separator at the same k, so entry k of one belongs to entry k
            // of the other. Two passages at 1.5 and 3 ms with an estimate of 0.1 for the first
            // alone give "1.5;3" and "0.1;".
            times += (k ? ";" : "") + shortestText(x.timeMs);
            // An estimate missing is an empty entry between the separators.
            errors += (k ? ";" : "") + (x.timeErrorMs ? shortestText(*x.timeErrorMs) : std::string());
          }
        }
        rows.add(times);
        if (numerical) rows.add(errors);
      }
      for (std::size_t k = 0; k < pulses; ++k) {
        // Pulse k here is headed pulse_(k + 1), as the header counts from 1.
        const PulseFigures* q = k < p.pulses.size() ? &p.pulses[k] : nullptr;
        rows.add(q ? std::optional(q->peakC) : std::nullopt);
        rows.add(q ? q->timeOfPeakMs : std::nullopt);
        rows.add(q ? std::optional(q->beforeC) : std::nullopt);
        if (numerical) {
          rows.add(q ? q->peakErrorK : std::nullopt);
          rows.add(q ? q->beforeErrorK : std::nullopt);
        }
      }
    }
    if (spot) {
      // Figures with a spot must come from a case with a beam, because the beam is dereferenced
      // without a test.
      const BeamSettings& b = *figures.inputCase.beam;
      rows.add(b.powerW);
      rows.add(std::optional(b.absorptivity));
      rows.add(field(b.spotText()));
      rows.add(b.speedMmS);
      rows.add(spot->dwellMs);
      rows.add(std::optional(b.offsetMm));
      rows.add(std::optional(spot->centrePowerDensityWcm2));
      const auto& d = spot->oneDimensional;
      rows.add(d ? std::optional(d->modelSurfacePeakC) : std::nullopt);
      rows.add(d ? std::optional(d->riseRatio) : std::nullopt);
    }
    rows.end();
  }
  return rows.text();
}

namespace {

// Writes the header that appendWindowRow's fields have to follow in number and order. It is shared
// by windowCsvText and WindowCsvWriter, so both give the same first line.
std::string windowCsvHeader(const WindowFigures& window) {
  Rows rows;
  rows.add(window.axes == WindowAxes::speedPower ? "speed_mm_s" : "pulse_ms");
  rows.add(window.axes == WindowAxes::pulsePowerDensity ? "power_density_W_cm2" : "power_W");
  for (const char* name : {"surface_peak_C", "melts", "melting_margin_K"}) rows.add(name);
  for (const Threshold& t : window.thresholds) rows.add(field(t.name + "_depth_mm"));
  // The columns for cooling at the threshold's depth carry the name of the hardening threshold. An
  // index past the end of the list falls back to the plain word "threshold", so the columns exist
  // either way.
  const std::string target =
      window.hardening < window.thresholds.size() ? window.thresholds[window.hardening].name : "threshold";
  rows.add("hardened_depth_mm");
  rows.add("hardening");
  rows.add(field(target + "_depth_cooling_from_C"));
  rows.add(field(target + "_depth_mean_cooling_rate_K_s"));
  rows.add("t8_5_ms");
  if (window.tolerance) {
    rows.add("estimated_error");
    rows.add("converged");
  }
  rows.end();
  return rows.text();
}

// A cell's row appended to `row`, each number in its shortest exact text as
// shortestText gives it, without a string of its own per field.
void appendNumber(std::string& row, double value) {
  // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 64 are enough. If the conversion did report an error, nothing would be appended.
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
    // A cell may carry fewer depths than the window has thresholds; the missing ones become empty
    // fields so that the hardened depth stays in its column.
    appendField(row, k < cell.depthReachedMm.size() ? cell.depthReachedMm[k] : std::nullopt);
  }
  appendField(row, cell.hardenedDepthMm);
  row += ',';
  row += hardeningVerdictName(cell.verdict);
  const auto& cooling = cell.coolingAtThresholdDepth;
  appendField(row, cooling ? std::optional(cooling->fromC) : std::nullopt);
  appendField(row, cooling ? std::optional(cooling->rateKs) : std::nullopt);
  appendField(row, cell.t85Ms);
  // These two fields belong under estimated_error and converged, which the header has when the
  // window has a tolerance.
  if (cell.estimatedError) {
    appendField(row, cell.estimatedError);
    row += cell.converged ? ",1" : ",0";
  }
  row += '\n';
}

}  // namespace

std::string windowCsvText(const WindowFigures& window) {
  std::string text = windowCsvHeader(window);
  for (const WindowCellFigures& cell : window.cells) appendWindowRow(text, cell, window.thresholds.size());
  return text;
}

// Writes the header at once, before any cell is known, so the window's thresholds, axes and
// tolerance must already be set. The threshold count is kept to give each later row the header's
// number of depth fields.
WindowCsvWriter::WindowCsvWriter(const std::string& path, const WindowFigures& window,
                                 std::ostream& standardOutput)
    : out_(path, standardOutput), thresholds_(window.thresholds.size()) {
  out_.write(windowCsvHeader(window));
}

// Sends one complete row at a time, in the order of the calls. The row_ buffer is emptied and
// filled again instead of building a new string per cell.
void WindowCsvWriter::add(const WindowCellFigures& cell) {
  row_.clear();
  appendWindowRow(row_, cell, thresholds_);
  out_.write(row_);
}

// Comes after the last add(): the constructor and add() only write, and the commit happens here.
void WindowCsvWriter::finish() {
  out_.commit();
}

// Goes over the rows twice, because the header needs every threshold name before the first data
// row can be written. Rows naming A, B and then B, C give the depth columns A, B, C.
std::string sweepCsvText(const SweepFigures& sweep) {
  // The thresholds of every answered row, in the order they first appear.
  std::vector<std::string> thresholds;
  for (const SweepRowFigures& r : sweep.rows) {
    if (!r.figures) continue;
    for (const ThresholdFigures& t : r.figures->answers.thresholds) {
      if (std::find(thresholds.begin(), thresholds.end(), t.name) == thresholds.end()) thresholds.push_back(t.name);
    }
  }
  Rows rows;
  for (const std::string& c : sweep.columns) rows.add(field(c));
  rows.add("status");
  rows.add("reason");
  if (sweep.solve) {
    for (const char* name : {"solved_for", "target_depth_mm", "surface_limit_C", "limit_margin_K", "check_depth_mm",
                             "check_deviation"})
      rows.add(name);
  }
  // The material in force, unless a case column names it already.
  const bool material = std::find(sweep.columns.begin(), sweep.columns.end(), "material") == sweep.columns.end();
  if (material) rows.add("material");
  for (const char* name : {"pulse_ms", "power_density_W_cm2", "surface_peak_C", "ambient_C"}) rows.add(name);
  for (const std::string& t : thresholds) rows.add(field(t + "_depth_mm"));
  for (const char* name : {"hardening_threshold", "hardening_threshold_C", "critical_rate_K_s", "min_time_above_ms",
                           "hardening", "hardened_depth_mm", "hardened_depth_cooling_from_C",
                           "hardened_depth_mean_cooling_rate_K_s", "melting_C", "melts", "melting_margin_K",
                           "melted_depth_mm", "warnings"})
    rows.add(name);
  const std::size_t width = rows.size();
  rows.end();

  for (const SweepRowFigures& r : sweep.rows) {
    // A row with fewer cells than the sweep has columns is filled up with empty fields.
    for (std::size_t k = 0; k < sweep.columns.size(); ++k) rows.add(field(k < r.cells.size() ? r.cells[k] : ""));
    rows.add(r.refusal ? "refused" : "ok");
    rows.add(field(r.refusal.value_or("")));
    if (sweep.solve) {
      const SweepSolveFigures* sv = r.solve ? &*r.solve : nullptr;
      // Either pointer may be null: a row can lack solve figures, or have them without a result.
      // Each field below tests the pointer it reads, so six fields are added in every case.
      const solver::SolveResult* res = sv && sv->result ? &*sv->result : nullptr;
      // Names the unknown, not the input: with the pulse given, the power density was solved for,
      // and the other way round.
      rows.add(sv ? (sv->pulseGiven ? "power_density" : "pulse") : "");
      rows.add(sv ? std::optional(sv->targetDepthMm) : std::nullopt);
      rows.add(res ? res->surfaceLimitC : std::nullopt);
      rows.add(res ? res->marginK : std::nullopt);
      rows.add(res && r.figures ? res->checkedDepthMm : std::nullopt);
      rows.add(res && r.figures ? res->depthError : std::nullopt);
    }
    const RunFigures* f = r.figures ? &*r.figures : nullptr;
    // Filling up to the header's width works whatever optional columns were added before, since
    // the count includes them.
    if (!f) {
      // A refused row: its case columns and why, nothing else.
      while (rows.size() < width) rows.add("");
      rows.end();
      continue;
    }
    // The factor 1.0e-4 takes W/m2 to W/cm2: 5.0e7 becomes 5000. For the surface peak a numerical
    // result goes before a history, and a history before the closed form.
    const Case& c = f->inputCase;
    // A case the numerical solver computed has the flux and surface peak it
    // found, not the constant-property closed form's.
    const double powerDensity = f->numerical ? f->numerical->fluxWm2 * 1.0e-4 : c.flux() * 1.0e-4;
    // A train's is the hottest over all its pulses.
    const double surfacePeak = f->numerical ? f->numerical->surfacePeakC
                               : f->history ? f->history->surfacePeakC
                                            : c.surfaceMaxCelsius();
    if (material) rows.add(field(c.material));
    rows.add(std::optional(c.pulseMs));
    rows.add(std::optional(powerDensity));
    rows.add(std::optional(surfacePeak));
    rows.add(std::optional(c.ambient));
    for (const std::string& name : thresholds) {
      // Looked up by name, since a row's own thresholds may be fewer than the table's or in
      // another order. A name the row lacks gives an empty field.
      const auto t = std::find_if(f->answers.thresholds.begin(), f->answers.thresholds.end(),
                                  [&](const ThresholdFigures& x) { return x.name == name; });
      rows.add(t == f->answers.thresholds.end() ? std::nullopt : t->depthReachedMm);
    }
    // Hardening takes eight fields and melting four, whether or not the answers exist. The cooling
    // pair also needs atHardenedDepth, which can be absent when the rest is there.
    const auto& h = f->answers.hardening;
    rows.add(h ? field(h->threshold) : "");
    rows.add(h ? std::optional(h->thresholdC) : std::nullopt);
    rows.add(h ? h->criticalRateKs : std::nullopt);
    rows.add(h ? h->minTimeAboveMs : std::nullopt);
    rows.add(h ? hardeningVerdictName(h->verdict) : "");
    rows.add(h ? h->hardenedDepthMm : std::nullopt);
    rows.add(h && h->atHardenedDepth ? std::optional(h->atHardenedDepth->fromC) : std::nullopt);
    rows.add(h && h->atHardenedDepth ? std::optional(h->atHardenedDepth->rateKs) : std::nullopt);
    const auto& m = f->answers.melting;
    rows.add(m ? std::optional(m->meltingC) : std::nullopt);
    rows.add(m ? (m->melts ? "1" : "0") : "");
    // Taken from the surfacePeak chosen above, so it agrees with the row's surface_peak_C: melting
    // at 1500 with a peak of 1400 gives 100, and a peak of 1550 gives -50.
    rows.add(m ? std::optional(m->meltingC - surfacePeak) : std::nullopt);
    rows.add(m ? m->meltedDepthMm : std::nullopt);
    std::string warnings;
    // All warnings share one field, parted by " | "; the quoting comes after the joining, so a
    // comma in a warning does not split the row.
    for (const std::string& w : f->warnings) warnings += (warnings.empty() ? "" : " | ") + w;
    rows.add(field(warnings));
    rows.end();
  }
  return rows.text();
}

// The text is complete before writeOutput is called, so an exception while building it leaves the
// path untouched.
void writeRunCsv(const std::string& path, const RunFigures& figures, std::ostream& standardOutput) {
  writeOutput(path, runCsvText(figures), standardOutput);
}

void writeWindowCsv(const std::string& path, const WindowFigures& window, std::ostream& standardOutput) {
  writeOutput(path, windowCsvText(window), standardOutput);
}

}  // namespace ph
