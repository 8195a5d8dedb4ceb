// The title and input-data echo: statements 1 to 17 that head the console
// screen and data.out. The caller decides which statements go where.
#include "driver/echo.h"

#include <array>
#include <stdexcept>
#include <string>

#include "layout/bilingual_layout.h"

namespace ph {
namespace {

// Sizes the table and bounds the number writeEchoStatement() accepts, so a new statement needs
// this count, a table entry and, if it shows a value, a case in the switch.
constexpr int kStatements = 17;

// The layouts of statements 1 to 17, kept in the notation they are written in.
const std::array<Bilingual, kStatements>& echoLayouts() {
  // Built on the first call and kept for the rest of the run. The position is the statement's
  // number less one, so entries must stay in order. The notation is that of Fortran formats, where
  // "/" ends a record: statement 3 gives its heading, an empty line, then the date. T64 sets the
  // unit at column 64 whatever comes before it. The raw strings need the ~ delimiter because texts
  // such as "J/(kg*K)" contain a parenthesis followed by a quote, which would end a plain raw
  // string.
  static const std::array<Bilingual, kStatements> kLayouts{{
      // 1, the program's name as its title
      {Layout(R"~(1X, "pulseheat", /, /)~"), Layout(R"~(1X, "pulseheat", /, /)~")},
      // 2
      {Layout(
           R"~(5X, "нагревание полубесконечного тела ", "прямоугольным импульсом", /, 5X, "*********************************", "***********************", /)~"),
       Layout(
           R"~(5X, "heating of a semi-infinite body ", "by rectangular pulse", /, 5X, "*********************************", "***********************", /)~")},
      // 3
      {Layout(R"~(25X, "исходные данные", /, /, 28X, A)~"),
       Layout(R"~(25X, "input date", /, /, 26X, A)~")},
      // 4
      {Layout(R"~(/, 2X, "число расчетных точек                      n   =", I5)~"),
       Layout(R"~(/, 2X, "number of the calculated points            n   =", I5)~")},
      // 5
      {Layout(R"~(2X, "координата последней расчетной точки       z   =", G11.2, T64, "мм")~"),
       Layout(R"~(2X, "coordinate of the last calculated point    z   =", G11.2, T64, "mm")~")},
      // 6
      {Layout(R"~(2X, "длительность импульса                      to  =", G11.2, T64, "мc")~"),
       Layout(R"~(2X, "duration of the pulse                      to  =", G11.2, T64, "ms")~")},
      // 7
      {Layout(R"~(2X, "максимальная температура на поверхности    Tmax=", F6.0, T64, "oC")~"),
       Layout(R"~(2X, "max temperature of the surface             Tmax=", F6.0, T64, "oC")~")},
      // 8
      {Layout(R"~(2X, "температура среды                          To  =", F6.0, T64, "oC")~"),
       Layout(R"~(2X, "environment temperature                    To  =", F6.0, T64, "oC")~")},
      // 9
      {Layout(R"~(2X, "начальная и конечная расчетные температуры Tk  =", F6.0, T64, "oC")~"),
       Layout(R"~(2X, "initial and final calculated temperatures  Tk  =", F6.0, T64, "oC")~")},
      // 10
      {Layout(R"~(2X, "температурные интервалы                    Ti  =", F6.0, T64, "oC")~"),
       Layout(R"~(2X, "temperature intervals                      Ti  =", F6.0, T64, "oC")~")},
      // 11
      {Layout(R"~(2X, "плотность                                  G   =", F6.0, T64, "кг/m**3")~"),
       Layout(R"~(2X, "density                                    G   =", F6.0, T64, "kg/m**3")~")},
      // 12
      {Layout(
           R"~(2X, "удельная теплоемкость                      c   =", F6.0, T64, "Дж/(кг*K)")~"),
       Layout(
           R"~(2X, "specific heat capacity                     c   =", F6.0, T64, "J/(kg*K)")~")},
      // 13
      {Layout(
           R"~(2X, "коэффициент теплопроводности               k   =", G11.3, T64, "Вт/(m*K)")~"),
       Layout(
           R"~(2X, "thermal conductivity                       k   =", G10.2, T64, "J/(m*K)")~")},
      // 14
      {Layout(R"~(2X, "коэффициент температуропроводности         a   =", G11.2, T64, "м**2/c")~"),
       Layout(R"~(2X, "thermal diffusivity                        a   =", G11.2, T64, "m**2/c")~")},
      // 15
      {Layout(
           R"~(2X, "плотность потока энергии на поверхности    q0  =", G11.2, T64, "Вт/см**2")~"),
       Layout(
           R"~(2X, 1P, "power density at the surface               q   =", E12.2, T64, "W/cm**2")~")},
      // 16
      {Layout(R"~(2X, 1P, "относительная погрешность                  err =", E12.2)~"),
       Layout(R"~(2X, 1P, "relative error                             err =", E12.2)~")},
      // 17
      {Layout(R"~(/, /, 25X, "результаты расчета", /)~"),
       Layout(R"~(/, /, 25X, "outcome           ", /)~")},
  }};
  return kLayouts;
}

// A derived value is formed in double from its single-precision operands and
// rounded once, as every value of the program is.
Real times(Real x, Real factor) {
  // Two single-precision significands of 24 bits multiply to at most 48 bits, which double holds
  // exactly, so only the cast rounds.
  return static_cast<Real>(double{x} * double{factor});
}

}  // namespace

// Writes one statement per call: it picks the layout by number and by the language of the
// calculation state, then hands it the value that belongs to it. The date is used by statement 3
// alone and ignored for the others.
void writeEchoStatement(Run& r, RecordDestination& dest, int number, std::string_view date) {
  // Must come before the index is formed: number 0 less one, cast to an unsigned type, would be a
  // huge index.
  if (number < 1 || number > kStatements) {
    throw std::out_of_range("echo statement " + std::to_string(number) + " does not exist");
  }
  const CalcState& s = r.calcState;
  const Layout& layout = echoLayouts()[static_cast<std::size_t>(number - 1)].of(s.language);
  // Statements 3 to 16 each have one value descriptor in both languages, so each case passes
  // exactly one value. Changing a layout's descriptors means changing the list here too.
  switch (number) {
    case 3:
      writeRecords(dest, layout, {Value::text(std::string(date))});
      break;
    case 4:
      // Passed without scaling, to match the integer descriptor I5, which has room for five
      // digits.
      writeRecords(dest, layout, {s.n});
      break;
    case 5:  // the depth in mm
      // The layout prints mm and the state holds metres: 0.002 becomes 2.
      writeRecords(dest, layout, {times(s.zlast, 1000.0f)});
      break;
    case 6:  // the pulse in ms
      // Seconds to milliseconds: 0.01 becomes 10.
      writeRecords(dest, layout, {times(s.to, 1000.0f)});
      break;
    case 7:
      // F6.0 shows no decimals and keeps one of its six places for the point, so 1500 appears as
      // "1500." after one blank.
      writeRecords(dest, layout, {s.Tmax});
      break;
    case 8:
      writeRecords(dest, layout, {s.To});
      break;
    case 9:
      writeRecords(dest, layout, {s.Tk});
      break;
    case 10:
      writeRecords(dest, layout, {s.Ti});
      break;
    case 11:
      writeRecords(dest, layout, {s.G});
      break;
    case 12:
      writeRecords(dest, layout, {s.c});
      break;
    case 13:
      writeRecords(dest, layout, {s.k});
      break;
    case 14:
      writeRecords(dest, layout, {s.a});
      break;
    case 15:  // the power density in W/cm²
      // A square metre has 10,000 square centimetres, so 5E8 W/m² becomes 5E4 W/cm².
      writeRecords(dest, layout, {times(s.q0, 1.0E-4f)});
      break;
    case 16:
      // The 1P in this layout puts one digit before the point: 0.001 appears as 1.00E-03 and not
      // as 0.10E-02.
      writeRecords(dest, layout, {s.err});
      break;
    default:  // the title, the subject, the results heading: texts only
      // Reached by statements 1, 2 and 17, whose layouts have no descriptor to fill.
      writeRecords(dest, layout);
      break;
  }
}

}  // namespace ph
