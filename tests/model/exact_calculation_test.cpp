// An entered case's calculation: its state from the case's own fields, the
// built-in case's state untouched, the events the views rely on in the
// order the original method tells them, the ladder against the stored
// maximum, and the table's size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/calculation.h"
#include "model/exact_calculation.h"
#include "physics/case.h"
#include "support/cases.h"

namespace ph {
namespace {

#define EXPECT_SAME_FIELDS(a, b, ...)                                              \
  do {                                                                           \
    for (auto f : {__VA_ARGS__}) EXPECT_EQ((a).*f, (b).*f);                        \
  } while (0)

TEST(CalculationOfTest, TheBuiltInCaseGivesTheBuiltInState) {
  for (const Language language : {kEnglish, kRussian}) {
    const CalcState want = builtInCalculation(language);
    const CalcState got = calculationOf(Case{}, language);
    EXPECT_SAME_FIELDS(got, want, &CalcState::zlast, &CalcState::zj, &CalcState::G, &CalcState::c,
                       &CalcState::k, &CalcState::a, &CalcState::q0, &CalcState::to, &CalcState::To,
                       &CalcState::Tmax, &CalcState::Tk, &CalcState::Ti, &CalcState::dz, &CalcState::err,
                       &CalcState::cp1, &CalcState::cp2, &CalcState::cp3);
    EXPECT_EQ(got.n, want.n);
    EXPECT_EQ(got.language, want.language);
  }
}

// Hand-worked: an aluminium-like material, 2 ms, the surface 500 K above
// 20 °C. a = 200/(2700·900) = 8.230453e-5 m²/s; q0 = 500·200·sqrt(pi/(a·to))/2
// = 2.184329e8 W/m²; cp3 = 500·sqrt(a/to) = 101.4301 K·m/s.
TEST(CalculationOfTest, AnEnteredCaseTakesEveryFieldFromItsOwnValues) {
  Case c;
  c.builtIn = false;
  c.density = 2700;
  c.heatCapacity = 900;
  c.conductivity = 200;
  c.pulseMs = 2;
  c.surfaceMax = 520;
  c.ambient = 20;
  c.firstLevel = 100;
  c.levelStep = 50;
  c.depthMm = 1.5;
  c.points = 7;
  c.error = 1e-5;
  const CalcState s = calculationOf(c, kRussian);
  EXPECT_EQ(s.n, 7);
  EXPECT_FLOAT_EQ(s.zlast, 1.5e-3f);
  EXPECT_FLOAT_EQ(s.to, 2e-3f);
  EXPECT_FLOAT_EQ(s.Tmax, 520.0f);
  EXPECT_FLOAT_EQ(s.To, 20.0f);
  EXPECT_FLOAT_EQ(s.Tk, 100.0f);
  EXPECT_FLOAT_EQ(s.Ti, 50.0f);
  EXPECT_FLOAT_EQ(s.G, 2700.0f);
  EXPECT_FLOAT_EQ(s.c, 900.0f);
  EXPECT_FLOAT_EQ(s.k, 200.0f);
  EXPECT_NEAR(s.a, 8.230453e-5, 1e-11);
  EXPECT_NEAR(s.q0, 2.184329e8, 30);
  EXPECT_NEAR(s.cp1, 3037.5, 1e-3);
  EXPECT_NEAR(s.cp2, 1.0921646e6, 0.2);
  EXPECT_NEAR(s.cp3, 101.4301, 1e-4);
  EXPECT_FLOAT_EQ(s.err, 1e-5f);
  EXPECT_EQ(s.language, kRussian);
}

// The built-in values entered: the flux now raises the surface by
// Tmax - To = 1980 K, not by Tmax, so q0 is 1980/2000 of the built-in one,
// and the surface maximum in the echo is still 2000 °C.
TEST(CalculationOfTest, TheBuiltInValuesEnteredLoseTheSurfaceDeviation) {
  Case c;
  c.builtIn = false;
  const CalcState entered = calculationOf(c, kEnglish);
  const CalcState builtIn = builtInCalculation(kEnglish);
  EXPECT_NEAR(entered.q0 / builtIn.q0, 0.99, 1e-6);
  EXPECT_EQ(entered.Tmax, 2000.0f);
  EXPECT_NEAR(entered.a, builtIn.a, 3e-7 * builtIn.a);  // 16.7 against 16.7f
}

// The events a calculation tells, as one line each.
class EventLog : public CalcObserver {
 public:
  Proceed surfaceStarted(const CalcState& c) override {
    add("surface i0 " + std::to_string(c.i0));
    return stopAt == "surface" ? Proceed::kStop : Proceed::kGoOn;
  }
  void volumeStarted(const CalcState&) override { add("volume"); }
  void pointStarted(const PointStart& p) override { add("point " + std::to_string(p.j)); }
  Proceed extremesFound(const CalcState& c, const Extremes&) override {
    add("extremes " + std::to_string(c.j) + " i0 " + std::to_string(c.i0) + " nrow " + std::to_string(c.nrow));
    return stopAt == "extremes " + std::to_string(c.j) ? Proceed::kStop : Proceed::kGoOn;
  }
  void searchFailed(const BracketFailure&) override { add("failed"); }
  void crossingFound(const Crossing& x) override {
    add(std::string(x.side == Side::kHeating ? "up " : "down ") + std::to_string(x.row));
  }
  void pointEnded(const CalcState& c) override { add("end " + std::to_string(c.j)); }
  void volumeEnded(const CalcState&) override { add("volume end"); }

