// The user's own case: the material presets, the values given on the command
// line or in a TOML case file, their checks, and the case file written back.
// Every refusal is a CaseError whose text is the one line the user sees.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "physics/case.h"
#include "physics/materials.h"

namespace ph {

// A value the user cannot have: the message names where it was given, what
// was given and what is accepted.
// Its status is a usage error, or a file one for a case file that cannot be
// read.
class CaseError : public std::runtime_error {
 public:
  explicit CaseError(const std::string& message, ExitStatus status = ExitStatus::kUsage)
      : std::runtime_error(message), status_(status) {}
  ExitStatus status() const { return status_; }

 private:
  ExitStatus status_;
};

// A surface maximum at or below the first level: the ladder has no level
// to cross. A single run refuses such a case; a sweep answers it (nothing
// reached) instead.
class SurfaceBelowFirstLevel : public CaseError {
 public:
  using CaseError::CaseError;
};

// The bounds of a case file: its size and its keys' depth, checked before it
// is parsed, and its arrays' lengths, checked after; and the thresholds a
// case may have. Each leaves room for property tables and schedules of a
// few thousand rows.
inline constexpr std::size_t kCaseFileMostBytes = 1024 * 1024;
inline constexpr int kCaseFileMostKeyParts = 16;
inline constexpr int kCaseFileMostNesting = 32;
inline constexpr std::size_t kCaseFileMostArrayItems = 10000;
inline constexpr std::size_t kMostThresholds = 100;

// The table as --list-materials prints it, with the sources below.
std::string materialTable();

// A value as it was given, with where: an option ("--pulse") or a case
// file's line ("job.toml:3: pulse"), and its text as typed there, which a
// refusal echoes (empty: the value's shortest text).
template <typename T>
struct Given {
  T value;
  std::string where;
  std::string text = {};
};

// Everything the user gave for the case, nothing checked yet beyond its type.
struct CaseInput {
  std::optional<Given<std::string>> material;
  std::optional<Given<double>> density;
  std::optional<Given<double>> heatCapacity;
  std::optional<Given<double>> conductivity;
  std::optional<Given<double>> pulse;
  std::optional<Given<double>> powerDensity;
  std::optional<Given<double>> surfaceMax;
  std::optional<Given<double>> ambient;
  std::optional<Given<double>> firstLevel;
  std::optional<Given<double>> levelStep;
  std::optional<Given<double>> depth;
  std::optional<Given<long long>> points;
  std::optional<Given<double>> error;
  std::optional<Given<double>> boiling;
  std::vector<Given<Threshold>> thresholds;
  // A finite spot: its power and absorptivity, its shape and size
  // (disc:D, gaussian:D, rectangle:WxL, as typed), its speed when it scans,
  // and the point's lateral offset.
  std::optional<Given<double>> power;
  std::optional<Given<double>> absorptivity;
  std::optional<Given<std::string>> spot;
  std::optional<Given<double>> speed;
  std::optional<Given<double>> offset;
  // A real material: tables in place of the constants (case file only),
  // latent and transformation heats, the surface's losses, the preset's
  // tables ("tables" or "constants") and the solver ("exact", "numerical"
  // or "auto").
  std::optional<Given<std::vector<physics::TablePoint>>> conductivityTable;
  std::optional<Given<std::vector<physics::TablePoint>>> heatCapacityTable;
  std::optional<Given<std::vector<physics::TablePoint>>> densityTable;
  std::optional<Given<double>> latentHeat;
  std::optional<Given<double>> solidus;
  std::optional<Given<double>> liquidus;
  std::optional<Given<std::vector<physics::TransformationHeat>>> transformations;
  std::optional<Given<double>> convection;
  std::optional<Given<double>> emissivity;
  std::optional<Given<std::string>> properties;
  std::optional<Given<std::string>> solver;
  // The power history and the body: a shaped pulse (case file only), a
  // train, a plate.
  std::optional<Given<std::vector<SchedulePoint>>> schedule;
  std::optional<Given<long long>> pulses;
  std::optional<Given<double>> period;
  std::optional<Given<double>> thickness;
};

// The numeric values of a case by key (the long option without the dashes,
// the case file's key alike) and the field of CaseInput each fills.
struct NumberKey {
  const char* key;
  std::optional<Given<double>> CaseInput::*field;
};
std::span<const NumberKey> numberKeys();

// The range a value is accepted in, as the checks, --help and the README
// state it.
struct ValueRange {
  const char* key;       // the long option without the dashes
  double low;            // inclusive
  double high;           // inclusive
  const char* accepted;  // "a number of milliseconds from 0.001 to 10000"
};
const ValueRange& valueRange(std::string_view key);

// One value of an option, converted: a whole finite number of the key's kind,
// or a CaseError naming `where`. Ranges are checked by makeCase.
double parseNumber(std::string_view text, std::string_view key, const std::string& where);
long long parseCount(std::string_view text, std::string_view key, const std::string& where);
// "NAME=°C".
Threshold parseThreshold(std::string_view text, const std::string& where);
// "disc:D", "gaussian:D" or "rectangle:WxL", sizes in mm: the beam with that
// spot and nothing else of it set, or a CaseError naming `where`.
BeamSettings parseSpot(std::string_view text, const std::string& where);
// The spot as parseSpot reads it back.
std::string spotText(const BeamSettings& beam);

// Reads a case file: a regular file or an anonymous pipe (`<(...)`); one
// that is missing, of another kind (a named pipe, a device) or unreadable is
// a CaseError of status 1; one beyond the bounds above, empty, malformed,
// with an unknown key or a value of the wrong type, one of status 64 naming
// the file and line.
CaseInput readCaseFile(const std::filesystem::path& file);
// The same for a file's text; `name` is the file as messages name it.
CaseInput readCaseText(std::string_view text, const std::string& name);
// The command line's values over the file's: a flux given on top replaces
// the file's choice of power density or surface maximum or beam (a power
// density or surface maximum on top drops the file's spot, a spot or power
// on top the file's power density and surface maximum), a pulse or speed
// on top the file's other one, a threshold of the same name replaces the
// file's.
CaseInput overlay(CaseInput file, const CaseInput& commandLine);

// The preset (or `builtin`) with the given values over it, every value and
// relation checked. Case::builtIn is isBuiltInSet of the result.
Case makeCase(const CaseInput& input);

// The same without the relations of the ladder and the flux, for the modes
// that find the flux themselves (--solve, a process window): the material,
// the values, the ambient temperature and the thresholds, each checked on
// its own, and a beam without its power (which the mode finds or sweeps).
// Case::builtIn is false.
Case makeMaterialCase(const CaseInput& input);

// The relations makeCase checks against the surface maximum, for a case of
// makeMaterialCase whose surface a solve holds below `top` °C, given where
// and as `top` says: ambient < first level < top, and the levels below it
// within the table. A relation that fails is a CaseError as makeCase's.
void checkLadderBelow(const CaseInput& input, const Case& c, const Given<double>& top);

// The case as a case file: every key, units in comments; reading it back
// gives the same case.
std::string caseFileText(const Case& c);

// The ranges and why, for --help.
std::string rangesHelp();

}  // namespace ph
