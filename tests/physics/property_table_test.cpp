/*
 * Holds temperature-dependent material data to values worked by hand and to numerical quadrature.
 * PropertyTable interpolates one property, ThermalMaterial gathers the tables with melting and
 * transformation heats, and ThermalCurves integrates them into enthalpy and Kirchhoff curves and
 * turns enthalpy back into temperature. The check functions return a fault where building from the
 * same input throws. The integral and inverse tests share one material, so a change to its grid
 * points must be carried into their lists of cuts.
 */
#include "physics/property_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace ph::physics {
namespace {

TEST(PropertyTable, LinearBetweenPointsConstantBeyond) {
  const auto t = PropertyTable::fromPoints({{20, 50}, {220, 40}, {820, 25}});
  EXPECT_EQ(t.at(-100), 50);
  EXPECT_EQ(t.at(20), 50);
  // 120 is halfway from 20 to 220, so (50 + 40) / 2 = 45; 520 is halfway from 220 to 820, so (40 +
  // 25) / 2 = 32.5.
  EXPECT_DOUBLE_EQ(t.at(120), 45);
  EXPECT_DOUBLE_EQ(t.at(520), 32.5);
  EXPECT_EQ(t.at(820), 25);
  EXPECT_EQ(t.at(5000), 25);
  EXPECT_TRUE(PropertyTable::constant(3).isConstant());
  EXPECT_EQ(PropertyTable::constant(3).at(1e4), 3);
}

TEST(PropertyTable, FaultsNameThePoint) {
  using K = TableFault::Kind;
  const double nan = std::nan("");
  struct Row {
    std::vector<TablePoint> points;
    K kind;
    // Counted from 1; 0 goes with the empty table, which has no point to name.
    std::size_t point;
    const char* text;
  };
  // Equal temperatures are refused like falling ones, so a table cannot hold a jump, and a value
  // of exactly 0 is refused like a negative one.
  const Row rows[] = {
      {{}, K::Empty, 0, "a table needs at least one point"},
      {{{20, 1}, {10, 2}}, K::NotIncreasing, 2, "point 2's temperature is not above point 1's"},
      {{{20, 1}, {20, 2}}, K::NotIncreasing, 2, "point 2's temperature is not above point 1's"},
      {{{20, 1}, {30, 0}}, K::NotPositive, 2, "point 2's value is not positive"},
      {{{20, -1}}, K::NotPositive, 1, "point 1's value is not positive"},
      {{{20, 1}, {30, 2}, {nan, 2}}, K::NotFinite, 3, "point 3 is not a pair of finite numbers"},
      {{{20, 1}, {30, INFINITY}}, K::NotFinite, 2, "point 2 is not a pair of finite numbers"},
      {{{-300, 1}}, K::BelowAbsoluteZero, 1, "point 1's temperature is below absolute zero"},
  };
  for (const auto& r : rows) {
    const auto fault = PropertyTable::check(r.points);
    ASSERT_TRUE(fault) << r.text;
    EXPECT_EQ(fault->kind, r.kind) << r.text;
    EXPECT_EQ(fault->point, r.point) << r.text;
    EXPECT_EQ(fault->text(), r.text);
    EXPECT_THROW(PropertyTable::fromPoints(r.points), std::invalid_argument);
  }
  EXPECT_FALSE(PropertyTable::check({{20, 1}, {30, 2}}));
}

TEST(ThermalMaterial, FaultsNameTheKey) {
  struct Row {
    // Changes one field of a default material, so the key reported can only come from that field.
    std::function<void(ThermalMaterial&)> spoil;
    const char* key;
  };
  // constant() takes 0, -1 and NaN without complaint; such values are caught only when the whole
  // material is checked.
  const Row rows[] = {
      {[](ThermalMaterial& m) { m.conductivity = PropertyTable::constant(0); }, "conductivity"},
      {[](ThermalMaterial& m) { m.heatCapacity = PropertyTable::constant(-1); }, "heat-capacity"},
      {[](ThermalMaterial& m) { m.density = PropertyTable::constant(std::nan("")); }, "density"},
      {[](ThermalMaterial& m) { m.melting = LatentHeat{1500, 1400, 2.7e5}; }, "solidus"},
      {[](ThermalMaterial& m) { m.melting = LatentHeat{1400, 1500, -1}; }, "latent-heat"},
      {[](ThermalMaterial& m) { m.transformations = {{700, 800, 1e4}, {800, 750, 1e4}}; }, "transformations"},
      {[](ThermalMaterial& m) { m.transformations = {{700, 800, -5}}; }, "transformations"},
      {[](ThermalMaterial& m) { m.losses.convection = -1; }, "convection"},
      {[](ThermalMaterial& m) { m.losses.emissivity = 1.5; }, "emissivity"},
  };
  for (const auto& r : rows) {
    ThermalMaterial m;
    r.spoil(m);
    const auto fault = checkMaterial(m);
    ASSERT_TRUE(fault) << r.key;
    EXPECT_EQ(fault->key, r.key);
    EXPECT_FALSE(fault->text.empty());
    // The braces matter: as a statement, ThermalCurves(m); would declare a new variable m instead
    // of building curves from the material.
    EXPECT_THROW(ThermalCurves{m}, std::invalid_argument);
  }
  ThermalMaterial pure;
  pure.melting = LatentHeat{1084.6, 1084.6, 2.05e5};  // solidus = liquidus is a pure metal
  EXPECT_FALSE(checkMaterial(pure));
  // The default tables are constant, so the latent heat alone makes the answer false.
  EXPECT_FALSE(pure.constantProperties());
  EXPECT_TRUE(ThermalMaterial{}.constantProperties());
}

// A steel-like material with every feature: three tables, a melting range,
// a transformation heat over a range and one at a single temperature.
ThermalMaterial everything() {
  ThermalMaterial m;
  m.conductivity = PropertyTable::fromPoints({{20, 50}, {800, 25}, {1200, 30}});
  m.heatCapacity = PropertyTable::fromPoints({{20, 450}, {700, 800}, {760, 700}, {1000, 650}});
  m.density = PropertyTable::fromPoints({{20, 7850}, {1500, 7300}});
  m.melting = LatentHeat{1450, 1500, 2.7e5};
  // The first range straddles the heat capacity's point at 760, so table and latent pieces
  // overlap; the second starts and ends at 900, which makes its heat a jump in enthalpy.
  m.transformations = {{720, 780, 1.5e4}, {900, 900, 8e3}};
  return m;
}

// ∫ f from a to b by composite Simpson on a fine grid: f is smooth between
// the material's grid points, which the caller's limits respect.
double simpson(const std::function<double(double)>& f, double a, double b, int n = 2000) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  // Odd inner points weigh 4 and even ones 2, so n must be even. With a equal to b the step is 0
  // and so is the result, which the clamped latent integrals rely on.
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
  return s * h / 3;
}

