/*
 * Validates property tables and materials, then turns a material into piecewise polynomials of
 * temperature. PropertyTable::check finds the first fault in a list of points; checkMaterial runs
 * it on the three tables and adds the rules for latent heat, transformations and losses, and the
 * ThermalCurves constructor throws on any fault that returns. The constructor then merges the
 * temperatures into grid_, fits one Piece per interval, accumulates H and Φ upwards, and derives
 * the search arrays that the header's inline locate and state read. The queries by temperature
 * pick a piece and evaluate its polynomial; temperature goes the other way, through state.
 */
#include "physics/property_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ph::physics {

namespace {

constexpr double kAbsoluteZero = -273.15;  // °C

// Prints the number as given: check has already added 1 to its index.
std::string pointName(std::size_t i) { return "point " + std::to_string(i); }

}  // namespace

std::string TableFault::text() const {
  switch (kind) {
    case Kind::Empty:
      return "a table needs at least one point";
    case Kind::NotFinite:
      return pointName(point) + " is not a pair of finite numbers";
    case Kind::BelowAbsoluteZero:
      return pointName(point) + "'s temperature is below absolute zero";
    case Kind::NotIncreasing:
      // check reports this kind only from the second point on, so point - 1 names a real point.
      return pointName(point) + "'s temperature is not above " + pointName(point - 1) + "'s";
    case Kind::NotPositive:
      return pointName(point) + "'s value is not positive";
  }
  return "the table cannot be used";
}

// The 0 °C is arbitrary: with a single point, at returns the value on either side of it. The value
// is not checked here; checkMaterial does that later.
PropertyTable PropertyTable::constant(double value) { return PropertyTable({{0, value}}); }

std::optional<TableFault> PropertyTable::check(const std::vector<TablePoint>& points) {
  using K = TableFault::Kind;
  if (points.empty()) return TableFault{K::Empty, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    // Has to come before the comparisons: an infinite temperature would pass as increasing.
    if (!std::isfinite(p.celsius) || !std::isfinite(p.value)) return TableFault{K::NotFinite, i + 1};
    if (p.celsius <= kAbsoluteZero) return TableFault{K::BelowAbsoluteZero, i + 1};
    // Equal temperatures are refused too, which keeps the divisor in at from being zero.
    if (i > 0 && !(p.celsius > points[i - 1].celsius)) return TableFault{K::NotIncreasing, i + 1};
    // Positive points keep every interpolated value positive, so later divisions by ρ·c have a
    // nonzero divisor.
    if (!(p.value > 0)) return TableFault{K::NotPositive, i + 1};
  }
  return std::nullopt;
}

PropertyTable PropertyTable::fromPoints(std::vector<TablePoint> points) {
  if (auto fault = check(points)) throw std::invalid_argument(fault->text());
  return PropertyTable(std::move(points));
}

double PropertyTable::at(double celsius) const {
  if (celsius <= points_.front().celsius) return points_.front().value;
  if (celsius >= points_.back().celsius) return points_.back().value;
  // A number that passes both returns lies strictly between the first and last points, so the
  // search finds neither begin nor end and it - 1 exists.
  auto it = std::upper_bound(points_.begin(), points_.end(), celsius,
                             [](double t, const TablePoint& p) { return t < p.celsius; });
  const auto& b = *it;
  const auto& a = *(it - 1);
  // With points (0, 10) and (100, 20), 25 °C gives 10 + 10·25/100 = 12.5.
  return a.value + (b.value - a.value) * (celsius - a.celsius) / (b.celsius - a.celsius);
}

ThermalMaterial ThermalMaterial::constant(double conductivity, double heatCapacity, double density) {
  ThermalMaterial m;
  m.conductivity = PropertyTable::constant(conductivity);
  m.heatCapacity = PropertyTable::constant(heatCapacity);
  m.density = PropertyTable::constant(density);
  return m;
}

bool ThermalMaterial::constantProperties() const {
  // A melting entry with zero heat counts as none, matching addHeat in ThermalCurves, which drops
  // it.
  const bool latent = melting && melting->joulesPerKg > 0;
  const bool transformation = std::any_of(transformations.begin(), transformations.end(),
                                          [](const TransformationHeat& t) { return t.joulesPerKg > 0; });
  return conductivity.isConstant() && heatCapacity.isConstant() && density.isConstant() && !latent &&
         !transformation;
}

