/*
 * Turns a CSV table of cases into named columns and rows of text cells, each row kept with the
 * line it starts on. Control runs from readCasesFile, which loads the whole file, to
 * readCasesText, which takes the header first and then the rows, calling nextRecord for each
 * record. The position and line counter live in readCasesText and are advanced by nextRecord, so
 * records must be taken in order. Cells are not converted or range-checked here; a refusal leaves
 * as a CaseError.
 */
#include "input/cases_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "input/case_input.h"

namespace ph {
namespace {

constexpr std::size_t kMostRows = 100000;

// The options of one case; the run's own (--lang, the outputs, the report)
// and a process window's are the sweep's, not a row's.
constexpr const char* kColumns[] = {
    "case",          "material",       "density",          "heat-capacity",    "conductivity",
    "pulse",         "power-density",  "surface-max",      "ambient",          "first-level",
    "level-step",    "depth",          "points",           "error",            "boiling",
    "threshold",     "spot",           "power",            "absorptivity",     "speed",
    "offset",
    "properties",    "latent-heat",    "solidus",          "liquidus",         "convection",
    "emissivity",    "solver",
    "pulses",        "period",         "thickness",
    "depths",        "target-depth",   "target-threshold", "surface-limit",    "min-time-above",
};

std::string columnList() {
  std::string s;
  for (const char* c : kColumns) s += (s.empty() ? "" : ", ") + std::string(c);
  return s;
}

// Builds the one-line refusal, for instance "pulseheat: --cases: runs.csv:3: 1 cell; accepted:
// ...", with CaseError's default status, a usage error.
[[noreturn]] void malformed(const std::string& name, int line, const std::string& what,
                            const std::string& accepted) {
  throw CaseError("pulseheat: --cases: " + name + ":" + std::to_string(line) + ": " + what +
                  "; accepted: " + accepted);
}

std::string trimmed(std::string s) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

// One record of RFC 4180 CSV from `text` at `at`: fields split at commas, a
// quoted field may hold commas, quotes ("") and line ends. Returns false at
// the end of the text.
bool nextRecord(std::string_view text, std::size_t& at, int& line, std::vector<std::string>& fields,
                const std::string& name) {
  // Text that ends in a line end yields no extra record, while a last line without one is still
  // returned by the call before this.
  if (at >= text.size()) return false;
  fields.assign(1, std::string());
  const int start = line;
  bool quoted = false;
  while (at < text.size()) {
    const char c = text[at++];
    if (quoted) {
      if (c == '"') {
        // Inside quotes a doubled quote is one literal quote and a single one closes: a,"b,""c"""
        // gives the two fields a and b,"c".
        if (at < text.size() && text[at] == '"') {
          fields.back() += '"';
          ++at;
        } else {
          quoted = false;
        }
      } else {
        // Line ends inside a quoted cell count too, so later messages still name the right line of
        // the file.
        if (c == '\n') ++line;
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      ++line;
      break;
    } else if (c != '\r') {
      // A carriage return outside quotes is dropped, so files with CRLF line ends read the same as
      // those with LF.
      fields.back() += c;
    }
  }
  // An unclosed quote swallows the rest of the text, so the message names the line where the
  // record began.
  if (quoted) malformed(name, start, "a quote that is not closed", "a quoted cell closed by a quote");
  return true;
}

// A line of only commas has several fields and is not blank.
bool blankRecord(const std::vector<std::string>& fields) {
  return fields.size() == 1 && trimmed(fields[0]).empty();
}

}  // namespace

std::span<const char* const> caseColumnNames() {
  return kColumns;
}

CasesTable readCasesText(std::string_view text, const std::string& name) {
  // Left in place, the mark would become part of the first column's name, which would then match
  // no option.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
  CasesTable t;
  t.name = name;
  std::size_t at = 0;
  int line = 1;
  std::vector<std::string> fields;
  int headerLine = line;
  while (true) {
    headerLine = line;
    if (!nextRecord(text, at, line, fields, name)) {
      malformed(name, headerLine, "no header", "a first line of option names, as material,pulse,power-density");
    }
    if (!blankRecord(fields)) break;
  }
  // Names must match exactly once trimmed; an empty header cell, as after a trailing comma, is
  // refused.
  for (std::string& f : fields) {
    const std::string column = trimmed(f);
    if (std::find_if(std::begin(kColumns), std::end(kColumns), [&](const char* c) { return column == c; }) ==
        std::end(kColumns)) {
      malformed(name, headerLine, "column \"" + column + "\" names no option of a case",
                "the long options without the dashes: " + columnList());
    }
    if (std::find(t.columns.begin(), t.columns.end(), column) != t.columns.end()) {
      malformed(name, headerLine, "column \"" + column + "\" twice", "each option once");
    }
    t.columns.push_back(column);
  }
  while (true) {
    // Taken before the call, which moves the counter past the record, possibly by several lines.
    const int rowLine = line;
    if (!nextRecord(text, at, line, fields, name)) break;
    // Must come before the count check, or an empty line in a table of several columns would be
    // refused as 1 cell.
    if (blankRecord(fields)) continue;
    if (fields.size() != t.columns.size()) {
      malformed(name, rowLine, std::to_string(fields.size()) + (fields.size() == 1 ? " cell" : " cells"),
                "one cell per column of the header (" + std::to_string(t.columns.size()) + "), empty for none");
    }
    if (t.rows.size() == kMostRows) {
      malformed(name, rowLine, "more than " + std::to_string(kMostRows) + " cases",
                "at most " + std::to_string(kMostRows) + " rows");
    }
    // The count check above guarantees that cell i belongs to column i.
    CasesTable::Row row;
    row.line = rowLine;
    for (std::string& f : fields) row.cells.push_back(trimmed(f));
    t.rows.push_back(std::move(row));
  }
  if (t.rows.empty()) malformed(name, line, "no case below the header", "at least one row");
  return t;
}

CasesTable readCasesFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  // Opening a directory can succeed on some platforms, hence the separate test. It is skipped when
  // the open failed, so it cannot disturb the errno read below.
  if (!in || std::filesystem::is_directory(file, ec)) {
    const int err = in ? EISDIR : errno;
    throw CaseError("pulseheat: --cases: cannot open " + name + ": " + std::strerror(err), ExitStatus::kFile);
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CaseError("pulseheat: --cases: cannot read " + name, ExitStatus::kFile);
  return readCasesText(text, name);
}

}  // namespace ph
