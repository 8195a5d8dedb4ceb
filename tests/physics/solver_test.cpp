// Solutions held against forward computations of their own: the textbook
// rise in extended precision scanned for its peak at the target depth, the
// surface closed form for the limit, round trips between the two kinds of
// solve, and window cells against single forward runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <stdexcept>

#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/solver.h"
#include "support/cases.h"
#include "support/field_oracle.h"

namespace ph::solver {
namespace {

using support::rel;
using support::scannedPeak;

Case steel() { return support::c45(); }

Case titanium() {
  Case c;
  c.builtIn = false;
  c.material = "ti6al4v";
  c.density = 4430;
  c.heatCapacity = 526;
  c.conductivity = 6.7;
  c.melting = 1604;
  c.thresholds = {{"beta", 995}};
  return c;
}

// A solution meets its target when the scanned peak at the target depth is
// the threshold: to 1e-9 in the peak, far inside 1e-6 in the depth.
void expectMeets(const SolveResult& r, const SolveRequest& q) {
  ASSERT_TRUE(r.solved);
  EXPECT_LT(rel(scannedPeak(*r.solved, q.targetDepthMm * 1e-3L), q.targetCelsius), 1e-9);
  ASSERT_TRUE(r.depthError);
  EXPECT_LT(*r.depthError, 1e-9);
  // The surface peak is the closed form of the solved case.
  EXPECT_LT(rel(*r.surfacePeakC, r.solved->ambient + exact::HalfSpace(*r.solved).surfaceRise()), 1e-13);
}

struct Target {
  Case base;
  double depthMm, celsius, pulseMs, powerDensity;
};

TEST(Solve, FixedPulseOrFixedPowerDensityMeetsTheTargetAndTheyAgree) {
  const std::vector<Target> targets = {
      {steel(), 0.3, 780, 20, 0}, {steel(), 0.05, 725, 2, 0}, {steel(), 1.0, 780, 500, 0},
      {titanium(), 0.1, 995, 30, 0}, {titanium(), 0.02, 995, 1, 0}};
  for (const Target& t : targets) {
    SolveRequest q{t.base, t.depthMm, t.celsius, t.pulseMs, std::nullopt, 1e6, std::nullopt, std::nullopt};
    const SolveResult byPulse = solve(q);
    ASSERT_EQ(byPulse.status, SolveStatus::Solved) << static_cast<int>(byPulse.status);
    expectMeets(byPulse, q);

    // The power density found, given, brings back the pulse.
    SolveRequest back{t.base, t.depthMm, t.celsius, std::nullopt, *byPulse.powerDensity, 1e6, std::nullopt, std::nullopt};
    const SolveResult byPower = solve(back);
    ASSERT_EQ(byPower.status, SolveStatus::Solved) << static_cast<int>(byPower.status);
    expectMeets(byPower, back);
    EXPECT_LT(rel(*byPower.pulseMs, t.pulseMs), 1e-9) << t.depthMm;
  }
}

TEST(Solve, ForAFixedPulseThePowerDensityIsLinearInTheRise) {
  const Case c = steel();
  const SolveResult a = solve({c, 0.2, 20 + 400, 10.0, std::nullopt, 1e6, std::nullopt, std::nullopt});
  const SolveResult b = solve({c, 0.2, 20 + 1200, 10.0, std::nullopt, 1e6, std::nullopt, std::nullopt});
  EXPECT_LT(rel(*b.powerDensity, 3 * *a.powerDensity), 1e-13);
}

TEST(Solve, ForAFixedPowerDensityReachAndSurfaceGrowWithThePulse) {
  // Why the pulse is a root with one solution.
  const Case c = steel();
  const double flux = 3e4 * 1e4;
  double lastReach = 0, lastSurface = 0;
  for (double ms = 0.05; ms < 2000; ms *= 1.5) {
    const exact::HalfSpace h(c.diffusivity(), c.conductivity, flux, ms * 1e-3, c.ambient);
    const double reach = answers::depthReached(h, 780).value_or(0);
    EXPECT_GE(reach, lastReach) << ms;
    EXPECT_GT(h.surfaceRise(), lastSurface) << ms;
    lastReach = reach;
    lastSurface = h.surfaceRise();
  }
  EXPECT_GT(lastReach, 0);
}

TEST(Solve, PastTheLimitWithAFixedPulseGivesTheNearestFeasibleFigures) {
  const Case c = steel();
  const SolveRequest q{c, 0.3, 780, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt};  // melting is the limit
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::SurfaceLimitExceeded);
  EXPECT_EQ(*r.surfaceLimitC, 1480);
  EXPECT_LT(*r.marginK, 0);
  EXPECT_LT(rel(*r.marginK, 1480 - *r.surfacePeakC), 1e-13);
  expectMeets(r, q);  // the unconstrained solution is still exact

