// A case whose flux follows a power history (a train, a shaped pulse) or
// that heats a plate, seen through the exact field's interface
// (exact::HalfSpace): the same moments, peaks, crossings and states at any
// depth, so that the answers and the report's tables take it as they take
// one pulse on a half-space.
//
// A moment "after the pulse" is one after the history's last power; the
// heating crossing of a level is its first crossing on the way up and the
// cooling crossing its last on the way down (so t8/5 follows the last
// cooling through 800 °C), and the time above a level is the total of the
// times above it. The peak is the global one; a plate's depth that rises
// for ever towards its uniform limit has that limit as its peak, at an
// infinite moment after the history.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "physics/exact_solution.h"
#include "physics/history_search.h"

namespace ph::physics {

class HistoryBody {
 public:
  // thickness: none for a half-space (m otherwise); flux: W/m² for the
  // history's fraction 1.
  HistoryBody(double diffusivity, double conductivity, std::optional<double> thickness, PowerHistory history,
              double flux, double ambient);

  double diffusivity() const { return a_; }
  double conductivity() const { return k_; }
  std::optional<double> thickness() const { return L_; }
  double flux() const { return flux_; }
  const PowerHistory& history() const { return history_; }
  double pulse() const { return history_.duration(); }  // s, to the history's last power
  double ambient() const { return To_; }
  double surfaceRise() const;  // the surface's global peak rise, K

  double seconds(exact::Moment m) const { return m.afterPulse ? pulse() + m.offset : m.offset; }
  exact::Moment at(double seconds) const;
  double between(exact::Moment earlier, exact::Moment later) const;

  double rise(double z, exact::Moment m) const;
  double rate(double z, exact::Moment m) const;
  double gradient(double z, exact::Moment m) const;
  exact::State state(double z, exact::Moment m) const;

  exact::Moment peakMoment(double z) const;
  double peakRise(double z) const;
  std::optional<exact::Moment> heatingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> coolingCrossing(double z, double riseK) const;
  std::optional<exact::Moment> heatingCrossing(double z, double riseK, exact::Moment) const {
    return heatingCrossing(z, riseK);
  }
  std::optional<exact::Moment> coolingCrossing(double z, double riseK, exact::Moment) const {
    return coolingCrossing(z, riseK);
  }
  // The total time above riseK at depth z (infinite when it stays above).
  double secondsAbove(double z, double riseK) const;

  // The depth where the global peak falls to `celsius`; a plate's
  // thickness when even its back face passes it.
  std::optional<double> depthReached(double celsius) const;

  // Everything at depth z (the levels left out; level() gives them).
  const HistoryPoint& point(double z) const;
  HistoryLevel level(double z, double riseK) const;

 private:
  struct Depth {
    HistoryField field;
    HistoryScan scan;
    explicit Depth(HistoryField f) : field(std::move(f)), scan(field) {}
  };
  const Depth& depth(double z) const;
  Instant instant(const HistoryField& f, exact::Moment m) const;
  exact::Moment moment(const HistoryField& f, Instant at) const;
  PointSample sample(double z, exact::Moment m) const;

  double a_, k_;
  std::optional<double> L_;
  PowerHistory history_;
  double flux_, To_;
  // Each depth's field and scan once built: the answers ask for one depth
  // many times. A body is used from one thread.
  mutable std::map<double, std::unique_ptr<Depth>> depths_;
};

// exact::pointAt's counterpart: the report's point at depth z (m).
exact::PointResult pointAt(const HistoryBody& body, double firstLevel, double levelStep, double z);

}  // namespace ph::physics
