#include "accuracy/entered_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "accuracy/capture.h"
#include "records/layout.h"

namespace ph::accuracy {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMsPerSecond = 1000.0;
// Half a unit in the last place of single precision, relative: one rounding.
constexpr double kUnit = 0x1p-24;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Roundings a double-precision figure of the field gathers, in units of the
// magnitude of the terms it is the difference of (each term, ierfc's own
// two terms, the scales); for the program's figure and the oracle's alike.
constexpr double kDoubleRoundings = 32;
// The moment rule: two units of the last printed digit, or this fraction.
constexpr double kMomentFraction = 0.005;

// A printed number and the unit of its last digit.
struct Printed {
  double value = 0;
  double unit = 0;
  bool ok = false;
};

// Reads a number as the report's F, E and G editing write it: "2000.",
// "  .33", "0.826E-02", "-1.81E+07", and "0.123-100" for a three-digit
// exponent.
Printed readPrinted(const std::string& field) {
  Printed p;
  const auto first = field.find_first_not_of(' ');
  if (first == std::string::npos) return p;
  const auto last = field.find_last_not_of(' ');
  const std::string s = field.substr(first, last - first + 1);
  if (s.find('*') != std::string::npos) return p;
  std::size_t e = s.find_first_of("EeDd");
  std::string mantissa = s, exponent;
  if (e != std::string::npos) {
    mantissa = s.substr(0, e);
    exponent = s.substr(e + 1);
  } else {
    e = s.find_first_of("+-", 1);
    if (e != std::string::npos) {
      mantissa = s.substr(0, e);
      exponent = s.substr(e);
    }
  }
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const int exp = exponent.empty() ? 0 : std::atoi(exponent.c_str());
  p.value = std::strtod(mantissa.c_str(), nullptr) * std::pow(10.0, exp);
  p.unit = std::pow(10.0, exp - decimals);
  p.ok = true;
  return p;
}

// The descriptors a value is printed with, English and Russian.
struct Edits {
  const char* english;
  const char* russian;
};

class Collector {
 public:
  explicit Collector(CaseCheck& out) : out_(out) {}

  void add(Integer j, Integer row, const char* name, bool moment, Real stored, double exact,
           double bound, Edits edits) {
    PrintedValue v;
    v.j = j;
    v.row = row;
    v.name = name;
    v.moment = moment;
    v.stored = stored;
    v.exact = exact;
    v.bound = bound + kUnit * std::fabs(exact);
    for (const char* edit : {edits.english, edits.russian}) {
      const std::string text = formatRecords(Layout(edit), {Value(stored)}).front();
      const Printed p = readPrinted(text);
      double units = std::numeric_limits<double>::infinity();
      double relative = units;
      if (p.ok) {
        units = std::fabs(p.value - exact) / p.unit;
        relative = exact != 0 ? std::fabs(p.value - exact) / std::fabs(exact) : (p.value == 0 ? 0 : units);
      }
      if (units >= v.printedUnits) {
        v.printedUnits = units;
        v.printedRelative = relative;
        v.printed = text;
      }
    }
    out_.values.push_back(v);
  }

