// Root finding and minimisation in one variable, in the shape the table
// method's searches already have: a small state, one step that evaluates
// the function once (or, for Newton, the function and its derivative), and a
// stopping test kept apart from the step, so a caller can watch, bound or
// stop a search on its own terms. Drivers run a state to convergence for the
// common case, and the bracketing helpers find where to start.
//
// Every state keeps its bracket valid after each step, so a search stopped
// early still brackets its root (or, minimising, its minimum). Functions are
// any callable double -> double (Newton's: double -> Slope).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ph::physics::roots {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// How close is close enough: within absolute + relative·|x| of the answer.
struct Tolerance {
  double absolute = 0;
  double relative = 4 * kEpsilon;
  double at(double x) const { return absolute + relative * std::fabs(x); }
};

// Stopping tests. An interval is small when its width is within the
// tolerance at its end nearest zero (an interval around 0 uses the absolute
// part alone, as its relative size is unbounded).
inline bool intervalSmall(double lower, double upper, Tolerance tol) {
  const double nearZero = (lower > 0) == (upper > 0) && lower != 0 && upper != 0
                              ? std::min(std::fabs(lower), std::fabs(upper))
                              : 0.0;
  return std::fabs(upper - lower) <= tol.absolute + tol.relative * nearZero;
}
inline bool stepSmall(double step, double x, Tolerance tol) { return std::fabs(step) <= tol.at(x); }
inline bool residualSmall(double f, double absolute) { return std::fabs(f) <= absolute; }

// The middle of [a, b], rounded once (halving is exact), without the
// overflow of a + b.
inline double midpoint(double a, double b) { return 0.5 * a + 0.5 * b; }

// Whether two values lie on different sides of zero (a zero counts for both).
inline bool signsDiffer(double a, double b) { return (a <= 0 && b >= 0) || (a >= 0 && b <= 0); }

enum class Status {
  kConverged,      // the stopping test passed
  kMaxIterations,  // the step budget ran out; the bracket is still valid
  kNoBracket,      // the ends do not bracket a root (or a minimum)
  kNotFinite,      // the function returned a NaN or an infinity inside the bracket
};

struct Root {
  double x = 0;                // the best estimate
  double lower = 0, upper = 0;  // the final bracket
  int iterations = 0;
  Status status = Status::kNoBracket;
  bool ok() const { return status == Status::kConverged; }
};

// ---------------------------------------------------------------------------
// Bisection: the slowest and the surest, for functions that are only known to
// change sign (a jump counts: it converges onto the jump).

class Bisection {
 public:
  Bisection(double lower, double upper, double fLower, double fUpper)
      : lo_(lower), hi_(upper), flo_(fLower), fhi_(fUpper) {
    if (lo_ > hi_) {
      std::swap(lo_, hi_);
      std::swap(flo_, fhi_);
    }
  }
  template <typename F>
  void step(const F& f) {
    const double mid = midpoint(lo_, hi_);
    if (mid <= lo_ || mid >= hi_) {  // no double left between the ends
      stuck_ = true;
      return;
    }
    const double fm = f(mid);
    last_ = fm;
    if (fm == 0) {
      lo_ = hi_ = mid;
      flo_ = fhi_ = 0;
    } else if (signsDiffer(flo_, fm)) {
      hi_ = mid;
      fhi_ = fm;
    } else {
      lo_ = mid;
      flo_ = fm;
    }
  }
  bool done(Tolerance tol) const { return stuck_ || lo_ == hi_ || intervalSmall(lo_, hi_, tol); }
  double root() const { return std::fabs(flo_) <= std::fabs(fhi_) ? lo_ : hi_; }
  double lower() const { return lo_; }
  double upper() const { return hi_; }
  double lastValue() const { return last_; }

 private:
  double lo_, hi_, flo_, fhi_;
  double last_ = std::numeric_limits<double>::quiet_NaN();
  bool stuck_ = false;
};

// ---------------------------------------------------------------------------
// Brent's method: inverse quadratic interpolation or the secant where they
// make progress, bisection where they do not; never slower than bisection by
// more than a small factor, superlinear on smooth functions.

class Brent {
 public:
  // The steps themselves resolve the root to `resolution` (by default to the
  // last bits); the stopping test may ask for less.
  Brent(double lower, double upper, double fLower, double fUpper, Tolerance resolution = {0, 2 * kEpsilon})
      : a_(lower), b_(upper), c_(lower), fa_(fLower), fb_(fUpper), fc_(fLower), res_(resolution) {
    d_ = e_ = b_ - a_;
    orient();
  }

