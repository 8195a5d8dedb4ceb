/*
 * Turns the keyword arguments of a Python call into command-line words, lets parseCommandLine read
 * them, and turns a refusal back into a Python exception. commandOf looks each keyword up in a
 * constant table, has the converter for its kind write the value as text, and parses the words
 * once all are gathered. A value of the wrong Python type is refused during conversion with a
 * TypeError, while the content of the text is left to the parser. The parser's message goes
 * through raise, where keywordText rewrites option names into the names a Python caller knows.
 */
#include "keywords.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace ph::python {
namespace {

enum class Kind {
  Text,        // a str as it is
  Number,      // an int or a float
  Count,       // a whole number
  Thresholds,  // "NAME=°C", a list of them, or a dict NAME -> °C
  Path,        // a str or an os.PathLike
  Grid,        // "MIN:MAX:N" or (MIN, MAX, N)
  Numbers,     // "A,B,..." or a sequence (a numpy array too) of numbers
};

// One bit for each call, so that a table row can name several calls in one mask; a new bit must
// also go into kEvery and bitOf.
constexpr unsigned kRun = 1, kField = 2, kSolve = 4, kWindow = 8;
constexpr unsigned kEvery = kRun | kField | kSolve | kWindow;

struct Keyword {
  const char* name;  // the option's long name with '_' for '-'
  Kind kind;
  unsigned calls;
};

// In the order --help lists the options, which is the order the accepted
// keywords are named in.
constexpr Keyword kKeywords[] = {
    {"case", Kind::Path, kEvery},
    {"material", Kind::Text, kEvery},
    {"density", Kind::Number, kEvery},
    {"heat_capacity", Kind::Number, kEvery},
    {"conductivity", Kind::Number, kEvery},
    {"boiling", Kind::Number, kEvery},
    {"pulse", Kind::Number, kEvery},
    {"power_density", Kind::Number, kEvery},
    {"surface_max", Kind::Number, kEvery},
    {"pulses", Kind::Count, kEvery},
    {"period", Kind::Number, kEvery},
    {"thickness", Kind::Number, kEvery},
    {"spot", Kind::Text, kEvery},
    {"power", Kind::Number, kEvery},
    {"absorptivity", Kind::Number, kEvery},
    {"speed", Kind::Number, kEvery},
    {"offset", Kind::Number, kEvery},
    {"ambient", Kind::Number, kEvery},
    {"first_level", Kind::Number, kEvery},
    {"level_step", Kind::Number, kEvery},
    {"depth", Kind::Number, kEvery},
    {"points", Kind::Count, kEvery},
    {"error", Kind::Number, kEvery},
    {"threshold", Kind::Thresholds, kEvery},
    {"properties", Kind::Text, kEvery},
    {"latent_heat", Kind::Number, kEvery},
    {"solidus", Kind::Number, kEvery},
    {"liquidus", Kind::Number, kEvery},
    {"convection", Kind::Number, kEvery},
    {"emissivity", Kind::Number, kEvery},
    {"solver", Kind::Text, kEvery},
    {"lang", Kind::Text, kRun | kSolve},
    {"depths", Kind::Numbers, kRun | kSolve},
    {"target_depth", Kind::Number, kSolve},
    {"surface_limit", Kind::Number, kSolve | kWindow},
    {"window_pulse", Kind::Grid, kWindow},
    {"window_power_density", Kind::Grid, kWindow},
    {"target_threshold", Kind::Text, kRun | kSolve | kWindow},
    {"min_time_above", Kind::Number, kRun | kSolve | kWindow},
};

unsigned bitOf(Call call) {
  switch (call) {
    case Call::Run:
      return kRun;
    case Call::Field:
      return kField;
    case Call::Solve:
      return kSolve;
    case Call::Window:
      return kWindow;
  }
  // A value outside the enumerators gets no bit, so it matches no row of the table.
  return 0;
}

const char* functionName(Call call) {
  switch (call) {
    case Call::Run:
      return "run()";
    case Call::Field:
      return "temperature()";
    case Call::Solve:
      return "solve()";
    case Call::Window:
      return "window()";
  }
  return "";
}

std::string acceptedKeywords(Call call) {
  std::string s;
  for (const Keyword& k : kKeywords) {
    if (k.calls & bitOf(call)) s += (s.empty() ? "" : ", ") + std::string(k.name);
  }
  return s;
}

// A value's repr for a message, cut short: the message stays one line.
std::string shortRepr(py::handle value) {
  std::string s = py::repr(value);
  std::replace(s.begin(), s.end(), '\n', ' ');
  // Text over 60 bytes keeps its first 57 and gains three dots, which makes 60 again.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

// Being noreturn lets numberWord end in a call of this without a return value.
[[noreturn]] void wrongType(const std::string& keyword, py::handle value, const char* accepted) {
  throw py::type_error(keyword + ": given " + shortRepr(value) + " (" +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))) +
                       "); accepted: " + accepted);
}