 private:
  CaseCheck& out_;
};

constexpr Edits kTableMoment{"G12.3", "G12.3"};
constexpr Edits kTableLevel{"F6.0", "F6.0"};
constexpr Edits kTableRate{"E11.3", "E11.3"};
constexpr Edits kTimeAbove{"G11.3", "G11.3"};
constexpr Edits kTemperature{"F8.0", "F8.0"};
constexpr Edits kMoment{"G11.3", "G11.2"};
constexpr Edits kRate{"G11.3", "G11.3"};

// How far a double-precision figure of the field may be off at a moment,
// from the magnitude of the terms it is the difference of: the rise, rate
// and gradient and the slopes and curvatures the extrema are roots of.
struct Conditioning {
  double rise, rate, gradient;               // K, K/s, K/m
  double rateSlope, rateCurvature;           // K/s², K/s³
  double gradientSlope, gradientCurvature;   // K/(m·s), K/(m·s²)
  double riseNoise, rateNoise, gradientNoise;
  double rateSlopeNoise, gradientSlopeNoise;
};

Conditioning conditioningAt(const DepthSolution& s, Moment m) {
  const double p1 = s.timeScale();
  Conditioning c{};
  c.rise = s.rise(m);
  c.rate = s.rate(m);
  c.gradient = s.gradient(m);
  c.rateSlope = s.rateSlope(m);
  c.rateCurvature = s.rateScale() * (rateTermCurvature(m.tau) - rateTermCurvature(m.d)) / (p1 * p1);
  c.gradientSlope = s.gradientSlope(m);
  c.gradientCurvature =
      s.gradientScale() * (gradientTermCurvature(m.d) - gradientTermCurvature(m.tau)) / (p1 * p1);
  const double k = kDoubleRoundings * kEps;
  for (const double x : {m.tau, m.d}) {
    if (x <= 0) continue;
    // ierfc(1/sqrt(x)) loses about 2/x of its digits to its own two terms.
    c.riseNoise += k * s.riseScale() * riseTerm(x) * (1.0 + 2.0 / x);
    c.rateNoise += k * s.rateScale() * rateTerm(x);
    c.gradientNoise += k * s.gradientScale() * gradientTerm(x);
    c.rateSlopeNoise += k * s.rateScale() * std::fabs(rateTermSlope(x)) / p1;
    c.gradientSlopeNoise += k * s.gradientScale() * gradientTermSlope(x) / p1;
  }
  c.riseNoise += k * std::fabs(c.rise);
  return c;
}

// The moment error (s) of a root of a slope with noise `noise` and
// derivative `curvature`, and of a crossing of a rise with noise over rate.
double rootSpread(double noise, double curvature) {
  return noise / std::fabs(curvature);
}

void checkEcho(const Case& c, const Problem& p, const CalcState& s, Collector& out) {
  const double k = kDoubleRoundings * kEps;
  const double Tmax = p.To + physicalSurfaceRise(p);
  // Values the writer scales are rounded twice: stored, then scaled.
  const auto twice = [](double x) { return kUnit * std::fabs(x); };
  out.add(0, 0, "zlast", false, single(double{s.zlast} * 1000.0), c.depthMm, twice(c.depthMm),
          {"G11.2", "G11.2"});
  out.add(0, 0, "to", false, single(double{s.to} * 1000.0), c.pulseMs, twice(c.pulseMs), {"G11.2", "G11.2"});
  out.add(0, 0, "Tmax", false, s.Tmax, Tmax, k * std::fabs(Tmax), {"F6.0", "F6.0"});
  out.add(0, 0, "To", false, s.To, c.ambient, 0, {"F6.0", "F6.0"});
  out.add(0, 0, "Tk", false, s.Tk, c.firstLevel, 0, {"F6.0", "F6.0"});
  out.add(0, 0, "Ti", false, s.Ti, c.levelStep, 0, {"F6.0", "F6.0"});
  out.add(0, 0, "G", false, s.G, c.density, 0, {"F6.0", "F6.0"});
  out.add(0, 0, "c", false, s.c, c.heatCapacity, 0, {"F6.0", "F6.0"});
  out.add(0, 0, "k", false, s.k, c.conductivity, 0, {"G10.2", "G11.3"});
  out.add(0, 0, "a", false, s.a, p.a, k * p.a, {"G11.2", "G11.2"});
  out.add(0, 0, "q0", false, single(double{s.q0} * 1e-4), p.q0 * 1e-4, (k + kUnit) * p.q0 * 1e-4,
          {"1P,E12.2", "G11.2"});
  out.add(0, 0, "err", false, s.err, c.error, 0, {"1P,E12.2", "1P,E12.2"});
}

void checkSurface(const Problem& p, const CalcState& s, Collector& out) {
  const double D = physicalSurfaceRise(p);
  const ExactPoint e = exactSurfacePoint(p, D);
  const double k = kDoubleRoundings * kEps;
  out.add(1, 0, "Tmax", false, s.Tmax, p.To + D, k * (p.To + D), kTemperature);
  out.add(1, 0, "t3", true, s.t3, p.to * kMsPerSecond, 0, {"G11.3", "G8.2"});
  out.add(1, 0, "q0", false, single(double{s.q0} * 1e-4), p.q0 * 1e-4, (k + kUnit) * p.q0 * 1e-4,
          {"G11.3", "G12.3"});
  const Integer levels = s.i0 - 1;
  for (Integer m = 0; m < levels && m < static_cast<Integer>(e.heating.size()); ++m) {
    const Crossing& up = e.heating[static_cast<std::size_t>(m)];
    const Crossing& down = e.cooling[static_cast<std::size_t>(m)];
    const Integer rowUp = m + 1, rowDown = 2 * s.i0 - 1 - m;
    const double r = (up.level - p.To) / D;
    // The cooling rate's two terms cancel as the level nears the peak.
    const double coolingNoise = k * D / (2.0 * p.to) * (2.0 / (r + 1.0 / r) + 2.0 / (1.0 / r - r));
    out.add(1, rowUp, "t", true, s.t(rowUp), up.t * kMsPerSecond, k * up.t * kMsPerSecond, kTableMoment);
    out.add(1, rowUp, "T", false, s.T(rowUp), up.level, 0, kTableLevel);
    out.add(1, rowUp, "v", false, s.v(rowUp), up.rate, k * std::fabs(up.rate), kTableRate);
    out.add(1, rowUp, "g", false, s.g(rowUp), up.gradient, k * std::fabs(up.gradient), kTableRate);
    out.add(1, rowDown, "t", true, s.t(rowDown), down.t * kMsPerSecond, k * down.t * kMsPerSecond,
            kTableMoment);
    out.add(1, rowDown, "T", false, s.T(rowDown), down.level, 0, kTableLevel);
    out.add(1, rowDown, "v", false, s.v(rowDown), down.rate, coolingNoise, kTableRate);
    out.add(1, rowDown, "g", false, s.g(rowDown), down.gradient, 0, kTableRate);
    const Real above = single(double{s.t(rowDown)} - double{s.t(rowUp)});
    out.add(1, rowUp, "dt", true, above, e.above[static_cast<std::size_t>(m)] * kMsPerSecond,
            kUnit * (double{s.t(rowUp)} + double{s.t(rowDown)}) + k * down.t * kMsPerSecond,
            kTimeAbove);
  }
  out.add(1, s.i0, "T", false, s.T(s.i0), p.To + D, k * (p.To + D), kTableLevel);
  out.add(1, s.i0, "t", true, s.t(s.i0), p.to * kMsPerSecond, 0, kTableMoment);
  out.add(1, s.i0, "v", false, s.v(s.i0), D / (2.0 * p.to), k * D / p.to, kTableRate);
  out.add(1, s.i0, "g", false, s.g(s.i0), -p.q0 / p.k, k * p.q0 / p.k, kTableRate);
}

void checkDepth(const Problem& p, const CalcState& s, double z, Collector& out) {
  const DepthSolution sol(p, z);
  const ExactPoint e = exactDepthPoint(p, z);
  const Integer j = s.j;
  const auto ms = [](double seconds) { return seconds * kMsPerSecond; };

  // An extremum: the moment's spread from the noise of the slope whose root
  // it is, the value's from its own noise and the spread squared.
  const Conditioning c3 = conditioningAt(sol, e.maxRise.at);
  const double d3 = rootSpread(c3.rateNoise, c3.rateSlope) + kEps * e.maxRise.t;
  out.add(j, 0, "t3", true, s.t3, ms(e.maxRise.t), ms(d3), kMoment);
  out.add(j, 0, "u3", false, s.u3, p.To + e.maxRise.rise,
          0.5 * std::fabs(c3.rateSlope) * d3 * d3 + c3.riseNoise, kTemperature);

  // The fastest heating and cooling: roots of the rate's slope.
  const auto rateExtreme = [&](const Extreme& x, const char* t, Real st, const char* u, Real su, const char* v,
                               Real sv) {
    const Conditioning cx = conditioningAt(sol, x.at);
    const double d = rootSpread(cx.rateSlopeNoise, cx.rateCurvature) + kEps * x.t;
    out.add(j, 0, t, true, st, ms(x.t), ms(d), kMoment);
    out.add(j, 0, u, false, su, p.To + x.rise, std::fabs(cx.rate) * d + cx.riseNoise, kTemperature);
    out.add(j, 0, v, false, sv, x.rate, 0.5 * std::fabs(cx.rateCurvature) * d * d + cx.rateNoise, kRate);
  };
  rateExtreme(e.maxHeating, "t2", s.t2, "u2", s.u2, "v2", s.v2);
  rateExtreme(e.maxCooling, "t4", s.t4, "u4", s.u4, "v4", s.v4);

  const Conditioning c5 = conditioningAt(sol, e.maxGradient.at);
  const double d5 = rootSpread(c5.gradientSlopeNoise, c5.gradientCurvature) + kEps * e.maxGradient.t;
  out.add(j, 0, "t5", true, s.t5, ms(e.maxGradient.t), ms(d5), kMoment);
  out.add(j, 0, "u5", false, s.u5, p.To + e.maxGradient.rise, std::fabs(c5.rate) * d5 + c5.riseNoise,
          kTemperature);
  out.add(j, 0, "g5", false, s.g5, e.maxGradient.gradient,
          0.5 * std::fabs(c5.gradientCurvature) * d5 * d5 + c5.gradientNoise, kRate);

  // The peak row: the rate is 0 there up to the moment's spread.
  out.add(j, s.i0, "t", true, s.t(s.i0), ms(e.maxRise.t), ms(d3), kTableMoment);
  out.add(j, s.i0, "T", false, s.T(s.i0), p.To + e.maxRise.rise,
          0.5 * std::fabs(c3.rateSlope) * d3 * d3 + c3.riseNoise, kTableLevel);
  out.add(j, s.i0, "v", false, s.v(s.i0), e.maxRise.rate, std::fabs(c3.rateSlope) * d3 + c3.rateNoise,
          kTableRate);
  out.add(j, s.i0, "g", false, s.g(s.i0), e.maxRise.gradient,
          std::fabs(c3.gradientSlope) * d3 + c3.gradientNoise, kTableRate);

  const Integer levels = std::min<Integer>(s.i0 - 1, static_cast<Integer>(e.heating.size()));
  double spreadUp = 0, spreadDown = 0;
  const auto crossing = [&](Integer row, const Crossing& x, double& spread) {
    const Conditioning cx = conditioningAt(sol, x.at);
    spread = cx.riseNoise / std::fabs(cx.rate) + kEps * x.t;
    out.add(j, row, "t", true, s.t(row), ms(x.t), ms(spread), kTableMoment);
    out.add(j, row, "T", false, s.T(row), x.level, 0, kTableLevel);
    out.add(j, row, "v", false, s.v(row), x.rate, std::fabs(cx.rateSlope) * spread + cx.rateNoise,
            kTableRate);
    out.add(j, row, "g", false, s.g(row), x.gradient,
            std::fabs(cx.gradientSlope) * spread + cx.gradientNoise, kTableRate);
  };
  for (Integer m = 0; m < levels; ++m) {
    const Integer rowUp = m + 1, rowDown = 2 * s.i0 - 1 - m;
    const Crossing& up = e.heating[static_cast<std::size_t>(m)];
    const Crossing& down = e.cooling[static_cast<std::size_t>(m)];
    crossing(rowUp, up, spreadUp);
    crossing(rowDown, down, spreadDown);
    const Real above = single(double{s.t(rowDown)} - double{s.t(rowUp)});
    // Both stored moments' roundings count against their difference.
    out.add(j, rowUp, "dt", true, above, ms(e.above[static_cast<std::size_t>(m)]),
            kUnit * (double{s.t(rowUp)} + double{s.t(rowDown)}) + ms(spreadUp + spreadDown), kTimeAbove);
  }
}

// The structure the report relies on: the depths, the levels of the rows,
// the peak row, the mirror of the rows, and the number of levels against
// the exact maximum.
void checkTable(const Case& c, const Problem& p, const CalcState& s, double z, CaseCheck& out) {
  const auto fault = [&](const std::string& what) {
    out.faults.push_back("point " + std::to_string(s.j) + ": " + what);
  };
  if (s.zj != single(z)) fault("stored depth " + std::to_string(s.zj) + " m, not " + std::to_string(z));
  if (s.nrow != 2 * s.i0 - 1) fault("nrow is not 2 i0 - 1");
  if (s.nrow > kTableRows) fault("more rows than the table holds");
  const double peak = s.j == 1 ? p.To + physicalSurfaceRise(p) : p.To + exactDepthPoint(p, z).maxRise.rise;
  Integer exactLevels = 0;
  while (c.firstLevel + exactLevels * c.levelStep < peak) ++exactLevels;
  const Integer levels = s.i0 - 1;
  // A level within a float step under the maximum rounds onto the stored
  // peak and becomes the peak row: one level fewer, never one more.
  const bool roundsOntoPeak =
      levels == exactLevels - 1 && single(c.firstLevel + levels * c.levelStep) == s.u3;
  if (levels != exactLevels && !roundsOntoPeak) {
    fault(std::to_string(levels) + " levels in the table, " + std::to_string(exactLevels) +
          " below the exact maximum");
  }
  for (Integer i = 1; i < s.i0; ++i) {
    const Real level = single(c.firstLevel + (i - 1) * c.levelStep);
    if (s.T(i) != level || s.T(2 * s.i0 - i) != level) fault("row " + std::to_string(i) + " holds the wrong level");
    if (!(s.T(i) < s.T(s.i0))) fault("row " + std::to_string(i) + " is not below the peak row");
    if (!(s.t(i) <= s.t(s.i0) && s.t(s.i0) <= s.t(2 * s.i0 - i))) {
      fault("row " + std::to_string(i) + "'s moments are not on either side of the peak");
    }
  }
  if (s.j > 1 && s.T(s.i0) != s.u3) fault("the peak row is not the maximum");
}

}  // namespace

