// Temperature tables of the preset materials: conductivity and heat capacity
// as functions of temperature, latent heat of melting, from published
// handbook data (each entry names its sources; doc/numerical.md lists them).
// A preset means its constant values; these tables apply only when a case
// asks for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "physics/property_table.h"

namespace ph::physics {

struct MaterialTables {
  std::string name;  // the preset's name, as in --list-materials
  ThermalMaterial material;
  std::string source;
};

const std::vector<MaterialTables>& materialTables();
// nullptr when the preset has no tables (the built-in set).
const MaterialTables* findMaterialTables(std::string_view name);

// The carbon steel curves of EN 1993-1-2 (3.4.1.2, 3.4.1.3), from which the
// C45 tables are sampled: J/(kg·K) and W/(m·K) at θ °C, 20..1200.
double eurocodeCarbonSteelHeatCapacity(double celsius);
double eurocodeCarbonSteelConductivity(double celsius);

}  // namespace ph::physics
