// The 1-D temperature field of a material whose properties depend on
// temperature, with latent heat and surface losses, for any power history,
// in a half-space or a plate with an insulated back face: finite volumes on
// a mesh graded towards the heated surface, TR-BDF2 in time, the enthalpy
// per unit volume as the unknown and the Kirchhoff potential in the fluxes.
//
// Why these choices:
// - The enthalpy form carries a pure metal's melting (an enthalpy jump at
//   one temperature) and a mushy range alike, and conserves energy exactly:
//   absorbed = stored + lost to the Newton tolerance.
// - The face flux -(Φ(T[i+1]) - Φ(T[i]))/Δz with Φ = ∫k dT is exact for a
//   steady state whatever k(T) does, and second order otherwise.
// - TR-BDF2 is one-step, L-stable (the flux steps of a pulse excite the
//   stiffest modes of the graded mesh) and second order, with an embedded
//   third-order companion for the step control; both its stages share one
//   tridiagonal matrix. A one-step method of fixed order is also what makes
//   the error statement work: the check solution halves every step of the
//   first one and every cell, so the two form a Richardson pair. A variable
//   order multistep integrator (SUNDIALS' CVODE or IDA) chooses its own steps
//   and orders, which breaks that pairing, and for a tridiagonal system of a
//   few hundred unknowns its overhead per step is larger than the work.
//
// The error statement: level 0 chooses its steps adaptively; level n + 1
// splits every cell (in the mesh's own coordinate) and every step of level n
// in two. Consecutive levels give the estimated error of the finer one,
// |difference|/(2^p - 1) with p = 2, or p = 1 when latent or transformation
// heat makes the solution non-smooth. The run goes on to finer levels until
// the estimate meets the tolerance or the last level allowed is reached.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "physics/point_field.h"
#include "physics/power_history.h"
#include "physics/property_table.h"

