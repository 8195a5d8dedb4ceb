// Parsing the layout notation into the item tree.
#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "records/cp866.h"
#include "records/layout.h"
#include "records/layout_items.h"

namespace ph {
namespace {

// Checked after each digit in number(), so the running value stays at or below 327679 and cannot
// overflow.
constexpr int kMaxNumber = 32767;

// A recursive descent over one cursor, pos_: parseList() calls parseItem(), which calls group()
// for a parenthesis, which calls parseList() again. Every error throws, so no partly built tree
// gets out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<LayoutItem> parseAll() {
    std::vector<LayoutItem> items = parseList();
    skipBlanks();
    // parseList() stops at whatever is not a comma. Here that is a stray ')' or an item lacking
    // its comma: "I2 I3" fails at character 4.
    if (pos_ < text_.size()) {
      fail(text_[pos_] == ')' ? "')' without its '('" : "',' expected between items");
    }
    return items;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    // The position counts bytes from 1, so a Cyrillic letter in an earlier text counts as two.
    throw std::logic_error("malformed layout at character " + std::to_string(pos_ + 1) + ": " +
                           why + ": " + std::string(text_));
  }

  void skipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // The next character that is not a blank, upper-cased; 0 at the end.
  char peek() {
    // Moves pos_ itself, so after peek() the cursor stands on the returned character; callers rely
    // on this when they step over it or read text_[pos_].
    skipBlanks();
    if (pos_ >= text_.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
  }
  bool peekDigit() {
    const char c = peek();
    return c >= '0' && c <= '9';
  }
  // An unsigned number; blanks between its digits are ignored like elsewhere.
  int number(const char* what) {
    if (!peekDigit()) fail(std::string(what) + " expected");
    long value = 0;
    while (peekDigit()) {
      value = value * 10 + (text_[pos_++] - '0');
      if (value > kMaxNumber) fail(std::string(what) + " too large");
    }
    return static_cast<int>(value);
  }
  int positive(const char* what) {
    const int n = number(what);
    if (n < 1) fail(std::string(what) + " must be at least 1");
    return n;
  }

  // Reads items up to the first thing that is not a comma and leaves the cursor there for the
  // caller to judge. An empty list, a doubled comma and a trailing comma are all rejected.
  std::vector<LayoutItem> parseList() {
    std::vector<LayoutItem> items;
    for (;;) {
      const char c = peek();
      if (c == 0 || c == ')' || c == ',') fail("item expected");
      items.push_back(parseItem());
      if (peek() != ',') return items;
      ++pos_;
    }
  }

  LayoutItem parseItem() {
    using K = LayoutItem::Kind;
    LayoutItem item;
    const char c = peek();
    if (c == '"') {
      // The kind stays at its default, kText. After the conversion one byte is one column, which
      // the positions in a record depend on.
      item.bytes = toCp866(quoted());
      return item;
    }
    if (c >= '0' && c <= '9') {
      const int n = number("count");
      switch (peek()) {
        case 'X':
          ++pos_;
          if (n < 1) fail("nX needs n >= 1");
          item.kind = K::kSkip;
          item.count = n;
          return item;
        case 'P':
          ++pos_;
          if (n != 1) fail("only the scale factor 1P is known");
          item.kind = K::kScale;
          return item;
        case '(':
          // The '(' is not consumed, because group() steps over it.
          if (n < 1) fail("a repeat count must be at least 1");
          return group(n);
        default:
          // A count directly before an edit item ends here too: "2I5" is refused, "2(I5)" is the
          // accepted form.
          fail("X, P or ( expected after a number");
      }
    }
    // Steps over the letter so that its numbers can be read; the two cases that step back need the
    // cursor on the character itself, for group() or for the message.
    ++pos_;
    switch (c) {
      case '(':
        --pos_;
        return group(1);
      case '/':
        item.kind = K::kSlash;
        return item;
      case '$':
        item.kind = K::kOpen;
        return item;
      case 'T':
        item.kind = K::kTab;
        // At least 1, so that count - 1 cannot go below zero when the statement sets its unsigned
        // position.
        item.count = positive("column");
        return item;
      case 'A':
        item.kind = K::kA;
        return item;
      case 'I':
        item.kind = K::kI;
        item.width = positive("width");
        return item;
      case 'F':
      case 'E':
      case 'G':
        item.kind = c == 'F' ? K::kF : c == 'E' ? K::kE : K::kG;
        item.width = positive("width");
        if (peek() != '.') fail("'.' and the decimals expected");
        ++pos_;
        // Zero is allowed, and nothing compares the decimals with the width: a field that is too
        // narrow prints as asterisks.
        item.decimals = number("decimals");
        return item;
      default:
        --pos_;
        fail("unknown item");
    }
  }

  LayoutItem group(int count) {
    // Expects the cursor on the '('.
    ++pos_;  // the '('
    LayoutItem item;
    item.kind = LayoutItem::Kind::kGroup;
    item.count = count;
    if (peek() == ')') fail("empty repeat group");
    item.group = parseList();
    if (peek() != ')') fail(pos_ < text_.size() ? "',' or ')' expected" : "')' missing");
    ++pos_;
    return item;
  }

  // A text in quotes, "" standing for one quote; returns its UTF-8 content.
  std::string quoted() {
    const std::size_t start = pos_++;
    std::string content;
    for (;;) {
      if (pos_ >= text_.size()) {
        // Goes back so that the message names the opening quote, not the end of the notation.
        pos_ = start;
        fail("text without its closing quote");
      }
      // Read directly, not through peek(), so blanks and letter case inside a text survive.
      const char ch = text_[pos_++];
      if (ch == '"') {
        // The source "a""b" yields a"b.
        if (pos_ < text_.size() && text_[pos_] == '"') {
          content += '"';
          ++pos_;
          continue;
        }
        return content;
      }
      content += ch;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Looks into groups at any depth, so an edit item nested in a group counts.
bool hasEdit(const std::vector<LayoutItem>& items, std::size_t from) {
  for (std::size_t i = from; i < items.size(); ++i) {
    if (items[i].consumesValue()) return true;
    if (items[i].kind == LayoutItem::Kind::kGroup && hasEdit(items[i].group, 0)) return true;
  }
  return false;
}

// $ may stand only as the very last item (inside groups that run once).
void checkOpen(const std::vector<LayoutItem>& items, bool atEnd, std::string_view notation) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool last = atEnd && i + 1 == items.size();
    if (items[i].kind == LayoutItem::Kind::kOpen && !last) {
      throw std::logic_error("malformed layout: $ is allowed only as the last item: " +
                             std::string(notation));
    }
    if (items[i].kind == LayoutItem::Kind::kGroup) {
      // A group that repeats would put $ in the middle of the line: "1(A, $)" passes, "2(A, $)"
      // throws.
      checkOpen(items[i].group, last && items[i].count == 1, notation);
    }
  }
}

// Does not look at repeat counts, so it relies on checkOpen() having run first.
bool lastIsOpen(const std::vector<LayoutItem>& items) {
  if (items.empty()) return false;
  const LayoutItem& last = items.back();
  if (last.kind == LayoutItem::Kind::kGroup) return lastIsOpen(last.group);
  return last.kind == LayoutItem::Kind::kOpen;
}

}  // namespace

Layout::Layout(std::string_view notation) {
  auto items = std::make_shared<Items>();
  items->notation = std::string(notation);
  items->top = Parser(notation).parseAll();
  checkOpen(items->top, true, notation);
  items->endsOpen = lastIsOpen(items->top);
  // The last top-level group wins, and groups nested in it do not count: "I2, 2(I3), T20, (F5.1)"
  // gives 3. With no group the index stays 0 and the whole layout is reused.
  for (std::size_t i = 0; i < items->top.size(); ++i) {
    if (items->top[i].kind == LayoutItem::Kind::kGroup) items->reversion = i;
  }
  // Needs the final reversion index, so it comes after the loop.
  items->reversionHasEdit = hasEdit(items->top, items->reversion);
  items_ = std::move(items);
}

Layout::~Layout() = default;
// Copies share one parsed tree, which is const from here on.
Layout::Layout(const Layout&) = default;
Layout& Layout::operator=(const Layout&) = default;
// A move copies the shared pointer, so the source stays usable.
Layout::Layout(Layout&& other) noexcept : items_(other.items_) {}
Layout& Layout::operator=(Layout&& other) noexcept {
  items_ = other.items_;
  return *this;
}

bool Layout::endsOpen() const {
  return items_->endsOpen;
}

}  // namespace ph
