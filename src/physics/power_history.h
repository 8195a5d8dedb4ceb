// The absorbed power as a function of time, as a fraction of the case's
// reference power (its power density, or its beam power): piecewise linear
// between breakpoints, zero before the first and after the last. A time
// given twice is a step. Every field of the physics is the linear response
// of a geometry to such a history, so a rectangular pulse, a shaped pulse
// and a train are one type, and the searches bracket their roots at its
// breakpoints.
#pragma once

#include <optional>
#include <string>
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

class PowerHistory {
 public:
  // A rectangular pulse of full power from 0 to `seconds`.
  static PowerHistory rectangle(double seconds);
  // The breakpoints as given: times non-decreasing from 0, fractions >= 0
  // and finite, at least two points and some power. Returns the reason
  // otherwise (the index of the offending point is in the text).
  static PowerHistory fromPoints(std::vector<Breakpoint> points);
  static std::optional<std::string> check(const std::vector<Breakpoint>& points);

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