  std::vector<std::string> lines;
  std::string stopAt;

 private:
  void add(std::string s) { lines.push_back(std::move(s)); }
};

// What a calculation of `points` points with the given i0 per point tells,
// in the original method's order.
std::vector<std::string> expectedEvents(const std::vector<Integer>& i0) {
  std::vector<std::string> e{"surface i0 " + std::to_string(i0[0]), "end 1", "volume"};
  for (std::size_t n = 1; n < i0.size(); ++n) {
    const std::string j = std::to_string(n + 1);
    const Integer nrow = 2 * i0[n] - 1;
    e.push_back("point " + j);
    e.push_back("extremes " + j + " i0 " + std::to_string(i0[n]) + " nrow " + std::to_string(nrow));
    for (Integer r = 1; r < i0[n]; ++r) e.push_back("up " + std::to_string(r));
    for (Integer r = i0[n] + 1; r <= nrow; ++r) e.push_back("down " + std::to_string(r));
    e.push_back("end " + j);
  }
  e.push_back("volume end");
  return e;
}

std::vector<Integer> peakRows(const Case& c, CalcState s) {
  PointLog log;
  calculateCase(c, s, log);
  std::vector<Integer> rows;
  for (const CalcState& p : log.points) rows.push_back(p.i0);
  return rows;
}

TEST(CalculateExactTest, TellsTheEventsInTheOriginalOrder) {
  // The built-in method's own order, recorded the same way, first.
  {
    EventLog log;
    CalcState s = builtInCalculation(kEnglish);
    calculate(s, log);
    EXPECT_EQ(log.lines, expectedEvents(peakRows(Case{}, builtInCalculation(kEnglish))));
  }
  Case c = support::c45Pulse();
  c.depthMm = 0.5;
  c.points = 9;
  const std::vector<Integer> rows = peakRows(c, calculationOf(c, kEnglish));
  ASSERT_EQ(rows.size(), 9u);
  EventLog log;
  CalcState s = calculationOf(c, kEnglish);
  EXPECT_EQ(calculateExact(c, s, log), Proceed::kGoOn);
  EXPECT_EQ(log.lines, expectedEvents(rows));
  EXPECT_EQ(s.j, 9);
}

TEST(CalculateExactTest, StopsWhereTheObserverSays) {
  Case c;
  c.builtIn = false;
  c.surfaceMax = 1500;
  {
    EventLog log;
    log.stopAt = "surface";
    CalcState s = calculationOf(c, kEnglish);
    EXPECT_EQ(calculateExact(c, s, log), Proceed::kStop);
    EXPECT_EQ(log.lines, std::vector<std::string>{"surface i0 14"});
  }
  EventLog log;
  log.stopAt = "extremes 3";
  CalcState s = calculationOf(c, kEnglish);
  EXPECT_EQ(calculateExact(c, s, log), Proceed::kStop);
  ASSERT_GE(log.lines.size(), 2u);
  EXPECT_EQ(log.lines.back().rfind("extremes 3", 0), 0u) << log.lines.back();
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "end 3"), 0);
}

