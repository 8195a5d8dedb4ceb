/*
 * Builds the JSON documents of a single run and of a sweep from figures already computed, and
 * writes the run's. Small builders each turn one part into an object that keeps its keys in the
 * order they were put in; runJson joins them and then lets a numerical solution replace some of
 * the case's values. sweepJson calls runJson for each row that has figures and lays the result out
 * beside the row's own keys. Within a part, a missing figure is mostly written as null, while
 * whole optional parts are left out.
 */
#include "outputs/json_export.h"

#include "outputs/output_file.h"

namespace ph {

namespace {

using Json = nlohmann::ordered_json;

// Null keeps "no such figure" apart from a true 0, and the key stays in place for a reader that
// expects it.
Json orNull(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// The order of the steps matters: the keys common to all cases are set first, and the beam's block
// at the end replaces flux_from and may take pulse_ms out again. Keys set after that block would
// escape these corrections.
Json caseJson(const Case& c) {
  Json j;
  j["material"] = c.material;
  j["built_in"] = c.builtIn;
  j["pulse_ms"] = c.pulseMs;
  j["density_kg_m3"] = c.density;
  j["heat_capacity_J_kgK"] = c.heatCapacity;
  j["conductivity_W_mK"] = c.conductivity;
  // Either figure decides the flux; both are written as the case has them in
  // force, and `flux_from` says which one was given.
  j["power_density_W_cm2"] = c.flux() * 1.0e-4;
  j["surface_max_C"] = c.surfaceMaxCelsius();
  j["flux_from"] = c.powerDensity ? "power_density" : "surface_max";
  j["ambient_C"] = c.ambient;
  j["first_level_C"] = c.firstLevel;
  j["level_step_C"] = c.levelStep;
  j["depth_mm"] = c.depthMm;
  j["points"] = c.points;
  j["error"] = c.error;
  j["melting_C"] = orNull(c.melting);
  j["boiling_C"] = orNull(c.boiling);
  j["ac1_C"] = orNull(c.ac1);
  j["ac3_C"] = orNull(c.ac3);
  j["critical_cooling_rate_K_s"] = orNull(c.criticalCoolingRate);
  Json thresholds = Json::array();
  for (const Threshold& t : c.thresholds) thresholds.push_back(Json{{"name", t.name}, {"temperature_C", t.celsius}});
  j["thresholds"] = thresholds;
  j["diffusivity_m2_s"] = c.diffusivity();
  // The same flux as power_density_W_cm2 in SI units: 5.0e7 W/m2 here is 5000 W/cm2 there. Whoever
  // changes one must change the other, as runJson does.
  j["flux_W_m2"] = c.flux();
  // A train's, a schedule's and a plate's own keys, only when the case has
  // them.
  if (!c.schedule.empty()) {
    Json points = Json::array();
    // Each point is a pair, not an object: 2 ms at half the flux is [2.0, 0.5].
    for (const SchedulePoint& p : c.schedule) points.push_back(Json::array({p.ms, p.fraction}));
    j["schedule"] = points;
  }
  // A period given with a single pulse is written too. A train without a period gets the pulse's
  // length: pulses of 5 ms are written with period_ms 5, each starting where the last ends.
  if (c.pulses > 1 || c.periodMs) {
    j["pulses"] = c.pulses;
    j["period_ms"] = c.periodMs.value_or(c.pulseMs);
  }
  if (c.thicknessMm) j["thickness_mm"] = *c.thicknessMm;
  if (const auto& b = c.beam) {
    // The flux is the beam's: power_density_W_cm2 is the spot's centre's.
    j["flux_from"] = "beam";
    Json spot{{"shape", b->shape == physics::SpotShape::disc       ? "disc"
                        : b->shape == physics::SpotShape::gaussian ? "gaussian"
                                                                   : "rectangle"}};
    // A reader has to look at the shape first: a rectangle has a width and a length and no
    // diameter, the other shapes a diameter only.
    if (b->shape == physics::SpotShape::rectangle) {
      spot["width_mm"] = b->widthMm;
      spot["length_mm"] = b->lengthMm;
    } else {
      spot["diameter_mm"] = b->diameterMm;
    }
    j["beam"] = Json{{"power_W", orNull(b->powerW)},
                     {"absorptivity", b->absorptivity},
                     {"spot", spot},
                     {"speed_mm_s", orNull(b->speedMmS)},
                     {"offset_mm", b->offsetMm}};
    // pulse_ms was set above for every case, so a scanning beam has to remove it; the spot's
    // dwell_ms is written by spotJson.
    if (b->scanning()) j.erase("pulse_ms");
  }
  return j;
}

Json spotJson(const SpotFigures& s) {
  Json j{{"absorbed_power_W", s.absorbedPowerW},
         {"centre_power_density_W_cm2", s.centrePowerDensityWcm2},
         {"dwell_ms", orNull(s.dwellMs)},
         {"surface_peak_C", s.surfacePeakC}};
  // The comparison with the one-dimensional model is an optional part: without it the key is
  // absent, not null.
  if (const auto& d = s.oneDimensional) {
    Json thresholds = Json::array();
    for (const auto& t : d->thresholds) {
      // The two depths are separate optionals, so one can be null while the other has a value.
      thresholds.push_back(Json{{"name", t.name},
                                {"temperature_C", t.celsius},
                                {"model_depth_mm", orNull(t.modelMm)},
                                {"spot_depth_mm", orNull(t.spotMm)}});
    }
    j["one_dimensional_model"] = Json{{"surface_peak_C", d->modelSurfacePeakC},
                                      {"spot_surface_peak_C", d->spotSurfacePeakC},
                                      {"rise_ratio", d->riseRatio},
                                      {"thresholds", thresholds},
                                      {"largest_difference", d->largestDifference},
                                      {"off_by_more_than_5_percent", d->off}};
  }
  return j;
}

Json historyJson(const HistoryFigures& h) {
  return Json{{"surface_peak_C", h.surfacePeakC},
              {"pulse_surface_peak_C", h.pulseSurfacePeakC},
              {"duration_ms", h.durationMs},
              {"energy_J_cm2", h.energyJcm2},
              {"plate_limit_C", orNull(h.plateLimitC)}};
}

// Puts three flat keys into j, named from the stem: "max_heating_rate" with "K_s" gives
// max_heating_rate_K_s, max_heating_rate_time_ms and max_heating_rate_temperature_C. Without an
// extreme all three are still written, as null.
void putExtreme(Json& j, const std::string& stem, const std::string& unit, const std::optional<Extreme>& e) {
  j[stem + "_" + unit] = e ? Json(e->value) : Json(nullptr);
  j[stem + "_time_ms"] = e ? Json(e->timeMs) : Json(nullptr);
  j[stem + "_temperature_C"] = e ? Json(e->temperatureC) : Json(nullptr);
}

// `numerical`: a numerical case's history, whose pulses and passages carry
// their estimated errors (null where there is none).
Json pointJson(const PointFigures& p, bool history, bool numerical) {
  Json j;
  j["j"] = p.j;
  j["depth_mm"] = p.depthMm;
  j["crosses_levels"] = p.crossesLevels;
  j["in_report"] = p.inReport;
  j["max_temperature_C"] = p.maxTemperatureC;
  // A peak that is only a limit is never reached and so has no time; max_temperature_C then holds
  // the limit itself. With a history, peak_is_limit says so outright.
  j["time_of_max_ms"] = p.peakIsLimit ? Json(nullptr) : Json(p.timeOfMaxMs);
  if (history) j["peak_is_limit"] = p.peakIsLimit;
  if (!p.pulses.empty()) {
    Json pulses = Json::array();
    for (const PulseFigures& q : p.pulses) {
      Json pulse{{"peak_C", q.peakC}, {"peak_time_ms", orNull(q.timeOfPeakMs)}, {"before_C", q.beforeC}};
      // Outside a numerical case these keys are absent; inside one, null means that this figure
      // has no error estimate.
      if (numerical) {
        pulse["peak_error_K"] = orNull(q.peakErrorK);
        pulse["peak_time_error_ms"] = orNull(q.peakTimeErrorMs);
        pulse["before_error_K"] = orNull(q.beforeErrorK);
      }
      pulses.push_back(pulse);
    }
    j["pulses"] = pulses;
  }
  putExtreme(j, "max_heating_rate", "K_s", p.maxHeatingRate);
  putExtreme(j, "max_cooling_rate", "K_s", p.maxCoolingRate);
  putExtreme(j, "steepest_gradient", "K_m", p.steepestGradient);
  Json crossings = Json::array();
  for (const LevelCrossingFigures& c : p.crossings) {
    Json level{{"level_C", c.levelC},
               {"heating_time_ms", orNull(c.heatingTimeMs)},
               {"cooling_time_ms", orNull(c.coolingTimeMs)},
               {"heating_rate_K_s", orNull(c.heatingRateKs)},
               {"cooling_rate_K_s", orNull(c.coolingRateKs)},
               {"heating_gradient_K_m", orNull(c.heatingGradientKm)},
               {"cooling_gradient_K_m", orNull(c.coolingGradientKm)},
               {"time_above_ms", orNull(c.timeAboveMs)}};
    // With a history the temperature may pass a level more than once, which the single heating and
    // cooling times above cannot show, so each passage is listed with its direction.
    if (history) {
      Json passages = Json::array();
      for (const PassageFigures& x : c.passages) {
        Json passage{{"heating", x.heating},
                     {"time_ms", x.timeMs},
                     {"rate_K_s", x.rateKs},
                     {"gradient_K_m", x.gradientKm}};
        if (numerical) passage["time_error_ms"] = orNull(x.timeErrorMs);
        passages.push_back(passage);
      }
      level["passages"] = passages;
      if (numerical) level["time_above_error_ms"] = orNull(c.timeAboveErrorMs);
    }
    crossings.push_back(level);
  }
  j["crossings"] = crossings;
  return j;
}

// Gives only the rate of a cooling; callers that need its start or duration write those
// themselves.
Json rateOrNull(const std::optional<CoolingFigures>& c) {
  return c ? Json(c->rateKs) : Json(nullptr);
}

// The criterion is written beside the verdict so that the verdict can be read without the case.
// Each cooling rate is null by itself when there is no cooling at that depth, and cooling_from_C
// goes with the rate at the hardened depth, not with those at the threshold's depth or the
// surface.
Json hardeningJson(const HardeningFigures& h) {
  return Json{{"threshold", h.threshold},
              {"threshold_C", h.thresholdC},
              {"criterion",
               Json{{"cooling_measure", "mean cooling rate from min(800 °C, peak) to 500 °C"},
                    {"critical_rate_K_s", orNull(h.criticalRateKs)},
                    {"min_time_above_ms", orNull(h.minTimeAboveMs)}}},
              {"applicable", h.applicable()},
              {"verdict", hardeningVerdictName(h.verdict)},
              {"hardened_depth_mm", orNull(h.hardenedDepthMm)},
              {"threshold_depth_mm", orNull(h.thresholdDepthMm)},
              {"cooling_from_C", h.atHardenedDepth ? Json(h.atHardenedDepth->fromC) : Json(nullptr)},
              {"mean_cooling_rate_K_s", rateOrNull(h.atHardenedDepth)},
              {"threshold_depth_mean_cooling_rate_K_s", rateOrNull(h.atThresholdDepth)},
              {"surface_mean_cooling_rate_K_s", rateOrNull(h.atSurface)},
              {"surface_time_above_ms", orNull(h.surfaceTimeAboveMs)}};
}

// The arrays per point have one entry for every point of the run, in the run's order, even where
// there is no answer. Each entry repeats the point's j, so that it can be matched with the
// "points" array of the document.
Json answersJson(const RunFigures& f) {
  const AnswerFigures& a = f.answers;
  Json j;
  Json thresholds = Json::array();
  for (const ThresholdFigures& t : a.thresholds) {
    Json points = Json::array();
    for (std::size_t i = 0; i < f.points.size(); ++i) {
      // Looked up by the point's position i, not by its j. A null pointer means no answer for this
      // point, and then all four figures are null.
      const ThresholdAtPointFigures* at = thresholdAt(t, i);
      points.push_back(Json{{"j", f.points[i].j},
                            {"heating_time_ms", at ? orNull(at->heatingTimeMs) : Json(nullptr)},
                            {"cooling_time_ms", at ? orNull(at->coolingTimeMs) : Json(nullptr)},
                            {"time_above_ms", at ? orNull(at->timeAboveMs) : Json(nullptr)},
                            {"cooling_rate_K_s", at ? orNull(at->coolingRateKs) : Json(nullptr)}});
    }
    thresholds.push_back(Json{{"name", t.name},
                              {"temperature_C", t.celsius},
                              {"depth_reached_mm", orNull(t.depthReachedMm)},
                              {"points", points}});
  }
  j["thresholds"] = thresholds;
  Json t85 = Json::array();
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    t85.push_back(Json{{"j", f.points[i].j}, {"t8_5_ms", orNull(t85At(a, i))}});
  }
  j["t8_5"] = t85;
  Json cooling = Json::array();
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    const auto c = coolingAt(a, i);
    cooling.push_back(Json{{"j", f.points[i].j},
                           {"from_C", c ? Json(c->fromC) : Json(nullptr)},
                           {"time_ms", c ? Json(c->timeMs) : Json(nullptr)},
                           {"mean_rate_K_s", rateOrNull(c)}});
  }
  j["cooling_to_500"] = cooling;
  j["hardening"] = a.hardening ? hardeningJson(*a.hardening) : Json(nullptr);
  if (a.melting) {
    j["melting"] = Json{{"temperature_C", a.melting->meltingC},
                        {"melts", a.melting->melts},
                        {"melted_depth_mm", orNull(a.melting->meltedDepthMm)}};
    // These keys are added to the object just made, so they appear only when latent heat was taken
    // into account; without them the object has its three basic keys.
    if (a.melting->latentHeat) {
      j["melting"]["liquidus_C"] = orNull(a.melting->liquidusC);
      j["melting"]["mushy_depth_mm"] = orNull(a.melting->mushyDepthMm);
      j["melting"]["surface_melting_ms"] = orNull(a.melting->meltingMs);
      j["melting"]["surface_liquid_ms"] = orNull(a.melting->liquidMs);
    }
  } else {
    j["melting"] = nullptr;
  }
  return j;
}

}  // namespace

