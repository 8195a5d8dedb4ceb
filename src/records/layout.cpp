// writeRecords and writeFree: a statement's values edited into records.
#include "records/layout.h"

#include <stdexcept>

#include "records/field_edit.h"
#include "records/layout_items.h"

namespace ph {
namespace {

// Only feeds the wrong-kind message in Statement::edit; the "?" is left for a value outside the
// three enumerators.
const char* kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kReal:
      return "a real";
    case Value::Kind::kInteger:
      return "an integer";
    case Value::Kind::kText:
      return "a text";
  }
  return "?";
}

// The record and field buffers of a statement. Each thread keeps one pair
// whose room outlives the statement, so that formatting allocates nothing
// once the longest record has been seen; a statement begun while another is
// still handing over its records (a destination that formats) gets a pair
// of its own.
struct Buffers {
  std::string record;
  std::string field;
  bool inUse = false;
};

class Scratch {
 public:
  // The first Scratch on a thread claims the shared pair; one built while that pair is in use
  // falls back to its own_. The flag must be read before it is set here.
  Scratch() : buffers_(shared().inUse ? own_ : shared()) { buffers_.inUse = true; }
  ~Scratch() {
    // clear() empties the text but keeps the room, which is what spares the next statement an
    // allocation.
    buffers_.record.clear();
    buffers_.inUse = false;
  }
  // buffers_ may refer to this object's own_, so a copy would point into another object.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  Buffers* operator->() { return &buffers_; }

 private:
  static Buffers& shared() {
    thread_local Buffers buffers;
    return buffers;
  }
  Buffers own_;
  Buffers& buffers_;
};

// One statement in progress: the record under construction, its position
// (0-based: column position + 1), the scale factor and the values left.
class Statement {
 public:
  // Keeps references and a view only, so the destination, the items and the values must outlive
  // the statement.
  Statement(RecordDestination& dest, const Layout::Items& items, std::span<const Value> values)
      : dest_(dest), items_(items), values_(values) {}

  // Walks the whole layout once, then reuses its tail from items_.reversion, one new record each
  // time, until no value is left. With "I2, 2(I3)" and five values, the first record takes three
  // and the second the other two. A walk does not stop at the last value: texts after it are still
  // written until an edit item finds nothing to take.
  void run() {
    walk(items_.top, 0);
    while (!stopped_ && next_ < values_.size()) {
      // Without an edit item in the reused tail next_ would never advance and this loop would not
      // end.
      if (!items_.reversionHasEdit) {
        throw std::logic_error("values left over for a layout without edit items to reuse: " +
                               items_.notation);
      }
      endRecord(false);
      walk(items_.top, items_.reversion);
    }
    // The flag comes from the layout, not from the walk, so it holds even when the values ran out
    // before $ was reached.
    endRecord(items_.endsOpen);
  }

 private:
  using K = LayoutItem::Kind;

  void walk(const std::vector<LayoutItem>& items, std::size_t from) {
    for (std::size_t i = from; i < items.size() && !stopped_; ++i) {
      const LayoutItem& item = items[i];
      if (item.consumesValue()) {
        // Out of values: stopped_ also ends the enclosing groups and every walk that called this
        // one.
        if (next_ == values_.size()) {
          stopped_ = true;
          return;
        }
        edit(item, values_[next_++]);
        continue;
      }
      switch (item.kind) {
        case K::kText:
          put(item.bytes);
          break;
        case K::kSkip:
          // Only the position moves; put() fills the gap with blanks later, so a skip at the end
          // of a record adds no characters.
          pos_ += item.count;
          break;
        case K::kTab:
          // Columns count from 1 and pos_ from 0: T64 gives 63. A tab may go back, and put() then
          // overwrites.
          pos_ = item.count - 1;
          break;
        case K::kSlash:
          endRecord(false);
          break;
        // Nothing to do here, since run() passes on items_.endsOpen.
        case K::kOpen:
          break;
        case K::kScale:
          // Never reset, so it also holds in later records and when the layout is reused.
          scale_ = 1;
          break;
        case K::kGroup:
          for (int r = 0; r < item.count && !stopped_; ++r) walk(item.group, 0);
          break;
        default:
          break;
      }
    }
  }