// The trace's "Tu", the temperature at the crossing moment found, is the
// exact field's there: the level itself to single precision, at the
// 0.01 µm point too, where the approximate functions cannot resolve it.
TEST(CalculateExactTest, ACrossingReachesItsLevel) {
  struct Crossings : CalcObserver {
    void crossingFound(const Crossing& x) override { found.push_back(x); }
    std::vector<Crossing> found;
  } log;
  Case c;
  c.builtIn = false;
  c.surfaceMax = 1800;
  CalcState s = calculationOf(c, kEnglish);
  calculateExact(c, s, log);
  ASSERT_GT(log.found.size(), 100u);
  for (const Crossing& x : log.found) {
    EXPECT_NEAR(x.reached(), x.T, 2e-7 * x.T) << "row " << x.row;
  }
}

// A point whose maximum stays below the first level ends the calculation,
// as in the original method: its table is the peak row alone.
TEST(CalculateExactTest, APointBelowTheFirstLevelIsTheLast) {
  Case c;
  c.builtIn = false;
  c.surfaceMax = 1000;
  c.firstLevel = 900;
  c.depthMm = 1.0;
  c.points = 16;
  PointLog log;
  CalcState s = calculationOf(c, kEnglish);
  calculateExact(c, s, log);
  ASSERT_LT(log.points.size(), 16u);
  const CalcState& last = log.points.back();
  EXPECT_EQ(last.i0, 1);
  EXPECT_EQ(last.nrow, 1);
  EXPECT_LT(last.u3, 900.0f);
  for (std::size_t n = 0; n + 1 < log.points.size(); ++n) EXPECT_GE(log.points[n].i0, 2);
}

// The rows of the table are the levels strictly below the stored maximum:
// a level a float step below it counts, one the maximum rounds onto is the
// peak row itself.
TEST(LevelsBelowTest, CountsTheLevelsBelowTheStoredMaximum) {
  EXPECT_EQ(levelsBelow(200, 100, 2000.0f), 18);
  EXPECT_EQ(levelsBelow(200, 100, std::nextafter(2000.0f, 3000.0f)), 19);
  EXPECT_EQ(levelsBelow(200, 100, 200.0f), 0);
  EXPECT_EQ(levelsBelow(200, 100, 150.0f), 0);
  // 1900.00001 rounds onto 1900: not below a maximum of 1900.
  EXPECT_EQ(levelsBelow(200.00001, 100, 1900.0f), 17);
  EXPECT_EQ(levelsBelow(199.99, 100, 1900.0f), 18);
}

TEST(CalculateExactTest, ALadderBeyondTheTableIsRefused) {
  Case c;
  c.builtIn = false;
  c.surfaceMax = 2000;
  c.firstLevel = 21;
  c.levelStep = 1;  // 1979 levels below the surface maximum
  PointLog log;
  CalcState s = calculationOf(c, kEnglish);
  EXPECT_THROW(calculateExact(c, s, log), TableFull);
}

// Every row the table holds is a crossing of its level at the moment
// stored: hundreds of rows, filled to the last one.
TEST(CalculateExactTest, HundredsOfRowsMirrorEachOther) {
  const Case c = support::rows991();
  PointLog log;
  CalcState s = calculationOf(c, kEnglish);
  calculateExact(c, s, log);
  ASSERT_EQ(log.points.size(), 5u);
  EXPECT_EQ(log.points[0].nrow, 991);
  for (const CalcState& p : log.points) {
    for (Integer i = 1; i < p.i0; ++i) {
      EXPECT_EQ(p.T(i), p.T(2 * p.i0 - i));
      EXPECT_LT(p.t(i), p.t(i + 1)) << "point " << p.j << " row " << i;
      EXPECT_LT(p.t(2 * p.i0 - i - 1), p.t(2 * p.i0 - i)) << "point " << p.j << " row " << i;
      EXPECT_GT(p.v(i), 0.0f);
      EXPECT_LT(p.v(2 * p.i0 - i), 0.0f);
    }
  }
}

}  // namespace
}  // namespace ph