TEST(ThermalCurves, EnthalpyIsTheIntegralOfTheTablesPlusTheLatentHeats) {
  const ThermalMaterial m = everything();
  const ThermalCurves curves(m);
  auto rhoC = [&](double t) { return m.density.at(t) * m.heatCapacity.at(t); };
  // Sensible heat from 0 °C by quadrature over the pieces, then the latent
  // parts by hand: ρ(T)·L spread over each range, ρ at the jump for the
  // isothermal one.
  const double cuts[] = {0, 20, 700, 720, 760, 780, 800, 900, 1000, 1200, 1450, 1500, 1800};
  double sensible = 0;
  for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
    sensible += simpson(rhoC, cuts[i], cuts[i + 1]);
    const double top = cuts[i + 1];
    // Unlike the sensible sum, this is taken afresh from 720 for each cut, with the upper limit
    // clamped to the range: nothing up to 720, 40 of the 60 degrees at 760, all of it from 780 on.
    // Dividing 1.5e4 by 60 gives the heat per degree.
    double latent = simpson([&](double t) { return m.density.at(t); }, 720, std::min(780.0, std::max(720.0, top))) *
                    1.5e4 / 60;
    latent += simpson([&](double t) { return m.density.at(t); }, 1450, std::min(1500.0, std::max(1450.0, top))) *
              2.7e5 / 50;
    const double below = sensible + latent;
    const double above = below + (top >= 900 ? m.density.at(900) * 8e3 : 0);
    // At the jump enthalpy() gives the lower side and enthalpyAbove() the upper; at the other cuts
    // the two must be equal to the bit.
    if (top == 900) {
      EXPECT_NEAR(curves.enthalpy(top), below, 1e-9 * below) << top;
      EXPECT_NEAR(curves.enthalpyAbove(top), above, 1e-9 * above) << top;
    } else {
      EXPECT_NEAR(curves.enthalpy(top), above, 1e-9 * above) << top;
      EXPECT_EQ(curves.enthalpy(top), curves.enthalpyAbove(top)) << top;
    }
  }
  EXPECT_EQ(curves.enthalpy(0), 0);
  // Below the first point ρc is constant at its first values.
  EXPECT_NEAR(curves.enthalpy(-100), -100 * rhoC(20), 1e-6);
}