// Keys come out in the order they are first assigned here, so moving a statement changes the
// file's layout. The case must be in place before the numerical block, which overwrites values
// inside it.
nlohmann::ordered_json runJson(const RunFigures& figures) {
  Json j;
  j["program"] = Json{{"name", figures.program.name}, {"version", figures.program.version}};
  j["case"] = caseJson(figures.inputCase);
  if (const auto& n = figures.numerical) {
    // The flux and surface peak the solver found stand in the case's place.
    j["case"]["power_density_W_cm2"] = n->fluxWm2 * 1.0e-4;
    // Both forms of the flux are replaced together, or the document would contradict itself.
    // flux_from is left as caseJson set it.
    j["case"]["flux_W_m2"] = n->fluxWm2;
    j["case"]["surface_max_C"] = n->surfacePeakC;
    j["numerical"] = Json{{"estimated_error", n->estimatedError}, {"tolerance", n->tolerance},
                          {"converged", n->converged},            {"level", n->level},
                          {"nodes", n->nodes},                    {"steps", n->steps}};
    // A Json made with no argument is null, the same result as orNull gives.
    j["numerical"]["rate_error"] = n->rateError ? Json(*n->rateError) : Json();
    j["numerical"]["crossing_error_ms"] = n->crossingErrorMs ? Json(*n->crossingErrorMs) : Json();
  }
  // The points are at these depths (--depths) rather than the case's own;
  // a run at the case's own points writes what it always has.
  if (figures.depthsMm) j["depths_mm"] = *figures.depthsMm;
  Json points = Json::array();
  if (figures.history) j["history"] = historyJson(*figures.history);
  if (figures.spot) j["spot"] = spotJson(*figures.spot);
  // The error keys need both a history and a numerical solution; a numerical run without a history
  // passes false.
  for (const PointFigures& p : figures.points) points.push_back(pointJson(p, figures.history.has_value(), figures.history && figures.numerical));
  j["points"] = points;
  j["answers"] = answersJson(figures);
  Json warnings = Json::array();
  for (const std::string& w : figures.warnings) warnings.push_back(w);
  j["warnings"] = warnings;
  return j;
}

