// The line layouts under arbitrary layouts and values. Four shapes of input,
// chosen by the first byte:
//   one field      "<", Iw | Fw.d | Ew.d | Gw.d, ">" (optionally after 1P) of
//                  any value: the record is exactly the field's w columns
//                  between the markers; asterisks fill all of it or none;
//                  an I, F or E field reads back as its value;
//   grammar        a layout built from the item grammar (texts, nX, Tc, /,
//                  1P, A, I, F, E, G, repeat groups, a final $) with values
//                  of the kinds its items take: the records have exactly the
//                  count and lengths that the items' columns give;
//   notation       arbitrary notation text: it parses or is refused with
//                  std::logic_error, and a parsed one formats without harm;
//   free form      arbitrary values without a layout: records of at most 80
//                  characters, each led by its blank.
// Anything else (a crash, an overflow, a sanitizer report) is a failure.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/layout_items.h"

namespace {

using ph::Layout;
using ph::LayoutItem;
using ph::Value;

[[noreturn]] void failure(const std::string& what, const std::string& notation) {
  std::fprintf(stderr, "layout fuzz: %s\n  layout: %s\n", what.c_str(), notation.c_str());
  std::abort();
}

float anyReal(FuzzedDataProvider& in) {
  const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A real that a field can show: usually an ordinary magnitude, sometimes any
// bit pattern (subnormals, the extremes, infinities, NaN).
float someReal(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return anyReal(in);
    case 1:
      return static_cast<float>(in.ConsumeIntegralInRange(-100000, 100000));
    default: {
      const float mantissa = in.ConsumeFloatingPointInRange(-10.0f, 10.0f);
      return mantissa * std::pow(10.0f, static_cast<float>(in.ConsumeIntegralInRange(-12, 12)));
    }
  }
}

Value someValue(FuzzedDataProvider& in, Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kReal:
      return Value(someReal(in));
    case Value::Kind::kInteger:
      return Value(in.ConsumeIntegral<std::int32_t>());
    default:
      return Value::text(in.ConsumeRandomLengthString(24));
  }
}

// --- one field ------------------------------------------------------------

bool onlyFieldCharacters(const std::string& s) {
  return s.find_first_not_of(" 0123456789.+-E*") == std::string::npos;
}

void oneField(FuzzedDataProvider& in) {
  const char letter = "IFEG"[in.ConsumeIntegralInRange(0, 3)];
  const int w = in.ConsumeIntegralInRange(1, 48);
  const int d = in.ConsumeIntegralInRange(0, 24);
  const bool scaled = in.ConsumeBool();
  std::string field(1, letter);
  field += std::to_string(w);
  if (letter != 'I') field += "." + std::to_string(d);
  const std::string notation = std::string(scaled ? "1P, " : "") + "\"<\", " + field + ", \">\"";
  const Layout layout(notation);

  const std::int32_t integer = in.ConsumeIntegral<std::int32_t>();
  const float real = someReal(in);
  const Value value = letter == 'I' ? Value(integer) : Value(real);
  const std::vector<std::string> records = ph::formatRecords(layout, {value});

  if (records.size() != 1) failure("one record expected", notation);
  const std::string& record = records[0];
  if (record.size() != static_cast<std::size_t>(w) + 2 || record.front() != '<' ||
      record.back() != '>') {
    failure("field of width " + std::to_string(w) + " came out as \"" + record + "\"", notation);
  }
  const std::string text = record.substr(1, static_cast<std::size_t>(w));
  if (!onlyFieldCharacters(text)) failure("unexpected characters: " + text, notation);
  const std::size_t stars = static_cast<std::size_t>(std::count(text.begin(), text.end(), '*'));
  if (stars != 0 && stars != text.size()) failure("partly asterisks: " + text, notation);
  if (stars != 0) return;
  if (text.find_first_not_of(' ') == std::string::npos) failure("blank field", notation);

  // Read back what a reader of the report would take the field to say.
  if (letter == 'I') {
    if (std::strtoll(text.c_str(), nullptr, 10) != integer) failure("I reads " + text, notation);
    return;
  }
  if (!std::isfinite(real)) return;  // how those look is not prescribed
  const double x = static_cast<double>(real);
  char* end = nullptr;
  const double shown = std::strtod(text.c_str(), &end);
  const bool parsed =
      end != text.c_str() && std::string(end).find_first_not_of(' ') == std::string::npos;
  if (letter == 'F') {
    if (!parsed) failure("F does not read as a number: " + text, notation);
    const double want = scaled ? x * 10 : x;
    // Rounded to d decimals, and never more than seven significant digits.
    const double slack = 0.5 * std::pow(10.0, -d) * (1 + 1e-9) + std::fabs(want) * 1e-6;
    if (std::fabs(shown - want) > slack) failure("F reads " + text, notation);
  } else if (letter == 'E') {
    const int digits = std::min(d + (scaled ? 1 : 0), 7);
    if (digits == 0 || text.find('E') == std::string::npos)
      return;  // no mantissa / 3-digit exponent
    if (!parsed) failure("E does not read as a number: " + text, notation);
    const double slack = std::fabs(x) * 5.0001 * std::pow(10.0, -digits) + 1e-300;
    if (std::fabs(shown - x) > slack) failure("E reads " + text, notation);
  }
}

