// The title and input-data echo: statements 1 to 17 that head the console
// screen and data.out. The caller decides which statements go where.
#include "report/echo.h"

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/bilingual_layout.h"

namespace ph {
namespace {

// Sizes the table and bounds both the number check in writeEchoStatement and the loop in
// writeReportHead, so a statement added to the table needs this count raised with it.
constexpr int kStatements = 17;

// A derived value is formed in double from its single-precision operands and
// rounded once, as every value of the program is.
Real times(Real x, Real factor) {
  // The product of two single-precision numbers fits a double exactly, so the cast is the only
  // rounding. A zlast of 0.005 with factor 1000 gives about 5.
  return static_cast<Real>(double{x} * double{factor});
}

using Values = std::vector<Value>;

// A statement's two layouts, kept in the notation they are written in, and
// the values it shows (`date` is today's, for statement 3).
struct EchoStatement {
  Bilingual layouts;
  // A plain function pointer: the table's lambdas capture nothing, which lets them convert to it,
  // so whatever a statement shows must come through these two parameters.
  Values (*values)(const CalcState& s, std::string_view date);
};

// For the statements that are text alone: their layouts have no edit descriptor that takes a
// value.
Values noValues(const CalcState&, std::string_view) {
  return {};
}

// The row order is the numbering: statement n is row n - 1. One list of values serves both
// languages, so the two layouts of a row must take the same values in the same order, though their
// editing may differ: statement 13 edits k by G11.3 in Russian and by G10.2 in English. T64 starts
// the units in column 64 whatever the width before them, and 1P makes E12.2 show one digit ahead
// of the point.
const std::array<EchoStatement, kStatements>& echoStatements() {
  // Built at the first call and kept for the rest of the run, so the reference returned stays
  // valid.
  static const std::array<EchoStatement, kStatements> kStatementTable{{
      // 1, the program's name as its title
      {{Layout(R"~(1X, "pulseheat", /, /)~"), Layout(R"~(1X, "pulseheat", /, /)~")}, noValues},
      // 2
      {{Layout(
            R"~(5X, "нагревание полубесконечного тела ", "прямоугольным импульсом", /, 5X, "*********************************", "***********************", /)~"),
        Layout(
            R"~(5X, "heating of a semi-infinite body ", "by rectangular pulse", /, 5X, "*********************************", "***********************", /)~")},
       noValues},
      // 3
      {{Layout(R"~(25X, "исходные данные", /, /, 28X, A)~"),
        Layout(R"~(25X, "input date", /, /, 26X, A)~")},
       [](const CalcState&, std::string_view date) -> Values {
         // The date is only a view here, so the value is given a string of its own.
         return {Value::text(std::string(date))};
       }},
      // 4
      {{Layout(R"~(/, 2X, "число расчетных точек                      n   =", I5)~"),
        Layout(R"~(/, 2X, "number of the calculated points            n   =", I5)~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.n}; }},
      // 5, the depth in mm
      {{Layout(R"~(2X, "координата последней расчетной точки       z   =", G11.2, T64, "мм")~"),
        Layout(R"~(2X, "coordinate of the last calculated point    z   =", G11.2, T64, "mm")~")},
       [](const CalcState& s, std::string_view) -> Values { return {times(s.zlast, 1000.0f)}; }},
      // 6, the pulse in ms
      {{Layout(R"~(2X, "длительность импульса                      to  =", G11.2, T64, "мc")~"),
        Layout(R"~(2X, "duration of the pulse                      to  =", G11.2, T64, "ms")~")},
       [](const CalcState& s, std::string_view) -> Values { return {times(s.to, 1000.0f)}; }},
      // 7
      {{Layout(R"~(2X, "максимальная температура на поверхности    Tmax=", F6.0, T64, "oC")~"),
        Layout(R"~(2X, "max temperature of the surface             Tmax=", F6.0, T64, "oC")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.Tmax}; }},
      // 8
      {{Layout(R"~(2X, "температура среды                          To  =", F6.0, T64, "oC")~"),
        Layout(R"~(2X, "environment temperature                    To  =", F6.0, T64, "oC")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.To}; }},
      // 9
      {{Layout(R"~(2X, "начальная и конечная расчетные температуры Tk  =", F6.0, T64, "oC")~"),
        Layout(R"~(2X, "initial and final calculated temperatures  Tk  =", F6.0, T64, "oC")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.Tk}; }},
      // 10
      {{Layout(R"~(2X, "температурные интервалы                    Ti  =", F6.0, T64, "oC")~"),
        Layout(R"~(2X, "temperature intervals                      Ti  =", F6.0, T64, "oC")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.Ti}; }},
      // 11
      {{Layout(R"~(2X, "плотность                                  G   =", F6.0, T64, "кг/m**3")~"),
        Layout(
            R"~(2X, "density                                    G   =", F6.0, T64, "kg/m**3")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.G}; }},
      // 12
      {{Layout(
            R"~(2X, "удельная теплоемкость                      c   =", F6.0, T64, "Дж/(кг*K)")~"),
        Layout(
            R"~(2X, "specific heat capacity                     c   =", F6.0, T64, "J/(kg*K)")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.c}; }},
      // 13
      {{Layout(
            R"~(2X, "коэффициент теплопроводности               k   =", G11.3, T64, "Вт/(m*K)")~"),
        Layout(
            R"~(2X, "thermal conductivity                       k   =", G10.2, T64, "J/(m*K)")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.k}; }},
      // 14
      {{Layout(R"~(2X, "коэффициент температуропроводности         a   =", G11.2, T64, "м**2/c")~"),
        Layout(
            R"~(2X, "thermal diffusivity                        a   =", G11.2, T64, "m**2/c")~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.a}; }},
      // 15, the power density in W/cm²
      {{Layout(
            R"~(2X, "плотность потока энергии на поверхности    q0  =", G11.2, T64, "Вт/см**2")~"),
        Layout(
            R"~(2X, 1P, "power density at the surface               q   =", E12.2, T64, "W/cm**2")~")},
       [](const CalcState& s, std::string_view) -> Values { return {times(s.q0, 1.0E-4f)}; }},
      // 16
      {{Layout(R"~(2X, 1P, "относительная погрешность                  err =", E12.2)~"),
        Layout(R"~(2X, 1P, "relative error                             err =", E12.2)~")},
       [](const CalcState& s, std::string_view) -> Values { return {s.err}; }},
      // 17
      {{Layout(R"~(/, /, 25X, "результаты расчета", /)~"),
        Layout(R"~(/, /, 25X, "outcome           ", /)~")},
       noValues},
  }};
  return kStatementTable;
}

}  // namespace

namespace {

// Digit `position` (1-based from the left) of n edited in `width` digits
// with leading zeros; '*' when n needs more digits.
char digitOf(int n, int width, int position) {
  // Becomes 10 to the power of width, the first number too wide for the field. The loop stops at
  // 10'000'000'000, which is already beyond any 32-bit int, so that a large width cannot overflow
  // the product.
  long long limit = 1;
  for (int k = 0; k < width && limit < 10'000'000'000LL; ++k) limit *= 10;
  // A year of 12024 in 4 digits exceeds 9999, so each position asked for shows '*'.
  if (position > width || n > limit - 1) return '*';
  int d = n;
  // Takes the digits off from the right, position `width` first. For n = 7 in 2 digits, position 2
  // gives 7 and leaves d = 0, so position 1 gives the leading zero. For 2024 in 4 digits, position
  // 3 gives 2 and position 4 gives 4.
  for (int k = width; k >= 1; --k) {
    const int q = d / 10;
    if (k == position) return static_cast<char>('0' + (d - 10 * q));
    d = q;
  }
  // Reached only for a position below 1.
  return '*';
}

}  // namespace

std::string reportDate(const Date& date) {
  const std::string day = std::to_string(date.day);
  // Day 5 becomes " 5", and a day of three characters or more becomes "ss". That test must come
  // before the padding, because 2 - day.size() is unsigned and would wrap to a huge count.
  std::string text = day.size() > 2 ? "ss" : std::string(2 - day.size(), ' ') + day;
  text += '.';
  text += digitOf(date.month, 2, 1);
  text += digitOf(date.month, 2, 2);
  text += '.';
  // The year is edited in four digits and only the last two are kept: 2005 shows 05.
  text += digitOf(date.year, 4, 3);
  text += digitOf(date.year, 4, 4);
  return text;
}

void writeEchoStatement(const CalcState& s, RecordDestination& dest, int number,
                        std::string_view date) {
  // Checked before the table is indexed: number 0 would turn into a huge unsigned index.
  if (number < 1 || number > kStatements) {
    throw std::out_of_range("echo statement " + std::to_string(number) + " does not exist");
  }
  const EchoStatement& statement = echoStatements()[static_cast<std::size_t>(number - 1)];
  // Named so that the values outlive the span below, which only points into them.
  const Values values = statement.values(s, date);
  writeRecords(dest, statement.layouts.of(s.language),
               std::span<const Value>(values.data(), values.size()));
}

void writeReportHead(const CalcState& s, RecordDestination& dest, std::string_view date) {
  for (int statement = 1; statement <= kStatements; ++statement) writeEchoStatement(s, dest, statement, date);
}

}  // namespace ph