// Reports only the first fault, in the order tables, melting, transformations, losses.
std::optional<MaterialFault> checkMaterial(const ThermalMaterial& m) {
  const std::pair<const char*, const PropertyTable*> tables[] = {
      {"conductivity", &m.conductivity}, {"heat-capacity", &m.heatCapacity}, {"density", &m.density}};
  for (const auto& [key, table] : tables) {
    if (auto fault = PropertyTable::check(table->points())) {
      // A constant is one point: its fault is the value's, not a point's.
      if (table->points().size() == 1 && fault->kind == TableFault::Kind::NotPositive)
        return MaterialFault{key, "the value is not positive"};
      if (table->points().size() == 1 && fault->kind == TableFault::Kind::NotFinite)
        return MaterialFault{key, "the value is not a finite number"};
      return MaterialFault{key, fault->text()};
    }
  }
  auto finite = [](double x) { return std::isfinite(x); };
  if (m.melting) {
    const auto& l = *m.melting;
    if (!finite(l.joulesPerKg) || l.joulesPerKg < 0)
      return MaterialFault{"latent-heat", "the latent heat is not a finite number of J/kg, 0 or more"};
    if (!finite(l.solidus) || l.solidus <= kAbsoluteZero)
      return MaterialFault{"solidus", "the solidus is not a temperature above absolute zero"};
    if (!finite(l.liquidus) || l.liquidus <= kAbsoluteZero)
      return MaterialFault{"liquidus", "the liquidus is not a temperature above absolute zero"};
    // Equal ends pass: ThermalCurves then treats the heat as a jump.
    if (l.solidus > l.liquidus) return MaterialFault{"solidus", "the solidus is above the liquidus"};
  }
  for (std::size_t i = 0; i < m.transformations.size(); ++i) {
    const auto& t = m.transformations[i];
    const std::string which = "transformation " + std::to_string(i + 1);
    if (!finite(t.from) || !finite(t.to) || !finite(t.joulesPerKg))
      return MaterialFault{"transformations", which + " is not three finite numbers"};
    // Only the start is compared with absolute zero, since the next test keeps the end from lying
    // below it.
    if (t.from <= kAbsoluteZero)
      return MaterialFault{"transformations", which + " starts below absolute zero"};
    if (t.from > t.to) return MaterialFault{"transformations", which + " ends below its start"};
    if (t.joulesPerKg < 0) return MaterialFault{"transformations", which + " has a negative heat"};
  }
  if (!finite(m.losses.convection) || m.losses.convection < 0)
    return MaterialFault{"convection", "the coefficient is not a finite number of W/(m²·K), 0 or more"};
  if (!finite(m.losses.emissivity) || m.losses.emissivity < 0 || m.losses.emissivity > 1)
    return MaterialFault{"emissivity", "the emissivity is not a number from 0 to 1"};
  return std::nullopt;
}

