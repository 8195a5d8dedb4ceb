#include "physics/numerical_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace ph::physics {

namespace {

constexpr double kSigma = 5.670374419e-8;  // W/(m²·K⁴)
constexpr double kKelvin = 273.15;

// TR-BDF2 with γ = 2 - √2: a trapezoidal stage to t + γh, then BDF2 through
// t, t + γh and t + h. Both stages solve U - d·h·f(U) = rhs with the same d.
constexpr double kGamma = 2 - std::numbers::sqrt2;
constexpr double kD = kGamma / 2;
constexpr double kW = std::numbers::sqrt2 / 4;  // U[n+1] - U[n] = h·(w·f[n] + w·f[γ] + d·f[n+1])
constexpr double kStageA = 1 / (kGamma * (2 - kGamma));
constexpr double kStageB = -(1 - kGamma) * (1 - kGamma) / (kGamma * (2 - kGamma));
// The third-order companion minus the step, per h: its weights on f[n],
// f[γ], f[n+1].
constexpr double kE0 = (1 - 4 * kW) / 3;
constexpr double kE1 = 1.0 / 3;
constexpr double kE2 = -2 * kD / 3;

const double kInf = std::numeric_limits<double>::infinity();
// The levels beyond SolverOptions::lastLevel a pure metal's melting may take:
// none, since a fourth halves its error at four times the time and three
// times the memory (600 MB a case at 100 kW/cm² on copper, on every core of
// a window) and still misses the tolerance; the run states its error instead.
constexpr int kPureMetalLevels = 0;

// One linear piece of the power history, and the closing piece of no power
// after it.
struct HistoryPiece {
  double start = 0, end = 0;
  double from = 0, to = 0;  // fractions at start and end
  bool stepAtStart = false;
  double slope() const { return end > start && std::isfinite(end) ? (to - from) / (end - start) : 0; }
  double fraction(double t) const { return from + slope() * (t - start); }
};

// The mesh as a smooth map z(ξ): node j of level n at ξ = j/2^n, so each
// level halves every cell of the one before and the scheme keeps its second
// order on the graded mesh. The cell size is
//   dz/dξ = scale·c·sqrt(δ² + (z/m)²)·(1 + (z/D)²):
// c·δ at the surface, where δ is the diffusion length of the history's
// shortest piece; growing in proportion to the depth beyond m·δ (the field
// at depth z is shaped over a length of about z/m); and fast beyond D, the
// depth of interest, where the mesh only has to hold the heat the run
// spreads. `scale` makes the last node land on the extent.
struct MeshMap {
  double c = 0.1, delta = 0, m = 2, D = 0;
  double scale = 1;
  int cells0 = 0;
  double extent = 0;
  double size(double z) const {
    const double r = z / D;
    return scale * c * std::sqrt(delta * delta + (z / m) * (z / m)) * (1 + r * r);
  }
  // ∫₀ᶻ dz/size with scale 1, by Simpson on a grid fine in the map's terms.
  double cellsTo(double z) const {
    double xi = 0, at = 0;
    while (at < z) {
      const double step = std::min(z - at, 0.05 * size(at) / scale);
      const double mid = at + step / 2, end = at + step;
      xi += step / 6 * (scale / size(at) + 4 * scale / size(mid) + scale / size(end));
      at = end;
    }
    return xi;
  }
  // The nodes of one level by RK4 on dz/dξ, eight steps a cell.
  std::vector<double> nodes(int level) const {
    const int cells = cells0 << level;
    std::vector<double> z(cells + 1);
    const double h = std::ldexp(1.0, -level) / 8;
    double y = 0;
    z[0] = 0;
    for (int j = 1; j <= cells; ++j) {
      for (int k = 0; k < 8; ++k) {
        const double k1 = size(y), k2 = size(y + h / 2 * k1), k3 = size(y + h / 2 * k2), k4 = size(y + h * k3);
        y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
      }
      z[j] = y;
    }
    z[cells] = extent;
    return z;
  }
};

struct Mesh {
  std::vector<double> z, volume, conductance;  // conductance[i] = 1/(z[i+1] - z[i])
};

Mesh makeMesh(const MeshMap& map, int level) {
  Mesh m;
  m.z = map.nodes(level);
  const std::size_t cells = m.z.size() - 1;
  m.volume.assign(cells + 1, 0);
  m.conductance.resize(cells);
  for (std::size_t j = 0; j < cells; ++j) {
    const double dz = m.z[j + 1] - m.z[j];
    m.conductance[j] = 1 / dz;
    m.volume[j] += dz / 2;
    m.volume[j + 1] += dz / 2;
  }
  return m;
}

// Cubic Lagrange weights of the value and the slope at z from four nodes.
struct Stencil {
  int first = 0;
  double value[4] = {0, 0, 0, 0};
  double slope[4] = {0, 0, 0, 0};
  bool surface = false;  // z = 0: the node itself and the boundary flux
};

Stencil stencilAt(const std::vector<double>& nodes, double z) {
  Stencil s;
  const int n = static_cast<int>(nodes.size()) - 1;
  if (z <= 0) {
    s.surface = true;
    s.value[0] = 1;
    return s;
  }
  int j = static_cast<int>(std::upper_bound(nodes.begin(), nodes.end(), z) - nodes.begin()) - 1;
  j = std::clamp(j, 0, n - 1);
  s.first = std::clamp(j - 1, 0, n - 3);
  const double* x = &nodes[s.first];
  for (int a = 0; a < 4; ++a) {
    double denominator = 1, product = 1, derivative = 0;
    for (int b = 0; b < 4; ++b) {
      if (b == a) continue;
      denominator *= x[a] - x[b];
      product *= z - x[b];
    }
    for (int b = 0; b < 4; ++b) {
      if (b == a) continue;
      double p = 1;
      for (int c = 0; c < 4; ++c)
        if (c != a && c != b) p *= z - x[c];
      derivative += p;
    }
    s.value[a] = product / denominator;
    s.slope[a] = derivative / denominator;
  }
  return s;
}

// Cubic Hermite on [t0, t1] from values and slopes.
struct Hermite {
  double t0, t1, y0, y1, m0, m1;
  double value(double t) const {
    const double h = t1 - t0, s = (t - t0) / h, s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * h * m0 + (-2 * s3 + 3 * s2) * y1 +
           (s3 - s2) * h * m1;
  }
  double slope(double t) const {
    const double h = t1 - t0, s = (t - t0) / h, s2 = s * s;
    return (6 * s2 - 6 * s) / h * y0 + (3 * s2 - 4 * s + 1) * m0 + (-6 * s2 + 6 * s) / h * y1 +
           (3 * s2 - 2 * s) * m1;
  }
  // The largest value on the interval and where.
  std::pair<double, double> maximum() const {
    std::pair<double, double> best = y0 >= y1 ? std::pair{t0, y0} : std::pair{t1, y1};
    if (!(t1 > t0)) return best;
    const double h = t1 - t0;
    // slope·h as a quadratic in s: A s² + B s + C.
    const double A = 6 * y0 + 3 * h * m0 - 6 * y1 + 3 * h * m1;
    const double B = -6 * y0 - 4 * h * m0 + 6 * y1 - 2 * h * m1;
    const double C = h * m0;
    double roots[2];
    int count = 0;
    if (std::abs(A) < 1e-14 * (std::abs(B) + std::abs(C))) {
      if (B != 0) roots[count++] = -C / B;
    } else {
      const double disc = B * B - 4 * A * C;
      if (disc >= 0) {
        const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
        if (q != 0) roots[count++] = C / q;
        roots[count++] = q / A;
      }
    }
    for (int i = 0; i < count; ++i) {
      const double s = roots[i];
      if (s > 0 && s < 1) {
        const double t = t0 + s * h, y = value(t);
        if (y > best.second) best = {t, y};
      }
    }
    return best;
  }
};

// The samples of one level at the asked depths, at every step's end (a
// piece's start twice: before and after its step or kink).
struct Trace {
  std::vector<double> t;
  struct Series {
    std::vector<double> T, rate, G, gradientRate;
  };
  std::vector<Series> depths;
};

// Every node of one level at every sample, for the field at any depth: the
// enthalpies and their rates (the temperatures follow on demand), and the
// surface's own series (its gradient is the flux's).
struct NodeTrace {
  std::size_t nodes = 0;
  std::vector<double> H, f;  // [sample·nodes + node]
  Trace::Series surface;
};

// Everything a level needs that does not depend on the level.
struct Setup {
  const NumericalCase* c = nullptr;
  ThermalCurves curves;
  std::vector<HistoryPiece> pieces;  // the last one open to the end of the run
  MeshMap map;
  std::optional<double> plate;
  double extent = 0;
  double capSeconds = 0;        // the run ends here at the latest
  double riseScale = 0;         // K, the order of the surface's rise
  double startStep = 0;         // s, the first step after a step of the power
  double controlTolerance = 0;  // relative local error per step at level 0
  double floorFraction = 0;     // of the largest rise, below which errors count absolutely
  double heatedLength = 0;      // m, the diffusion length of the shortest piece with power
  double referenceCapacity = 0;  // J/(m³·K) at the initial temperature
  double initialEnthalpy = 0;
  bool linear = false;
  explicit Setup(const NumericalCase& cs) : c(&cs), curves(cs.material) {}
};

// The largest enthalpy of one node over the run: the best sample and its
// neighbours, refined by cubic Hermite on the intervals either side (with
// the one-sided slopes of a pair of samples at one time).
struct PeakTrack {
  double bestT = 0, bestH = -kInf, rateLeft = 0, rateRight = 0;
  double prevT = 0, prevH = 0, prevRate = 0;
  double nextT = 0, nextH = 0, nextRate = 0;
  double lastT = 0, lastH = 0, lastRate = 0;
  bool havePrev = false, haveNext = false, waitingNext = false, haveLast = false;

