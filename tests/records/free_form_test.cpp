// Free-form records: the control blank, the 11- and 15-column number fields,
// the separating blank and the 79-character limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/layout.h"

namespace ph {
namespace {

using Records = std::vector<std::string>;

class Collect : public RecordDestination {
 public:
  void putRecord(std::string_view record, bool leaveOpen) override {
    records.emplace_back(record);
    EXPECT_FALSE(leaveOpen);
  }
  Records records;
};

Records freeForm(std::initializer_list<Value> values) {
  Collect c;
  writeFree(c, values);
  return c.records;
}

std::string sp(int n) {
  return std::string(n, ' ');
}

TEST(FreeForm, Numbers) {
  struct Row {
    Value value;
    const char* field;
  };
  const Row rows[] = {
      {std::int32_t{2}, "          2"},
      {std::int32_t{-2147483647 - 1}, "-2147483648"},
      {1.0E-5f, "   1.000000E-05"},
      {1.0f, "       1.000000"},
      {-2.5f, "      -2.500000"},
      {330.00003f, "     330.000000"},
      {1234.5678f, "    1234.568000"},  // seven significant digits, later digits 0
      {9999999.0f, " 9999999.000000"},
      {1.0E7f, "   1.000000E+07"},
      {0.5f, "   5.000000E-01"},
      {0.99999994f, "   9.999999E-01"},
      {0.0f, "   0.000000E+00"},
      {-0.0f, "   0.000000E+00"},
      {-3.4028235E+38f, "  -3.402823E+38"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(freeForm({row.value}), (Records{" " + std::string(row.field)})) << row.field;
  }
}

TEST(FreeForm, TextsAndSeparators) {
  // The example: a 16-character text, then 1.0E-5
  EXPECT_EQ(freeForm({Value::text("           z   ="), 1.0E-5f}),
            (Records{"            z   =   1.000000E-05"}));
  EXPECT_EQ(freeForm({Value::text("           point  "), std::int32_t{2}}),
            (Records{"            point            2"}));
  // one more blank between two numbers, none after a text
  EXPECT_EQ(freeForm({std::int32_t{1}, std::int32_t{2}, Value::text("x"), 1.0f}),
            (Records{" " + sp(10) + "1 " + sp(10) + "2x       1.000000"}));
  EXPECT_EQ(freeForm({}), (Records{""}));
}

TEST(FreeForm, SeventyNineColumns) {
  // five reals fill 15 + 4 * 16 = 79 columns exactly; the sixth starts a new record
  std::vector<Value> reals(6, Value(1.0f));
  Collect c;
  writeFree(c, reals);
  const std::string f = "       1.000000";
  ASSERT_EQ(c.records.size(), 2u);
  EXPECT_EQ(c.records[0], " " + f + " " + f + " " + f + " " + f + " " + f);
  EXPECT_EQ(c.records[0].size(), 80u);
  EXPECT_EQ(c.records[1], " " + f);
  // six integers take 11 + 5 * 12 = 71 columns; the seventh does not fit
  std::vector<Value> ints(7, Value(std::int32_t{7}));
  Collect d;
  writeFree(d, ints);
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[0].size(), 72u);
  EXPECT_EQ(d.records[1], " " + sp(10) + "7");
  // a text is split, its rest continuing in a new record
  const std::string text(170, 'a');
  EXPECT_EQ(freeForm({Value::text(text), std::int32_t{5}}),
            (Records{" " + std::string(79, 'a'), " " + std::string(79, 'a'),
                     " " + std::string(12, 'a') + sp(10) + "5"}));
  // a number after a text that leaves too little room moves on whole
  EXPECT_EQ(freeForm({Value::text(std::string(70, 'b')), std::int32_t{5}}),
            (Records{" " + std::string(70, 'b'), " " + sp(10) + "5"}));
  // a text that exactly fills the record, then another
  EXPECT_EQ(freeForm({Value::text(std::string(79, 'c')), Value::text("d")}),
            (Records{" " + std::string(79, 'c'), " d"}));
}

}  // namespace
}  // namespace ph