  // The field of an edit item, or the text of an A item, put at the position.
  void edit(const LayoutItem& item, const Value& value) {
    const Value::Kind want = item.kind == K::kA   ? Value::Kind::kText
                             : item.kind == K::kI ? Value::Kind::kInteger
                                                  : Value::Kind::kReal;
    if (value.kind != want) {
      throw std::logic_error(std::string("layout item ") + itemName(item) + " given " +
                             kindName(value.kind) + " value: " + items_.notation);
    }
    std::string& field = scratch_->field;
    // The append functions add to what is there, and the field of the previous item would be
    // written again.
    field.clear();
    switch (item.kind) {
      case K::kA:
        // A text goes in at its full length, as an A item has no width.
        return put(value.bytes);
      case K::kI:
        edit::appendI(field, value.integer, item.width);
        break;
      case K::kF:
        edit::appendF(field, edit::decimalOf(value.real), item.width, item.decimals, scale_);
        break;
      case K::kE:
        edit::appendE(field, edit::decimalOf(value.real), item.width, item.decimals, scale_);
        break;
      // Only G is left, because walk() passes nothing but value-consuming items.
      default:
        edit::appendG(field, edit::decimalOf(value.real), item.width, item.decimals, scale_);
        break;
    }
    put(field);
  }

  static std::string itemName(const LayoutItem& item) {
    switch (item.kind) {
      case K::kA:
        return "A";
      case K::kI:
        return "I" + std::to_string(item.width);
      default: {
        const char letter = item.kind == K::kF ? 'F' : item.kind == K::kE ? 'E' : 'G';
        return letter + std::to_string(item.width) + "." + std::to_string(item.decimals);
      }
    }
  }

  // Pads with blanks up to the position, then appends or overwrites. Overwriting may run past the
  // end: "XYZ" at position 4 of "abcdef" replaces two characters and gives "abcdXYZ".
  void put(std::string_view bytes) {
    if (bytes.empty()) return;  // writes no character, so the record keeps its end
    std::string& record = scratch_->record;
    if (record.size() < pos_) record.resize(pos_, ' ');
    if (record.size() == pos_) {
      record.append(bytes);
    } else {
      record.replace(pos_, std::min(bytes.size(), record.size() - pos_), bytes);
    }
    pos_ += bytes.size();
  }

  void endRecord(bool leaveOpen) {
    // The destination gets a view of a buffer that is cleared on the next line, so it must copy
    // what it wants to keep.
    dest_.putRecord(scratch_->record, leaveOpen);
    scratch_->record.clear();
    pos_ = 0;
  }

  RecordDestination& dest_;
  const Layout::Items& items_;
  std::span<const Value> values_;
  std::size_t next_ = 0;
  bool stopped_ = false;
  int scale_ = 0;
  Scratch scratch_;
  std::size_t pos_ = 0;
};

class Collector : public RecordDestination {
 public:
  void putRecord(std::string_view record, bool) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

constexpr std::size_t kFreeWidth = 79;  // characters after the leading blank

}  // namespace

// If an item and its value disagree, the records finished before that point have already reached
// the destination.
void writeRecords(RecordDestination& dest, const Layout& layout, std::span<const Value> values) {
  Statement(dest, layout.items(), values).run();
}

void writeFree(RecordDestination& dest, std::span<const Value> values) {
  if (values.empty()) {
    dest.putRecord("", false);
    return;
  }
  Scratch scratch;
  std::string& record = scratch->record;
  std::string& field = scratch->field;
  // The leading blank is the control character when the destination is a ConsoleStream.
  record = " ";
  bool afterNumber = false;  // the previous value in this record was a number
  const auto newRecord = [&] {
    dest.putRecord(record, false);
    record = " ";
    afterNumber = false;
  };
  for (const Value& value : values) {
    if (value.kind == Value::Kind::kText) {
      std::string_view rest = value.bytes;
      for (;;) {
        // The record never exceeds 80 characters, so this cannot wrap. A text of 100 characters in
        // a fresh record splits into 79 and 21; one of exactly 79 stays whole and starts no
        // further record.
        const std::size_t room = kFreeWidth + 1 - record.size();
        record.append(rest.substr(0, room));
        if (rest.size() <= room) break;
        rest.remove_prefix(room);
        newRecord();
      }
      afterNumber = false;
      continue;
    }
    field.clear();
    if (value.kind == Value::Kind::kInteger) {
      // Eleven columns hold every 32-bit integer, the longest being -2147483648.
      edit::appendI(field, value.integer, 11);
    } else {
      edit::appendFreeReal(field, value.real);
    }
    // Five reals fill a record exactly, 15 + 4 * 16 = 79, and a sixth moves on. newRecord() clears
    // afterNumber, so this test must come before the separating blank is added.
    if (record.size() - 1 + (afterNumber ? 1 : 0) + field.size() > kFreeWidth) newRecord();
    if (afterNumber) record += ' ';
    record += field;
    afterNumber = true;
  }
  dest.putRecord(record, false);
}

std::vector<std::string> formatRecords(const Layout& layout, std::span<const Value> values) {
  Collector c;
  writeRecords(c, layout, values);
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(c.records);
}

std::vector<std::string> formatRecords(const Layout& layout, std::initializer_list<Value> values) {
  return formatRecords(layout, std::span<const Value>(values.begin(), values.size()));
}

}  // namespace ph