  void add(double t, double h, double rate) {
    if (waitingNext) {
      if (t == bestT) {
        rateRight = rate;
      } else {
        nextT = t, nextH = h, nextRate = rate;
        haveNext = true;
        waitingNext = false;
      }
    }
    if (h > bestH) {
      havePrev = haveLast && lastT < t;
      if (havePrev) prevT = lastT, prevH = lastH, prevRate = lastRate;
      bestT = t, bestH = h, rateLeft = rateRight = rate;
      haveNext = false;
      waitingNext = true;
    }
    lastT = t, lastH = h, lastRate = rate;
    haveLast = true;
  }
  std::pair<double, double> peak() const {
    std::pair<double, double> best{bestT, bestH};
    auto consider = [&](const Hermite& h) {
      const auto m = h.maximum();
      if (m.second > best.second) best = m;
    };
    if (havePrev) consider({prevT, bestT, prevH, bestH, prevRate, rateLeft});
    if (haveNext) consider({bestT, nextT, bestH, nextH, rateRight, nextRate});
    return best;
  }
};

struct StepMark {
  double end;
  int piece;
};

class LevelRun {
 public:
  LevelRun(const Setup& s, int level, bool keepNodes = false)
      : s_(s), mesh_(makeMesh(s.map, level)), n_(mesh_.z.size()) {
    if (keepNodes) {
      nodeTrace_ = std::make_shared<NodeTrace>();
      nodeTrace_->nodes = n_;
    }
    const auto& c = *s.c;
    H_.assign(n_, s.initialEnthalpy);
    stateH_.assign(n_, s.initialEnthalpy);
    inversionResolution_ = 1e-11 * s.riseScale;
    hint_.assign(n_, 0);
    T_.assign(n_, c.initial);
    phi_.assign(n_, 0);
    k_.assign(n_, 0);
    dTdH_.assign(n_, 0);
    f_.assign(n_, 0);
    for (auto* v : {&lower_, &cp_, &inverse_, &y_, &delta_, &rhs_, &stage1_, &fn_, &fg_, &before_, &saved_, &savedF_})
      v->assign(n_, 0);
    inverseVolume_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) inverseVolume_[i] = 1 / mesh_.volume[i];
    if (s.linear) {
      capacity_ = s.curves.capacity(c.initial);
      conductivity_ = s.curves.conductivity(c.initial);
    }
    trackNodes_ = !c.thresholds.empty() || (c.material.melting && c.material.melting->joulesPerKg > 0);
    if (trackNodes_) peaks_.resize(n_);
    for (double z : c.depths) stencils_.push_back(stencilAt(mesh_.z, z));
    sampled_.push_back(0);
    for (const Stencil& st : stencils_)
      if (!st.surface)
        for (int a = 0; a < 4; ++a) sampled_.push_back(static_cast<std::size_t>(st.first + a));
    std::sort(sampled_.begin(), sampled_.end());
    sampled_.erase(std::unique(sampled_.begin(), sampled_.end()), sampled_.end());
    weight_.assign(n_, 0);
    trace_ = std::make_shared<Trace>();
    trace_->depths.resize(c.depths.size());
    evaluate(H_);
  }

  // The first level: steps chosen by the local error, the end by the
  // settling of the asked depths.
  void runAdaptive() {
    double h = s_.startStep;
    for (std::size_t p = 0; p < s_.pieces.size(); ++p) {
      const HistoryPiece& piece = s_.pieces[p];
      startPiece(static_cast<int>(p));
      if (p == 0 || piece.stepAtStart) h = std::min(h, s_.startStep);
      double t = piece.start;
      const bool last = p + 1 == s_.pieces.size();
      while (t < piece.end) {
        const double remaining = piece.end - t;
        bool final = false;
        if (h >= remaining) {
          h = remaining;
          final = true;
        } else if (h > 0.5 * remaining) {
          h = 0.5 * remaining;
        }
        double error = 0;
        const double end = final ? piece.end : t + h;
        if (!step(t, end, static_cast<int>(p), &error)) {
          h *= 0.25;
          if (h < 1e-12 * piece.end) throw std::runtime_error("the numerical solution does not converge");
          continue;
        }
        if (error > 1) {
          restore();
          h *= std::max(0.2, 0.9 * std::pow(error, -1.0 / 3));
          continue;
        }
        commit();
        t = end;
        marks_.push_back({t, static_cast<int>(p)});
        record(t, static_cast<int>(p));
        h *= error > 0 ? std::min(2.0, 0.9 * std::pow(error, -1.0 / 3)) : 2.0;
        if (last && settled()) {
          endSeconds_ = t;
          return;
        }
      }
    }
    endSeconds_ = s_.pieces.back().end;
  }

  // A finer level: every step of `marks` split into `split` equal steps.
  void runReplay(const std::vector<StepMark>& marks, int split) {
    double t = 0;
    int piece = -1;
    for (const StepMark& m : marks) {
      while (piece < m.piece) startPiece(++piece);
      const double start = t, span = m.end - start;
      for (int i = 1; i <= split; ++i) {
        const double end = i == split ? m.end : start + span * i / split;
        advance(t, end, piece, 0);
        t = end;
        record(t, piece);
      }
    }
    endSeconds_ = t;
  }

  const std::vector<StepMark>& marks() const { return marks_; }
  double endSeconds() const { return endSeconds_; }
  const Mesh& mesh() const { return mesh_; }
  std::shared_ptr<Trace> trace() const { return trace_; }
  std::shared_ptr<const NodeTrace> nodeTrace() const { return nodeTrace_; }
  int steps() const { return steps_; }
  double absorbed() const { return absorbed_; }
  double lost() const { return lost_; }
  double stored() const {
    double e = 0;
    for (std::size_t i = 0; i < n_; ++i) e += mesh_.volume[i] * (H_[i] - s_.initialEnthalpy);
    return e;
  }
  // The largest enthalpy each node reached.
  std::vector<double> peakEnthalpy() const {
    std::vector<double> p(n_);
    for (std::size_t i = 0; i < n_; ++i) p[i] = trackNodes_ ? peaks_[i].peak().second : H_[i];
    return p;
  }
  double largestRise() const { return largestRise_; }
  // The rise the fields tend to: a plate without losses keeps its energy.
  double limitRise() const {
    if (!s_.plate || s_.c->material.losses.any()) return 0;
    const double total = s_.initialEnthalpy * *s_.plate + absorbed_;
    return s_.curves.temperature(total / *s_.plate) - s_.c->initial;
  }

 private:
  double loss(double celsius) const {
    const auto& l = s_.c->material.losses;
    const double ta = s_.c->initial + kKelvin, tk = celsius + kKelvin;
    return l.convection * (celsius - s_.c->initial) + l.emissivity * kSigma * (tk * tk * tk * tk - ta * ta * ta * ta);
  }
  double lossSlope(double celsius) const {
    const auto& l = s_.c->material.losses;
    const double tk = celsius + kKelvin;
    return l.convection + 4 * l.emissivity * kSigma * tk * tk * tk;
  }

