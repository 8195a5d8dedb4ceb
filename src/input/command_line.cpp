/*
 * Turns the arguments into a CommandLine: a mode to run with its options, or a text and status to
 * print and exit with. Syntax reads the options as plain text into a Parsed, caseStage converts
 * them and lays them over the case file to build a Case, and modeOf chooses the mode and checks
 * what it needs. parseStages runs the last two in that order; sweepOf calls it once per row of a
 * cases file, on a copy of the Parsed with the row's cells laid over it. Refusals after the syntax
 * stage travel as CaseError, which parse turns into an exit, or sweepOf into one row's refusal.
 */
#include "input/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/file_identity.h"
#include "base/number_text.h"
#include "input/case_input.h"
#include "input/cases_file.h"
#include "texts/catalogue.h"

namespace ph {
namespace {

// Keeps a library message on one line, since the callers add their own ending after it. A final
// newline becomes a space and is then dropped with the other trailing spaces.
std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The common way out for a value that is not accepted. The texts go into the message as they come,
// so a caller that wants the user's value quoted passes it through inQuotes first. Since it never
// returns, code after a call may count on the refused condition being false.
[[noreturn]] void refuse(const std::string& option, const std::string& given,
                         const std::string& accepted) {
  throw CaseError(texts::fill(texts::message::kRefused, {{"where", option}, {"given", given}, {"accepted", accepted}}));
}

// "--solve: not given ...": an option the run needs and the command line lacks.
[[noreturn]] void missing(const std::string& option, const std::string& why,
                          const std::string& accepted) {
  throw CaseError(texts::fill(texts::message::kMissing, {{"where", option}, {"why", why}, {"accepted", accepted}}));
}

std::string inQuotes(const std::string& s) {
  return "\"" + s + "\"";
}

// Syntax errors are returned as a finished exit with the usage status instead of being thrown,
// because Syntax::read runs outside the try block of parse that handles CaseError.
PrintAndExit usage(const std::string& line) {
  return PrintAndExit{ExitStatus::kUsage, line + "\n"};
}

// Every value option is read as text and converted here, so that each
// refusal names the option and its range in the same words.
struct ValueOption {
  // Also the key Parsed::value looks up. Only the pointer is kept, so it has to be a string that
  // lives as long as the program, as the literals below do.
  const char* name;  // the long name without the dashes
  std::string text;
  // Set from the option's count, not from the text, so an option given with an empty value still
  // counts as given. A sweep clears it to withdraw an option from a row and leaves the text as it
  // was.
  bool isGiven = false;

  bool given() const { return isGiven; }
  std::string where() const { return std::string("--") + name; }
};

// What the command line gave, every value still text: the first stage's
// result, and what each row of a sweep lays its cells over.
struct Parsed {
  // Each name passed to value() must stand in this list, and a new value option needs an entry
  // here as well as its add() line in Syntax. The vector must not grow once Syntax has bound its
  // options, because CLI11 and bound_ hold references to its elements. Copying a Parsed is fine:
  // the copy has its own elements and the bindings stay with the original.
  std::vector<ValueOption> values = {
      {"case", {}},          {"material", {}},     {"density", {}},
      {"heat-capacity", {}}, {"conductivity", {}}, {"pulse", {}},
      {"power-density", {}}, {"surface-max", {}},  {"ambient", {}},
      {"first-level", {}},   {"level-step", {}},   {"depth", {}},
      {"points", {}},        {"error", {}},        {"lang", {}},
      {"boiling", {}},
      {"report", {}},        {"json", {}},         {"csv", {}},
      {"plot", {}},          {"target-depth", {}}, {"target-threshold", {}},
      {"surface-limit", {}}, {"window-pulse", {}}, {"window-power-density", {}},
      {"window-power", {}},  {"window-speed", {}},
      {"threads", {}},       {"min-time-above", {}}, {"depths", {}},
      {"cases", {}},
      {"power", {}},         {"absorptivity", {}}, {"spot", {}},
      {"speed", {}},         {"offset", {}},
      {"latent-heat", {}},   {"solidus", {}},      {"liquidus", {}},
      {"convection", {}},    {"emissivity", {}},   {"properties", {}},
      {"solver", {}},
      {"pulses", {}},        {"period", {}},       {"thickness", {}},
  };
  // Each --threshold in the order given, still in the form NAME=C. A sweep appends the items of a
  // row's threshold cell to its copy.
  std::vector<std::string> thresholds;
  bool printCase = false;
  // Set by --batch, and by sweepOf in each row's copy so that modeOf does not take the row for a
  // terminal run.
  bool batch = false;
  bool solve = false;
  bool scan = false;  // --scan: a spot's --solve finds its speed
  bool noReport = false;

  // The result of the search is dereferenced without a test for the end, so the name has to be one
  // of the list above. The names of numberKeys() and the columns of a sweep's table are looked up
  // through here too.
  const ValueOption& value(std::string_view name) const {
    return *std::find_if(values.begin(), values.end(), [&](const ValueOption& v) { return v.name == name; });
  }
  ValueOption& value(std::string_view name) {
    // Shares the const lookup. Casting const away is well defined because this overload is called
    // on an object that is not const.
    return const_cast<ValueOption&>(static_cast<const Parsed&>(*this).value(name));
  }
  // One of the four is enough to count as asking for a window, even though a window needs two
  // grids. That lets the early checks speak of a window; targetsOf later refuses a grid that lacks
  // its partner.
  bool window() const {
    return value("window-pulse").given() || value("window-power-density").given() || value("window-power").given() ||
           value("window-speed").given();
  }
};

// A whole number, digits only (an optional '+'): "2.0" or "1e3" threads is
// a slip, not a request.
unsigned parseThreads(const ValueOption& o) {
  std::string_view digits = o.text;
  // std::from_chars takes no leading plus, so one is removed by hand: "+8" is read as 8, while
  // "++8" still fails.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end check refuses a number with something after it: "2.0" stops at the point and "1e3" at
  // the e. A minus sign fails in from_chars because n is unsigned, and a number too large for n
  // comes back as an error in ec.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 1 ||
      n > kMaxThreads) {
    refuse(o.where(), inQuotes(o.text),
           "a whole number of threads from 1 to " + std::to_string(kMaxThreads));
  }
  return static_cast<unsigned>(n);
}

// Only the part from rangesHelp() is put together from elsewhere. The rest is fixed text with its
// line breaks set by hand, so a changed rule, default or exit status has to be carried into it
// separately.
std::string helpFooter() {
  return "Values in parentheses are the defaults; temperatures in C, a level step in K.\n\n" +
         rangesHelp() +
         "\nOptions on the command line override the case file's values. A case whose\n"
         "values all equal the built-in set's runs as it always has; any other case is\n"
         "computed exactly.\n"
         "\nThe hardened depth is the deepest point that passes --target-threshold and,\n"
         "for a steel with a critical cooling rate, cools at least that fast: the mean\n"
         "rate from min(800 C, the point's peak) down to 500 C. --min-time-above adds a\n"
         "least time above the threshold. A threshold without a critical rate is judged\n"
         "by its depth alone.\n"
         "\n--solve finds the power density for a given --pulse, or the pulse for a given\n"
         "--power-density, that brings --target-threshold to --target-depth with the\n"
         "surface below --surface-limit, and hardens it (cooling, --min-time-above),\n"
         "then runs the found case as --batch does. A process window computes every\n"
         "pulse by power density of the grid (N values each, log-spaced, both ends\n"
         "included) for --csv and --plot, on --threads threads (as many as the machine\n"
         "has cores unless given); a run that takes longer than a second shows its\n"
         "progress on standard error if that is a terminal. With a --spot, --solve finds\n"
         "the one of --power, --pulse and --speed left out (--scan: the speed for a\n"
         "--power), and the window is --window-power by --window-pulse or --window-speed.\n"
         "\n--depths lists the depths of the summary, JSON, CSV and plot (the report keeps\n"
         "the case's own points). --cases FILE.csv runs one case per row, a header of\n"
         "long options without the dashes, the command line's options the defaults and\n"
         "';' between a threshold cell's values; one CSV row per case (--json: an array),\n"
         "a refused row with its reason while the others go on.\n"
         "\nExit status: 0 normal end (also --help, --version, --list-materials,\n"
         "--print-case); 1 data.inp, data.out, the case file or an output cannot be read\n"
         "or written, or --plot finds no gnuplot; 2 not a terminal or smaller than\n"
         "80 x 25 (not with --batch, --solve or a window); 64 a bad option or value,\n"
         "options that do not go together (two outputs of one file, an output over the\n"
         "case file or data.inp), a --solve target no pulse meets within the surface\n"
         "limit or hardens, or a --cases row refused (after all rows); 70 an internal\n"
         "fault; 128+n ended by signal n.\n";
}

// The first stage: the options as CLI11 reads them, every value still
// text. The options point into this object, which therefore stays put.
class Syntax {
 public:
  Syntax();
  Syntax(const Syntax&) = delete;
  Syntax& operator=(const Syntax&) = delete;

