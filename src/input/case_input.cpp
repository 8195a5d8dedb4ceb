#include "input/case_input.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/number_text.h"
#include "model/calc_state.h"

namespace ph {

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
const std::array<ValueRange, 13> kRanges = {{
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
    {"threshold", -200, 10000,
     "NAME=°C, NAME of letters, digits, '_', '-' or '.', the temperature above the "
     "ambient and at most 10000"},
}};

constexpr double kHighestTemperature = 10000;

// As shortestText, always a TOML float.
std::string tomlFloat(double x) {
  std::string s = shortestText(x);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

[[noreturn]] void refuse(const std::string& where, const std::string& given,
                         const std::string& accepted) {
  throw CaseError("pulseheat: " + where + ": given " + given + "; accepted: " + accepted);
}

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

std::string materialNames() {
  std::string s = "one of";
  for (const Material& m : materials()) s += (&m == &materials().front() ? " " : ", ") + m.name;
  return s + " (see --list-materials)";
}

bool validThresholdName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_' || ch == '-' || ch == '.';
  });
}

void checkRange(const std::optional<Given<double>>& v, std::string_view key) {
  if (!v) return;
  const ValueRange& r = valueRange(key);
  if (!(v->value >= r.low && v->value <= r.high))
    refuse(v->where, shortestText(v->value), r.accepted);
}

// The material's own temperature of a threshold's name.
std::optional<double> presetValue(const Material* m, std::string_view name) {
  if (!m) return std::nullopt;
  if (name == "melt") return m->melting;
  if (name == "Ac1") return m->ac1;
  if (name == "Ac3") return m->ac3;
  return std::nullopt;
}

// The levels Tk, Tk + Ti, ... below the maximum, counted both as the table
// does in single precision and exactly.
long long levelsBelow(double first, double step, double maximum) {
  if (first >= maximum) return 0;
  const double exact = std::ceil((maximum - first) / step);
  const float d = static_cast<float>(maximum - first);
  const float s = static_cast<float>(step);
  const double whole = std::trunc(static_cast<double>(d) / s);
  long long single = static_cast<long long>(whole) + 1;
  if (static_cast<double>(d) - s * whole == 0.0) single -= 1;
  return std::max(static_cast<long long>(exact), single);
}

// --- the case file ---------------------------------------------------------

