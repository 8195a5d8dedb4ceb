// The extension module pulseheat._core: the program's cases, answers,
// solver, process window and temperature field for Python, on numpy arrays.
// Each function takes the case as the command line takes it (keywords.h) and
// runs it as a run without a terminal does, with the GIL released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "base/number_text.h"
#include "broadcast_map.h"
#include "input/case_input.h"
#include "keywords.h"
#include "outputs/json_export.h"
#include "physics/case_field.h"
#include "physics/exact_solution.h"
#include "physics/history_field.h"
#include "physics/materials.h"
#include "physics/numerical_body.h"
#include "physics/point_field.h"
#include "physics/solver.h"
#include "physics/spot_case.h"
#include "python_values.h"
#include "run/batch_run.h"
#include "run/run.h"
#include "run/solve_run.h"
#include "run/window_run.h"

namespace py = pybind11;

namespace ph::python {
namespace {

// Runs `body` without the GIL, ending as a run without a terminal ends: a
// RunEnded by its status and message, any other fault as an internal error
// (status 70). A status other than 0 raises its exception once the GIL is
// back.
void outsidePython(const std::function<int(std::ostream& err)>& body) {
  std::ostringstream err;
  int status = 0;
  {
    py::gil_scoped_release free;
    status = statusOfRun(err, [&] { return body(err); });
  }
  if (status != 0) {
    std::string message = err.str();
    message = message.substr(0, message.find('\n'));
    raise(status, message);
  }
}

// A run in `language` that writes no report (whose date is then unused).
RunSettings settingsIn(Language language) {
  RunSettings s;
  s.language = language;
  return s;
}

// The --json document of a case calculated as Compute calculates it (the
// built-in case by the original table method, an entered one exactly).
nlohmann::ordered_json caseDocument(const CaseJob& job, Language language) {
  return runJson(*ph::run(job, settingsIn(language)).figures);
}

py::object orNone(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

// The cooling measure as --json gives it: from min(800 °C, the peak) to
// 500 °C, its time and mean rate.
py::object coolingOrNone(const std::optional<answers::CoolingMeasure>& c) {
  if (!c) return py::none();
  py::dict d;
  d["from_C"] = c->fromC;
  d["time_ms"] = c->seconds * 1e3;
  d["mean_rate_K_s"] = c->rateKs;
  return d;
}

// ---------------------------------------------------------------------------

py::object run(const py::kwargs& keywords) {
  const Options o = commandOf(Call::Run, keywords).options;
  const Language language = o.language.value_or(kEnglish);
  nlohmann::ordered_json document;
  outsidePython([&](std::ostream&) {
    document = caseDocument(caseJob(o, o.theCase), language);
    return exitCode(ExitStatus::kEnd);
  });
  return pythonValue(document);
}

// The temperature of a case's field at a depth and time, °C: the ambient
// temperature before the heating starts and at an infinite depth, a plate's
// limit at an infinite time, NaN for NaN. Times are from the start of the
// pulse, or for a scanning spot from the moment its centre passes above the
// point (negative before). The exact half-space field of a single pulse of
// constant properties is RiseAtMoment's for many depths at one time; every
// other field is a point's at one depth, kept while the depth stays: a
// train's, a shaped pulse's or a plate's superposed closed forms, a spot's
// quadrature (at the case's offset), or the numerical solution of a real
// material (temperature tables, latent heat, losses), interpolated as its
// answers are.
class CaseField {
 public:
  explicit CaseField(const Case& c)
      : halfSpace_(exactField(c)), case_(c), ambient_(c.ambient), scanning_(c.beam && c.beam->speedMmS) {
    if (c.numerical()) {
      numerical::BodyOptions o;
      o.wholeCooling = true;
      numerical_ = numerical::NumericalBody(c, o).solution().field;
    } else if (c.beam) {
      spot_.emplace(c);
    } else if (!c.singlePulse()) {
      history_ = physics::powerHistory(c);
    }
  }

  // Whether the field is the single pulse's closed form on a half-space,
  // evaluated by moments (moment()); else a depth at a time (atDepth()).
  bool exact() const { return !numerical_ && !spot_ && !history_; }
  // The deepest depth the field has, mm: the numerical mesh's, a plate's
  // back face.
  double extentMm() const {
    if (numerical_) return numerical_->extent() * 1e3;
    if (case_.thicknessMm) return *case_.thicknessMm;
    return HUGE_VAL;
  }
  bool mesh() const { return numerical_ != nullptr; }

  // A time at which the single pulse is not at the ambient temperature or
  // NaN, s.
  static std::optional<double> formTime(double timeMs) {
    const double t = timeMs * 1.0e-3;
    if (!(t > 0) || std::isinf(t)) return std::nullopt;
    return t;
  }
  std::optional<exact::RiseAtMoment> moment(double timeMs) const {
    const std::optional<double> t = formTime(timeMs);
    if (!t || !exact()) return std::nullopt;
    return exact::RiseAtMoment(halfSpace_, halfSpace_.at(*t));
  }
  // The field at one depth for every time (not exact()).
  std::shared_ptr<const physics::PointField> atDepth(double depthMm) const {
    const double z = depthMm * 1e-3;
    if (numerical_) return numerical_->at(z);
    if (spot_) return spot_->field(z);
    return std::make_shared<const physics::HistoryField>(physics::depthKernel(case_, z), *history_, case_.flux());
  }

  // The exact field, with `at` the moment of timeMs when it has one
  // (moment(timeMs)); the same figure as halfSpace.rise would give.
  double celsius(double depthMm, double timeMs, const exact::RiseAtMoment* at) const {
    if (std::isnan(depthMm) || std::isnan(timeMs)) return std::numeric_limits<double>::quiet_NaN();
    if (!at || std::isinf(depthMm)) return ambient_;
    return ambient_ + at->rise(depthMm * 1.0e-3);
  }
  // A point's field at the depth of `point` (atDepth).
  double celsius(double depthMm, double timeMs, const physics::PointField& point) const {
    if (std::isnan(depthMm) || std::isnan(timeMs)) return std::numeric_limits<double>::quiet_NaN();
    const double t = timeMs * 1.0e-3;
    if (t == HUGE_VAL) return ambient_ + point.limit();
    if (t == -HUGE_VAL || (!scanning_ && !(t > 0))) return ambient_;
    return ambient_ + point.rise(t);
  }
  double celsius(double depthMm, double timeMs) const {
    if (std::isnan(depthMm) || std::isnan(timeMs)) return std::numeric_limits<double>::quiet_NaN();
    if (!exact()) return celsius(depthMm, timeMs, *atDepth(depthMm));
    const std::optional<exact::RiseAtMoment> at = moment(timeMs);
    return celsius(depthMm, timeMs, at ? &*at : nullptr);
  }

 private:
  // The constant properties' field; a real material's scales at the
  // ambient temperature, for the checks alone.
  static exact::HalfSpace exactField(const Case& c) { return exact::HalfSpace(c); }

  exact::HalfSpace halfSpace_;
  Case case_;
  double ambient_;
  bool scanning_;
  std::shared_ptr<const physics::NumericalField> numerical_;
  std::optional<physics::SpotBody> spot_;
  std::optional<physics::PowerHistory> history_;
};

StridedArray strided(const py::array& a) {
  StridedArray s;
  s.data = static_cast<const char*>(a.data());
  s.shape.assign(a.shape(), a.shape() + a.ndim());
  s.strides.assign(a.strides(), a.strides() + a.ndim());
  return s;
}

std::string shapeText(const py::array& a) {
  std::string s = "(";
  for (py::ssize_t d = 0; d < a.ndim(); ++d) {
    s += std::to_string(a.shape(d)) + (a.ndim() == 1 ? "," : d + 1 < a.ndim() ? ", " : "");
  }
  return s + ")";
}

py::dict caseKeywords(const py::object& c) {
  if (c.is_none()) return py::dict();
  if (PyDict_Check(c.ptr())) return py::reinterpret_borrow<py::dict>(c);
  if (!PyMapping_Check(c.ptr()) || PyUnicode_Check(c.ptr()) || PySequence_Check(c.ptr())) {
    throw py::type_error("temperature(): case: given " + std::string(py::repr(c)).substr(0, 60) +
                         "; accepted: a dict of run()'s keywords");
  }
  return py::dict(c);
}

using Doubles = py::array_t<double, py::array::forcecast>;

py::object temperature(const py::object& c, const Doubles& depthMm, const Doubles& timeMs,
                       std::optional<unsigned> threads) {
  const Options o = commandOf(Call::Field, caseKeywords(c)).options;
  const StridedArray depths = strided(depthMm), times = strided(timeMs);
  const auto shape = broadcastShape(depths.shape, times.shape);
  if (!shape) {
    throw py::value_error("depth_mm and time_ms: given the shapes " + shapeText(depthMm) +
                          " and " + shapeText(timeMs) +
                          "; accepted: shapes that broadcast together");
  }
  py::array_t<double> result(*shape);
  double* out = result.mutable_data();
  std::optional<CaseField> made;
  // The first depth outside the field, told once every thread has stopped.
  std::atomic<bool> outside{false};
  std::atomic<double> outsideDepth{0};
  const auto read = [](const char* p) {
    double v = 0;
    std::memcpy(&v, p, sizeof v);  // numpy's arrays may be unaligned
    return v;
  };
  outsidePython([&](std::ostream&) {
    // A real material is solved here, once, for every point.
    const CaseField& field = made.emplace(o.theCase);
    const double deepest = field.extentMm();
    const auto depthAt = [&](const Stretch& s, std::ptrdiff_t i) {
      const double z = read(s.a + i * s.aStride);
      if (!(z < 0) && !(z > deepest)) return z;
      if (!outside.exchange(true)) outsideDepth = z;
      return std::numeric_limits<double>::quiet_NaN();
    };
    std::size_t total = 1;
    for (const std::ptrdiff_t n : *shape) total *= static_cast<std::size_t>(n);
    // What depends on the time alone is worked out once per time: for the
    // times of a stretch that every stretch shares (a row of times against
    // a column of depths) before the threads start, when that serial share
    // is small against the threads' work, and for a stretch at one time (a
    // row of depths) at its start.
    std::vector<std::optional<exact::RiseAtMoment>> row;
    const std::size_t rowLength = shape->empty() ? 0 : static_cast<std::size_t>(shape->back());
    if (field.exact() && alongLastAxisOnly(times, *shape) &&
        8 * rowLength * threadsFor(total, threads.value_or(0)) <= total) {
      row.reserve(rowLength);
      for (std::size_t j = 0; j < rowLength; ++j) {
        row.push_back(field.moment(read(times.data + static_cast<std::ptrdiff_t>(j) * times.strides.back())));
      }
    }
    mapBroadcast(depths, times, *shape, out, threads.value_or(0), [&](const Stretch& s) {
      if (!field.exact()) {
        // A point's field a depth at a time, kept while the depth stays.
        std::shared_ptr<const physics::PointField> point;
        double pointDepth = std::numeric_limits<double>::quiet_NaN();
        for (std::ptrdiff_t i = 0; i < s.n; ++i) {
          const double z = depthAt(s, i);
          if (std::isnan(z)) {
            s.out[i] = z;
            continue;
          }
          if (!point || z != pointDepth) {
            point = field.atDepth(z);
            pointDepth = z;
          }
          s.out[i] = field.celsius(z, read(s.b + i * s.bStride), *point);
        }
      } else if (s.bStride == 0) {
        const double t = read(s.b);
        const std::optional<exact::RiseAtMoment> at = field.moment(t);
        for (std::ptrdiff_t i = 0; i < s.n; ++i) {
          s.out[i] = field.celsius(depthAt(s, i), t, at ? &*at : nullptr);
        }
      } else if (!row.empty()) {
        const std::ptrdiff_t first = (s.b - times.data) / s.bStride;
        for (std::ptrdiff_t i = 0; i < s.n; ++i) {
          const std::optional<exact::RiseAtMoment>& at = row[static_cast<std::size_t>(first + i)];
          s.out[i] = field.celsius(depthAt(s, i), read(s.b + i * s.bStride), at ? &*at : nullptr);
        }
      } else {
        for (std::ptrdiff_t i = 0; i < s.n; ++i) {
          s.out[i] = field.celsius(depthAt(s, i), read(s.b + i * s.bStride));
        }
      }
    });
    return exitCode(ExitStatus::kEnd);
  });
  if (outside) {
    const double deepest = made->extentMm();
    throw py::value_error("depth_mm: given " + shortestText(outsideDepth) + "; accepted: depths in mm " +
                          (std::isinf(deepest) ? std::string("of at least 0")
                                               : "from 0 to " + generalText(deepest, 6) +
                                                     (made->mesh() ? ", the depth of the numerical solution's mesh"
                                                                   : ", the plate's thickness")));
  }
  if (result.ndim() == 0) return py::float_(*result.data());
  return result;
}

// ---------------------------------------------------------------------------

py::object solve(const py::kwargs& keywords) {
  const CommandLine command = commandOf(Call::Solve, keywords);
  const Options& o = command.options;
  const SolveMode& m = std::get<SolveMode>(command.mode);
  const Language language = o.language.value_or(kEnglish);
  solver::SolveResult r;
  nlohmann::ordered_json found;
  outsidePython([&](std::ostream& err) {
    const solver::SolveRequest request = solveRequest(o, m);
    r = *ph::run(SolveJob{request}, settingsIn(language)).solution;
    if (r.status != solver::SolveStatus::Solved || !r.solved) {
      err << infeasibleText(request, r, language);
      return exitCode(ExitStatus::kUsage);
    }
    if (const std::optional<std::string> outside = foundOutsideRange(m, r, language)) {
      err << *outside << "\n";
      return exitCode(ExitStatus::kUsage);
    }
    found = caseDocument(caseJob(o, *r.solved), language);
    return exitCode(ExitStatus::kEnd);
  });
  py::dict d;
  d["solved_for"] = m.pulseMs ? "power_density" : "pulse";
  d["target_threshold"] = m.targetThreshold;
  d["target_temperature_C"] = solveRequest(o, m).targetCelsius;
  d["target_depth_mm"] = m.targetDepthMm;
  d["pulse_ms"] = orNone(r.pulseMs);
  d["power_density_W_cm2"] = orNone(r.powerDensity);
  d["surface_peak_C"] = orNone(r.surfacePeakC);
  d["surface_limit_C"] = orNone(r.surfaceLimitC);
  d["margin_K"] = orNone(r.marginK);
  d["checked_depth_mm"] = orNone(r.checkedDepthMm);
  d["depth_error"] = orNone(r.depthError);
  d["critical_rate_K_s"] = orNone(o.theCase.criticalCoolingRate);
  d["min_time_above_ms"] = orNone(o.minTimeAboveMs);
  d["cooling_at_target"] = coolingOrNone(r.coolingAtTarget);
  d["time_above_at_target_ms"] = orNone(r.timeAboveAtTargetMs);
  if (r.numerical) {
    py::dict n;
    n["found_error"] = orNone(r.numerical->foundError);
    n["estimated_error"] = r.numerical->estimatedError;
    n["tolerance"] = r.numerical->tolerance;
    n["converged"] = r.numerical->converged;
    d["numerical"] = n;
  } else {
    d["numerical"] = py::none();
  }
  d["run"] = pythonValue(found);
  return d;
}

// ---------------------------------------------------------------------------

// A vector's elements as a numpy array of `shape` that owns them, without a
// copy.
template <typename T>
py::array adopt(std::vector<T>&& values, const std::vector<py::ssize_t>& shape) {
  auto* owned = new std::vector<T>(std::move(values));
  const py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), free);
}

// What ends a cell's hardened depth, or why it has none: window()'s
// "hardening" grid names them in this order.
constexpr std::array<HardeningVerdictFigures, 6> kVerdicts = {
    HardeningVerdictFigures::ByThreshold,        HardeningVerdictFigures::ByCooling,
    HardeningVerdictFigures::ByTimeAbove,        HardeningVerdictFigures::NotReached,
    HardeningVerdictFigures::AmbientNotBelow500, HardeningVerdictFigures::ThresholdNotAbove500};

// A window's answers, one grid each, filled from its cells as they stream
// (no Python object is touched, so without the GIL); NaN where a cell has
// none. A verdict is its place in window()'s list of names.
struct WindowGrids {
  std::size_t cells = 0;
  std::vector<double> surfacePeak, meltingMargin, hardened, coolingFrom, coolingRate, t85, error;
  std::vector<std::vector<double>> reached;
  std::vector<std::uint8_t> melts, verdict, converged;