// Besides int this takes whatever has __index__, such as numpy's integers. A bool passes too,
// being a subclass of int, so numberWord has to refuse it beforehand.
bool isWhole(py::handle v) {
  return PyLong_Check(v.ptr()) || (!PyFloat_Check(v.ptr()) && PyIndex_Check(v.ptr()));
}

// An int as its digits; a float, or anything with __float__ (numpy's
// scalars and 0-d arrays), as Python's repr of the float, the shortest text
// that reads back to it.
std::string numberWord(const std::string& keyword, py::handle v) {
  if (PyBool_Check(v.ptr()) || PyUnicode_Check(v.ptr()) || PyBytes_Check(v.ptr())) {
    wrongType(keyword, v, "a number");
  }
  // Tested before the float branch so that a large int keeps all its digits: 2**53 + 1 would be
  // rounded on its way through a double. PyNumber_Index returns a new reference, hence the steal.
  if (isWhole(v)) return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(v.ptr())));
  // A narrower float is widened first, so numpy's float32 of 0.1 is written as
  // 0.10000000149011612, not 0.1.
  if (PyFloat_Check(v.ptr()) || py::hasattr(v, "__float__")) return py::repr(py::float_(py::reinterpret_borrow<py::object>(v)));
  wrongType(keyword, v, "a number");
}

std::string textWord(const std::string& keyword, py::handle v) {
  if (!PyUnicode_Check(v.ptr())) wrongType(keyword, v, "a str");
  return v.cast<std::string>();
}

// A str goes on unchanged for the parser to judge. The tuple (0.001, 0.1, 20) becomes
// "0.001:0.1:20", and a list of three is taken the same way.
std::string gridWord(const std::string& keyword, py::handle v) {
  const char* accepted = "(MIN, MAX, N) or \"MIN:MAX:N\"";
  if (PyUnicode_Check(v.ptr())) return v.cast<std::string>();
  if (!PyTuple_Check(v.ptr()) && !PyList_Check(v.ptr())) wrongType(keyword, v, accepted);
  const py::sequence items = py::reinterpret_borrow<py::sequence>(v);
  if (items.size() != 3) wrongType(keyword, v, accepted);
  return numberWord(keyword, items[0]) + ":" + numberWord(keyword, items[1]) + ":" +
         numberWord(keyword, items[2]);
}

std::string numbersWord(const std::string& keyword, py::handle v) {
  if (PyUnicode_Check(v.ptr())) return v.cast<std::string>();
  // bytes would pass as a sequence of small ints, so it is refused by name. A dict fails
  // PySequence_Check.
  if (PyBytes_Check(v.ptr()) || !PySequence_Check(v.ptr())) {
    wrongType(keyword, v, "\"A,B,...\" or a sequence of numbers");
  }
  std::string s;
  for (const py::handle item : py::reinterpret_borrow<py::sequence>(v)) {
    // [0, 1.5, 2] becomes "0,1.5,2"; an empty sequence gives an empty text, which still reaches
    // the parser as the option's value.
    s += (s.empty() ? "" : ",") + numberWord(keyword, item);
  }
  return s;
}

