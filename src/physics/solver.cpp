#include "physics/solver.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/history_solver.h"
#include "physics/spot_solver.h"
#include "physics/numerical_solve.h"
#include "physics/roots.h"

namespace ph::solver {

using answers::depthReached;
using exact::HalfSpace;
namespace roots = ph::physics::roots;

namespace {

// The surface rise at the end of the pulse per unit flux, K per W/m².
double risePerFlux(const Case& c, double pulseSeconds) {
  return 2.0 * std::sqrt(c.diffusivity() * pulseSeconds / std::numbers::pi) / c.conductivity;
}

HalfSpace halfSpace(const Case& c, double flux, double pulseSeconds) {
  return HalfSpace(c.diffusivity(), c.conductivity, flux, pulseSeconds, c.ambient);
}

Case withPulse(Case c, double pulseMs, double powerDensity) {
  c.builtIn = false;
  c.pulseMs = pulseMs;
  c.powerDensity = powerDensity;
  c.surfaceMax.reset();
  return c;
}

// With the surface held at the limit the depth a threshold reaches grows as
// sqrt(to): from the deepest reach at one pulse, the pulse that reaches the
// target depth.
void shortestPulse(SolveResult& r, const Case& c, double pulseS, double deepestM, double targetM,
                   double limitRiseK) {
  const double to = pulseS * (targetM / deepestM) * (targetM / deepestM);
  r.shortestPulseMs = to * 1e3;
  r.shortestPulsePowerDensity = limitRiseK / risePerFlux(c, to) * 1e-4;
}

// The flux that brings the peak at depth z to riseK with the pulse fixed:
// the rise is linear in q0, so the rise per unit flux fixes it.
double fluxToReach(const Case& c, double z, double riseK, double pulseS) {
  return riseK / halfSpace(c, 1.0, pulseS).peakRise(z);
}

// The final bracket [log x, log x'] of a bisection in log x to the last
// bits between lo, where `below` holds, and hi, where it does not.
template <typename F>
std::pair<double, double> logBisection(double lo, double hi, const F& below) {
  const auto side = [&](double u) { return below(std::exp(u)) ? -1.0 : 1.0; };
  roots::Bisection s(std::log(lo), std::log(hi), -1.0, 1.0);
  for (int i = 0; i < 200 && !s.done(roots::Tolerance{0, 0}); ++i) s.step(side);
  return {s.lower(), s.upper()};
}

// The pulse that does so with the flux fixed. Both the surface peak and the
// reach grow with the pulse; below the pulse whose surface rise is the
// threshold's, no depth reaches it.
double pulseToReach(const Case& c, double z, double riseK, double flux) {
  const auto peakAt = [&](double to) { return halfSpace(c, flux, to).peakRise(z); };
  const double shortest = riseK * riseK / (risePerFlux(c, 1.0) * flux * risePerFlux(c, 1.0) * flux);
  const auto reaches = roots::scaleUntil(4.0 * shortest, 4.0, [&](double to) { return peakAt(to) > riseK; }, 2000);
  if (!reaches) throw std::domain_error("no pulse found that brings the threshold to the depth");
  const auto [ulo, uhi] = logBisection(0.25 * *reaches, *reaches, [&](double to) { return peakAt(to) < riseK; });
  return std::exp(roots::midpoint(ulo, uhi));
}

// The boundary in log x between lo, where `holds` is false, and hi, where it
// is true, to the last bits.
template <typename F>
double logBoundary(double lo, double hi, const F& holds) {
  return std::exp(logBisection(lo, hi, [&](double x) { return !holds(x); }).second);
}

// A pulse length with its flux.
struct Pulse {
  double seconds = 0;
  double flux = 0;  // W/m²
};

// The pulse of the given length, or at the given flux, that meets the
// target at depth z: the threshold reached and, with a least time above it,
// held that long. The time above grows with both the flux and the pulse.
Pulse meet(const SolveRequest& q, double z, std::optional<double> pulseS, std::optional<double> flux) {
  const Case& c = q.base;
  const double riseK = q.targetCelsius - c.ambient;
  Pulse p;
  if (pulseS) {
    p = {*pulseS, fluxToReach(c, z, riseK, *pulseS)};
  } else {
    p = {pulseToReach(c, z, riseK, *flux), *flux};
  }
  if (!q.minTimeAboveMs) return p;
  const double least = *q.minTimeAboveMs * 1e-3;
  const auto heldWith = [&](double x) {
    const HalfSpace h = pulseS ? halfSpace(c, x, p.seconds) : halfSpace(c, p.flux, x);
    return answers::timeAbove(h, z, q.targetCelsius) >= least;
  };
  const double from = pulseS ? p.flux : p.seconds;
  const auto held = roots::scaleUntil(from, 2.0, heldWith, 2000);
  if (!held) throw std::domain_error("no pulse found that holds the threshold long enough");
  (pulseS ? p.flux : p.seconds) = logBoundary(*held == from ? from : 0.5 * *held, *held, heldWith);
  return p;
}

// The cooling measure at depth z, 0 where it does not exist.
double coolingRateAt(const Case& c, const Pulse& p, double z) {
  const auto m = answers::coolingMeasure(halfSpace(c, p.flux, p.seconds), z);
  return m ? m->rateKs : 0.0;
}

// The largest hardened depth (m) over x in [lo, hi], log-spaced, x the flux
// (the pulse fixed) or the pulse (the flux fixed): it grows with x while the
// threshold's reach ends it and shrinks once the cooling does, so a scan
// finds its hump and golden sections refine it.
std::pair<double, double> deepestHardened(const SolveRequest& q, const Pulse& fixed, bool pulseFixed, double lo,
                                          double hi) {
  const answers::HardeningCriterion k{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};
  const auto depthAt = [&](double u) {
    const double x = std::exp(u);
    const HalfSpace h = pulseFixed ? halfSpace(q.base, x, fixed.seconds) : halfSpace(q.base, fixed.flux, x);
    return answers::harden(h, k).depthMm.value_or(0.0) * 1e-3;
  };
  const roots::Minimum m = roots::scanMaximum(depthAt, std::log(lo), std::log(hi), 32,
                                              [](double a, double b) { return b - a > 1e-13 * std::max(1.0, std::fabs(a)); }, 80);
  return {m.value, std::exp(m.x)};
}

// The solution cools too slowly at the target depth: the deepest hardened
// depth with the given pulse or power density within the limit, and the
// pulse or power density that hardens the target depth. A shorter pulse, or
// a higher power density, meets the target with a faster cooling.
void coolsTooSlowly(SolveResult& r, const SolveRequest& q, const Pulse& found, double z, const double* limitRise) {
  const Case& c = q.base;
  const double riseK = q.targetCelsius - c.ambient;
  const bool pulseGiven = q.pulseMs.has_value();
  const double crit = *q.criticalRateKs;

  // Below the first value the surface does not reach the threshold; above
  // the last the target depth cools too slowly or the surface passes the limit.
  const auto surfaceRiseOf = [&](const Pulse& p) { return p.flux * risePerFlux(c, p.seconds); };
  if (pulseGiven) {
    double hi = found.flux;
    if (limitRise) hi = std::min(hi, *limitRise / risePerFlux(c, found.seconds));
    const double lo = riseK / risePerFlux(c, found.seconds) * (1 + 1e-9);
    if (hi > lo) {
      const auto [d, flux] = deepestHardened(q, found, true, lo, hi);
      if (d > 0) {
        r.deepestHardenedMm = d * 1e3;
        r.deepestHardenedPowerDensity = flux * 1e-4;
      }
    }
  } else {
    double hi = found.seconds;
    if (limitRise) {
      const double ratio = *limitRise / (found.flux * risePerFlux(c, 1.0));
      hi = std::min(hi, ratio * ratio);
    }
    const double ratio = riseK / (found.flux * risePerFlux(c, 1.0));
    const double lo = ratio * ratio * (1 + 1e-9);
    if (hi > lo) {
      const auto [d, pulse] = deepestHardened(q, found, false, lo, hi);
      if (d > 0) {
        r.deepestHardenedMm = d * 1e3;
        r.deepestHardenedPulseMs = pulse * 1e3;
      }
    }
  }

  const auto fastAt = [&](const Pulse& p) { return coolingRateAt(c, p, z) >= crit; };
  std::optional<Pulse> hardening;
  if (pulseGiven) {
    const auto fast = [&](double to) { return fastAt(meet(q, z, to, std::nullopt)); };
    // Down to the shortest pulse a case accepts, 1 µs.
    const double lo =
        roots::scaleUntil(found.seconds / 2, 0.5, [&](double to) { return !(to >= 1e-6) || fast(to); }, 2000)
            .value_or(0.0);
    if (lo >= 1e-6) {
      // The pulse at the boundary, on the side that still hardens.
      const double ulo = logBisection(lo, 2 * lo, fast).first;
      hardening = meet(q, z, std::exp(ulo), std::nullopt);
    }
  } else {
    const auto fast = [&](double flux) { return fastAt(meet(q, z, std::nullopt, flux)); };
    // Up to the highest power density a case accepts, 1e10 W/cm².
    const double hi =
        roots::scaleUntil(2 * found.flux, 2.0, [&](double flux) { return !(flux <= 1e14) || fast(flux); }, 2000)
            .value_or(std::numeric_limits<double>::infinity());
    if (hi <= 1e14) hardening = meet(q, z, std::nullopt, logBoundary(hi / 2, hi, fast));
  }
  if (hardening && (!limitRise || surfaceRiseOf(*hardening) <= *limitRise)) {
    r.hardeningPulseMs = hardening->seconds * 1e3;
    r.hardeningPowerDensity = hardening->flux * 1e-4;
  }

  r.status = SolveStatus::CoolsTooSlowly;
}

}  // namespace

std::vector<double> logSpaced(double lo, double hi, int n) {
  std::vector<double> v;
  if (n <= 0) return v;
  if (n == 1) return {lo};
  const double step = std::log(hi / lo) / (n - 1);
  for (int i = 0; i < n; ++i) v.push_back(i == 0 ? lo : i == n - 1 ? hi : lo * std::exp(step * i));
  return v;
}

bool admitted(const SolveRequest& q, SolveResult& r) {
  const double z = q.targetDepthMm * 1e-3;
  const double riseK = q.targetCelsius - q.base.ambient;
  if (q.pulseMs.has_value() == q.powerDensity.has_value() || !(z > 0) || !std::isfinite(z) || !(riseK > 0) ||
      !std::isfinite(riseK) || (q.pulseMs && !(*q.pulseMs > 0 && std::isfinite(*q.pulseMs))) ||
      (q.powerDensity && !(*q.powerDensity > 0 && std::isfinite(*q.powerDensity)))) {
    r.status = SolveStatus::BadRequest;
    return false;
  }
  r.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : q.base.melting;
  if (r.surfaceLimitC && !(riseK < *r.surfaceLimitC - q.base.ambient)) {
    r.status = SolveStatus::ThresholdNotBelowLimit;
    return false;
  }
  return true;
}

SolveResult solve(const SolveRequest& q) {
  if (q.base.beam) return solveSpot(q);
  if (q.base.numerical()) return solveNumerically(q);
  if (!q.base.singlePulse()) return solveHistory(q);
  SolveResult r;
  if (!admitted(q, r)) return r;
  const Case& c = q.base;
  const double z = q.targetDepthMm * 1e-3;
  const bool limited = r.surfaceLimitC.has_value();
  const double limitRiseK = limited ? *r.surfaceLimitC - c.ambient : 0.0;
  const double* limitRise = limited ? &limitRiseK : nullptr;

  const Pulse found = meet(q, z, q.pulseMs ? std::optional(*q.pulseMs * 1e-3) : std::nullopt,
                           q.powerDensity ? std::optional(*q.powerDensity * 1e4) : std::nullopt);
  const double pulseS = found.seconds, flux = found.flux;
  r.pulseMs = pulseS * 1e3;
  r.powerDensity = flux * 1e-4;
  const double surfaceRise = flux * risePerFlux(c, pulseS);
  r.surfacePeakC = c.ambient + surfaceRise;
  r.solved = withPulse(c, *r.pulseMs, *r.powerDensity);
  const HalfSpace solvedField(*r.solved);
  const answers::HardeningCriterion criterion{"", q.targetCelsius, q.criticalRateKs, q.minTimeAboveMs};
  // The forward check is of the hardened depth, which is the threshold's
  // reach when there is nothing more to the criterion.
  std::optional<double> checked = depthReached(solvedField, q.targetCelsius);
  if (q.criticalRateKs || q.minTimeAboveMs) {
    const auto mm = answers::harden(solvedField, criterion).depthMm;
    checked = mm ? std::optional(*mm * 1e-3) : std::nullopt;
  }
  if (checked) {
    r.checkedDepthMm = *checked * 1e3;
    r.depthError = std::fabs(*checked - z) / z;
  }
  r.coolingAtTarget = answers::coolingMeasure(solvedField, z);
  r.timeAboveAtTargetMs = answers::timeAbove(solvedField, z, q.targetCelsius) * 1e3;
  const bool coolsFast =
      !q.criticalRateKs || (r.coolingAtTarget && r.coolingAtTarget->rateKs >= *q.criticalRateKs);
  if (limitRise) r.marginK = *limitRise - surfaceRise;
  if (!limitRise || !(*r.marginK < 0)) {
    if (coolsFast) {
      r.status = SolveStatus::Solved;
    } else {
      coolsTooSlowly(r, q, found, z, limitRise);
    }
    return r;
  }

  // Past the limit: the nearest feasible figures.
  if (q.pulseMs) {
    const double limitFlux = *limitRise / risePerFlux(c, pulseS);
    r.limitPowerDensity = limitFlux * 1e-4;
    const double deepest = *depthReached(halfSpace(c, limitFlux, pulseS), q.targetCelsius);
    r.deepestDepthMm = deepest * 1e3;
    shortestPulse(r, c, pulseS, deepest, z, *limitRise);
    r.status = SolveStatus::SurfaceLimitExceeded;
  } else {
    const double ratio = *limitRise / (flux * risePerFlux(c, 1.0));
    const double limitPulse = ratio * ratio;  // the surface rise grows as sqrt(to)
    r.limitPulseMs = limitPulse * 1e3;
    const double deepest = *depthReached(halfSpace(c, flux, limitPulse), q.targetCelsius);
    r.deepestDepthMm = deepest * 1e3;
    shortestPulse(r, c, limitPulse, deepest, z, *limitRise);
    r.status = SolveStatus::SurfaceLimitExceeded;
  }
  // The shortest pulse that reaches the depth within the limit cools it the
  // fastest of all that do (a longer one, or a lower power density, cools
  // more slowly): when even it is too slow, nothing within the limit hardens
  // the depth.
  if (q.criticalRateKs) {
    const Pulse shortest{*r.shortestPulseMs * 1e-3, *r.shortestPulsePowerDensity * 1e4};
    r.shortestPulseCoolingKs = coolingRateAt(c, shortest, z);
  }
  return r;
}

WindowCell windowCell(const WindowRequest& q, double pulseMs, double powerDensity, const WindowCell* previous) {
  if (q.base.beam) return spotWindowCell(q, pulseMs, powerDensity);
  if (q.base.numerical()) {
    // The surface peak grows with the power density: past the limit at a
    // lower one of the same pulse, past it here.
    const bool melts = previous && previous->pulseMs == pulseMs && previous->powerDensity < powerDensity &&
                       previous->melts;
    return numericalWindowCell(q, pulseMs, powerDensity, melts);
  }
  if (!q.base.singlePulse()) return historyWindowCell(q, pulseMs, powerDensity);
  const HalfSpace h = halfSpace(q.base, powerDensity * 1e4, pulseMs * 1e-3);
  return windowCellOf(
      q, pulseMs, powerDensity, h.surfaceRise(), [&](double celsius) { return depthReached(h, celsius); },
      [&](const answers::HardeningCriterion& k, std::optional<double> target) { return answers::harden(h, k, target); },
      [&](double z) { return answers::coolingTime85(h, z); });
}

Window windowGrid(const WindowRequest& q) {
  const auto valid = [](double lo, double hi, int n) {
    return lo > 0 && std::isfinite(lo) && std::isfinite(hi) && (n == 1 ? hi >= lo : hi > lo) && n >= 1 &&
           n <= 10000;
  };
  if (!valid(q.pulseMinMs, q.pulseMaxMs, q.pulseCount) ||
      !valid(q.powerDensityMin, q.powerDensityMax, q.powerDensityCount)) {
    throw std::invalid_argument("a window needs positive bounds MIN <= MAX and 1 ... 10000 values per side");
  }
  Window w;
  w.pulsesMs = logSpaced(q.pulseMinMs, q.pulseMaxMs, q.pulseCount);
  w.powerDensities = logSpaced(q.powerDensityMin, q.powerDensityMax, q.powerDensityCount);
  for (const Threshold& t : q.base.thresholds) {
    w.thresholdNames.push_back(t.name);
    w.thresholdC.push_back(t.celsius);
  }
  w.targetCelsius = q.targetCelsius;
  w.criticalRateKs = q.criticalRateKs;
  w.minTimeAboveMs = q.minTimeAboveMs;
  w.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : q.base.melting;
  w.boilingC = q.base.boiling;
  if (q.base.numerical()) {
    w.tolerance = numericalTolerance(q.base);
    if (w.surfaceLimitC) w.pastLimitTolerance = pastLimitTolerance(q.base);
  }
  return w;
}

namespace {

// The cells go out in order through a ring of blocks: a thread takes the
// next block to compute only while the ring has room for it, so the blocks
// computed and not yet taken are at most the ring's length, whatever the
// window's size. The cells cost unevenly (a threshold no depth reaches
// costs nothing), and many small blocks keep every thread busy to the end.
class BlockRing {
 public:
  BlockRing(const WindowRequest& q, const Window& grid, std::size_t blockCells, std::size_t ringLength)
      : q_(q), grid_(grid), total_(grid.pulsesMs.size() * grid.powerDensities.size()),
        blockCells_(blockCells), blocks_((total_ + blockCells - 1) / blockCells), ring_(ringLength) {}