  void size(std::size_t n, std::size_t thresholds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cells = n;
    for (auto* v : {&surfacePeak, &meltingMargin, &hardened, &coolingFrom, &coolingRate, &t85, &error}) {
      v->assign(n, nan);
    }
    reached.assign(thresholds, std::vector<double>(n, nan));
    melts.assign(n, 0);
    converged.assign(n, 1);
    verdict.assign(n, 0);
  }
  void put(std::size_t i, const WindowCellFigures& c) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    surfacePeak[i] = c.surfacePeakC;
    melts[i] = c.melts ? 1 : 0;
    meltingMargin[i] = c.meltingMarginK.value_or(nan);
    hardened[i] = c.hardenedDepthMm.value_or(nan);
    if (c.coolingAtThresholdDepth) {
      coolingFrom[i] = c.coolingAtThresholdDepth->fromC;
      coolingRate[i] = c.coolingAtThresholdDepth->rateKs;
    }
    t85[i] = c.t85Ms.value_or(nan);
    error[i] = c.estimatedError.value_or(nan);
    converged[i] = c.converged ? 1 : 0;
    for (std::size_t k = 0; k < reached.size() && k < c.depthReachedMm.size(); ++k) {
      reached[k][i] = c.depthReachedMm[k].value_or(nan);
    }
    verdict[i] = static_cast<std::uint8_t>(
        std::find(kVerdicts.begin(), kVerdicts.end(), c.verdict) - kVerdicts.begin());
  }
};

