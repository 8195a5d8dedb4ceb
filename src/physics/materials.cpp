#include "physics/materials.h"

namespace ph {
namespace {

const std::vector<Material> kMaterials = {
    {"builtin", 7800, 500, 16.7, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
     "the program's built-in parameter set (no material named, so no melting or transformation "
     "temperatures)"},
    {"c45", 7850, 480, 49.8, 1450.0, 725.0, 798.0, 300.0,
     "C45 (1.0503) data sheet to EN 10083-2 (density 7.85 g/cm3, specific heat 0.48 J/(g K)); "
     "MatWeb AISI 1045 (conductivity); solidus about 1450 C from the Fe-C diagram at 0.45 % C; "
     "Ac1, Ac3 and the cooling rate for a fully martensitic structure from the CCT diagram of a "
     "0.45 % C steel (steeldata.info diagram 1889)"},
    {"42crmo4", 7850, 473, 42.6, 1416.0, 745.0, 790.0, 30.0,
     "Lucefin technical card 42CrMo4 to EN 10083-3 (Ac1, Ac3); Meusburger 1.7225 data sheet "
     "(conductivity at 20 C); MatWeb AISI 4140 (density, specific heat, solidus); critical "
     "cooling rate from the steel's CCT diagram (martensite up to a cooling time t8/5 of about "
     "10 s)"},
    {"x5crni18-10", 7900, 500, 15.0, 1400.0, std::nullopt, std::nullopt, std::nullopt,
     "EN 10088-1, physical properties of 1.4301 at 20 C; solidus from ASM Specialty Handbook: "
     "Stainless Steels (AISI 304, melting range 1400-1450 C); austenitic, it has no Ac1/Ac3 and "
     "does not harden"},
    {"ti6al4v", 4430, 526, 6.7, 1604.0, std::nullopt, std::nullopt, std::nullopt,
     "ASM Materials Properties Handbook: Titanium Alloys (Ti-6Al-4V annealed, near 20 C; solidus "
     "1604 C)"},
    {"al6061", 2700, 896, 167.0, 582.0, std::nullopt, std::nullopt, std::nullopt,
     "ASM Handbook Vol. 2 (6061-T6 at 20 C; solidus 582 C)"},
    {"copper", 8960, 385, 401.0, 1084.6, std::nullopt, std::nullopt, std::nullopt,
     "CRC Handbook of Chemistry and Physics (pure copper near 25 C; melting point 1084.6 C)"},
    {"tungsten", 19300, 132, 173.0, 3422.0, std::nullopt, std::nullopt, std::nullopt,
     "CRC Handbook of Chemistry and Physics (pure tungsten near 25 C; melting point 3422 C)"},
};

}  // namespace

const std::vector<Material>& materials() {
  return kMaterials;
}

const Material* findMaterial(std::string_view name) {
  for (const Material& m : kMaterials) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

}  // namespace ph
