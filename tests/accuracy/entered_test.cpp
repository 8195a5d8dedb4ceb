// Entered cases held against the exact solution: a few hundred seeded random
// cases spread over the accepted ranges and every preset material, every
// point of each, every printed value within one unit of its last printed
// digit (a moment within two units or 0.5 %) and every stored value within
// the bound of one rounding to single precision and the conditioning of the
// double-precision field at its moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/entered_check.h"
#include "core/case.h"

namespace ph::accuracy {
namespace {

// The ranges the cases are drawn from: inside what the case's checks accept.
struct Ranges {
  double pulseMs[2] = {0.01, 1000};
  double density[2] = {1000, 20000};
  double heatCapacity[2] = {100, 2000};
  double conductivity[2] = {1, 400};
  double surfaceRise[2] = {50, 3000};  // K
  double ambient[2] = {-50, 500};      // °C
  double depthMm[2] = {0.001, 10};
  int points[2] = {3, 16};
  double error[2] = {1e-5, 1e-2};
};

// The preset materials' density, specific heat and conductivity.
struct Preset {
  const char* name;
  double density, heatCapacity, conductivity;
};
constexpr Preset kPresets[] = {
    {"builtin", 7800, 500, 16.7},    {"c45", 7850, 480, 49.8},     {"42crmo4", 7850, 473, 42.6},
    {"x5crni18-10", 7900, 500, 15.0}, {"ti6al4v", 4430, 526, 6.7}, {"al6061", 2700, 896, 167.0},
    {"copper", 8960, 385, 401.0},    {"tungsten", 19300, 132, 173.0},
};

class CaseDraw {
 public:
  explicit CaseDraw(unsigned seed) : gen_(seed) {}

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  double logUniform(const double (&r)[2]) { return std::exp(uniform(std::log(r[0]), std::log(r[1]))); }
  int whole(const int (&r)[2]) { return std::uniform_int_distribution<int>(r[0], r[1])(gen_); }

  // The pulse, flux, ambient, ladder and depths of a random case; every
  // other case gives the flux as a power density.
  void drawRest(Case& c, int n) {
    const Ranges r;
    c.pulseMs = logUniform(r.pulseMs);
    c.ambient = uniform(r.ambient[0], r.ambient[1]);
    const double rise = logUniform(r.surfaceRise);
    if (n % 2 == 0) {
      c.surfaceMax = c.ambient + rise;
    } else {
      // The power density that gives the drawn rise, to four digits.
      const double a = c.diffusivity();
      const double q0 = rise * c.conductivity / (2.0 * std::sqrt(a * c.pulseSeconds() / M_PI));
      const double pd = q0 * 1e-4;
      const double scale = std::pow(10.0, std::floor(std::log10(pd)) - 3);
      c.powerDensity = std::round(pd / scale) * scale;
    }
    const double top = c.surfaceMaxCelsius();
    // Levels anywhere between the ambient and the surface maximum, the
    // ladder from one level up to the table's 499.
    c.firstLevel = uniform(c.ambient + 1e-3 * (top - c.ambient), top);
    const double span = top - c.firstLevel;
    const double levels[2] = {1.0, 450.0};
    c.levelStep = std::max(1.0, span / logUniform(levels));
    c.depthMm = logUniform(r.depthMm);
    c.points = whole(r.points);
    c.error = logUniform(r.error);
    c.builtIn = false;
  }

  Case random(int n) {
    const Ranges r;
    Case c;
    c.material = "own";
    c.density = logUniform(r.density);
    c.heatCapacity = logUniform(r.heatCapacity);
    c.conductivity = logUniform(r.conductivity);
    drawRest(c, n);
    return c;
  }

  Case preset(const Preset& p, int n) {
    Case c;
    c.material = p.name;
    c.density = p.density;
    c.heatCapacity = p.heatCapacity;
    c.conductivity = p.conductivity;
    drawRest(c, n);
    return c;
  }