py::object window(py::kwargs keywords) {
  std::optional<unsigned> threads;
  if (keywords.contains("threads")) {
    const py::object t = keywords["threads"];
    PyDict_DelItemString(keywords.ptr(), "threads");
    if (!t.is_none()) {
      if (PyBool_Check(t.ptr()) || !PyIndex_Check(t.ptr()) || t.cast<long long>() < 0) {
        throw py::type_error("window(): threads: given " + std::string(py::repr(t)) +
                             "; accepted: None or a whole number of at least 0 (0: every core)");
      }
      threads = t.cast<unsigned>();
    }
  }
  const CommandLine command = commandOf(Call::Window, keywords);
  const Options& o = command.options;
  const WindowMode& m = std::get<WindowMode>(command.mode);
  // The cells go straight into the grids as they stream, a few blocks at a
  // time: a large window is never held as its cells' records as well.
  WindowGrids g;
  WindowFigures w;
  outsidePython([&](std::ostream&) {
    const auto take = [&](const WindowFigures& record, std::size_t first,
                          std::span<const WindowCellFigures> block) {
      if (g.cells == 0) g.size(record.pulsesMs.size() * record.powerDensitiesWcm2.size(),
                               record.thresholds.size());
      for (std::size_t k = 0; k < block.size(); ++k) g.put(first + k, block[k]);
    };
    w = *ph::run(WindowJob{windowRequest(o, m, threads), m.targetThreshold}, settingsIn(kEnglish),
                 take)
             .window;
    return exitCode(ExitStatus::kEnd);
  });
  const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(w.pulsesMs.size()),
                                          static_cast<py::ssize_t>(w.powerDensitiesWcm2.size())};
  py::dict reached;
  py::list thresholds;
  for (std::size_t k = 0; k < w.thresholds.size(); ++k) {
    reached[py::str(w.thresholds[k].name)] = adopt(std::move(g.reached[k]), shape);
    py::dict t;
    t["name"] = w.thresholds[k].name;
    t["temperature_C"] = w.thresholds[k].celsius;
    thresholds.append(t);
  }
  py::list names;
  for (const HardeningVerdictFigures v : kVerdicts) names.append(hardeningVerdictName(v));
  const py::module_ numpy = py::module_::import("numpy");
  py::dict d;
  d["pulse_ms"] = py::array_t<double>(shape[0], w.pulsesMs.data());
  d["power_density_W_cm2"] = py::array_t<double>(shape[1], w.powerDensitiesWcm2.data());
  d["surface_peak_C"] = adopt(std::move(g.surfacePeak), shape);
  d["melts"] = adopt(std::move(g.melts), shape).attr("astype")(numpy.attr("bool_"));
  d["melting_margin_K"] = adopt(std::move(g.meltingMargin), shape);
  d["hardened_depth_mm"] = adopt(std::move(g.hardened), shape);
  d["hardening"] = numpy.attr("array")(names)[adopt(std::move(g.verdict), shape)];
  d["cooling_from_C"] = adopt(std::move(g.coolingFrom), shape);
  d["mean_cooling_rate_K_s"] = adopt(std::move(g.coolingRate), shape);
  d["t8_5_ms"] = adopt(std::move(g.t85), shape);
  d["estimated_error"] = adopt(std::move(g.error), shape);
  d["converged"] = adopt(std::move(g.converged), shape).attr("astype")(numpy.attr("bool_"));
  d["depth_reached_mm"] = reached;
  d["thresholds"] = thresholds;
  d["target_threshold"] = m.targetThreshold;
  d["target_temperature_C"] = w.targetCelsius;
  d["critical_rate_K_s"] = orNone(w.criticalRateKs);
  d["min_time_above_ms"] = orNone(w.minTimeAboveMs);
  d["surface_limit_C"] = w.surfaceLimitC;
  d["boiling_C"] = orNone(w.boilingC);
  d["tolerance"] = orNone(w.tolerance);
  d["past_limit_tolerance"] = orNone(w.pastLimitTolerance);
  d["threads_used"] = w.threadsUsed;
  return d;
}

