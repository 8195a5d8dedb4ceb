// A case whose surface takes a beam through a finite spot: the physics'
// beam of the case's values, and the field of the case at every depth in
// the shape the rest of the program asks of a body (exact::HalfSpace's):
// the point's peak, its crossings of a temperature, the time between two
// moments. The point lies at the case's offset from the spot's axis (or
// the track's centre line); melting and the surface limit are judged at
// the hottest surface point, the centre (or the centre line), whatever the
// offset.
//
// Moments are times from the start of the pulse (stationary) or from the
// moment the spot's centre passes above the point (scanning, negative
// before): exact::Moment::during(t) throughout.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "physics/beam.h"
#include "physics/case.h"
#include "physics/exact_solution.h"
#include "physics/history_search.h"
#include "physics/point_field.h"

namespace ph::physics {

// The beam of a case with one (Case::beam), in SI units, at `powerW` (the
// case's own power when none is given). Stationary, it is on for the
// case's pulse.
Beam beamOf(const Case& c, std::optional<double> powerW = std::nullopt);
// The same beam seen from the hottest surface point: no offset.
Beam centreBeamOf(const Case& c, std::optional<double> powerW = std::nullopt);

// A field's peak and the moments it passes a rise, found as the searches
// of history_search.h find them.
struct FieldPeak {
  double seconds = 0;
  double rise = 0;
};

class SpotBody {
 public:
  // Which point: the case's (at its offset) or the hottest surface point's
  // line (no offset).
  enum class Line { point, centre };
  // Which field: the spot's, or what the 1-D model of a uniform surface
  // makes of the same beam (spot_field.h's oneDimensionalEquivalent).
  enum class Model { spot, oneDimensional };

  explicit SpotBody(const Case& c, std::optional<double> powerW = std::nullopt, Line line = Line::point,
                    Model model = Model::spot);

  const Beam& beam() const { return beam_; }
  double diffusivity() const { return a_; }    // m²/s
  double conductivity() const { return k_; }   // W/(m·K)
  double flux() const { return beam_.centreDensity(); }  // W/m², the centre's
  // The pulse, or scanning the dwell time, s.
  double pulse() const { return beam_.dwell(); }
  double ambient() const { return ambient_; }
  // The hottest surface point's peak rise, K, whatever the line.
  double surfaceRise() const;

  // This body's field at depth z >= 0 (m).
  std::shared_ptr<const PointField> field(double z) const;
  // The full searches at depth z for the given rises (K above the ambient);
  // the last few asked for are kept.
  HistoryPoint search(double z, const std::vector<double>& levelRises) const;

  exact::Moment at(double seconds) const { return exact::Moment::during(seconds); }
  double seconds(exact::Moment m) const { return m.offset; }
  double between(exact::Moment earlier, exact::Moment later) const { return later.offset - earlier.offset; }
  double rise(double z, exact::Moment m) const;
  double rate(double z, exact::Moment m) const;

  exact::Moment peakMoment(double z) const;
  double peakRise(double z) const;
  // The same from the peak moment of a depth near it where the field has
  // one peak, without scanning the depth's whole field: what a root in
  // depth or a profile over depth asks for.
  double trackedPeakRise(double z) const;
  // The first crossing of the rise on the way up and the last on the way
  // down; none when the peak does not exceed it or riseK <= 0.
  std::optional<exact::Moment> heatingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> coolingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> heatingCrossing(double z, double riseK, exact::Moment peak) const;
  std::optional<exact::Moment> coolingCrossing(double z, double riseK, exact::Moment peak) const;

  // The depth (m) whose peak is `celsius`; none when the surface's peak
  // does not exceed it or it is not above the ambient temperature.
  std::optional<double> depthReached(double celsius) const;
  // The same under the hottest surface point, where melting is judged.
  std::optional<double> centreDepthReached(double celsius) const;

 private:
  struct Peaked {
    std::shared_ptr<const PointField> field;
    std::shared_ptr<const HistoryScan> search;  // of `field`
    mutable std::map<double, HistoryLevel> levels;  // those asked for so far
    // The state at a moment the searches sampled: the peak's, a crossing's.
    const FieldState* known(double seconds) const;
  };
  const Peaked& peaked(double z) const;

  // The crossings of `riseK` at depth z, from the depth's search when it
  // anticipated the rise.
  std::vector<HistoryCrossing> crossings(double z, double riseK) const;
  const HistoryLevel& levelAt(double z, double riseK) const;
  std::optional<double> reach(double celsius) const;
  // The peak at depth z found from the peak moments of the depths near it
  // (trackedPeakRise's), with the gradient there: the peak's slope in
  // depth, by the envelope rule.
  FieldState trackedPeak(double z) const;
  // The same by brackets and Brent's method, where the steps above do not
  // settle (a field without slopes, a peak that is not a smooth maximum).
  FieldState bracketedPeak(const PointField& f, double z, double t0, double earliest) const;

  Beam beam_;
  Model model_;
  double a_, k_, ambient_;
  double surfaceRise_ = 0;
  // The peak moments found so far, by depth, and the depths each
  // temperature reaches, by °C (the answers ask each several times).
  mutable std::map<double, double> peakTimes_;
  mutable std::map<double, std::optional<double>> reached_;
  // The hottest surface point's line, when the point lies off it.
  std::shared_ptr<const SpotBody> centre_;
  // A depth's field and its peak, asked for again and again by the answers.
  mutable std::map<double, Peaked> cache_;
  struct Searched {
    double z;
    std::vector<double> rises;
    HistoryPoint point;
  };
  mutable std::vector<Searched> searched_;
};

// The body of a case with a beam, made once per thread for the last case
// asked: a run's report points, answers and plot all take the same one.
std::shared_ptr<const SpotBody> spotBodyOf(const Case& c);

// The point of a spot's case at depth z (m), as exact::pointAt gives the
// uniform surface's: the peak, the extreme rates and gradient (none at the
// surface) and the crossings of the ladder.
exact::PointResult pointAt(const SpotBody& body, double firstLevel, double levelStep, double z);

}  // namespace ph::physics
