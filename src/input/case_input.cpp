/*
 * Turns what a user gives, in a TOML case file or as option texts, into a checked Case, and writes
 * a Case back as such a file. The file is read within bounds, tested for size and depth before it
 * is parsed, and collected in a CaseInput whose values remember where they were given. overlay
 * lays the command line's values over the file's, and makeCase lays the result over a preset,
 * checking first the ranges and then the relations between values. A refused value ends in an
 * exception that names its place, what was given and what is accepted.
 */
#include "input/case_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/number_text.h"
#include "model/calc_state.h"
#include "physics/material_tables.h"
#include "base/input_file.h"
#include "physics/case_field.h"
#include "physics/spot_case.h"
#include "texts/catalogue.h"

namespace ph {

// Ties each plain number key to its CaseInput field, so read() and withRealMaterial can store or
// fetch a value by name without a branch for each key. number() asks valueRange for these same
// keys, so an entry added here needs one in kRanges too, or a wrong value ends in logic_error
// instead of a refusal. The array is static, which keeps the returned span valid after the return.
std::span<const NumberKey> numberKeys() {
  static const NumberKey kKeys[] = {
      {"density", &CaseInput::density},
      {"heat-capacity", &CaseInput::heatCapacity},
      {"conductivity", &CaseInput::conductivity},
      {"pulse", &CaseInput::pulse},
      {"power-density", &CaseInput::powerDensity},
      {"surface-max", &CaseInput::surfaceMax},
      {"ambient", &CaseInput::ambient},
      {"first-level", &CaseInput::firstLevel},
      {"level-step", &CaseInput::levelStep},
      {"depth", &CaseInput::depth},
      {"error", &CaseInput::error},
      {"latent-heat", &CaseInput::latentHeat},
      {"solidus", &CaseInput::solidus},
      {"liquidus", &CaseInput::liquidus},
      {"convection", &CaseInput::convection},
      {"emissivity", &CaseInput::emissivity},
      {"boiling", &CaseInput::boiling},
      {"power", &CaseInput::power},
      {"absorptivity", &CaseInput::absorptivity},
      {"speed", &CaseInput::speed},
      {"offset", &CaseInput::offset},
      {"period", &CaseInput::period},
      {"thickness", &CaseInput::thickness},
  };
  return kKeys;
}
namespace {

// The levels below the surface maximum each take a heating and a cooling
// row of the 1000-row crossing table, and the peak takes one more.
constexpr int kMostLevels = (kTableRows - 1) / 2;


// Where the range of a value comes from is in rangesHelp and the README. The
// surface maximum and the first level are held by their relations, which
// makeCase checks; their low ends here only bound them as numbers.
const std::array<ValueRange, 28> kRanges = {{
    {"density", 100, 30000, "a density in kg/m³ from 100 to 30000"},
    {"heat-capacity", 100, 5000, "a specific heat in J/(kg·K) from 100 to 5000"},
    {"conductivity", 0.1, 500, "a conductivity in W/(m·K) from 0.1 to 500"},
    {"pulse", 0.001, 10000, "a pulse length in ms from 0.001 to 10000"},
    {"power-density", 1, 1e10, "an absorbed power density in W/cm² from 1 to 1e10"},
    {"surface-max", -200, 10000,
     "a surface temperature in °C above the first level and at most 10000"},
    {"ambient", -200, 1000, "a temperature in °C from -200 to 1000"},
    {"first-level", -200, 10000,
     "a temperature in °C above the ambient and below the surface maximum"},
    {"level-step", 1, 10000, "a step in K from 1 to 10000"},
    {"depth", 0.001, 100, "a depth in mm from 0.001 to 100"},
    {"points", 3, 16, "a whole number from 3 to 16"},
    {"error", 1e-5, 1e-2, "a relative error from 1e-5 to 1e-2"},
    {"boiling", 100, 10000,
     "a boiling point in °C from 100 to 10000, above the melting temperature"},
    {"threshold", -200, 10000,
     "NAME=°C, NAME of letters, digits, '_', '-' or '.', the temperature above the "
     "ambient and at most 10000"},
    {"power", 0.001, 1e7, "a beam power in W from 0.001 to 1e7"},
    // Above 0: checked on its own, the range's low end being excluded.
    {"absorptivity", 0, 1, "an absorptivity above 0 and at most 1"},
    {"spot", 0.001, 1000,
     "disc:D, gaussian:D (D its 1/e² diameter) or rectangle:WxL (W across the track, L along "
     "it), each size in mm from 0.001 to 1000"},
    {"speed", 0.001, 1e6, "a scanning speed in mm/s from 0.001 to 1e6"},
    {"offset", 0, 100, "a lateral offset in mm from 0 to 100"},
    {"latent-heat", 0, 1e7, "a latent heat in J/kg from 0 to 1e7"},
    {"solidus", -200, 10000, "a temperature in °C from -200 to 10000, at most the liquidus"},
    {"liquidus", -200, 10000, "a temperature in °C from -200 to 10000, at least the solidus"},
    {"convection", 0, 1e6, "a heat transfer coefficient in W/(m²·K) from 0 to 1e6"},
    {"emissivity", 0, 1, "an emissivity from 0 to 1"},
    {"pulses", 1, 10000, "a whole number of pulses from 1 to 10000"},
    {"period", 0.001, 1e6, "a period in ms from 0.001 to 1e6, at least the pulse's length"},
    {"thickness", 0.001, 1000, "a plate thickness in mm from 0.001 to 1000"},
    {"schedule", 0, 10000,
     "a schedule [[ms, fraction], ...] of at least two points: times from 0 to 10000 ms, "
     "none before the one above it and none given more than twice (twice: a step), "
     "fractions of the power from 0 to 1000, some power, lasting at least 0.001 ms"},
}};

// The keys whose value may be a table of [°C, value] pairs.
const char* tableAccepted(std::string_view key) {
  // Any key besides density and heat-capacity falls through to the conductivity text, so a further
  // key with a table needs its own line here.
  if (key == "density") return "a density in kg/m³ from 100 to 30000, or a table [[°C, kg/m³], ...]";
  if (key == "heat-capacity")
    return "a specific heat in J/(kg·K) from 100 to 5000, or a table [[°C, J/(kg·K)], ...]";
  return "a conductivity in W/(m·K) from 0.1 to 500, or a table [[°C, W/(m·K)], ...]";
}
// Shared by the file reader, which refuses a wrong shape, and withRealMaterial, which refuses
// wrong values.
const char* kTransformationsAccepted =
    "an array of [°C from, °C to, J/kg] triples, from at most to, the heat 0 to 1e7";

// The most a schedule's fraction may be: a hundred times the ladder's
// widest surface, well past any metal's boiling point.
constexpr double kMostFraction = 1000;

// The ceiling for the surface maximum, the thresholds, the temperatures of tables and the ends of
// transformations. The messages spell out 10000 °C themselves, so they have to change together
// with it.
constexpr double kHighestTemperature = 10000;

// Shown both when the value is no string and when it is a word that withRealMaterial does not
// know.
const char* kPropertiesAccepted =
    "\"tables\" (the preset's temperature tables) or \"constants\" (its constant values)";
const char* kSolverAccepted =
    "\"exact\" (constant properties only), \"numerical\" or \"auto\"";

// As shortestText, always a TOML float.
std::string tomlFloat(double x) {
  // A bare 5 would be read back as a TOML integer, so it becomes 5.0. A text with a point or an
  // exponent, such as 1e-5, is already a float, and the letter n in the search leaves inf and nan
  // alone.
  std::string s = shortestText(x);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

// Throws the three-part refusal. It does not return, so the code after a call may rely on the
// condition just tested, as the file reader does when it uses a list or a pair right after the
// check.
[[noreturn]] void refuse(const std::string& where, const std::string& given,
                         const std::string& accepted) {
  throw CaseError(texts::fill(texts::message::kRefused, {{"where", where}, {"given", given}, {"accepted", accepted}}));
}

// For a value that was not given at all: there is nothing to echo, so the reason why it is needed
// stands in that place.
[[noreturn]] void missing(const std::string& where, const std::string& why, const std::string& accepted) {
  throw CaseError(texts::fill(texts::message::kMissing, {{"where", where}, {"why", why}, {"accepted", accepted}}));
}

// A value that another one needs and that was not given. Where the one that
// needs it stands in a case file, its line leads, as every refusal of a case
// file names its file and line first; on the command line the option missing
// does.
[[noreturn]] void missingFor(const std::string& neededBy, const std::string& given, const std::string& option,
                             const std::string& why, const std::string& accepted) {
  // A place that starts with -- is an option. For any other place the key is the option without
  // its dashes: a power of 500 that lacks --absorptivity is reported as "500 without an
  // absorptivity", while --period gives "without a period".
  if (neededBy.rfind("--", 0) == 0) missing(option, why, accepted);
  const std::string key = option.substr(2);
  const std::string article = std::string("aeiou").find(key.front()) != std::string::npos ? "an " : "a ";
  refuse(neededBy, given + " without " + article + key,
         accepted + " (" + key + " = … in the case file, or " + option + ")");
}

// Control characters, line breaks included, become '?', so an echoed text stays on one line. The
// cast to unsigned keeps the bytes of UTF-8 letters, which are negative where char is signed, from
// counting as control characters.
std::string inQuotes(std::string_view text) {
  std::string s = "\"";
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) < 0x20) {
      s += '?';
    } else {
      s += ch;
    }
  }
  return s + "\"";
}

// The first entry is told by its address, so it follows "one of" after a space and the later ones
// after a comma.
std::string materialNames() {
  std::string s = "one of";
  for (const Material& m : materials()) s += (&m == &materials().front() ? " " : ", ") + m.name;
  return s + " (either case; see --list-materials)";
}

// Accepts 1 to 32 ASCII characters. The written-out ranges do not depend on the locale, as isalnum
// would. '=' is not among them, which lets parseThreshold split its text at the first one.
bool validThresholdName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '-' || ch == '.';
  });
}

// A given value as the user typed it.
std::string typed(const Given<double>& v) {
  // The text is empty when no spelling was kept, as written() leaves it for a value that spans
  // lines; the number's shortest form then takes its place.
  return v.text.empty() ? shortestText(v.value) : v.text;
}
std::string typed(const Given<long long>& v) {
  return v.text.empty() ? std::to_string(v.value) : v.text;
}
std::string typed(const Given<Threshold>& t) {
  return t.text.empty() ? t.value.name + "=" + shortestText(t.value.celsius) : t.text;
}

