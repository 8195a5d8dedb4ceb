// A case: the material, the pulse, the depths and the level ladder of one
// calculation, in the units the user gives them, with the derived diffusivity
// and power density. The built-in case is the default-constructed one; a case
// with any physical value given is "entered" and is computed exactly.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "physics/beam.h"
#include "physics/property_table.h"

namespace ph {

// A point of a shaped pulse: the absorbed power as a fraction of the case's
// power density at a time from the pulse's start; linear between the points,
// a time given twice a step, nothing after the last.
struct SchedulePoint {
  double ms = 0;
  double fraction = 0;
};

// Which field computes an entered case: the exact one of constant
// properties, or the 1-D numerical solver (automatic: the numerical one
// exactly when the case has what the exact one cannot hold).
enum class SolverChoice { Automatic, Exact, Numerical };

// What a case's material has beyond constant properties, each given or
// taken from a preset's tables: the tables replace the constants, the
// latent heat is taken up over solidus..liquidus, the losses cool the
// heated surface towards the ambient temperature.
struct RealMaterial {
  std::optional<physics::PropertyTable> conductivity;  // W/(m·K)
  std::optional<physics::PropertyTable> heatCapacity;  // J/(kg·K)
  std::optional<physics::PropertyTable> density;       // kg/m³
  std::optional<physics::LatentHeat> latent;
  std::vector<physics::TransformationHeat> transformations;
  physics::SurfaceLosses losses;
  // The preset's tables were asked for (--properties tables).
  bool presetTables = false;

  bool any() const {
    return conductivity || heatCapacity || density || latent || !transformations.empty() || losses.any();
  }
};

// A named temperature an answer is asked for: the user's --threshold, or a
// preset's Ac1, Ac3 and melt.
struct Threshold {
  std::string name;
  double celsius = 0;
};

// The beam of a case with a finite spot, in the units the user gives them:
// the absorbed power A·P over a disc, a Gaussian or a rectangle, standing
// still for the pulse or scanning along a track at a speed.
struct BeamSettings {
  // W, as emitted; none while --solve or a process window finds it.
  std::optional<double> powerW;
  double absorptivity = 1;  // 0 < A <= 1
  physics::SpotShape shape = physics::SpotShape::disc;
  double diameterMm = 0;  // disc, Gaussian (its 1/e² diameter)
  double widthMm = 0;     // rectangle, across the track
  double lengthMm = 0;    // rectangle, along the track
  // mm/s along the track: the spot scans for ever; none, it stands still
  // for the case's pulse.
  std::optional<double> speedMmS;
  double offsetMm = 0;  // the point's lateral distance from the axis or the track's centre line

  bool scanning() const { return speedMmS.has_value(); }
  physics::Spot spot() const {
    switch (shape) {
      case physics::SpotShape::disc: return physics::Spot::disc(diameterMm * 1e-3);
      case physics::SpotShape::gaussian: return physics::Spot::gaussian(diameterMm * 1e-3);
      case physics::SpotShape::rectangle: return physics::Spot::rectangle(widthMm * 1e-3, lengthMm * 1e-3);
    }
    return {};
  }
  // The centre's power density at the given power, W/m²: AP/area, 2AP/(πw²)
  // for the Gaussian.
  double centreDensity(double powerW) const { return absorptivity * powerW / spot().area(); }
  // The spot as --spot takes it: disc:D, gaussian:D or rectangle:WxL, each
  // size in its shortest text (physics/spot_case.cpp).
  std::string spotText() const;
  // Scanning: the time the spot takes to pass a point of its centre line, ms.
  double dwellMs() const { return speedMmS ? spot().alongTrack() * 1e3 / *speedMmS * 1e3 : 0; }
};

struct Case;
// The surface peak's rise of a beam's case at its hottest surface point
// (the spot's centre, or the track's centre line) under one pulse, K
// (physics/spot_case.cpp).
double beamSurfaceRise(const Case& c);
// The surface's peak rise under one pulse of a case per W/m² of flux,
// K·m²/W: of its rectangle or schedule, on its half-space or plate
// (physics/case_field.h).
double pulseSurfacePeakPerFlux(const Case& c);

struct Case {
  std::string material = "builtin";
  double density = 7800;       // kg/m³
  double heatCapacity = 500;   // J/(kg·K)
  double conductivity = 16.7;  // W/(m·K)
  double pulseMs = 1.0;        // ms; a schedule's duration when it has one
  // The pulse's shape; empty: a rectangle of pulseMs.
  std::vector<SchedulePoint> schedule;
  // A train: the pulse repeated `pulses` times, each `periodMs` after the
  // start of the one before (periodMs >= the pulse).
  int pulses = 1;
  std::optional<double> periodMs;
  // A plate of this thickness with an insulated back face; none: a
  // half-space.
  std::optional<double> thicknessMm;
  // Exactly one of these decides the flux; with neither the surface reaches
  // 2000 °C at the end of the pulse.
  std::optional<double> powerDensity;  // W/cm², absorbed
  std::optional<double> surfaceMax;    // °C, the peak of the surface under one pulse
  double ambient = 20;       // °C, initial and environment temperature
  double firstLevel = 200;   // °C, Tk
  double levelStep = 100;    // °C, Ti
  double depthMm = 0.33;     // mm, the last point
  int points = 16;           // 3 ... 16
  double error = 1.0e-4;     // relative error of the searches
  std::vector<Threshold> thresholds;  // the user's, then the preset's
  // The preset's figures the answers use, when it has them.
  std::optional<double> melting;              // °C
  std::optional<double> ac1;                  // °C
  std::optional<double> ac3;                  // °C
  std::optional<double> criticalCoolingRate;  // K/s
  // °C; past it the temperatures are not physical (no evaporation in the
  // model), which the answers warn of. Not a value of the calculation.
  std::optional<double> boiling;
  // A finite spot instead of the uniform infinite surface of a power
  // density: its beam decides the flux (neither of the two above is given).
  std::optional<BeamSettings> beam;
  // False once any physical value is given: the case is then computed
  // exactly instead of by the original method.
  bool builtIn = true;
  RealMaterial real;
  SolverChoice solver = SolverChoice::Automatic;