// --- a layout from the grammar ---------------------------------------------

struct Generated {
  std::string notation;
  std::vector<LayoutItem> top;  // the same items, for the column model
};

class Generator {
 public:
  explicit Generator(FuzzedDataProvider& in) : in_(in) {}

  Generated layout() {
    Generated g;
    g.top = list(0, g.notation);
    if (in_.ConsumeBool() && in_.ConsumeBool()) {
      g.notation += sep() + "$";
      LayoutItem open;
      open.kind = LayoutItem::Kind::kOpen;
      g.top.push_back(open);
    }
    return g;
  }

 private:
  std::string sep() { return in_.ConsumeBool() ? ", " : ","; }
  char letter(char upper) {
    return in_.ConsumeBool() ? upper : static_cast<char>(upper - 'A' + 'a');
  }

  std::vector<LayoutItem> list(int depth, std::string& out) {
    std::vector<LayoutItem> items;
    const int n = in_.ConsumeIntegralInRange(1, depth == 0 ? 10 : 4);
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += sep();
      items.push_back(item(depth, out));
    }
    return items;
  }

  LayoutItem item(int depth, std::string& out) {
    using K = LayoutItem::Kind;
    LayoutItem it;
    const int choice = in_.ConsumeIntegralInRange(0, depth < 3 ? 10 : 9);
    switch (choice) {
      case 0: {
        it.kind = K::kText;
        const int len = in_.ConsumeIntegralInRange(0, 12);
        out += '"';
        for (int k = 0; k < len; ++k) {
          char c = static_cast<char>(in_.ConsumeIntegralInRange(32, 126));
          it.bytes += c;
          out += c;
          if (c == '"') out += '"';
        }
        out += '"';
        break;
      }
      case 1:
        it.kind = K::kSkip;
        it.count = in_.ConsumeIntegralInRange(1, 90);
        out += std::to_string(it.count) + letter('X');
        break;
      case 2:
        it.kind = K::kTab;
        it.count = in_.ConsumeIntegralInRange(1, 120);
        out += letter('T') + std::to_string(it.count);
        break;
      case 3:
        it.kind = K::kSlash;
        out += "/";
        break;
      case 4:
        it.kind = K::kScale;
        out += "1" + std::string(1, letter('P'));
        break;
      case 5:
        it.kind = K::kA;
        out += letter('A');
        break;
      case 6:
        it.kind = K::kI;
        it.width = in_.ConsumeIntegralInRange(1, 30);
        out += letter('I') + std::to_string(it.width);
        break;
      case 7:
      case 8:
      case 9: {
        it.kind = choice == 7 ? K::kF : choice == 8 ? K::kE : K::kG;
        it.width = in_.ConsumeIntegralInRange(1, 30);
        it.decimals = in_.ConsumeIntegralInRange(0, 12);
        out += letter("FEG"[choice - 7]) + std::to_string(it.width) + "." +
               std::to_string(it.decimals);
        break;
      }
      default: {
        it.kind = K::kGroup;
        it.count = in_.ConsumeIntegralInRange(1, 4);
        if (it.count > 1 || in_.ConsumeBool()) out += std::to_string(it.count);
        out += "(";
        it.group = list(depth + 1, out);
        out += ")";
        break;
      }
    }
    return it;
  }

  FuzzedDataProvider& in_;
};

// The columns of a statement, independent of how the fields are edited:
// each field takes exactly its width, a text its length, and the record ends
// after the last column written. Values are drawn as the items ask for them.
class ColumnModel {
 public:
  ColumnModel(FuzzedDataProvider& in, std::size_t valueCount) : in_(in), left_(valueCount) {}