// ---------------------------------------------------------------------------

py::dict materialPresets() {
  py::dict all;
  for (const Material& m : materials()) {
    py::dict d;
    d["density_kg_m3"] = m.density;
    d["heat_capacity_J_kgK"] = m.heatCapacity;
    d["conductivity_W_mK"] = m.conductivity;
    d["melting_C"] = orNone(m.melting);
    d["boiling_C"] = orNone(m.boiling);
    d["ac1_C"] = orNone(m.ac1);
    d["ac3_C"] = orNone(m.ac3);
    d["critical_cooling_rate_K_s"] = orNone(m.criticalCoolingRate);
    d["source"] = m.source;
    all[py::str(m.name)] = d;
  }
  return all;
}

// ---------------------------------------------------------------------------

constexpr const char* kModuleDoc = R"(Pulsed surface heating of a semi-infinite body.

The program's cases, answers, solver and process window for Python, on numpy
arrays. A case is given as keyword arguments named like the command line's
options and the case file's keys, with '_' for '-' (material="c45", pulse=5,
surface_max=1400); every value is checked as the command line checks it.

    run(**case)                          the case's results, as --json gives them
    temperature(case, depth_mm, time_ms) the temperature field on numpy arrays
    solve(**case)                        the pulse or power density for a depth
    window(**case)                       a process window as 2-D arrays
    materials()                          the material presets