namespace ph::physics {

struct NumericalCase {
  ThermalMaterial material;
  PowerHistory history = PowerHistory::rectangle(1e-3);
  double flux = 0;     // W/m² absorbed at fraction 1 of the history
  double initial = 20;  // °C, the body's start and the ambient of the losses
  // A plate of this thickness (m) with an insulated back face; none: a
  // half-space.
  std::optional<double> thickness;
  std::vector<double> depths;      // m, where the fields are wanted
  std::vector<double> thresholds;  // °C, whose depth of reach is wanted
  std::vector<double> levels;      // °C, whose crossings at each depth are wanted
  double tolerance = 1e-4;         // relative, of the peak rises and threshold depths
  // Past a surface peak of `celsius` the figures are wanted only to
  // `tolerance`: a process window's cells beyond its surface limit, whose
  // latent heat refines at first order.
  struct Relaxed {
    double celsius = 0;
    double tolerance = 0;
    // The surface is expected to pass `celsius` (a window's neighbour at a
    // lower power density did): the steps are chosen for `tolerance` from
    // the start, a third of the work of a melting case; should the surface
    // stay below after all, the case is solved again to the tolerance.
    bool expected = false;
    // The levels beyond SolverOptions::lastLevel a case past `celsius` may
    // take to meet `tolerance`: its first-order estimate is erratic (a
    // step's placement against the latent range moves it by a fifth), so
    // a case can miss by a little at the last level, which one more level
    // (error halved, four times the work, for a few cells of a window)
    // settles.
    int extraLevels = 1;
  };
  std::optional<Relaxed> pastSurface;
  // After the history the run goes on until every depth's rise is within
  // this many kelvin of the field's limit (default: 1 % of the largest
  // peak rise), or to `endSeconds` when that is given.
  std::optional<double> settleRise;
  std::optional<double> endSeconds;
};

struct SolverOptions {
  int firstLevel = 0;  // level of the adaptive run (each level halves cells and steps)
  int lastLevel = 3;   // the finest level the refinement may reach
  // Fix the number of levels (the reported one is the last), whatever the
  // estimate says; 0: refine until the tolerance holds. 1: the adaptive
  // level alone, without an estimate (NumericalSolution::estimated false),
  // a fifth of the work: for the inner steps of a search whose answer is
  // then solved in full.
  int levels = 0;
  // Scale the level-0 mesh and steps (1: the defaults; 2: twice as fine).
  double resolution = 1;
};

// The estimate of one figure: the finest level's value and its estimated
// error, as the difference to the level before over 2^p - 1.
struct Estimated {
  double value = 0;
  double error = 0;
};

// A moment of a depth's cycle and the value there.
struct Extreme {
  double seconds = 0;
  double value = 0;
};

// Every crossing of one level at one depth, in time order: a level may be
// crossed several times under a train or a shaped pulse.
struct LevelCrossings {
  double celsius = 0;
  std::vector<double> up, down;  // s
  double secondsAbove = 0;       // the total time above, to the end of the run
  // A plate whose limit lies above the level stays above it for ever.
  bool endsAbove = false;
  // The estimated error of each crossing time (s), as up and down: the
  // difference to the same crossing of the level before over 2^p - 1. Empty
  // where there is nothing to compare with (a single level, a level
  // crossed a different number of times on the two levels).
  std::vector<double> upError, downError;
  double secondsAboveError = 0;  // s, the same of the total time above
};

// One pulse of a history of several at one depth: the maximum over its
// period (from its start to the next one's, the last one's to the end of
// the run) and the rise at its start, with their estimates as the peaks'.
struct PulseResult {
  Estimated peakSeconds;  // s
  Estimated peakRise;     // K
  Estimated beforeRise;   // K, just before the pulse starts (the first: 0)
  // The peak's error relative to its rise (taken as at least 1 % of the
  // largest rise), as DepthResult::relativeError; within the tolerance.
  double relativeError = 0;
};

struct DepthResult {
  double depth = 0;  // m
  std::shared_ptr<const PointField> field;
  Estimated peakSeconds;  // s
  Estimated peakRise;     // K above the initial temperature
  // The peak rise's estimated error relative to the rise (the rise taken as
  // at least 1 % of the largest one).
  double relativeError = 0;
  // Of the reported level's field (the interpolant between its samples),
  // without an estimate of their own: the rates are differences of the
  // fluxes, about 1e-3 exact when the peaks meet 1e-4; a crossing is as
  // exact as the temperature over the rate there.
  Extreme fastestHeating;  // K/s, the largest dT/dt
  Extreme fastestCooling;  // K/s, the most negative dT/dt
  Extreme steepestGradient;  // K/m, the most negative dT/dz
  std::vector<LevelCrossings> crossings;  // per NumericalCase::levels
  // Per pulse of a history with several pulse starts (a train); empty
  // otherwise.
  std::vector<PulseResult> pulses;
  // The estimates of those from the level before, as the peaks': the
  // largest relative error of the three extremes, and the largest error of
  // a crossing time (s) among the levels crossed as often on both levels.
  // 0 for a depth interpolated afterwards (NumericalField::depth).
  double rateError = 0;
  double crossingError = 0;
};

// Whether a depth only heats: on a plate a point can rise towards the
// limit all the while, and its most negative rate is then the interpolant's
// rounding, not a cooling.
inline bool heatsOnly(const DepthResult& d) {
  return !(-d.fastestCooling.value > 1e-9 * std::abs(d.fastestHeating.value));
}

struct ThresholdDepth {
  double celsius = 0;
  // The deepest point whose peak reaches the temperature (for `melted`: is
  // fully liquid), m; none when the surface does not reach it.
  std::optional<Estimated> depth;
  // The depth's estimated error relative to the depth (taken as at least
  // the diffusion length of the history's shortest piece).
  double relativeError = 0;
};

// J/m² of surface.
struct EnergyBalance {
  double absorbed = 0;  // the history's energy times the flux
  double stored = 0;    // the rise of the body's enthalpy
  double lost = 0;      // convection and radiation from the surface
};

// The reported level's field at any depth, interpolated between its nodes
// as the asked depths are (cubic in depth, cubic Hermite in time), with the
// same tail beyond the run. What the searches in depth (a threshold's
// reach, a hardened depth) work on.
class NumericalField {
 public:
  struct Data;
  explicit NumericalField(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  // z from 0 to extent(), m.
  std::shared_ptr<const PointField> at(double z) const;
  // The same with the figures of an asked depth (its estimates left 0):
  // the peak, the extreme rates and gradient, the levels' crossings.
  DepthResult depth(double z, const std::vector<double>& levels) const;
  double extent() const;

 private:
  std::shared_ptr<const Data> data_;
};

struct NumericalSolution {
  std::vector<DepthResult> depths;  // as asked
  std::shared_ptr<const NumericalField> field;
  std::vector<ThresholdDepth> thresholds;
  // With latent heat: the deepest reach of the liquidus (fully melted) and
  // of the solidus (melting begun). For a pure metal (solidus = liquidus)
  // both are the deepest front: the melted volume per unit of surface.
  std::optional<ThresholdDepth> melted;
  std::optional<ThresholdDepth> mushy;
  EnergyBalance energy;  // of the reported level, at the end of the run
  // The largest relative estimate among the figures the tolerance covers,
  // and whether it holds.
  double estimatedError = 0;
  // Outside the tolerance's promise, stated beside it: the largest of the
  // depths' rate and crossing-time estimates (DepthResult), the 0.01 µm
  // point's rates left out (a surface's step of the flux makes them singular
  // there).
  double rateError = 0;
  double crossingError = 0;  // s
  double tolerance = 0;  // the one held to (NumericalCase::pastSurface's past that peak)
  bool converged = false;
  bool estimated = true;  // false for a single level (SolverOptions::levels = 1)
  double order = 2;      // p of the estimates
  int level = 0;         // of the reported solution
  int nodes = 0;         // of its mesh
  int steps = 0;         // of its time stepping
  double extent = 0;     // m, the depth of the mesh (the plate's thickness)
  double endSeconds = 0;  // s, where the run stopped (the fields' last())
  double limit = 0;      // K, the rise the fields tend to
  // The level before the reported one, as a solution of its own (its
  // figures without estimates, its field at any depth): any figure derived
  // from the field (a root in depth of the cooling, a time above) has its
  // estimate as the difference of the two over 2^order - 1. None for a
  // single level.
  std::shared_ptr<const NumericalSolution> check;
};

// The crossings of more levels at a depth already solved for (an asked one
// or one of NumericalField::depth).
std::vector<LevelCrossings> crossingsOf(const DepthResult& depth, const std::vector<double>& levels);

// Throws std::invalid_argument for a material that fails checkMaterial, a
// flux that is not positive and finite, or no depth.
NumericalSolution solveNumerically(const NumericalCase& c, const SolverOptions& options = {});

}  // namespace ph::physics
