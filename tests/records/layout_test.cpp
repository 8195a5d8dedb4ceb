// Statements: positions, records, the statement-end rules and the parser.
#include "records/layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp866.h"

namespace ph {
namespace {

using Records = std::vector<std::string>;

std::string sp(int n) {
  return std::string(n, ' ');
}

// A unit text after a field: the unit text from column 64 whatever the field's end.
TEST(Layout, TabRightPutsUnitAtColumn64) {
  const Layout z("2X, \"coordinate of the last calculated point    z   =\", G11.2, T64, \"mm\"");
  const Records r = formatRecords(z, {0.33f});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], sp(2) + "coordinate of the last calculated point    z   =" + "    .33    " +
                      sp(2) + "mm");
  EXPECT_EQ(r[0].find("mm"), 63u);  // column 64
}

// T to the left: T to the left overwrites one column only.
TEST(Layout, TabLeftOverwritesOneColumn) {
  const Layout depth(
      "/, /, 25X, I2, \".     z=\", F6.2, \" мм\", T38, \"0\", /, 25X, \"-------------------\", "
      "/");
  const Records r = formatRecords(depth, {std::int32_t{3}, 0.33f});
  EXPECT_EQ(r, (Records{"", "", sp(25) + " 3.     z=  0.33" + toCp866(" мм"),
                        sp(25) + "-------------------", ""}));
  EXPECT_EQ(r[2].substr(35, 6), "  0.33");  // columns 36 to 41
}

// The 7(/) group at the start (the file and console halves are in their own tests).
TEST(Layout, SevenSlashesAtTheStart) {
  const Records r = formatRecords(Layout("7(/), 25X, \"begining of WRITEF\", /"), {});
  EXPECT_EQ(r, (Records{"", "", "", "", "", "", "", sp(25) + "begining of WRITEF", ""}));
}

TEST(Layout, FewerValuesThanEditItems) {
  const Layout h2("45X, \"Tm=\", G11.4, /, 45X, \"Tw=\", G11.4, /, 45X, \"Tu=\", G11.4");
  EXPECT_EQ(formatRecords(h2, {1234.5f, 700.0f}),
            (Records{sp(45) + "Tm=  1235.    ", sp(45) + "Tw=  700.0    ", sp(45) + "Tu="}));
  // nothing after the item that found no value, not even the text behind it
  EXPECT_EQ(formatRecords(Layout("\"a=\", I3, \" b=\", I3, \" end\""), {std::int32_t{5}}),
            (Records{"a=  5 b="}));
  // no value at all: the texts before the first edit item, then the record ends
  EXPECT_EQ(formatRecords(Layout("/, 12X, \"i0=\", I3, /"), {}), (Records{"", sp(12) + "i0="}));
  EXPECT_EQ(formatRecords(Layout("I5"), {}), (Records{""}));
}

TEST(Layout, SurplusValuesRestartFromTheLastTopLevelGroup) {
  const auto ints = [](std::initializer_list<int> v) {
    std::vector<Value> out;
    for (int i : v) out.emplace_back(std::int32_t{i});
    return out;
  };
  // no group: from the beginning
  EXPECT_EQ(formatRecords(Layout("1X, I2, \":\", I2"), ints({1, 2, 3, 4, 5})),
            (Records{"  1: 2", "  3: 4", "  5:"}));
  // the last top-level group, with its repeat count; items before it once
  EXPECT_EQ(formatRecords(Layout("\"head\", 2(I3, \",\"), \"|\""), ints({1, 2, 3, 4, 5})),
            (Records{"head  1,  2,|", "  3,  4,|", "  5,"}));
  EXPECT_EQ(formatRecords(Layout("\"a\", 2(I2), \"b\", 1(I2, \"c\", 2(\"-\")), \"e\""),
                          ints({1, 2, 3, 4, 5})),
            (Records{"a 1 2b 3c--e", " 4c--e", " 5c--e"}));
  // the scale factor stays in effect through the restart
  EXPECT_EQ(formatRecords(Layout("1P, 1(E10.2)"), {1.0f, 2.0f}),
            (Records{"  1.00E+00", "  2.00E+00"}));
}