Errors: ValueError for what the command line refuses with status 64 (a value
out of its range, keywords that do not go together), OSError for a file
(status 1), RuntimeError for an internal fault (70); TypeError for a keyword
the function does not take or a value of the wrong type. The messages are the
command line's, its options named as the keywords.
)";

constexpr const char* kRunDoc = R"(run(**case) -> dict

Calculates a case as the program's Compute does (the built-in case by the
original table method, any entered case exactly) and returns what
`pulseheat --batch --json -` writes, as Python objects, key for key: the
program, the case, the points, the answers and the warnings.

Keywords (None is a keyword not given):
  material             a preset of materials() ("builtin")
  density              kg/m³, 100 to 30000
  heat_capacity        J/(kg·K), 100 to 5000
  conductivity         W/(m·K), 0.1 to 500
  boiling              °C, the boiling point a surface peak is warned past
  pulse                pulse length, ms, 0.001 to 10000 (1)
  power_density        absorbed power density, W/cm², 1 to 1e10, or
  surface_max          the surface temperature at the end of the pulse, °C (2000)
  pulses               the pulse repeated this many times, every period ms
  period               ms from one pulse's start to the next's
  thickness            a plate of this many mm, insulated at the back
  spot                 a beam's spot, "disc:D", "gaussian:D" or "rectangle:WxL" (mm),
                       with power (W) and absorptivity (0 to 1), standing still
                       for the pulse or scanning at speed (mm/s), the point at
                       offset (mm) from its axis
  ambient              initial temperature, °C, -200 to 1000 (20)
  first_level          the first level of the ladder, °C (200)
  level_step           the ladder's step, K (100)
  depth                depth of the last point, mm, 0.001 to 100 (0.33)
  points               points with the surface, 3 to 16 (16)
  error                the searches' relative error, 1e-5 to 1e-2 (1e-4)
  threshold            "NAME=°C", a list of them, or a dict {NAME: °C}
  properties           "tables" for the preset's temperature tables, or
                       "constants" (the default)
  latent_heat          J/kg, taken up between solidus and liquidus (°C)
  convection           W/(m²·K), and emissivity 0 to 1: the surface's losses
  solver               "exact", "numerical" or "auto" (the default: the
                       numerical solver for a real material, tables, latent
                       heat or losses, the closed form otherwise)
  case                 a TOML case file; the keywords override its values
  lang                 "en" (the default) or "ru", the warnings' language
  depths               mm, the depths of the points instead of depth and
                       points: "A,B,..." or a sequence, rising from 0 to 100
  target_threshold     the threshold the hardened depth is judged by ("Ac3")
  min_time_above       ms, the least time a point must stay above it to
                       harden (besides the material's critical cooling rate)

Reads no data.inp and writes no report. The GIL is released while the case is
calculated. A case file's keys may be given as they are written there
(run(**tomllib.load(f)) works).

>>> r = pulseheat.run(material="c45", pulse=5, surface_max=1400)
>>> r["answers"]["thresholds"][2]["depth_reached_mm"]   # Ac3
)";

