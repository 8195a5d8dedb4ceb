// The numerical solver against references written apart from it: the
// closed-form field of a constant-property half-space and plate (repeated
// integrals of erfc, image sources), the Kirchhoff transform of a material
// of constant diffusivity, and for melting an explicit enthalpy scheme on a
// fine uniform mesh.
#include "physics/numerical_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "physics/material_tables.h"

namespace ph::physics {
namespace {

constexpr double kPi = std::numbers::pi;

// iⁿerfc(x) by the recurrence 2n·iⁿerfc = iⁿ⁻²erfc - 2x·iⁿ⁻¹erfc from
// i⁻¹erfc = 2/√π·e^(-x²) and i⁰erfc = erfc (x >= 0 and moderate: the
// references stay within a few diffusion lengths).
double ierfc(int n, double x) {
  double before = 2 / std::sqrt(kPi) * std::exp(-x * x), now = std::erfc(x);
  for (int k = 1; k <= n; ++k) {
    const double next = (before - 2 * x * now) / (2 * k);
    before = now;
    now = next;
  }
  return now;
}

// The half-space's rise at depth z and time t (from a power step or a ramp
// starting at 0) for a unit flux, constant k and a: a flux step gives
// 2·√(at)·ierfc/k, a flux growing as t gives 8·√a·t^(3/2)·i³erfc/k.
double stepRise(double k, double a, double z, double t) {
  if (t <= 0) return 0;
  return 2 * std::sqrt(a * t) * ierfc(1, z / (2 * std::sqrt(a * t))) / k;
}
double rampRise(double k, double a, double z, double t) {
  if (t <= 0) return 0;
  return 8 * std::sqrt(a) * std::pow(t, 1.5) * ierfc(3, z / (2 * std::sqrt(a * t))) / k;
}

// The exact rise of a constant-property half-space (or a plate with an
// insulated back face, by its images at 2nL ± z) under flux·history: each
// breakpoint adds a step of the jump and a ramp of the change of slope.
struct Exact {
  double k, a, flux;
  PowerHistory history;
  std::optional<double> thickness;

  double halfSpace(double z, double t) const {
    double r = 0;
    for (const auto& s : history.steps()) r += s.jump * stepRise(k, a, z, t - s.seconds);
    // Slope changes at every segment's ends.
    std::vector<std::pair<double, double>> kinks;
    for (const auto& seg : history.segments()) {
      kinks.push_back({seg.start, seg.slope()});
      kinks.push_back({seg.end, -seg.slope()});
    }
    for (const auto& [at, change] : kinks) r += change * rampRise(k, a, z, t - at);
    return flux * r;
  }
  double rise(double z, double t) const {
    if (!thickness) return halfSpace(z, t);
    const double L = *thickness;
    double r = halfSpace(z, t);
    for (int n = 1; n < 60; ++n) {
      const double more = halfSpace(2 * n * L - z, t) + halfSpace(2 * n * L + z, t);
      r += more;
      if (more < 1e-16 * r) break;
    }
    return r;
  }
};

// The largest value of f on [lo, hi]: a dense scan, then golden sections
// around the best sample.
std::pair<double, double> maximum(const std::function<double(double)>& f, double lo, double hi, int samples = 4000) {
  double bestT = lo, best = f(lo);
  for (int i = 1; i <= samples; ++i) {
    const double t = lo + (hi - lo) * i / samples;
    const double v = f(t);
    if (v > best) best = v, bestT = t;
  }
  double a = std::max(lo, bestT - (hi - lo) / samples), b = std::min(hi, bestT + (hi - lo) / samples);
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 200 && b - a > 1e-15 * b; ++i) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (f(c) > f(d)) {
      b = d;
    } else {
      a = c;
    }
  }
  const double t = 0.5 * (a + b);
  return f(t) > best ? std::pair{t, f(t)} : std::pair{bestT, best};
}

std::vector<double> depthsTo(double deepest, int count = 16) {
  std::vector<double> z;
  for (int i = 0; i < count; ++i) z.push_back(deepest * i / (count - 1));
  return z;
}

// A constant-property case and its closed form.
struct ConstantCase {
  const char* name;
  PowerHistory history;
  std::optional<double> thickness;
  double deepest;
};

