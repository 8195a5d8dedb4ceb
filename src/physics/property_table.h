// A material whose properties depend on temperature: conductivity, heat
// capacity and density each a constant or a table of (°C, value) points,
// latent heat of melting over the solidus..liquidus range, solid-state
// transformation heats, and the heated surface's losses to the ambient.
//
// ThermalCurves turns such a material into what a solver on a fixed mesh
// needs: the enthalpy per unit volume H(T) = ∫ρ(T)c(T)dT plus the latent
// parts, its inverse, and the Kirchhoff potential Φ(T) = ∫k(T)dT, all exact
// for piecewise-linear tables (H is a cubic and Φ a quadratic between the
// table points, so the inverse is a cubic's root, found to round-off).
//
// A density table acts only through ρ(T)·c(T): the mesh does not move, so
// no mass is displaced as the body expands. A transformation heat is taken
// up over its range on heating and given back over the same range on
// cooling (no hysteresis).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ph::physics {

struct TablePoint {
  double celsius = 0;
  double value = 0;
};

// Why a table of points cannot be used. `point` is 1-based (0: the table as
// a whole), so the input layer can name it as the user counts.
struct TableFault {
  enum class Kind {
    Empty,          // no points
    NotFinite,      // a temperature or a value is not a finite number
    BelowAbsoluteZero,
    NotIncreasing,  // a temperature is not above the one before it
    NotPositive,    // a value is zero or negative
  };
  Kind kind = Kind::Empty;
  std::size_t point = 0;
  // A short phrase the input layer can quote: "point 3's temperature is not
  // above point 2's".
  std::string text() const;
};

// A property as a function of temperature: linear between the points,
// constant beyond the first and the last. One point is a constant.
class PropertyTable {
 public:
  PropertyTable() : points_{{0, 1}} {}
  static PropertyTable constant(double value);
  static std::optional<TableFault> check(const std::vector<TablePoint>& points);
  // Throws std::invalid_argument with the fault's text for a bad table.
  static PropertyTable fromPoints(std::vector<TablePoint> points);

  double at(double celsius) const;
  bool isConstant() const { return points_.size() == 1; }
  const std::vector<TablePoint>& points() const { return points_; }

 private:
  explicit PropertyTable(std::vector<TablePoint> points) : points_(std::move(points)) {}
  std::vector<TablePoint> points_;
};

// Latent heat taken up evenly in temperature between the solidus and the
// liquidus (solidus == liquidus: at one temperature, as for a pure metal).
struct LatentHeat {
  double solidus = 0;     // °C
  double liquidus = 0;    // °C
  double joulesPerKg = 0;  // J/kg
};

// A solid-state transformation heat over from..to (from == to allowed),
// taken up on heating and given back at the same temperatures on cooling.
struct TransformationHeat {
  double from = 0;         // °C
  double to = 0;           // °C
  double joulesPerKg = 0;  // J/kg
};

// Losses of the heated surface to the ambient: convection h·(T - Ta) and
// radiation ε·σ·(T⁴ - Ta⁴) in kelvin.
struct SurfaceLosses {
  double convection = 0;  // W/(m²·K)
  double emissivity = 0;  // 0..1
  bool any() const { return convection > 0 || emissivity > 0; }
};

struct ThermalMaterial {
  PropertyTable conductivity = PropertyTable::constant(16.7);  // W/(m·K)
  PropertyTable heatCapacity = PropertyTable::constant(500);   // J/(kg·K)
  PropertyTable density = PropertyTable::constant(7800);       // kg/m³
  std::optional<LatentHeat> melting;
  std::vector<TransformationHeat> transformations;
  SurfaceLosses losses;

  static ThermalMaterial constant(double conductivity, double heatCapacity, double density);
  // No table, no latent or transformation heat: the exact field applies
  // (losses aside).
  bool constantProperties() const;
};

// What is wrong with a material, as the input layer names it: `key` is the
// case file's key ("conductivity", "solidus", "transformations", ...) and
// `text` a short phrase ("point 2's value is not positive").
struct MaterialFault {
  std::string key;
  std::string text;
};
std::optional<MaterialFault> checkMaterial(const ThermalMaterial& m);