  template <typename F>
  void step(const F& f) {
    if (fb_ == 0 || converged()) return;
    const double tol = halfTolerance();
    const double m = 0.5 * (c_ - b_);
    if (std::fabs(e_) >= tol && std::fabs(fa_) > std::fabs(fb_)) {
      double p, q;
      const double s = fb_ / fa_;
      if (a_ == c_) {  // secant
        p = 2.0 * m * s;
        q = 1.0 - s;
      } else {  // inverse quadratic interpolation
        const double qq = fa_ / fc_, r = fb_ / fc_;
        p = s * (2.0 * m * qq * (qq - r) - (b_ - a_) * (r - 1.0));
        q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e_ * q))) {
        e_ = d_;
        d_ = p / q;
      } else {
        d_ = m;
        e_ = m;
      }
    } else {
      d_ = m;
      e_ = m;
    }
    a_ = b_;
    fa_ = fb_;
    b_ += std::fabs(d_) > tol ? d_ : (m > 0 ? tol : -tol);
    fb_ = f(b_);
    if (signsDiffer(fb_, fc_) == false) {
      c_ = a_;
      fc_ = fa_;
      d_ = e_ = b_ - a_;
    }
    orient();
  }

  // Converged to the steps' own resolution (or onto an exact zero).
  bool converged() const { return fb_ == 0 || std::fabs(0.5 * (c_ - b_)) <= halfTolerance(); }
  bool done(Tolerance tol) const { return converged() || intervalSmall(lower(), upper(), tol); }
  double root() const { return b_; }
  double value() const { return fb_; }
  double lower() const { return std::min(b_, c_); }
  double upper() const { return std::max(b_, c_); }

 private:
  // Keeps b the better end and c the other end of the bracket.
  void orient() {
    if (std::fabs(fc_) < std::fabs(fb_)) {
      a_ = b_;
      b_ = c_;
      c_ = a_;
      fa_ = fb_;
      fb_ = fc_;
      fc_ = fa_;
    }
  }
  double halfTolerance() const {
    return res_.relative * std::fabs(b_) + 0.5 * res_.absolute + std::numeric_limits<double>::min();
  }

  double a_, b_, c_, fa_, fb_, fc_, d_ = 0, e_ = 0;
  Tolerance res_;
};

// ---------------------------------------------------------------------------
// Newton's method kept inside a bracket: a step that would leave the bracket,
// or that does not at least halve the step before last, is a bisection
// instead, so it converges wherever bisection does and quadratically near a
// simple root.
//
// A function known to be nearly straight in its variable (a logarithm of a
// field in log time) needs no halving rule: Guard::kBracket only keeps the
// steps inside the bracket, and a step that would not move the point (it
// sits on an end of the bracket) is a bisection as well.

struct Slope {
  double f = 0;   // the function
  double df = 0;  // its derivative
};

class SafeNewton {
 public:
  enum class Guard { kHalving, kBracket };

  // f(lower) and f(upper) of different signs (only their signs are read);
  // `guess` inside the bracket (its value evaluated by the constructor).
  template <typename FDF>
  SafeNewton(const FDF& fdf, double lower, double upper, double fLower, double fUpper, double guess,
             Guard guard = Guard::kHalving)
      : guard_(guard) {
    if (lower > upper) {
      std::swap(lower, upper);
      std::swap(fLower, fUpper);
    }
    lo_ = lower;
    hi_ = upper;
    rising_ = fLower < fUpper;
    if (!(guess > lo_ && guess < hi_)) guess = midpoint(lo_, hi_);
    x_ = guess;
    at_ = fdf(x_);
    narrow();
    step_ = stepBefore_ = hi_ - lo_;
  }

  template <typename FDF>
  void step(const FDF& fdf) {
    if (at_.f == 0 || lo_ == hi_) return;
    double next = x_ - at_.f / at_.df;
    const bool halving = guard_ == Guard::kHalving;
    if (halving && next == x_) {  // Newton stays put: converged to the last bit
      stepBefore_ = step_;
      step_ = 0;
      return;
    }
    const bool inside = std::isfinite(next) && next > lo_ && next < hi_;
    if (!inside || (halving && std::fabs(x_ - next) > 0.5 * std::fabs(stepBefore_))) next = midpoint(lo_, hi_);
    stepBefore_ = step_;
    step_ = next - x_;
    if (next == x_) {  // the bracket holds no double between
      step_ = 0;
      return;
    }
    x_ = next;
    at_ = fdf(x_);
    narrow();
  }