constexpr const char* kTemperatureDoc = R"(temperature(case, depth_mm, time_ms, *, threads=None) -> numpy.ndarray

The temperature in °C of the case's field at the depths (mm) and the times
(ms), broadcast as numpy broadcasts: a column of depths against a row of
times gives the whole map. The field is the one run() reports on: a single
pulse's, a train's, a shaped pulse's or a plate's closed form, a spot's at
its offset, or a real material's numerical solution.

  case      a dict of run()'s case keywords, e.g. dict(material="c45",
            pulse=5, power_density=20000); {} or None is the built-in case.
            A real material (properties="tables", latent heat, losses) is
            solved numerically once and its field interpolated as its
            answers are; its depths go down to its mesh's. A plate's go
            down to its back face
  depth_mm  array-like, mm, at least 0
  time_ms   array-like, ms from the start of the pulse (a scanning spot:
            from the moment its centre passes above the point, negative
            before); before the start the ambient temperature, at an
            infinite time the field's limit (a plate's uniform rise)
  threads   None or 0 for every core, else at most that many threads; an
            array of fewer than some 16000 points is computed on one

Returns a float64 array of the broadcast shape (a float for two scalars);
NaN where an input is NaN. float64 inputs are read in place, whatever their
strides; others are converted first. The GIL is released during the
evaluation.