  std::size_t blocks() const { return blocks_; }

  // A thread beside the caller's: computes blocks until none is left.
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return failed_ || next_ >= blocks_ || next_ < taken_ + ring_.size(); });
      if (failed_ || next_ >= blocks_) return;
      computeNext(lock);
    }
  }

  // The caller's thread: hands every block to `take` in order, and computes
  // whenever the block due is not ready yet.
  void deliver(const std::function<void(std::span<WindowCell>)>& take) {
    std::unique_lock lock(mutex_);
    while (taken_ < blocks_) {
      if (failed_) break;
      Slot& due = ring_[taken_ % ring_.size()];
      if (due.ready) {
        lock.unlock();
        try {
          take(due.cells);
        } catch (...) {
          lock.lock();
          fail(std::current_exception());
          break;
        }
        lock.lock();
        due.ready = false;
        ++taken_;
        changed_.notify_all();
      } else if (next_ < blocks_ && next_ < taken_ + ring_.size()) {
        computeNext(lock);
      } else {
        changed_.wait(lock);
      }
    }
    if (error_) std::rethrow_exception(error_);
  }

  // Ends the other threads' work early (the caller leaves by an exception).
  void stop() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

 private:
  struct Slot {
    std::vector<WindowCell> cells;
    bool ready = false;
  };

  // Called with the lock held; computes the next block without it.
  void computeNext(std::unique_lock<std::mutex>& lock) {
    const std::size_t b = next_++;
    Slot& slot = ring_[b % ring_.size()];
    lock.unlock();
    std::exception_ptr error;
    try {
      const std::size_t from = b * blockCells_, to = std::min(total_, from + blockCells_);
      const std::size_t M = grid_.powerDensities.size();
      slot.cells.clear();
      for (std::size_t k = from; k < to; ++k) {
        const int i = static_cast<int>(k / M), j = static_cast<int>(k % M);
        WindowCell cell = windowCell(q_, grid_.pulsesMs[i], grid_.powerDensities[j],
                                     slot.cells.empty() ? nullptr : &slot.cells.back());
        cell.pulseIndex = i;
        cell.powerDensityIndex = j;
        slot.cells.push_back(std::move(cell));
      }
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error) {
      fail(error);
    } else {
      slot.ready = true;
    }
    changed_.notify_all();
  }

  void fail(std::exception_ptr error) {
    if (!error_) error_ = error;
    failed_ = true;
    changed_.notify_all();
  }

  const WindowRequest& q_;
  const Window& grid_;
  const std::size_t total_, blockCells_, blocks_;
  std::vector<Slot> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;   // the next block to compute
  std::size_t taken_ = 0;  // the blocks handed over
  bool failed_ = false;
  std::exception_ptr error_;
};

}  // namespace