  bool done(Tolerance tol) const {
    return at_.f == 0 || stepSmall(step_, x_, tol) || intervalSmall(lo_, hi_, tol);
  }
  double root() const { return x_; }
  double value() const { return at_.f; }
  double lower() const { return lo_; }
  double upper() const { return hi_; }
  double lastStep() const { return step_; }

 private:
  void narrow() {
    if (!std::isfinite(at_.f)) return;
    if ((at_.f < 0) == rising_)
      lo_ = x_;
    else
      hi_ = x_;
  }

  Guard guard_;
  double lo_ = 0, hi_ = 0, x_ = 0;
  bool rising_ = true;
  Slope at_;
  double step_ = 0, stepBefore_ = 0;
};

// ---------------------------------------------------------------------------
// Brent's minimiser: golden sections with parabolic steps where the parabola
// through the best three points is trusted. A minimum is resolved only to
// about sqrt(epsilon) relative, as the function is flat to second order
// there; where the derivative is known, a root search on it does better.

class BrentMinimiser {
 public:
  static constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5)/2
  static constexpr double kDefaultRelative = 1.4901161193847656e-08;  // sqrt(epsilon), 2^-26

  // A minimum somewhere in [lower, upper]; the first point is the golden
  // section (its value is evaluated here).
  template <typename F>
  BrentMinimiser(const F& f, double lower, double upper, Tolerance resolution = {0, kDefaultRelative})
      : a_(std::min(lower, upper)), b_(std::max(lower, upper)), res_(resolution) {
    x_ = w_ = v_ = a_ + kGolden * (b_ - a_);
    fx_ = fw_ = fv_ = f(x_);
  }

  template <typename F>
  void step(const F& f) {
    if (converged()) return;
    const double mid = 0.5 * (a_ + b_);
    const double tol1 = tolerance(), tol2 = 2 * tol1;
    bool golden = true;
    if (std::fabs(e_) > tol1) {  // try a parabola through x, w, v
      const double r = (x_ - w_) * (fx_ - fv_);
      double q = (x_ - v_) * (fx_ - fw_);
      double p = (x_ - v_) * q - (x_ - w_) * r;
      q = 2 * (q - r);
      if (q > 0)
        p = -p;
      else
        q = -q;
      if (std::fabs(p) < std::fabs(0.5 * q * e_) && p > q * (a_ - x_) && p < q * (b_ - x_)) {
        e_ = d_;
        d_ = p / q;
        const double u = x_ + d_;
        if (u - a_ < tol2 || b_ - u < tol2) d_ = x_ < mid ? tol1 : -tol1;
        golden = false;
      }
    }
    if (golden) {
      e_ = (x_ < mid ? b_ : a_) - x_;
      d_ = kGolden * e_;
    }
    const double u = std::fabs(d_) >= tol1 ? x_ + d_ : x_ + (d_ > 0 ? tol1 : -tol1);
    const double fu = f(u);
    if (fu <= fx_) {
      (u < x_ ? b_ : a_) = x_;
      v_ = w_;
      fv_ = fw_;
      w_ = x_;
      fw_ = fx_;
      x_ = u;
      fx_ = fu;
    } else {
      (u < x_ ? a_ : b_) = u;
      if (fu <= fw_ || w_ == x_) {
        v_ = w_;
        fv_ = fw_;
        w_ = u;
        fw_ = fu;
      } else if (fu <= fv_ || v_ == x_ || v_ == w_) {
        v_ = u;
        fv_ = fu;
      }
    }
  }

  bool converged() const { return std::fabs(x_ - 0.5 * (a_ + b_)) <= 2 * tolerance() - 0.5 * (b_ - a_); }
  bool done(Tolerance tol) const { return converged() || intervalSmall(a_, b_, tol); }
  double minimum() const { return x_; }
  double value() const { return fx_; }
  double lower() const { return a_; }
  double upper() const { return b_; }

 private:
  double tolerance() const { return res_.relative * std::fabs(x_) + res_.absolute / 3 + 1e-300; }

  double a_, b_, x_, w_, v_, fx_, fw_, fv_, d_ = 0, e_ = 0;
  Tolerance res_;
};

struct Minimum {
  double x = 0;
  double value = 0;
  double lower = 0, upper = 0;
  int iterations = 0;
  Status status = Status::kNoBracket;
  bool ok() const { return status == Status::kConverged; }
};

// ---------------------------------------------------------------------------
// Drivers.

inline constexpr int kMaxIterations = 200;