// A value not given passes. The test asks whether the value lies inside and negates the answer, so
// NaN, for which both comparisons are false, is refused too. Both ends of the range are accepted.
void checkRange(const std::optional<Given<double>>& v, std::string_view key) {
  if (!v) return;
  const ValueRange& r = valueRange(key);
  if (!(v->value >= r.low && v->value <= r.high)) refuse(v->where, typed(*v), r.accepted);
}

// The material's own temperature of a threshold's name.
std::optional<double> presetValue(const Material* m, std::string_view name) {
  // Names match exactly, capitals included. An empty result means no material, another name or a
  // temperature the preset lacks. It compares unequal to any number, which withThresholds and
  // caseFileText use to spot a threshold that repeats the preset's own.
  if (!m) return std::nullopt;
  if (name == "melt") return m->melting;
  if (name == "Ac1") return m->ac1;
  if (name == "Ac3") return m->ac3;
  return std::nullopt;
}

// The levels Tk, Tk + Ti, ... below the maximum, counted both as the table
// does in single precision and exactly.
long long levelsBelow(double first, double step, double maximum) {
  // With a first level of 100, a step of 50 and a maximum of 300 the levels are 100, 150, 200 and
  // 250. The exact count is ceil(200 / 50) = 4; the single-precision one is trunc(4) + 1 = 5, less
  // 1 because the steps hit the maximum itself, so 4 as well. With a maximum of 310 both give 5.
  if (first >= maximum) return 0;
  // The step must not be 0. buildCase has held it to at least 1 before a case gets here.
  const double exact = std::ceil((maximum - first) / step);
  const float d = static_cast<float>(maximum - first);
  const float s = static_cast<float>(step);
  const double whole = std::trunc(static_cast<double>(d) / s);
  long long single = static_cast<long long>(whole) + 1;
  if (static_cast<double>(d) - s * whole == 0.0) single -= 1;
  // Rounding to float can push a quotient across a whole number, so the two counts may differ. The
  // larger one is tested against the table, so that neither way of counting overruns it.
  return std::max(static_cast<long long>(exact), single);
}

// --- the case file ---------------------------------------------------------

std::string typeName(const toml::node& node) {
  // What a refusal echoes: single values by their content, arrays and tables by their kind alone.
  // Dates and times are the node types left for default.
  switch (node.type()) {
    case toml::node_type::string:
      return "the string " + inQuotes(node.as_string()->get());
    case toml::node_type::integer:
      return std::to_string(node.as_integer()->get());
    case toml::node_type::floating_point:
      return tomlFloat(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return node.as_boolean()->get() ? "true" : "false";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

// Turns the parsed root table into a CaseInput, giving the values their place and, for most kinds,
// their spelling. text is a view, so the file's text must outlive the reader. It must also be the
// very text that was parsed, since written() looks up the parser's lines and columns in it.
struct FileReader {
  std::string file;  // as the user named it
  std::string_view text;
  std::vector<std::size_t> lineStarts;

  // Records the byte offset at which each line starts. For "a\nbc" these are 0 and 2, so the
  // parser's line n, counted from 1, begins at lineStarts[n - 1].
  FileReader(std::string name, std::string_view fileText) : file(std::move(name)), text(fileText) {
    lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
  }

  std::string where(const toml::source_region& at, std::string_view key) const {
    return file + ":" + std::to_string(at.begin.line) + ": " + std::string(key);
  }

  // A value's text as the file has it, for a refusal to echo (the parser
  // counts columns in characters, not bytes); empty where it spans lines.
  std::string written(const toml::source_region& at) const {
    if (at.begin.line != at.end.line || at.begin.line == 0 || at.begin.line > lineStarts.size())
      return {};
    std::size_t i = lineStarts[at.begin.line - 1];
    // Moves i on by whole characters: one byte, then the UTF-8 continuation bytes (10xxxxxx)
    // behind it. It stops at the line's end, so a column past that cannot run into the next line.
    auto advance = [&](std::size_t columns) {
      for (; columns > 0 && i < text.size() && text[i] != '\n'; --columns) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
      }
    };
    // Columns count from 1. A value whose region goes from column 9 to column 12 skips 8
    // characters and takes 3.
    advance(at.begin.column - 1);
    const std::size_t first = i;
    advance(at.end.column - at.begin.column);
    return std::string(text.substr(first, i - first));
  }

  std::optional<Given<double>> number(const toml::key& key, const toml::node& node) const {
    const std::string at = where(node.source(), key.str());
    if (!node.is_number()) refuse(at, typeName(node), valueRange(key.str()).accepted);
    // An integer is read as a double too. A conversion that fails becomes NaN and is refused below
    // together with TOML's own inf and nan, so a finite number is stored. Its range is left to the
    // checks of the case.
    const double x = node.value<double>().value_or(NAN);
    if (!std::isfinite(x)) refuse(at, typeName(node), valueRange(key.str()).accepted);
    return Given<double>{x, at, written(node.source())};
  }

  // [[ms, fraction], ...]: pairs of numbers; their order and ranges are
  // checked with the case.
  Given<std::vector<SchedulePoint>> schedule(const toml::key& key, const toml::node& node) const {
    const std::string at = where(node.source(), key.str());
    const char* accepted = valueRange("schedule").accepted;
    const toml::array* list = node.as_array();
    if (!list) refuse(at, typeName(node), accepted);
    std::vector<SchedulePoint> points;
    for (const toml::node& item : *list) {
      const toml::array* pair = item.as_array();
      // The size is tested before the two indexes are used, so a short array is not read past its
      // end.
      if (!pair || pair->size() != 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number()) {
        // The refusal names the item's own line, not the key's, and counts points from 1: after
        // one good point the next is point 2. A nested array is echoed as written, anything else
        // by typeName.
        refuse(where(item.source(), key.str()),
               "point " + std::to_string(points.size() + 1) + " " +
                   (item.is_array() ? inQuotes(written(item.source())) : typeName(item)),
               accepted);
      }
      // A NaN left by a failed conversion goes no further than checkedSchedule, whose range tests
      // count it as outside.
      points.push_back({(*pair)[0].value<double>().value_or(NAN), (*pair)[1].value<double>().value_or(NAN)});
    }
    return {std::move(points), at, written(node.source())};
  }

  // [[°C, value], ...]: pairs of numbers; their order and values are
  // checked with the case.
  Given<std::vector<physics::TablePoint>> table(const toml::key& key, const toml::array& list) const {
    // Called for arrays alone; a plain number under the same key goes to number(). No spelling is
    // kept, since checkedTable names the faulty point itself.
    const std::string at = where(list.source(), key.str());
    const char* accepted = tableAccepted(key.str());
    std::vector<physics::TablePoint> points;
    for (const toml::node& item : list) {
      const toml::array* pair = item.as_array();
      if (!pair || pair->size() != 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number())
        refuse(where(item.source(), key.str()), typeName(item), accepted);
      points.push_back({(*pair)[0].value<double>().value_or(NAN), (*pair)[1].value<double>().value_or(NAN)});
    }
    if (points.empty()) refuse(at, "an empty table", accepted);
    return {std::move(points), at};
  }

  Given<std::vector<physics::TransformationHeat>> transformations(const toml::key& key,
                                                                 const toml::node& node) const {
    // Checks the shape alone, three numbers to an item; withRealMaterial judges the temperatures
    // and the heat. An empty array is accepted here and later clears the preset's heats.
    const std::string at = where(node.source(), key.str());
    const toml::array* list = node.as_array();
    if (!list) refuse(at, typeName(node), kTransformationsAccepted);
    std::vector<physics::TransformationHeat> heats;
    for (const toml::node& item : *list) {
      const toml::array* t = item.as_array();
      if (!t || t->size() != 3 || !(*t)[0].is_number() || !(*t)[1].is_number() || !(*t)[2].is_number())
        refuse(where(item.source(), key.str()), typeName(item), kTransformationsAccepted);
      heats.push_back({(*t)[0].value<double>().value_or(NAN), (*t)[1].value<double>().value_or(NAN),
                       (*t)[2].value<double>().value_or(NAN)});
    }
    return {std::move(heats), at};
  }

  // Tests that the value is a string and no more. Whether the word is known is decided in
  // withRealMaterial, which refuses it with the place stored here.
  Given<std::string> word(const toml::key& key, const toml::node& node, const char* accepted) const {
    const std::string at = where(node.source(), key.str());
    if (!node.is_string()) refuse(at, typeName(node), accepted);
    return {node.as_string()->get(), at};
  }

  void thresholds(const toml::key& key, const toml::node& node, CaseInput& in) const {
    const char* accepted =
        "an array of \"NAME=°C\" strings, or a table of NAME = °C (NAME of letters, digits, '_', "
        "'-' or '.')";
    // Array items keep their order, which matters because withThresholds lets a later one of the
    // same name win. In the table form a name cannot occur twice, as TOML forbids a repeated key.
    if (const toml::array* list = node.as_array()) {
      for (const toml::node& item : *list) {
        const std::string at = where(item.source(), key.str());
        if (!item.is_string()) refuse(at, typeName(item), accepted);
        const std::string& given = item.as_string()->get();
        in.thresholds.push_back({parseThreshold(given, at), at, given});
      }
    } else if (const toml::table* table = node.as_table()) {
      for (const auto& [name, value] : *table) {
        const std::string at =
            where(value.source(), std::string(key.str()) + "." + std::string(name.str()));
        // The strings above have their names tested in parseThreshold; the names of a table have
        // to be tested here. The spelling is rebuilt as NAME=value below, so a later refusal reads
        // alike for both forms.
        if (!validThresholdName(name.str())) refuse(at, inQuotes(name.str()), accepted);
        if (!value.is_number()) refuse(at, typeName(value), accepted);
        in.thresholds.push_back(
            {Threshold{std::string(name.str()), value.value<double>().value_or(NAN)}, at,
             std::string(name.str()) + "=" + written(value.source())});
      }
    } else {
      refuse(where(node.source(), key.str()), typeName(node), accepted);
    }
  }

  CaseInput read(const toml::table& root) const {
    CaseInput in;
    const std::span<const NumberKey> numbers = numberKeys();
    for (const auto& [key, node] : root) {
      const std::string_view name = key.str();
      const auto slot = std::find_if(numbers.begin(), numbers.end(),
                                     [&](const NumberKey& n) { return name == n.key; });
      const toml::array* list = node.as_array();
      // The arrays come before the slot test because these three names are also in numberKeys,
      // where a table would be refused as not being a number. A key stands once in a TOML table,
      // so one file sets either the constant or the table.
      if (list && name == "conductivity") {
        in.conductivityTable = table(key, *list);
      } else if (list && name == "heat-capacity") {
        in.heatCapacityTable = table(key, *list);
      } else if (list && name == "density") {
        in.densityTable = table(key, *list);
      } else if (slot != numbers.end()) {
        // The pointer to member picks the field of in that belongs to the key.
        in.*(slot->field) = number(key, node);
      } else if (name == "transformations") {
        in.transformations = transformations(key, node);
      } else if (name == "properties") {
        in.properties = word(key, node, kPropertiesAccepted);
      } else if (name == "solver") {
        in.solver = word(key, node, kSolverAccepted);
      } else if (name == "material") {
        const std::string at = where(node.source(), name);
        if (!node.is_string()) refuse(at, typeName(node), materialNames());
        in.material = Given<std::string>{node.as_string()->get(), at};
      } else if (name == "points" || name == "pulses") {
        const std::string at = where(node.source(), name);
        // 3.0 is refused here as well as a string, being a float in TOML. The bounds, 3 to 16
        // points and 1 to 10000 pulses, are left to buildCase and withHistory.
        if (!node.is_integer()) refuse(at, typeName(node), valueRange(name).accepted);
        (name == "points" ? in.points : in.pulses) =
            Given<long long>{node.as_integer()->get(), at, written(node.source())};
      } else if (name == "schedule") {
        in.schedule = schedule(key, node);
      } else if (name == "threshold") {
        thresholds(key, node, in);
      } else if (name == "spot") {
        const std::string at = where(node.source(), name);
        if (!node.is_string()) refuse(at, typeName(node), valueRange("spot").accepted);
        in.spot = Given<std::string>{node.as_string()->get(), at, node.as_string()->get()};
      } else {
        // A misspelt key stops the reading, so it cannot silently leave a default in force. The
        // list of keys is written out by hand and has to grow with numberKeys and the branches
        // above.
        throw CaseError("pulseheat: " + file + ":" + std::to_string(key.source().begin.line) +
                        ": unknown key " + inQuotes(name) +
                        "; accepted: the keys material, density, heat-capacity, conductivity, "
                        "boiling, pulse, power-density, surface-max, power, absorptivity, spot, speed, "
                        "offset, ambient, first-level, level-step, depth, points, error, threshold, "
                        "latent-heat, solidus, liquidus, transformations, convection, emissivity, "
                        "properties, solver, schedule, pulses, period, thickness");
      }
    }
    return in;
  }
};

// --- reading a case file within bounds ---------------------------------------

std::string caseFileSizeText() {
  return "a case file of at most " + std::to_string(kCaseFileMostBytes) + " bytes (1 MiB)";
}

std::string caseFileDepthText() {
  return "keys of at most " + std::to_string(kCaseFileMostKeyParts) +
         " dotted parts (a table header alike) and values nested at most " +
         std::to_string(kCaseFileMostNesting) + " arrays or inline tables deep";
}

// A file that cannot be opened or read carries ExitStatus::kFile; the refusals of a file's
// contents pass no status of their own.
[[noreturn]] void cannot(const char* what, const std::string& name, const std::string& reason) {
  throw CaseError("pulseheat: cannot " + std::string(what) + " the case file " + name + ": " + reason,
                  ExitStatus::kFile);
}

// Whether `path` names an anonymous pipe (a shell's process substitution,
// /dev/fd/N): its chain of links ends in the kernel's "pipe:[inode]", where a
// named pipe's ends in the pipe itself. Only the links are read, so a named
// pipe is never opened (that alone would wake a writer waiting for a reader).
bool isAnonymousPipe(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // At most forty links are followed, so a loop of links ends in false instead of running on.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    char link[4096];
    // readlink writes no terminating zero, so the length it returns has to bound the view below.
    const ssize_t n = ::readlink(p.c_str(), link, sizeof link - 1);
    if (n <= 0) return false;
    const std::string_view target(link, static_cast<std::size_t>(n));
    if (target.starts_with("pipe:[") && target.ends_with("]")) return true;
    // A relative target counts from the folder of the link, not from the working folder: /a/b
    // pointing to c means /a/c.
    const std::filesystem::path next(std::string{target});
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return false;
}

// The case file's bytes, at most one more than a case file may have. A
// regular file or an anonymous pipe is read; anything else (a named pipe,
// which would block until a writer came, a device, which may never end, a
// folder, a socket) is refused by its kind before a byte is read.
std::string caseFileBytes(const std::filesystem::path& file, const std::string& name) {
  struct stat st {};
  // stat follows links, so what counts is the kind of file at the end of the chain. It opens
  // nothing, which settles the kind before an open could block.
  if (::stat(file.c_str(), &st) != 0) cannot("open", name, std::strerror(errno));
  const bool pipe = S_ISFIFO(st.st_mode) && isAnonymousPipe(file);
  if (!S_ISREG(st.st_mode) && !pipe) {
    cannot("open", name, "it is " + fileKind(st.st_mode) + ", not a regular file");
  }
  // A size known in advance is refused without reading. A pipe's length is not known until it
  // ends, so the read loop bounds it instead.
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > kCaseFileMostBytes) {
    throw CaseError("pulseheat: " + name + ": given a file of " + std::to_string(st.st_size) +
                    " bytes; accepted: " + caseFileSizeText());
  }
  // O_NONBLOCK lets the open of a pipe whose writer has already finished
  // return (its bytes are still in it); the reads then block as usual.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (pipe ? O_NONBLOCK : 0));
  if (fd < 0) cannot("open", name, std::strerror(errno));
  // Closes the descriptor on each way out from here on, the exceptions thrown below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The path may lead to another file by now than the one stat saw, so the kind is tested again on
  // the descriptor that will be read.
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (pipe && S_ISFIFO(st.st_mode)))) {
    cannot("open", name, "it is " + fileKind(st.st_mode) + ", not a regular file");
  }
  // Clears O_NONBLOCK and keeps the other flags. If it stayed set, a read from a pipe whose writer
  // is still at work could fail with EAGAIN and be reported as an unreadable file.
  if (pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string text;
  char buf[65536];
  // Stops as soon as the text is past the limit, so memory stays within the limit plus one buffer.
  // This also catches a file that grew after its size was taken, and a pipe that goes on without
  // end.
  while (text.size() <= kCaseFileMostBytes) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      cannot("read", name, std::strerror(errno));
    }
    text.append(buf, static_cast<std::size_t>(got));
  }
  if (text.size() > kCaseFileMostBytes) {
    throw CaseError("pulseheat: " + name + ": given a file of more than " +
                    std::to_string(kCaseFileMostBytes) + " bytes; accepted: " + caseFileSizeText());
  }
  return text;
}