TEST(ThermalCurves, InverseAndKirchhoffAreExact) {
  const ThermalMaterial m = everything();
  const ThermalCurves curves(m);
  int hint = 0;
  // Steps of 3.7 pass from 897.1 to 900.8, so no sample lands on the jump at 900, where one
  // temperature has many enthalpies.
  for (double t = -150; t < 2500; t += 3.7) {
    const double h = curves.enthalpy(t);
    const auto s = curves.state(h, hint);
    // The floor of 1 keeps the tolerance from vanishing near 0 °C.
    EXPECT_NEAR(s.celsius, t, 1e-11 * std::max(1.0, std::abs(t))) << t;
    EXPECT_NEAR(s.conductivity, m.conductivity.at(t), 1e-9) << t;
    EXPECT_NEAR(s.dTdH * curves.capacity(t), 1, 1e-9) << t;
    EXPECT_NEAR(curves.temperature(h), t, 1e-11 * std::max(1.0, std::abs(t))) << t;
  }
  // Φ against quadrature of the table, piece by piece.
  const double cuts[] = {0, 20, 800, 1200, 1600};
  // Like enthalpy, Φ counts from 0 °C. Only the conductivity's own points need cuts here, since no
  // other table enters.
  double phi = 0;
  for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
    phi += simpson([&](double t) { return m.conductivity.at(t); }, cuts[i], cuts[i + 1]);
    EXPECT_NEAR(curves.kirchhoff(cuts[i + 1]), phi, 1e-9 * phi);
  }
  // Inside the isothermal jump every enthalpy has the jump's temperature and
  // no slope.
  const double low = curves.enthalpy(900), high = curves.enthalpyAbove(900);
  // The density at 900 is about 7523, so the jump is about 6.02e7.
  EXPECT_NEAR(high - low, m.density.at(900) * 8e3, 1e-6);
  for (double f : {0.01, 0.5, 0.99}) {
    const auto s = curves.state(low + f * (high - low), hint);
    EXPECT_EQ(s.celsius, 900);
    // Heat goes in while the temperature stands still, so the slope is exactly 0, not the
    // reciprocal of a capacity.
    EXPECT_EQ(s.dTdH, 0);
  }
  // A hint from anywhere finds the same answer.
  for (int start : {0, 3, 7, 100, -5}) {
    int h = start;
    // 1475 is in the middle of the melting range, so the inverse must undo sensible and latent
    // heat together.
    EXPECT_NEAR(curves.state(curves.enthalpy(1475), h).celsius, 1475, 1e-9);
  }
}

TEST(ThermalCurves, ConstantMaterialIsLinear) {
  const ThermalCurves curves(ThermalMaterial::constant(16.7, 500, 7800));
  EXPECT_TRUE(curves.linear());
  // With constant properties enthalpy is just c·ρ·T, here 3.9e9, and Φ is k·T, negative below 0
  // °C.
  EXPECT_DOUBLE_EQ(curves.enthalpy(1000), 1000 * 500 * 7800.0);
  EXPECT_DOUBLE_EQ(curves.kirchhoff(-50), -50 * 16.7);
  EXPECT_DOUBLE_EQ(curves.lowestDiffusivity(), 16.7 / (500 * 7800.0));
  EXPECT_FALSE(ThermalCurves(everything()).linear());
}

}  // namespace
}  // namespace ph::physics