namespace detail {
template <typename State, typename F>
Root run(State& s, const F& f, Tolerance tol, int maxIterations) {
  Root r;
  for (; r.iterations < maxIterations && !s.done(tol); ++r.iterations) s.step(f);
  r.x = s.root();
  r.lower = s.lower();
  r.upper = s.upper();
  r.status = s.done(tol) ? Status::kConverged : Status::kMaxIterations;
  return r;
}
inline std::optional<Root> refuse(double lo, double hi, double flo, double fhi) {
  Root r;
  r.lower = std::min(lo, hi);
  r.upper = std::max(lo, hi);
  r.x = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
  if (!std::isfinite(flo) || !std::isfinite(fhi)) {
    r.status = Status::kNotFinite;
    return r;
  }
  if (!signsDiffer(flo, fhi)) return r;
  if (flo == 0 || fhi == 0) {
    r.status = Status::kConverged;
    return r;
  }
  return std::nullopt;
}
// Wraps f so that a NaN or an infinity inside the bracket ends the search.
template <typename F>
struct Watched {
  const F& f;
  mutable bool bad = false;
  double operator()(double x) const {
    const double v = f(x);
    if (!std::isfinite(v)) {
      bad = true;
      return 0.0;  // reads as a root, which stops the step at once
    }
    return v;
  }
};
}  // namespace detail

template <typename F>
Root brent(const F& f, double lower, double upper, Tolerance tol = {}, int maxIterations = kMaxIterations) {
  const double flo = f(lower), fhi = f(upper);
  if (auto r = detail::refuse(lower, upper, flo, fhi)) return *r;
  detail::Watched<F> w{f};
  Brent s(lower, upper, flo, fhi);
  Root r = detail::run(s, w, tol, maxIterations);
  if (w.bad) r.status = Status::kNotFinite;
  return r;
}

template <typename F>
Root bisection(const F& f, double lower, double upper, Tolerance tol = {}, int maxIterations = 2100) {
  const double flo = f(lower), fhi = f(upper);
  if (auto r = detail::refuse(lower, upper, flo, fhi)) return *r;
  detail::Watched<F> w{f};
  Bisection s(lower, upper, flo, fhi);
  Root r = detail::run(s, w, tol, maxIterations);
  if (w.bad) r.status = Status::kNotFinite;
  return r;
}

// fdf(x) returns the Slope at x; the guess defaults to the bracket's middle.
template <typename FDF>
Root newton(const FDF& fdf, double lower, double upper, Tolerance tol = {},
            std::optional<double> guess = std::nullopt, int maxIterations = kMaxIterations) {
  const double flo = fdf(lower).f, fhi = fdf(upper).f;
  if (auto r = detail::refuse(lower, upper, flo, fhi)) return *r;
  bool bad = false;
  const auto watched = [&](double x) {
    Slope s = fdf(x);
    if (!std::isfinite(s.f)) {
      bad = true;
      s.f = 0;
    }
    return s;
  };
  SafeNewton s(watched, lower, upper, flo, fhi, guess.value_or(0.5 * (lower + upper)));
  Root r = detail::run(s, watched, tol, maxIterations);
  if (bad) r.status = Status::kNotFinite;
  return r;
}

// A local minimum of f in [lower, upper] (an end when f is monotone there).
template <typename F>
Minimum minimise(const F& f, double lower, double upper, Tolerance tol = {0, BrentMinimiser::kDefaultRelative},
                 int maxIterations = kMaxIterations) {
  BrentMinimiser s(f, lower, upper, tol);
  Minimum m;
  for (; m.iterations < maxIterations && !s.done(tol); ++m.iterations) s.step(f);
  m.x = s.minimum();
  m.value = s.value();
  m.lower = s.lower();
  m.upper = s.upper();
  m.status = !std::isfinite(m.value) ? Status::kNotFinite
             : s.done(tol)           ? Status::kConverged
                                     : Status::kMaxIterations;
  return m;
}

template <typename F>
Minimum maximise(const F& f, double lower, double upper, Tolerance tol = {0, BrentMinimiser::kDefaultRelative},
                 int maxIterations = kMaxIterations) {
  Minimum m = minimise([&](double x) { return -f(x); }, lower, upper, tol, maxIterations);
  m.value = -m.value;
  return m;
}