  void nodeState(std::size_t i, double H) {
    if (s_.linear) {
      const double t = H / capacity_;
      T_[i] = t;
      phi_[i] = conductivity_ * t;
      k_[i] = conductivity_;
      dTdH_[i] = 1 / capacity_;
      return;
    }
    // One Newton step from the node's last state is the inversion's guess;
    // a ten-billionth of the rise is far below anything the steps resolve.
    const int piece = hint_[i];
    const double guess = T_[i] + (H - stateH_[i]) * dTdH_[i];
    const auto st = s_.curves.state(H, hint_[i], guess, inversionResolution_);
    if (hint_[i] != piece && !s_.curves.smoothBetween(piece, hint_[i])) crossed_ = true;
    stateH_[i] = H;
    T_[i] = st.celsius;
    phi_[i] = st.kirchhoff;
    k_[i] = st.conductivity;
    dTdH_[i] = st.dTdH;
  }
  void evaluate(const std::vector<double>& U) {
    for (std::size_t i = 0; i < n_; ++i) nodeState(i, U[i]);
  }
  // f at the states held, with the surface flux of the given fraction.
  void derivative(double fraction) {
    const auto& g = mesh_.conductance;
    double inflow = s_.c->flux * fraction - loss(T_[0]);
    for (std::size_t i = 0; i < n_; ++i) {
      const double outflow = i + 1 < n_ ? -g[i] * (phi_[i + 1] - phi_[i]) : 0;
      f_[i] = (inflow - outflow) * inverseVolume_[i];
      inflow = outflow;
    }
  }

  // The error weight of each node for the step about to be made: its
  // enthalpy error in kelvin, over the node's scale.
  void weigh() {
    const double floor = s_.floorFraction * scaleRise();
    for (std::size_t i = 0; i < n_; ++i) {
      const double perKelvin = dTdH_[i] > 0 ? dTdH_[i] : 1 / s_.referenceCapacity;
      weight_[i] = perKelvin / std::max(std::abs(T_[i] - s_.c->initial), floor);
    }
  }
  double scaleRise() const { return std::max(s_.riseScale, largestRise_); }

  // One Newton iteration for U - dh·f(U) = rhs: the states, f, the
  // tridiagonal matrix I - dh·∂f/∂U and its forward elimination in one
  // sweep, the back substitution in a second. Returns the largest weighted
  // update (0 when not asked to measure).
  double newton(double fraction, double dh, std::vector<double>& U, bool measure) {
    const auto& g = mesh_.conductance;
    nodeState(0, U[0]);
    if (n_ > 1) nodeState(1, U[1]);
    double inflow = s_.c->flux * fraction - loss(T_[0]);
    const double surfaceSlope = lossSlope(T_[0]);
    double cpPrevious = 0, yPrevious = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (i + 2 < n_) nodeState(i + 2, U[i + 2]);
      const bool down = i + 1 < n_;
      const double outflow = down ? -g[i] * (phi_[i + 1] - phi_[i]) : 0;
      const double v = inverseVolume_[i];
      const double f = (inflow - outflow) * v;
      f_[i] = f;
      inflow = outflow;
      double lower = 0, upper = 0, diag = 0;
      if (i > 0) {
        diag -= g[i - 1];
        lower = g[i - 1] * k_[i - 1] * dTdH_[i - 1];
      }
      if (down) {
        diag -= g[i];
        upper = g[i] * k_[i + 1] * dTdH_[i + 1];
      }
      diag *= k_[i] * dTdH_[i];
      if (i == 0) diag -= surfaceSlope * dTdH_[0];
      const double a = -dh * lower * v, b = 1 - dh * diag * v, c = -dh * upper * v;
      const double r = rhs_[i] + dh * f - U[i];
      const double inverse = 1 / (b - a * cpPrevious);
      cpPrevious = c * inverse;
      yPrevious = (r - a * yPrevious) * inverse;
      lower_[i] = a;
      cp_[i] = cpPrevious;
      inverse_[i] = inverse;
      y_[i] = yPrevious;
    }
    double x = 0, largest = 0;
    for (std::size_t i = n_; i-- > 0;) {
      x = y_[i] - cp_[i] * x;
      U[i] += x;
      if (measure) {
        largest = std::max(largest, std::abs(x) * weight_[i]);
        if (!s_.curves.holds(U[i], hint_[i]) && !s_.curves.smoothBetween(hint_[i], s_.curves.locate(U[i], hint_[i])))
          crossed_ = true;
      }
    }
    return measure ? largest : 0;
  }
  // Solves the last Newton matrix for v in place.
  void solveLast(std::vector<double>& v) const {
    double y = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      y = (v[i] - lower_[i] * y) * inverse_[i];
      v[i] = y;
    }
    double x = 0;
    for (std::size_t i = n_; i-- > 0;) {
      x = v[i] - cp_[i] * x;
      v[i] = x;
    }
  }

  // Solves U - dh·f(t, U) = rhs_ by Newton from the U given.
  bool stage(double fraction, double dh, std::vector<double>& U) {
    if (s_.linear) {
      newton(fraction, dh, U, false);
      return std::isfinite(U[0]);
    }
    // Newton converges quadratically here: the second update is about
    // κ·(first update)². With κ known from earlier stages, a first update
    // whose successor is predicted below a hundredth of the step's own
    // error ends the stage (the Newton error then stays a per cent of the
    // discretisation's, whose Richardson estimate it cannot spoil);
    // every sixteenth stage confirms and refreshes κ. A node whose state moved
    // to another piece of T(H) (a table point, a latent range's end) met a
    // kink that spoils the prediction, so then the stage iterates on.
    const double goal = 1e-2 * s_.controlTolerance;
    double previous = 0;
    const bool predict = kappa_ > 0 && (++stages_ % 16 != 0);
    for (int iteration = 0; iteration < 12; ++iteration) {
      crossed_ = false;
      const double largest = newton(fraction, dh, U, true);
      if (!std::isfinite(largest)) return false;
      if (iteration == 1 && previous > 0) {
        const double k = largest / (previous * previous);
        kappa_ = std::max(k, 0.5 * kappa_);
      }
      if (largest <= goal) return true;
      if (iteration == 0 && predict && !crossed_ && 10 * kappa_ * largest * largest <= goal) return true;
      previous = largest;
    }
    return false;
  }

  void startPiece(int p) {
    const HistoryPiece& piece = s_.pieces[p];
    // The power's step changes f at the surface node only.
    if (p == 0) {
      derivative(piece.from);
    } else {
      f_[0] += s_.c->flux * (piece.from - s_.pieces[p - 1].to) * inverseVolume_[0];
    }
    restarted_ = p == 0 || piece.stepAtStart;
    record(piece.start, p);
  }

  // One step from t to end; false when Newton fails. On success the state
  // holds the step's end; restore() takes it back.
  bool step(double t, double end, int p, double* error) {
    const HistoryPiece& piece = s_.pieces[p];
    const double h = end - t;
    const double dh = kD * h;
    saved_ = H_;
    savedF_ = f_;
    savedAbsorbed_ = absorbed_;
    savedLost_ = lost_;
    fn_ = f_;
    weigh();
    const double lossN = loss(T_[0]);
    // Stage 1: trapezoid to t + γh, from the secant of the last step (or
    // the state itself after a step of the power).
    for (std::size_t i = 0; i < n_; ++i) {
      rhs_[i] = H_[i] + dh * fn_[i];
      stage1_[i] = restarted_ || lastStep_ <= 0 ? H_[i] : H_[i] + kGamma * h / lastStep_ * (H_[i] - before_[i]);
    }
    if (!stage(piece.fraction(t + kGamma * h), dh, stage1_)) return fail();
    for (std::size_t i = 0; i < n_; ++i) fg_[i] = (stage1_[i] - rhs_[i]) / dh;
    int hint0 = hint_[0];
    const double lossG = loss(s_.linear ? stage1_[0] / capacity_ : s_.curves.state(stage1_[0], hint0).celsius);
    // Stage 2: BDF2 through t, t + γh and t + h.
    std::vector<double>& U = H_;
    for (std::size_t i = 0; i < n_; ++i) {
      rhs_[i] = kStageA * stage1_[i] + kStageB * saved_[i];
      U[i] = saved_[i] + (stage1_[i] - saved_[i]) / kGamma;
    }
    if (!stage(piece.fraction(end), dh, U)) return fail();
    for (std::size_t i = 0; i < n_; ++i) f_[i] = (U[i] - rhs_[i]) / dh;
    // The states the samples read; the others are refreshed by the next
    // step's first Newton iteration.
    for (std::size_t i : sampled_) nodeState(i, U[i]);
    // The embedded estimate, filtered through the stage matrix.
    if (error) {
      for (std::size_t i = 0; i < n_; ++i) delta_[i] = h * (kE0 * fn_[i] + kE1 * fg_[i] + kE2 * f_[i]);
      solveLast(delta_);
      double largest = 0;
      for (std::size_t i = 0; i < n_; ++i) largest = std::max(largest, std::abs(delta_[i]) * weight_[i]);
      *error = largest / s_.controlTolerance;
    }
    const double lossE = loss(T_[0]);
    absorbed_ += h * s_.c->flux *
                 (kW * piece.fraction(t) + kW * piece.fraction(t + kGamma * h) + kD * piece.fraction(end));
    lost_ += h * (kW * lossN + kW * lossG + kD * lossE);
    stepLength_ = h;
    return true;
  }
  // Takes the step just made: its start becomes the secant's other end.
  void commit() {
    before_.swap(saved_);
    lastStep_ = stepLength_;
    restarted_ = false;
    ++steps_;
  }
  bool fail() {
    restore();
    return false;
  }
  void restore() {
    H_ = saved_;
    f_ = savedF_;
    absorbed_ = savedAbsorbed_;
    lost_ = savedLost_;
    evaluate(H_);
  }

  // A step of a finer level; one Newton cannot solve it is split further.
  void advance(double t, double end, int p, int depth) {
    if (step(t, end, p, nullptr)) {
      commit();
      return;
    }
    if (depth > 8) throw std::runtime_error("the numerical solution does not converge");
    const double mid = 0.5 * (t + end);
    advance(t, mid, p, depth + 1);
    advance(mid, end, p, depth + 1);
  }

  // The surface's temperature, rate, gradient (the net flux over k) and
  // the gradient's rate at the state held.
  void surfaceSample(const HistoryPiece& piece, double t, Trace::Series& series) const {
    const double q = s_.c->flux * piece.fraction(t) - loss(T_[0]);
    const double rate = dTdH_[0] * f_[0];
    const double k = k_[0];
    const double dk = s_.curves.conductivity(T_[0] + 1e-3) - s_.curves.conductivity(T_[0] - 1e-3);
    const double qRate = s_.c->flux * piece.slope() - lossSlope(T_[0]) * rate;
    series.T.push_back(T_[0]);
    series.rate.push_back(rate);
    series.G.push_back(-q / k);
    series.gradientRate.push_back(-qRate / k + q * (dk / 2e-3) * rate / (k * k));
  }

  void record(double t, int p) {
    const HistoryPiece& piece = s_.pieces[p];
    Trace& tr = *trace_;
    tr.t.push_back(t);
    if (nodeTrace_) {
      nodeTrace_->H.insert(nodeTrace_->H.end(), H_.begin(), H_.end());
      nodeTrace_->f.insert(nodeTrace_->f.end(), f_.begin(), f_.end());
      surfaceSample(piece, t, nodeTrace_->surface);
    }
    for (std::size_t d = 0; d < stencils_.size(); ++d) {
      const Stencil& st = stencils_[d];
      auto& series = tr.depths[d];
      if (st.surface) {
        surfaceSample(piece, t, series);
        continue;
      }
      double T = 0, rate = 0, G = 0, gRate = 0;
      for (int a = 0; a < 4; ++a) {
        const std::size_t i = static_cast<std::size_t>(st.first + a);
        const double r = dTdH_[i] * f_[i];
        T += st.value[a] * T_[i];
        rate += st.value[a] * r;
        G += st.slope[a] * T_[i];
        gRate += st.slope[a] * r;
      }
      series.T.push_back(T);
      series.rate.push_back(rate);
      series.G.push_back(G);
      series.gradientRate.push_back(gRate);
    }
    if (trackNodes_)
      for (std::size_t i = 0; i < n_; ++i) peaks_[i].add(t, H_[i], f_[i]);
    largestRise_ = std::max(largestRise_, T_[0] - s_.c->initial);
  }

  // After the history: every asked depth within the settling rise of the
  // limit and moving towards it.
  bool settled() const {
    const double limit = limitRise();
    const double settle = s_.c->settleRise.value_or(0.01 * largestRise_);
    for (const auto& series : trace_->depths) {
      const double off = series.T.back() - s_.c->initial - limit;
      if (std::abs(off) > settle || off * series.rate.back() > 0) return false;
    }
    return true;
  }

  const Setup& s_;
  Mesh mesh_;
  std::size_t n_;
  std::vector<double> H_, T_, phi_, k_, dTdH_, f_, inverseVolume_;
  std::vector<double> stateH_;  // the enthalpy each node's state was found for
  double inversionResolution_ = 0;
  std::vector<int> hint_;
  std::vector<double> lower_, cp_, inverse_, y_;  // the last Newton matrix, eliminated
  std::vector<double> delta_, rhs_, stage1_, fn_, fg_, before_;
  std::vector<double> saved_, savedF_;
  double savedAbsorbed_ = 0, savedLost_ = 0;
  double capacity_ = 0, conductivity_ = 0;  // of a linear material
  bool trackNodes_ = false;
  bool restarted_ = true;
  double lastStep_ = 0, stepLength_ = 0;
  double kappa_ = 0;  // Newton's second update over the first squared, weighted
  bool crossed_ = false;  // a node's state changed piece in the last Newton iteration
  int stages_ = 0;
  std::vector<Stencil> stencils_;
  std::vector<std::size_t> sampled_;  // the nodes the samples and the losses read
  std::vector<double> weight_;
  std::shared_ptr<Trace> trace_;
  std::shared_ptr<NodeTrace> nodeTrace_;
  std::vector<PeakTrack> peaks_;
  std::vector<StepMark> marks_;
  double absorbed_ = 0, lost_ = 0;
  double largestRise_ = 0;
  double endSeconds_ = 0;
  int steps_ = 0;
};

