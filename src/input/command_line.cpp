#include "input/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "input/case_input.h"

namespace ph {
namespace {

std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

[[noreturn]] void refuse(const std::string& option, const std::string& given,
                         const std::string& accepted) {
  throw CaseError("pulseheat: " + option + ": given " + given + "; accepted: " + accepted);
}

std::string inQuotes(const std::string& s) {
  return "\"" + s + "\"";
}

// Every value option is read as text and converted here, so that each
// refusal names the option and its range in the same words.
struct ValueOption {
  const char* name;  // the long name without the dashes
  std::string text;
  CLI::Option* option = nullptr;

  bool given() const { return option->count() > 0; }
  std::string where() const { return std::string("--") + name; }
};

Window parseWindow(const ValueOption& o, const char* rangeKey) {
  const ValueRange& r = valueRange(rangeKey);
  const std::string accepted = "MIN:MAX:N with " + std::string(r.accepted).substr(0) +
                               " for MIN < MAX by at least a part in a million, and N a whole "
                               "number from 2 to 1000";
  const std::size_t a = o.text.find(':');
  const std::size_t b = a == std::string::npos ? a : o.text.find(':', a + 1);
  if (b == std::string::npos) refuse(o.where(), inQuotes(o.text), accepted);
  Window w;
  try {
    w.min = parseNumber(o.text.substr(0, a), rangeKey, o.where());
    w.max = parseNumber(o.text.substr(a + 1, b - a - 1), rangeKey, o.where());
    const long long n = parseCount(o.text.substr(b + 1), "points", o.where());
    if (n < 2 || n > 1000) throw CaseError("");
    w.count = static_cast<int>(n);
  } catch (const CaseError&) {
    refuse(o.where(), inQuotes(o.text), accepted);
  }
  // Ends equal but for rounding (9999999999.999998:1e10) leave the plot an
  // axis of no width, which gnuplot refuses to draw.
  constexpr double kLeastWidth = 1e-6;
  if (!(w.min >= r.low && w.max <= r.high && w.max >= w.min * (1 + kLeastWidth)))
    refuse(o.where(), inQuotes(o.text), accepted);
  return w;
}

// "--solve: not given ...": an option the run needs and the command line lacks.
[[noreturn]] void missing(const std::string& option, const std::string& why,
                          const std::string& accepted) {
  throw CaseError("pulseheat: " + option + ": not given, " + why + "; accepted: " + accepted);
}

std::string thresholdNames(const Case& c) {
  std::string names;
  for (const Threshold& t : c.thresholds) names += (names.empty() ? "" : ", ") + t.name;
  return names;
}

// The options that only --solve or a process window use, the ones they need,
// and what each defaults to; an option that would be ignored is refused.
void checkSolveAndWindow(Options& opt, const ValueOption& depth, const ValueOption& threshold,
                         const ValueOption& limit, const ValueOption& json,
                         const ValueOption& report) {
  const bool window = opt.windowPulse.has_value();
  if (!opt.solve && !window) {
    for (const ValueOption* v : {&depth, &threshold, &limit}) {
      if (v->given()) {
        refuse(v->where(), inQuotes(v->text) + " alone",
               v == &depth
                   ? "--target-depth with --solve"
                   : v->where() + " with --solve or --window-pulse and --window-power-density");
      }
    }
    return;
  }
  const Case& c = opt.theCase;
  if (window) {
    if (depth.given()) {
      refuse("--target-depth", inQuotes(depth.text) + " with a process window",
             "--target-depth with --solve; a window gives the depths of all its cells");
    }
    for (const ValueOption* v : {&json, &report}) {
      if (v->given()) {
        refuse(v->where(), inQuotes(v->text) + " with a process window",
               "--csv FILE|- and --plot FILE for a window's cells");
      }
    }
  } else if (!opt.targetDepthMm) {
    missing("--target-depth", "--solve needs the depth to bring the threshold to",
            valueRange("depth").accepted);
  }
  if (!opt.targetThreshold) {
    const bool ac3 = std::any_of(c.thresholds.begin(), c.thresholds.end(),
                                 [](const Threshold& t) { return t.name == "Ac3"; });
    if (!ac3) {
      const std::string names = thresholdNames(c);
      missing(
          "--target-threshold", "and the material " + c.material + " has no Ac3, the default",
          names.empty() ? "the name of a --threshold NAME=C" : "one of the thresholds " + names);
    }
    opt.targetThreshold = "Ac3";
  }
  if (!opt.surfaceLimit && !c.melting) {
    missing("--surface-limit",
            "and the material " + c.material + " has no melting temperature, the default",
            "a temperature in °C above the ambient " + std::to_string(std::lround(c.ambient)) +
                " °C and at most 10000");
  }
}

std::string helpFooter() {
  return "Values in parentheses are the defaults; temperatures in C, a level step in K.\n\n" +
         rangesHelp() +
         "\nOptions on the command line override the case file's values. A case whose\n"
         "values all equal the built-in set's runs as it always has; any other case is\n"
         "computed exactly.\n"
         "\n--solve finds the power density for a given --pulse, or the pulse for a given\n"
         "--power-density, that brings --target-threshold to --target-depth with the\n"
         "surface below --surface-limit, then runs the found case as --batch does. A\n"
         "process window computes every pulse by power density of the grid (N values\n"
         "each, log-spaced, both ends included) for --csv and --plot.\n"
         "\nExit status: 0 normal end (also --help, --version, --list-materials,\n"
         "--print-case); 1 data.inp, data.out, the case file or an output cannot be read\n"
         "or written, or --plot finds no gnuplot; 2 not a terminal or smaller than\n"
         "80 x 25 (not with --batch, --solve or a window); 64 a bad option or value, or\n"
         "a --solve target no pulse meets within the surface limit; 70 an internal\n"
         "fault; 128+n ended by signal n.\n";
}

CommandLine parse(int argc, const char* const* argv) {
  CLI::App app(
      "Pulsed surface heating of a semi-infinite body: the temperature field under a\n"
      "rectangular pulse of absorbed power density, on an 80 x 25 text screen, with the\n"
      "report data.out.",
      "pulseheat");
  app.allow_extras();
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.get_formatter()->column_width(34);
  app.set_help_flag();
  app.footer(helpFooter());

  bool version = false;
  bool listMaterials = false;
  bool printCase = false;
  Options opt;
  const std::string printGroup = "Print and exit";
  const std::string caseGroup = "The case";
  const std::string runGroup = "The run";
  const std::string solveGroup = "Finding the pulse (no terminal needed)";
  app.set_help_flag("-h,--help", "print this help and exit")->group(printGroup);
  app.add_flag("--version", version, "print the version and exit")->group(printGroup);
  app.add_flag("--list-materials", listMaterials, "print the material presets and exit")
      ->group(printGroup);
  app.add_flag("--print-case", printCase, "print the case as a case file and exit")
      ->group(printGroup);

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
  };
  auto value = [&](const char* name) -> ValueOption& {
    return *std::find_if(values.begin(), values.end(),
                         [&](const ValueOption& v) { return v.name == std::string(name); });
  };
  auto add = [&](const std::string& group, const char* name, const char* type,
                 const std::string& help) {
    ValueOption& v = value(name);
    v.option =
        app.add_option(std::string("--") + name, v.text, help)->type_name(type)->group(group);
  };
  // Each description fits the 80 columns beside the 34 of the option.
  add(caseGroup, "case", "FILE", "read the case from a TOML case file");
  add(caseGroup, "material", "NAME", "a preset of --list-materials (builtin)");
  add(caseGroup, "density", "KG/M3", "density, 100 to 30000");
  add(caseGroup, "heat-capacity", "J/(KG K)", "specific heat, 100 to 5000");
  add(caseGroup, "conductivity", "W/(M K)", "thermal conductivity, 0.1 to 500");
  add(caseGroup, "boiling", "C", "boiling point, for a warning (the preset's)");
  add(caseGroup, "pulse", "MS", "pulse length, 0.001 to 10000 (1)");
  add(caseGroup, "power-density", "W/CM2", "absorbed power density, 1 to 1e10");
  add(caseGroup, "surface-max", "C", "or: surface peak, at most 10000 (2000)");
  add(caseGroup, "ambient", "C", "initial temperature, -200 to 1000 (20)");
  add(caseGroup, "first-level", "C", "first level Tk, above --ambient (200)");
  add(caseGroup, "level-step", "K", "level step Ti, at least 1 (100)");
  add(caseGroup, "depth", "MM", "depth of the last point, 0.001 to 100 (0.33)");
  add(caseGroup, "points", "N", "points with the surface, 3 to 16 (16)");
  add(caseGroup, "error", "REL", "searches' relative error, 1e-5 to 1e-2 (1e-4)");
  add(runGroup, "lang", "en|ru", "language; data.inp is then not needed");
  std::vector<std::string> thresholdTexts;
  app.add_option("--threshold", thresholdTexts, "a temperature to answer for, repeatable")
      ->type_name("NAME=C")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(caseGroup);
  app.add_flag("--batch", opt.batch, "compute without a terminal, a summary")->group(runGroup);
  add(runGroup, "report", "FILE", "the report file (data.out)");
  add(runGroup, "json", "FILE|-", "the results as JSON (- standard output)");
  add(runGroup, "csv", "FILE|-", "one CSV row per point");
  add(runGroup, "plot", "FILE", "the cycles and peaks, .svg or .png");
  app.add_flag("--solve", opt.solve, "find the --pulse or --power-density not given")
      ->group(solveGroup);
  add(solveGroup, "target-depth", "MM", "the depth --solve brings the threshold to");
  add(solveGroup, "target-threshold", "NAME", "that threshold, one of the case's (Ac3)");
  add(solveGroup, "surface-limit", "C", "the surface must stay below it (melt)");
  add(solveGroup, "window-pulse", "MIN:MAX:N", "a process window: pulse lengths, ms,");
  add(solveGroup, "window-power-density", "MIN:MAX:N", "by power densities, W/cm2");