TEST(NumericalSolver, ConstantPropertiesGiveTheExactFieldToTheStatedTolerance) {
  const double k = 42, rho = 7800, c = 470, a = k / (rho * c);
  const ConstantCase cases[] = {
      {"5 ms pulse", PowerHistory::rectangle(5e-3), std::nullopt, 0.33e-3},
      {"0.1 ms pulse", PowerHistory::rectangle(1e-4), std::nullopt, 0.05e-3},
      {"ramp, hold, step down", PowerHistory::fromPoints({{0, 0}, {2e-3, 1}, {4e-3, 1}, {4e-3, 0.3}, {6e-3, 0}}),
       std::nullopt, 0.33e-3},
      {"three pulses", PowerHistory::rectangle(1e-3).train(3, 4e-3), std::nullopt, 0.2e-3},
      {"1 mm plate", PowerHistory::rectangle(5e-3), 1e-3, 1e-3},
      {"0.2 mm plate", PowerHistory::rectangle(5e-3), 0.2e-3, 0.2e-3},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    NumericalCase nc;
    nc.material = ThermalMaterial::constant(k, c, rho);
    nc.history = cs.history;
    nc.flux = 5e7;
    nc.thickness = cs.thickness;
    nc.depths = depthsTo(cs.deepest);
    const auto s = solveNumerically(nc);
    ASSERT_TRUE(s.converged) << s.estimatedError;
    EXPECT_LE(s.estimatedError, nc.tolerance);
    const Exact exact{k, a, nc.flux, cs.history, cs.thickness};
    double largest = 0;
    std::vector<std::pair<double, double>> peaks;
    for (double z : nc.depths) {
      // A plate's deep points may still rise at the end of the run towards
      // its limit: the peak is sought over the run.
      peaks.push_back(maximum([&](double t) { return exact.rise(z, t); }, 0, s.endSeconds, 20000));
      largest = std::max(largest, peaks.back().second);
    }
    double worst = 0;
    for (std::size_t d = 0; d < nc.depths.size(); ++d) {
      const auto& r = s.depths[d];
      const double off = std::abs(r.peakRise.value - peaks[d].second) / std::max(peaks[d].second, 0.01 * largest);
      worst = std::max(worst, off);
      EXPECT_LE(off, nc.tolerance) << "depth " << nc.depths[d];
      // The field between the samples: at the peak and on the way up and down.
      for (double f : {0.5, 1.0, 1.5, 3.0}) {
        const double t = std::min(f * peaks[d].first, s.endSeconds);
        EXPECT_NEAR(r.field->rise(t), exact.rise(nc.depths[d], t), 2 * nc.tolerance * largest)
            << "depth " << nc.depths[d] << " at " << t;
      }
    }
    // The estimate is of the error's size, not far below it.
    EXPECT_LE(worst, 4 * s.estimatedError + 1e-6);
    if (cs.thickness) {
      const double limit = nc.flux * cs.history.energy() / (rho * c * *cs.thickness);
      EXPECT_NEAR(s.limit, limit, 1e-9 * limit);
      EXPECT_NEAR(s.depths.back().field->rise(10 * s.endSeconds), limit, 1e-3 * limit);
    }
  }
}

