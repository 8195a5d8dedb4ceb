"""A beam through a finite spot from the real binary, with pipes for standard
input and output: the 1-D model's error users quote (on C45 a 0.6 mm disc for
5 ms heats the surface centre to 0.71 of the 1-D rise, a 2 mm disc for 50 ms
to 0.73), every output of a standing and of a scanning spot, a solve of each
figure, a power-by-speed window, a spot on a plate (its back face against the
image sum of the disc's closed form), and each bad input's one line with status
64."""

import csv
import io
import json
import math
import os
import unittest

import harness

C45 = ["--material", "c45", "--absorptivity", "0.5"]


def disc_axis_rise(q, k, a, radius, z, t):
    """The disc on its axis under a step of q switched on t seconds ago."""

    def ierfc(x):
        return math.exp(-x * x) / math.sqrt(math.pi) - x * math.erfc(x)

    s = 2 * math.sqrt(a * t)
    return 2 * q * math.sqrt(a * t) / k * (ierfc(z / s) - ierfc(math.hypot(z, radius) / s))


class Spot(harness.ProgramFolder):
    prefix = "pulseheat-spot-"
    timeout = 300

    def test_the_one_dimensional_models_error_is_stated_with_the_issues_figures(self):
        for diameter, pulse, power, ratio in (("0.6", "5", "300", 0.71), ("2", "50", "3000", 0.73)):
            j = self.json_of(*C45, "--spot", "disc:" + diameter, "--power", power, "--pulse", pulse)
            model = j["spot"]["one_dimensional_model"]
            self.assertAlmostEqual(model["rise_ratio"], ratio, delta=0.005)
            # The spot's surface centre against the closed form, the model's
            # against the uniform surface's 2q·sqrt(a·t/π)/k.
            c = j["case"]
            q, k, a, t = c["power_density_W_cm2"] * 1e4, c["conductivity_W_mK"], c["diffusivity_m2_s"], float(pulse) / 1e3
            spot_rise = disc_axis_rise(q, k, a, float(diameter) / 2e3, 0, t)
            self.assertAlmostEqual((j["spot"]["surface_peak_C"] - 20) / spot_rise, 1, delta=1e-8)
            self.assertAlmostEqual((model["surface_peak_C"] - 20) / (2 * q * math.sqrt(a * t / math.pi) / k), 1,
                                   delta=1e-8)
            self.assertTrue(model["off_by_more_than_5_percent"])
            self.assertTrue(any(w.startswith("the 1-D model of a uniform surface") for w in j["warnings"]))
            self.assertEqual(c["flux_from"], "beam")
            self.assertEqual(c["beam"]["spot"], {"shape": "disc", "diameter_mm": float(diameter)})
            # The answers are the spot's: Ac3 reaches less deep than the model says.
            ac3 = next(t for t in model["thresholds"] if t["name"] == "Ac3")
            answered = next(t for t in j["answers"]["thresholds"] if t["name"] == "Ac3")
            self.assertAlmostEqual(answered["depth_reached_mm"], ac3["spot_depth_mm"], delta=1e-9)
            self.assertLess(ac3["spot_depth_mm"], ac3["model_depth_mm"])

    def test_a_standing_spots_report_summary_and_csv(self):
        status, out, err = self.run_program(*C45, "--spot", "disc:0.6", "--power", "300", "--pulse", "5", "--batch",
                                            "--lang", "en", "--csv", "c.csv")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("a disc spot of 0.6 mm, 300 W of which 0.5 absorbed (150 W), standing still for 5 ms", out)
        self.assertIn("The 1-D model (a uniform surface at the centre's 53051.6 W/cm²), under the hottest point:", out)
        with open(self.path("data.out"), "rb") as f:
            report = f.read().decode("cp866").replace("\r", "")
        # The design's echo, with the centre's power density and the hottest
        # point's peak.
        self.assertIn("power density at the surface               q   =    5.31E+04 W/cm**2", report)
        self.assertIn("max temperature of the surface             Tmax= 2220.       oC", report)
        with open(self.path("c.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 16)
        self.assertEqual({r["spot"] for r in rows}, {"disc:0.6"})
        self.assertAlmostEqual(float(rows[0]["centre_power_density_W_cm2"]) / (150 / (math.pi * 0.03 ** 2)), 1, delta=1e-15)

    def test_a_scanning_spot_gives_its_dwell_and_times_from_its_centre_passing(self):
        j = self.json_of(*C45, "--spot", "gaussian:0.6", "--power", "300", "--speed", "40")
        self.assertEqual(j["spot"]["dwell_ms"], 15)
        self.assertNotIn("pulse_ms", j["case"])
        self.assertEqual(j["case"]["beam"]["speed_mm_s"], 40)
        surface = j["points"][0]
        # The surface peaks just after the centre passes; each point heats
        # before it (negative times) and cools after.
        self.assertGreater(surface["time_of_max_ms"], 0)
        self.assertLess(surface["time_of_max_ms"], 2)
        crossing = surface["crossings"][0]
        self.assertLess(crossing["heating_time_ms"], 0)
        self.assertGreater(crossing["cooling_time_ms"], 0)
        status, out, err = self.run_program(*C45, "--spot", "gaussian:0.6", "--power", "300", "--speed", "40",
                                            "--batch", "--lang", "ru")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("движется со скоростью 40 мм/с (время прохода 15 мс)", out)

    def test_a_solve_finds_the_figure_left_out_and_a_steady_state_is_refused(self):
        for given, found in ((["--pulse", "50"], "beam power"), (["--power", "500"], "pulse length"),
                             (["--spot", "gaussian:2", "--power", "400", "--scan"], "scanning speed")):
            status, out, err = self.run_program(*C45, "--spot", "disc:2", *given, "--solve", "--target-depth", "0.3",
                                                "--lang", "en", "--json", "found.json")
            self.assertEqual((status, err), (0, ""), given)
            self.assertIn("Solved for the " + found + " that brings Ac3 798 °C to 0.3 mm (c45)", out)
            with open(self.path("found.json")) as f:
                j = json.load(f)
            ac3 = next(t for t in j["answers"]["thresholds"] if t["name"] == "Ac3")
            self.assertAlmostEqual(ac3["depth_reached_mm"], 0.3, delta=1e-6)
        status, out, err = self.run_program(*C45, "--spot", "disc:2", "--power", "30", "--solve", "--target-depth",
                                            "0.3", "--lang", "en")
        self.assertEqual(status, 64)
        self.assertEqual(out, "")
        # The steady state on the disc's axis, (q/k)·(sqrt(z² + R²) - z).
        q = 15 / (math.pi * 1e-6)
        steady = 20 + q / 49.8 * (math.hypot(0.3e-3, 1e-3) - 0.3e-3)
        self.assertEqual(err, "pulseheat: --solve: no solution: with a power of 30 W the spot's steady state brings "
                              "0.3 mm to %s °C at most, not above the threshold 798 °C: no pulse reaches it\n"
                              % f"{steady:.6g}")

    def test_a_power_by_speed_window(self):
        status, out, err = self.run_program(*C45, "--spot", "gaussian:2", "--window-power", "100:3000:4",
                                            "--window-speed", "5:500:3", "--csv", "w.csv", "--lang", "en")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Process window of c45 under a spot: 12 cells (3 scanning speeds from 5 to 500 "
                                       "mm/s × 4 beam powers from 100 to 3000 W)"), out)
        with open(self.path("w.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 12)
        speeds = sorted({float(r["speed_mm_s"]) for r in rows})
        self.assertEqual(len(speeds), 3)
        for got, want in zip(speeds, (5, 50, 500)):
            self.assertAlmostEqual(got / want, 1, delta=1e-12)
        # More power at one speed heats the hottest point more.
        at5 = [float(r["surface_peak_C"]) for r in rows if float(r["speed_mm_s"]) == 5]
        self.assertEqual(at5, sorted(at5))

    def test_a_spot_on_a_plate(self):
        # A 2 mm disc for 50 ms on a 1 mm plate: its back face against the
        # half-space's closed form summed over the images at 2nL ± z, peak by
        # golden sections; every output written; a plate far thicker than
        # the heat travels is the half-space.
        args = [*C45, "--spot", "disc:2", "--power", "500", "--pulse", "50"]
        j = self.json_of(*args, "--thickness", "1", "--depths", "0,0.5,1")
        self.assertEqual(j["case"]["thickness_mm"], 1.0)
        q, k, a, radius, plate, tp = 250 / (math.pi * 1e-6), 49.8, 49.8 / (7850 * 480), 1e-3, 1e-3, 50e-3

        def plate_rise(z, t):
            def step(s):
                if s <= 0:
                    return 0.0
                total, n = disc_axis_rise(q, k, a, radius, z, s), 1
                while True:
                    add = (disc_axis_rise(q, k, a, radius, 2 * n * plate - z, s) +
                           disc_axis_rise(q, k, a, radius, 2 * n * plate + z, s))
                    total, n = total + add, n + 1
                    if add < 1e-18 * total:
                        return total
            return step(t) - step(t - tp)

        lo, hi = tp, 1.0
        for _ in range(120):
            m1, m2 = lo + 0.381966 * (hi - lo), hi - 0.381966 * (hi - lo)
            if plate_rise(plate, m1) < plate_rise(plate, m2):
                lo = m1
            else:
                hi = m2
        back = next(p for p in j["points"] if p["depth_mm"] == 1.0)
        self.assertAlmostEqual(back["max_temperature_C"] - 20, plate_rise(plate, 0.5 * (lo + hi)), delta=1e-7 * 500)
        self.assertAlmostEqual(back["time_of_max_ms"], 0.5e3 * (lo + hi), delta=1e-4)
        surface = j["points"][0]
        self.assertAlmostEqual(surface["max_temperature_C"] - 20, plate_rise(0, tp), delta=1e-7 * 1000)
        # The default depths end at the back face of a thinner plate; every output.
        status, out, err = self.run_program(*args, "--thickness", "0.2", "--batch", "--lang", "en", "--csv", "p.csv",
                                            "--plot", "p.svg", "--json", "p.json")
        self.assertEqual((status, err), (0, ""))
        with open(self.path("p.json")) as f:
            self.assertAlmostEqual(json.load(f)["points"][-1]["depth_mm"], 0.2, delta=1e-7)
        with open(self.path("p.csv"), newline="") as f:
            self.assertEqual(len(list(csv.DictReader(f))), 16)
        self.assertTrue(os.path.getsize(self.path("p.svg")) > 1000)
        with open(self.path("data.out"), encoding="utf-8", errors="replace") as f:
            self.assertIn("7.96E+03 W/cm**2", f.read())
        # Ac3 reaches through a 0.2 mm plate: its depth is the thickness.
        self.assertIn("Ac3 (798 °C):   0.2 mm", out)
        # The summary names the plate, and that a finite spot's plate has no
        # uniform limit; no line is left empty for it.
        self.assertEqual(out.splitlines()[2],
                         "plate 0.2 mm thick, insulated at its back: under the spot it cools back to the ambient 20 °C")
        status, ru, err = self.run_program(*args, "--thickness", "0.2", "--batch", "--lang", "ru", "--no-report")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("пластина толщиной 0.2 мм, теплоизолированная сзади: под пятном", ru.splitlines()[2])
        thick, half = self.json_of(*args, "--thickness", "60"), self.json_of(*args)
        # A finite spot spreads its heat sideways for ever: no uniform limit.
        self.assertIsNone(thick["history"]["plate_limit_C"])
        self.assertFalse(any(p["peak_is_limit"] for p in thick["points"]))
        for p, h in zip(thick["points"], half["points"]):
            self.assertAlmostEqual(p["max_temperature_C"], h["max_temperature_C"], delta=1e-8 * h["max_temperature_C"])
        # Scanning on a plate, and the 1-D model's plate beside it.
        j = self.json_of(*C45, "--spot", "gaussian:1", "--power", "300", "--speed", "20", "--thickness", "0.5")
        self.assertGreater(j["points"][-1]["max_temperature_C"], 20)
        self.assertIn("one_dimensional_model", j["spot"])

    def test_a_solve_on_a_plate_has_no_steady_state(self):
        status, out, err = self.run_program(*C45, "--spot", "disc:2", "--power", "500", "--thickness", "1", "--solve",
                                            "--target-depth", "0.3", "--lang", "en", "--json", "found.json")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("Solved for the pulse length that brings Ac3 798 °C to 0.3 mm (c45)", out)
        with open(self.path("found.json")) as f:
            ac3 = next(t for t in json.load(f)["answers"]["thresholds"] if t["name"] == "Ac3")
        self.assertAlmostEqual(ac3["depth_reached_mm"], 0.3, delta=1e-6)
        status, out, err = self.run_program(*C45, "--spot", "disc:2", "--power", "30", "--thickness", "1", "--solve",
                                            "--target-depth", "0.3", "--lang", "en")
        self.assertEqual((status, out), (64, ""))
        self.assertRegex(err, r"^pulseheat: --solve: no solution: with a power of 30 W even a pulse of 10000 ms, the "
                              r"longest accepted, brings the threshold 798 °C only to 0 mm \(0\.3 mm to [0-9.]+ °C; "
                              r"under a finite spot a plate has no steady state\)\n$")
        status, out, err = self.run_program(*C45, "--spot", "gaussian:2", "--power", "20", "--scan", "--thickness",
                                            "1", "--solve", "--target-depth", "0.3", "--lang", "en")
        self.assertEqual((status, out), (64, ""))
        self.assertIn("even a speed of 0.001 mm/s, the slowest accepted", err)
        status, out, err = self.run_program(*C45, "--spot", "disc:2", "--thickness", "1", "--window-power",
                                            "100:1000:3", "--window-pulse", "5:50:2", "--lang", "en")
        self.assertEqual((status, err), (0, ""))

    def test_each_bad_input_is_one_line_with_status_64(self):
        for args, line in (
                (["--spot", "disc:0", "--power", "3", "--absorptivity", "1"],
                 'pulseheat: --spot: given "disc:0"; accepted: disc:D, gaussian:D (D its 1/e² diameter) or '
                 "rectangle:WxL (W across the track, L along it), each size in mm from 0.001 to 1000"),
                (["--spot", "disc:1", "--power", "10", "--absorptivity", "1.5"],
                 "pulseheat: --absorptivity: given 1.5; accepted: an absorptivity above 0 and at most 1"),
                (["--spot", "disc:1", "--absorptivity", "0.5"],
                 "pulseheat: --power: not given, a spot (--spot) needs the beam's power; accepted: a beam power in W "
                 "from 0.001 to 1e7, or --solve to find it"),
                (["--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--speed", "10", "--pulse", "3"],
                 "pulseheat: --speed: given 10 with --pulse; accepted: either --pulse MS (the spot stands still) or "
                 "--speed MM_S (it scans along the track), not both"),
                (["--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--surface-max", "1000"],
                 "pulseheat: --surface-max: given 1000 with a spot (--spot); accepted: --power W and --absorptivity A "
                 "for a spot, or --solve for the power"),
                (["--spot", "disc:1", "--power", "10", "--absorptivity", "0.4", "--speed", "10", "--pulses", "3",
                  "--period", "10"],
                 "pulseheat: --pulses: given 3 with --speed; accepted: a train or a schedule for a spot that stands "
                 "still (--pulse); a scanning spot is on for ever")):
            status, out, err = self.run_program(*args, "--batch")
            self.assertEqual((status, out, err), (64, "", line + "\n"), args)
            self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main()