// Where tooDeep stopped and for which of its two reasons; readCaseText words its refusal by them.
struct DepthFault {
  int line = 0;
  bool key = false;  // a key of too many parts, else values nested too deep
};

// The characters TOML allows in a key without quotes. Numbers and words of values are made of them
// too, so tooDeep counts those as parts as well.
bool isBareKeyChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-';
}

// The TOML parser descends once per part of a dotted key or table header
// and once per nested array or inline table; tens of thousands of parts
// overflow its stack. This reads the text as the parser's tokens go (strings
// and comments skipped) and finds the first key, or run of dotted words,
// with too many parts and the first nesting too deep. It errs on the side of
// counting: a float's two digit runs count as two parts.
std::optional<DepthFault> tooDeep(std::string_view text) {
  int line = 1;
  // nesting counts the brackets now open, parts the dotted words of the current run. A line end
  // clears parts but not nesting, since an array may go on over many lines.
  int nesting = 0;
  int parts = 0;
  bool afterDot = false;  // a dot since the last part: the next part extends the key
  bool inPart = false;
  // a.b.c makes 1, 2 and 3, while in "a b" the second word has no dot before it and starts again
  // at 1. The answer is true once the limit is passed, so a key of exactly kCaseFileMostKeyParts
  // parts is accepted.
  auto startPart = [&]() -> bool {
    parts = afterDot ? parts + 1 : 1;
    afterDot = false;
    inPart = true;
    return parts > kCaseFileMostKeyParts;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '\n') {
      ++line;
      parts = 0;
      afterDot = inPart = false;
      ++i;
    } else if (ch == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (ch == '"' || ch == '\'') {
      // A quoted word can be a key part, so it counts as one. Dots inside it do not count, as the
      // loop below skips its content.
      if (startPart()) return DepthFault{line, true};
      const bool basic = ch == '"';
      // A view cut short by the end of the text is not equal to three quotes. Nor is the start of
      // an empty "", whose second quote then closes it in the loop below.
      const bool multiLine = text.substr(i, 3) == std::string(3, ch);
      i += multiLine ? 3 : 1;
      while (i < text.size()) {
        const char c = text[i];
        // Escapes exist in basic strings alone; in a literal one such as 'C:\' the backslash is an
        // ordinary character, and skipping what follows would miss the closing quote. Both
        // characters are skipped at once, so an escaped line end has to be counted here.
        if (basic && c == '\\') {
          if (i + 1 < text.size() && text[i + 1] == '\n') ++line;
          i += 2;
          continue;
        }
        if (c == '\n') {
          ++line;
          if (!multiLine) break;  // unterminated: the parser says so
        }
        if (c == ch && (!multiLine || text.substr(i, 3) == std::string(3, ch))) {
          // A closing triple quote may follow up to two quotes of the string.
          i += multiLine ? 3 : 1;
          while (multiLine && i < text.size() && text[i] == ch) ++i;
          break;
        }
        ++i;
      }
      inPart = false;
    } else if (isBareKeyChar(ch)) {
      // inPart holds through a word, so pulse counts once and not once for each letter.
      if (!inPart && startPart()) return DepthFault{line, true};
      ++i;
    } else if (ch == '.') {
      // afterDot stays set across blanks and joins the next word to the key. A dot with no word
      // before it joins nothing.
      if (parts > 0) afterDot = true;
      inPart = false;
      ++i;
    } else if (ch == ' ' || ch == '\t') {
      inPart = false;  // "a . b" is one key of two parts
      ++i;
    } else {
      // The brackets of a table header count too, but they close again on the same line. The count
      // is raised before it is compared, so kCaseFileMostNesting levels are accepted and one more
      // is a fault.
      if ((ch == '[' || ch == '{') && ++nesting > kCaseFileMostNesting) return DepthFault{line, false};
      // A stray closing bracket must not take the count below zero, which would leave room for
      // deeper nesting later on.
      if ((ch == ']' || ch == '}') && nesting > 0) --nesting;
      // Any other character, such as '=', a comma or a bracket, ends the run, so a key and its
      // value are counted apart: a.b = 1.5 makes 2 on each side.
      parts = 0;
      afterDot = inPart = false;
      ++i;
    }
  }
  return std::nullopt;
}