ThermalCurves::ThermalCurves(const ThermalMaterial& m) {
  if (auto fault = checkMaterial(m)) throw std::invalid_argument(fault->key + ": " + fault->text);

  // Heats spread over a range and heats at one temperature, per kilogram.
  struct Range {
    double from, to, perKelvin;
  };
  struct Jump {
    double at, joulesPerKg;
  };
  std::vector<Range> ranges;
  std::vector<Jump> jumps;
  // Sorts a heat by its width, as equal ends would divide by zero. 250000 J/kg over 1450..1500 °C
  // becomes 5000 J/(kg·K).
  auto addHeat = [&](double from, double to, double joulesPerKg) {
    if (joulesPerKg <= 0) return;
    if (to > from) {
      ranges.push_back({from, to, joulesPerKg / (to - from)});
    } else {
      jumps.push_back({from, joulesPerKg});
    }
  };
  if (m.melting) addHeat(m.melting->solidus, m.melting->liquidus, m.melting->joulesPerKg);
  for (const auto& t : m.transformations) addHeat(t.from, t.to, t.joulesPerKg);

  // Puts 0 °C on the grid whatever the material, so the shift to H = Φ = 0 further down finds it
  // exactly and the grid is not empty.
  grid_.push_back(0);
  for (const auto* table : {&m.conductivity, &m.heatCapacity, &m.density})
    if (!table->isConstant())
      for (const auto& p : table->points()) grid_.push_back(p.celsius);
  for (const auto& r : ranges) {
    grid_.push_back(r.from);
    grid_.push_back(r.to);
  }
  for (const auto& j : jumps) grid_.push_back(j.at);
  std::sort(grid_.begin(), grid_.end());
  // unique drops only neighbours, hence the sort first. Afterwards each inner piece has a positive
  // width.
  grid_.erase(std::unique(grid_.begin(), grid_.end()), grid_.end());

  const std::size_t n = grid_.size();
  // n points separate n + 1 pieces: a grid of 0, 1450, 1500 has four.
  pieces_.resize(n + 1);
  jumpBelow_.assign(n, 0);
  jumpAbove_.assign(n, 0);

  // Each piece's polynomials from the tables' values at its two ends: every
  // table is linear between consecutive grid points.
  auto fill = [&](Piece& p, double low, double high, bool outer) {
    const double width = outer ? 0 : high - low;
    // Range ends are grid points, so a piece lies wholly inside or outside a range. Testing the
    // middle avoids counting a range that only touches the piece at an end.
    const double mid = outer ? low : 0.5 * (low + high);
    double latent = 0;
    if (!outer)
      for (const auto& r : ranges)
        if (r.from <= mid && mid <= r.to) latent += r.perKelvin;
    // The latent share joins c before the product with ρ, so it follows the density across the
    // piece.
    const double r0 = m.density.at(low), c0 = m.heatCapacity.at(low) + latent, k0 = m.conductivity.at(low);
    double r1 = 0, c1 = 0, k1 = 0;
    if (width > 0) {
      r1 = (m.density.at(high) - r0) / width;
      c1 = (m.heatCapacity.at(high) + latent - c0) / width;
      k1 = (m.conductivity.at(high) - k0) / width;
    }
    // Expands (r0 + r1·x)(c0 + c1·x). With r0 = 7800, r1 = -0.5, c0 = 500, c1 = 0.2, the terms are
    // 3.9e6, 1560 - 250 = 1310 and -0.1.
    p.c0 = r0 * c0;
    p.c1 = r0 * c1 + r1 * c0;
    p.c2 = r1 * c1;
    p.k0 = k0;
    p.k1 = k1;
  };

  // Piece 0 lies below grid_[0] with x <= 0, anchored at grid_[0]; the last
  // piece above grid_[n-1]. H and Φ are 0 at 0 °C, a grid point.
  const double inf = std::numeric_limits<double>::infinity();
  fill(pieces_[0], grid_[0], grid_[0], true);
  pieces_[0].t0 = grid_[0];
  // The zero width does not limit x here: the piece has constant capacity, and solveInPiece
  // returns for that case before it clamps.
  pieces_[0].width = 0;
  for (std::size_t j = 1; j < n; ++j) {
    fill(pieces_[j], grid_[j - 1], grid_[j], false);
    pieces_[j].t0 = grid_[j - 1];
    pieces_[j].width = grid_[j] - grid_[j - 1];
  }
  fill(pieces_[n], grid_[n - 1], grid_[n - 1], true);
  pieces_[n].t0 = grid_[n - 1];
  pieces_[n].width = inf;

  // Exact equality works because each j.at was copied into the grid unchanged. Several heats at
  // one temperature add up.
  auto jumpAt = [&](double t) {
    double h = 0;
    for (const auto& j : jumps)
      if (j.at == t) h += m.density.at(t) * j.joulesPerKg;
    return h;
  };
  auto kirchhoffOf = [](const Piece& p, double x) { return p.phi0 + x * (p.k0 + x * p.k1 / 2); };

  // Accumulate from grid_[0] upwards, then shift so that 0 °C holds 0.
  double h = 0, phi = 0;
  pieces_[0].h0 = 0;
  pieces_[0].phi0 = 0;
  pieces_[0].hEnd = 0;
  // Each piece starts from H above the jump at its lower end, while Φ runs on without a jump. With
  // ρc = 3.9e6, ρ = 7800 and 1000 J/kg taken up at 100 °C, H is 3.9e8 below the jump and 3.978e8
  // above.
  for (std::size_t j = 0; j < n; ++j) {
    jumpBelow_[j] = h;
    h += jumpAt(grid_[j]);
    jumpAbove_[j] = h;
    Piece& p = pieces_[j + 1];
    p.h0 = h;
    p.phi0 = phi;
    if (j + 1 < n) {
      h = pieceEnthalpy(p, p.width);
      phi = kirchhoffOf(p, p.width);
      p.hEnd = h;
    } else {
      p.hEnd = inf;
    }
  }
  const auto zero = static_cast<std::size_t>(std::find(grid_.begin(), grid_.end(), 0.0) - grid_.begin());
  // Taken below any jump at 0 °C, so enthalpy(0) is 0 even when a heat sits there. Both shifts are
  // copies because the loops change the values they come from.
  const double hShift = jumpBelow_[zero];
  const double phiShift = pieces_[zero + 1].phi0;
  for (auto& p : pieces_) {
    p.h0 -= hShift;
    p.hEnd -= hShift;
    p.phi0 -= phiShift;
  }
  for (std::size_t j = 0; j < n; ++j) {
    jumpBelow_[j] -= hShift;
    jumpAbove_[j] -= hShift;
  }
  bounds_.clear();
  // Must follow the shift. A grid point without a jump gives two equal bounds, so its odd position
  // is an empty interval that holds cannot match.
  for (std::size_t j = 0; j < n; ++j) {
    bounds_.push_back(jumpBelow_[j]);
    bounds_.push_back(jumpAbove_[j]);
  }

  // A grid point is a kink of T(H) where the capacity steps (a latent
  // range's end) or H jumps.
  edges_.assign(1, -inf);
  edges_.insert(edges_.end(), bounds_.begin(), bounds_.end());
  edges_.push_back(inf);
  // Infinite for the last piece, where it goes unread because the capacity is constant.
  for (Piece& p : pieces_) p.roundOff = 4e-16 * (std::abs(p.t0) + p.width);

  roughBelow_.assign(bounds_.size() + 1, 0);
  int rough = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const Piece& below = pieces_[j];
    const Piece& above = pieces_[j + 1];
    const double x = j == 0 ? 0 : below.width;
    const double left = below.c0 + x * (below.c1 + x * below.c2);
    // The two sides come from different polynomials, so the relative 1e-9 keeps round-off from
    // counting as a step.
    const bool kink = jumpAbove_[j] > jumpBelow_[j] || std::abs(left - above.c0) > 1e-9 * std::max(left, above.c0);
    roughBelow_[2 * j] = rough;
    if (kink) ++rough;
    roughBelow_[2 * j + 1] = rough;
  }
  roughBelow_[2 * n] = rough;

  lowDiffusivity_ = inf;
  highDiffusivity_ = 0;
  auto diffusivity = [&](double t) {
    return m.conductivity.at(t) / (m.density.at(t) * m.heatCapacity.at(t));
  };
  for (std::size_t j = 0; j < n; ++j) {
    // Samples each grid point and the middle of each interval; the last point has no interval
    // above and is taken twice. Beyond the grid the tables are constant, so the end points stand
    // for the outside.
    for (double t : {grid_[j], j + 1 < n ? 0.5 * (grid_[j] + grid_[j + 1]) : grid_[j]}) {
      lowDiffusivity_ = std::min(lowDiffusivity_, diffusivity(t));
      highDiffusivity_ = std::max(highDiffusivity_, diffusivity(t));
    }
  }
  // A heat at exactly 0 °C adds no new grid point, so n == 1 alone would not rule out a jump.
  linear_ = n == 1 && jumps.empty() && ranges.empty();
}