  // The run's end for --help, a malformed or unknown option, --version and
  // --list-materials; none when the parse goes on.
  std::optional<PrintAndExit> read(int argc, const char* const* argv);

  const Parsed& parsed() const { return p_; }

 private:
  CLI::App app_;
  bool version_ = false;
  bool listMaterials_ = false;
  Parsed p_;
  // Pairs each text with its CLI11 option, so that read can ask after the parse which options were
  // really given. Flags and --threshold are not in it, as they write to their own fields.
  std::vector<std::pair<ValueOption*, CLI::Option*>> bound_;
};

Syntax::Syntax()
    : app_("Pulsed surface heating of a semi-infinite body: the temperature field under a\n"
           "rectangular pulse of absorbed power density, on an 80 x 25 text screen, with the\n"
           "report data.out; also under a train of pulses, a shaped pulse and in a plate.",
           "pulseheat") {
  CLI::App& app = app_;
  // Unknown arguments are collected instead of ending the parse, so that read can refuse them in
  // the program's own words.
  app.allow_extras();
  // A repeated value option keeps its last value: "--pulse 1 --pulse 2" gives 2. The default is
  // copied into options as they are added, so it has to be set before the first of them.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.get_formatter()->column_width(34);
  // Takes away the help flag CLI11 adds by itself; it is added again below with its own text and
  // group.
  app.set_help_flag();
  app.footer(helpFooter());

  const std::string printGroup = "Print and exit";
  const std::string caseGroup = "The case";
  const std::string runGroup = "The run";
  const std::string hardeningGroup = "Hardening";
  const std::string solveGroup = "Finding the pulse (no terminal needed)";
  app.set_help_flag("-h,--help", "print this help and exit")->group(printGroup);
  app.add_flag("--version", version_, "print the version and exit")->group(printGroup);
  app.add_flag("--list-materials", listMaterials_, "print the material presets and exit")
      ->group(printGroup);
  app.add_flag("--print-case", p_.printCase, "print the case as a case file and exit")
      ->group(printGroup);

  // Binds one option to the Parsed entry of the same name. CLI11 writes straight into v.text when
  // it parses, and the pair kept in bound_ later supplies isGiven.
  auto add = [&](const std::string& group, const char* name, const char* type,
                 const std::string& help) {
    ValueOption& v = p_.value(name);
    bound_.emplace_back(&v, app.add_option(std::string("--") + name, v.text, help)->type_name(type)->group(group));
  };
  // Each description fits the 80 columns beside the 34 of the option.
  add(caseGroup, "case", "FILE", "read the case from a TOML case file");
  // The ranges and defaults in these descriptions are for the reader of the help alone. No
  // validator is attached, so CLI11 accepts whatever text is given, and the conversion in the
  // later stages does the checking.
  add(caseGroup, "material", "NAME", "a preset of --list-materials (builtin)");
  add(caseGroup, "density", "KG/M3", "density, 100 to 30000");
  add(caseGroup, "heat-capacity", "J/(KG K)", "specific heat, 100 to 5000");
  add(caseGroup, "conductivity", "W/(M K)", "thermal conductivity, 0.1 to 500");
  add(caseGroup, "boiling", "C", "boiling point, for a warning (the preset's)");
  add(caseGroup, "pulse", "MS", "pulse length, 0.001 to 10000 (1)");
  add(caseGroup, "power-density", "W/CM2", "absorbed power density, 1 to 1e10");
  add(caseGroup, "surface-max", "C", "or: surface peak, at most 10000 (2000)");
  add(caseGroup, "pulses", "N", "the pulse repeated N times, 1 to 10000 (1)");
  add(caseGroup, "period", "MS", "from one pulse's start to the next");
  add(caseGroup, "thickness", "MM", "a plate, insulated at the back (none)");
  add(caseGroup, "spot", "SHAPE:MM", "or a spot: disc:D, gaussian:D, rectangle:WxL");
  add(caseGroup, "power", "W", "its beam power, 0.001 to 1e7");
  add(caseGroup, "absorptivity", "A", "the part absorbed, above 0 and at most 1");
  add(caseGroup, "speed", "MM/S", "scanning speed (else it stands for --pulse)");
  add(caseGroup, "offset", "MM", "the point's distance from the axis (0)");
  add(caseGroup, "ambient", "C", "initial temperature, -200 to 1000 (20)");
  add(caseGroup, "first-level", "C", "first level Tk, above --ambient (200)");
  add(caseGroup, "level-step", "K", "level step Ti, at least 1 (100)");
  add(caseGroup, "depth", "MM", "depth of the last point, 0.001 to 100 (0.33)");
  add(caseGroup, "points", "N", "points with the surface, 3 to 16 (16)");
  add(caseGroup, "error", "REL", "searches' relative error, 1e-5 to 1e-2 (1e-4)");
  const std::string realGroup = "A real material (the numerical solver)";
  add(realGroup, "properties", "tables|constants", "a preset's temperature tables (constants)");
  add(realGroup, "latent-heat", "J/KG", "latent heat of melting, 0 to 1e7");
  add(realGroup, "solidus", "C", "where melting begins");
  add(realGroup, "liquidus", "C", "where it ends (= solidus: a pure metal)");
  add(realGroup, "convection", "W/(M2 K)", "surface heat transfer to the ambient (0)");
  add(realGroup, "emissivity", "0..1", "surface radiation to the ambient (0)");
  add(realGroup, "solver", "exact|numerical|auto", "which field computes the case (auto)");
  add(runGroup, "lang", "en|ru", "language; data.inp is then not needed");
  // This option departs from the defaults: TakeAll keeps every occurrence instead of the last.
  // Without allow_extra_args(false) a list option would also swallow the arguments that follow, so
  // "--threshold A=700 B=800" leaves B=800 over as an unexpected argument.
  app.add_option("--threshold", p_.thresholds, "a temperature to answer for, repeatable")
      ->type_name("NAME=C")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(caseGroup);
  app.add_flag("--batch", p_.batch, "compute without a terminal, a summary")->group(runGroup);
  add(runGroup, "report", "FILE", "the report file (data.out)");
  add(runGroup, "json", "FILE|-", "the results as JSON (- standard output)");
  add(runGroup, "csv", "FILE|-", "one CSV row per point");
  add(runGroup, "plot", "FILE", "the cycles and peaks, .svg or .png");
  app.add_flag("--no-report", p_.noReport, "write no report (no data.out)")->group(runGroup);
  add(runGroup, "depths", "MM,MM,...", "the depths of the summary and outputs");
  add(runGroup, "cases", "FILE.csv", "a sweep: one case per row (no terminal)");
  app.add_flag("--solve", p_.solve, "find the --pulse or --power-density not given")
      ->group(solveGroup);
  app.add_flag("--scan", p_.scan, "a spot scans: --solve with --power finds --speed")->group(solveGroup);
  add(solveGroup, "target-depth", "MM", "the depth --solve brings the threshold to");
  add(solveGroup, "surface-limit", "C", "the surface must stay below it (melt)");
  add(solveGroup, "window-pulse", "MIN:MAX:N", "a process window: pulse lengths, ms,");
  add(solveGroup, "window-power-density", "MIN:MAX:N", "by power densities, W/cm2");
  add(solveGroup, "window-power", "MIN:MAX:N", "or a spot's: powers, W, by pulses or");
  add(solveGroup, "window-speed", "MIN:MAX:N", "by scanning speeds, mm/s");
  add(solveGroup, "threads", "N", "threads a window runs on, 1 to 1024 (cores)");
  add(hardeningGroup, "target-threshold", "NAME", "the threshold that hardens (Ac3)");
  add(hardeningGroup, "min-time-above", "MS", "and the least time above it to harden");
}

// Settles what ends the run before any value is converted. Leftover arguments are looked at before
// --version and --list-materials, so a misspelt option next to either of them is refused and
// nothing else is printed.
std::optional<PrintAndExit> Syntax::read(int argc, const char* const* argv) {
  try {
    // CallForHelp and ArgumentMismatch both derive from ParseError, so their handlers have to come
    // before the general one or they would never be reached.
    app_.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return PrintAndExit{ExitStatus::kEnd, app_.help()};
  } catch (const CLI::ArgumentMismatch& e) {
    // "--pulse: 1 required MS missing": an option at the end without its value.
    const std::string what = e.what();
    // The text before the first colon is taken as the option's name, "--pulse" in the example
    // above. It is looked up without throwing, and if it names no option the whole message is
    // shown instead.
    const std::string name = what.substr(0, what.find(':'));
    const CLI::Option* o = name.rfind("--", 0) == 0 ? app_.get_option_no_throw(name) : nullptr;
    return usage(o ? "pulseheat: " + name + ": given no value; accepted: " + o->get_type_name() +
                         " (see pulseheat --help)"
                   : "pulseheat: " + oneLine(what) + "; accepted: the options of pulseheat --help");
  } catch (const CLI::ParseError& e) {
    return usage("pulseheat: " + oneLine(e.what()) + "; accepted: the options of pulseheat --help");
  }
  // Has to run before anything reads given(). Until here every isGiven is false, even where CLI11
  // has already filled in the text.
  for (auto& [v, o] : bound_) v->isGiven = o->count() > 0;
  const std::vector<std::string> extras = app_.remaining();
  if (!extras.empty()) {
    // Only the first leftover is reported. A leading dash decides the wording: "--plse" is an
    // unknown option, a bare "5" an unexpected argument.
    const std::string& first = extras.front();
    return usage((first.rfind("-", 0) == 0 ? "pulseheat: unknown option " + inQuotes(first)
                                           : "pulseheat: unexpected argument " + inQuotes(first)) +
                 "; accepted: the options of pulseheat --help");
  }
  if (version_) {
    return PrintAndExit{ExitStatus::kEnd, std::string("pulseheat ") + PULSEHEAT_VERSION +
                                              "\nPulsed surface heating of a semi-infinite body.\n"};
  }
  if (listMaterials_) return PrintAndExit{ExitStatus::kEnd, materialTable()};
  return std::nullopt;
}

// The second stage: the case the values and the case file give. --solve
// and a window find the flux themselves: the one of --pulse and
// --power-density a solve is given is taken out of the case here, and their
// case is built without the ladder's and the flux's relations, which the
// mode checks against its own surface.
struct CaseStage {
  // For --solve and a window, caseStage leaves the pulse, the power density and the surface peak
  // out of this, and a spot's power and speed as well. The ladder and the depth stay, because
  // modeOf builds a solve's case from this again.
  CaseInput input;  // the command line's values over the case file's
  Case theCase;
  // The pulse a solve holds fixed: the one of the command line, or the end time of the case's
  // schedule. Empty when the pulse is to be found or the spot scans.
  std::optional<double> solvePulseMs;
  std::optional<double> solvePowerDensity;
  // A spot's solve: the power or the speed given, and whether the speed is
  // what is found.
  std::optional<double> solvePowerW;
  std::optional<double> solveSpeedMmS;
  bool solveSpeed = false;
};

// A spot's --solve: of the power, the pulse (standing still) and the speed
// (scanning, or --scan to find it), the one left out on the command line
// is found; the case keeps the spot, its absorptivity and offset.
void spotSolve(const Parsed& s, const CaseInput& cl, CaseInput& in, CaseStage& out) {
  // The test is written as "not inside" so that a NaN, which compares false with everything, would
  // be refused as well.
  const auto inRange = [](const Given<double>& v, const char* key) {
    const ValueRange& r = valueRange(key);
    if (!(v.value >= r.low && v.value <= r.high)) refuse(v.where, v.text, r.accepted);
    return v.value;
  };
  // Only the command line chooses the branch. A speed that stands in the case file does not make
  // the spot scan here; it is dropped at the end together with the file's power.
  if (s.scan || cl.speed) {
    if (cl.pulse) {
      refuse("--pulse", inQuotes(s.value("pulse").text) + " with a scanning spot's --solve",
             "--power W or --speed MM/S for a scanning spot, the other found");
    }
    // --scan with --speed and no --power passes all three checks: the speed is then the given
    // value and the power is found.
    if (cl.speed && cl.power) {
      refuse("--solve", "with both --power and --speed",
             "one of --power W and --speed MM/S on the command line for a scanning spot; the other is found");
    }
    if (!cl.speed && !cl.power) {
      missing("--power", "--scan with --solve finds the speed of a given power",
              valueRange("power").accepted);
    }
    // With "--speed 10" the speed is fixed at 10 and the power is found. With "--scan --power 500"
    // the power is fixed at 500 and solveSpeed tells the solver to look for the speed; without
    // that mark a lone power would mean that the pulse is sought.
    if (cl.speed) {
      out.solveSpeedMmS = inRange(*cl.speed, "speed");
    } else {
      out.solvePowerW = inRange(*cl.power, "power");
      out.solveSpeed = true;
    }
  } else {
    // Equal means both or neither, and each leaves the solve without exactly one unknown.
    if (cl.pulse.has_value() == cl.power.has_value()) {
      refuse("--solve", cl.pulse ? "with both --pulse and --power" : "with neither --pulse nor --power",
             "exactly one of --pulse MS and --power W on the command line for a spot that stands still (or "
             "--speed MM/S, or --scan with --power, for one that scans); the other is found");
    }
    if (cl.pulse) {
      out.solvePulseMs = inRange(*cl.pulse, "pulse");
    } else {
      out.solvePowerW = inRange(*cl.power, "power");
    }
  }
  // Both go, even the one that was given, because the fixed value now travels in out. The pulse is
  // taken out by caseStage, which does that for every solve.
  in.power.reset();
  in.speed.reset();
}

// The command line's values are kept apart in cl beside the merged input. Rules about what was
// typed, such as giving exactly one of two options, look at cl, while rules about what the case
// has, such as a spot or a schedule, look at the merged input, where a case file may have supplied
// it. sweepRow changes a single thing: how a surface below the first level is taken.
CaseStage caseStage(const Parsed& s, bool sweepRow) {
  CaseInput cl;
  if (s.value("material").given())
    cl.material = Given<std::string>{s.value("material").text, "--material", s.value("material").text};
  // Each key names both an option and, through a pointer to member, the field of CaseInput it
  // fills. where() and the raw text go along so that a later refusal can still name the option and
  // quote what was typed.
  for (const NumberKey& n : numberKeys()) {
    const ValueOption& v = s.value(n.key);
    if (v.given()) {
      cl.*(n.field) = Given<double>{parseNumber(v.text, n.key, v.where()), v.where(), v.text};
    }
  }
  // These two are whole numbers, so they go through parseCount and not through the loop above.
  for (const auto& [name, field] : {std::pair{"points", &CaseInput::points}, std::pair{"pulses", &CaseInput::pulses}}) {
    const ValueOption& v = s.value(name);
    if (v.given()) cl.*field = Given<long long>{parseCount(v.text, name, v.where()), v.where(), v.text};
  }
  if (cl.powerDensity && cl.surfaceMax) {
    refuse("--surface-max", inQuotes(s.value("surface-max").text) + " with --power-density",
           "either --power-density or --surface-max, not both");
  }
  for (const std::string& t : s.thresholds)
    cl.thresholds.push_back({parseThreshold(t, "--threshold"), "--threshold", t});
  if (const ValueOption& v = s.value("spot"); v.given()) cl.spot = Given<std::string>{v.text, v.where(), v.text};
  if (s.value("properties").given())
    cl.properties = Given<std::string>{s.value("properties").text, "--properties"};
  if (s.value("solver").given()) cl.solver = Given<std::string>{s.value("solver").text, "--solver"};

  CaseStage out;
  // The case file is read only now, after all the command line's case values have been converted,
  // so a malformed option is reported before a problem in the file.
  out.input = s.value("case").given() ? overlay(readCaseFile(s.value("case").text), cl) : cl;
  CaseInput& in = out.input;
  if (s.scan && !s.solve) {
    refuse("--scan", "without --solve", "--scan with --solve and --power, to find a scanning spot's speed");
  }
  if (s.scan && !in.spot) {
    refuse("--scan", "without a spot", "--scan with --spot, --power and --solve");
  }
  // A window supplies the power and the speed itself. Values typed on the command line are
  // refused, since they would be ignored, while those of the case file are dropped quietly so that
  // the same file can serve a window.
  if (in.spot && s.window()) {
    for (const char* given : {"power", "speed"}) {
      const ValueOption& v = s.value(given);
      if (v.given()) {
        refuse(v.where(), inQuotes(v.text) + " with a process window",
               std::string("--window-") + given + " in its place");
      }
    }
    in.power.reset();
    in.speed.reset();
  }
  if (s.solve) {
    if (s.window()) {
      refuse("--solve", "with a process window",
             "either --solve or --window-pulse and --window-power-density");
    }
    // spotSolve makes its own choice of what is fixed and what is found, which is why the checks
    // that follow have empty branches for a spot.
    if (in.spot) spotSolve(s, cl, in, out);
    // A schedule is the pulse: the power density is what a solve finds.
    if (in.spot) {
    } else if (in.schedule && (cl.pulse || cl.powerDensity)) {
      const char* given = cl.pulse ? "pulse" : "power-density";
      refuse(std::string("--") + given, inQuotes(s.value(given).text) + " with --solve and " + in.schedule->where,
             "--solve alone with a schedule, which fixes the pulse; the power density is found");
    }
    if (in.spot) {
    } else if (in.schedule) {
      // The time of the schedule's last point is the pulse length the solve works with; a schedule
      // without points gives 0.
      out.solvePulseMs = in.schedule->value.empty() ? 0.0 : in.schedule->value.back().ms;
    } else if (cl.pulse.has_value() == cl.powerDensity.has_value()) {
      refuse("--solve",
             cl.pulse ? "with both --pulse and --power-density"
                      : "with neither --pulse nor --power-density",
             "exactly one of --pulse MS and --power-density W/CM2 on the command line; the other "
             "is found");
    }
    // Looks at the command line alone. A surface peak in the case file is not refused but removed
    // below with the other flux values.
    if (cl.surfaceMax) {
      refuse("--surface-max", inQuotes(s.value("surface-max").text) + " with --solve",
             "--surface-limit C to keep the surface below; --solve finds the surface peak");
    }
    if (!in.schedule && !in.spot) {
      // Exactly one of the two is present at this point, as both and neither were refused above,
      // so the dereference holds. With "--pulse 5" solvePulseMs becomes 5 and solvePowerDensity
      // stays empty, which marks the power density as the unknown.
      const Given<double>& fixed = cl.pulse ? *cl.pulse : *cl.powerDensity;
      const ValueRange& r = valueRange(cl.pulse ? "pulse" : "power-density");
      if (!(fixed.value >= r.low && fixed.value <= r.high))
        refuse(fixed.where, s.value(cl.pulse ? "pulse" : "power-density").text, r.accepted);
      (cl.pulse ? out.solvePulseMs : out.solvePowerDensity) = fixed.value;
    }
  } else if (s.window()) {
    // As with a spot's power and speed, only values typed on the command line are refused; those
    // of the case file are removed below.
    for (const char* flux : {"pulse", "power-density", "surface-max"}) {
      const ValueOption& v = s.value(flux);
      if (v.given()) {
        refuse(v.where(), inQuotes(v.text) + " with a process window",
               "--window-pulse and --window-power-density in its place");
      }
    }
  }
  if (s.window() && in.schedule) {
    refuse("--window-pulse", inQuotes(s.value("window-pulse").text) + " with " + in.schedule->where,
           "a process window of rectangular pulses; a schedule fixes the pulse (--solve finds its power "
           "density)");
  }
  if (s.solve || s.window()) {
    // Done after the checks above and before any case is built, so that a flux from the case file
    // cannot take part in a solve or a window. What --solve was given has already been copied to
    // out.
    in.pulse.reset();
    in.powerDensity.reset();
    in.surfaceMax.reset();
    // The material, the ambient temperature and the thresholds; the ladder
    // has no surface to be held below until the limit is known (and a
    // window runs none).
    CaseInput bare = in;
    // Only the copy loses its ladder. The input that goes on to modeOf keeps it, so a solve's
    // first level and level step can still be checked once the surface limit is known.
    bare.firstLevel.reset();
    bare.levelStep.reset();
    // A train's period is held to the solve's pulse when one is given; a
    // pulse the solve or the window finds is held to the period there.
    if (s.solve && cl.pulse && !in.schedule) bare.pulse = cl.pulse;
    if ((s.window() || !cl.pulse) && !in.schedule) bare.pulse = Given<double>{valueRange("pulse").low, "", ""};
    // For a window this is the final case. For a solve it serves modeOf's checks of ambient,
    // thresholds, spot and plate, and is then replaced by one with its ladder and depth.
    out.theCase = makeMaterialCase(bare);
  } else if (!sweepRow) {
    out.theCase = makeCase(in);
  } else {
    // Inside a sweep a surface that stays below the first level is a result to list, so the row
    // goes on with a case that has no ladder. For a single run the same exception leaves this
    // function.
    try {
      out.theCase = makeCase(in);
    } catch (const SurfaceBelowFirstLevel&) {
      // Answered, not refused: the case without its ladder, which no level
      // of reaches.
      out.theCase = makeMaterialCase(in);
    }
  }
  return out;
}

// Reads MIN:MAX:N. The rangeKey supplies the range for both ends and the words of the refusal;
// whatever is wrong with one part, the refusal quotes the whole text, so the user sees the form
// expected.
LogGrid parseGrid(const ValueOption& o, const char* rangeKey) {
  const ValueRange& r = valueRange(rangeKey);
  const std::string accepted = "MIN:MAX:N with " + std::string(r.accepted).substr(0) +
                               " for MIN < MAX by at least a part in a million, and N a whole "
                               "number from 2 to 1000";
  // With "0.1:10:20" a is 3 and b is 6, which cuts the text into "0.1", "10" and "20". If the
  // first colon is missing b takes over npos from a, so the one test below covers both.
  const std::size_t a = o.text.find(':');
  const std::size_t b = a == std::string::npos ? a : o.text.find(':', a + 1);
  if (b == std::string::npos) refuse(o.where(), inQuotes(o.text), accepted);
  LogGrid w;
  try {
    w.min = parseNumber(o.text.substr(0, a), rangeKey, o.where());
    w.max = parseNumber(o.text.substr(a + 1, b - a - 1), rangeKey, o.where());
    const long long n = parseCount(o.text.substr(b + 1), "points", o.where());
    // The empty error is never shown. It only jumps to the handler below, which also catches what
    // the conversions throw and gives one refusal for all of them.
    if (n < 2 || n > 1000) throw CaseError("");
    w.count = static_cast<int>(n);
  } catch (const CaseError&) {
    refuse(o.where(), inQuotes(o.text), accepted);
  }
  // Ends equal but for rounding (9999999999.999998:1e10) leave the plot an
  // axis of no width, which gnuplot refuses to draw.
  constexpr double kLeastWidth = 1e-6;
  // MAX has to exceed MIN by the relative width: for a MIN of 1, a MAX of 1.0000005 is refused and
  // 1.000002 passes. That also refuses ends in the wrong order.
  if (!(w.min >= r.low && w.max <= r.high && w.max >= w.min * (1 + kLeastWidth)))
    refuse(o.where(), inQuotes(o.text), accepted);
  return w;
}

// Gives the names in the case's order, such as "Ac1, Ac3". The result is empty when the case has
// no thresholds, and the callers then ask for a --threshold instead of offering a choice.
std::string thresholdNames(const Case& c) {
  std::string names;
  for (const Threshold& t : c.thresholds) names += (names.empty() ? "" : ", ") + t.name;
  return names;
}

// An output that was not asked for counts as no standard output, so callers can pass the option as
// it is.
bool isStandardOutput(const std::optional<std::string>& file) {
  return file && *file == "-";
}

// Strips blanks and tabs from both ends. Text of nothing else becomes empty, which is how a sweep
// recognizes an item to pass over.
std::string trimmedItem(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

constexpr std::size_t kMostDepths = 1000;

// --depths MM,MM,...: rising depths from the surface (0) down to 100 mm.
std::vector<double> parseDepths(const ValueOption& v) {
  // Built in full before the loop because every refusal below ends with it, whichever item is at
  // fault.
  const std::string accepted = "depths in mm from 0 to 100, separated by commas, rising, without repeats, 1 to " +
                               std::to_string(kMostDepths) + " of them";
  std::vector<double> depths;
  std::size_t at = 0;
  // For "0, 0.1" the first comma is at 1 and gives "0"; the next item starts at 2 and is trimmed
  // to "0.1". After a trailing comma the loop runs once more with an empty item, which is handed
  // to the conversion like the others.
  while (true) {
    const std::size_t comma = v.text.find(',', at);
    const std::string item = trimmedItem(v.text.substr(at, comma == std::string::npos ? comma : comma - at));
    double d = 0;
    try {
      d = parseNumber(item, "depth", v.where());
    } catch (const CaseError&) {
      // A single bad value is quoted alone. As soon as a comma follows or a depth came before, "in
      // the list" is added, so the user knows that one item is meant.
      refuse(v.where(), inQuotes(item) + (depths.empty() && comma == std::string::npos ? "" : " in the list"),
             accepted);
    }
    if (!(d >= 0 && d <= 100)) refuse(v.where(), item, accepted);
    // Strictly rising, so equal neighbours are refused too: "0.1,0.1" fails at the second item.
    // modeOf relies on this order when it takes the last depth for the deepest.
    if (!depths.empty() && !(d > depths.back())) {
      refuse(v.where(), item + " after " + shortestText(depths.back()), accepted);
    }
    // A -0 passes the range test, since it equals 0, and adding 0.0 turns it into a plain zero, so
    // no output shows a minus sign.
    depths.push_back(d + 0.0);  // -0 is the surface
    // Tested after each item is added, so the refusal comes at the first one too many and not
    // after the whole text has been read.
    if (depths.size() > kMostDepths) refuse(v.where(), "more than " + std::to_string(kMostDepths) + " depths", accepted);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return depths;
}

// The third stage's part for every mode: the language, the files, the
// depths of the outputs and whether a report is written.
void checkRunOptions(const Parsed& s, Options& opt) {
  // Without --lang the language in opt is left untouched.
  if (s.value("lang").given()) {
    const std::string& l = s.value("lang").text;
    if (l != "en" && l != "ru") refuse("--lang", inQuotes(l), "en or ru");
    opt.language = l == "ru" ? kRussian : kEnglish;
  }
  // dash says whether "-" may stand for standard output. An output that was not given leaves its
  // field empty, which the later checks read as not asked for.
  auto file = [&](const char* name, std::optional<std::string>& into, bool dash) {
    const ValueOption& v = s.value(name);
    if (!v.given()) return;
    if (v.text.empty() || (!dash && v.text == "-")) {
      refuse(v.where(), inQuotes(v.text),
             dash ? "a file name, or - for standard output" : "a file name");
    }
    into = v.text;
  };
  file("report", opt.reportFile, false);
  file("json", opt.jsonFile, true);
  file("csv", opt.csvFile, true);
  file("plot", opt.plotFile, false);
  if (opt.plotFile) {
    // The ending is compared in lower case, so "A.SVG" passes. A name shorter than four characters
    // gives an empty ending and is refused.
    std::string ext =
        opt.plotFile->size() >= 4 ? opt.plotFile->substr(opt.plotFile->size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (ext != ".svg" && ext != ".png")
      refuse("--plot", inQuotes(*opt.plotFile), "a file name ending in .svg or .png");
  }
  if (s.value("depths").given()) opt.depthsMm = parseDepths(s.value("depths"));
  if (s.noReport && s.value("report").given()) {
    refuse("--no-report", "with --report " + inQuotes(s.value("report").text), "either --report FILE or --no-report");
  }
  opt.noReport = s.noReport;
}

// What --solve and a window share of the third stage, as the options give
// them; the checks of what each lacks follow in modeOf.
struct Targets {
  std::optional<double> minTimeAboveMs;
  std::optional<double> depthMm;
  // Empty when none was named; targetThreshold then falls back on Ac3. A name stored here has been
  // found among the case's thresholds.
  std::optional<std::string> threshold;
  // Empty when not given; the material's melting temperature then serves, and requireSurfaceLimit
  // makes sure that there is one.
  std::optional<double> surfaceLimit;
  std::optional<LogGrid> pulse;         // a spot's: its pulses, or its speeds (speedAxis)
  std::optional<LogGrid> powerDensity;  // a spot's: its powers
  bool speedAxis = false;
};

// Needs the built case and not just the options, because the thresholds to choose from, the
// ambient below the limit and the kind of window all come from it.
Targets targetsOf(const Parsed& s, const Case& c) {
  Targets t;
  if (const ValueOption& v = s.value("min-time-above"); v.given()) {
    const char* accepted = "a time in ms from 0.001 to 100000";
    double ms = 0;
    try {
      // The "pulse" key is used for the conversion alone. The range is tested separately below and
      // reaches 100000 ms, further than the 10000 the help gives for a pulse.
      ms = parseNumber(v.text, "pulse", v.where());
    } catch (const CaseError&) {
      refuse(v.where(), inQuotes(v.text), accepted);
    }
    if (!(ms >= 0.001 && ms <= 100000)) refuse(v.where(), v.text, accepted);
    t.minTimeAboveMs = ms;
  }
  if (const ValueOption& v = s.value("target-depth"); v.given()) {
    const double d = parseNumber(v.text, "depth", v.where());
    const ValueRange& r = valueRange("depth");
    if (!(d >= r.low && d <= r.high)) refuse(v.where(), v.text, r.accepted);
    t.depthMm = d;
  }
  if (const ValueOption& v = s.value("target-threshold"); v.given()) {
    std::string names;
    bool known = false;
    // The names are gathered in the same pass as the search, so that a refusal can list what would
    // have been accepted.
    for (const Threshold& k : c.thresholds) {
      names += (names.empty() ? "" : ", ") + k.name;
      known = known || k.name == v.text;
    }
    if (!known) {
      refuse(v.where(), inQuotes(v.text),
             names.empty() ? "the name of a --threshold (this material has none of its own)"
                           : "one of the thresholds " + names);
    }
    t.threshold = v.text;
  }
  if (const ValueOption& v = s.value("surface-limit"); v.given()) {
    const double limit = parseNumber(v.text, "surface-max", v.where());
    // The limit has to lie strictly above the ambient: with an ambient of 20, a limit of 20 is
    // refused. The message shows the ambient rounded to a whole degree, while the test uses its
    // exact value.
    if (!(limit > c.ambient && limit <= 10000)) {
      refuse(v.where(), v.text,
             "a temperature in °C above the ambient " + std::to_string(std::lround(c.ambient)) +
                 " °C and at most 10000");
    }
    t.surfaceLimit = limit;
  }
  // When this part returns, the two grids are either both set or both empty, and they are set
  // exactly when Parsed::window() is true; every other combination of the four options ends in a
  // refusal. modeOf tests only t.pulse and then dereferences both.
  const ValueOption& wp = s.value("window-pulse");
  const ValueOption& wq = s.value("window-power-density");
  const ValueOption& wP = s.value("window-power");
  const ValueOption& wv = s.value("window-speed");
  if (c.beam) {
    // A spot's window: its powers by its pulses (standing still) or by its
    // speeds (scanning).
    if (wq.given()) {
      refuse(wq.where(), inQuotes(wq.text) + " with a spot",
             "--window-power W by --window-pulse MS or --window-speed MM/S for a spot");
    }
    // Equal means both or neither. A spot's powers need exactly one partner: pulses if it stands
    // still, speeds if it scans.
    if (wP.given() && wp.given() == wv.given()) {
      refuse(wP.where(), inQuotes(wP.text) + (wp.given() ? " with both --window-pulse and --window-speed" : " alone"),
             "--window-power with one of --window-pulse (the spot stands still) and --window-speed (it scans)");
    }
    if (!wP.given() && (wp.given() || wv.given())) {
      const ValueOption& alone = wp.given() ? wp : wv;
      refuse(alone.where(), inQuotes(alone.text) + " without --window-power",
             "--window-power W with --window-pulse or --window-speed for a spot");
    }
    if (wP.given()) {
      // Just one of the two is given here, so a missing --window-pulse means that the speeds are
      // there. speedAxis records which, as the grid itself does not tell.
      t.pulse = wp.given() ? parseGrid(wp, "pulse") : parseGrid(wv, "speed");
      t.powerDensity = parseGrid(wP, "power");
      t.speedAxis = wv.given();
    }
    // A spot leaves here with or without a window; the checks below are for a uniform surface and
    // would refuse its --window-power.
    return t;
  }
  for (const ValueOption* v : {&wP, &wv}) {
    if (v->given()) {
      refuse(v->where(), inQuotes(v->text) + " without a spot",
             v->where() + " with --spot; a uniform surface's window is --window-pulse by --window-power-density");
    }
  }
  if (wp.given() != wq.given()) {
    const ValueOption& alone = wp.given() ? wp : wq;
    refuse(alone.where(), inQuotes(alone.text) + " alone",
           "--window-pulse and --window-power-density together");
  }
  if (wp.given()) {
    t.pulse = parseGrid(wp, "pulse");
    t.powerDensity = parseGrid(wq, "power-density");
  }
  return t;
}

// The hardening threshold of --solve and a window: the one given, else Ac3.
std::string targetThreshold(const Targets& t, const Case& c) {
  // A name given by the user was already matched against the case's thresholds in targetsOf, so it
  // is not looked up again.
  if (t.threshold) return *t.threshold;
  const bool ac3 = std::any_of(c.thresholds.begin(), c.thresholds.end(),
                               [](const Threshold& k) { return k.name == "Ac3"; });
  if (!ac3) {
    const std::string names = thresholdNames(c);
    missing("--target-threshold", "and the material " + c.material + " has no Ac3, the default",
            names.empty() ? "the name of a --threshold NAME=C" : "one of the thresholds " + names);
  }
  return "Ac3";
}

// After this returns, the limit or the melting temperature exists. modeOf leans on that when it
// takes one or the other for the ladder's check.
void requireSurfaceLimit(const Targets& t, const Case& c) {
  if (!t.surfaceLimit && !c.melting) {
    missing("--surface-limit",
            "and the material " + c.material + " has no melting temperature, the default",
            "a temperature in °C above the ambient " + std::to_string(std::lround(c.ambient)) +
                " °C and at most 10000");
  }
}

// The third stage: the mode the flags ask for, with the options only
// --solve or a window use, the ones they need and what each defaults to;
// an option that would be ignored is refused. A solve's case gets its
// ladder checked below the surface limit here.
RunMode modeOf(const Parsed& s, const CaseStage& stage, Options& opt) {
  const Case& c = stage.theCase;
  const Targets t = targetsOf(s, c);
  // A train's pulse is at most its period; a plate's depths within it.
  if (t.pulse && c.pulses > 1 && c.periodMs && t.pulse->max > *c.periodMs) {
    refuse("--window-pulse", inQuotes(s.value("window-pulse").text),
           "pulse lengths up to the train's period " + shortestText(*c.periodMs) + " ms");
  }
  // A target at the back face itself is allowed; only a deeper one is refused.
  if (t.depthMm && c.thicknessMm && *t.depthMm > *c.thicknessMm) {
    refuse("--target-depth", s.value("target-depth").text,
           "a depth in mm from 0.001 to the plate's thickness " + shortestText(*c.thicknessMm));
  }
  // Past the back face there is no body: the field there would only repeat
  // the back face's under a wrong depth.
  if (opt.depthsMm && !opt.depthsMm->empty() && c.thicknessMm && opt.depthsMm->back() > *c.thicknessMm) {
    refuse(s.value("depths").where(), shortestText(opt.depthsMm->back()) + " in the list",
           "depths in mm from 0 to the plate's thickness " + shortestText(*c.thicknessMm) +
               ", separated by commas, rising");
  }
  std::optional<unsigned> threads;
  if (const ValueOption& v = s.value("threads"); v.given()) {
    // The number is checked before its use is, so a malformed count is reported as such even where
    // --threads has no place. The command line's --threads in a sweep does not come this far,
    // because sweepOf takes it for itself and clears it in the rows.
    threads = parseThreads(v);
    if (!t.pulse) {
      refuse(v.where(), inQuotes(v.text) + " alone",
             "--threads with --window-pulse and --window-power-density, or with --cases");
    }
  }
  // A reference into the Parsed, so the loop further down can tell by address which of its two
  // options it has in hand.
  const ValueOption& depth = s.value("target-depth");
  opt.minTimeAboveMs = t.minTimeAboveMs;
  // Asked of every mode, before they part: a least time above a threshold means nothing unless
  // there is a threshold to measure it by.
  if (t.minTimeAboveMs && !t.threshold &&
      std::none_of(c.thresholds.begin(), c.thresholds.end(), [](const Threshold& k) { return k.name == "Ac3"; })) {
    const std::string names = thresholdNames(c);
    missing("--target-threshold",
            "--min-time-above needs the hardening threshold and the material " + c.material +
                " has no Ac3, the default",
            names.empty() ? "the name of a --threshold NAME=C" : "one of the thresholds " + names);
  }
  if (!s.solve && !t.pulse) {
    // Without --solve or a window --target-threshold names the threshold the
    // hardened depth is judged by.
    opt.hardeningThreshold = t.threshold;
    for (const char* name : {"target-depth", "surface-limit"}) {
      const ValueOption& v = s.value(name);
      if (v.given()) {
        refuse(v.where(), inQuotes(v.text) + " alone",
               &v == &depth
                   ? "--target-depth with --solve"
                   : v.where() + " with --solve or --window-pulse and --window-power-density");
      }
    }
    // Returns before the two refusals below, so --depths and --no-report are open to a batch run
    // and to the rows of a sweep, which are marked as batch.
    if (s.batch) return BatchMode{};
    for (const char* name : {"depths", "no-report"}) {
      // One of the two is a value option and the other a plain flag, so they are asked for in
      // different ways. value() must not be called with "no-report", which has no entry in its
      // list.
      if (name == std::string("depths") ? s.value(name).given() : s.noReport) {
        refuse(std::string("--") + name,
               name == std::string("depths") ? inQuotes(s.value(name).text) + " with the terminal" : "with the terminal",
               std::string("--") + name + " with --batch, --solve or --cases; on the terminal Compute and Trace " +
                   "write data.out with the case's own points");
      }
    }
    return TerminalMode{};
  }
  if (t.pulse) {
    if (depth.given()) {
      refuse("--target-depth", inQuotes(depth.text) + " with a process window",
             "--target-depth with --solve; a window gives the depths of all its cells");
    }
    for (const char* name : {"json", "report", "depths"}) {
      const ValueOption& v = s.value(name);
      if (v.given()) {
        refuse(v.where(), inQuotes(v.text) + " with a process window",
               "--csv FILE|- and --plot FILE for a window's cells");
      }
    }
    if (s.noReport) {
      refuse("--no-report", "with a process window", "--no-report with --batch, --solve or --cases; a window writes no report");
    }
    WindowMode w;
    w.pulse = *t.pulse;
    w.powerDensity = *t.powerDensity;
    w.speedAxis = t.speedAxis;
    w.targetThreshold = targetThreshold(t, c);
    // The name is also put into the options, so that the hardened depth is judged by the threshold
    // the window aims at. A solve does the same below.
    opt.hardeningThreshold = w.targetThreshold;
    requireSurfaceLimit(t, c);
    // May be empty, which leaves the melting temperature as the limit; the line above has made
    // sure of one.
    w.surfaceLimit = t.surfaceLimit;
    w.threads = threads;
    return w;
  }
  // Only a solve is left by now, and the target depth is the one option it cannot do without or
  // take a default for.
  if (!t.depthMm) {
    missing("--target-depth", "--solve needs the depth to bring the threshold to",
            valueRange("depth").accepted);
  }
  SolveMode m;
  // The fields that are still empty tell the solver what to find. caseStage has filled exactly one
  // of these four, and findSpeed settles the case of a spot's power, where either the pulse or the
  // speed could be missing.
  m.pulseMs = stage.solvePulseMs;
  m.powerDensity = stage.solvePowerDensity;
  m.powerW = stage.solvePowerW;
  m.speedMmS = stage.solveSpeedMmS;
  m.findSpeed = stage.solveSpeed;
  m.targetDepthMm = *t.depthMm;
  m.targetThreshold = targetThreshold(t, c);
  opt.hardeningThreshold = m.targetThreshold;
  requireSurfaceLimit(t, c);
  m.surfaceLimit = t.surfaceLimit;
  // The found case's surface peak stays below the limit: a ladder that the
  // table holds below the limit, it holds below the peak. The case has
  // neither flux: the solve finds it. Its points reach past the target, to
  // half as deep again, unless its depth is given.
  CaseInput in = stage.input;
  if (!in.depth) {
    // Within a plate: down to its back face at most.
    const double depth =
        std::min({1.5 * m.targetDepthMm, valueRange("depth").high, c.thicknessMm.value_or(valueRange("depth").high)});
    in.depth = Given<double>{depth, "--target-depth", shortestText(depth)};
  }
  // The period is held to the pulse given (a found one is held to it by the
  // solve).
  if (!in.schedule) {
    // When the pulse is the unknown, the shortest one permitted is put in, which gives the period
    // something to be compared with. A schedule brings its own time and is left as it is.
    in.pulse = Given<double>{m.pulseMs.value_or(valueRange("pulse").low), "--pulse", ""};
  }
  // Replaces the bare case that parseStages stored before calling this function, so a solve's
  // options carry the ladder and the depth worked out here.
  opt.theCase = makeMaterialCase(in);
  // The limit is the option's, or else the melting temperature. The final 0 is never reached,
  // because requireSurfaceLimit has refused a case with neither.
  checkLadderBelow(in, opt.theCase,
                   Given<double>{m.surfaceLimit.value_or(c.melting.value_or(0)), "--surface-limit",
                                 s.value("surface-limit").text});
  return m;
}

// The files the run writes are each its own and none of them a file it
// reads (the case file, data.inp): one would overwrite the other. The
// report is data.out unless --report names another, in every mode that
// writes one (a window and a sweep write none, nor does --no-report).
void checkOutputFiles(const Parsed& s, const Options& o, const RunMode& mode) {
  struct File {
    std::string option;  // the option that names it; empty for the report's default
    std::string path;
    std::string known;   // how a refusal names it
  };
  auto named = [](const char* option, const std::string& path) {
    return File{option, path, "the file of " + std::string(option) + " " + inQuotes(path)};
  };
  std::vector<File> outputs;
  // This leaves the terminal, batch and solve modes. The default name is listed as well, so "--csv
  // data.out" is caught even when --report is not given.
  if (!std::holds_alternative<WindowMode>(mode) && !std::holds_alternative<SweepMode>(mode) && !o.noReport) {
    outputs.push_back(o.reportFile
                          ? named("--report", *o.reportFile)
                          : File{"", "data.out", "the report data.out (no --report names another)"});
  }
  // Standard output is no file and cannot overwrite one; two outputs sharing it are refused
  // elsewhere.
  if (o.jsonFile && !isStandardOutput(o.jsonFile)) outputs.push_back(named("--json", *o.jsonFile));
  if (o.csvFile && !isStandardOutput(o.csvFile)) outputs.push_back(named("--csv", *o.csvFile));
  if (o.plotFile) outputs.push_back(named("--plot", *o.plotFile));
  std::vector<File> inputs;
  if (const ValueOption& c = s.value("case"); c.given()) inputs.push_back(named("--case", c.text));
  if (const ValueOption& c = s.value("cases"); c.given()) inputs.push_back(named("--cases", c.text));
  // Listed in every run, even when --lang makes the file unnecessary, so that an output cannot
  // replace it for later runs.
  inputs.push_back(File{"", "data.inp", "the language file data.inp"});

  // The refusal names the option given; the report's default gives way to it.
  auto clash = [](const File& a, const File& b) {
    // At least one of the two has an option's name. Only the default report and data.inp have
    // none, and the loop below does not compare those with each other, so the refusal can always
    // name something the user typed.
    const File& mine = a.option.empty() ? b : a;
    const File& theirs = a.option.empty() ? a : b;
    refuse(mine.option, inQuotes(mine.path) + ", " + theirs.known,
           "a file of its own for each output, and none of them the case file or data.inp");
  };
  // Each pair of outputs is compared once, the later with the earlier. With "--json x --csv x" the
  // refusal names --csv and points to the file of --json. sameFile makes the comparison, not the
  // spelling of the names.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (sameFile(outputs[i].path, outputs[k].path)) clash(outputs[i], outputs[k]);
    }
    for (const File& in : inputs) {
      if (!(outputs[i].option.empty() && in.option.empty()) && sameFile(outputs[i].path, in.path))
        clash(outputs[i], in);
    }
  }
}

[[noreturn]] void refuseBothOnStandardOutput() {
  // This text is complete as it stands and does not go through the catalogue as in refuse, so it
  // carries the program's name itself. sweepOf cuts that off when it records a row's refusal.
  throw CaseError(
      "pulseheat: --csv: given - with --json -; accepted: standard output for one of them, a file name for the "
      "other");
}

// The second and third stages, for the command line or for one row of a
// sweep.
CommandLine parseStages(const Parsed& p, bool sweepRow) {
  CommandLine result;
  // --solve and a window find the flux when they run: before that there is
  // no case of theirs to print, and the placeholders would pass for one.
  if (p.printCase && p.solve) {
    // Tested before the case file is read, as the answer depends on the flags alone.
    refuse("--print-case", "with --solve", "--print-case without --solve (the found case is in the solve's --json)");
  }
  if (p.printCase && p.window()) {
    refuse("--print-case", "with a process window",
           "--print-case without --window-pulse and --window-power-density (each cell is a case of its own)");
  }
  const CaseStage stage = caseStage(p, sweepRow);
  // The order of these three lines counts. modeOf may replace the case stored here, and it
  // compares the depths that checkRunOptions has just read with the plate's thickness.
  result.options.theCase = stage.theCase;
  checkRunOptions(p, result.options);
  result.mode = modeOf(p, stage, result.options);
  // Comes after modeOf, so options that do not go together are refused even when the case is only
  // to be printed. The checks of output files are passed over, since nothing will be written.
  if (p.printCase) {
    return CommandLine{PrintAndExit{ExitStatus::kEnd, caseFileText(result.options.theCase)}, {}};
  }
  // A window writes no JSON (refused above) and takes standard output for
  // its CSV alone.
  const Options& o = result.options;
  if (isStandardOutput(o.jsonFile) && isStandardOutput(o.csvFile)) refuseBothOnStandardOutput();
  checkOutputFiles(p, o, result.mode);
  return result;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string s;
  for (const std::string& t : items) s += (s.empty() ? "" : separator) + t;
  return s;
}

// A sweep: the run's own options checked once, then each row as the
// command line with the row's cells over it.
CommandLine sweepOf(const Parsed& p) {
  // These refusals come before the table is read, so a sweep that cannot run is turned down
  // however long its file is.
  if (p.window()) {
    refuse("--cases", "with a process window", "either --cases or --window-pulse and --window-power-density");
  }
  for (const char* name : {"report", "plot"}) {
    const ValueOption& v = p.value(name);
    if (v.given()) {
      refuse(v.where(), inQuotes(v.text) + " with --cases",
             "--csv FILE|- and --json FILE|- for a sweep's rows; a sweep writes no report and no plot");
    }
  }
  if (p.printCase) refuse("--print-case", "with --cases", "--print-case for one case, without --cases");
  CommandLine result;
  // Language and output files belong to the sweep as a whole and are taken from here; the rows
  // have them cleared below. Depths are checked here too, so a bad list ends the sweep at once
  // instead of being refused in each row.
  checkRunOptions(p, result.options);
  if (isStandardOutput(result.options.jsonFile) && isStandardOutput(result.options.csvFile)) {
    refuseBothOnStandardOutput();
  }
  // A table that cannot be read or is malformed ends the whole run: this lies outside the try
  // block of the rows, so the error reaches parse with its own status.
  const CasesTable table = readCasesFile(p.value("cases").text);
  SweepMode m;
  m.file = table.name;
  m.columns = table.columns;
  m.solve = p.solve;
  if (p.value("threads").given()) m.threads = parseThreads(p.value("threads"));
  m.rows.reserve(table.rows.size());
  for (const CasesTable::Row& row : table.rows) {
    // A fresh copy for each row, so that a cell never carries over to the rows after it.
    Parsed r = p;
    // These belong to the sweep. Left in place, --threads would be refused by modeOf for want of a
    // window, and --json or --csv would be checked again as outputs of the row.
    for (const char* name : {"cases", "json", "csv", "lang", "threads"}) r.value(name).isGiven = false;
    r.noReport = false;
    r.batch = true;
    SweepRow out;
    out.line = row.line;
    // Columns and cells are walked by the same index, which relies on the reader having refused
    // rows whose cells do not match the header.
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      const std::string& column = table.columns[k];
      const std::string& cell = row.cells[k];
      if (column == "threshold") {
        std::size_t at = 0;
        // "Ac3=800; Ms=300" adds two thresholds after those of the command line. After a trailing
        // ';' the position equals the length, which substr allows; the item is empty, is not
        // added, and the loop ends.
        while (at <= cell.size() && !cell.empty()) {
          const std::size_t semicolon = cell.find(';', at);
          const std::string item =
              trimmedItem(cell.substr(at, semicolon == std::string::npos ? semicolon : semicolon - at));
          if (!item.empty()) r.thresholds.push_back(item);
          if (semicolon == std::string::npos) break;
          at = semicolon + 1;
        }
        // The cells kept for output show what the row ran with: where its own cell is empty, the
        // command line's thresholds joined in the form a cell has.
        out.cells.push_back(cell.empty() ? joined(p.thresholds, ";") : cell);
        continue;
      }
      ValueOption& v = r.value(column);
      if (!cell.empty()) {
        // Overwrites the command line's value in this copy. An empty cell leaves both text and
        // mark alone, so a value from the command line or a default still holds.
        v.text = cell;
        v.isGiven = true;
      }
      // Echoes the command line's value for an empty cell. If that is missing too the cell stays
      // empty, and no default is filled in.
      out.cells.push_back(cell.empty() && p.value(column).given() ? p.value(column).text : cell);
    }
    try {
      // The row runs through the same stages as a single command line, so it is held to the same
      // rules; true only asks for a surface below the first level to be answered.
      CommandLine c = parseStages(r, true);
      out.options = std::move(c.options);
      // Filled in for a sweep with --solve. Otherwise the row's mode is batch, and the empty field
      // tells the two apart.
      if (const auto* solve = std::get_if<SolveMode>(&c.mode)) out.solve = *solve;
    } catch (const CaseError& e) {
      // Only this row is given up; its line and cells are kept with the reason and the loop goes
      // on. Exceptions that are not a CaseError are not caught here and end the run.
      std::string why = e.what();
      // 11 is the length of "pulseheat: ", which would be out of place in a table cell.
      if (why.rfind("pulseheat: ", 0) == 0) why.erase(0, 11);
      out.refusal = why;
    }
    m.rows.push_back(std::move(out));
  }
  result.mode = std::move(m);
  // Runs after the mode has been set, because a sweep is recognized by it and then has no report
  // to compare. The original options are passed, which still have --cases, so an output over the
  // table itself is refused.
  checkOutputFiles(p, result.options, result.mode);
  return result;
}

// What Syntax finds is returned as it is; what the later stages throw becomes an exit with the
// status the error carries, so an unreadable file and a bad value can end differently.
CommandLine parse(int argc, const char* const* argv) {
  Syntax syntax;
  if (auto end = syntax.read(argc, argv)) return CommandLine{std::move(*end), {}};
  try {
    if (syntax.parsed().value("cases").given()) return sweepOf(syntax.parsed());
    return parseStages(syntax.parsed(), false);
  } catch (const CaseError& e) {
    return CommandLine{PrintAndExit{e.status(), std::string(e.what()) + "\n"}, {}};
  }
}

}  // namespace

// The outermost net: an exception that is not an expected refusal, such as a failed allocation, is
// reported with the internal status instead of leaving this function.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  try {
    return parse(argc, argv);
  } catch (const std::exception& e) {
    return CommandLine{
        PrintAndExit{ExitStatus::kInternal, texts::fill(texts::message::kInternal, {{"what", e.what()}}) + "\n"},
        {}};
  }
}

}  // namespace ph