// Arrays of the parsed file, each at most kCaseFileMostArrayItems long.
void checkArrays(const toml::node& node, const std::string& name) {
  // The recursion goes as deep as the parsed tree, which tooDeep has kept shallow before the
  // parse. An array of exactly kCaseFileMostArrayItems items passes.
  if (const toml::array* list = node.as_array()) {
    if (list->size() > kCaseFileMostArrayItems) {
      throw CaseError("pulseheat: " + name + ":" + std::to_string(node.source().begin.line) +
                      ": given an array of " + std::to_string(list->size()) +
                      " items; accepted: arrays of at most " +
                      std::to_string(kCaseFileMostArrayItems) + " items");
    }
    for (const toml::node& item : *list) checkArrays(item, name);
  } else if (const toml::table* table = node.as_table()) {
    for (const auto& [key, value] : *table) checkArrays(value, name);
  }
}

}  // namespace

std::string materialTable() {
  // Right-aligns a value in its column, with "-" for one the preset lacks. A text wider than the
  // column is kept whole, as the padding stops at 0.
  auto cell = [](const std::optional<double>& v, int width) {
    std::string s = v ? shortestText(*v) : "-";
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))),
                       ' ') +
           s;
  };
  std::ostringstream out;
  out << "name         density heat cap. conduct. melting boiling   Ac1   Ac3 crit. rate\n"
         "               kg/m3  J/(kg K)  W/(m K)       C       C     C     C        K/s\n";
  for (const Material& m : materials()) {
    std::string name = m.name;
    // Pads a short name and cuts a long one, so that the columns line up.
    name.resize(11, ' ');
    out << name << cell(m.density, 9) << cell(m.heatCapacity, 10) << cell(m.conductivity, 9)
        << cell(m.melting, 8) << cell(m.boiling, 8) << cell(m.ac1, 6) << cell(m.ac3, 6)
        << cell(m.criticalCoolingRate, 11) << "\n";
  }
  out << "\nMelting is the solidus for an alloy; boiling is the base metal's. Ac1, Ac3 and\n"
         "the critical cooling rate (the mean cooling rate from 800 to 500 C that still\n"
         "gives a fully hardened structure) are given for the hardenable steels. Sources:\n";
  for (const Material& m : materials()) {
    // Wrapped at 80 columns under a hanging indent.
    std::string line = "  " + m.name + ":";
    // A line may grow to 79 characters. A single word too long for that gets a line of its own,
    // uncut.
    std::istringstream words(m.source);
    for (std::string w; words >> w;) {
      if (line.size() + 1 + w.size() > 79) {
        out << line << "\n";
        line = "     ";
      }
      line += " " + w;
    }
    out << line << "\n";
  }
  return out.str();
}

// A key without an entry is a mistake in the program and not in the user's input, hence
// logic_error and not CaseError.
const ValueRange& valueRange(std::string_view key) {
  for (const ValueRange& r : kRanges) {
    if (key == r.key) return r;
  }
  throw std::logic_error("no range for " + std::string(key));
}

double parseNumber(std::string_view text, std::string_view key, const std::string& where) {
  double x = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes no plus sign, so one is stepped over here: +5 reads as 5.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, x);
  // The number has to reach the end of the text, so 5mm and 5,0 are refused and not read as 5.
  // from_chars reads inf and nan without an error, which isfinite then turns away. This judges the
  // spelling alone; the range is the caller's to check.
  if (text.empty() || ec != std::errc() || end != last || !std::isfinite(x)) {
    refuse(where, inQuotes(text), valueRange(key).accepted);
  }
  return x;
}

long long parseCount(std::string_view text, std::string_view key, const std::string& where) {
  long long n = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, n);
  // 3.5 stops at the point and is refused, and a number too large for long long comes back with an
  // error in ec. As in parseNumber, the range is not looked at.
  if (text.empty() || ec != std::errc() || end != last)
    refuse(where, inQuotes(text), valueRange(key).accepted);
  return n;
}

Threshold parseThreshold(std::string_view text, const std::string& where) {
  const std::size_t eq = text.find('=');
  const char* accepted = valueRange("threshold").accepted;
  // The missing '=' has to be tested first: with npos as the length, substr would take the whole
  // text for the name.
  if (eq == std::string_view::npos || !validThresholdName(text.substr(0, eq))) {
    refuse(where, inQuotes(text), accepted);
  }
  // The whole argument is echoed, not the part after the name.
  try {
    return Threshold{std::string(text.substr(0, eq)),
                     parseNumber(text.substr(eq + 1), "threshold", where)};
  } catch (const CaseError&) {
    refuse(where, inQuotes(text), accepted);
  }
}

BeamSettings parseSpot(std::string_view text, const std::string& where) {
  const char* accepted = valueRange("spot").accepted;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) refuse(where, inQuotes(text), accepted);
  // The kind is compared in small letters, so Disc:2 means the same as disc:2. The unsigned char
  // parameter keeps tolower defined for bytes above 127.
  std::string kind(text.substr(0, colon));
  std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char ch) { return std::tolower(ch); });
  const std::string_view size = text.substr(colon + 1);
  // A zero or negative size is refused as a malformed one is: the whole
  // argument echoed.
  const auto length = [&](std::string_view t) {
    double x = 0;
    try {
      x = parseNumber(t, "spot", where);
    } catch (const CaseError&) {
      refuse(where, inQuotes(text), accepted);
    }
    const ValueRange& r = valueRange("spot");
    // The same limits hold for a diameter, a width and a length. The whole argument is echoed here
    // as well, not the one size that failed.
    if (!(x >= r.low && x <= r.high)) refuse(where, inQuotes(text), accepted);
    return x;
  };
  BeamSettings b;
  // Each kind sets its own sizes and leaves the others at the defaults of BeamSettings: disc:2
  // gives diameterMm 2, rectangle:2x5 gives widthMm 2 and lengthMm 5.
  if (kind == "disc" || kind == "gaussian") {
    b.shape = kind == "disc" ? physics::SpotShape::disc : physics::SpotShape::gaussian;
    b.diameterMm = length(size);
  } else if (kind == "rectangle") {
    const std::size_t by = size.find_first_of("xX");
    if (by == std::string_view::npos) refuse(where, inQuotes(text), accepted);
    b.shape = physics::SpotShape::rectangle;
    b.widthMm = length(size.substr(0, by));
    // The split is at the first x, so a second one stays in this part: for 2x5x7 it is "5x7",
    // which parseNumber refuses.
    b.lengthMm = length(size.substr(by + 1));
  } else {
    refuse(where, inQuotes(text), accepted);
  }
  return b;
}

CaseInput readCaseFile(const std::filesystem::path& file) {
  // The same name goes to both steps, so a refusal of the reading and one of the contents name the
  // file alike.
  const std::string name = file.string();
  return readCaseText(caseFileBytes(file, name), name);
}

CaseInput readCaseText(std::string_view text, const std::string& name) {
  // Tested here as well, because a caller may pass a text that did not come through caseFileBytes.
  if (text.size() > kCaseFileMostBytes) {
    throw CaseError("pulseheat: " + name + ": given a file of " + std::to_string(text.size()) +
                    " bytes; accepted: " + caseFileSizeText());
  }
  // Has to stay ahead of toml::parse, since its purpose is to keep a text from the parser that
  // would take it too deep.
  if (const std::optional<DepthFault> deep = tooDeep(text)) {
    throw CaseError("pulseheat: " + name + ":" + std::to_string(deep->line) + ": given " +
                    (deep->key ? "a key of more than " + std::to_string(kCaseFileMostKeyParts) +
                                     " dotted parts"
                               : "values nested more than " +
                                     std::to_string(kCaseFileMostNesting) + " deep") +
                    "; accepted: " + caseFileDepthText());
  }
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    std::string what(e.description());
    // The refusal is meant to be one line, so line breaks in the parser's own description become
    // spaces.
    std::replace(what.begin(), what.end(), '\n', ' ');
    throw CaseError(
        "pulseheat: " + name + ":" + std::to_string(e.source().begin.line) +
        ": not a TOML case file (" + what +
        "); accepted: key = value lines, the keys being the long options without the dashes");
  }
  if (root.empty()) {
    // Taken as the built-in case, an empty file would pass for a case the
    // user never wrote (a --print-case that lost its output, say).
    throw CaseError("pulseheat: " + name +
                    ": given a case file with no key; accepted: key = value lines, the keys being "
                    "the long options without the dashes (a file of comments alone is empty)");
  }
  // Needs the parsed tree, and runs before read() so that no array longer than the limit is copied
  // into a CaseInput.
  checkArrays(root, name);
  return FileReader(name, text).read(root);
}

CaseInput overlay(CaseInput file, const CaseInput& cl) {
  // An option left out leaves the file's value in force. One that is given brings its own where
  // and text with it, so a later refusal names the option and not the file's line.
  auto over = [](auto& base, const auto& top) {
    if (top) base = top;
  };
  over(file.material, cl.material);
  over(file.density, cl.density);
  over(file.heatCapacity, cl.heatCapacity);
  over(file.conductivity, cl.conductivity);
  // The way the flux is given, and whether the spot stands or scans, is
  // the command line's when it gives one.
  if (cl.powerDensity || cl.surfaceMax) {
    // Both are assigned, even when one is empty. With a surface maximum on the command line and a
    // power density in the file, the density has to go, since buildCase refuses the two together.
    // The file's spot and its values go too, as beamOf would refuse them next to either.
    file.powerDensity = cl.powerDensity;
    file.surfaceMax = cl.surfaceMax;
    file.spot.reset();
    file.power.reset();
    file.absorptivity.reset();
    file.speed.reset();
    file.offset.reset();
  }
  if (cl.spot || cl.power) {
    // The other way round: beamOf refuses a power density or a surface maximum next to a spot, so
    // the file's must not stay once the command line turns to a beam.
    file.powerDensity.reset();
    file.surfaceMax.reset();
  }
  // These resets come before the over calls below. A file's speed thus gives way to a pulse on the
  // command line and the reverse, while a pulse and a speed both given on the command line survive
  // and are refused later.
  if (cl.pulse) file.speed.reset();
  if (cl.speed) file.pulse.reset();
  over(file.pulse, cl.pulse);
  over(file.spot, cl.spot);
  over(file.power, cl.power);
  over(file.absorptivity, cl.absorptivity);
  over(file.speed, cl.speed);
  over(file.offset, cl.offset);
  over(file.ambient, cl.ambient);
  over(file.firstLevel, cl.firstLevel);
  over(file.levelStep, cl.levelStep);
  over(file.depth, cl.depth);
  over(file.points, cl.points);
  over(file.error, cl.error);
  over(file.boiling, cl.boiling);
  // Added behind the file's, since withThresholds lets the last one of a name win.
  for (const Given<Threshold>& t : cl.thresholds) file.thresholds.push_back(t);
  // A constant on the command line replaces the file's table, and back.
  if (cl.conductivity) file.conductivityTable.reset();
  // If the file's table stayed, it would win over the number given here, as withRealMaterial lays
  // a given table over the constant.
  if (cl.heatCapacity) file.heatCapacityTable.reset();
  if (cl.density) file.densityTable.reset();
  over(file.latentHeat, cl.latentHeat);
  over(file.solidus, cl.solidus);
  over(file.liquidus, cl.liquidus);
  over(file.transformations, cl.transformations);
  over(file.convection, cl.convection);
  over(file.emissivity, cl.emissivity);
  over(file.properties, cl.properties);
  over(file.solver, cl.solver);
  over(file.schedule, cl.schedule);
  over(file.pulses, cl.pulses);
  over(file.period, cl.period);
  over(file.thickness, cl.thickness);
  return file;
}

