#include "physics/solver.h"

#include <atomic>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "base/number_text.h"
#include "physics/answers.h"
#include "physics/exact_solution.h"

namespace ph::solver {

using answers::depthReached;
using exact::HalfSpace;

namespace {

// Six significant digits, as a message gives a figure.
std::string num(double v) {
  return generalText(v, 6);
}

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

void fail(SolveResult& r, SolveStatus status, std::string en, std::string ru) {
  r.status = status;
  r.reason = std::move(en);
  r.reasonRussian = std::move(ru);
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

}  // namespace

std::vector<double> logSpaced(double lo, double hi, int n) {
  std::vector<double> v;
  if (n <= 0) return v;
  if (n == 1) return {lo};
  const double step = std::log(hi / lo) / (n - 1);
  for (int i = 0; i < n; ++i) v.push_back(i == 0 ? lo : i == n - 1 ? hi : lo * std::exp(step * i));
  return v;
}

SolveResult solve(const SolveRequest& q) {
  SolveResult r;
  const Case& c = q.base;
  const double z = q.targetDepthMm * 1e-3;
  const double riseK = q.targetCelsius - c.ambient;
  if (q.pulseMs.has_value() == q.powerDensity.has_value()) {
    fail(r, SolveStatus::BadRequest, "give exactly one of the pulse length and the power density",
         "задайте либо длительность импульса, либо плотность мощности");
    return r;
  }
  if (!(z > 0) || !std::isfinite(z) || !(riseK > 0) || !std::isfinite(riseK) ||
      (q.pulseMs && !(*q.pulseMs > 0 && std::isfinite(*q.pulseMs))) ||
      (q.powerDensity && !(*q.powerDensity > 0 && std::isfinite(*q.powerDensity)))) {
    fail(r, SolveStatus::BadRequest,
         "the target depth, the pulse or power density must be positive and the threshold above the ambient "
         "temperature",
         "глубина, длительность импульса или плотность мощности должны быть положительными, а порог — выше "
         "начальной температуры");
    return r;
  }
  r.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  const bool limited = r.surfaceLimitC.has_value();
  const double limitRiseK = limited ? *r.surfaceLimitC - c.ambient : 0.0;
  const double* limitRise = limited ? &limitRiseK : nullptr;
  if (limitRise && !(riseK < *limitRise)) {
    fail(r, SolveStatus::ThresholdNotBelowLimit,
         "the threshold " + num(q.targetCelsius) + " °C is not below the surface limit " + num(*r.surfaceLimitC) +
             " °C: the surface would pass the limit before any depth reached the threshold",
         "порог " + num(q.targetCelsius) + " °C не ниже предела для поверхности " + num(*r.surfaceLimitC) +
             " °C: поверхность превысит предел раньше, чем какая-либо глубина достигнет порога");
    return r;
  }

  double pulseS, flux;
  if (q.pulseMs) {
    pulseS = *q.pulseMs * 1e-3;
    // Linear in q0: the rise per unit flux at the target depth fixes it.
    flux = riseK / halfSpace(c, 1.0, pulseS).peakRise(z);
  } else {
    flux = *q.powerDensity * 1e4;
    // Both the surface peak and the reach grow with the pulse. Below the
    // pulse whose surface rise is the threshold's, no depth reaches it.
    const auto peakAt = [&](double to) { return halfSpace(c, flux, to).peakRise(z); };
    double lo = riseK * riseK / (risePerFlux(c, 1.0) * flux * risePerFlux(c, 1.0) * flux);
    double hi = 4.0 * lo;
    for (int i = 0; !(peakAt(hi) > riseK); ++i) {
      if (i == 2000) throw std::domain_error("no pulse found that brings the threshold to the depth");
      lo = hi;
      hi *= 4.0;
    }
    double ulo = std::log(lo), uhi = std::log(hi);
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (ulo + uhi);
      if (mid <= ulo || mid >= uhi) break;
      (peakAt(std::exp(mid)) < riseK ? ulo : uhi) = mid;
    }
    pulseS = std::exp(0.5 * (ulo + uhi));
  }
  r.pulseMs = pulseS * 1e3;
  r.powerDensity = flux * 1e-4;
  const double surfaceRise = flux * risePerFlux(c, pulseS);
  r.surfacePeakC = c.ambient + surfaceRise;
  r.solved = withPulse(c, *r.pulseMs, *r.powerDensity);
  if (const auto reach = depthReached(HalfSpace(*r.solved), q.targetCelsius)) {
    r.checkedDepthMm = *reach * 1e3;
    r.depthError = std::fabs(*reach - z) / z;
  }
  if (!limitRise) {
    r.status = SolveStatus::Solved;
    return r;
  }
  r.marginK = *limitRise - surfaceRise;
  if (!(*r.marginK < 0)) {
    r.status = SolveStatus::Solved;
    return r;
  }