Problem problemOf(const Case& c) {
  Problem p;
  p.k = c.conductivity;
  p.a = c.conductivity / (c.density * c.heatCapacity);
  p.to = c.pulseMs / kMsPerSecond;
  p.To = c.ambient;
  p.Tk = c.firstLevel;
  p.Ti = c.levelStep;
  if (c.powerDensity) {
    p.q0 = *c.powerDensity * 1e4;
  } else {
    // rise = 2·q0·sqrt(a·to/pi)/k at the end of the pulse.
    const double rise = c.surfaceMax.value_or(Case::kDefaultSurfaceMax) - c.ambient;
    p.q0 = rise * p.k / (2.0 * std::sqrt(p.a * p.to / kPi));
  }
  p.Tmax = p.To + physicalSurfaceRise(p);
  return p;
}

std::vector<double> depthsOf(const Case& c) {
  std::vector<double> z{0.0, 1e-8};
  for (int j = 3; j <= c.points; ++j) z.push_back((j - 2) * (c.depthMm / kMsPerSecond) / (c.points - 2));
  return z;
}

bool PrintedValue::printedWithin() const {
  if (printedUnits <= 1) return true;
  return moment && (printedUnits <= 2 || printedRelative <= kMomentFraction);
}

bool PrintedValue::storedWithin() const {
  return std::fabs(stored - exact) <= bound;
}

