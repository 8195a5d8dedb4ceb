// Line layouts: every formatted line the program writes to the console or to
// data.out is a layout applied to a value list (or a free-form record).
//
// A layout is written in the program's layout notation, e.g.
//   Layout("2X, \"coordinate of the last calculated point    z   =\", G11.2, T64, \"mm\"")
// Texts in the notation are UTF-8 in the source and become CP866 bytes when
// the layout is parsed. A malformed layout throws std::logic_error (a
// programming error, caught by the layout tests), never prints.
//
// The notation (blanks outside quotes are ignored, letters in either case):
//   "text"   a text; "" inside it stands for one quote; control bytes stay
//   nX       n >= 1 columns to the right        Tc   to column c >= 1
//   /        end of record                      $    last item only: line stays open
//   1P       scale factor 1 to the statement's end
//   A  Iw  Fw.d  Ew.d  Gw.d                     the edit items (w >= 1, d >= 0)
//   r( ... ) a repeat group, r >= 1 (a bare ( ... ) counts once)
// Items are separated by commas. A value of the wrong kind for its edit item
// (a real for I, an integer for F, ...) is a programming error as well: the
// statement throws std::logic_error, and so do values left over for a layout
// whose items to reuse take none.
// 1P scales F and E fields; a G field in its exponent form is written as E
// with the scale factor in effect, in its fixed form without it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ph {

// One value of a statement: a single-precision real, a 32-bit integer or a
// fixed-length text (CP866 bytes, its full length counts).
struct Value {
  enum class Kind { kReal, kInteger, kText };
  Value(float r) : kind(Kind::kReal), real(r) {}
  Value(std::int32_t i) : kind(Kind::kInteger), integer(i) {}
  static Value text(std::string bytes) {
    Value v(0);
    v.kind = Kind::kText;
    v.bytes = std::move(bytes);
    return v;
  }
  Kind kind;
  float real = 0;
  std::int32_t integer = 0;
  std::string bytes;
};

class Layout {
 public:
  explicit Layout(std::string_view notation);
  ~Layout();
  Layout(const Layout&);
  Layout& operator=(const Layout&);
  Layout(Layout&&) noexcept;
  Layout& operator=(Layout&&) noexcept;

  // True when the layout's last item is $ (the console line stays open).
  bool endsOpen() const;

  struct Items;  // the parsed item tree; see layout_items.h
  const Items& items() const { return *items_; }

 private:
  // Immutable once parsed and shared between copies, so a copy is cheap and a
  // moved-from Layout stays a valid copy of the same layout.
  std::shared_ptr<const Items> items_;
};

// Receives the finished records of a statement, one by one. leaveOpen is
// true only for the last record of a statement whose layout ended with $.
class RecordDestination {
 public:
  virtual ~RecordDestination() = default;
  virtual void putRecord(std::string_view record, bool leaveOpen) = 0;
};

// Builds the records of one statement and hands each to the destination.
void writeRecords(RecordDestination& dest, const Layout& layout, std::span<const Value> values);
inline void writeRecords(RecordDestination& dest, const Layout& layout,
                         std::initializer_list<Value> values) {
  writeRecords(dest, layout, std::span<const Value>(values.begin(), values.size()));
}
inline void writeRecords(RecordDestination& dest, const Layout& layout) {
  writeRecords(dest, layout, std::span<const Value>());
}

// A free-form record (no layout): the values in order, numbers in their
// 11- and 15-column fields, at most 79 characters after the leading blank.
// The blank between two numbers belongs to the second one: it counts when
// the number is checked for fit, and a number moved to a new record stands
// right after that record's leading blank. No values: one empty record "".
void writeFree(RecordDestination& dest, std::span<const Value> values);
inline void writeFree(RecordDestination& dest, std::initializer_list<Value> values) {
  writeFree(dest, std::span<const Value>(values.begin(), values.size()));
}

// The records a statement produces, for tests and benchmarks.
std::vector<std::string> formatRecords(const Layout& layout, std::span<const Value> values);
std::vector<std::string> formatRecords(const Layout& layout, std::initializer_list<Value> values);

}  // namespace ph
