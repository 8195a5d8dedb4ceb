// The absorbed power as a function of time, as a fraction of the case's
// reference power (its power density, or its beam power): piecewise linear
// between breakpoints, zero before the first and after the last. A time
// given twice is a step. Every field of the physics is the linear response
// of a geometry to such a history, so a rectangular pulse, a shaped pulse
// and a train are one type, and the searches bracket their roots at its
// breakpoints.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ph::physics {

struct Breakpoint {
  double seconds = 0;   // s from the start of the history
  double fraction = 0;  // of the reference power, >= 0
};

// One linear piece: the fraction goes from `from` at `start` to `to` at `end`
// (start < end).
struct Segment {
  double start = 0, end = 0;  // s
  double from = 0, to = 0;    // fractions
  double slope() const { return (to - from) / (end - start); }  // 1/s
};

// What makes a list of breakpoints no power history, for the input layer
// to name in its own words: the fault, and the point it lies at (1 for the
// first) where it is one point's.
struct ScheduleFault {
  enum class Kind {
    tooFewPoints,      // fewer than two points
    notFinite,         // a time or a fraction is not a finite number
    notFromZero,       // the first point is not at time 0
    negativeTime,      // a time below 0
    negativeFraction,  // a fraction below 0
    backInTime,        // a time before the time of the point above it
    timeThrice,        // a time given a third time (twice is a step)
    noPower,           // every fraction 0
    noDuration,        // the last time is 0
  };
  Kind kind = Kind::tooFewPoints;
  std::size_t point = 0;  // 0 where the fault is the whole list's

  bool operator==(const ScheduleFault&) const = default;
};

// Thrown by fromPoints for a list that check() refuses; a caller that took
// the points from a user checks them first and names the fault itself.
class BadSchedule : public std::invalid_argument {
 public:
  explicit BadSchedule(ScheduleFault fault)
      : std::invalid_argument("not a power history (PowerHistory::check)"), fault_(fault) {}
  ScheduleFault fault() const { return fault_; }

 private:
  ScheduleFault fault_;
};

class PowerHistory {
 public:
  // A rectangular pulse of full power from 0 to `seconds`.
  static PowerHistory rectangle(double seconds);
  // The breakpoints as given: times non-decreasing from 0, fractions >= 0
  // and finite, at least two points and some power. check() gives the first
  // fault, in the order of the points (faults of the whole list last);
  // fromPoints throws BadSchedule with it.
  static PowerHistory fromPoints(std::vector<Breakpoint> points);
  static std::optional<ScheduleFault> check(const std::vector<Breakpoint>& points);

  // This history repeated `count` times, each repetition starting `period`
  // seconds after the previous one's start (period >= duration()).
  PowerHistory train(int count, double periodSeconds) const;

  const std::vector<Breakpoint>& points() const { return points_; }
  // The pieces of non-zero length, in time order (the zero power between
  // pulses of a train included).
  const std::vector<Segment>& segments() const { return segments_; }
  // The jumps: at each time given twice, the fraction after minus before
  // (also the jump from 0 at the first point and to 0 after the last).
  struct Step {
    double seconds = 0;
    double jump = 0;
  };
  const std::vector<Step>& steps() const { return steps_; }

  // The fraction at t, right-continuous (the value after a step at t).
  double at(double seconds) const;
  double duration() const { return points_.empty() ? 0 : points_.back().seconds; }
  double energy() const;       // ∫ fraction dt, s
  double peakFraction() const;  // the largest fraction
  // The distinct breakpoint times, ascending.
  std::vector<double> times() const;
  // For a train, the start of each repetition (one entry for a single pulse).
  const std::vector<double>& pulseStarts() const { return pulseStarts_; }
  // True for a plain rectangle from 0 of fraction 1.
  bool isRectangle() const;

 private:
  explicit PowerHistory(std::vector<Breakpoint> points, std::vector<double> starts);
  std::vector<Breakpoint> points_;
  std::vector<Segment> segments_;
  std::vector<Step> steps_;
  std::vector<double> pulseStarts_;
};

}  // namespace ph::physics
