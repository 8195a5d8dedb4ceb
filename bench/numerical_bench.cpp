// The numerical solver on one core: a case of temperature tables with every
// answer it gives (16 depths' peaks with their error estimate, fastest rates,
// the ladder's crossings and times above, the thresholds' depths), and beside
// it the cases that cost more: melting, a plate, a train. The counters say
// what the run reached: its estimated error, the level reported, nodes and
// steps of that level.
#include <benchmark/benchmark.h>

#include <vector>

#include "physics/answers.h"
#include "physics/exact_solution.h"
#include "physics/material_tables.h"
#include "physics/numerical_body.h"
#include "physics/numerical_solver.h"

namespace ph::physics {
namespace {

// C45's tables under a 5 ms pulse of 15 kW/cm² (the surface near 900 °C):
// 16 depths to 0.33 mm, Ac1, Ac3 and 800 °C as thresholds, the ladder 200,
// 300, ... 900 °C.
NumericalCase steelTables() {
  NumericalCase c;
  c.material = findMaterialTables("c45")->material;
  c.history = PowerHistory::rectangle(5e-3);
  c.flux = 1.5e8;
  for (int i = 0; i < 16; ++i) c.depths.push_back(0.33e-3 * i / 15);
  c.thresholds = {724, 780, 800};
  for (double level = 200; level <= 900; level += 100) c.levels.push_back(level);
  return c;
}

void report(benchmark::State& state, const NumericalSolution& s) {
  state.counters["error"] = s.estimatedError;
  state.counters["level"] = s.level;
  state.counters["nodes"] = s.nodes;
  state.counters["steps"] = s.steps;
}

void run(benchmark::State& state, const NumericalCase& c) {
  NumericalSolution s;
  for (auto _ : state) {
    s = solveNumerically(c);
    benchmark::DoNotOptimize(s);
  }
  report(state, s);
}

void BM_NumericalSteelTablesEveryAnswer(benchmark::State& state) { run(state, steelTables()); }
BENCHMARK(BM_NumericalSteelTablesEveryAnswer)->Unit(benchmark::kMillisecond);

// The same case with the preset's constant values: the cross-check users run.
void BM_NumericalConstantProperties(benchmark::State& state) {
  NumericalCase c = steelTables();
  c.material = ThermalMaterial::constant(49.8, 480, 7850);
  run(state, c);
}
BENCHMARK(BM_NumericalConstantProperties)->Unit(benchmark::kMillisecond);

// C45's tables with surface losses to the ambient.
void BM_NumericalSteelTablesWithLosses(benchmark::State& state) {
  NumericalCase c = steelTables();
  c.material.losses = {20, 0.6};
  run(state, c);
}
BENCHMARK(BM_NumericalSteelTablesWithLosses)->Unit(benchmark::kMillisecond);

// 25 kW/cm²: the surface passes the liquidus, so the run reports the melted
// and mushy depths and refines at first order.
void BM_NumericalSteelMelting(benchmark::State& state) {
  NumericalCase c = steelTables();
  c.flux = 2.5e8;
  run(state, c);
}
BENCHMARK(BM_NumericalSteelMelting)->Unit(benchmark::kMillisecond);

void BM_NumericalSteelPlate1mm(benchmark::State& state) {
  NumericalCase c = steelTables();
  c.thickness = 1e-3;
  run(state, c);
}
BENCHMARK(BM_NumericalSteelPlate1mm)->Unit(benchmark::kMillisecond);

// Ten pulses at 10 Hz, each of 8 kW/cm².
void BM_NumericalSteelTrain10(benchmark::State& state) {
  NumericalCase c = steelTables();
  c.flux = 0.8e8;
  c.history = PowerHistory::rectangle(5e-3).train(10, 0.1);
  run(state, c);
}
BENCHMARK(BM_NumericalSteelTrain10)->Unit(benchmark::kMillisecond);

// The program's whole computation of such a case: the solution, then every
// answer at its 16 points (the thresholds' depths and crossings, t8/5, the
// cooling to 500 °C, the hardened depth by Ac3 and the critical rate, the
// melting) and the report's points with their ladders.
void BM_NumericalCaseOfTheProgram(benchmark::State& state) {
  Case c;
  c.material = "c45";
  c.builtIn = false;
  c.pulseMs = 5;
  c.powerDensity = 15000;
  c.thresholds = {{"melt", 1450}, {"Ac1", 725}, {"Ac3", 798}};
  c.melting = 1450;
  c.ac1 = 725;
  c.ac3 = 798;
  c.criticalCoolingRate = 300;
  c.real.presetTables = true;
  c.real.conductivity = findMaterialTables("c45")->material.conductivity;
  c.real.heatCapacity = findMaterialTables("c45")->material.heatCapacity;
  c.real.latent = findMaterialTables("c45")->material.melting;
  std::vector<double> mm;
  for (double z : exact::pointDepths(c)) mm.push_back(z * 1e3);
  for (auto _ : state) {
    const numerical::NumericalBody body(c);
    benchmark::DoNotOptimize(answers::answer(body, c, mm, answers::hardeningCriterion(c)));
    for (double z : exact::pointDepths(c)) benchmark::DoNotOptimize(body.pointAt(c.firstLevel, c.levelStep, z));
  }
}
BENCHMARK(BM_NumericalCaseOfTheProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ph::physics