TEST(Layout, ScaleFactorFromItsPlaceToTheEnd) {
  EXPECT_EQ(formatRecords(Layout("E10.2, 1P, E10.2, /, F6.1"), {0.5f, 0.5f, 0.5f}),
            (Records{"   .50E+00  5.00E-01", "   5.0"}));
  // and not into the next statement
  const Layout plain("E10.2");
  EXPECT_EQ(formatRecords(plain, {0.5f}), (Records{"   .50E+00"}));
}

TEST(Layout, TextsAndA) {
  EXPECT_EQ(formatRecords(Layout("5X, A, \"|\""), {Value::text("ab  ")}), (Records{"     ab  |"}));
  EXPECT_EQ(formatRecords(Layout("\"мм\""), {}), (Records{"\xAC\xAC"}));
  EXPECT_EQ(formatRecords(Layout("\"\x1b[2J\", \"a\"\"b\", \"\""), {}), (Records{"\x1b[2Ja\"b"}));
  // blanks inside texts count; moving right without writing adds nothing
  EXPECT_EQ(formatRecords(Layout("\" x \", 10X"), {}), (Records{" x "}));
  EXPECT_EQ(formatRecords(Layout("T10, /, \"a\", T5"), {}), (Records{"", "a"}));
}

TEST(Layout, BlanksAndCaseDoNotMatter) {
  const Records a =
      formatRecords(Layout(" 2 X , f 6 . 2 ,\t1p ,e12.2 , t 30, \" q \" "), {1.5f, 2.5f});
  EXPECT_EQ(a, formatRecords(Layout("2X,F6.2,1P,E12.2,T30,\" q \""), {1.5f, 2.5f}));
  EXPECT_EQ(a, (Records{"    1.50    2.50E+00" + sp(9) + " q "}));
}

TEST(Layout, EndsOpenAndCopies) {
  EXPECT_TRUE(Layout("/, \" key:\", $").endsOpen());
  EXPECT_TRUE(Layout("(\" key:\", $)").endsOpen());
  EXPECT_FALSE(Layout("\" key:\"").endsOpen());
  Layout a("I3");
  Layout b = a;
  Layout c = std::move(a);
  EXPECT_EQ(formatRecords(a, {std::int32_t{1}}),
            (Records{"  1"}));  // a moved-from copy still works
  EXPECT_EQ(formatRecords(b, {std::int32_t{1}}), (Records{"  1"}));
  b = Layout("I2");
  EXPECT_EQ(formatRecords(b, {std::int32_t{1}}), (Records{" 1"}));
  EXPECT_EQ(formatRecords(c, {std::int32_t{1}}), (Records{"  1"}));
}

TEST(Layout, WrongValueKindIsAProgrammingError) {
  EXPECT_THROW(formatRecords(Layout("I5"), {1.0f}), std::logic_error);
  EXPECT_THROW(formatRecords(Layout("F5.1"), {std::int32_t{1}}), std::logic_error);
  EXPECT_THROW(formatRecords(Layout("A"), {std::int32_t{1}}), std::logic_error);
  EXPECT_THROW(formatRecords(Layout("G11.2"), {Value::text("x")}), std::logic_error);
  // surplus values for a layout with nothing to take them
  EXPECT_THROW(formatRecords(Layout("\"text\""), {1.0f}), std::logic_error);
  EXPECT_THROW(formatRecords(Layout("I3, 2(\"x\")"), {std::int32_t{1}, std::int32_t{2}}),
               std::logic_error);
}