bool CaseCheck::ok() const {
  if (!faults.empty()) return false;
  return std::all_of(values.begin(), values.end(),
                     [](const PrintedValue& v) { return v.printedWithin() && v.storedWithin(); });
}

CaseCheck checkCase(const Case& c) {
  CaseCheck out;
  const std::vector<CalcState> points = computedPoints(c);
  const Problem p = problemOf(c);
  const std::vector<double> depths = depthsOf(c);
  Collector values(out);
  out.points = static_cast<Integer>(points.size());
  if (points.empty()) {
    out.faults.push_back("no point was computed");
    return out;
  }
  checkEcho(c, p, points.front(), values);
  for (std::size_t n = 0; n < points.size(); ++n) {
    const CalcState& s = points[n];
    if (s.j != static_cast<Integer>(n) + 1 || n >= depths.size()) {
      out.faults.push_back("point " + std::to_string(n + 1) + " is numbered " + std::to_string(s.j));
      return out;
    }
    checkTable(c, p, s, depths[n], out);
    if (s.j == 1) {
      checkSurface(p, s, values);
    } else {
      checkDepth(p, s, depths[n], values);
    }
    const bool last = n + 1 == points.size();
    if (!last && s.i0 < 2) out.faults.push_back("the calculation went on past a point below the first level");
  }
  const CalcState& end = points.back();
  if (end.j != c.points && end.i0 >= 2) {
    out.faults.push_back("the calculation ended at point " + std::to_string(end.j) + " of " +
                         std::to_string(c.points));
  }
  return out;
}

}  // namespace ph::accuracy