namespace {

// The relations: ambient < first level < the surface maximum `top` <=
// 10000 °C, and the ladder within the table. A relation that fails names
// the value given last in this order: the level, then what sets the surface
// maximum (`fluxWhere`, given as `fluxGiven`).
void checkRelations(const CaseInput& in, const Case& c, double top, const std::string& fluxWhere,
                    const std::string& fluxGiven) {
  // For the messages alone; the tests below use the unrounded top.
  const std::string topText = shortestText(std::round(top * 10) / 10);
  // Written as a negation, as are the next two tests, so that a NaN from the calculation is
  // refused and does not slip through.
  if (!(top <= kHighestTemperature)) {
    refuse(fluxWhere, fluxGiven, "a surface maximum of at most 10000 °C");
  }
  if (!(c.firstLevel > c.ambient)) {
    // The level is named if it was given, else the ambient. If neither was given, the defaults of
    // Case are compared; reading in.ambient relies on those being in the right order.
    if (in.firstLevel) {
      refuse(in.firstLevel->where, typed(*in.firstLevel),
             "a first level above the ambient temperature " + shortestText(c.ambient) + " °C");
    }
    refuse(in.ambient->where, typed(*in.ambient),
           "an ambient temperature below the first level " + shortestText(c.firstLevel) + " °C");
  }
  if (!(c.firstLevel < top)) {
    // Worded as refuse words it, but with an exception type of its own, so that a caller can tell
    // this refusal from the others. It throws each time, so the count of levels below is reached
    // only with the first level under the maximum.
    const auto below = [](const std::string& where, const std::string& given, const std::string& accepted) {
      throw SurfaceBelowFirstLevel("pulseheat: " + where + ": given " + given + "; accepted: " + accepted);
    };
    if (in.firstLevel) {
      below(in.firstLevel->where, typed(*in.firstLevel),
            "a first level below the surface maximum " + topText + " °C");
    }
    below(fluxWhere, fluxGiven, "a surface maximum above the first level " + shortestText(c.firstLevel) + " °C");
  }
  const long long levels = levelsBelow(c.firstLevel, c.levelStep, top);
  // kMostLevels is (1000 - 1) / 2 = 499. The step suggested is the span divided by 499 and rounded
  // up to 0.01 K, so that it is large enough: from 100 to 1100 °C that is 1000 / 499 = 2.004,
  // shown as 2.01 K.
  if (levels > kMostLevels) {
    const std::string accepted =
        "at most " + std::to_string(kMostLevels) + " levels from the first level " +
        shortestText(c.firstLevel) + " °C below the surface maximum " + topText +
        " °C (the table's 1000 rows), here a step of at least " +
        shortestText(std::ceil((top - c.firstLevel) / kMostLevels * 100) / 100) + " K";
    // Names the first of these that the user gave. If neither the step nor the level was given,
    // what sets the surface maximum is left to blame.
    if (in.levelStep) refuse(in.levelStep->where, typed(*in.levelStep), accepted);
    if (in.firstLevel) refuse(in.firstLevel->where, typed(*in.firstLevel), accepted);
    refuse(fluxWhere, fluxGiven, accepted);
  }
}

// To the nearest tenth of a degree: 1234.56 becomes 1234.6.
std::string topText(double top) {
  return shortestText(std::round(top * 10) / 10);
}

// The relations of a case whose flux sets its surface maximum. A train is
// judged by the hottest its surface gets over all its pulses.
void checkRelations(const CaseInput& in, const Case& c) {
  // makeCase does not get here with a beam that has no power, as beamOf has refused that before.
  if (c.beam && in.power) {
    // The hottest surface point over the whole history, a train's included.
    const double top = c.ambient + physics::spotBodyOf(c)->surfaceRise();
    const std::string over = c.pulses > 1 ? " over " + std::to_string(c.pulses) + " pulses" : "";
    checkRelations(in, c, top, in.power->where,
                   typed(*in.power) + " (a surface peak of " + topText(top) + " °C" + over + ")");
    return;
  }
  // surfaceMaxCelsius gives the peak of one pulse. In a train the heat left by earlier pulses adds
  // to the later ones, so the limits are held against the rise over the whole train, put on top of
  // the ambient.
  const double pulseTop = c.surfaceMaxCelsius();
  const double top = c.pulses > 1 ? c.ambient + physics::surfacePeak(c).rise : pulseTop;
  const std::string overTrain =
      c.pulses > 1 ? " (a surface peak of " + topText(top) + " °C over " + std::to_string(c.pulses) + " pulses)"
                   : std::string();
  // A power density is echoed together with the temperature it leads to, since that temperature
  // failed the test and the user did not type it. With neither value given, the default maximum is
  // reported under --surface-max.
  const std::string fluxGiven = in.powerDensity ? typed(*in.powerDensity) +
                                                      (overTrain.empty() ? " (a surface maximum of " +
                                                                               topText(top) + " °C)"
                                                                         : overTrain)
                                : in.surfaceMax ? typed(*in.surfaceMax) + overTrain
                                                : topText(top) + overTrain;
  const std::string fluxWhere = in.powerDensity ? in.powerDensity->where
                                : in.surfaceMax ? in.surfaceMax->where
                                                : std::string("--surface-max");
  checkRelations(in, c, top, fluxWhere, fluxGiven);
}

// The beam of a spot, every value and combination checked; none without a
// spot, where a beam's values have no meaning. `powerNeeded`: the case is
// run as given, so its power must be; otherwise the mode finds or sweeps
// the power, which the absorptivity then needs all the same.
std::optional<BeamSettings> beamOf(const CaseInput& in, bool powerNeeded) {
  const char* spotForms = "--spot disc:D|gaussian:D|rectangle:WxL";
  if (!in.spot) {
    // The first of these that was given, in this order, is refused. If it were dropped silently,
    // another case would be computed than the one asked for.
    const std::pair<const std::optional<Given<double>>*, const char*> beamValues[] = {
        {&in.power, "power"}, {&in.absorptivity, "absorptivity"}, {&in.speed, "speed"}, {&in.offset, "offset"}};
    for (const auto& [value, key] : beamValues) {
      if (!*value) continue;
      const Given<double>& v = **value;
      if (in.powerDensity && std::string_view(key) == "absorptivity") {
        refuse(v.where, typed(v) + " with " + in.powerDensity->where,
               "an absorptivity with --power and a spot; a power density is already the absorbed one");
      }
      refuse(v.where, typed(v) + " without a spot",
             std::string("--") + key + " with " + spotForms +
                 " (a uniform infinite surface takes --power-density)");
    }
    return std::nullopt;
  }
  // Parsed first, so that a malformed spot is refused as such before its clashes with other values
  // are looked at.
  BeamSettings b = parseSpot(in.spot->value, in.spot->where);
  if (in.powerDensity) {
    refuse(in.powerDensity->where, typed(*in.powerDensity) + " with a spot (" + in.spot->where + ")",
           "--power W and --absorptivity A for a spot (a power density is a uniform infinite surface)");
  }
  if (in.surfaceMax) {
    refuse(in.surfaceMax->where, typed(*in.surfaceMax) + " with a spot (" + in.spot->where + ")",
           "--power W and --absorptivity A for a spot, or --solve for the power");
  }
  // A speed makes the spot scan, and a pulse length belongs to one that stands still. With neither
  // given, the pulse length of Case stays in force.
  if (in.speed && in.pulse) {
    refuse(in.speed->where, typed(*in.speed) + " with " + in.pulse->where,
           "either --pulse MS (the spot stands still) or --speed MM_S (it scans along the track), "
           "not both");
  }
  checkRange(in.power, "power");
  checkRange(in.speed, "speed");
  checkRange(in.offset, "offset");
  // checkRange would accept the low end of the range. Here 0 is refused and 1 accepted, and a NaN
  // fails as well.
  if (in.absorptivity && !(in.absorptivity->value > 0 && in.absorptivity->value <= 1)) {
    refuse(in.absorptivity->where, typed(*in.absorptivity), valueRange("absorptivity").accepted);
  }
  // When the power is not needed, b.powerW stays empty, which caseFileText shows as a power line
  // behind '#'.
  if (powerNeeded && !in.power) {
    missingFor(in.spot->where, inQuotes(in.spot->value), "--power", "a spot (" + in.spot->where + ") needs the beam's power",
               std::string(valueRange("power").accepted) + ", or --solve to find it");
  }
  if (!in.absorptivity) {
    const std::string why = in.power ? "--power needs the part of it the surface absorbs"
                                     : "a spot whose power is found or swept needs the part of it the surface absorbs";
    // With a power given, the refusal stands at the power, which may be a line of the case file.
    // Without one there is no such place, so the missing option is named.
    if (in.power) {
      missingFor(in.power->where, typed(*in.power), "--absorptivity", why, valueRange("absorptivity").accepted);
    }
    missing("--absorptivity", why, valueRange("absorptivity").accepted);
  }
  if (in.power) b.powerW = in.power->value;
  b.absorptivity = in.absorptivity->value;
  if (in.speed) b.speedMmS = in.speed->value;
  if (in.offset) b.offsetMm = in.offset->value;
  return b;
}

// The user's thresholds, a later one replacing an earlier of its name,
// then the material's own.
// A later one of a name takes the place of the earlier at the end, as if
// that were erased; erased entries are dropped at the end, in one pass.
Case withThresholds(const CaseInput& in, const Material* m, Case c) {
  // given keeps the order of entry, and latest holds the index of each name's newest entry. For
  // melt=1400, A=500, melt=1450 the first is emptied, so given ends as an empty place, A=500 and
  // melt=1450, and own becomes A and melt. Nothing is shifted along the way, which keeps a long
  // list cheap.
  std::vector<std::optional<Threshold>> given;
  std::unordered_map<std::string, std::size_t> latest;
  for (const Given<Threshold>& t : in.thresholds) {
    if (!(t.value.celsius > c.ambient && t.value.celsius <= kHighestTemperature)) {
      refuse(t.where, typed(t),
             "a threshold above the ambient temperature " + shortestText(c.ambient) +
                 " °C and at most 10000 °C");
    }
    // try_emplace leaves an existing entry as it is and reports that through isNew. given.size()
    // is the index that the push below is about to fill.
    const auto [at, isNew] = latest.try_emplace(t.value.name, given.size());
    if (!isNew) {
      given[at->second].reset();
      at->second = given.size();
    } else if (latest.size() > kMostThresholds) {
      // latest already counts the new name, so exactly kMostThresholds different names are
      // accepted. Repeated names do not add to the count.
      refuse(t.where, "more than " + std::to_string(kMostThresholds) + " thresholds",
             "at most " + std::to_string(kMostThresholds) + " thresholds of different names");
    }
    given.push_back(t.value);
  }
  std::vector<Threshold> own;
  for (std::optional<Threshold>& t : given) {
    if (t) own.push_back(std::move(*t));
  }
  // One that repeats the material's own value is the material's, in its place.
  std::erase_if(own, [&](const Threshold& t) { return presetValue(m, t.name) == t.celsius; });
  // m is not null here: buildCase has refused an unknown material before.
  c.melting = m->melting;
  c.ac1 = m->ac1;
  c.ac3 = m->ac3;
  c.criticalCoolingRate = m->criticalCoolingRate;
  c.thresholds = own;
  const std::pair<const char*, std::optional<double>*> presetOwn[] = {
      {"melt", &c.melting}, {"Ac1", &c.ac1}, {"Ac3", &c.ac3}};
  // A user's value for one of the three names goes into the field as well, so field and list
  // agree. A name the user left alone gets the preset's value, added behind the user's. The search
  // is in own, since c.thresholds grows during the loop.
  for (const auto& entry : presetOwn) {
    const char* name = entry.first;
    std::optional<double>* field = entry.second;
    const auto mine =
        std::find_if(own.begin(), own.end(), [&](const Threshold& t) { return t.name == name; });
    if (mine != own.end()) {
      *field = mine->celsius;
    } else if (*field) {
      c.thresholds.push_back({name, **field});
    }
  }
  // The boiling point lies above the melting temperature, whichever of the
  // two was given.
  c.boiling = in.boiling ? std::optional(in.boiling->value) : m->boiling;
  // Compared when both are known; a case without one of them passes. Equal temperatures are
  // refused.
  if (c.boiling && c.melting && !(*c.boiling > *c.melting)) {
    if (in.boiling) {
      refuse(in.boiling->where, typed(*in.boiling),
             "a boiling point above the melting temperature " + shortestText(*c.melting) + " °C");
    }
    // The boiling point is the preset's here, so the clash comes from a melt that the user gave.
    // The search runs from the end because the last one of a name is in force. Reading the result
    // relies on each preset boiling above its own melting point.
    const auto melt = std::find_if(in.thresholds.rbegin(), in.thresholds.rend(),
                                   [](const Given<Threshold>& t) { return t.value.name == "melt"; });
    refuse(melt->where, typed(*melt),
           "a melting temperature below the boiling point " + shortestText(*c.boiling) + " °C of " +
               c.material);
  }
  // Set at the end, when the values it judges are final.
  c.builtIn = isBuiltInSet(c);
  return c;
}

std::string pointText(std::size_t i, const SchedulePoint& p) {
  // Messages count points from 1, so index 0 is point 1.
  return "point " + std::to_string(i + 1) + " [" + shortestText(p.ms) + ", " + shortestText(p.fraction) + "]";
}

// A schedule's points, each in range and in order.
std::vector<SchedulePoint> checkedSchedule(const Given<std::vector<SchedulePoint>>& g) {
  const char* accepted = valueRange("schedule").accepted;
  const std::vector<SchedulePoint>& points = g.value;
  if (points.size() < 2) {
    refuse(g.where, points.empty() ? std::string("an empty schedule") : "only " + pointText(0, points[0]),
           accepted);
  }
  double energy = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SchedulePoint& p = points[i];
    // Both ranges are tested in the negated form, which also refuses a NaN passed on by the file
    // reader.
    if (!(p.ms >= 0 && p.ms <= 10000) || !(p.fraction >= 0 && p.fraction <= kMostFraction))
      refuse(g.where, pointText(i, p), accepted);
    if (i == 0) continue;
    const SchedulePoint& before = points[i - 1];
    // Equal times pass, since two points at one time make a step. A third at the same time is
    // refused by the next test.
    if (p.ms < before.ms) refuse(g.where, pointText(i, p) + " earlier than " + pointText(i - 1, before), accepted);
    if (i >= 2 && p.ms == before.ms && p.ms == points[i - 2].ms)
      refuse(g.where, pointText(i, p) + " at the time of the two points above it", accepted);
    // The area under the straight line between two points, in fraction times ms. [0, 1], [2, 1],
    // [2, 0] gives 2 + 0, as a step has no width. Fractions are not negative, so a sum of 0 means
    // that no heat is given at all.
    energy += 0.5 * (p.fraction + before.fraction) * (p.ms - before.ms);
  }
  if (!(energy > 0)) refuse(g.where, "a schedule without power", accepted);
  // The last time becomes the pulse's length, so it keeps to the lower limit of 0.001 ms that a
  // pulse has.
  if (!(points.back().ms >= 0.001)) refuse(g.where, "a schedule that ends at " + shortestText(points.back().ms) + " ms", accepted);
  return points;
}

