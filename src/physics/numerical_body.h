// A case computed by the numerical solver, seen through the exact field's
// interface (exact::HalfSpace): the same moments, peaks, crossings and
// states at any depth, so that the answers, the report's tables and the
// plots take a real material as they take a constant one.
//
// The case's power history (its rectangle or schedule, repeated as its
// train asks) on its half-space or plate; a surface maximum (or the default
// 2000 °C), the peak of one pulse, is met by the flux the solver's own
// surface peak of one pulse needs, found by secant steps: with temperature
// tables the constant properties' formula no longer holds. A field of
// several pulses or a plate is judged as physics/history_case.h judges it:
// by its global peak (a plate's point that heats for ever: its limit, at
// an infinite time), a level's first passage up and last down, the time
// above summed over every passage, and t8/5 and the cooling measure from
// the last passage of 800 °C (or the peak below it) to the first of 500 °C
// after it. Under one pulse on a half-space each of these is the single
// cycle's.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "physics/answers.h"
#include "physics/case.h"
#include "physics/exact_solution.h"
#include "physics/numerical_solver.h"

namespace ph::numerical {

// What a body is solved for beyond its case.
struct BodyOptions {
  // The depths whose fields are sampled (m, the surface first); none: the
  // case's points (exact::pointDepths). Any other depth is interpolated.
  std::optional<std::vector<double>> depths;
  // The adaptive level alone, without an error estimate (a fifth of the
  // work): for the inner steps of a search whose answer is solved again
  // in full.
  bool quick = false;
  // The lowest temperature whose crossings are wanted (°C): the run ends
  // once the body has cooled a quarter of the way from the ambient towards
  // it, instead of to 1 % of its peak rise (a plate always runs to its
  // limit). None: the case's own, the lowest of its ladder's first level,
  // its thresholds and 500 °C (the cooling measure's end).
  std::optional<double> lowestLevel;
  // Run to 1 % of the peak rise whatever the levels: the field is wanted at
  // any time (the Python module's temperature()).
  bool wholeCooling = false;
  // Find (and estimate) the crossings of the case's ladder, thresholds, 500
  // and 800 °C at the sampled depths with the solve: what a case's report
  // and answers read there. A window's cell reads its crossings at other
  // depths.
  bool levelCrossings = true;
  // Past this surface peak (°C) the solution is held to the looser
  // tolerance (physics::NumericalCase::pastSurface).
  std::optional<physics::NumericalCase::Relaxed> pastSurface;
};

class NumericalBody {
 public:
  // Solves the case at its points (exact::pointDepths) with its thresholds.
  explicit NumericalBody(const Case& c, const BodyOptions& options = {});

  const physics::NumericalSolution& solution() const { return solution_; }

  // The scales of the constant properties at the ambient temperature, for
  // what only shows the case's own scales (the trace).
  double diffusivity() const { return a_; }
  double conductivity() const { return k_; }
  double flux() const { return flux_; }  // W/m², as found for a surface maximum
  double pulse() const { return to_; }
  double ambient() const { return To_; }
  double surfaceRise() const;  // the surface's peak rise over the whole history, K
  // ... under the first pulse alone (the case's surface maximum); the same
  // for a single pulse.
  double pulseSurfaceRise() const;
  const physics::PowerHistory& history() const { return history_; }
  std::optional<double> thickness() const { return thickness_; }  // m, of a plate

  double seconds(exact::Moment m) const { return m.afterPulse ? to_ + m.offset : m.offset; }
  exact::Moment at(double seconds) const;
  double between(exact::Moment earlier, exact::Moment later) const;

  double rise(double z, exact::Moment m) const;
  double rate(double z, exact::Moment m) const;
  double gradient(double z, exact::Moment m) const;
  exact::State state(double z, exact::Moment m) const;