>>> z = np.linspace(0, 1, 200)[:, None]; t = np.linspace(0, 15, 300)
>>> T = pulseheat.temperature(dict(material="c45", pulse=5, power_density=2e4), z, t)
)";

constexpr const char* kSolveDoc = R"(solve(**case) -> dict

The pulse length or the power density that brings a threshold to a depth with
the surface below a limit, as `pulseheat --solve` finds it, and the found
case's run().

Keywords: run()'s, with exactly one of pulse and power_density (the other is
found) and no surface_max, and
  target_depth      mm, the depth to harden (required): the depth the
                    threshold reaches, which must also cool at least at the
                    material's critical rate and, with min_time_above, stay
                    above the threshold that long
  target_threshold  the name of one of the case's thresholds ("Ac3")
  surface_limit     °C, the surface stays below it (the material's melting)
  min_time_above    ms, the least time above the threshold at target_depth

Returns a dict: solved_for ("power_density" or "pulse"), target_threshold,
target_temperature_C, target_depth_mm, pulse_ms, power_density_W_cm2,
surface_peak_C, surface_limit_C, margin_K (the limit less the surface peak),
checked_depth_mm and depth_error (the forward check), critical_rate_K_s,
min_time_above_ms, cooling_at_target (from_C, time_ms, mean_rate_K_s: from
min(800 °C, the peak) to 500 °C at the target depth), time_above_at_target_ms,
numerical (None for the exact field; for a real material found_error, the
found figure's estimated relative error, estimated_error, tolerance and
converged of its solution), and run (run()'s result for the found case). A
target no pulse meets within
the limit, or one that cools too slowly, raises ValueError with the command
line's line, which gives the nearest feasible figures.

>>> s = pulseheat.solve(material="c45", pulse=5, target_depth=0.3)
>>> s["power_density_W_cm2"]
)";

constexpr const char* kWindowDoc = R"(window(**case, threads=None) -> dict

A process window as `pulseheat --window-pulse --window-power-density`
computes it: every pulse length by every power density of a log-spaced grid,
on every core, with the GIL released.

Keywords: run()'s case keywords without pulse, power_density and surface_max,
and
  window_pulse          (MIN, MAX, N) pulse lengths, ms (or "MIN:MAX:N")
  window_power_density  (MIN, MAX, N) power densities, W/cm²
  surface_limit         °C, a cell whose surface passes it melts (melting)
  target_threshold      the hardening threshold ("Ac3")
  min_time_above        ms, the least time above it to harden
  threads               None or 0 for every core, else that many

Returns a dict of numpy arrays, each grid shaped (pulses, power densities),
as the window's CSV gives its cells: pulse_ms and power_density_W_cm2 (the
axes), surface_peak_C, melts (bool), melting_margin_K (the limit less the
surface peak), hardened_depth_mm (NaN where nothing hardens), hardening (str:
what ends the hardened depth, "threshold_depth", "cooling", "time_above", or
why there is none), cooling_from_C and mean_cooling_rate_K_s (at the depth
the target threshold reaches), t8_5_ms (at the hardened depth),
depth_reached_mm (a dict of one grid per threshold), and thresholds,
target_threshold, target_temperature_C, critical_rate_K_s,
min_time_above_ms, surface_limit_C, boiling_C (past which a cell's figures
are not physical; None when the material has none), threads_used. A real
material's cells state their error: estimated_error (NaN for the exact
field) and converged (bool) per cell, tolerance within the surface limit and
past_limit_tolerance beyond it (None for the exact field).

