// pulseheat_accuracy: runs the program's calculation of a case and holds
// it against the exact solution of the same problem. For the built-in case
// (no physical option given) it prints how far each kind of stored result
// lies from the exact solution, then the two places where the report's own
// assumptions, not its arithmetic, set the error. For an entered case (the
// program's own case options) it checks every printed and stored value of
// every point against its bound and ends with status 1 when one breaks it.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <variant>

#include <map>

#include "accuracy/capture.h"
#include "accuracy/deviation.h"
#include "accuracy/entered_check.h"
#include "accuracy/exact.h"
#include "input/command_line.h"

namespace ph::accuracy {

namespace {

// The table gives depth points from 3 on columns of their own, because points 1 and 2 have their
// own sections: (a) for the surface, (b) for the first depth point.
constexpr Integer kFirstDeepPoint = 3;

// The row is left out when it is 0 or less, so a result that belongs to a whole point shows as "j
// 4" and one from its second row as "j 4 row 2". An empty deviation prints as "-".
std::string where(const std::optional<Deviation>& d) {
  if (!d) return "-";
  std::string s = "j " + std::to_string(d->j);
  if (d->row > 0) s += " row " + std::to_string(d->row);
  return s;
}

std::string value(const std::optional<Deviation>& d) {
  if (!d) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2e", d->relative);
  return buf;
}

// Searches the same list twice for each kind, from point 1 and from kFirstDeepPoint, so that a
// large deviation at the first two points cannot hide how the deeper ones behave.
void printTable(const std::vector<Deviation>& all, Integer lastPoint) {
  const std::string deepPoints = "depth points 3-" + std::to_string(lastPoint);
  std::printf("%-41s %-22s %s\n", "", "all points", deepPoints.c_str());
  std::printf("%-4s %-36s %-9s %-12s %-9s %s\n", "kind", "result", "largest", "where", "largest",
              "where");
  for (int k = 0; k < kKinds; ++k) {
    const auto kind = static_cast<Kind>(k);
    const auto everywhere = largest(all, kind, 1, lastPoint);
    const auto deep = largest(all, kind, kFirstDeepPoint, lastPoint);
    std::printf("%-4s %-36s %-9s %-12s %-9s %s\n", kindName(kind), kindMeaning(kind),
                value(everywhere).c_str(), where(everywhere).c_str(), value(deep).c_str(),
                where(deep).c_str());
  }
}

// Signed and relative to exact, which must not be 0: 102 against 100 gives +2.
double percent(double program, double exact) {
  return 100.0 * (program - exact) / exact;
}

// The surface section assumes the rise Tmax - To at the end of the pulse,
// while q0 is derived so that the rise is Tmax itself.
void printSurfaceAssumption(const Problem& p, const CalcState& surface, const CalcState& first,
                            const ExactPoint& firstExact) {
  const double physical = physicalSurfaceRise(p);
  // The difference is taken in double and rounded once to Real, so the assumed rise carries the
  // precision of a Real even though it is kept in a double.
  const double assumed = static_cast<Real>(double{surface.Tmax} - double{surface.To});
  // Solved with the physical rise, not the assumed one, so the rates and crossings in e are those
  // of the surface that q0 really heats.
  const ExactPoint e = exactSurfacePoint(p, physical);
  std::printf("\n(a) The surface: the rise the surface section assumes against the one q0 gives\n");
  std::printf(
      "    q0 = %.7e W/m2 heats the surface by %.4f K at the end of the pulse (to %.4f C);\n", p.q0,
      physical, p.To + physical);
  std::printf("    the surface section assumes %.4f K (to %.4f C): %+.3f %% in every rise.\n",
              assumed, p.To + assumed, percent(assumed, physical));
  std::printf("    Row by row, the program's surface values against the physical surface\n");
  std::printf("    (rise at the stored moment; rate and time above at the physical crossing):\n");
  std::printf("    %6s  %10s %10s  %10s %10s  %10s\n", "level", "rise up %", "rate up %",
              "rise dn %", "rate dn %", "above %");
  // The program has i0 - 1 levels, but the exact maximum may lie above fewer. The smaller count
  // keeps m inside e.heating; e.cooling and e.above are read with the same m and must be at least
  // as long.
  const int levels = std::min<int>(surface.i0 - 1, static_cast<int>(e.heating.size()));
  for (int m = 0; m < levels; ++m) {
    const Integer up = m + 1;
    // Heating rows count up from 1 and cooling rows count down from 2 * i0 - 1, so both rows of a
    // pair belong to the same level. With i0 = 5, m = 0 pairs rows 1 and 9, and m = 3 pairs rows 4
    // and 6; row 5 is not used.
    const Integer down = 2 * surface.i0 - 1 - m;
    const auto& h = e.heating[static_cast<std::size_t>(m)];
    const auto& c = e.cooling[static_cast<std::size_t>(m)];
    const double level = h.level - p.To;
    // The physical rise at the moments the program gives for the level.
    const double tUp = surface.t(up) / 1000.0;
    // During the pulse the rise grows with the square root of time and reaches the physical rise
    // at t = to; a quarter of the pulse gives half of it. Stored times are in ms, to in seconds,
    // hence the division by 1000 above.
    const double riseUp = physical * std::sqrt(tUp / p.to);
    // Time in pulse lengths. It must be at least 1, or the second root below has a negative
    // argument and gives NaN. At 1 the rise is the full physical one, at 2 about 0.414 of it.
    const double sDown = surface.t(down) / 1000.0 / p.to;
    const double riseDown = physical * (std::sqrt(sDown) - std::sqrt(sDown - 1.0));
    // This stays in ms, so the exact time above, in seconds, is multiplied by 1000 when the two
    // are compared.
    const double above = double{surface.t(down)} - double{surface.t(up)};
    std::printf("    %6.0f  %+10.3f %+10.3f  %+10.3f %+10.3f  %+10.3f\n", h.level,
                percent(level, riseUp), percent(surface.v(up), h.rate), percent(level, riseDown),
                percent(surface.v(down), c.rate),
                percent(above, e.above[static_cast<std::size_t>(m)] * 1000.0));
  }
  std::printf("    (\"rise\": the level's rise over the physical rise at the program's moment.)\n");
  std::printf("    At 0.01 um the depth solution itself reaches %.4f C; the report limits u3\n",
              p.To + firstExact.maxRise.rise);
  std::printf(
      "    to Tmax = %.1f C there (%+.3f %% in the rise) and so lists %d levels, not %zu.\n",
      first.u3, percent(first.u3 - p.To, firstExact.maxRise.rise), first.i0 - 1,
      firstExact.heating.size());
}

// The first depth point lies where the searches cannot resolve the rate.
void printFirstDepthPoint(const Problem& p, const CalcState& s, const ExactPoint& e) {
  std::printf("\n(b) The first depth point, z = %.3g m, against the exact solution\n", s.zj);
  // Widening zj first makes the whole product double. The result is in seconds, and the factor 1e3
  // turns it into ms for printing.
  const double p1 = double{s.zj} * s.zj * s.cp1;
  std::printf("    its time scale z^2/(4a) is %.3e ms; the golden-section tolerance, err\n",
              p1 * 1e3);
  // Each tolerance is err times the length of that search's interval. The interval for t3 is built
  // from p1 in seconds and needs the factor 1e3; the others are multiples of t3, which is already
  // in ms.
  std::printf("    times the search interval, is %.3e ms for t3, %.3e ms for t2,\n",
              s.err * 100.0 * s.x0 * p1 * 1e3, s.err * s.t3);
  std::printf("    %.3e ms for t4 and %.3e ms for t5.\n", s.err * 99.0 * s.t3,
              s.err * 100.0 * s.t3);
  std::printf("    %-4s %14s %14s %12s\n", "", "program", "exact", "rel. dev.");
  // Both arguments must already be in the same unit and on the same zero, since the lambda only
  // divides their difference by the exact value.
  const auto row = [](const char* name, double program, double exact) {
    std::printf("    %-4s %14.6e %14.6e %12.3e\n", name, program, exact,
                std::fabs(program - exact) / std::fabs(exact));
  };
  // Exact times are in seconds and become ms here. Stored u values are temperatures, so To is
  // subtracted to match the exact rises; rates and gradients are compared as they are.
  row("t3", s.t3, e.maxRise.t * 1e3);
  row("u3", s.u3 - p.To, e.maxRise.rise);
  row("t2", s.t2, e.maxHeating.t * 1e3);
  row("u2", s.u2 - p.To, e.maxHeating.rise);
  row("v2", s.v2, e.maxHeating.rate);
  row("t4", s.t4, e.maxCooling.t * 1e3);
  row("u4", s.u4 - p.To, e.maxCooling.rise);
  row("v4", s.v4, e.maxCooling.rate);
  row("t5", s.t5, e.maxGradient.t * 1e3);
  row("u5", s.u5 - p.To, e.maxGradient.rise);
  row("g5", s.g5, e.maxGradient.gradient);
  std::printf("    (times in ms, rises above To in K, rates in K/s, gradients in K/m)\n");
}

// Measures and prints only: however large a deviation is, the status is 0. Status 1 means that the
// calculation gave too few points.
int run() {
  const std::vector<CalcState> points = computedPoints();
  // Sections (a) and (b) read points[0] and points[1], so two points are the least this report can
  // work with.
  if (points.size() < 2) {
    std::fprintf(stderr, "pulseheat_accuracy: the calculation stopped after %zu point(s)\n",
                 points.size());
    return 1;
  }
  const Problem p = problemOf(points.front());
  const std::vector<ExactPoint> exact = exactPoints(p, points);
  const std::vector<Deviation> all = compare(p, points, exact);
  const Integer lastPoint = points.back().j;

  std::printf("pulseheat accuracy: the stored results of the built-in parameter set against\n");
  std::printf("the exact solution (closed form in double precision with std::erfc, extrema\n");
  std::printf("and crossings found to full double precision).\n");
  std::printf("Largest relative deviation |program - exact| / |exact| of each kind of result.\n");
  std::printf("Temperatures are compared as rises above To (T - To), not as absolute degrees.\n");
  std::printf("Point 1, the surface, is held against the surface closed forms with the rise\n");
  std::printf("Tmax - To its section assumes (for the physical surface see (a)).\n\n");
  printTable(all, lastPoint);
  // Stays empty when no kind has a deviation at point 1, and the line is then left out. On a tie
  // the earlier kind is kept, because only a larger deviation replaces it.
  std::optional<Deviation> surface;
  for (int k = 0; k < kKinds; ++k) {
    const auto d = largest(all, static_cast<Kind>(k), 1, 1);
    if (d && (!surface || d->relative > surface->relative)) surface = d;
  }
  if (surface) {
    std::printf("point 1 alone: largest %s (%s, %s)\n", value(surface).c_str(),
                kindName(surface->kind), where(surface).c_str());
  }
  for (const RowCount& r : rowCountsDiffer(points, exact)) {
    std::printf(
        "point %d: the table lists %d levels, the exact maximum lies above %d;"
        " the extra level is not compared\n",
        r.j, r.programLevels, r.exactLevels);
  }
  // points and exact run in parallel, so index 1 is the first depth point in both.
  printSurfaceAssumption(p, points[0], points[1], exact[1]);
  printFirstDepthPoint(p, points[1], exact[1]);
  return 0;
}

// Point number 0 marks a value that belongs to no point, shown as "echo".
std::string pointText(const PrintedValue& v) {
  if (v.j == 0) return "echo";
  std::string s = "j " + std::to_string(v.j);
  if (v.row > 0) s += " row " + std::to_string(v.row);
  return s;
}

// Unlike run(), this one judges: the status follows check.ok(), while breaches is only counted for
// the summary line.
int runEntered(const Case& c) {
  const CaseCheck check = checkCase(c);
  std::printf("pulseheat accuracy: every value the report prints for this case against the\n");
  std::printf("exact solution (closed form in double precision with std::erfc, extrema and\n");
  std::printf("crossings found to full double precision), %d points.\n", check.points);
  std::printf("printed: the largest |printed - exact| in units of the last printed digit, in\n");
  std::printf("either language's layout (allowed: 1; a moment 2 or 0.5 %%); stored: the largest\n");
  std::printf("|stored - exact| over its bound (one rounding to single precision and the\n");
  std::printf("conditioning of the double-precision figures; allowed: 1).\n\n");
  // The pointers refer to elements of check.values, which must therefore outlive the map and not
  // be changed while it is in use. Both are set by the first value of a name, even if its ratio is
  // 0, so the table can dereference them without a test.
  struct Largest {
    const PrintedValue* printed = nullptr;
    const PrintedValue* stored = nullptr;
    double ratio = 0;
    long count = 0;
  };
  // Being a map, it lists the names in sorted order, not in the order of the report.
  std::map<std::string, Largest> byName;
  long breaches = 0;
  for (const PrintedValue& v : check.values) {
    Largest& l = byName[v.name];
    ++l.count;
    if (!l.printed || v.printedUnits > l.printed->printedUnits) l.printed = &v;
    // A bound of 0 would divide by zero, so such a value counts as ratio 0 in the table; whether
    // it breaks its bound is left to storedWithin(). An error of 2e-4 with a bound of 1e-4 gives
    // 2, twice what is allowed.
    const double ratio = v.bound > 0 ? std::fabs(v.stored - v.exact) / v.bound : 0;
    if (!l.stored || ratio > l.ratio) {
      l.stored = &v;
      l.ratio = ratio;
    }
    // A value that fails both tests counts once, which matches the single "out of bounds" line it
    // gets below.
    if (!v.printedWithin() || !v.storedWithin()) ++breaches;
  }
  std::printf("%-6s %7s %9s %-14s %9s %s\n", "value", "count", "printed", "where", "stored", "where");
  for (const auto& [name, l] : byName) {
    std::printf("%-6s %7ld %9.3f %-14s %9.3f %s\n", name.c_str(), l.count, l.printed->printedUnits,
                pointText(*l.printed).c_str(), l.ratio, pointText(*l.stored).c_str());
  }
  for (const std::string& f : check.faults) std::printf("fault: %s\n", f.c_str());
  for (const PrintedValue& v : check.values) {
    if (v.printedWithin() && v.storedWithin()) continue;
    std::printf("out of bounds: %s at %s: stored %.9g, printed '%s', exact %.9g, bound %.3g\n",
                v.name.c_str(), pointText(v).c_str(), v.stored, v.printed.c_str(), v.exact, v.bound);
  }
  const bool ok = check.ok();
  std::printf("\n%s: %zu values, %ld out of bounds, %zu faults\n", ok ? "holds" : "FAILS",
              check.values.size(), breaches, check.faults.size());
  return ok ? 0 : 1;
}

}  // namespace

}  // namespace ph::accuracy

// The same case options as the program, read by its own parser.
int main(int argc, char** argv) {
  const ph::CommandLine command = ph::parseCommandLine(argc, argv);
  // The parser may answer with a text instead of a case to run. The text goes to stdout for kEnd
  // and to stderr for any other status, and no calculation is started.
  if (const auto* end = std::get_if<ph::PrintAndExit>(&command.mode)) {
    std::fputs(end->text.c_str(), end->status == ph::ExitStatus::kEnd ? stdout : stderr);
    return ph::exitCode(end->status);
  }
  try {
    const ph::Case& c = command.options.theCase;
    // run() takes no case, so it serves the built-in one alone; a case with entered options has to
    // go through runEntered().
    if (!c.builtIn) return ph::accuracy::runEntered(c);
    return ph::accuracy::run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pulseheat_accuracy: %s\n", e.what());
    return 1;
  }
}