  exact::Moment peakMoment(double z) const;
  double peakRise(double z) const;
  // The first crossing of the rise on the way up and the last on the way
  // down (one each under a single pulse).
  std::optional<exact::Moment> heatingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> coolingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> heatingCrossing(double z, double riseK, exact::Moment) const {
    return heatingCrossing(z, riseK);
  }
  std::optional<exact::Moment> coolingCrossing(double z, double riseK, exact::Moment) const {
    return coolingCrossing(z, riseK);
  }

  // The depth where the peak falls to `celsius`: the solver's own estimate
  // for a threshold of the case, otherwise a root of the peak profile.
  std::optional<double> depthReached(double celsius) const;

  // The answers' measures at depth z (m), as the header says.
  answers::ThresholdAtPoint thresholdAt(double z, double celsius) const;
  std::optional<double> coolingTime85(double z) const;
  std::optional<answers::CoolingMeasure> coolingMeasure(double z) const;
  // s; infinite where a plate stays above it.
  double timeAbove(double z, double celsius) const;

  // The report's point at depth z (m), as exact::pointAt gives it.
  exact::PointResult pointAt(double firstLevel, double levelStep, double z) const;

  // The same case on the level before the reported one (its solution's
  // check): a figure derived from the field has its estimate as the
  // difference of the two over 2^order - 1 (estimate()). None for a quick
  // body or a single level.
  const NumericalBody* check() const;
  // |figure(*this) - figure(*check())|: a bound on the reported level's
  // error wherever each level at least halves it; none without a check or
  // where the figure exists on one level only.
  template <class F>
  std::optional<double> difference(const F& figure) const {
    const NumericalBody* c = check();
    if (!c) return std::nullopt;
    const std::optional<double> a = figure(*this), b = figure(*c);
    if (!a || !b) return std::nullopt;
    return std::abs(*a - *b);
  }
  // The same over 2^p - 1: the Richardson estimate the peaks are stated by.
  template <class F>
  std::optional<double> estimate(const F& figure) const {
    const std::optional<double> d = difference(figure);
    if (!d) return std::nullopt;
    return *d / (std::pow(2.0, solution_.order) - 1);
  }

  // Whether depth z's peak is a plate's limit, approached for ever (its
  // time infinite).
  bool peakIsLimit(double z) const { return peakIsLimit(depth(z)); }
  // Each pulse of a train at depth z (m), with its estimates (an asked
  // depth's from the solve, any other's from the check); empty for a
  // history of one pulse. The last pulse's peak of a plate's point that
  // heats for ever is its limit, at the end of the run.
  std::vector<physics::PulseResult> pulses(double z) const;
  // Every crossing of `celsius` at depth z, with each crossing time's
  // estimate where the check crosses it as often.
  physics::LevelCrossings levelCrossings(double z, double celsius) const;

 private:
  NumericalBody(const NumericalBody& fine, const physics::NumericalSolution& coarse);
  const physics::DepthResult& depth(double z) const;
  // A plate's point still heating towards its limit when the run ends.
  bool peakIsLimit(const physics::DepthResult& d) const;
  physics::LevelCrossings crossings(double z, double celsius) const;

  physics::NumericalSolution solution_;
  physics::PowerHistory history_;
  std::optional<double> thickness_;
  double a_ = 0, k_ = 0, flux_ = 0, to_ = 0, To_ = 0;
  // Each depth's figures once found: the searches ask for one depth many
  // times. A body is used from one thread.
  mutable std::map<double, physics::DepthResult> depths_;
  mutable std::shared_ptr<const NumericalBody> check_;
};

// The tolerance a case is solved to: 1e-4, or the case's error when
// smaller.
double toleranceOf(const Case& c);

// The body of a case, solved once per thread for the last case asked: a
// run's report points, answers and plot all take the same solution.
std::shared_ptr<const NumericalBody> bodyOf(const Case& c);

// exact::pointAt's counterpart.
exact::PointResult pointAt(const NumericalBody& body, double firstLevel, double levelStep, double z);

}  // namespace ph::numerical
