// writeF: the section of data.out for one calculated point, and in Trace mode
// the three banners that frame it on the console.
#include "report/write_f.h"

#include "records/bilingual_layout.h"
#include "records/layout.h"

namespace ph {
namespace {

// Every statement of a section, in the order they are written. Kept as the
// notation itself so each line can be read against the report's layout.
struct SectionLayouts {
  Bilingual startBanner;
  Bilingual surfaceHeading;
  // Members of type Layout, unlike the Bilingual ones, are written as they stand in either
  // language. The depth of point 2 is fixed text here: 0.01 micrometre is 0.00001 mm, which two
  // decimals would show as 0.00.
  Layout firstDepthHeading;
  // The point's number ends in column 27, the text fills 28 to 35 and F6.2 fills 36 to 41. A depth
  // of 0.5 comes out as .50 from column 39, and T38 goes back to put a 0 in the blank before it.
  // From 1.0 on, column 38 holds a digit of the depth that the 0 would overwrite, hence the
  // separate deepHeading.
  Layout shallowHeading;  // zmm < 1.0: T38 puts back the zero F editing drops
  Layout deepHeading;
  Bilingual maxTemperature;
  Bilingual maxHeatingRate;
  Bilingual atTemperatureAndTime;  // after the heating, cooling and gradient maxima
  Bilingual maxCoolingRate;
  Bilingual maxGradient;
  Bilingual tableHeading;
  Layout tableRow;
  Bilingual middleBanner;
  Bilingual timeAboveHeading;
  Layout timeAboveRow;
  Bilingual endBanner;
};

const SectionLayouts& sectionLayouts() {
  // Designated initializers must follow the order of the members, so a new statement goes to the
  // same place in both lists. The table is built once, at the first call.
  static const SectionLayouts kLayouts{
      .startBanner = {Layout(R"~(7(/), 25X, "начало writeF", /)~"),
                      Layout(R"~(7(/), 25X, "begining of WRITEF", /)~")},
      .surfaceHeading =
          {Layout(
               R"~(25X, "1.     z=0  мм", /, 25X, "--------------", /, /, /, 3X, "максимальная температура на поверхности", F8.0, " oC при  t=", G8.2, "мc", /, 3X, "плотность потока энергии                  ", G12.3, " Вт/cm**2", /)~"),
           Layout(
               R"~(25X, "1.     z=0 mm", /, 25X, "-------------", /, /, /, 3X, "max temperature at the surface   ", F8.0, "   when  t=", G11.3, " ms", /, 3X, "power density                        ", G11.3, "W/cm**2", /)~")},
      .firstDepthHeading =
          Layout(R"~(/, /, 25X, I3, ".     z=0.01 мкм", /, 25X, "-------------------", /)~"),
      .shallowHeading = Layout(
          R"~(/, /, 25X, I2, ".     z=", F6.2, " мм", T38, "0", /, 25X, "-------------------", /)~"),
      .deepHeading =
          Layout(R"~(/, /, 25X, I2, ".     z=", F5.2, " мм", /, 25X, "-------------------", /)~"),
      .maxTemperature =
          {Layout(
               R"~(3X, "максимальная температура     ", F8.0, " oC       при  t=", G11.2, " мc")~"),
           Layout(R"~(2X, "max temperature ", F8.0, " oC", 14X, " when  t=", G11.3, " ms")~")},
      .maxHeatingRate = {Layout(R"~(3X, "максимальная скорость нагревания ", G11.3, " K/c")~"),
                         Layout(R"~(2X, "max rate of heating ", G11.3, " K/s")~")},
      .atTemperatureAndTime =
          {Layout(R"~(8X, "при температуре              ", F8.0, " oC  и  t=", G11.2, " мc")~"),
           Layout(R"~(7X, "wnen the temperature    ", F8.0, " oC  and   t=", G11.3, " ms")~")},
      .maxCoolingRate = {Layout(R"~(3X, "максимальная скорость охлаждения ", G11.3, " K/c")~"),
                         Layout(R"~(2X, "max rate of cooling ", G11.3, " K/s")~")},
      .maxGradient = {Layout(R"~(3X, "максимальный градиент            ", G11.3, " K/м")~"),
                      Layout(R"~(2X, "max gradient        ", G11.3, " K/m")~")},
      .tableHeading =
          {Layout(R"~(/, 4X, "i", 7X, "t, мc", 11X, "T, oC", 11X, "v, K/c", 13X, "g, K/м", /)~"),
           Layout(R"~(/, 4X, "i", 7X, "t, ms", 11X, "T, oC", 11X, "v, K/s", 13X, "g, K/m", /)~")},
      .tableRow = Layout(R"~(1X, I4, G12.3, 11X, F6.0, 6X, E11.3, 8X, E11.3)~"),
      .middleBanner =
          {Layout(
               R"~(25X, "конец writeF", /, /, 5X, "время пребывания выше данной температуры (начало)", /)~"),
           Layout(
               R"~(25X, "end writeF", /, /, 5X, "elapsed time above the given temperature (begining)", /)~")},
      .timeAboveHeading =
          {Layout(
               R"~(/, 5X, "время пребывания выше данной температуры", /, 5X, "________________________________________", /, /, 6X, "i", 16X, "T, oC", 13X, "t, мс", /)~"),
           Layout(
               R"~(/, 5X, "elapsed time above the given temperature", /, 5X, "________________________________________", /, /, 6X, "i", 16X, "T, oC", 13X, "t, ms", /)~")},
      .timeAboveRow = Layout(R"~(5X, I2, 12X, F9.0, 10X, G11.3)~"),
      .endBanner = {Layout(R"~(5X, "время пребывания выше данной температуры (конец)", /)~"),
                    Layout(R"~(5X, "elapsed time above the given temperature (end)", /)~")},
  };
  return kLayouts;
}

// The report works in single precision: a derived value is formed in double
// from its single-precision operands and rounded once, where it is named.
Real times(Real x, Real factor) {
  // A q0 of 1E9 with factor 1E-4 gives about 1E5, since a square metre holds 10000 square
  // centimetres.
  return static_cast<Real>(double{x} * double{factor});
}

// Picks the heading by the point's number: 1 is the surface, 2 the fixed tiny depth, and later
// points show their own depth. Only the surface heading carries results, since writeF writes no
// extremes for point 1.
void writeHeading(RecordDestination& report, const CalcState& s, const SectionLayouts& l) {
  if (s.j == 1) {
    writeRecords(report, l.surfaceHeading.of(s.language), {s.Tmax, s.t3, times(s.q0, 1.0E-4f)});
  } else if (s.j == 2) {
    writeRecords(report, l.firstDepthHeading, {s.j});
  } else {
    // The test uses the same rounded value that is printed. A zj of 0.0005 gives 0.5 and the
    // shallow heading, while 0.002 gives 2 and the deep one.
    const Real zmm = times(s.zj, 1000.0f);
    writeRecords(report, zmm < 1.0f ? l.shallowHeading : l.deepHeading, {s.j, zmm});
  }
}

// The atTemperatureAndTime line names no maximum itself, so each use must directly follow the line
// it completes. The digit ties the values together: v2 goes with u2 and t2, v4 with u4 and t4, g5
// with u5 and t5.
void writeExtremes(RecordDestination& report, const CalcState& s, const SectionLayouts& l) {
  const Layout& atTemperatureAndTime = l.atTemperatureAndTime.of(s.language);
  writeRecords(report, l.maxTemperature.of(s.language), {s.u3, s.t3});
  writeRecords(report, l.maxHeatingRate.of(s.language), {s.v2});
  writeRecords(report, atTemperatureAndTime, {s.u2, s.t2});
  writeRecords(report, l.maxCoolingRate.of(s.language), {s.v4});
  writeRecords(report, atTemperatureAndTime, {s.u4, s.t4});
  writeRecords(report, l.maxGradient.of(s.language), {s.g5});
  writeRecords(report, atTemperatureAndTime, {s.u5, s.t5});
}

void writeCrossingTable(RecordDestination& report, const CalcState& s, const SectionLayouts& l) {
  writeRecords(report, l.tableHeading.of(s.language));
  // Rows count from 1, and an nrow of 0 leaves the heading alone. The times are printed unscaled
  // under a heading in ms, so t(i) must already be in milliseconds.
  for (Integer i = 1; i <= s.nrow; ++i) {
    writeRecords(report, l.tableRow, {i, s.t(i), s.T(i), s.v(i), s.g(i)});
  }
}

// Row 2*i0 - i is the crossing of level i on the way down, so the difference
// is how long the point stays at or above that level.
void writeTimeAbove(RecordDestination& report, const CalcState& s, const SectionLayouts& l) {
  writeRecords(report, l.timeAboveHeading.of(s.language));
  // With i0 = 3, level 1 pairs rows 5 and 1, level 2 pairs rows 4 and 2, and level 3 pairs row 3
  // with itself and gives 0. The state must therefore hold times up to row 2*i0 - 1.
  for (Integer i = 1; i <= s.i0; ++i) {
    const Real d = static_cast<Real>(double{s.t(2 * s.i0 - i)} - double{s.t(i)});
    writeRecords(report, l.timeAboveRow, {i, s.T(i), d});
  }
}

}  // namespace

// The banners go through a pointer of their own, so what is written to `report` is the same
// whether or not they are asked for.
void writeF(RecordDestination& report, const CalcState& s, RecordDestination* banners) {
  const SectionLayouts& l = sectionLayouts();
  if (banners) writeRecords(*banners, l.startBanner.of(s.language));
  writeHeading(report, s, l);
  if (s.j > 1) writeExtremes(report, s, l);
  writeCrossingTable(report, s, l);
  if (banners) writeRecords(*banners, l.middleBanner.of(s.language));
  writeTimeAbove(report, s, l);
  if (banners) writeRecords(*banners, l.endBanner.of(s.language));
}

}  // namespace ph
