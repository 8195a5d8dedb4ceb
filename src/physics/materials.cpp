/*
 * Holds the preset materials in one constant table and gives two ways to read it: the whole list
 * in table order, or a single entry looked up by name. Both hand out the table's own entries
 * rather than copies, so callers neither own nor free what they get.
 */
#include "physics/materials.h"

#include <algorithm>

namespace ph {
namespace {

// Each row fills Material by position, so the order here must follow the order of the struct's
// fields. In the c45 row 1450, 725, 798 and 300 become melting, ac1, ac3 and criticalCoolingRate,
// and boiling comes last, after the source text. Swapping two fields of the same type would still
// compile and silently exchange their values.
const std::vector<Material> kMaterials = {
    {"builtin", 7800, 500, 16.7, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
     "the program's built-in parameter set (no material named, so no melting or transformation "
     "temperatures)",
     std::nullopt},
    {"c45", 7850, 480, 49.8, 1450.0, 725.0, 798.0, 300.0,
     "C45 (1.0503) data sheet to EN 10083-2 (density 7.85 g/cm3, specific heat 0.48 J/(g K)); "
     "MatWeb AISI 1045 (conductivity); solidus about 1450 C from the Fe-C diagram at 0.45 % C; "
     "Ac1, Ac3 and the cooling rate for a fully martensitic structure from the CCT diagram of a "
     "0.45 % C steel (steeldata.info diagram 1889); boiling point of iron 2861 C (CRC Handbook)",
     2861.0},
    {"42crmo4", 7850, 473, 42.6, 1416.0, 745.0, 790.0, 30.0,
     "Lucefin technical card 42CrMo4 to EN 10083-3 (Ac1, Ac3); Meusburger 1.7225 data sheet "
     "(conductivity at 20 C); MatWeb AISI 4140 (density, specific heat, solidus); critical "
     "cooling rate from the steel's CCT diagram (martensite up to a cooling time t8/5 of about "
     "10 s); boiling point of iron 2861 C (CRC Handbook)", 2861.0},
    {"x5crni18-10", 7900, 500, 15.0, 1400.0, std::nullopt, std::nullopt, std::nullopt,
     "EN 10088-1, physical properties of 1.4301 at 20 C; solidus from ASM Specialty Handbook: "
     "Stainless Steels (AISI 304, melting range 1400-1450 C); austenitic, it has no Ac1/Ac3 and "
     "does not harden; boiling point of its base metal, iron, 2861 C (CRC Handbook)", 2861.0},
    {"ti6al4v", 4430, 526, 6.7, 1604.0, std::nullopt, std::nullopt, std::nullopt,
     "ASM Materials Properties Handbook: Titanium Alloys (Ti-6Al-4V annealed, near 20 C; solidus "
     "1604 C); boiling point of titanium 3287 C (CRC Handbook)", 3287.0},
    {"al6061", 2700, 896, 167.0, 582.0, std::nullopt, std::nullopt, std::nullopt,
     "ASM Handbook Vol. 2 (6061-T6 at 20 C; solidus 582 C); boiling point of aluminium 2519 C "
     "(CRC Handbook)",
     2519.0},
    {"copper", 8960, 385, 401.0, 1084.6, std::nullopt, std::nullopt, std::nullopt,
     "CRC Handbook of Chemistry and Physics (pure copper near 25 C; melting point 1084.6 C, "
     "boiling point 2562 C)",
     2562.0},
    {"tungsten", 19300, 132, 173.0, 3422.0, std::nullopt, std::nullopt, std::nullopt,
     "CRC Handbook of Chemistry and Physics (pure tungsten near 25 C; melting point 3422 C, "
     "boiling point 5555 C)",
     5555.0},
};

}  // namespace

const std::vector<Material>& materials() {
  return kMaterials;
}

const Material* findMaterial(std::string_view name) {
  // The handbooks write C45, 42CrMo4, Ti6Al4V; the table's names are lower
  // case, and an ASCII letter of either case finds them.
  const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  const auto same = [&](char a, char b) { return lower(a) == lower(b); };
  // The loop variable has to stay a reference: the address returned below must point into the
  // table, not at a copy that dies with the iteration.
  for (const Material& m : kMaterials) {
    // With both ends given for each range, std::equal also requires equal lengths, so "C45" finds
    // c45 while "c4" and "c45x" do not.
    if (std::equal(m.name.begin(), m.name.end(), name.begin(), name.end(), same)) return &m;
  }
  return nullptr;
}

}  // namespace ph