// The largest value of f on [lower, upper] where f may have flat stretches
// and kinks (a hardened depth over a pulse or a power): the best of `steps`
// equal intervals' ends, then golden sections between its neighbours while
// `wide(a, b)` (or for `maxSections`). The refined point is kept only when it
// is not below the best sample, which then stands for a hump narrower than
// a step.
template <typename F, typename Wide>
Minimum scanMaximum(const F& f, double lower, double upper, int steps, const Wide& wide,
                    int maxSections = kMaxIterations) {
  int best = 0;
  double bestValue = -std::numeric_limits<double>::infinity();
  for (int i = 0; i <= steps; ++i) {
    const double v = f(lower + (upper - lower) * i / steps);
    if (v > bestValue) bestValue = v, best = i;
  }
  double a = lower + (upper - lower) * std::max(best - 1, 0) / steps;
  double b = lower + (upper - lower) * std::min(best + 1, steps) / steps;
  const double g = (std::sqrt(5.0) - 1) / 2;
  Minimum m;
  for (; m.iterations < maxSections && wide(a, b); ++m.iterations) {
    const double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (f(x1) > f(x2)) {
      b = x2;
    } else {
      a = x1;
    }
  }
  m.lower = a;
  m.upper = b;
  const double u = 0.5 * (a + b), v = f(u);
  if (v >= bestValue) {
    m.x = u, m.value = v;
  } else {
    m.x = lower + (upper - lower) * best / steps, m.value = bestValue;
  }
  m.status = !std::isfinite(m.value) ? Status::kNotFinite
             : wide(a, b)            ? Status::kMaxIterations
                                     : Status::kConverged;
  return m;
}

// ---------------------------------------------------------------------------
// Bracketing helpers.

struct Bracket {
  double lower = 0, upper = 0;
  double fLower = 0, fUpper = 0;
};

// Widens [a, b] geometrically, moving the end whose value is nearer zero
// away from the other by `factor` times the width, until the values differ
// in sign; none after `maxSteps` widenings.
template <typename F>
std::optional<Bracket> expandBracket(const F& f, double a, double b, double factor = 1.6, int maxSteps = 60) {
  if (a == b) return std::nullopt;
  if (a > b) std::swap(a, b);
  double fa = f(a), fb = f(b);
  for (int i = 0;; ++i) {
    if (!std::isfinite(fa) || !std::isfinite(fb)) return std::nullopt;
    if (signsDiffer(fa, fb)) return Bracket{a, b, fa, fb};
    if (i == maxSteps) return std::nullopt;
    if (std::fabs(fa) < std::fabs(fb)) {
      a -= factor * (b - a);
      fa = f(a);
    } else {
      b += factor * (b - a);
      fb = f(b);
    }
  }
}

// Multiplies x by `factor` (which may be below 1) until done(x); the first
// such x, or none after `maxSteps` factors. The outward search of a
// positive variable (a time, a depth) for one end of a bracket.
template <typename Done>
std::optional<double> scaleUntil(double x, double factor, const Done& done, int maxSteps = 2000) {
  for (int i = 0; i <= maxSteps; ++i, x *= factor) {
    if (done(x)) return x;
  }
  return std::nullopt;
}

// Every pair of consecutive grid points across which f changes sign, in the
// grid's order; a grid value of exactly zero closes one bracket (ending at
// it) and none opens there (so a zero at the first point is not reported). A root pair between two grid points (a touch or
// a double root) shows no change of sign and is not found.
template <typename F>
std::vector<Bracket> scanSignChanges(const F& f, std::span<const double> grid) {
  std::vector<Bracket> out;
  if (grid.empty()) return out;
  double x0 = grid[0], f0 = f(x0);
  for (std::size_t i = 1; i < grid.size(); ++i) {
    const double x1 = grid[i], f1 = f(x1);
    if (f0 != 0 && signsDiffer(f0, f1)) out.push_back({x0, x1, f0, f1});
    x0 = x1;
    f0 = f1;
  }
  return out;
}

// The same on values already sampled: brackets between consecutive samples.
inline std::vector<Bracket> signChanges(std::span<const double> x, std::span<const double> fx) {
  std::vector<Bracket> out;
  for (std::size_t i = 1; i < x.size() && i < fx.size(); ++i)
    if (fx[i - 1] != 0 && signsDiffer(fx[i - 1], fx[i])) out.push_back({x[i - 1], x[i], fx[i - 1], fx[i]});
  return out;
}

// n points from `from` to `to` (both included, n >= 2), equal ratios apart;
// both ends positive.
inline std::vector<double> geometricGrid(double from, double to, int n) {
  std::vector<double> g;
  if (n < 2) return {from};
  const double r = std::log(to / from) / (n - 1);
  for (int i = 0; i < n; ++i) g.push_back(i == 0 ? from : i == n - 1 ? to : from * std::exp(r * i));
  return g;
}

}  // namespace ph::physics::roots