// A thin plate's deep points barely cool after the pulse and its back face
// has no gradient: their fastest cooling and steepest gradient are genuine
// but tiny, and their estimates are held against natural scales (1 % of the
// depth's largest rate, 1 % of the surface's q/k), so the case's rate
// estimate stays of the size of the rates' true errors instead of the
// relative difference of two near-zero values.
TEST(NumericalSolver, AThinPlatesNearZeroRatesKeepASensibleEstimate) {
  const double k = 42, rho = 7800, c = 470, a = k / (rho * c);
  NumericalCase nc;
  nc.material = ThermalMaterial::constant(k, c, rho);
  nc.history = PowerHistory::rectangle(5e-3);
  nc.flux = 1e8;
  nc.thickness = 0.2e-3;
  nc.depths = depthsTo(0.2e-3);
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.converged) << s.estimatedError;
  EXPECT_LT(s.rateError, 0.05);
  const Exact exact{k, a, nc.flux, nc.history, nc.thickness};
  for (std::size_t d = 2; d < nc.depths.size(); ++d) {
    const double z = nc.depths[d];
    SCOPED_TRACE(z);
    const auto& r = s.depths[d];
    // The closed form's rates by central differences of its field.
    const double dt = 1e-8;
    auto rate = [&](double t) { return (exact.rise(z, t + dt) - exact.rise(z, t - dt)) / (2 * dt); };
    const auto heating = maximum(rate, 2 * dt, s.endSeconds, 8000);
    const double scale = 0.01 * heating.second;
    EXPECT_LE(std::abs(r.fastestHeating.value - heating.second), 5 * r.rateError * heating.second + 1e-3 * scale);
    // Where the closed form cools at all (deeper, the plate only heats
    // towards its limit and the cooling is not stated).
    const auto cooling = maximum([&](double t) { return -rate(t); }, nc.history.duration() + 2 * dt, s.endSeconds, 8000);
    // Rates lie outside the tolerance's promise and their estimate is one of
    // size, not a bound: where the plate's cooling fades (0.093 mm) the true
    // error is four times it.
    if (cooling.second > 0) {
      EXPECT_LE(std::abs(r.fastestCooling.value + cooling.second),
                5 * r.rateError * std::max(cooling.second, scale) + 1e-3 * scale)
          << r.fastestCooling.value << " vs " << -cooling.second << ", estimate " << r.rateError;
    }
    EXPECT_LE(r.rateError, 0.05);
  }
}

TEST(NumericalSolver, TheFieldAtAnyDepthIsTheClosedForm) {
  const double k = 42, rho = 7800, c = 470, a = k / (rho * c);
  NumericalCase nc;
  nc.material = ThermalMaterial::constant(k, c, rho);
  nc.history = PowerHistory::rectangle(2e-3);
  nc.flux = 1e8;
  nc.depths = {0, 0.1e-3};
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.field);
  const Exact exact{k, a, nc.flux, nc.history, std::nullopt};
  const double surfacePeak = exact.rise(0, 2e-3);
  for (double z : {0.0, 3.7e-6, 41e-6, 0.1e-3, 0.25e-3}) {
    const auto f = s.field->at(z);
    for (double t : {0.5e-3, 2e-3, 2.1e-3, 5e-3, 30e-3})
      EXPECT_NEAR(f->rise(t), exact.rise(z, t), 2 * nc.tolerance * surfacePeak) << z << " at " << t;
  }
  // At an asked depth it is the depth's own field.
  for (double t : {1e-3, 3e-3}) EXPECT_NEAR(s.field->at(0.1e-3)->rise(t), s.depths[1].field->rise(t), 1e-9);
}

// The rate of the half-space's rise at depth z, t after a unit flux step.
double stepRate(double k, double a, double z, double t) {
  if (t <= 0) return 0;
  return std::sqrt(a / (kPi * t)) * std::exp(-z * z / (4 * a * t)) / k;
}