  CommandLine result;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.exitStatus = 0;
    result.text = app.help();
    return result;
  } catch (const CLI::ArgumentMismatch& e) {
    // "--pulse: 1 required MS missing": an option at the end without its value.
    const std::string what = e.what();
    const std::string name = what.substr(0, what.find(':'));
    const CLI::Option* o = name.rfind("--", 0) == 0 ? app.get_option_no_throw(name) : nullptr;
    result.exitStatus = 64;
    result.text =
        o ? "pulseheat: " + name + ": given no value; accepted: " + o->get_type_name() +
                " (see pulseheat --help)\n"
          : "pulseheat: " + oneLine(what) + "; accepted: the options of pulseheat --help\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitStatus = 64;
    result.text =
        "pulseheat: " + oneLine(e.what()) + "; accepted: the options of pulseheat --help\n";
    return result;
  }
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    result.exitStatus = 64;
    result.text = (first.rfind("-", 0) == 0 ? "pulseheat: unknown option " + inQuotes(first)
                                            : "pulseheat: unexpected argument " + inQuotes(first)) +
                  "; accepted: the options of pulseheat --help\n";
    return result;
  }
  if (version) {
    result.exitStatus = 0;
    result.text = std::string("pulseheat ") + PULSEHEAT_VERSION +
                  "\nPulsed surface heating of a semi-infinite body.\n";
    return result;
  }
  if (listMaterials) {
    result.exitStatus = 0;
    result.text = materialTable();
    return result;
  }

  try {
    CaseInput cl;
    if (value("material").given())
      cl.material = Given<std::string>{value("material").text, "--material"};
    for (const NumberKey& n : numberKeys()) {
      const ValueOption& v = value(n.key);
      if (v.given())
        cl.*(n.field) = Given<double>{parseNumber(v.text, n.key, v.where()), v.where()};
    }
    if (value("points").given()) {
      cl.points =
          Given<long long>{parseCount(value("points").text, "points", "--points"), "--points"};
    }
    if (cl.powerDensity && cl.surfaceMax) {
      refuse("--surface-max", inQuotes(value("surface-max").text) + " with --power-density",
             "either --power-density or --surface-max, not both");
    }
    for (const std::string& t : thresholdTexts)
      cl.thresholds.push_back({parseThreshold(t, "--threshold"), "--threshold"});

    // --solve and the window set the flux themselves: the case's own pulse
    // and flux are not used and not checked against each other.
    const bool windowGiven = value("window-pulse").given() || value("window-power-density").given();
    CaseInput in = value("case").given() ? overlay(readCaseFile(value("case").text), cl) : cl;
    if (opt.solve) {
      if (windowGiven) {
        refuse("--solve", "with a process window",
               "either --solve or --window-pulse and --window-power-density");
      }
      if (cl.pulse.has_value() == cl.powerDensity.has_value()) {
        refuse("--solve",
               cl.pulse ? "with both --pulse and --power-density"
                        : "with neither --pulse nor --power-density",
               "exactly one of --pulse MS and --power-density W/CM2 on the command line; the other "
               "is found");
      }
      if (cl.surfaceMax) {
        refuse("--surface-max", inQuotes(value("surface-max").text) + " with --solve",
               "--surface-limit C to keep the surface below; --solve finds the surface peak");
      }
      const Given<double>& fixed = cl.pulse ? *cl.pulse : *cl.powerDensity;
      const ValueRange& r = valueRange(cl.pulse ? "pulse" : "power-density");
      if (!(fixed.value >= r.low && fixed.value <= r.high))
        refuse(fixed.where, value(cl.pulse ? "pulse" : "power-density").text, r.accepted);
      (cl.pulse ? opt.solvePulseMs : opt.solvePowerDensity) = fixed.value;
    } else if (windowGiven) {
      for (const char* flux : {"pulse", "power-density", "surface-max"}) {
        const ValueOption& v = value(flux);
        if (v.given()) {
          refuse(v.where(), inQuotes(v.text) + " with a process window",
                 "--window-pulse and --window-power-density in its place");
        }
      }
    }
    if (opt.solve || windowGiven) {
      in.pulse.reset();
      in.powerDensity.reset();
      in.surfaceMax.reset();
      // The material, the ambient temperature and the thresholds first; the
      // ladder has no surface maximum to be held below until the limit is
      // known (and a window does not use it).
      CaseInput bare = in;
      bare.firstLevel.reset();
      bare.levelStep.reset();
      bare.surfaceMax = Given<double>{10000, "--surface-limit"};
      opt.theCase = makeCase(bare);
    } else {
      opt.theCase = makeCase(in);
    }
    const Case& c = opt.theCase;

    if (value("lang").given()) {
      const std::string& l = value("lang").text;
      if (l != "en" && l != "ru") refuse("--lang", inQuotes(l), "en or ru");
      opt.language = l == "ru" ? kRussian : kEnglish;
    }
    auto file = [&](const char* name, std::optional<std::string>& into, bool dash) {
      const ValueOption& v = value(name);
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
      std::string ext =
          opt.plotFile->size() >= 4 ? opt.plotFile->substr(opt.plotFile->size() - 4) : "";
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char ch) { return std::tolower(ch); });
      if (ext != ".svg" && ext != ".png")
        refuse("--plot", inQuotes(*opt.plotFile), "a file name ending in .svg or .png");
    }
    if (const ValueOption& v = value("target-depth"); v.given()) {
      const double d = parseNumber(v.text, "depth", v.where());
      const ValueRange& r = valueRange("depth");
      if (!(d >= r.low && d <= r.high)) refuse(v.where(), v.text, r.accepted);
      opt.targetDepthMm = d;
    }
    if (const ValueOption& v = value("target-threshold"); v.given()) {
      std::string names;
      bool known = false;
      for (const Threshold& t : c.thresholds) {
        names += (names.empty() ? "" : ", ") + t.name;
        known = known || t.name == v.text;
      }
      if (!known) {
        refuse(v.where(), inQuotes(v.text),
               names.empty() ? "the name of a --threshold (this material has none of its own)"
                             : "one of the thresholds " + names);
      }
      opt.targetThreshold = v.text;
    }
    if (const ValueOption& v = value("surface-limit"); v.given()) {
      const double t = parseNumber(v.text, "surface-max", v.where());
      if (!(t > c.ambient && t <= 10000)) {
        refuse(v.where(), v.text,
               "a temperature in °C above the ambient " + std::to_string(std::lround(c.ambient)) +
                   " °C and at most 10000");
      }
      opt.surfaceLimit = t;
    }
    const ValueOption& wp = value("window-pulse");
    const ValueOption& wq = value("window-power-density");
    if (wp.given() != wq.given()) {
      const ValueOption& alone = wp.given() ? wp : wq;
      refuse(alone.where(), inQuotes(alone.text) + " alone",
             "--window-pulse and --window-power-density together");
    }
    if (wp.given()) {
      opt.windowPulse = parseWindow(wp, "pulse");
      opt.windowPowerDensity = parseWindow(wq, "power-density");
    }
    checkSolveAndWindow(opt, value("target-depth"), value("target-threshold"),
                        value("surface-limit"), value("json"), value("report"));
    if (opt.solve) {
      // The found case's surface peak stays below the limit: a ladder that
      // the table holds below the limit, it holds below the peak.
      in.surfaceMax =
          Given<double>{opt.surfaceLimit.value_or(c.melting.value_or(0)), "--surface-limit"};
      opt.theCase = makeCase(in);
      opt.theCase.surfaceMax.reset();
      opt.theCase.builtIn = false;
    } else if (opt.windowPulse) {
      opt.theCase.firstLevel = Case{}.firstLevel;
      opt.theCase.levelStep = Case{}.levelStep;
    }
  } catch (const CaseError& e) {
    result.exitStatus = e.status();
    result.text = std::string(e.what()) + "\n";
    return result;
  }

  if (printCase) {
    result.exitStatus = 0;
    result.text = caseFileText(opt.theCase);
    return result;
  }
  result.options = std::move(opt);
  return result;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  try {
    return parse(argc, argv);
  } catch (const std::exception& e) {
    CommandLine fault;
    fault.exitStatus = 70;
    fault.text = std::string("pulseheat: internal error: ") + e.what() + "\n";
    return fault;
  }
}

}  // namespace ph
