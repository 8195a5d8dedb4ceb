// The material presets: the values of the handbook materials a case can
// start from, `builtin` (the program's own parameter set) first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ph {

// A material of the preset table or one the user made up. The steel
// transformation temperatures and the critical cooling rate exist only for
// steels.
struct Material {
  std::string name;
  double density = 0;       // kg/m³
  double heatCapacity = 0;  // J/(kg·K)
  double conductivity = 0;  // W/(m·K)
  std::optional<double> melting;  // °C (solidus for an alloy); none for the built-in set
  std::optional<double> ac1;                  // °C
  std::optional<double> ac3;                  // °C
  std::optional<double> criticalCoolingRate;  // K/s, for full hardening
  std::string source;                         // handbook the values come from
  // °C at atmospheric pressure, of the base metal for an alloy: above it the
  // model, which has no evaporation, gives temperatures no surface reaches.
  std::optional<double> boiling;
};

// The preset table, `builtin` first.
const std::vector<Material>& materials();
// The preset of that name, its letters in either case; nullptr for none.
const Material* findMaterial(std::string_view name);

}  // namespace ph