// Returns one word per threshold, since commandOf repeats the option for each: {"melt": 1085}
// gives "melt=1085". An empty list or dict gives no words, as if the keyword had been left out.
std::vector<std::string> thresholdWords(const std::string& keyword, py::handle v) {
  const char* accepted = "\"NAME=°C\", a list of them, or a dict of NAME: °C";
  std::vector<std::string> words;
  if (PyUnicode_Check(v.ptr())) {
    words.push_back(v.cast<std::string>());
  } else if (PyDict_Check(v.ptr())) {
    for (const auto& [name, celsius] : py::reinterpret_borrow<py::dict>(v)) {
      if (!PyUnicode_Check(name.ptr())) wrongType(keyword, name, accepted);
      words.push_back(name.cast<std::string>() + "=" + numberWord(keyword, celsius));
    }
  } else if (PyList_Check(v.ptr()) || PyTuple_Check(v.ptr())) {
    for (const py::handle item : py::reinterpret_borrow<py::sequence>(v)) {
      if (!PyUnicode_Check(item.ptr())) wrongType(keyword, item, accepted);
      words.push_back(item.cast<std::string>());
    }
  } else {
    wrongType(keyword, v, accepted);
  }
  return words;
}

std::string pathWord(const std::string& keyword, py::handle v) {
  if (!PyUnicode_Check(v.ptr()) && !py::hasattr(v, "__fspath__")) {
    wrongType(keyword, v, "a file name (str or os.PathLike)");
  }
  const py::object path = py::module_::import("os").attr("fspath")(v);
  // os.fspath may also return bytes, which passes the first test through __fspath__ and has to be
  // caught here.
  if (!PyUnicode_Check(path.ptr())) wrongType(keyword, v, "a file name (str or os.PathLike)");
  return path.cast<std::string>();
}

std::string optionName(std::string keyword) {
  std::replace(keyword.begin(), keyword.end(), '_', '-');
  return "--" + keyword;
}

bool optionChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
}

}  // namespace

CommandLine commandOf(Call call, const py::dict& keywords) {
  std::vector<std::string> words{"pulseheat"};
  // A window call adds no word of its own: its mode follows from the window options and is checked
  // after parsing.
  if (call == Call::Solve) words.emplace_back("--solve");
  if (call == Call::Run || call == Call::Field) words.emplace_back("--batch");
  std::vector<const Keyword*> seen;
  for (const auto& [key, value] : keywords) {
    if (!PyUnicode_Check(key.ptr())) {
      throw py::type_error(std::string(functionName(call)) + ": a keyword is " + shortRepr(key) +
                           "; accepted: " + acceptedKeywords(call));
    }
    std::string name = key.cast<std::string>();
    std::replace(name.begin(), name.end(), '-', '_');  // a case file's keys, as tomllib reads them
    const Keyword* k = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                    [&](const Keyword& w) { return name == w.name; });
    // A keyword that exists but belongs to another call is refused like an unknown one, for
    // example lang given to temperature().
    if (k == std::end(kKeywords) || !(k->calls & bitOf(call))) {
      throw py::type_error(std::string(functionName(call)) +
                           " got an unexpected keyword argument '" + key.cast<std::string>() +
                           "'; accepted: " + acceptedKeywords(call));
    }
    // Python sees "heat-capacity" and "heat_capacity" as two different dict keys, but both lead to
    // the same table row, so comparing row addresses finds the repeat.
    if (std::find(seen.begin(), seen.end(), k) != seen.end()) {
      throw py::type_error(std::string(functionName(call)) + ": " + name +
                           " given twice, with '_' and with '-'");
    }
    // Recorded before the test for None, so a None still counts as one of the two spellings.
    seen.push_back(k);
    // None means not given: no word is added and the parser sees nothing of the keyword.
    if (value.is_none()) continue;
    const std::string option = optionName(name);
    switch (k->kind) {
      case Kind::Text:
        // Option and value share one word, joined by '=', which keeps a value such as -5 attached
        // to its option.
        words.push_back(option + "=" + textWord(name, value));
        break;
      // Both kinds are written alike, so a count of 2.5 goes to the parser as "2.5".
      case Kind::Number:
      case Kind::Count:
        words.push_back(option + "=" + numberWord(name, value));
        break;
      case Kind::Thresholds:
        for (const std::string& t : thresholdWords(name, value)) words.push_back(option + "=" + t);
        break;
      case Kind::Path:
        words.push_back(option + "=" + pathWord(name, value));
        break;
      case Kind::Grid:
        words.push_back(option + "=" + gridWord(name, value));
        break;
      case Kind::Numbers:
        words.push_back(option + "=" + numbersWord(name, value));
        break;
    }
  }
  // The pointers refer into the strings of words, so they are gathered after the last word is
  // added; a later push_back could move the strings and leave them dangling.
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  CommandLine command = parseCommandLine(static_cast<int>(argv.size()), argv.data());
  // raise throws on every path, so a command in this mode is not returned to the caller.
  if (const auto* end = std::get_if<PrintAndExit>(&command.mode)) {
    raise(exitCode(end->status), end->text);
  }
  if (call == Call::Window && !std::holds_alternative<WindowMode>(command.mode)) {
    throw py::type_error(
        "window() needs window_pulse and window_power_density, each (MIN, MAX, N)");
  }
  return command;
}