// The pulse's shape, the train and the plate, each on its own and with the
// values they go with: a schedule in place of the pulse length, the period
// with the pulses, the depths within the plate.
void withHistory(const CaseInput& in, Case& c) {
  checkRange(in.period, "period");
  checkRange(in.thickness, "thickness");
  // Tested by hand because checkRange takes doubles. It comes before the cast to int below, which
  // therefore cannot lose digits.
  if (in.pulses && (in.pulses->value < 1 || in.pulses->value > 10000)) {
    refuse(in.pulses->where, typed(*in.pulses), valueRange("pulses").accepted);
  }
  if (in.schedule) {
    if (in.pulse) {
      refuse(in.pulse->where, typed(*in.pulse) + " with " + in.schedule->where,
             "either a pulse length or a schedule, not both (the schedule's last time is its length)");
    }
    // From here on c.pulseMs is the schedule's last time, so this has to stand before the period
    // is compared with it: a schedule that ends at 4 ms refuses a period of 3.
    c.schedule = checkedSchedule(*in.schedule);
    c.pulseMs = c.schedule.back().ms;
  }
  if (in.pulses) c.pulses = static_cast<int>(in.pulses->value);
  const std::string pulseText = shortestText(c.pulseMs) + " ms";
  if (in.period) {
    if (!in.pulses) {
      refuse(in.period->where, typed(*in.period) + " without a number of pulses",
             "a period with --pulses N (pulses = N in a case file)");
    }
    // A period equal to the pulse passes; the next pulse then starts as the one before it ends.
    if (!(in.period->value >= c.pulseMs)) {
      refuse(in.period->where, typed(*in.period),
             "a period in ms of at least the pulse's " + pulseText +
                 (c.schedule.empty() ? std::string() : " (the schedule's last time)") + " and at most 1e6");
    }
    // One pulse is no train: its period is checked, then dropped, so that
    // the case is the single pulse it is.
    if (c.pulses > 1) c.periodMs = in.period->value;
  } else if (c.pulses > 1) {
    missingFor(in.pulses->where, typed(*in.pulses), "--period",
               in.pulses->where + " " + typed(*in.pulses) + " repeats the pulse",
               "the time in ms from one pulse's start to the next, at least the pulse's " + pulseText);
  }
  if (in.thickness) {
    c.thicknessMm = in.thickness->value;
    // A depth the user gave beyond the back face is refused, while a default one is lowered
    // without a word: in a 0.2 mm plate a larger default depth becomes 0.2.
    if (in.depth && !(in.depth->value <= in.thickness->value)) {
      refuse(in.depth->where, typed(*in.depth),
             "a depth in mm from 0.001 to the plate's thickness " + shortestText(in.thickness->value));
    }
    if (!in.depth) c.depthMm = std::min(c.depthMm, in.thickness->value);
  }
}

// A table's points as the user counts them, each temperature and value in
// range and the temperatures rising.
physics::PropertyTable checkedTable(const Given<std::vector<physics::TablePoint>>& t, std::string_view key) {
  const ValueRange& r = valueRange(key);
  const char* accepted = tableAccepted(key);
  // check looks at the table as a whole, and fromPoints is reached only when it finds no fault.
  // The loop then holds each point to the range of the single number, so a table cannot bring in
  // values that a constant may not have.
  if (auto fault = physics::PropertyTable::check(t.value)) refuse(t.where, fault->text(), accepted);
  for (std::size_t i = 0; i < t.value.size(); ++i) {
    const auto& p = t.value[i];
    const std::string point = "point " + std::to_string(i + 1) + " [" + shortestText(p.celsius) + ", " +
                              shortestText(p.value) + "]";
    if (!(p.celsius >= -200 && p.celsius <= kHighestTemperature))
      refuse(t.where, point, std::string(accepted) + " at temperatures from -200 to 10000 °C");
    if (!(p.value >= r.low && p.value <= r.high)) refuse(t.where, point, accepted);
  }
  return physics::PropertyTable::fromPoints(t.value);
}