std::string typeName(const toml::node& node) {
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

struct FileReader {
  std::string file;  // as the user named it

  std::string where(const toml::source_region& at, std::string_view key) const {
    return file + ":" + std::to_string(at.begin.line) + ": " + std::string(key);
  }

  std::optional<Given<double>> number(const toml::key& key, const toml::node& node) const {
    const std::string at = where(node.source(), key.str());
    if (!node.is_number()) refuse(at, typeName(node), valueRange(key.str()).accepted);
    const double x = node.value<double>().value_or(NAN);
    if (!std::isfinite(x)) refuse(at, typeName(node), valueRange(key.str()).accepted);
    return Given<double>{x, at};
  }

  void thresholds(const toml::key& key, const toml::node& node, CaseInput& in) const {
    const char* accepted =
        "an array of \"NAME=°C\" strings, or a table of NAME = °C (NAME of letters, digits, '_', "
        "'-' or '.')";
    if (const toml::array* list = node.as_array()) {
      for (const toml::node& item : *list) {
        const std::string at = where(item.source(), key.str());
        if (!item.is_string()) refuse(at, typeName(item), accepted);
        in.thresholds.push_back({parseThreshold(item.as_string()->get(), at), at});
      }
    } else if (const toml::table* table = node.as_table()) {
      for (const auto& [name, value] : *table) {
        const std::string at =
            where(value.source(), std::string(key.str()) + "." + std::string(name.str()));
        if (!validThresholdName(name.str())) refuse(at, inQuotes(name.str()), accepted);
        if (!value.is_number()) refuse(at, typeName(value), accepted);
        in.thresholds.push_back(
            {Threshold{std::string(name.str()), value.value<double>().value_or(NAN)}, at});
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
      if (slot != numbers.end()) {
        in.*(slot->field) = number(key, node);
      } else if (name == "material") {
        const std::string at = where(node.source(), name);
        if (!node.is_string()) refuse(at, typeName(node), materialNames());
        in.material = Given<std::string>{node.as_string()->get(), at};
      } else if (name == "points") {
        const std::string at = where(node.source(), name);
        if (!node.is_integer()) refuse(at, typeName(node), valueRange("points").accepted);
        in.points = Given<long long>{node.as_integer()->get(), at};
      } else if (name == "threshold") {
        thresholds(key, node, in);
      } else {
        throw CaseError("pulseheat: " + file + ":" + std::to_string(key.source().begin.line) +
                        ": unknown key " + inQuotes(name) +
                        "; accepted: the keys material, density, heat-capacity, conductivity, "
                        "pulse, power-density, surface-max, ambient, "
                        "first-level, level-step, depth, points, error, threshold");
      }
    }
    return in;
  }
};

}  // namespace

std::string materialTable() {
  auto cell = [](const std::optional<double>& v, int width) {
    std::string s = v ? shortestText(*v) : "-";
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))),
                       ' ') +
           s;
  };
  std::ostringstream out;
  out << "name          density  heat cap.  conduct.  melting    Ac1    Ac3  crit. rate\n"
         "              kg/m3    J/(kg K)   W/(m K)   C          C      C    K/s\n";
  for (const Material& m : materials()) {
    std::string name = m.name;
    name.resize(12, ' ');
    out << name << cell(m.density, 9) << cell(m.heatCapacity, 11) << cell(m.conductivity, 10)
        << cell(m.melting, 9) << cell(m.ac1, 7) << cell(m.ac3, 7) << cell(m.criticalCoolingRate, 12)
        << "\n";
  }
  out << "\nMelting is the solidus for an alloy. Ac1, Ac3 and the critical cooling rate (the mean "
         "cooling\n"
         "rate from 800 to 500 C that still gives a fully hardened structure) are given for the\n"
         "hardenable steels. Sources:\n";
  for (const Material& m : materials()) {
    // Wrapped at 80 columns under a hanging indent.
    std::string line = "  " + m.name + ":";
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
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, x);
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
  if (text.empty() || ec != std::errc() || end != last)
    refuse(where, inQuotes(text), valueRange(key).accepted);
  return n;
}

Threshold parseThreshold(std::string_view text, const std::string& where) {
  const std::size_t eq = text.find('=');
  const char* accepted = valueRange("threshold").accepted;
  if (eq == std::string_view::npos || !validThresholdName(text.substr(0, eq))) {
    refuse(where, inQuotes(text), accepted);
  }
  return Threshold{std::string(text.substr(0, eq)),
                   parseNumber(text.substr(eq + 1), "threshold", where)};
}

CaseInput readCaseFile(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(file, ec)) {
    const int err = in ? EISDIR : errno;
    throw CaseError("pulseheat: cannot open the case file " + name + ": " + std::strerror(err),
                    ExitStatus::kFile);
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CaseError("pulseheat: cannot read the case file " + name, ExitStatus::kFile);
  return readCaseText(text, name);
}

CaseInput readCaseText(std::string_view text, const std::string& name) {
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& e) {
    std::string what(e.description());
    std::replace(what.begin(), what.end(), '\n', ' ');
    throw CaseError(
        "pulseheat: " + name + ":" + std::to_string(e.source().begin.line) +
        ": not a TOML case file (" + what +
        "); accepted: key = value lines, the keys being the long options without the dashes");
  }
  return FileReader{name}.read(root);
}