// A root of f on [lo, hi] (a sign change) by bisection.
double bisect(const std::function<double(double)>& f, double lo, double hi) {
  const bool below = f(lo) < 0;
  for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    ((f(mid) < 0) == below ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(NumericalSolver, CrossingsAndRatesOfATrainMatchTheClosedForm) {
  const double k = 42, rho = 7800, c = 470, a = k / (rho * c);
  NumericalCase nc;
  nc.material = ThermalMaterial::constant(k, c, rho);
  nc.history = PowerHistory::rectangle(1e-3).train(3, 3e-3);
  nc.flux = 1e8;
  nc.depths = {20e-6, 60e-6};
  nc.levels = {200, 400, 600};
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.converged);
  const Exact exact{k, a, nc.flux, nc.history, std::nullopt};
  auto rate = [&](double z, double t) {
    double r = 0;
    for (const auto& st : nc.history.steps()) r += st.jump * stepRate(k, a, z, t - st.seconds);
    return nc.flux * r;
  };
  for (std::size_t d = 0; d < nc.depths.size(); ++d) {
    const double z = nc.depths[d];
    SCOPED_TRACE(z);
    const auto& r = s.depths[d];
    const double peak = r.peakRise.value;
    // The exact crossings: sign changes on a fine scan, refined.
    for (std::size_t l = 0; l < nc.levels.size(); ++l) {
      const double level = nc.levels[l] - nc.initial;
      auto f = [&](double t) { return exact.rise(z, t) - level; };
      std::vector<double> up, down;
      const int n = 40000;
      const double end = 20e-3;
      for (int i = 0; i < n; ++i) {
        const double lo = end * i / n, hi = end * (i + 1) / n;
        if ((f(lo) < 0) != (f(hi) < 0)) (f(lo) < 0 ? up : down).push_back(bisect(f, lo, hi));
      }
      const auto& got = r.crossings[l];
      EXPECT_EQ(got.celsius, nc.levels[l]);
      ASSERT_EQ(got.up.size(), up.size()) << "level " << nc.levels[l];
      ASSERT_EQ(got.down.size(), down.size()) << "level " << nc.levels[l];
      double above = 0;
      for (std::size_t i = 0; i < up.size(); ++i) {
        // A temperature within the tolerance of the rise moves a crossing by
        // that over the rate there.
        const double slackUp = 2 * nc.tolerance * peak / std::abs(rate(z, up[i])) + 1e-9;
        const double slackDown = 2 * nc.tolerance * peak / std::abs(rate(z, down[i])) + 1e-9;
        EXPECT_NEAR(got.up[i], up[i], slackUp) << "level " << nc.levels[l];
        EXPECT_NEAR(got.down[i], down[i], slackDown) << "level " << nc.levels[l];
        // The depth's own estimate of its crossing times holds them, with
        // the slack of an estimate.
        EXPECT_LE(std::abs(got.up[i] - up[i]), 2 * r.crossingError + 1e-9) << "level " << nc.levels[l];
        EXPECT_LE(std::abs(got.down[i] - down[i]), 2 * r.crossingError + 1e-9) << "level " << nc.levels[l];
        above += down[i] - up[i];
      }
      EXPECT_NEAR(got.secondsAbove, above, 1e-3 * above + 1e-9);
      EXPECT_FALSE(got.endsAbove);
    }
    // The fastest heating and cooling: the rate's extremes, found on a scan
    // of the closed form and refined by golden sections. Rates lie outside
    // the tolerance's promise (a difference of the fluxes, one order less
    // exact than the temperatures on the same mesh): a few 1e-3.
    const double lo = 1e-7;
    const auto heating = maximum([&](double t) { return rate(z, t); }, lo, 20e-3, 40000);
    const auto cooling = maximum([&](double t) { return -rate(z, t); }, lo, 20e-3, 40000);
    EXPECT_NEAR(r.fastestHeating.value, heating.second, 3e-3 * heating.second);
    EXPECT_NEAR(r.fastestCooling.value, -cooling.second, 3e-3 * cooling.second);
    EXPECT_NEAR(r.fastestCooling.seconds, cooling.first, 2e-3 * cooling.first);
    // ... and the depth's estimate of its rates holds them.
    EXPECT_GT(r.rateError, 0);
    EXPECT_LE(std::abs(r.fastestHeating.value - heating.second), 2 * r.rateError * heating.second);
    EXPECT_LE(std::abs(r.fastestCooling.value + cooling.second), 2 * r.rateError * cooling.second);
  }
  EXPECT_EQ(s.rateError, std::max(s.depths[0].rateError, s.depths[1].rateError));
}

// k and ρc both proportional to 1 + β(T - T0): the Kirchhoff potential
// u = (T - T0) + β(T - T0)²/2 obeys the constant-property equation with the
// same flux, so T - T0 = (√(1 + 2βθ) - 1)/β with θ the constant-property
// rise. The tables are linear beyond any temperature the case reaches.
ThermalMaterial proportional(double k0, double c0, double rho, double t0, double beta) {
  ThermalMaterial m;
  const double top = 5000;
  m.conductivity = PropertyTable::fromPoints({{t0, k0}, {top, k0 * (1 + beta * (top - t0))}});
  m.heatCapacity = PropertyTable::fromPoints({{t0, c0}, {top, c0 * (1 + beta * (top - t0))}});
  m.density = PropertyTable::constant(rho);
  return m;
}

TEST(NumericalSolver, ConstantDiffusivityMatchesTheKirchhoffSolution) {
  const double k0 = 30, c0 = 450, rho = 7800, t0 = 20, a = k0 / (rho * c0);
  for (double beta : {5e-4, 2e-3}) {
    SCOPED_TRACE(beta);
    NumericalCase nc;
    nc.material = proportional(k0, c0, rho, t0, beta);
    nc.initial = t0;
    nc.history = PowerHistory::rectangle(2e-3);
    nc.flux = 4e8;
    nc.depths = depthsTo(0.2e-3);
    const auto s = solveNumerically(nc);
    ASSERT_TRUE(s.converged) << s.estimatedError;
    const Exact exact{k0, a, nc.flux, nc.history, std::nullopt};
    auto kirchhoff = [&](double theta) { return (std::sqrt(1 + 2 * beta * theta) - 1) / beta; };
    const double surface = kirchhoff(exact.rise(0, 2e-3));
    EXPECT_GT(surface, 600);  // far enough from constant properties to matter
    for (std::size_t d = 0; d < nc.depths.size(); ++d) {
      const double z = nc.depths[d];
      const auto peak = maximum([&](double t) { return exact.rise(z, t); }, 0, 20e-3);
      const double want = kirchhoff(peak.second);
      EXPECT_LE(std::abs(s.depths[d].peakRise.value - want) / want, nc.tolerance) << "depth " << z;
      EXPECT_NEAR(s.depths[d].peakSeconds.value, peak.first, 1e-2 * peak.first) << "depth " << z;
    }
  }
}

// The error of the peaks against the exact values falls at least as h²
// when every cell and step is halved (smooth cases: no latent heat).
TEST(NumericalSolver, ObservedOrderIsAtLeastTwoOnSmoothCases) {
  const double k0 = 30, c0 = 450, rho = 7800, t0 = 20, beta = 2e-3, a = k0 / (rho * c0);
  struct Row {
    const char* name;
    ThermalMaterial material;
  };
  const Row rows[] = {{"constant", ThermalMaterial::constant(k0, c0, rho)},
                      {"constant diffusivity", proportional(k0, c0, rho, t0, beta)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NumericalCase nc;
    nc.material = row.material;
    nc.initial = t0;
    nc.history = PowerHistory::rectangle(2e-3);
    nc.flux = 1e8;
    nc.depths = {0, 0.05e-3, 0.1e-3, 0.2e-3};
    const bool linear = row.material.constantProperties();
    const Exact exact{k0, a, nc.flux, nc.history, std::nullopt};
    std::vector<double> want;
    for (double z : nc.depths) {
      const double theta = maximum([&](double t) { return exact.rise(z, t); }, 0, 20e-3).second;
      want.push_back(linear ? theta : (std::sqrt(1 + 2 * beta * theta) - 1) / beta);
    }
    // Coarse on purpose, so the discretisation error stands well above the
    // round-off of the references.
    SolverOptions o;
    o.resolution = 0.5;
    std::vector<double> errors;
    for (int levels = 2; levels <= 4; ++levels) {
      o.levels = levels;
      const auto s = solveNumerically(nc, o);
      double e = 0;
      for (std::size_t d = 0; d < want.size(); ++d) e = std::max(e, std::abs(s.depths[d].peakRise.value - want[d]));
      errors.push_back(e);
    }
    for (std::size_t i = 1; i < errors.size(); ++i) {
      const double order = std::log2(errors[i - 1] / errors[i]);
      EXPECT_GE(order, 1.8) << "levels " << i << " to " << i + 1 << ": " << errors[i - 1] << " -> " << errors[i];
    }
  }
}

// An explicit enthalpy scheme on a uniform mesh of cells (centres at
// (i + 1/2)·h), constant k and ρc, latent heat L spread evenly over
// Ts..Tl, the flux into the first cell: each cell's peak temperature, and
// from them the deepest reach of a temperature by linear interpolation.
struct ExplicitMelt {
  double k, rhoC, rhoL, ts, tl, t0, flux, pulse, end;

  double temperature(double H) const {
    const double hs = rhoC * (ts - t0), hl = hs + (rhoC + rhoL / (tl - ts)) * (tl - ts);
    if (H <= hs) return t0 + H / rhoC;
    if (H <= hl) return ts + (H - hs) / (rhoC + rhoL / (tl - ts));
    return tl + (H - hl) / rhoC;
  }
  // The peak temperature of every cell, on `cells` cells of size h.
  std::vector<double> peaks(double h, int cells) const {
    const double a = k / rhoC, dt = 0.4 * h * h / a;
    std::vector<double> H(cells, 0), T(cells, t0), peak(cells, t0), flow(cells + 1, 0);
    for (double t = 0; t < end;) {
      const double step = std::min(dt, (t < pulse ? pulse : end) - t);
      flow[0] = t < pulse ? flux : 0;
      for (int i = 1; i < cells; ++i) flow[i] = -k * (T[i] - T[i - 1]) / h;
      for (int i = 0; i < cells; ++i) {
        H[i] += step * (flow[i] - flow[i + 1]) / h;
        T[i] = temperature(H[i]);
        peak[i] = std::max(peak[i], T[i]);
      }
      t += step;
    }
    return peak;
  }
  double reach(double h, int cells, double level) const {
    const auto p = peaks(h, cells);
    int i = cells - 1;
    while (i > 0 && p[i] < level) --i;
    return (i + 0.5) * h + h * (p[i] - level) / (p[i] - p[i + 1]);
  }
};

TEST(NumericalSolver, MeltingFrontMatchesAnExplicitEnthalpySolutionAndKeepsTheEnergy) {
  const double k = 30, rho = 7800, c = 600, L = 2.7e5;
  NumericalCase nc;
  nc.material = ThermalMaterial::constant(k, c, rho);
  nc.material.melting = LatentHeat{1400, 1550, L};
  nc.history = PowerHistory::rectangle(1e-3);
  nc.flux = 6e8;
  nc.depths = {0, 5e-6, 10e-6, 20e-6};
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.melted && s.melted->depth);
  ASSERT_TRUE(s.mushy && s.mushy->depth);
  const double melted = s.melted->depth->value, mushy = s.mushy->depth->value;

  // The reference on two meshes. Its front wobbles as it crosses cells, so
  // its error is not quite its meshes' difference: the comparison allows
  // that difference thrice, the solver's stated error twice and 2e-4 of the
  // depth (where a profile interpolated across the enthalpy's kinks at the
  // solidus and liquidus would be off by 1e-3 and more).
  const ExplicitMelt ref{k, rho * c, rho * L, 1400, 1550, 20, nc.flux, 1e-3, 1.4e-3};
  const double depth = 0.3e-3;
  double refMelted[2], refMushy[2];
  for (int m = 0; m < 2; ++m) {
    const double h = 0.5e-6 / (1 << m);
    const int cells = static_cast<int>(depth / h);
    refMelted[m] = ref.reach(h, cells, 1550);
    refMushy[m] = ref.reach(h, cells, 1400);
  }
  const double refError = std::max(std::abs(refMelted[1] - refMelted[0]), std::abs(refMushy[1] - refMushy[0]));
  EXPECT_GT(melted, 5e-6);
  EXPECT_GT(mushy, melted + 2e-6);
  EXPECT_NEAR(melted, refMelted[1], 3 * refError + 2 * s.melted->depth->error + 2e-4 * melted);
  EXPECT_NEAR(mushy, refMushy[1], 3 * refError + 2 * s.mushy->depth->error + 2e-4 * mushy);

  // Absorbed = stored (losses none here): the scheme conserves energy to
  // the Newton tolerance.
  EXPECT_NEAR(s.energy.absorbed, nc.flux * 1e-3, 1e-12 * s.energy.absorbed);
  EXPECT_NEAR(s.energy.stored, s.energy.absorbed, 1e-7 * s.energy.absorbed);
  EXPECT_EQ(s.energy.lost, 0);
}

// A pure metal melts at one temperature: the liquidus and solidus depths
// are one depth, and the energy is still kept.
TEST(NumericalSolver, PureMetalMeltsAtOneTemperature) {
  const auto* copper = findMaterialTables("copper");
  ASSERT_NE(copper, nullptr);
  NumericalCase nc;
  nc.material = copper->material;
  nc.history = PowerHistory::rectangle(1e-3);
  nc.flux = 2.5e9;
  nc.depths = {0, 5e-6};
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.melted && s.melted->depth && s.mushy && s.mushy->depth);
  EXPECT_GT(s.melted->depth->value, 1e-6);
  EXPECT_NEAR(s.melted->depth->value, s.mushy->depth->value,
              2 * (s.melted->depth->error + s.mushy->depth->error) + 1e-3 * s.mushy->depth->value);
  EXPECT_NEAR(s.energy.stored, s.energy.absorbed, 1e-7 * s.energy.absorbed);
}