// The field at one asked depth: the reported level's samples, cubic Hermite
// in time; beyond the end of the run a model tail that relaxes to the limit
// (t^-1/2 for a half-space, the slowest mode's exponential for a plate).
class NumericalPointField final : public PointField {
 public:
  NumericalPointField(std::shared_ptr<const Trace> trace, std::size_t depth, double initial,
                      std::vector<double> breakpoints, double limit, double precision,
                      double plateTime)
      : trace_(std::move(trace)), d_(depth), initial_(initial), breakpoints_(std::move(breakpoints)),
        limit_(limit), precision_(precision), plateTime_(plateTime) {}

  double rise(double t) const override { return value(t, false, false); }
  double rate(double t) const override { return value(t, true, false); }
  double gradient(double t) const override { return value(t, false, true); }
  std::vector<double> breakpoints() const override { return breakpoints_; }
  double first() const override { return 0; }
  double last() const override { return trace_->t.back(); }
  double limit() const override { return limit_; }
  double precision() const override { return precision_; }
  const Trace& trace() const { return *trace_; }
  std::size_t series() const { return d_; }
  double initial() const { return initial_; }

 private:
  double value(double t, bool rate, bool gradient) const {
    const auto& times = trace_->t;
    const auto& s = trace_->depths[d_];
    if (t < 0) return 0;
    const auto& y = gradient ? s.G : s.T;
    const auto& m = gradient ? s.gradientRate : s.rate;
    const double shift = gradient ? 0 : initial_;
    if (t >= times.back()) {
      const double tl = times.back(), yl = y.back() - shift;
      const double target = gradient ? 0 : limit_;
      double factor, factorRate;
      if (plateTime_ > 0) {
        factor = std::exp(-(t - tl) / plateTime_);
        factorRate = -factor / plateTime_;
      } else {
        const double power = gradient ? 1.5 : 0.5;
        factor = std::pow(tl / t, power);
        factorRate = -power * factor / t;
      }
      return rate ? (yl - target) * factorRate : target + (yl - target) * factor;
    }
    // The last sample at or before t (of a pair at one time, the later).
    const auto i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const Hermite h{times[i], times[i + 1], y[i], y[i + 1], m[i], m[i + 1]};
    return rate ? h.slope(t) : h.value(t) - shift;
  }

  std::shared_ptr<const Trace> trace_;
  std::size_t d_;
  double initial_;
  std::vector<double> breakpoints_;
  double limit_, precision_, plateTime_;
};