CaseInput overlay(CaseInput file, const CaseInput& cl) {
  auto over = [](auto& base, const auto& top) {
    if (top) base = top;
  };
  over(file.material, cl.material);
  over(file.density, cl.density);
  over(file.heatCapacity, cl.heatCapacity);
  over(file.conductivity, cl.conductivity);
  over(file.pulse, cl.pulse);
  if (cl.powerDensity || cl.surfaceMax) {
    file.powerDensity = cl.powerDensity;
    file.surfaceMax = cl.surfaceMax;
  }
  over(file.ambient, cl.ambient);
  over(file.firstLevel, cl.firstLevel);
  over(file.levelStep, cl.levelStep);
  over(file.depth, cl.depth);
  over(file.points, cl.points);
  over(file.error, cl.error);
  for (const Given<Threshold>& t : cl.thresholds) file.thresholds.push_back(t);
  return file;
}

namespace {

// The relations: ambient < first level < surface maximum <= 10000 °C, and
// the ladder within the table. A relation that fails names the value given
// last in this order: the level, then what sets the surface maximum.
void checkRelations(const CaseInput& in, const Case& c) {
  const double top = c.surfaceMaxCelsius();
  const std::string topText = shortestText(std::round(top * 10) / 10);
  const std::string fluxGiven = in.powerDensity ? shortestText(in.powerDensity->value) +
                                                      " (a surface maximum of " + topText + " °C)"
                                                : topText;
  const std::string fluxWhere = in.powerDensity ? in.powerDensity->where
                                : in.surfaceMax ? in.surfaceMax->where
                                                : std::string("--surface-max");
  if (!(top <= kHighestTemperature)) {
    refuse(fluxWhere, fluxGiven, "a surface maximum of at most 10000 °C");
  }
  if (!(c.firstLevel > c.ambient)) {
    if (in.firstLevel) {
      refuse(in.firstLevel->where, shortestText(c.firstLevel),
             "a first level above the ambient temperature " + shortestText(c.ambient) + " °C");
    }
    refuse(in.ambient->where, shortestText(c.ambient),
           "an ambient temperature below the first level " + shortestText(c.firstLevel) + " °C");
  }
  if (!(c.firstLevel < top)) {
    if (in.firstLevel) {
      refuse(in.firstLevel->where, shortestText(c.firstLevel),
             "a first level below the surface maximum " + topText + " °C");
    }
    refuse(fluxWhere, fluxGiven,
           "a surface maximum above the first level " + shortestText(c.firstLevel) + " °C");
  }
  const long long levels = levelsBelow(c.firstLevel, c.levelStep, top);
  if (levels > kMostLevels) {
    const std::string accepted =
        "at most " + std::to_string(kMostLevels) + " levels from the first level " +
        shortestText(c.firstLevel) + " °C below the surface maximum " + topText +
        " °C (the table's 1000 rows), here a step of at least " +
        shortestText(std::ceil((top - c.firstLevel) / kMostLevels * 100) / 100) + " K";
    if (in.levelStep) refuse(in.levelStep->where, shortestText(c.levelStep), accepted);
    if (in.firstLevel) refuse(in.firstLevel->where, shortestText(c.firstLevel), accepted);
    refuse(fluxWhere, fluxGiven, accepted);
  }
}

// The user's thresholds, a later one replacing an earlier of its name,
// then the material's own.
Case withThresholds(const CaseInput& in, const Material* m, Case c) {
  std::vector<Threshold> own;
  for (const Given<Threshold>& t : in.thresholds) {
    if (!(t.value.celsius > c.ambient && t.value.celsius <= kHighestTemperature)) {
      refuse(t.where, t.value.name + "=" + shortestText(t.value.celsius),
             "a threshold above the ambient temperature " + shortestText(c.ambient) +
                 " °C and at most 10000 °C");
    }
    std::erase_if(own, [&](const Threshold& o) { return o.name == t.value.name; });
    own.push_back(t.value);
  }
  // One that repeats the material's own value is the material's, in its place.
  std::erase_if(own, [&](const Threshold& t) { return presetValue(m, t.name) == t.celsius; });
  c.melting = m->melting;
  c.ac1 = m->ac1;
  c.ac3 = m->ac3;
  c.criticalCoolingRate = m->criticalCoolingRate;
  c.thresholds = own;
  const std::pair<const char*, std::optional<double>*> presetOwn[] = {
      {"melt", &c.melting}, {"Ac1", &c.ac1}, {"Ac3", &c.ac3}};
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
  c.builtIn = isBuiltInSet(c);
  return c;
}

// The preset with the values over it; the ladder's and the flux's relations
// only when `relations` is set.
Case buildCase(const CaseInput& in, bool relations) {
  const Material* m = findMaterial(in.material ? in.material->value : "builtin");
  if (!m) refuse(in.material->where, inQuotes(in.material->value), materialNames());

  checkRange(in.density, "density");
  checkRange(in.heatCapacity, "heat-capacity");
  checkRange(in.conductivity, "conductivity");
  checkRange(in.pulse, "pulse");
  checkRange(in.powerDensity, "power-density");
  checkRange(in.ambient, "ambient");
  checkRange(in.levelStep, "level-step");
  checkRange(in.depth, "depth");
  checkRange(in.error, "error");
  if (in.points && (in.points->value < 3 || in.points->value > 16)) {
    refuse(in.points->where, std::to_string(in.points->value), valueRange("points").accepted);
  }
  if (in.powerDensity && in.surfaceMax) {
    refuse(in.surfaceMax->where,
           shortestText(in.surfaceMax->value) + " with " + in.powerDensity->where,
           "either a power density or a surface maximum, not both");
  }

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

  if (relations) checkRelations(in, c);
  return withThresholds(in, m, c);
}

}  // namespace