// With convection and radiation the energy lost is the integral of the
// surface's loss over the run, taken here from the surface's own field.
TEST(NumericalSolver, SurfaceLossesBalanceTheEnergy) {
  const auto* c45 = findMaterialTables("c45");
  ASSERT_NE(c45, nullptr);
  NumericalCase nc;
  nc.material = c45->material;
  nc.material.losses = {2000, 0.8};  // strong, so that the losses are measurable
  nc.history = PowerHistory::rectangle(20e-3);
  nc.flux = 5e7;
  nc.depths = {0};
  nc.endSeconds = 0.2;
  const auto s = solveNumerically(nc);
  const auto& surface = *s.depths[0].field;
  auto loss = [&](double t) {
    const double T = nc.initial + surface.rise(t), tk = T + 273.15, ta = nc.initial + 273.15;
    return 2000 * (T - nc.initial) + 0.8 * 5.670374419e-8 * (tk * tk * tk * tk - ta * ta * ta * ta);
  };
  // Simpson on pieces that do not straddle the pulse's end.
  auto simpson = [&](double lo, double hi, int n) {
    const double h = (hi - lo) / n;
    double sum = loss(lo) + loss(hi);
    for (int i = 1; i < n; ++i) sum += loss(lo + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
  };
  const double lost = simpson(0, 20e-3, 20000) + simpson(20e-3, s.endSeconds, 20000);
  EXPECT_GT(s.energy.lost, 1e-3 * s.energy.absorbed);
  EXPECT_NEAR(s.energy.lost, lost, 1e-3 * lost);
  EXPECT_NEAR(s.energy.absorbed, s.energy.stored + s.energy.lost, 1e-7 * s.energy.absorbed);
  // Losses only cool: the surface peaks below the same case without them.
  auto free = nc;
  free.material.losses = {};
  EXPECT_LT(s.depths[0].peakRise.value, solveNumerically(free).depths[0].peakRise.value);
}

TEST(NumericalSolver, ThresholdDepthsAgreeWithThePeakProfile) {
  // A threshold's depth is where the peak temperature falls to it: the
  // peaks at that depth, solved for again, equal the threshold.
  const auto* c45 = findMaterialTables("c45");
  NumericalCase nc;
  nc.material = c45->material;
  nc.history = PowerHistory::rectangle(5e-3);
  nc.flux = 1.5e8;
  nc.depths = {0};
  nc.thresholds = {500, 800};
  const auto s = solveNumerically(nc);
  ASSERT_TRUE(s.converged);
  for (const auto& t : s.thresholds) {
    ASSERT_TRUE(t.depth) << t.celsius;
    auto check = nc;
    check.depths = {t.depth->value};
    check.thresholds.clear();
    const auto there = solveNumerically(check);
    EXPECT_NEAR(there.depths[0].peakRise.value + nc.initial, t.celsius, 2e-4 * (t.celsius - nc.initial))
        << t.celsius;
  }
}

TEST(NumericalSolver, RefusesWhatItCannotSolve) {
  NumericalCase good;
  good.flux = 1e8;
  good.depths = {0};
  EXPECT_NO_THROW(solveNumerically(good));
  const std::vector<std::function<void(NumericalCase&)>> spoil = {
      [](NumericalCase& c) { c.flux = 0; },
      [](NumericalCase& c) { c.flux = std::nan(""); },
      [](NumericalCase& c) { c.depths.clear(); },
      [](NumericalCase& c) { c.depths = {-1e-6}; },
      [](NumericalCase& c) { c.thickness = 0; },
      [](NumericalCase& c) { c.thickness = 1e-4, c.depths = {2e-4}; },
      [](NumericalCase& c) { c.tolerance = 0; },
      [](NumericalCase& c) { c.material.melting = LatentHeat{1500, 1400, 1e5}; },
      [](NumericalCase& c) { c.material.conductivity = PropertyTable::constant(-1); },
  };
  for (std::size_t i = 0; i < spoil.size(); ++i) {
    auto c = good;
    spoil[i](c);
    EXPECT_THROW(solveNumerically(c), std::invalid_argument) << "case " << i;
  }
}

}  // namespace
}  // namespace ph::physics