  // True when the numerical solver computes the case.
  bool numerical() const {
    return solver == SolverChoice::Numerical || (solver == SolverChoice::Automatic && real.any());
  }
  // The material as the numerical solver takes it: the tables where given,
  // the constants elsewhere.
  physics::ThermalMaterial thermalMaterial() const {
    physics::ThermalMaterial m = physics::ThermalMaterial::constant(conductivity, heatCapacity, density);
    if (real.conductivity) m.conductivity = *real.conductivity;
    if (real.heatCapacity) m.heatCapacity = *real.heatCapacity;
    if (real.density) m.density = *real.density;
    m.melting = real.latent;
    m.transformations = real.transformations;
    m.losses = real.losses;
    return m;
  }

  static constexpr double kDefaultSurfaceMax = 2000.0;

  double pulseSeconds() const { return pulseMs * 1.0e-3; }
  double depthMetres() const { return depthMm * 1.0e-3; }
  double diffusivity() const { return conductivity / (density * heatCapacity); }  // m²/s
  // One rectangular pulse on a half-space: the closed forms of the pulse's
  // end hold (physics/exact_solution.h). A train, a schedule or a plate is
  // the field of its power history (physics/case_field.h).
  bool singlePulse() const { return schedule.empty() && pulses <= 1 && !thicknessMm; }
  // The rise of the surface at the peak of one pulse, K: for a rectangle on a
  // half-space at its end, 2·q0·sqrt(a·to/π)/k; with a beam, at its hottest surface
  // point.
  double surfaceRise() const {
    if (beam) return beamSurfaceRise(*this);
    if (powerDensity) {
      if (!singlePulse()) return *powerDensity * 1.0e4 * pulseSurfacePeakPerFlux(*this);
      return 2.0 * (*powerDensity * 1.0e4) * std::sqrt(diffusivity() * pulseSeconds() / std::numbers::pi) /
             conductivity;
    }
    return surfaceMax.value_or(kDefaultSurfaceMax) - ambient;
  }
  double surfaceMaxCelsius() const { return ambient + surfaceRise(); }
  // The absorbed power density, W/m²; with a beam, its centre's.
  double flux() const {
    if (beam) return beam->centreDensity(beam->powerW.value_or(0));
    if (powerDensity) return *powerDensity * 1.0e4;
    if (!singlePulse()) return surfaceRise() / pulseSurfacePeakPerFlux(*this);
    return surfaceRise() * conductivity * std::sqrt(std::numbers::pi / (diffusivity() * pulseSeconds())) / 2.0;
  }
};

// True when the values the calculation uses are the built-in set's: such a
// case runs the original method, whatever material name or thresholds it
// carries, so a case file written for the built-in case reads back to the
// same run.
inline bool isBuiltInSet(const Case& c) {
  const Case b;
  const bool sameFlux =
      !c.powerDensity && c.surfaceMax.value_or(Case::kDefaultSurfaceMax) == Case::kDefaultSurfaceMax;
  return sameFlux && !c.beam && !c.real.any() && c.solver != SolverChoice::Numerical && c.density == b.density &&
         c.heatCapacity == b.heatCapacity &&
         c.conductivity == b.conductivity && c.pulseMs == b.pulseMs && c.ambient == b.ambient &&
         c.firstLevel == b.firstLevel && c.levelStep == b.levelStep && c.depthMm == b.depthMm &&
         c.points == b.points && c.error == b.error && c.singlePulse();
}

}  // namespace ph