// Drops the program's prefix and trailing blanks, then copies the message while replacing each
// option: "pulseheat: --level-step: bad" becomes "level_step: bad".
std::string keywordText(const std::string& message) {
  std::string_view in = message;
  constexpr std::string_view program = "pulseheat: ";
  if (in.substr(0, program.size()) == program) in.remove_prefix(program.size());
  while (!in.empty() && (in.back() == '\n' || in.back() == ' ')) in.remove_suffix(1);
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char ch = in[i];
    // Text between double quotes is copied as it stands, so a quoted value that looks like an
    // option is not renamed.
    if (ch == '"') quoted = !quoted;
    // An option starts at two dashes followed by a small letter, and not right after another
    // option character, so the dashes inside "a--b" stay. The length test comes first because it
    // guards the two reads ahead.
    const bool option = !quoted && ch == '-' && i + 2 < in.size() && in[i + 1] == '-' &&
                        in[i + 2] >= 'a' && in[i + 2] <= 'z' &&
                        (i == 0 || !optionChar(in[i - 1]));
    if (!option) {
      out += ch;
      continue;
    }
    std::size_t end = i + 2;
    while (end < in.size() && optionChar(in[end])) ++end;
    std::string name(in.substr(i + 2, end - i - 2));
    // These three options have a function as their Python counterpart; other names get underscores
    // for dashes.
    if (name == "solve") {
      out += "solve()";
    } else if (name == "help") {
      // "see pulseheat --help": the module's own help
      constexpr std::string_view before = "pulseheat ";
      // The program name already copied is taken back, so "see pulseheat --help" ends as "see
      // help(pulseheat)" without naming it twice.
      if (out.size() >= before.size() && out.compare(out.size() - before.size(), before.size(), before) == 0) {
        out.erase(out.size() - before.size());
      }
      out += "help(pulseheat)";
    } else if (name == "list-materials") {
      out += "materials()";
    } else {
      std::replace(name.begin(), name.end(), '-', '_');
      out += name;
    }
    // Stops on the option's last character, because the loop's own increment then moves on to the
    // one after it.
    i = end - 1;
  }
  return out;
}

// Chooses the exception by exit status: ValueError for usage, OSError for a file, RuntimeError for
// the rest. Status kEnd is no refusal, so passing it is treated as a programming error.
void raise(int status, const std::string& message) {
  if (status == exitCode(ExitStatus::kEnd)) throw std::logic_error("a refusal with status 0");
  const std::string text = keywordText(message);
  if (status == exitCode(ExitStatus::kUsage)) throw py::value_error(text);
  if (status == exitCode(ExitStatus::kFile)) {
    // The Python error has to be set first, because error_already_set picks up the pending error
    // when it is constructed.
    PyErr_SetString(PyExc_OSError, text.c_str());
    throw py::error_already_set();
  }
  throw std::runtime_error(text);
}

}  // namespace ph::python
