/*
 * Builds the temperature-dependent properties of a fixed set of metals once and finds them by
 * name. Two steel formulas are sampled into tables, other curves are entered as points in °C or
 * converted from kelvin, and each material joins its conductivity, heat capacity, constant density
 * and melting data with a note of the sources. The first call of materialTables() runs build(),
 * and later calls and lookups read that same list. build() reads the namespace-scope list of
 * sampling temperatures, so the first call must come after this file's own statics are
 * initialised.
 */
#include "physics/material_tables.h"

#include <algorithm>

namespace ph::physics {

// J/(kg·K) at t in °C, in four pieces chosen by the first upper bound that t lies below; t itself
// is not range-checked. The pieces nearly join: at 600 the cubic gives 759.9 and the next piece
// 760.2.
double eurocodeCarbonSteelHeatCapacity(double t) {
  if (t < 600) return 425 + 7.73e-1 * t - 1.69e-3 * t * t + 2.22e-6 * t * t * t;
  // The pole at 738 lies outside this piece, which stops short of 735, where it would reach 666 +
  // 13002/3 = 5000.
  if (t < 735) return 666 + 13002 / (738 - t);
  // Starts at the same peak, 545 + 17820/4 = 5000 at 735, and falls to about 650.4 by 900; its
  // pole at 731 is below the range. Moving the 735 bound past either pole would let the capacity
  // blow up.
  if (t < 900) return 545 + 17820 / (t - 731);
  return 650;
}

// W/(m·K) at t in °C. The line ends at 27.36 and the constant takes over at 800 with 27.3, a step
// of only 0.06.
double eurocodeCarbonSteelConductivity(double t) { return t < 800 ? 54 - 3.33e-2 * t : 27.3; }

namespace {

constexpr double kKelvin = 273.15;

// Evaluates the curve at each listed temperature, in the list's order; the lists used here ascend.
// What happens between two samples is up to the table, so a bend in the curve needs a point of its
// own.
PropertyTable sampled(double (*curve)(double), const std::vector<double>& at) {
  std::vector<TablePoint> points;
  for (double t : at) points.push_back({t, curve(t)});
  return PropertyTable::fromPoints(std::move(points));
}

// A handbook's table in kelvin.
PropertyTable inKelvin(std::vector<TablePoint> points) {
  // The points are this function's own copy, so they are shifted in place; 300 K becomes 26.85 °C.
  // Only the temperatures change, as a value per kelvin is the same per °C.
  for (auto& p : points) p.celsius -= kKelvin;
  return PropertyTable::fromPoints(std::move(points));
}

// Takes the tables by value and moves them in, so a caller's named table, such as the capacity
// both steels share, is copied and stays usable. Density is held constant over temperature; the
// melting data are the two ends of the range in °C and the latent heat in J/kg.
ThermalMaterial make(PropertyTable k, PropertyTable c, double density, LatentHeat melting) {
  ThermalMaterial m;
  m.conductivity = std::move(k);
  m.heatCapacity = std::move(c);
  m.density = PropertyTable::constant(density);
  m.melting = melting;
  return m;
}

// The carbon-steel capacity has the peak of the magnetic and eutectoid
// transformation at 735 °C (5000 J/(kg·K)): sampled densely there, so the
// table's integral stays within 0.1 % of the curve's over 600..900 °C.
const std::vector<double> kEurocodeCapacityPoints = {
    20,  50,  100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 625, 650, 675, 690, 700, 710, 715, 720,
    724, 727, 729, 731, 732, 733, 734, 734.5, 735, 735.5, 736, 737, 738, 740, 742, 745, 750, 755, 760, 770,
    780, 800, 825, 850, 875, 900, 1200};

std::vector<MaterialTables> build() {
  std::vector<MaterialTables> all;
  // Sampled once for both low-alloyed steels. The transformation heat is already in its peak, so
  // adding it separately would count it twice.
  const PropertyTable steelCapacity = sampled(eurocodeCarbonSteelHeatCapacity, kEurocodeCapacityPoints);

  all.push_back(
      {"c45",
       make(sampled(eurocodeCarbonSteelConductivity, {20, 800, 1200}), steelCapacity, 7850,
            {1450, 1500, 2.7e5}),
       "conductivity and heat capacity: EN 1993-1-2:2005, 3.4.1.2 and 3.4.1.3 (carbon steel, 20..1200 C, "
       "the capacity's peak at 735 C included, so no separate transformation heat); density 7850 kg/m3; "
       "latent heat 270 kJ/kg over 1450..1500 C (Fe-C diagram at 0.45 % C)"});

  all.push_back(
      {"42crmo4",
       make(PropertyTable::fromPoints({{20, 42.6},
                                       {100, 42.3},
                                       {200, 41.0},
                                       {300, 39.2},
                                       {400, 37.0},
                                       {500, 34.6},
                                       {600, 32.0},
                                       {700, 29.4},
                                       {800, 26.5},
                                       {900, 27.0},
                                       {1000, 28.0},
                                       {1200, 30.0}}),
            steelCapacity, 7850, {1416, 1495, 2.7e5}),
       "conductivity: 42.6 W/(m K) at 20 C from the Meusburger 1.7225 data sheet, the fall to the austenite's "
       "27 W/(m K) near 800 C after the low-alloy steel curves of the ASM Handbook Vol. 1 (AISI 4140), rounded; "
       "heat capacity: EN 1993-1-2:2005, 3.4.1.2 (carbon steel, which a low-alloy steel follows within a few "
       "percent); latent heat 270 kJ/kg over 1416..1495 C"});

  std::vector<TablePoint> k304, c304;
  // The first step is 80 and the rest 100, giving 20, 100, 200 and so on to 1200 inclusive; these
  // whole numbers are exact in a double, so the end point is not lost to rounding.
  for (double t = 20; t <= 1200; t += t < 100 ? 80 : 100) {
    k304.push_back({t, 14.6 + 1.27e-2 * t});
    c304.push_back({t, 450 + 0.280 * t - 2.91e-4 * t * t + 1.34e-7 * t * t * t});
  }
  all.push_back({"x5crni18-10",
                 make(PropertyTable::fromPoints(k304), PropertyTable::fromPoints(c304), 7900, {1400, 1450, 2.7e5}),
                 "conductivity and heat capacity: EN 1993-1-2:2005, Annex C (austenitic stainless steel, "
                 "20..1200 C); density 7900 kg/m3 (EN 10088-1); latent heat 270 kJ/kg over 1400..1450 C (ASM "
                 "Specialty Handbook: Stainless Steels, AISI 304)"});

  all.push_back(
      {"ti6al4v",
       make(PropertyTable::fromPoints({{20, 6.7},
                                       {100, 7.4},
                                       {200, 8.7},
                                       {300, 10.1},
                                       {400, 11.3},
                                       {500, 12.6},
                                       {600, 14.2},
                                       {700, 15.5},
                                       {800, 17.8},
                                       {900, 20.2},
                                       {1000, 22.7}}),
            PropertyTable::fromPoints({{20, 526},
                                       {100, 562},
                                       {200, 584},
                                       {300, 606},
                                       {400, 629},
                                       {500, 651},
                                       {600, 673},
                                       {700, 694},
                                       {800, 714},
                                       {900, 734},
                                       {1000, 755}}),
            4430, {1604, 1660, 2.86e5}),
       "20 C values: ASM Materials Properties Handbook: Titanium Alloys (as the preset); 100..1000 C: "
       "K. C. Mills, Recommended Values of Thermophysical Properties for Selected Commercial Alloys (2002), "
       "Ti-6Al-4V, rounded; constant above 1000 C; latent heat 286 kJ/kg over 1604..1660 C (Mills)"});

  all.push_back(
      {"al6061",
       make(PropertyTable::fromPoints(
                {{20, 167}, {100, 172}, {200, 177}, {300, 180}, {400, 182}, {500, 183}, {582, 180}}),
            PropertyTable::fromPoints(
                {{20, 896}, {100, 925}, {200, 966}, {300, 1003}, {400, 1045}, {500, 1090}, {582, 1130}}),
            2700, {582, 652, 3.89e5}),
       "20 C values: ASM Handbook Vol. 2 (6061-T6, as the preset); the rise with temperature after K. C. "
       "Mills, Recommended Values of Thermophysical Properties for Selected Commercial Alloys (2002), rounded; "
       "the solid's values at 582 C hold for the melt; latent heat 389 kJ/kg over 582..652 C (ASM Vol. 2 "
       "melting range)"});

  // Only the two tables are in kelvin; the melting point below is already in °C and must not be
  // shifted. The last point, 1200 K, is 926.85 °C, short of melting. A pure metal melts at one
  // temperature, so both ends of the range are equal.
  all.push_back({"copper",
                 make(inKelvin({{100, 482},
                                {200, 413},
                                {300, 401},
                                {400, 393},
                                {600, 379},
                                {800, 366},
                                {1000, 352},
                                {1200, 339}}),
                      inKelvin({{100, 252},
                                {200, 356},
                                {300, 385},
                                {400, 397},
                                {600, 417},
                                {800, 433},
                                {1000, 451},
                                {1200, 480}}),
                      8960, {1084.6, 1084.6, 2.087e5}),
                 "F. P. Incropera et al., Fundamentals of Heat and Mass Transfer, Table A.1 (pure copper, "
                 "100..1200 K); density 8960 kg/m3 and the heat of fusion 13.26 kJ/mol (208.7 kJ/kg) at "
                 "1084.6 C from the CRC Handbook of Chemistry and Physics; the solid's values hold for the melt"});

  all.push_back({"tungsten",
                 make(inKelvin({{100, 208},
                                {200, 186},
                                {300, 174},
                                {400, 159},
                                {600, 137},
                                {800, 125},
                                {1000, 118},
                                {1200, 113},
                                {1500, 107},
                                {2000, 100},
                                {2500, 95}}),
                      inKelvin({{100, 87},
                                {200, 122},
                                {300, 132},
                                {400, 137},
                                {600, 142},
                                {800, 145},
                                {1000, 148},
                                {1200, 152},
                                {1500, 157},
                                {2000, 167},
                                {2500, 176}}),
                      19300, {3422, 3422, 2.845e5}),
                 "F. P. Incropera et al., Fundamentals of Heat and Mass Transfer, Table A.1 (tungsten, "
                 "100..2500 K, constant above); density 19300 kg/m3 and the heat of fusion 52.31 kJ/mol "
                 "(284.5 kJ/kg) at 3422 C from the CRC Handbook of Chemistry and Physics"});
  return all;
}

}  // namespace

const std::vector<MaterialTables>& materialTables() {
  // Initialised on the first call, once even with several threads, and kept until the program
  // ends, so references and pointers into it stay valid.
  static const std::vector<MaterialTables> kAll = build();
  return kAll;
}

// Compares the names exactly, case included, one after another; an unknown name gives null, which
// the caller must check. A pointer found points into the shared list and is not the caller's to
// free.
const MaterialTables* findMaterialTables(std::string_view name) {
  for (const auto& m : materialTables())
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace ph::physics
