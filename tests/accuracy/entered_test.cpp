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
#include "input/case_input.h"
#include "physics/case.h"

namespace ph::accuracy {
namespace {

// Draws cases over the ranges the case's checks accept, log-uniform where a
// range spans decades, and keeps those the checks accept (the relations
// between the values refuse some draws).
class CaseDraw {
 public:
  explicit CaseDraw(unsigned seed) : gen_(seed) {}

  // A random case of the named material, or of a made-up one when empty;
  // every other draw gives the flux as a power density.
  Case draw(const std::string& material) {
    for (;;) {
      CaseInput in;
      if (!material.empty()) {
        in.material = Given<std::string>{material, "--material"};
      } else {
        in.density = given(logUniform("density"), "--density");
        in.heatCapacity = given(logUniform("heat-capacity"), "--heat-capacity");
        in.conductivity = given(logUniform("conductivity"), "--conductivity");
      }
      in.pulse = given(logUniform("pulse"), "--pulse");
      const double ambient = uniform("ambient");
      in.ambient = given(ambient, "--ambient");
      double top = 0;
      if (flip()) {
        in.powerDensity = given(logUniform("power-density"), "--power-density");
      } else {
        top = std::uniform_real_distribution<double>(ambient, valueRange("surface-max").high)(gen_);
        in.surfaceMax = given(top, "--surface-max");
      }
      in.levelStep = given(logUniform("level-step"), "--level-step");
      in.depth = given(logUniform("depth"), "--depth");
      in.points = Given<long long>{std::uniform_int_distribution<long long>(3, 16)(gen_), "--points"};
      in.error = given(logUniform("error"), "--error");
      try {
        Case c = makeCase(in);
        // The first level anywhere between the ambient and the surface
        // maximum the flux gives.
        const double surface = c.surfaceMaxCelsius();
        in.firstLevel = given(std::uniform_real_distribution<double>(ambient, surface)(gen_), "--first-level");
        c = makeCase(in);
        if (c.builtIn) continue;
        return c;
      } catch (const CaseError&) {
        ++refused;
      }
    }
  }

  int refused = 0;

 private:
  static Given<double> given(double v, const char* where) { return Given<double>{v, where}; }
  bool flip() { return std::uniform_int_distribution<int>(0, 1)(gen_) == 1; }
  double uniform(const char* key) {
    const ValueRange& r = valueRange(key);
    return std::uniform_real_distribution<double>(r.low, r.high)(gen_);
  }
  double logUniform(const char* key) {
    const ValueRange& r = valueRange(key);
    return std::exp(std::uniform_real_distribution<double>(std::log(r.low), std::log(r.high))(gen_));
  }

  std::mt19937_64 gen_;
};

// The case as the accuracy tool's options, to run it again by hand.
std::string describe(const Case& c) {
  std::ostringstream o;
  o.precision(17);
  o << "pulseheat_accuracy --density " << c.density << " --heat-capacity " << c.heatCapacity
    << " --conductivity " << c.conductivity << " --pulse " << c.pulseMs;
  if (c.powerDensity) o << " --power-density " << *c.powerDensity;
  if (c.surfaceMax) o << " --surface-max " << *c.surfaceMax;
  o << " --ambient " << c.ambient << " --first-level " << c.firstLevel << " --level-step " << c.levelStep
    << " --depth " << c.depthMm << " --points " << c.points << " --error " << c.error;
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
constexpr int kCasesPerPreset = 8;

TEST(EnteredCaseTest, RandomCasesHoldAtEveryPoint) {
  CaseDraw draw(20261231);
  Worst worst;
  for (int n = 0; n < kRandomCases; ++n) expectHolds(draw.draw(""), worst);
  printWorst(worst);
  std::printf("%d draws refused by the case's checks\n", draw.refused);
}

TEST(EnteredCaseTest, EveryPresetHoldsAtEveryPoint) {
  CaseDraw draw(866);
  Worst worst;
  for (const Material& m : materials()) {
    for (int n = 0; n < kCasesPerPreset; ++n) expectHolds(draw.draw(m.name), worst);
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