// The material's functions of temperature on one merged grid of every table
// point, solidus, liquidus and transformation limit.
class ThermalCurves {
 public:
  // The material must pass checkMaterial (throws std::invalid_argument
  // otherwise).
  explicit ThermalCurves(const ThermalMaterial& m);

  double conductivity(double celsius) const;  // W/(m·K)
  // dH/dT away from an isothermal jump, J/(m³·K): ρ·(c + the latent heat
  // per kelvin of the ranges that hold T).
  double capacity(double celsius) const;
  // H(T), J/m³ relative to 0 °C. At an isothermal latent or transformation
  // heat, `enthalpy` is the value just below (the heat not yet taken up) and
  // `enthalpyAbove` the value just above.
  double enthalpy(double celsius) const;
  double enthalpyAbove(double celsius) const;
  // Φ(T) = ∫₀ᵀ k dT, W/m.
  double kirchhoff(double celsius) const;
  // The inverse of H: the temperature of an enthalpy (at an isothermal jump,
  // every enthalpy of the jump gives its temperature).
  double temperature(double enthalpy) const;

  // Everything a solver needs of one node from its enthalpy. `hint` is the
  // node's last interval, to start the search from, and `guess` a
  // temperature to start the inversion from (any values are safe);
  // `resolution` (K) how exactly the temperature is wanted (0: to
  // round-off).
  struct NodeState {
    double celsius;
    double kirchhoff;     // Φ(T), W/m
    double conductivity;  // k(T)
    double dTdH;          // 1/capacity, 0 inside an isothermal jump
  };
  NodeState state(double enthalpy, int& hint, double guess, double resolution = 0) const;
  NodeState state(double enthalpy, int& hint) const { return state(enthalpy, hint, kNoGuess); }

  // The position of an enthalpy on the curve (a piece between grid points
  // or an isothermal jump), found from `hint`; the values `state` keeps in
  // its hint.
  bool holds(double enthalpy, int position) const {
    return static_cast<unsigned>(position) < static_cast<unsigned>(edges_.size() - 1) &&
           enthalpy > edges_[position] && enthalpy <= edges_[position + 1];
  }
  int locate(double enthalpy, int hint) const;
  // True when T(H) has no kink between two positions: the capacity is
  // continuous across every grid point between them (table points are
  // such; the ends of a latent range and isothermal jumps are not).
  bool smoothBetween(int a, int b) const { return roughBelow_[a] == roughBelow_[b]; }

  // True when H and Φ are linear in T everywhere (constant ρ, c, k and no
  // latent heat).
  bool linear() const { return linear_; }
  // The range of diffusivity k/(ρc) over the grid (latent heat left out), m²/s.
  double lowestDiffusivity() const { return lowDiffusivity_; }
  double highestDiffusivity() const { return highDiffusivity_; }

 private:
  // Interval j lies between grid_[j-1] and grid_[j] (interval 0 below
  // grid_[0], interval grid_.size() above the last); x = T - its lower
  // end (the first grid point for interval 0).
  struct Piece {
    double t0 = 0;           // °C, where x = 0
    double h0 = 0;           // H at x = 0 (above any jump there)
    double phi0 = 0;         // Φ at x = 0
    double c0 = 0, c1 = 0, c2 = 0;  // capacity = c0 + c1·x + c2·x²
    double k0 = 0, k1 = 0;   // conductivity = k0 + k1·x
    double width = 0;        // x of the upper end (infinite for the last)
    double hEnd = 0;         // H at the upper end, below any jump there
    double roundOff = 0;     // K, the last bits of a temperature in the piece
  };
  int pieceOf(double celsius) const;
  double pieceEnthalpy(const Piece& p, double x) const {
    return p.h0 + x * (p.c0 + x * (p.c1 / 2 + x * p.c2 / 3));
  }
  // x in the piece and 1/(dH/dT) there.
  std::pair<double, double> solveInPiece(const Piece& p, double enthalpy, double guess, double resolution) const;
  static constexpr double kNoGuess = 1e300;