 private:
  std::mt19937_64 gen_;
};

std::string describe(const Case& c) {
  std::ostringstream o;
  o.precision(9);
  o << c.material << " density " << c.density << " heat-capacity " << c.heatCapacity
    << " conductivity " << c.conductivity << " pulse " << c.pulseMs;
  if (c.powerDensity) o << " power-density " << *c.powerDensity;
  if (c.surfaceMax) o << " surface-max " << *c.surfaceMax;
  o << " ambient " << c.ambient << " first-level " << c.firstLevel << " level-step " << c.levelStep
    << " depth " << c.depthMm << " points " << c.points;
  return o.str();
}

// The largest figures over all the cases, for the report of the run.
struct Worst {
  double printedUnits = 0, momentUnits = 0, boundRatio = 0;
  std::string printedWhere, momentWhere, boundWhere;
  long values = 0;
  long points = 0;

  void add(const Case& c, const CaseCheck& check) {
    points += check.points;
    for (const PrintedValue& v : check.values) {
      ++values;
      const std::string where = v.name + " j " + std::to_string(v.j) + " row " + std::to_string(v.row) +
                                " (" + describe(c) + ")";
      double& units = v.moment ? momentUnits : printedUnits;
      if (v.printedUnits > units) {
        units = v.printedUnits;
        (v.moment ? momentWhere : printedWhere) = where;
      }
      const double ratio = v.bound > 0 ? std::fabs(v.stored - v.exact) / v.bound : 0;
      if (ratio > boundRatio) {
        boundRatio = ratio;
        boundWhere = where;
      }
    }
  }
};

void expectHolds(const Case& c, Worst& worst) {
  const CaseCheck check = checkCase(c);
  worst.add(c, check);
  for (const std::string& f : check.faults) ADD_FAILURE() << f << "\n  case: " << describe(c);
  for (const PrintedValue& v : check.values) {
    EXPECT_TRUE(v.printedWithin()) << v.name << " at point " << v.j << " row " << v.row << ": printed '"
                                   << v.printed << "', exact " << v.exact << " (" << v.printedUnits
                                   << " units)\n  case: " << describe(c);
    EXPECT_TRUE(v.storedWithin()) << v.name << " at point " << v.j << " row " << v.row << ": stored "
                                  << v.stored << ", exact " << v.exact << ", bound " << v.bound
                                  << "\n  case: " << describe(c);
  }
}

void printWorst(const Worst& w) {
  std::printf("%ld values of %ld points; largest printed deviation %.3f units of the last digit (%s)\n",
              w.values, w.points, w.printedUnits, w.printedWhere.c_str());
  std::printf("largest printed moment deviation %.3f units (%s)\n", w.momentUnits, w.momentWhere.c_str());
  std::printf("largest stored deviation %.3f of its bound (%s)\n", w.boundRatio, w.boundWhere.c_str());
}

constexpr int kRandomCases = 300;
constexpr int kCasesPerPreset = 6;

TEST(EnteredCaseTest, RandomCasesHoldAtEveryPoint) {
  CaseDraw draw(20261231);
  Worst worst;
  for (int n = 0; n < kRandomCases; ++n) expectHolds(draw.random(n), worst);
  printWorst(worst);
}

TEST(EnteredCaseTest, EveryPresetHoldsAtEveryPoint) {
  CaseDraw draw(866);
  Worst worst;
  for (const Preset& p : kPresets) {
    for (int n = 0; n < kCasesPerPreset; ++n) expectHolds(draw.preset(p, n), worst);
  }
  printWorst(worst);
}

// The built-in material with another surface maximum, and the built-in
// values given as an entered case: the surface reaches its maximum exactly
// and the 0.01 µm point holds like any other.
TEST(EnteredCaseTest, TheBuiltInSetEnteredHoldsWithoutItsDeviations) {
  Worst worst;
  Case c;
  c.builtIn = false;
  expectHolds(c, worst);
  c.surfaceMax = 1500;
  expectHolds(c, worst);
  c.firstLevel = 1400;  // one level, a thin ladder
  c.levelStep = 99.999;
  expectHolds(c, worst);
}

}  // namespace
}  // namespace ph::accuracy