// The cycle of one depth on its samples: each interval between two samples
// is the field's cubic, so its extreme rates are those of a quadratic and
// its crossings roots of a cubic on a stretch where it is monotone.
void cycleOf(const Trace& tr, std::size_t d, const PointField& field, const std::vector<double>& levels,
             double initial, DepthResult& out) {
  const auto& s = tr.depths[d];
  const auto& t = tr.t;
  out.fastestHeating = {t.front(), s.rate.front()};
  out.fastestCooling = {t.front(), s.rate.front()};
  out.steepestGradient = {t.front(), s.G.front()};
  std::vector<LevelCrossings> crossings(levels.size());
  for (std::size_t l = 0; l < levels.size(); ++l) crossings[l].celsius = levels[l];
  auto noteRate = [&](double at, double rate) {
    if (rate > out.fastestHeating.value) out.fastestHeating = {at, rate};
    if (rate < out.fastestCooling.value) out.fastestCooling = {at, rate};
  };
  auto cross = [&](LevelCrossings& c, double at, bool up) { (up ? c.up : c.down).push_back(at); };
  for (std::size_t j = 0; j + 1 < t.size(); ++j) {
    if (!(t[j + 1] > t[j])) continue;
    const Hermite h{t[j], t[j + 1], s.T[j], s.T[j + 1], s.rate[j], s.rate[j + 1]};
    const double dt = t[j + 1] - t[j];
    const auto steepest =
        Hermite{t[j], t[j + 1], -s.G[j], -s.G[j + 1], -s.gradientRate[j], -s.gradientRate[j + 1]}.maximum();
    if (-steepest.second < out.steepestGradient.value) out.steepestGradient = {steepest.first, -steepest.second};
    noteRate(t[j], s.rate[j]);
    noteRate(t[j + 1], s.rate[j + 1]);
    // slope·dt = A s² + B s + C in s = (t - t0)/dt.
    const double A = 6 * s.T[j] + 3 * dt * s.rate[j] - 6 * s.T[j + 1] + 3 * dt * s.rate[j + 1];
    const double B = -6 * s.T[j] - 4 * dt * s.rate[j] + 6 * s.T[j + 1] - 2 * dt * s.rate[j + 1];
    const double C = dt * s.rate[j];
    if (A != 0) {
      const double vertex = -B / (2 * A);
      if (vertex > 0 && vertex < 1) noteRate(t[j] + vertex * dt, h.slope(t[j] + vertex * dt));
    }
    // The stretches where the cubic is monotone: split at its extrema.
    double cuts[4] = {0, 1, 1, 1};
    int count = 1;
    if (A != 0) {
      const double disc = B * B - 4 * A * C;
      if (disc > 0) {
        const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
        for (double r : {q / A, q != 0 ? C / q : -1.0})
          if (r > 0 && r < 1) cuts[count++] = r;
      }
    } else if (B != 0 && -C / B > 0 && -C / B < 1) {
      cuts[count++] = -C / B;
    }
    cuts[count++] = 1;
    std::sort(cuts, cuts + count);
    for (int k = 0; k + 1 < count; ++k) {
      const double a = t[j] + cuts[k] * dt, b = t[j] + cuts[k + 1] * dt;
      if (!(b > a)) continue;
      const double ya = h.value(a) - initial, yb = h.value(b) - initial;
      for (std::size_t l = 0; l < levels.size(); ++l) {
        const double level = levels[l] - initial;
        // A crossing is a move from below to at-or-above, or back.
        if ((ya < level) == (yb < level)) continue;
        double lo = a, hi = b;
        for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
          const double mid = 0.5 * (lo + hi);
          ((h.value(mid) - initial < level) == (ya < level) ? lo : hi) = mid;
        }
        cross(crossings[l], 0.5 * (lo + hi), ya < level);
      }
    }
  }
  // After the samples the field relaxes monotonically to its limit.
  const double tl = t.back(), yl = s.T.back() - initial, limit = field.limit();
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const double level = levels[l] - initial;
    if ((yl < level) == (limit < level) || limit == level) continue;
    double lo = tl, hi = 2 * tl;
    while ((field.rise(hi) < level) == (yl < level) && hi < 1e12 * tl) hi = tl + 2 * (hi - tl);
    for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
      const double mid = 0.5 * (lo + hi);
      ((field.rise(mid) < level) == (yl < level) ? lo : hi) = mid;
    }
    cross(crossings[l], 0.5 * (lo + hi), yl < level);
  }
  for (auto& c : crossings) {
    c.endsAbove = c.up.size() > c.down.size();
    for (std::size_t i = 0; i < c.down.size() && i < c.up.size(); ++i) c.secondsAbove += c.down[i] - c.up[i];
    if (c.endsAbove) c.secondsAbove += std::max(0.0, tl - c.up.back());
  }
  out.crossings = std::move(crossings);
}

// One pulse's figures on one depth's samples, rises in K: the largest value
// over [start, next start] (the last: to the run's end), refined as the
// whole cycle's peak on the intervals either side of the best sample, and
// the value at the start.
struct PulseRaw {
  double peakSeconds = 0, peakRise = 0, beforeRise = 0;
};

std::vector<PulseRaw> pulsesOf(const Trace& tr, std::size_t d, const std::vector<double>& starts, double initial) {
  std::vector<PulseRaw> out;
  if (starts.size() < 2) return out;
  const auto& s = tr.depths[d];
  const auto& t = tr.t;
  const std::size_t n = t.size();
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const double from = starts[k];
    const double to = k + 1 < starts.size() ? starts[k + 1] : kInf;
    std::size_t lo = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), from) - t.begin());
    std::size_t hi = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), to) - t.begin());
    PulseRaw p;
    // The value at the start: a sample there (a pulse starts a piece), or
    // the cubic through it.
    if (lo < n && t[lo] == from) {
      p.beforeRise = s.T[lo] - initial;
    } else if (lo > 0 && lo < n) {
      p.beforeRise = Hermite{t[lo - 1], t[lo], s.T[lo - 1], s.T[lo], s.rate[lo - 1], s.rate[lo]}.value(from) - initial;
    }
    if (lo >= hi) {
      p.peakSeconds = from, p.peakRise = p.beforeRise;
      out.push_back(p);
      continue;
    }
    std::size_t best = lo;
    for (std::size_t i = lo + 1; i < hi; ++i)
      if (s.T[i] > s.T[best]) best = i;
    std::pair<double, double> peak{t[best], s.T[best]};
    auto consider = [&](std::size_t a, std::size_t b) {
      if (!(t[b] > t[a])) return;
      const auto m = Hermite{t[a], t[b], s.T[a], s.T[b], s.rate[a], s.rate[b]}.maximum();
      if (m.second > peak.second) peak = m;
    };
    std::size_t before = best, after = best;
    while (before > lo && t[before - 1] == t[best]) --before;
    while (after + 1 < hi && t[after + 1] == t[best]) ++after;
    if (before > lo) consider(before - 1, before);
    if (after + 1 < hi) consider(after, after + 1);
    p.peakSeconds = peak.first;
    p.peakRise = peak.second - initial;
    out.push_back(p);
  }
  return out;
}

}  // namespace

struct NumericalField::Data {
  std::shared_ptr<const Trace> trace;  // the times
  std::shared_ptr<const NodeTrace> nodes;
  std::vector<double> z;
  ThermalCurves curves;
  double initial = 0;
  std::vector<double> breakpoints;
  double limit = 0, precision = 0, plateTime = 0;
  std::vector<double> starts;  // the history's pulse starts
};

double NumericalField::extent() const { return data_->z.back(); }

std::shared_ptr<const PointField> NumericalField::at(double depth) const {
  const Data& d = *data_;
  const NodeTrace& nt = *d.nodes;
  auto tr = std::make_shared<Trace>();
  tr->t = d.trace->t;
  tr->depths.resize(1);
  Trace::Series& series = tr->depths[0];
  const std::size_t samples = tr->t.size();
  const Stencil st = stencilAt(d.z, std::clamp(depth, 0.0, d.z.back()));
  if (st.surface) {
    series = nt.surface;
  } else {
    for (auto* v : {&series.T, &series.rate, &series.G, &series.gradientRate}) v->assign(samples, 0);
    for (int a = 0; a < 4; ++a) {
      const std::size_t i = static_cast<std::size_t>(st.first + a);
      // Each sample's temperature from the one before, a close guess.
      int hint = 0;
      double guess = d.initial;
      for (std::size_t k = 0; k < samples; ++k) {
        const auto state = d.curves.state(nt.H[k * nt.nodes + i], hint, guess);
        guess = state.celsius;
        const double rate = state.dTdH * nt.f[k * nt.nodes + i];
        series.T[k] += st.value[a] * state.celsius;
        series.rate[k] += st.value[a] * rate;
        series.G[k] += st.slope[a] * state.celsius;
        series.gradientRate[k] += st.slope[a] * rate;
      }
    }
  }
  return std::make_shared<NumericalPointField>(tr, 0, d.initial, d.breakpoints, d.limit, d.precision,
                                               d.plateTime);
}

namespace {
std::pair<double, double> peakOf(const Trace& tr, std::size_t d);
}  // namespace

std::vector<LevelCrossings> crossingsOf(const DepthResult& depth, const std::vector<double>& levels) {
  const auto& field = dynamic_cast<const NumericalPointField&>(*depth.field);
  DepthResult scratch;
  cycleOf(field.trace(), field.series(), field, levels, field.initial(), scratch);
  return scratch.crossings;
}