// The tables, heats and losses over the constants: the preset's tables when
// asked for, the values given over them. The solver asked for must be able
// to compute the result.
void withRealMaterial(const CaseInput& in, Case& c) {
  // The fields are fetched through numberKeys. slot is read without a test against the end, so
  // these five names have to stay in that table.
  for (const char* key : {"latent-heat", "solidus", "liquidus", "convection", "emissivity"}) {
    const auto slot = std::find_if(numberKeys().begin(), numberKeys().end(),
                                   [&](const NumberKey& n) { return std::string_view(n.key) == key; });
    checkRange(in.*(slot->field), key);
  }
  RealMaterial& r = c.real;
  if (in.properties) {
    if (in.properties->value == "tables") {
      // c.material is the preset's own spelling, whatever the user typed, since buildCase copies
      // it from the preset.
      const physics::MaterialTables* t = physics::findMaterialTables(c.material);
      if (!t) {
        std::string names;
        for (const auto& m : physics::materialTables()) names += (names.empty() ? "" : ", ") + m.name;
        refuse(in.properties->where, inQuotes(in.properties->value) + " for the material " + c.material,
               "\"constants\", or \"tables\" for a preset with tables: " + names);
      }
      r.presetTables = true;
      // The layers go in order: the preset's tables first, except where the user gave a constant,
      // and the user's own tables over them further down.
      const physics::ThermalMaterial& m = t->material;
      // A number given replaces the preset's table as well as its constant.
      if (!in.conductivity) r.conductivity = m.conductivity;
      if (!in.heatCapacity) r.heatCapacity = m.heatCapacity;
      if (!in.density && !m.density.isConstant()) r.density = m.density;
      // A density that does not change with temperature goes into the plain number, and r.density
      // stays empty.
      if (!in.density && m.density.isConstant()) c.density = m.density.points().front().value;
      r.latent = m.melting;
      r.transformations = m.transformations;
    } else if (in.properties->value != "constants") {
      refuse(in.properties->where, inQuotes(in.properties->value), kPropertiesAccepted);
    }
  }
  // Comes after the preset's tables, so that a table the user gave wins.
  if (in.conductivityTable) r.conductivity = checkedTable(*in.conductivityTable, "conductivity");
  if (in.heatCapacityTable) r.heatCapacity = checkedTable(*in.heatCapacityTable, "heat-capacity");
  if (in.densityTable) r.density = checkedTable(*in.densityTable, "density");
  // A table whose temperatures keep one value is that constant.
  for (auto* t : {&r.conductivity, &r.heatCapacity, &r.density})
    if (*t && (*t)->isConstant()) t->reset();

  if (in.latentHeat || in.solidus || in.liquidus) {
    // Starts from the preset's heat if there is one, so that one of the three values can be
    // changed alone. Without one the gaps would be filled by the defaults of LatentHeat, so all
    // three are asked for.
    physics::LatentHeat l = r.latent.value_or(physics::LatentHeat{});
    if (!r.latent && !(in.latentHeat && in.solidus && in.liquidus)) {
      // The first one given, in this order, is named. There is one, or the block would not have
      // been entered.
      const Given<double>& first = in.latentHeat ? *in.latentHeat : in.solidus ? *in.solidus : *in.liquidus;
      refuse(first.where, shortestText(first.value) + " alone",
             "latent-heat, solidus and liquidus together (solidus = liquidus for a pure metal), or "
             "--properties tables for a preset's");
    }
    if (in.latentHeat) l.joulesPerKg = in.latentHeat->value;
    if (in.solidus) l.solidus = in.solidus->value;
    if (in.liquidus) l.liquidus = in.liquidus->value;
    // Tested after the merge, since a solidus given alone may clash with the preset's liquidus.
    // The solidus is named if it was given, else the liquidus. Equal temperatures pass.
    if (l.solidus > l.liquidus) {
      const Given<double>& named = in.solidus ? *in.solidus : *in.liquidus;
      refuse(named.where, "a solidus of " + shortestText(l.solidus) + " °C above the liquidus " +
                              shortestText(l.liquidus) + " °C",
             "a solidus at most the liquidus (equal for a pure metal)");
    }
    if (!(l.solidus > c.ambient)) {
      const Given<double>& named = in.solidus ? *in.solidus : *in.liquidus;
      refuse(named.where, shortestText(l.solidus),
             "a solidus above the ambient temperature " + shortestText(c.ambient) + " °C");
    }
    r.latent = l;
  }
  if (in.transformations) {
    // A given list replaces the preset's as a whole and is not added to it, so an empty one
    // removes the preset's heats.
    r.transformations.clear();
    for (std::size_t i = 0; i < in.transformations->value.size(); ++i) {
      const physics::TransformationHeat& t = in.transformations->value[i];
      const std::string given = "transformation " + std::to_string(i + 1) + " [" + shortestText(t.from) + ", " +
                                shortestText(t.to) + ", " + shortestText(t.joulesPerKg) + "]";
      // States what has to hold and negates it, so a NaN is refused as well. Both ends may be the
      // same temperature.
      if (!(t.from > c.ambient && t.from <= t.to && t.to <= kHighestTemperature && t.joulesPerKg >= 0 &&
            t.joulesPerKg <= 1e7))
        refuse(in.transformations->where, given,
               std::string(kTransformationsAccepted) + ", from above the ambient temperature");
      r.transformations.push_back(t);
    }
  }
  if (in.convection) r.losses.convection = in.convection->value;
  if (in.emissivity) r.losses.emissivity = in.emissivity->value;

  if (in.solver) {
    const std::string& v = in.solver->value;
    if (v == "exact") {
      c.solver = SolverChoice::Exact;
    } else if (v == "numerical") {
      c.solver = SolverChoice::Numerical;
    } else if (v == "auto") {
      c.solver = SolverChoice::Automatic;
    } else {
      refuse(in.solver->where, inQuotes(v), kSolverAccepted);
    }
    // Tested once the tables, heats and losses are in place, since r.any() looks at them.
    if (c.solver == SolverChoice::Exact && r.any()) {
      refuse(in.solver->where,
             "\"exact\" for a material with temperature tables, latent or transformation heat or "
             "surface losses",
             "\"numerical\" or \"auto\" for such a material; \"exact\" for constant properties");
    }
  }
  // Whatever the checks above let through, the solver's own test has the
  // last word.
  if (auto fault = physics::checkMaterial(c.thermalMaterial()))
    throw CaseError("pulseheat: " + fault->key + ": " + fault->text);
}

// The preset with the values over it; the ladder's and the flux's relations
// only when `relations` is set.
Case buildCase(const CaseInput& in, bool relations) {
  // Without a material the preset "builtin" is used. The refusal below reads in.material, which
  // relies on that preset being there: a failed search then means that the user named one.
  const Material* m = findMaterial(in.material ? in.material->value : "builtin");
  if (!m) refuse(in.material->where, inQuotes(in.material->value), materialNames());

  // Single ranges come before any value is used with another, so the later steps can count on
  // them; the level step, for one, is at least 1 when levelsBelow divides by it.
  checkRange(in.density, "density");
  checkRange(in.heatCapacity, "heat-capacity");
  checkRange(in.conductivity, "conductivity");
  checkRange(in.pulse, "pulse");
  checkRange(in.powerDensity, "power-density");
  checkRange(in.ambient, "ambient");
  checkRange(in.levelStep, "level-step");
  checkRange(in.depth, "depth");
  checkRange(in.error, "error");
  checkRange(in.boiling, "boiling");
  if (in.points && (in.points->value < 3 || in.points->value > 16)) {
    refuse(in.points->where, typed(*in.points), valueRange("points").accepted);
  }
  // Two ways to set the same flux: with both given, one would have to be ignored.
  if (in.powerDensity && in.surfaceMax) {
    refuse(in.surfaceMax->where,
           typed(*in.surfaceMax) + " with " + in.powerDensity->where,
           "either a power density or a surface maximum, not both");
  }

  // What is not set below keeps the defaults of Case. The three material constants come from the
  // preset instead.
  Case c;
  c.material = m->name;
  c.density = in.density ? in.density->value : m->density;
  c.heatCapacity = in.heatCapacity ? in.heatCapacity->value : m->heatCapacity;
  c.conductivity = in.conductivity ? in.conductivity->value : m->conductivity;
  if (in.pulse) c.pulseMs = in.pulse->value;
  if (in.powerDensity) c.powerDensity = in.powerDensity->value;
  if (in.surfaceMax) c.surfaceMax = in.surfaceMax->value;
  if (in.ambient) c.ambient = in.ambient->value;
  if (in.firstLevel) c.firstLevel = in.firstLevel->value;
  if (in.levelStep) c.levelStep = in.levelStep->value;
  if (in.depth) c.depthMm = in.depth->value;
  if (in.points) c.points = static_cast<int>(in.points->value);
  if (in.error) c.error = in.error->value;
  // relations doubles as powerNeeded, as a case run as given must bring its power. The order
  // counts: withHistory settles the pulse's length, withRealMaterial needs the material's name and
  // the ambient, and checkRelations computes the peak from the result of both.
  c.beam = beamOf(in, relations);
  withHistory(in, c);
  withRealMaterial(in, c);
  // The spot's field is the Green's function of a body of constant
  // properties (a half-space or a plate); the numerical solver is 1-D.
  if (c.beam && c.numerical()) {
    // in.spot can be read here, as beamOf returns a beam only when a spot was given.
    refuse(in.spot->where, inQuotes(in.spot->value) + " with a material the numerical solver computes",
           "a spot on a material of constant properties (no tables, latent heat, losses or --solver "
           "numerical)");
  }
  if (c.beam && c.beam->scanning() && (in.schedule || in.pulses || in.period)) {
    // A scanned spot is on for ever.
    const std::string where = in.schedule ? in.schedule->where : in.pulses ? in.pulses->where : in.period->where;
    const std::string given = in.schedule ? std::string("a schedule") : in.pulses ? typed(*in.pulses) : typed(*in.period);
    // in.speed can be read here, as beamOf sets a beam's speed only from a given one.
    refuse(where, given + " with " + in.speed->where,
           "a train or a schedule for a spot that stands still (--pulse); a scanning spot is on for ever");
  }
  if (relations) checkRelations(in, c);
  return withThresholds(in, m, c);
}

}  // namespace

Case makeCase(const CaseInput& in) {
  return buildCase(in, true);
}

Case makeMaterialCase(const CaseInput& in) {
  // Without the relations the surface maximum is not compared with the ladder, and a spot may come
  // without a power. builtIn is cleared, so the case is not taken for the built-in set even when
  // its values are the same.
  Case c = buildCase(in, false);
  c.builtIn = false;
  return c;
}

void checkLadderBelow(const CaseInput& in, const Case& c, const Given<double>& top) {
  // The caller's own top takes the place of the computed one. If the ladder does not fit below it,
  // the refusal may name top itself, with its place and spelling.
  checkRelations(in, c, top.value, top.where, typed(top));
}

std::string spotText(const BeamSettings& b) { return b.spotText(); }