// Gives an array with one object per row, in the sweep's order. A refused row keeps its place,
// with its line, its cells and the reason, so that rows can be matched with the cases.
nlohmann::ordered_json sweepJson(const SweepFigures& sweep) {
  Json all = Json::array();
  for (const SweepRowFigures& r : sweep.rows) {
    Json j;
    j["line"] = r.line;
    Json cells = Json::object();
    // A row with fewer cells than there are columns gets empty strings for the rest: with three
    // columns and two cells, the third is "". Cells beyond the last column are not written.
    for (std::size_t k = 0; k < sweep.columns.size(); ++k) cells[sweep.columns[k]] = k < r.cells.size() ? r.cells[k] : "";
    j["case_columns"] = cells;
    j["status"] = r.refusal ? "refused" : "ok";
    j["reason"] = r.refusal ? Json(*r.refusal) : Json(nullptr);
    if (sweep.solve) {
      // When the sweep solves, every row has a "solution" key, null if nothing was solved for that
      // row, so that rows keep the same shape.
      Json solution = nullptr;
      if (r.solve) {
        const SweepSolveFigures& sv = *r.solve;
        // The one that was given decides what was sought: with the pulse given it is the power
        // density, otherwise the pulse.
        solution = Json{{"solved_for", sv.pulseGiven ? "power_density" : "pulse"},
                        {"target_depth_mm", sv.targetDepthMm},
                        {"threshold", sv.threshold}};
        // Without a result only the question stays: what was sought, the target depth and the
        // threshold.
        if (const auto& res = sv.result) {
          solution["pulse_ms"] = orNull(res->pulseMs);
          solution["power_density_W_cm2"] = orNull(res->powerDensity);
          solution["surface_peak_C"] = orNull(res->surfacePeakC);
          solution["surface_limit_C"] = orNull(res->surfaceLimitC);
          solution["limit_margin_K"] = orNull(res->marginK);
          solution["check_depth_mm"] = orNull(res->checkedDepthMm);
          solution["check_deviation"] = orNull(res->depthError);
        }
      }
      j["solution"] = solution;
    }
    if (r.figures) {
      const Json doc = runJson(*r.figures);
      // The run's keys are laid flat into the row. An equal key would overwrite the row's own, so
      // a new key in runJson must not be called line, case_columns, status, reason or solution.
      for (auto it = doc.begin(); it != doc.end(); ++it) j[it.key()] = it.value();
    } else {
      // A row without figures has no run document to bring the program's name and version, so they
      // are put in here.
      j["program"] = Json{{"name", sweep.program.name}, {"version", sweep.program.version}};
    }
    all.push_back(j);
  }
  return all;
}

std::string sweepJsonText(const SweepFigures& sweep) {
  return sweepJson(sweep).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string runJsonText(const RunFigures& figures) {
  // Invalid UTF-8 in a name is replaced rather than thrown: a material name
  // should not cost the user the whole file.
  return runJson(figures).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The whole text is built before writeOutput is called, so an exception while building it comes
// before any output is begun.
void writeRunJson(const std::string& path, const RunFigures& figures, std::ostream& standardOutput) {
  writeOutput(path, runJsonText(figures), standardOutput);
}

}  // namespace ph