unsigned streamWindow(const WindowRequest& q, const Window& grid,
                      const std::function<void(std::span<WindowCell>)>& take) {
  const std::size_t total = grid.pulsesMs.size() * grid.powerDensities.size();
  if (total == 0) return 0;
  unsigned threads = q.threads ? q.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, kMaxThreads);
  // Blocks of a few thousand cells at most, some tens of milliseconds each,
  // and at least a few per thread.
  const std::size_t blockCells = std::clamp<std::size_t>(total / (std::size_t{threads} * 8), 16, 2048);
  const std::size_t blocks = (total + blockCells - 1) / blockCells;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, blocks));
  BlockRing ring(q, grid, blockCells, std::min<std::size_t>(blocks, std::size_t{threads} * 4));

  // A thread that cannot be started (a limit on processes) leaves the work
  // to those that did.
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      pool.emplace_back([&ring] { ring.work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  const auto join = [&] {
    for (std::thread& t : pool) t.join();
  };
  try {
    ring.deliver(take);
  } catch (...) {
    ring.stop();
    join();
    throw;
  }
  join();
  return static_cast<unsigned>(pool.size()) + 1;
}

Window window(const WindowRequest& q) {
  Window w = windowGrid(q);
  w.cells.reserve(w.pulsesMs.size() * w.powerDensities.size());
  w.threadsUsed = streamWindow(q, w, [&](std::span<WindowCell> block) {
    std::move(block.begin(), block.end(), std::back_inserter(w.cells));
  });
  return w;
}

}  // namespace ph::solver