  // Past the limit: the nearest feasible figures.
  if (q.pulseMs) {
    const double limitFlux = *limitRise / risePerFlux(c, pulseS);
    r.limitPowerDensity = limitFlux * 1e-4;
    const double deepest = *depthReached(halfSpace(c, limitFlux, pulseS), q.targetCelsius);
    r.deepestDepthMm = deepest * 1e3;
    shortestPulse(r, c, pulseS, deepest, z, *limitRise);
    fail(r, SolveStatus::SurfaceLimitExceeded,
         "with a " + num(*q.pulseMs) + " ms pulse the surface reaches " + num(*r.surfacePeakC) +
             " °C, above the limit " + num(*r.surfaceLimitC) + " °C; within the limit (at most " +
             num(*r.limitPowerDensity) + " W/cm²) the threshold reaches " + num(*r.deepestDepthMm) +
             " mm; a pulse of at least " + num(*r.shortestPulseMs) + " ms reaches " + num(q.targetDepthMm) + " mm",
         "при импульсе " + num(*q.pulseMs) + " мс поверхность нагревается до " + num(*r.surfacePeakC) +
             " °C, выше предела " + num(*r.surfaceLimitC) + " °C; в пределах допустимого (не более " +
             num(*r.limitPowerDensity) + " Вт/см²) порог достигает " + num(*r.deepestDepthMm) +
             " мм; глубины " + num(q.targetDepthMm) + " мм достигает импульс не короче " +
             num(*r.shortestPulseMs) + " мс");
  } else {
    const double ratio = *limitRise / (flux * risePerFlux(c, 1.0));
    const double limitPulse = ratio * ratio;  // the surface rise grows as sqrt(to)
    r.limitPulseMs = limitPulse * 1e3;
    const double deepest = *depthReached(halfSpace(c, flux, limitPulse), q.targetCelsius);
    r.deepestDepthMm = deepest * 1e3;
    shortestPulse(r, c, limitPulse, deepest, z, *limitRise);
    fail(r, SolveStatus::SurfaceLimitExceeded,
         "at " + num(*q.powerDensity) + " W/cm² the pulse that brings the threshold to " + num(q.targetDepthMm) +
             " mm (" + num(*r.pulseMs) + " ms) heats the surface to " + num(*r.surfacePeakC) +
             " °C, above the limit " + num(*r.surfaceLimitC) + " °C; within the limit (pulses up to " +
             num(*r.limitPulseMs) + " ms) the threshold reaches " + num(*r.deepestDepthMm) + " mm; " +
             num(q.targetDepthMm) + " mm needs at most " + num(*r.shortestPulsePowerDensity) +
             " W/cm² with a pulse of " + num(*r.shortestPulseMs) + " ms",
         "при " + num(*q.powerDensity) + " Вт/см² импульс, доводящий порог до " + num(q.targetDepthMm) +
             " мм (" + num(*r.pulseMs) + " мс), нагревает поверхность до " + num(*r.surfacePeakC) +
             " °C, выше предела " + num(*r.surfaceLimitC) + " °C; в пределах допустимого (импульсы до " +
             num(*r.limitPulseMs) + " мс) порог достигает " + num(*r.deepestDepthMm) + " мм; для " +
             num(q.targetDepthMm) + " мм нужно не более " + num(*r.shortestPulsePowerDensity) +
             " Вт/см² при импульсе " + num(*r.shortestPulseMs) + " мс");
  }
  return r;
}

WindowCell windowCell(const WindowRequest& q, double pulseMs, double powerDensity) {
  const Case& c = q.base;
  const std::optional<double> limit = q.surfaceLimitC ? q.surfaceLimitC : c.melting;
  const HalfSpace h = halfSpace(c, powerDensity * 1e4, pulseMs * 1e-3);
  WindowCell cell;
  cell.pulseMs = pulseMs;
  cell.powerDensity = powerDensity;
  cell.surfacePeakC = c.ambient + h.surfaceRise();
  cell.melts = limit && cell.surfacePeakC > *limit;
  std::optional<double> target;
  bool targetFound = false;
  for (const Threshold& t : c.thresholds) {
    const auto z = depthReached(h, t.celsius);
    cell.thresholdDepthMm.push_back(z ? std::optional<double>(*z * 1e3) : std::nullopt);
    if (t.celsius == q.targetCelsius) {
      target = z;
      targetFound = true;
    }
  }
  if (!targetFound) target = depthReached(h, q.targetCelsius);
  if (const auto z = target) {
    cell.hardenedDepthMm = *z * 1e3;
    if (const auto t = answers::coolingTime85(h, *z)) cell.t85AtHardenedMs = *t * 1e3;
  }
  return cell;
}

Window window(const WindowRequest& q) {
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
  w.surfaceLimitC = q.surfaceLimitC ? q.surfaceLimitC : q.base.melting;
  const std::size_t M = w.powerDensities.size(), total = w.pulsesMs.size() * M;
  w.cells.resize(total);

  // The cells are independent and cost unevenly (a threshold no depth
  // reaches costs nothing), so the threads take them one at a time from a
  // shared counter; plain std::thread keeps the build free of a further
  // dependency for a loop this simple.
  unsigned threads = q.threads ? q.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, total));
  w.threadsUsed = threads;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < total;) {
      const int i = static_cast<int>(k / M), j = static_cast<int>(k % M);
      WindowCell cell = windowCell(q, w.pulsesMs[i], w.powerDensities[j]);
      cell.pulseIndex = i;
      cell.powerDensityIndex = j;
      w.cells[k] = std::move(cell);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return w;
}

}  // namespace ph::solver