std::string caseFileText(const Case& c) {
  const Material* m = findMaterial(c.material);
  std::ostringstream out;
  // Fills the assignment up to 28 bytes so that the comments line up. A longer one is not cut and
  // just pushes its comment to the right.
  auto line = [&](const std::string& assignment, const std::string& comment) {
    std::string s = assignment;
    if (s.size() < 28) s.resize(28, ' ');
    out << s << " # " << comment << "\n";
  };
  out << "# pulseheat case file (TOML): the keys are the long options without the dashes;\n"
         "# options given on the command line override the file's values.\n";
  line("material = \"" + c.material + "\"",
       "a preset of --list-materials; the values below override it");
  // s.size() > 1 tells that a point already stands behind the opening bracket, so a comma is due.
  // Two points give [[20.0, 50.0], [500.0, 40.0]].
  auto tableText = [](const physics::PropertyTable& t) {
    std::string s = "[";
    for (const auto& p : t.points())
      s += (s.size() > 1 ? ", [" : "[") + tomlFloat(p.celsius) + ", " + tomlFloat(p.value) + "]";
    return s + "]";
  };
  // The tables in force are written out below as well. Read back, they are laid over the preset's.
  if (c.real.presetTables) line("properties = \"tables\"", "the preset's temperature tables");
  line(c.real.density ? "density = " + tableText(*c.real.density) : "density = " + tomlFloat(c.density),
       c.real.density ? "[°C, kg/m³], linear between, constant beyond" : "kg/m³");
  line(c.real.heatCapacity ? "heat-capacity = " + tableText(*c.real.heatCapacity)
                           : "heat-capacity = " + tomlFloat(c.heatCapacity),
       c.real.heatCapacity ? "[°C, J/(kg·K)], linear between, constant beyond" : "J/(kg·K)");
  line(c.real.conductivity ? "conductivity = " + tableText(*c.real.conductivity)
                           : "conductivity = " + tomlFloat(c.conductivity),
       c.real.conductivity ? "[°C, W/(m·K)], linear between, constant beyond" : "W/(m·K)");
  // The three keys are written together, since withRealMaterial refuses fewer of them when the
  // preset has no heat of its own.
  if (c.real.latent) {
    line("latent-heat = " + tomlFloat(c.real.latent->joulesPerKg), "J/kg, taken up from solidus to liquidus");
    line("solidus = " + tomlFloat(c.real.latent->solidus), "°C");
    line("liquidus = " + tomlFloat(c.real.latent->liquidus), "°C");
  }
  if (!c.real.transformations.empty()) {
    std::string list;
    for (const auto& t : c.real.transformations)
      list += (list.empty() ? "[" : ", [") + tomlFloat(t.from) + ", " + tomlFloat(t.to) + ", " +
              tomlFloat(t.joulesPerKg) + "]";
    line("transformations = [" + list + "]", "[°C from, °C to, J/kg], taken up and given back alike");
  }
  if (c.real.losses.convection > 0)
    line("convection = " + tomlFloat(c.real.losses.convection), "W/(m²·K), to the ambient");
  if (c.real.losses.emissivity > 0)
    line("emissivity = " + tomlFloat(c.real.losses.emissivity), "of the heated surface, to the ambient");
  if (c.solver != SolverChoice::Automatic)
    line(std::string("solver = \"") + (c.solver == SolverChoice::Exact ? "exact" : "numerical") + "\"",
         "the field that computes the case");
  // Without a value the key stands behind '#', so the file still shows it but reads back without a
  // boiling point.
  line(c.boiling ? "boiling = " + tomlFloat(*c.boiling) : std::string("# boiling ="),
       "°C, past it the temperatures are not physical (a warning)");
  const std::string peakComment =
      c.schedule.empty() ? "°C at the end of the pulse" : "°C, the surface's peak under the schedule";
  // One of speed, pulse and schedule is written, as the checks refuse any two of them together
  // when the file is read back.
  if (c.beam && c.beam->scanning()) {
    line("speed = " + tomlFloat(*c.beam->speedMmS), "mm/s along the track, scanning for ever (or pulse, not both)");
  } else if (c.schedule.empty()) {
    line("pulse = " + tomlFloat(c.pulseMs), c.beam ? "ms, the spot standing still (or speed, not both)" : "ms");
  } else {
    std::string points;
    for (const SchedulePoint& p : c.schedule) {
      points += (points.empty() ? "[" : ", [") + tomlFloat(p.ms) + ", " + tomlFloat(p.fraction) + "]";
    }
    out << "# The pulse's shape: [ms, fraction of the power density], linear between the\n"
           "# points, a time given twice a step, no power after the last (in place of pulse).\n";
    out << "schedule = [" << points << "]\n";
  }
  // withHistory drops the period of a single pulse, so a plain case gets neither line. A train
  // gets both, because several pulses are refused without a period and a period without a number
  // of pulses.
  if (c.pulses > 1 || c.periodMs) {
    line("pulses = " + std::to_string(c.pulses), "the pulse repeated this many times");
    line("period = " + tomlFloat(c.periodMs.value_or(c.pulseMs)), "ms from one pulse's start to the next");
  }
  if (c.thicknessMm) line("thickness = " + tomlFloat(*c.thicknessMm), "mm, a plate with an insulated back face");
  if (c.beam) {
    const BeamSettings& b = *c.beam;
    line("spot = \"" + spotText(b) + "\"",
         "disc:D, gaussian:D (1/e² diameter) or rectangle:WxL (across x along), mm");
    line(b.powerW ? "power = " + tomlFloat(*b.powerW) : std::string("# power ="), "W, as emitted");
    line("absorptivity = " + tomlFloat(b.absorptivity), "the part of the power absorbed, 0 < A <= 1");
    line("offset = " + tomlFloat(b.offsetMm), "mm, the point's distance from the axis or the centre line");
    // flux() is per m², so the factor 1e-4 gives W/cm²: 1e7 becomes 1000. Both lines stand behind
    // '#', since beamOf refuses either value next to a spot. Without a power there is nothing to
    // derive them from.
    if (b.powerW) {
      line("# power-density = " + tomlFloat(c.flux() * 1e-4), "W/cm², absorbed at the spot's centre (what the beam gives)");
      line("# surface-max = " + tomlFloat(c.surfaceMaxCelsius()), "°C at the hottest surface point (what the beam gives)");
    }
  } else if (c.powerDensity) {
    // One of the pair is a key and the other a comment, as buildCase refuses a file that sets
    // both.
    line("power-density = " + tomlFloat(*c.powerDensity),
         "W/cm², absorbed (or surface-max, not both)");
    line("# surface-max = " + tomlFloat(c.surfaceMaxCelsius()),
         peakComment + " (what the power density gives)");
  } else {
    line("surface-max = " + tomlFloat(c.surfaceMaxCelsius()),
         peakComment + " (or power-density, not both)");
    // The built-in set derives its own power density (see the report), so
    // none is suggested for it.
    line(c.builtIn ? std::string("# power-density =")
                   : "# power-density = " + tomlFloat(c.flux() * 1e-4),
         "W/cm², absorbed (what the surface maximum needs)");
  }
  line("ambient = " + tomlFloat(c.ambient), "°C, initial and environment temperature");
  line("first-level = " + tomlFloat(c.firstLevel), "°C, the first level of the ladder (Tk)");
  line("level-step = " + tomlFloat(c.levelStep), "K, the ladder's step (Ti)");
  line("depth = " + tomlFloat(c.depthMm), "mm, the last point");
  line("points = " + std::to_string(c.points), "points, the surface included (3 to 16)");
  line("error = " + tomlFloat(c.error), "relative error of the searches");
  // The material's own thresholds come back with the material.
  std::string list;
  // A melt, Ac1 or Ac3 that differs from the preset's is kept in the list and replaces the
  // preset's again when the file is read.
  for (const Threshold& t : c.thresholds) {
    if (presetValue(m, t.name) == t.celsius) continue;
    list += (list.empty() ? "\"" : ", \"") + t.name + "=" + shortestText(t.celsius) + "\"";
  }
  // Written even when the list is empty; read() takes an empty array and adds nothing.
  line("threshold = [" + list + "]", "NAME=°C, besides the material's melt, Ac1 and Ac3");
  return out.str();
}

// The limits held in constants are inserted, but the other numbers repeat those of kRanges as
// plain text, so a range changed there has to be changed here too.
std::string rangesHelp() {
  return "Accepted values and why:\n"
         "  density, heat-capacity, conductivity: every solid metal and alloy at room\n"
         "    temperature.\n"
         "  pulse 0.001 to 10000 ms: below 1 us a surface flux with Fourier conduction no\n"
         "    longer describes the heating; beyond 10 s the heated layer reaches\n"
         "    centimetres and the part is no longer a semi-infinite body.\n"
         "  power-density or surface-max (not both): the surface maximum lies above\n"
         "    first-level and at most at 10000 C, above every metal's boiling point.\n"
         "  ambient -200 to 1000 C, cryogenic to preheated; first-level above it and\n"
         "    below the surface maximum.\n"
         "  level-step at least 1 K (the report prints levels to 1 K), and at most " +
         std::to_string(kMostLevels) +
         "\n"
         "    levels below the surface maximum: the crossing table has 1000 rows.\n"
         "  depth 0.001 to 100 mm: the first depth point stays at 0.01 um, the others\n"
         "    are spread beyond it; points 3 to 16: the surface, that point and at\n"
         "    least one more, in the chart's 16 slots.\n"
         "  error 1e-5 to 1e-2: finer tolerances fall below single precision, coarser\n"
         "    ones show in the report's three digits.\n"
         "  threshold NAME=C: above ambient, at most 10000 C; NAME of letters, digits,\n"
         "    '_', '-' and '.'; melt, Ac1 and Ac3 replace the material's own; at most " +
         std::to_string(kMostThresholds) +
         "\n"
         "    of different names.\n"
         "  boiling 100 to 10000 C, above the melting temperature: only for the warning\n"
         "    of a peak past it (the model has no evaporation).\n"
         "  pulses 1 to 10000, period 0.001 to 1e6 ms and at least the pulse: a train;\n"
         "    surface-max is then one pulse's peak, and the hottest pulse's surface is\n"
         "    held above first-level and at most at 10000 C.\n"
         "  schedule (case file): [[ms, fraction], ...] in place of pulse, the power as a\n"
         "    fraction (0 to 1000) of the power density, linear between the points, a\n"
         "    time given twice a step, none after the last; times 0 to 10000 ms.\n"
         "  thickness 0.001 to 1000 mm: a plate insulated at its back; the depth and\n"
         "    --depths at most the thickness (by default the smaller of 0.33 mm and it).\n"
         "  a spot: --spot disc:D, gaussian:D (D the 1/e2 diameter) or rectangle:WxL\n"
         "    (W across the track, L along it), sizes 0.001 to 1000 mm, with --power\n"
         "    0.001 to 1e7 W and --absorptivity above 0 and at most 1 (the absorbed\n"
         "    power is their product); it stands still for --pulse or scans at --speed\n"
         "    0.001 to 1e6 mm/s (not both); --offset 0 to 100 mm from its axis or the\n"
         "    track's centre line; on a half-space or a plate (--thickness). Not with\n"
         "    --power-density or --surface-max.\n"
         "  a case file: at most 1 MiB, keys of at most " +
         std::to_string(kCaseFileMostKeyParts) + " dotted parts, values nested at\n"
         "    most " + std::to_string(kCaseFileMostNesting) + " deep, arrays of at most " +
         std::to_string(kCaseFileMostArrayItems) +
         " items; a regular file or an\n"
         "    anonymous pipe (<(...)), not a named pipe or a device.\n";
}

}  // namespace ph