// On a grid of 0, 1450, 1500, 1450 °C gives 1, 1450.1 gives 2 and 1600 gives 3.
int ThermalCurves::pieceOf(double celsius) const {
  // The piece whose range (lower, upper] holds T; below the first point, 0.
  return static_cast<int>(std::lower_bound(grid_.begin(), grid_.end(), celsius) - grid_.begin());
}

double ThermalCurves::conductivity(double celsius) const {
  const Piece& p = pieces_[pieceOf(celsius)];
  const double x = celsius - p.t0;
  return p.k0 + p.k1 * x;
}

// On a grid point this is the capacity of the side below: without the latent share at a solidus,
// with it at the liquidus.
double ThermalCurves::capacity(double celsius) const {
  const Piece& p = pieces_[pieceOf(celsius)];
  const double x = celsius - p.t0;
  return p.c0 + x * (p.c1 + x * p.c2);
}

double ThermalCurves::enthalpy(double celsius) const {
  const Piece& p = pieces_[pieceOf(celsius)];
  return pieceEnthalpy(p, celsius - p.t0);
}

double ThermalCurves::enthalpyAbove(double celsius) const {
  const auto j = static_cast<std::size_t>(pieceOf(celsius));
  // Above the last grid point j equals the grid's size, hence the bound test before the lookup.
  if (j < grid_.size() && grid_[j] == celsius) return jumpAbove_[j];
  return enthalpy(celsius);
}

double ThermalCurves::kirchhoff(double celsius) const {
  const Piece& p = pieces_[pieceOf(celsius)];
  const double x = celsius - p.t0;
  return p.phi0 + x * (p.k0 + x * p.k1 / 2);
}

double ThermalCurves::temperature(double enthalpy) const {
  // Starting without a useful hint or guess costs only time: locate falls back to a binary search,
  // and Newton starts from the chord.
  int hint = 0;
  return state(enthalpy, hint, kNoGuess).celsius;
}

}  // namespace ph::physics