// A statement that throws leaves nothing behind for the next one, and a
// destination that formats records of its own while taking one (a
// statement inside a statement) leaves the outer record as it was.
TEST(Layout, StatementsDoNotShareTheirRecords) {
  EXPECT_THROW(formatRecords(Layout("\"left over\", I5"), {1.0f}), std::logic_error);
  EXPECT_EQ(formatRecords(Layout("I3"), {std::int32_t{7}}), (Records{"  7"}));

  class Echoing : public RecordDestination {
   public:
    void putRecord(std::string_view record, bool) override {
      inner.push_back(formatRecords(Layout("\"inner \", F9.3, /, \"second\""), {2.5f}));
      records.emplace_back(record);
    }
    Records records;
    std::vector<Records> inner;
  } echoing;
  writeRecords(echoing, Layout("\"first record\", I4, /, G11.3"),
               {std::int32_t{12}, 16.7f});
  EXPECT_EQ(echoing.records, (Records{"first record  12", "   16.7    "}));
  ASSERT_EQ(echoing.inner.size(), 2u);
  EXPECT_EQ(echoing.inner[1], (Records{"inner     2.500", "second"}));
  writeFree(echoing, {Value::text("free"), std::int32_t{3}});
  EXPECT_EQ(echoing.records.back(), " free          3");
}

TEST(Layout, TheProgramsLayoutsParse) {
  for (const char* notation : {
           "5X, \"heating of a semi-infinite body \", \"by rectangular pulse\", /, 5X, "
           "\"*********************************\", \"***********************\", /",
           "25X, \"исходные данные\", /, /, 28X, A",
           "2X, 1P, \"power density at the surface               q   =\", E12.2, T64, "
           "\"W/cm**2\"",
           "(/, 12X, \"начало volume\", /)",
           "1X, I4, G12.3, 11X, F6.0, 6X, E11.3, 8X, E11.3",
           "7(/), 25X, \"начало writeF\", /",
       }) {
    EXPECT_NO_THROW(Layout{notation}) << notation;
  }
}

TEST(Layout, MalformedLayoutsThrow) {
  for (const char* notation : {
           "",        " ",    "2X,",   ",2X",    "2X,,I5",      "2X \"a\"", "\"abc",
           "\"a\"\"", "3(I5", "I5)",   "3()",    "()",          "(,)",      "0X",
           "X",       "T0",   "T",     "I",      "I0",          "F6",       "F6.",
           "F.2",     "E12",  "G11.",  "Gx.2",   "2P",          "0P",       "1P E12.2",
           "1PE12.2", "Q5",   "I5.2",  "F6.2.1", "$, I5",       "2(I5, $)", "(I5, $), I5",
           "3I5",     "A5",   "0(I5)", "I99999", "/ /",         "5X $",     "5X, \"a\"b",
           "4",       "-2X",  "+I5",   "F6,2",   "T10, 1(I2))",
       }) {
    EXPECT_THROW(Layout{notation}, std::logic_error) << "'" << notation << "'";
  }
}

TEST(Layout, MalformedMessageShowsWhereAndWhat) {
  try {
    Layout("2X, F6");
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(),
                 "malformed layout at character 7: '.' and the decimals expected: 2X, F6");
  }
}

}  // namespace
}  // namespace ph

namespace ph {
namespace {

// Any notation either parses or throws std::logic_error; any parsed layout
// either writes its records or throws std::logic_error (a value of the
// wrong kind, values left with nothing to take them). Never anything else.
TEST(Layout, ArbitraryNotationsNeverMisbehave) {
  static constexpr std::string_view kAlphabet = "0123456789XTPAIFEG.,()/$\" x";
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const std::vector<std::vector<Value>> valueLists = {
      {}, {std::int32_t{7}}, {1.5f}, {Value::text("ab")}, {2.5f, -3.0e-7f, 4.0e20f}};
  int parsed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string notation;
    const std::size_t length = 1 + next() % 12;
    for (std::size_t i = 0; i < length; ++i) notation += kAlphabet[next() % kAlphabet.size()];
    try {
      const Layout layout(notation);
      ++parsed;
      for (const auto& values : valueLists) {
        try {
          const auto records = formatRecords(layout, values);
          EXPECT_FALSE(records.empty()) << notation;
        } catch (const std::logic_error&) {
        }
      }
    } catch (const std::logic_error&) {
    }
  }
  EXPECT_GT(parsed, 100);
}

}  // namespace
}  // namespace ph