DepthResult NumericalField::depth(double z, const std::vector<double>& levels) const {
  DepthResult r;
  r.depth = z;
  r.field = at(z);
  const auto& field = static_cast<const NumericalPointField&>(*r.field);
  const auto peak = peakOf(field.trace(), 0);
  r.peakSeconds = {peak.first, 0};
  r.peakRise = {peak.second - data_->initial, 0};
  r.relativeError = data_->precision;
  cycleOf(field.trace(), 0, field, levels, data_->initial, r);
  for (const PulseRaw& p : pulsesOf(field.trace(), 0, data_->starts, data_->initial))
    r.pulses.push_back({{p.peakSeconds, 0}, {p.peakRise, 0}, {p.beforeRise, 0}, data_->precision});
  return r;
}

namespace {

// The peak (time, value) of one depth's samples.
std::pair<double, double> peakOf(const Trace& tr, std::size_t d) {
  const auto& s = tr.depths[d];
  std::size_t best = 0;
  for (std::size_t i = 1; i < s.T.size(); ++i)
    if (s.T[i] > s.T[best]) best = i;
  std::pair<double, double> peak{tr.t[best], s.T[best]};
  auto consider = [&](std::size_t a, std::size_t b) {
    if (!(tr.t[b] > tr.t[a])) return;
    const auto m = Hermite{tr.t[a], tr.t[b], s.T[a], s.T[b], s.rate[a], s.rate[b]}.maximum();
    if (m.second > peak.second) peak = m;
  };
  // The intervals on either side of the best sample, past a pair at one time.
  std::size_t before = best, after = best;
  while (before > 0 && tr.t[before - 1] == tr.t[best]) --before;
  while (after + 1 < tr.t.size() && tr.t[after + 1] == tr.t[best]) ++after;
  if (before > 0) consider(before - 1, before);
  if (after + 1 < tr.t.size()) consider(after, after + 1);
  return peak;
}

// The deepest z where the node profile p reaches `level`, by cubic
// interpolation between the last node at or above it and the next.
std::optional<double> reach(const std::vector<double>& z, const std::vector<double>& p, double level) {
  const std::size_t n = z.size();
  if (p[0] < level) return std::nullopt;
  std::size_t i = n - 1;
  while (p[i] < level) --i;
  if (i == n - 1) return z.back();
  auto at = [&](double x) {
    const Stencil st = stencilAt(z, x);
    double v = 0;
    for (int a = 0; a < 4; ++a) v += st.value[a] * p[static_cast<std::size_t>(st.first + a)];
    return v - level;
  };
  double lo = z[i], hi = z[i + 1];
  // The cubic equals the nodes' values at both ends: a root lies between.
  for (int k = 0; k < 100 && hi - lo > 1e-15 * hi; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (at(mid) >= 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

struct LevelFigures {
  std::vector<std::pair<double, double>> peaks;  // per depth: time, rise
  std::vector<std::vector<PulseRaw>> pulses;     // per depth, of a train
  std::vector<std::optional<double>> thresholds;
  std::optional<double> melted, mushy;
};

LevelFigures figuresOf(const Setup& s, const LevelRun& run) {
  const NumericalCase& c = *s.c;
  LevelFigures f;
  const Trace& tr = *run.trace();
  for (std::size_t d = 0; d < c.depths.size(); ++d) {
    auto p = peakOf(tr, d);
    f.peaks.push_back({p.first, p.second - c.initial});
    f.pulses.push_back(pulsesOf(tr, d, c.history.pulseStarts(), c.initial));
  }
  // The peak temperature of each node is that of its peak enthalpy (T(H)
  // rises with H). Its profile is smooth where the peak enthalpy's is not:
  // the flux k·dT/dz is continuous across a solidus or a table point, so
  // T is C¹ in depth there while H has a kink, and the crossings are sought
  // in the temperatures.
  const auto peakH = run.peakEnthalpy();
  std::vector<double> peakT(peakH.size());
  for (std::size_t i = 0; i < peakH.size(); ++i) peakT[i] = s.curves.temperature(peakH[i]);
  const auto& z = run.mesh().z;
  for (double t : c.thresholds) f.thresholds.push_back(reach(z, peakT, t));
  if (c.material.melting && c.material.melting->joulesPerKg > 0) {
    const LatentHeat& m = *c.material.melting;
    if (m.liquidus > m.solidus) {
      f.melted = reach(z, peakT, m.liquidus);
      f.mushy = reach(z, peakT, m.solidus);
    } else {
      // Melting at one temperature: the peak temperatures stand at the
      // melting point over the nodes that melted only in part, so the
      // front is the liquid's volume instead, each node's largest liquid
      // fraction times its cell. The melt runs from the surface down and
      // the deepest front comes before any of it freezes again, so the sum
      // is the front at its deepest.
      const double below = s.curves.enthalpy(m.solidus), above = s.curves.enthalpyAbove(m.liquidus);
      const auto& volume = run.mesh().volume;
      double liquid = 0;
      for (std::size_t i = 0; i < peakH.size(); ++i)
        liquid += volume[i] * std::clamp((peakH[i] - below) / (above - below), 0.0, 1.0);
      if (liquid > 0) f.melted = f.mushy = liquid;
    }
  }
  return f;
}

std::vector<HistoryPiece> piecesOf(const PowerHistory& history) {
  std::vector<HistoryPiece> pieces;
  double before = 0;
  for (const Segment& s : history.segments()) {
    pieces.push_back({s.start, s.end, s.from, s.to, s.from != before});
    before = s.to;
  }
  pieces.push_back({history.duration(), kInf, 0, 0, before != 0});
  return pieces;
}

}  // namespace

NumericalSolution solveNumerically(const NumericalCase& c, const SolverOptions& options) {
  if (auto fault = checkMaterial(c.material)) throw std::invalid_argument(fault->key + ": " + fault->text);
  if (!(c.flux > 0) || !std::isfinite(c.flux)) throw std::invalid_argument("the flux must be positive");
  if (c.depths.empty()) throw std::invalid_argument("no depth asked for");
  if (!(c.tolerance > 0)) throw std::invalid_argument("the tolerance must be positive");
  if (c.thickness && !(*c.thickness > 0)) throw std::invalid_argument("the plate's thickness must be positive");
  for (double z : c.depths)
    if (!(z >= 0) || (c.thickness && z > *c.thickness))
      throw std::invalid_argument("a depth lies outside the body");

  Setup s(c);
  s.pieces = piecesOf(c.history);
  s.plate = c.thickness;
  s.linear = s.curves.linear() && c.material.losses.emissivity == 0;
  // Where latent or transformation heat starts: a run whose surface gets
  // there has a kink in T(H) inside the body and converges at first order.
  double kinkFrom = kInf;
  if (c.material.melting && c.material.melting->joulesPerKg > 0) kinkFrom = c.material.melting->solidus;
  for (const auto& t : c.material.transformations)
    if (t.joulesPerKg > 0) kinkFrom = std::min(kinkFrom, t.from);
  const bool pureMelting = c.material.melting && c.material.melting->joulesPerKg > 0 &&
                           c.material.melting->liquidus == c.material.melting->solidus;
  s.initialEnthalpy = s.curves.enthalpy(c.initial);
  s.referenceCapacity = s.curves.capacity(c.initial);

  // Length and time scales from the material at its start and the history.
  const double a0 = s.curves.conductivity(c.initial) / s.referenceCapacity;
  const double aLow = std::min(a0, s.curves.lowestDiffusivity());
  const double aHigh = std::max(a0, s.curves.highestDiffusivity());
  double shortest = c.history.duration();
  for (const auto& p : s.pieces)
    if (std::isfinite(p.end) && (p.from > 0 || p.to > 0)) shortest = std::min(shortest, p.end - p.start);
  s.heatedLength = std::sqrt(aLow * shortest);
  const double peakFlux = c.flux * c.history.peakFraction();
  s.riseScale = 2 * peakFlux * std::sqrt(a0 * c.history.duration() / std::numbers::pi) /
                s.curves.conductivity(c.initial);

  // How long the run may last and how deep its mesh reaches.
  const double energy = c.flux * c.history.energy();
  const double settle = c.settleRise.value_or(0.01 * s.riseScale);
  const double halfSpaceSettling =
      std::pow(energy / (s.referenceCapacity * settle), 2) / (std::numbers::pi * a0);
  double deepest = 0;
  for (double z : c.depths) deepest = std::max(deepest, z);
  if (c.endSeconds) {
    s.capSeconds = *c.endSeconds;
  } else if (c.thickness) {
    const double L = *c.thickness;
    const double modeTime = L * L / (std::numbers::pi * std::numbers::pi * aLow);
    s.capSeconds = c.history.duration() +
                   4 * std::min(halfSpaceSettling, modeTime * (std::log(std::max(s.riseScale / settle, 1.0)) + 3));
  } else {
    s.capSeconds = c.history.duration() + 4 * halfSpaceSettling;
  }
  s.capSeconds = std::max(s.capSeconds, c.history.duration());
  s.pieces.back().end = s.capSeconds;
  // The mesh follows the spreading heat in proportion until the surface's
  // rise has fallen to about 5 % of its peak (a half-space's
  // E/(C·sqrt(π·a·t)) law), and stretches fast beyond.
  const double fivePercent = std::pow(energy / (s.referenceCapacity * 0.05 * s.riseScale), 2) / (std::numbers::pi * a0);
  s.map.D = std::max({1.5 * deepest, 6 * s.heatedLength, 4 * std::sqrt(aHigh * fivePercent)});
  s.extent = c.thickness ? *c.thickness : deepest + 10 * std::sqrt(aHigh * s.capSeconds);
  s.map.extent = s.extent;
  s.map.m = 2;
  s.map.delta = 0.3 * s.heatedLength;
  s.floorFraction = 1e-2;

  // The tolerance the steps are chosen for: the case's, or the relaxed one
  // past the surface limit where the surface is expected to pass it.
  const bool expectPast = c.pastSurface && c.pastSurface->expected && c.pastSurface->tolerance > c.tolerance;
  const double aimed = expectPast ? c.pastSurface->tolerance : c.tolerance;

  // Level 0's mesh and step control at a resolution r, balanced so that
  // level 1 meets 1e-4 at r = 1 on the peaks of constant-property cases and
  // on the threshold depths of steel's tables (whose capacity peak at the
  // Curie point asks for the finer cells), with the time and space errors
  // of about equal size: cells of 2 % of the diffusion length at the
  // surface over r; a local error per step of 4x the tolerance over r³
  // (TR-BDF2's local error goes as h³, so the steps shrink as 1/r and both
  // errors as 1/r²), counted against each node's rise but at least 1 % of
  // the largest.
  auto configure = [&](double resolution) {
    s.map.c = 0.07 / resolution;
    s.map.scale = 1;
    s.controlTolerance = 4 * aimed / (resolution * resolution * resolution);
    const double hs = s.map.c * s.map.delta;
    s.startStep = 0.05 * hs * hs / aHigh;
    const double cells = s.map.cellsTo(s.extent);
    s.map.cells0 = std::max(8, static_cast<int>(std::ceil(cells)));
    s.map.scale = cells / s.map.cells0;
  };

  // One pass: the adaptive level, then halvings of its cells and steps, each
  // level's figures against the one before, until the estimate holds (or the
  // number of levels asked is reached). Only the first run (whose steps the
  // others split) and the last two levels' figures are kept.
  NumericalSolution out;
  std::shared_ptr<LevelRun> finest;
  std::shared_ptr<const Trace> checkTrace;  // the asked depths' samples of the level before the reported one
  // The level before the reported one and its figures: the check solution
  // (NumericalSolution::check) that figures derived afterwards compare with.
  std::shared_ptr<LevelRun> checkRun;
  LevelFigures checkFigures;
  // A pass that misses the tolerance by a little is not refined by halving
  // (four times the work per level) but solved again at the resolution its
  // estimate predicts, with a margin: the error goes as 1/r^p. Beyond four
  // times the resolution, or at first order (latent heat: the prediction is
  // poor and the work grows as the square of the gain), it refines by
  // levels. 0: no restart.
  auto restartGain = [&] {
    if (out.converged || out.order < 2) return 0.0;
    const double gain = std::sqrt(out.estimatedError / (0.6 * out.tolerance));
    return gain <= 4 ? std::max(gain, 1.2) : 0.0;
  };
  auto pass = [&](double resolution, int lastLevel, bool mayRestart) {
    configure(resolution);
    const bool alone = options.levels == 1;
    // Every level keeps its nodes' samples: the reported one for the field
    // at any depth, the one before for the check solution's.
    auto first = std::make_shared<LevelRun>(s, options.firstLevel, true);
    first->runAdaptive();
    finest.reset();
    LevelFigures coarse = figuresOf(s, *first), fine;
    checkTrace = first->trace();
    checkRun = first;
    if (alone) {
      // The adaptive level by itself: its figures without an estimate.
      out.depths.clear();
      for (std::size_t d = 0; d < c.depths.size(); ++d) {
        DepthResult r;
        r.depth = c.depths[d];
        r.peakSeconds = {coarse.peaks[d].first, 0};
        r.peakRise = {coarse.peaks[d].second, 0};
        for (const PulseRaw& p : coarse.pulses[d])
          r.pulses.push_back({{p.peakSeconds, 0}, {p.peakRise, 0}, {p.beforeRise, 0}, 0});
        out.depths.push_back(std::move(r));
      }
      auto thresholdOf = [](double celsius, const std::optional<double>& z) {
        ThresholdDepth t;
        t.celsius = celsius;
        if (z) t.depth = Estimated{*z, 0};
        return t;
      };
      out.thresholds.clear();
      for (std::size_t i = 0; i < c.thresholds.size(); ++i)
        out.thresholds.push_back(thresholdOf(c.thresholds[i], coarse.thresholds[i]));
      if (c.material.melting && c.material.melting->joulesPerKg > 0) {
        out.melted = thresholdOf(c.material.melting->liquidus, coarse.melted);
        out.mushy = thresholdOf(c.material.melting->solidus, coarse.mushy);
      }
      out.estimated = false;
      out.tolerance = c.tolerance;
      out.converged = false;
      out.level = options.firstLevel;
      finest = std::move(first);
      checkRun.reset();
      return;
    }
    const int wantedLevels = std::max(options.levels, 2);
    for (int level = options.firstLevel + 1;; ++level) {
      auto run = std::make_shared<LevelRun>(s, level, true);
      run->runReplay(first->marks(), 1 << (level - options.firstLevel));
      if (finest) {
        coarse = std::move(fine);
        checkTrace = finest->trace();
        checkRun = finest;
      }
      fine = figuresOf(s, *run);
      finest = std::move(run);
      const double p = finest->largestRise() + c.initial >= kinkFrom ? 1 : 2;
      const double divisor = std::pow(2.0, p) - 1;
      out.order = p;

      double largest = 0;
      for (const auto& pk : fine.peaks) largest = std::max(largest, pk.second);
      double worst = 0;
      out.depths.clear();
      for (std::size_t d = 0; d < c.depths.size(); ++d) {
        DepthResult r;
        r.depth = c.depths[d];
        r.peakSeconds = {fine.peaks[d].first, std::abs(fine.peaks[d].first - coarse.peaks[d].first) / divisor};
        r.peakRise = {fine.peaks[d].second, std::abs(fine.peaks[d].second - coarse.peaks[d].second) / divisor};
        r.relativeError = r.peakRise.error / std::max(std::abs(r.peakRise.value), 0.01 * largest);
        worst = std::max(worst, r.relativeError);
        // A train's peak of each pulse is a peak as well, held to the
        // tolerance; the rise before each pulse is stated beside it.
        for (std::size_t k = 0; k < fine.pulses[d].size(); ++k) {
          const PulseRaw &f = fine.pulses[d][k], &co = coarse.pulses[d][k];
          PulseResult pr{{f.peakSeconds, std::abs(f.peakSeconds - co.peakSeconds) / divisor},
                         {f.peakRise, std::abs(f.peakRise - co.peakRise) / divisor},
                         {f.beforeRise, std::abs(f.beforeRise - co.beforeRise) / divisor},
                         0};
          pr.relativeError = pr.peakRise.error / std::max(std::abs(f.peakRise), 0.01 * largest);
          worst = std::max(worst, pr.relativeError);
          r.pulses.push_back(pr);
        }
        out.depths.push_back(std::move(r));
      }
      auto thresholdOf = [&](double celsius, const std::optional<double>& f, const std::optional<double>& co) {
        ThresholdDepth t;
        t.celsius = celsius;
        if (f) {
          // Reached on one level and not on the other: the error is the whole depth.
          const double other = co.value_or(0);
          t.depth = Estimated{*f, std::abs(*f - other) / (co ? divisor : 1)};
          t.relativeError = t.depth->error / std::max(*f, s.heatedLength);
        } else if (co) {
          t.relativeError = *co / std::max(*co, s.heatedLength);
        }
        worst = std::max(worst, t.relativeError);
        return t;
      };
      out.thresholds.clear();
      for (std::size_t i = 0; i < c.thresholds.size(); ++i)
        out.thresholds.push_back(thresholdOf(c.thresholds[i], fine.thresholds[i], coarse.thresholds[i]));
      if (c.material.melting && c.material.melting->joulesPerKg > 0) {
        out.melted = thresholdOf(c.material.melting->liquidus, fine.melted, coarse.melted);
        out.mushy = thresholdOf(c.material.melting->solidus, fine.mushy, coarse.mushy);
      }
      out.estimatedError = worst;
      out.tolerance = c.tolerance;
      if (c.pastSurface && finest->largestRise() + c.initial > c.pastSurface->celsius)
        out.tolerance = std::max(c.tolerance, c.pastSurface->tolerance);
      out.converged = worst <= out.tolerance;
      out.level = level;
      checkFigures = coarse;
      const int done = level - options.firstLevel + 1;
      const bool past = out.tolerance > c.tolerance;
      // A pure metal's isothermal front crosses the mesh a cell at a time,
      // so its levels converge at first order and erratically, about half
      // as far from the tolerance per level as a melting range's: the
      // levels it may take beyond the others'.
      const bool isothermal = pureMelting && finest->largestRise() + c.initial >= kinkFrom && !c.pastSurface;
      const int last = lastLevel + (past ? c.pastSurface->extraLevels : 0) + (isothermal ? kPureMetalLevels : 0);
      if (options.levels > 0 ? done >= wantedLevels : (out.converged || level >= last)) break;
      if (mayRestart && restartGain() > 0) break;
    }
  };

  const double base = options.resolution;
  if (expectPast) {
    pass(base, options.lastLevel, true);
    if (finest->largestRise() + c.initial <= c.pastSurface->celsius) {
      NumericalCase again = c;
      again.pastSurface->expected = false;
      return solveNumerically(again, options);
    }
    if (!out.converged && restartGain() > 0) pass(base * restartGain(), options.lastLevel, false);
  } else if (options.levels > 0) {
    pass(base, options.lastLevel, false);
  } else {
    pass(base, options.lastLevel, true);
    if (!out.converged && restartGain() > 0) pass(base * restartGain(), options.lastLevel, false);
  }

  out.nodes = static_cast<int>(finest->mesh().z.size());
  out.steps = finest->steps();
  out.extent = s.extent;
  out.endSeconds = finest->endSeconds();
  out.limit = finest->limitRise();
  out.energy = {finest->absorbed(), finest->stored(), finest->lost()};

  std::vector<double> breakpoints = c.history.times();
  double plateTime = 0;
  if (c.thickness) {
    const double tEnd = c.initial + out.limit;
    const double a = s.curves.conductivity(tEnd) / s.curves.capacity(tEnd);
    plateTime = *c.thickness * *c.thickness / (std::numbers::pi * std::numbers::pi * a);
  }
  std::shared_ptr<const Trace> trace = finest->trace();
  const std::vector<double>& starts = c.history.pulseStarts();
  {
    auto data = std::make_shared<NumericalField::Data>(NumericalField::Data{
        trace, finest->nodeTrace(), finest->mesh().z, s.curves, c.initial, breakpoints, out.limit,
        std::max(out.estimatedError, 1e-15), plateTime, starts});
    out.field = std::make_shared<NumericalField>(std::move(data));
  }
  const double divisor = std::pow(2.0, out.order) - 1;
  // The level before as a solution of its own, its fields read with the
  // reported level's limit so that a plate's tails compare alike.
  std::shared_ptr<NumericalSolution> check;
  if (out.estimated && checkTrace && checkRun) {
    check = std::make_shared<NumericalSolution>();
    check->estimated = false;
    check->order = out.order;
    check->level = out.level - 1;
    check->nodes = static_cast<int>(checkRun->mesh().z.size());
    check->steps = checkRun->steps();
    check->extent = s.extent;
    check->endSeconds = checkRun->endSeconds();
    check->limit = out.limit;
    check->tolerance = out.tolerance;
    check->energy = {checkRun->absorbed(), checkRun->stored(), checkRun->lost()};
    auto data = std::make_shared<NumericalField::Data>(NumericalField::Data{
        checkTrace, checkRun->nodeTrace(), checkRun->mesh().z, s.curves, c.initial, breakpoints, out.limit,
        std::max(out.estimatedError, 1e-15), plateTime, starts});
    check->field = std::make_shared<NumericalField>(std::move(data));
    auto thresholdOf = [](double celsius, const std::optional<double>& z) {
      ThresholdDepth t;
      t.celsius = celsius;
      if (z) t.depth = Estimated{*z, 0};
      return t;
    };
    for (std::size_t i = 0; i < c.thresholds.size(); ++i)
      check->thresholds.push_back(thresholdOf(c.thresholds[i], checkFigures.thresholds[i]));
    if (c.material.melting && c.material.melting->joulesPerKg > 0) {
      check->melted = thresholdOf(c.material.melting->liquidus, checkFigures.melted);
      check->mushy = thresholdOf(c.material.melting->solidus, checkFigures.mushy);
    }
  }
  const double gradientScale = 0.01 * c.flux * c.history.peakFraction() / s.curves.conductivity(c.initial);
  for (std::size_t d = 0; d < c.depths.size(); ++d) {
    DepthResult& r = out.depths[d];
    r.field = std::make_shared<NumericalPointField>(trace, d, c.initial, breakpoints, out.limit,
                                                    std::max(r.relativeError, 1e-15), plateTime);
    cycleOf(*trace, d, *r.field, c.levels, c.initial, r);
    if (!check) continue;
    // The same figures of the level before: their differences over 2^p - 1,
    // as the peaks' estimates.
    DepthResult& before = check->depths.emplace_back();
    before.depth = c.depths[d];
    before.peakSeconds = {checkFigures.peaks[d].first, 0};
    before.peakRise = {checkFigures.peaks[d].second, 0};
    before.relativeError = r.relativeError;
    for (const PulseRaw& p : checkFigures.pulses[d])
      before.pulses.push_back({{p.peakSeconds, 0}, {p.peakRise, 0}, {p.beforeRise, 0}, r.relativeError});
    before.field = std::make_shared<NumericalPointField>(checkTrace, d, c.initial, breakpoints, out.limit, 1e-15,
                                                         plateTime);
    cycleOf(*checkTrace, d, *before.field, c.levels, c.initial, before);
    const DepthResult& checked = before;
    // A rate's error relative to itself, but at least to 1 % of the depth's
    // largest rate (as a peak's to 1 % of the largest rise): a plate's point
    // whose cooling has nearly vanished has a genuine but tiny fastest
    // cooling, whose own scale would turn a negligible difference into a
    // large relative one.
    const double rateScale = 0.01 * std::max(std::abs(r.fastestHeating.value), std::abs(r.fastestCooling.value));
    const auto relative = [&](const Extreme& a, const Extreme& b) {
      return a.value != 0 ? std::abs(a.value - b.value) / divisor / std::max(std::abs(a.value), rateScale) : 0.0;
    };
    // A gradient's at least to 1 % of the surface's under the peak flux, q/k:
    // a plate's back face has none, and its steepest is a near-zero value.
    const auto relativeGradient = [&](const Extreme& a, const Extreme& b) {
      return a.value != 0 ? std::abs(a.value - b.value) / divisor / std::max(std::abs(a.value), gradientScale) : 0.0;
    };
    r.rateError = std::max({relative(r.fastestHeating, checked.fastestHeating),
                            out.limit > 0 && heatsOnly(r) ? 0.0 : relative(r.fastestCooling, checked.fastestCooling),
                            relativeGradient(r.steepestGradient, checked.steepestGradient)});
    for (std::size_t l = 0; l < r.crossings.size(); ++l) {
      LevelCrossings& a = r.crossings[l];
      const LevelCrossings& b = checked.crossings[l];
      if (a.up.size() != b.up.size() || a.down.size() != b.down.size()) continue;
      for (std::size_t k = 0; k < a.up.size(); ++k) {
        a.upError.push_back(std::abs(a.up[k] - b.up[k]) / divisor);
        r.crossingError = std::max(r.crossingError, a.upError.back());
      }
      for (std::size_t k = 0; k < a.down.size(); ++k) {
        a.downError.push_back(std::abs(a.down[k] - b.down[k]) / divisor);
        r.crossingError = std::max(r.crossingError, a.downError.back());
      }
      a.secondsAboveError = std::abs(a.secondsAbove - b.secondsAbove) / divisor;
    }
    if (c.depths[d] > 1e-7) out.rateError = std::max(out.rateError, r.rateError);
    out.crossingError = std::max(out.crossingError, r.crossingError);
  }
  out.check = std::move(check);
  return out;
}

}  // namespace ph::physics