  std::vector<double> grid_;            // °C, ascending
  std::vector<double> jumpBelow_;       // H just below each grid point
  std::vector<double> jumpAbove_;       // H just above each grid point
  std::vector<Piece> pieces_;           // grid_.size() + 1
  std::vector<double> bounds_;          // the upper H of each piece and jump, in order
  std::vector<double> edges_;           // -inf, bounds_, +inf: position p holds (edges_[p], edges_[p + 1]]
  std::vector<int> roughBelow_;         // per position, the kinks of T(H) below it
  double lowDiffusivity_ = 0, highDiffusivity_ = 0;
  bool linear_ = false;
};

// What a solver calls for every node at every iteration, inline so that it
// compiles into the solver's loops.

inline std::pair<double, double> ThermalCurves::solveInPiece(const Piece& p, double enthalpy, double guess,
                                                       double resolution) const {
  const double target = enthalpy - p.h0;
  if (p.c1 == 0 && p.c2 == 0) return {target / p.c0, 1 / p.c0};
  if (p.c2 == 0) {
    // H is quadratic in T (a constant density): its root in closed form,
    // without cancellation, and the capacity there is the discriminant's
    // root.
    const double root = std::sqrt(std::max(p.c0 * p.c0 + 2 * p.c1 * target, 0.0));
    const double x = std::clamp(2 * target / (p.c0 + root), 0.0, p.width);
    return {x, 1 / (p.c0 + p.c1 * x)};
  }
  // Inner pieces only (the outer ones are linear): the cubic rises from 0 at
  // x = 0 to hEnd - h0 at the width with a positive slope throughout, so
  // Newton from a guess inside (or the chord) converges in a few steps.
  double x = guess - p.t0;
  if (!(x >= 0 && x <= p.width)) {
    const double span = p.hEnd - p.h0;
    x = span > 0 ? p.width * std::clamp(target / span, 0.0, 1.0) : 0;
  }
  // Newton's next error is about |H''/(2H')|·step²: once that is below the
  // resolution, the step just taken is the last one needed.
  const double wanted = std::max(resolution, p.roundOff);
  double inverse = 0;
  for (int i = 0; i < 30; ++i) {
    const double g = x * (p.c0 + x * (p.c1 / 2 + x * p.c2 / 3)) - target;
    const double slope = p.c0 + x * (p.c1 + x * p.c2);
    inverse = 1 / slope;
    const double step = g * inverse;
    x = std::clamp(x - step, 0.0, p.width);
    if (std::abs(p.c1 + 2 * p.c2 * x) * step * step <= 2 * slope * wanted) break;
  }
  // The slope before the last step is close enough for a solver's
  // iterations; exactly asked, at the point itself.
  if (resolution == 0) inverse = 1 / (p.c0 + x * (p.c1 + x * p.c2));
  return {x, inverse};
}

inline int ThermalCurves::locate(double enthalpy, int hint) const {
  if (holds(enthalpy, hint)) return hint;
  if (holds(enthalpy, hint + 1)) return hint + 1;
  if (holds(enthalpy, hint - 1)) return hint - 1;
  return static_cast<int>(std::lower_bound(bounds_.begin(), bounds_.end(), enthalpy) - bounds_.begin());
}

inline ThermalCurves::NodeState ThermalCurves::state(double enthalpy, int& hint, double guess, double resolution) const {
  // Positions: piece 0, jump at grid 0, piece 1, ..., piece n. bounds_[p] is
  // the upper end of position p (the last piece has none); a position holds
  // H when bounds_[p-1] < H <= bounds_[p].
  const int pos = locate(enthalpy, hint);
  hint = pos;
  if (pos % 2 == 1) {  // inside an isothermal jump
    const double t = grid_[pos / 2];
    return {t, kirchhoff(t), conductivity(t), 0.0};
  }
  const Piece& p = pieces_[pos / 2];
  const auto [x, inverse] = solveInPiece(p, enthalpy, guess, resolution);
  const double k = p.k0 + p.k1 * x;
  return {p.t0 + x, p.phi0 + x * (p.k0 + x * p.k1 / 2), k, inverse};
}

}  // namespace ph::physics
