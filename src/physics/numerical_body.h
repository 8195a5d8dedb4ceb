// A case computed by the numerical solver, seen through the exact field's
// interface (exact::HalfSpace): the same moments, peaks, crossings and
// states at any depth, so that the answers, the report's tables and the
// plots take a real material as they take a constant one.
//
// The case's pulse is a rectangle of its power density; a surface maximum
// (or the default 2000 °C) is met by the flux the solver's own surface peak
// needs, found by secant steps: with temperature tables the constant
// properties' formula no longer holds.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "physics/case.h"
#include "physics/exact_solution.h"
#include "physics/numerical_solver.h"

namespace ph::numerical {

class NumericalBody {
 public:
  // Solves the case at its points (exact::pointDepths) with its thresholds.
  explicit NumericalBody(const Case& c);

  const physics::NumericalSolution& solution() const { return solution_; }

  // The scales of the constant properties at the ambient temperature, for
  // what only shows the case's own scales (the trace).
  double diffusivity() const { return a_; }
  double conductivity() const { return k_; }
  double flux() const { return flux_; }  // W/m², as found for a surface maximum
  double pulse() const { return to_; }
  double ambient() const { return To_; }
  double surfaceRise() const;  // the surface's peak rise, K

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

  // The report's point at depth z (m), as exact::pointAt gives it.
  exact::PointResult pointAt(double firstLevel, double levelStep, double z) const;

 private:
  const physics::DepthResult& depth(double z) const;

  physics::NumericalSolution solution_;
  double a_ = 0, k_ = 0, flux_ = 0, to_ = 0, To_ = 0;
  // Each depth's figures once found: the searches ask for one depth many
  // times. A body is used from one thread.
  mutable std::map<double, physics::DepthResult> depths_;
};

// The body of a case, solved once per thread for the last case asked: a
// run's report points, answers and plot all take the same solution.
std::shared_ptr<const NumericalBody> bodyOf(const Case& c);

// exact::pointAt's counterpart.
exact::PointResult pointAt(const NumericalBody& body, double firstLevel, double levelStep, double z);

}  // namespace ph::numerical