  // At the highest power density within the limit the surface is at the
  // limit and the threshold reaches the deepest depth.
  Case atLimit = c;
  atLimit.pulseMs = 2.0;
  atLimit.powerDensity = *r.limitPowerDensity;
  EXPECT_LT(rel(atLimit.ambient + exact::HalfSpace(atLimit).surfaceRise(), 1480), 1e-13);
  EXPECT_LT(rel(scannedPeak(atLimit, *r.deepestDepthMm * 1e-3L), 780), 1e-9);
  EXPECT_LT(*r.deepestDepthMm, 0.3);

  // The shortest pulse reaches the target with the surface at the limit.
  const SolveResult shortest = solve({c, 0.3, 780, *r.shortestPulseMs, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_EQ(shortest.status, SolveStatus::Solved);
  EXPECT_LT(rel(*shortest.powerDensity, *r.shortestPulsePowerDensity), 1e-9);
  EXPECT_LT(std::fabs(*shortest.marginK), 1e-6);
  // A pulse a little shorter cannot do it.
  EXPECT_EQ(solve({c, 0.3, 780, *r.shortestPulseMs * 0.999, std::nullopt, std::nullopt, std::nullopt, std::nullopt}).status,
            SolveStatus::SurfaceLimitExceeded);
}

TEST(Solve, PastTheLimitWithAFixedPowerDensityGivesTheLongestPulse) {
  const Case c = titanium();
  const SolveRequest q{c, 0.1, 995, std::nullopt, 5e4, 1400.0, std::nullopt, std::nullopt};
  const SolveResult r = solve(q);
  ASSERT_EQ(r.status, SolveStatus::SurfaceLimitExceeded) << static_cast<int>(r.status);
  EXPECT_EQ(*r.surfaceLimitC, 1400);
  expectMeets(r, q);

  Case longest = c;
  longest.pulseMs = *r.limitPulseMs;
  longest.powerDensity = 5e4;
  EXPECT_LT(rel(longest.ambient + exact::HalfSpace(longest).surfaceRise(), 1400), 1e-12);
  EXPECT_LT(rel(scannedPeak(longest, *r.deepestDepthMm * 1e-3L), 995), 1e-9);

  const SolveResult feasible = solve({c, 0.1, 995, std::nullopt, *r.shortestPulsePowerDensity, 1400.0, std::nullopt, std::nullopt});
  ASSERT_EQ(feasible.status, SolveStatus::Solved) << static_cast<int>(feasible.status);
  EXPECT_LT(rel(*feasible.pulseMs, *r.shortestPulseMs), 1e-9);
  EXPECT_LT(std::fabs(*feasible.marginK), 1e-6);
}

TEST(Solve, RequestsThatCannotBeMet) {
  const Case c = steel();
  EXPECT_EQ(solve({c, 0.3, 780, 2.0, 1e4, std::nullopt, std::nullopt, std::nullopt}).status, SolveStatus::BadRequest);
  EXPECT_EQ(solve({c, 0.3, 780, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}).status, SolveStatus::BadRequest);
  EXPECT_EQ(solve({c, 0.0, 780, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}).status, SolveStatus::BadRequest);
  EXPECT_EQ(solve({c, 0.3, 10, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}).status, SolveStatus::BadRequest);
  const SolveResult above = solve({c, 0.3, 1500, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(above.status, SolveStatus::ThresholdNotBelowLimit);
  EXPECT_EQ(above.surfaceLimitC, 1480.0);
  // Without any limit every target is met.
  Case noMelting = c;
  noMelting.melting.reset();
  EXPECT_EQ(solve({noMelting, 0.3, 780, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}).status, SolveStatus::Solved);
}

TEST(Window, LogSpacedValuesIncludeBothEnds) {
  const std::vector<double> v = logSpaced(0.1, 1000, 9);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v.front(), 0.1);
  EXPECT_EQ(v.back(), 1000);
  for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(rel(v[i] / v[i - 1], std::sqrt(10.0)), 1e-13);
  EXPECT_EQ(logSpaced(3, 3, 1), std::vector<double>{3});
}

TEST(Window, CellsAreSingleForwardRunsWhateverTheThreads) {
  WindowRequest q{steel(), 0.5, 200, 7, 2e3, 2e5, 6, 780, std::nullopt, 0, std::nullopt, std::nullopt};
  const Window all = window(q);
  q.threads = 1;
  const Window one = window(q);
  ASSERT_EQ(all.cells.size(), 42u);
  EXPECT_EQ(all.thresholdNames, (std::vector<std::string>{"Ac1", "Ac3", "melt"}));
  int hardened = 0, melted = 0;
  for (int i = 0; i < 7; ++i) {
    for (int j = 0; j < 6; ++j) {
      const WindowCell& cell = all.at(i, j);
      EXPECT_EQ(cell.pulseIndex, i);
      EXPECT_EQ(cell.powerDensityIndex, j);
      EXPECT_EQ(cell.pulseMs, all.pulsesMs[i]);
      EXPECT_EQ(cell.powerDensity, all.powerDensities[j]);
      EXPECT_EQ(cell.thresholdDepthMm, one.at(i, j).thresholdDepthMm);
      EXPECT_EQ(cell.surfacePeakC, one.at(i, j).surfacePeakC);

      // The same cell as a case of its own.
      Case c = steel();
      c.pulseMs = cell.pulseMs;
      c.powerDensity = cell.powerDensity;
      const exact::HalfSpace h(c);
      EXPECT_LT(rel(cell.surfacePeakC, c.ambient + h.surfaceRise()), 1e-14);
      EXPECT_EQ(cell.melts, cell.surfacePeakC > 1480);
      melted += cell.melts;
      for (std::size_t k = 0; k < c.thresholds.size(); ++k) {
        const auto z = answers::depthReached(h, c.thresholds[k].celsius);
        ASSERT_EQ(cell.thresholdDepthMm[k].has_value(), z.has_value());
        if (z) {
          EXPECT_LT(rel(*cell.thresholdDepthMm[k], *z * 1e3), 1e-14);
        }
      }
      ASSERT_EQ(cell.hardenedDepthMm, cell.thresholdDepthMm[1]);
      // 780 °C lies below 800 °C: the hardened depth has no t8/5.
      EXPECT_FALSE(cell.t85AtHardenedMs);
      if (!cell.hardenedDepthMm) continue;
      ++hardened;
      // A solve for that depth with the cell's pulse gives the cell's power density.
      const SolveResult r = solve({steel(), *cell.hardenedDepthMm, 780, cell.pulseMs, std::nullopt, 1e6, std::nullopt, std::nullopt});
      ASSERT_EQ(r.status, SolveStatus::Solved);
      EXPECT_LT(rel(*r.powerDensity, cell.powerDensity), 1e-9);
    }
  }
  EXPECT_GT(hardened, 10);
  EXPECT_GT(melted, 0);
  EXPECT_LT(melted, 42);
}

TEST(Window, T85AtTheHardenedDepthAboveEightHundred) {
  WindowRequest q{titanium(), 1, 10, 2, 1e4, 3e4, 2, 995, std::nullopt, 0, std::nullopt, std::nullopt};
  const Window w = window(q);
  for (const WindowCell& cell : w.cells) {
    if (!cell.hardenedDepthMm) continue;
    Case c = titanium();
    c.pulseMs = cell.pulseMs;
    c.powerDensity = cell.powerDensity;
    const auto t = answers::coolingTime85(exact::HalfSpace(c), *cell.hardenedDepthMm * 1e-3);
    ASSERT_TRUE(t);
    ASSERT_TRUE(cell.t85AtHardenedMs);
    EXPECT_LT(rel(*cell.t85AtHardenedMs, *t * 1e3), 1e-14);
  }
}

// The streamed window against cells computed one by one: every cell once, in
// order, in blocks, whatever the threads (more threads than blocks among them).
TEST(Window, StreamedCellsComeInOrderInBlocksWhateverTheThreads) {
  const WindowRequest base{steel(), 0.2, 50, 37, 1e3, 1e5, 53, 780, std::nullopt, 0, std::nullopt, std::nullopt};
  const Window grid = windowGrid(base);
  ASSERT_TRUE(grid.cells.empty());
  ASSERT_EQ(grid.pulsesMs.size() * grid.powerDensities.size(), 1961u);
  for (unsigned threads : {1u, 3u, 15u, 1024u}) {
    WindowRequest q = base;
    q.threads = threads;
    std::size_t seen = 0, blocks = 0;
    const unsigned used = streamWindow(q, grid, [&](std::span<WindowCell> block) {
      ASSERT_FALSE(block.empty());
      ++blocks;
      for (const WindowCell& cell : block) {
        const int i = static_cast<int>(seen / 53), j = static_cast<int>(seen % 53);
        ASSERT_EQ(cell.pulseIndex, i);
        ASSERT_EQ(cell.powerDensityIndex, j);
        // A sample of cells against the cell computed on its own.
        if (seen % 97 == 0) {
          const WindowCell alone = windowCell(q, grid.pulsesMs[i], grid.powerDensities[j]);
          EXPECT_EQ(cell.surfacePeakC, alone.surfacePeakC);
          EXPECT_EQ(cell.thresholdDepthMm, alone.thresholdDepthMm);
          EXPECT_EQ(cell.hardenedDepthMm, alone.hardenedDepthMm);
        }
        ++seen;
      }
    });
    EXPECT_EQ(seen, 1961u) << threads;
    EXPECT_GT(blocks, 1u) << threads;
    EXPECT_GE(used, 1u);
    EXPECT_LE(used, std::min(threads, static_cast<unsigned>(blocks))) << threads;
  }
}

TEST(Window, AFailureWhileTakingEndsTheStreamAndComesOut) {
  WindowRequest q{steel(), 0.2, 50, 40, 1e3, 1e5, 50, 780, std::nullopt, 8, std::nullopt, std::nullopt};
  const Window grid = windowGrid(q);
  int calls = 0;
  EXPECT_THROW(streamWindow(q, grid,
                            [&](std::span<WindowCell>) {
                              if (++calls == 2) throw std::runtime_error("disk full");
                            }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
}

TEST(Window, RejectsAGridWithoutValues) {
  WindowRequest q{steel(), 1, 10, 0, 1e3, 1e4, 5, 780, std::nullopt, 0, std::nullopt, std::nullopt};
  EXPECT_THROW(window(q), std::invalid_argument);
  q.pulseCount = 5;
  q.powerDensityMin = -1;
  EXPECT_THROW(window(q), std::invalid_argument);
  q.powerDensityMin = 1e5;  // above the maximum
  EXPECT_THROW(window(q), std::invalid_argument);
}

}  // namespace
}  // namespace ph::solver

namespace ph::solver {
namespace {

// Seeded random targets over decades of material, pulse and depth: each
// kind of solve meets its target, and the other kind brings back the given
// figure.
TEST(SolveProperty, RandomTargetsRoundTrip) {
  support::Draws draw(0x853c49e6748fea9bull);
  for (int n = 0; n < 300; ++n) {
    Case c = support::randomMaterial(draw);
    c.melting.reset();
    const double pulseMs = draw.logUniform(1e-3, 1e4);
    const double scaleMm = 2 * std::sqrt(c.diffusivity() * pulseMs * 1e-3) * 1e3;
    const double depthMm = scaleMm * draw.logUniform(1e-4, 3);
    const double celsius = c.ambient + draw.logUniform(10, 3000);
    const SolveResult byPulse = solve({c, depthMm, celsius, pulseMs, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(byPulse.status, SolveStatus::Solved) << n;
    ASSERT_TRUE(byPulse.depthError) << n;
    EXPECT_LT(*byPulse.depthError, 1e-9) << n;
    const SolveResult byPower = solve({c, depthMm, celsius, std::nullopt, *byPulse.powerDensity, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(byPower.status, SolveStatus::Solved) << n;
    EXPECT_LT(*byPower.depthError, 1e-9) << n;
    EXPECT_LT(rel(*byPower.pulseMs, pulseMs), 1e-8) << n;
  }
}

TEST(SolveProperty, AnUnphysicalMaterialIsRefused) {
  Case c = steel();
  c.conductivity = 0;
  EXPECT_THROW(solve({c, 0.3, 780, 2.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}), std::invalid_argument);
  c = steel();
  c.density = std::nan("");
  EXPECT_THROW(exact::HalfSpace{c}, std::invalid_argument);
}

}  // namespace
}  // namespace ph::solver