  // False when the statement would be refused (values left and no edit item
  // to reuse).
  bool run(const std::vector<LayoutItem>& top) {
    walk(top, 0);
    std::size_t reversion = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (top[i].kind == LayoutItem::Kind::kGroup) reversion = i;
    }
    while (!stopped_ && left_ > 0) {
      if (!hasEdit(top, reversion)) {
        // One value no item takes, for the statement to refuse.
        values.push_back(someValue(in_, Value::Kind::kInteger));
        return false;
      }
      endRecord();
      walk(top, reversion);
    }
    endRecord();
    return true;
  }

  std::vector<Value> values;
  std::vector<std::size_t> lengths;

 private:
  static bool hasEdit(const std::vector<LayoutItem>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size(); ++i) {
      if (items[i].consumesValue()) return true;
      if (items[i].kind == LayoutItem::Kind::kGroup && hasEdit(items[i].group, 0)) return true;
    }
    return false;
  }

  void walk(const std::vector<LayoutItem>& items, std::size_t from) {
    using K = LayoutItem::Kind;
    for (std::size_t i = from; i < items.size() && !stopped_; ++i) {
      const LayoutItem& it = items[i];
      switch (it.kind) {
        case K::kText:
          put(it.bytes.size());
          break;
        case K::kSkip:
          pos_ += static_cast<std::size_t>(it.count);
          break;
        case K::kTab:
          pos_ = static_cast<std::size_t>(it.count - 1);
          break;
        case K::kSlash:
          endRecord();
          break;
        case K::kGroup:
          for (int r = 0; r < it.count && !stopped_; ++r) walk(it.group, 0);
          break;
        case K::kOpen:
        case K::kScale:
          break;
        default: {  // an edit item
          if (left_ == 0) {
            stopped_ = true;
            return;
          }
          --left_;
          const Value v = someValue(in_, it.kind == K::kA   ? Value::Kind::kText
                                         : it.kind == K::kI ? Value::Kind::kInteger
                                                            : Value::Kind::kReal);
          put(it.kind == K::kA ? v.bytes.size() : static_cast<std::size_t>(it.width));
          values.push_back(v);
          break;
        }
      }
    }
  }

  // A record ends after its last written character: writing nothing does
  // not lengthen it.
  void put(std::size_t n) {
    if (n > 0) length_ = std::max(length_, pos_ + n);
    pos_ += n;
  }
  void endRecord() {
    lengths.push_back(length_);
    length_ = 0;
    pos_ = 0;
  }

  FuzzedDataProvider& in_;
  std::size_t left_;
  bool stopped_ = false;
  std::size_t pos_ = 0;
  std::size_t length_ = 0;
};

void fromGrammar(FuzzedDataProvider& in) {
  const Generated g = Generator(in).layout();
  Layout layout = [&] {
    try {
      return Layout(g.notation);
    } catch (const std::logic_error& e) {
      failure(std::string("a layout of the grammar was refused: ") + e.what(), g.notation);
    }
  }();
  ColumnModel model(in, in.ConsumeIntegralInRange<std::size_t>(0, 40));
  const bool accepted = model.run(g.top);
  std::vector<std::string> records;
  try {
    records = ph::formatRecords(layout, model.values);
  } catch (const std::logic_error& e) {
    if (accepted) failure(std::string("refused: ") + e.what(), g.notation);
    return;
  }
  if (!accepted) failure("values left over were accepted", g.notation);
  if (records.size() != model.lengths.size()) {
    failure(std::to_string(records.size()) + " records, the columns give " +
                std::to_string(model.lengths.size()),
            g.notation);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].size() != model.lengths[i]) {
      failure("record " + std::to_string(i + 1) + " has " + std::to_string(records[i].size()) +
                  " columns, the items give " + std::to_string(model.lengths[i]) + ": \"" +
                  records[i] + "\"",
              g.notation);
    }
  }
}

// --- arbitrary notation ------------------------------------------------------

// An upper bound of the columns one pass of the items writes or skips, so
// that a parsed layout asking for millions of columns is not formatted.
double cost(const std::vector<LayoutItem>& items) {
  double sum = 0;
  for (const LayoutItem& it : items) {
    sum += 1 + static_cast<double>(it.bytes.size()) + it.count + it.width + it.decimals;
    if (it.kind == LayoutItem::Kind::kGroup) sum += it.count * cost(it.group);
  }
  return sum;
}

void fromNotation(FuzzedDataProvider& in) {
  const std::string notation = in.ConsumeRandomLengthString(200);
  std::vector<Value> values;
  const int n = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < n; ++i) {
    values.push_back(someValue(in, static_cast<Value::Kind>(in.ConsumeIntegralInRange(0, 2))));
  }
  try {
    const Layout layout(notation);
    if (cost(layout.items().top) * static_cast<double>(n + 1) > 2.0e5) return;
    ph::formatRecords(layout, values);
  } catch (const std::logic_error&) {
    // A malformed layout or a value of the wrong kind: refused, as it should be.
  }
}

// --- free form -------------------------------------------------------------

void freeForm(FuzzedDataProvider& in) {
  class Collect : public ph::RecordDestination {
   public:
    void putRecord(std::string_view record, bool) override { records.emplace_back(record); }
    std::vector<std::string> records;
  } dest;
  std::vector<Value> values;
  const int n = in.ConsumeIntegralInRange(0, 20);
  for (int i = 0; i < n; ++i) {
    values.push_back(someValue(in, static_cast<Value::Kind>(in.ConsumeIntegralInRange(0, 2))));
  }
  ph::writeFree(dest, values);
  if (dest.records.empty()) failure("free form wrote no record", "(free form)");
  for (const std::string& r : dest.records) {
    if (r.size() > 80) failure("free-form record of " + std::to_string(r.size()), "(free form)");
    if (n > 0 && (r.empty() || r[0] != ' '))
      failure("free-form record without its blank", "(free form)");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      oneField(in);
      break;
    case 1:
      fromGrammar(in);
      break;
    case 2:
      fromNotation(in);
      break;
    default:
      freeForm(in);
      break;
  }
  return 0;
}