>>> w = pulseheat.window(material="c45", window_pulse=(1, 100, 40),
...                      window_power_density=(1e3, 1e5, 40))
>>> plt.pcolormesh(w["power_density_W_cm2"], w["pulse_ms"], w["hardened_depth_mm"])
)";

constexpr const char* kMaterialsDoc = R"(materials() -> dict

The material presets by name, "builtin" first, each a dict of density_kg_m3,
heat_capacity_J_kgK, conductivity_W_mK, melting_C, boiling_C, ac1_C, ac3_C,
critical_cooling_rate_K_s (None where a material has none) and source.
)";

}  // namespace
}  // namespace ph::python

PYBIND11_MODULE(_core, m) {
  namespace p = ph::python;
  // Each docstring starts with its own signature, the keywords by name.
  py::options options;
  options.disable_function_signatures();
  m.doc() = p::kModuleDoc;
  m.attr("__version__") = PULSEHEAT_VERSION;
  m.def("run", &p::run, p::kRunDoc);
  m.def("temperature", &p::temperature, py::arg("case"), py::arg("depth_mm"), py::arg("time_ms"),
        py::kw_only(), py::arg("threads") = py::none(), p::kTemperatureDoc);
  m.def("solve", &p::solve, p::kSolveDoc);
  m.def("window", &p::window, p::kWindowDoc);
  m.def("materials", &p::materialPresets, p::kMaterialsDoc);
}