Case makeCase(const CaseInput& in) {
  return buildCase(in, true);
}

Case makeMaterialCase(const CaseInput& in) {
  Case c = buildCase(in, false);
  c.builtIn = false;
  return c;
}

std::string caseFileText(const Case& c) {
  const Material* m = findMaterial(c.material);
  std::ostringstream out;
  auto line = [&](const std::string& assignment, const std::string& comment) {
    std::string s = assignment;
    if (s.size() < 28) s.resize(28, ' ');
    out << s << " # " << comment << "\n";
  };
  out << "# pulseheat case file (TOML): the keys are the long options without the dashes;\n"
         "# options given on the command line override the file's values.\n";
  line("material = \"" + c.material + "\"",
       "a preset of --list-materials; the values below override it");
  line("density = " + tomlFloat(c.density), "kg/m³");
  line("heat-capacity = " + tomlFloat(c.heatCapacity), "J/(kg·K)");
  line("conductivity = " + tomlFloat(c.conductivity), "W/(m·K)");
  line("pulse = " + tomlFloat(c.pulseMs), "ms");
  if (c.powerDensity) {
    line("power-density = " + tomlFloat(*c.powerDensity),
         "W/cm², absorbed (or surface-max, not both)");
    line("# surface-max = " + tomlFloat(c.surfaceMaxCelsius()),
         "°C at the end of the pulse (what the power density gives)");
  } else {
    line("surface-max = " + tomlFloat(c.surfaceMaxCelsius()),
         "°C at the end of the pulse (or power-density, not both)");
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
  for (const Threshold& t : c.thresholds) {
    if (presetValue(m, t.name) == t.celsius) continue;
    list += (list.empty() ? "\"" : ", \"") + t.name + "=" + shortestText(t.celsius) + "\"";
  }
  line("threshold = [" + list + "]", "NAME=°C, besides the material's melt, Ac1 and Ac3");
  return out.str();
}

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
         "    '_', '-' and '.'; melt, Ac1 and Ac3 replace the material's own.\n";
}

}  // namespace ph
