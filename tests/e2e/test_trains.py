"""Trains, shaped pulses and plates from the real binary, with pipes for
standard input and output: the heat build-up users quote (C45 heated to
1350 °C by one 5 ms pulse reaches 1497 °C on the second pulse at 10 Hz and
2046 °C on the tenth, 723 °C just before it), a 1 mm plate that settles to
323 °C, every output of such a case, a single pulse unchanged by the train's
options, and each bad input's one line with status 64."""

import csv
import io
import json
import os
import unittest

import harness

C45_TRAIN = ["--material", "c45", "--pulse", "5", "--surface-max", "1350", "--pulses", "10", "--period", "100"]


class Trains(harness.ProgramFolder):
    prefix = "pulseheat-trains-"
    timeout = 120

    def test_the_heat_build_up_of_a_ten_hertz_train_on_c45(self):
        run = self.json_of(*C45_TRAIN)
        surface = run["points"][0]
        pulses = surface["pulses"]
        self.assertEqual(len(pulses), 10)
        self.assertAlmostEqual(pulses[0]["peak_C"], 1350, places=6)
        self.assertAlmostEqual(pulses[1]["peak_C"], 1497, delta=0.5)
        self.assertAlmostEqual(pulses[9]["peak_C"], 2046, delta=0.5)
        self.assertAlmostEqual(pulses[9]["before_C"], 723, delta=0.5)
        self.assertAlmostEqual(pulses[9]["peak_time_ms"], 905, places=9)
        # The global peak is the tenth pulse's; the surface maximum stays one pulse's.
        self.assertAlmostEqual(surface["max_temperature_C"], pulses[9]["peak_C"], delta=1e-3)
        self.assertEqual(run["case"]["surface_max_C"], 1350)
        self.assertEqual((run["case"]["pulses"], run["case"]["period_ms"]), (10, 100))
        self.assertAlmostEqual(run["history"]["surface_peak_C"], 2046, delta=0.5)
        # Every point builds up: each pulse hotter than the one before, and
        # warmer before it starts.
        for p in run["points"]:
            peaks = [q["peak_C"] for q in p["pulses"]]
            befores = [q["before_C"] for q in p["pulses"]]
            self.assertEqual(peaks, sorted(peaks))
            self.assertEqual(befores, sorted(befores))
        # A level is passed once per pulse: up and down in turn, the time
        # above the sum of the stays.
        ac3 = next(t for t in run["answers"]["thresholds"] if t["name"] == "Ac3")
        at_surface = ac3["points"][0]
        self.assertIsNotNone(at_surface["heating_time_ms"])
        level = next(c for c in surface["crossings"] if c["level_C"] == 800)
        passages = level["passages"]
        self.assertEqual([x["heating"] for x in passages], [True, False] * (len(passages) // 2))
        stays = sum(passages[i + 1]["time_ms"] - passages[i]["time_ms"] for i in range(0, len(passages), 2))
        self.assertAlmostEqual(level["time_above_ms"], stays, places=6)
        # The table's first passage up, in single precision.
        self.assertAlmostEqual(level["heating_time_ms"], passages[0]["time_ms"], delta=1e-6 * passages[0]["time_ms"])
        # t8/5 after the last passage of 800 °C.
        t85 = run["answers"]["t8_5"][0]["t8_5_ms"]
        last_down = passages[-1]["time_ms"]
        self.assertGreater(t85, 0)
        self.assertGreater(last_down, 900)

    def test_a_real_materials_train_gives_its_pulses_and_passages_with_their_errors(self):
        args = ["--material", "c45", "--properties", "tables", "--pulse", "5", "--pulses", "4", "--period", "50",
                "--power-density", "9000", "--points", "4", "--depth", "0.2"]
        run = self.json_of(*args)
        self.assertIn("numerical", run)
        for p in run["points"]:
            pulses = p["pulses"]
            self.assertEqual(len(pulses), 4)
            peaks = [q["peak_C"] for q in pulses]
            self.assertEqual(peaks, sorted(peaks))
            for q in pulses:
                self.assertLess(q["peak_error_K"], 1e-4 * (p["max_temperature_C"] - 20) + 1e-9)
                self.assertIsNotNone(q["before_error_K"])
            for c in p["crossings"]:
                kinds = [x["heating"] for x in c["passages"]]
                self.assertEqual(kinds, [True, False] * (len(kinds) // 2))
                for x in c["passages"]:
                    self.assertIn("time_error_ms", x)
        surface = run["points"][0]
        self.assertGreater(max(len(c["passages"]) for c in surface["crossings"]), 2)
        # The CSV carries the same, its estimates beside.
        status, out, err = self.run_program(*args, "--batch", "--lang", "en", "--csv", "-")
        self.assertEqual((status, err), (0, ""))
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertAlmostEqual(float(rows[0]["pulse_4_peak_C"]), surface["pulses"][3]["peak_C"], places=6)
        self.assertAlmostEqual(float(rows[0]["pulse_4_peak_error_K"]), surface["pulses"][3]["peak_error_K"])
        self.assertEqual(len(rows[0]["Ac3_passages_ms"].split(";")), len(rows[0]["Ac3_passages_error_ms"].split(";")))

    def test_a_plate_settles_to_its_energy_over_its_heat_capacity(self):
        run = self.json_of("--material", "c45", "--pulse", "5", "--surface-max", "1350", "--thickness", "1",
                           "--depth", "1", "--threshold", "lo=322", "--threshold", "hi=324")
        self.assertAlmostEqual(run["history"]["plate_limit_C"], 323.0, delta=0.05)
        self.assertEqual(run["case"]["thickness_mm"], 1)
        back = run["points"][-1]
        self.assertAlmostEqual(back["depth_mm"], 1, places=6)
        self.assertTrue(back["peak_is_limit"])
        self.assertIsNone(back["time_of_max_ms"])
        self.assertAlmostEqual(back["max_temperature_C"], 323.0, delta=0.05)
        thresholds = {t["name"]: t for t in run["answers"]["thresholds"]}
        # The whole plate passes 322 °C and stays above it; the last point
        # does so 51.8 ms after the pulse's start, and the hottest is back
        # below 324 °C by then: from there on every depth is within 322 and
        # 324 °C.
        lo = thresholds["lo"]
        self.assertEqual(lo["depth_reached_mm"], 1)
        self.assertTrue(all(p["cooling_time_ms"] is None for p in lo["points"]))
        last_up = max(p["heating_time_ms"] for p in lo["points"])
        last_down = max(p["cooling_time_ms"] or 0 for p in thresholds["hi"]["points"])
        self.assertLess(max(last_up, last_down), 52)
        self.assertGreater(max(last_up, last_down), 50)

    def test_a_real_materials_plate_keeps_the_levels_it_stays_above(self):
        # A thin plate whose limit lies above the lower levels: they are
        # passed on the way up and never again. The numerical solver on the
        # constant material is held to the exact plate's ladder, level by
        # level, with the outputs of a level it stays above left empty.
        plate = ["--material", "c45", "--pulse", "5", "--power-density", "10000", "--thickness", "0.2",
                 "--depths", "0,0.1,0.2", "--no-report"]
        exact = self.json_of(*plate, "--solver", "exact")
        numerical = self.json_of(*plate, "--solver", "numerical")
        self.assertAlmostEqual(exact["history"]["plate_limit_C"], 683.48, delta=0.01)
        for e, n in zip(exact["points"], numerical["points"]):
            with self.subTest(depth=e["depth_mm"]):
                self.assertTrue(n["crosses_levels"])
                self.assertEqual(len(n["crossings"]), len(e["crossings"]))
                ends_above = 0
                for a, b in zip(e["crossings"], n["crossings"]):
                    self.assertEqual(a["heating_time_ms"] is None, b["heating_time_ms"] is None)
                    self.assertEqual(a["cooling_time_ms"] is None, b["cooling_time_ms"] is None)
                    self.assertEqual(a["time_above_ms"] is None, b["time_above_ms"] is None)
                    if a["heating_time_ms"] is not None:
                        self.assertAlmostEqual(b["heating_time_ms"], a["heating_time_ms"], delta=2e-3)
                        ends_above += a["cooling_time_ms"] is None
                    if a["cooling_time_ms"] is not None:
                        self.assertAlmostEqual(b["cooling_time_ms"], a["cooling_time_ms"], delta=2e-3)
                self.assertGreater(ends_above, 0)
                # A point that heats towards the limit all the while has no
                # cooling, as on the exact plate.
                self.assertEqual(e["max_cooling_rate_K_s"] is None, n["max_cooling_rate_K_s"] is None)
        status, out, err = self.run_program(*plate, "--solver", "numerical", "--batch", "--lang", "en")
        self.assertEqual((status, err), (0, ""))
        self.assertNotIn("crosses no level", out)

    def test_every_output_of_a_shaped_pulse_on_a_plate(self):
        with open(self.path("shaped.toml"), "w") as f:
            f.write('material = "c45"\nschedule = [[0, 0], [1, 1], [4, 1], [4, 0.5], [6, 0.5]]\n'
                    "power-density = 20000\npulses = 3\nperiod = 20\nthickness = 2\n")
        status, out, err = self.run_program("--case", "shaped.toml", "--batch", "--lang", "en", "--json", "run.json",
                                            "--csv", "run.csv", "--plot", "run.png")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("shaped pulse of 5 points over 6 ms", out)
        self.assertIn("train of 3 pulses, one every 20 ms", out)
        self.assertIn("plate 2 mm thick", out)
        with open(self.path("run.json")) as f:
            run = json.load(f)
        self.assertEqual(run["case"]["schedule"], [[0, 0], [1, 1], [4, 1], [4, 0.5], [6, 0.5]])
        self.assertEqual(run["case"]["pulse_ms"], 6)
        with open(self.path("run.csv")) as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 16)
        for k in range(1, 4):
            self.assertAlmostEqual(float(rows[0]["pulse_%d_peak_C" % k]), run["points"][0]["pulses"][k - 1]["peak_C"])
        ac3 = rows[0]["Ac3_passages_ms"].split(";")
        self.assertEqual(len(ac3) % 2, 0)
        self.assertGreater(os.path.getsize(self.path("run.png")), 10000)
        # data.out heads with the hottest the surface gets.
        with open(self.path("data.out"), "rb") as f:
            report = f.read().decode("cp866")
        self.assertIn("Tmax= %d." % round(run["history"]["surface_peak_C"]), report)

    def test_one_pulse_is_no_train(self):
        one = ["--material", "c45", "--pulse", "5", "--power-density", "25000"]
        status, plain, err = self.run_program(*one, "--batch", "--lang", "en", "--json", "-", "--report", "a.out")
        self.assertEqual((status, err), (0, ""))
        status, single, err = self.run_program(*one, "--pulses", "1", "--period", "50", "--batch", "--lang", "en",
                                               "--json", "-", "--report", "b.out")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(plain, single)
        with open(self.path("a.out"), "rb") as a, open(self.path("b.out"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_each_bad_input_gets_one_line_and_status_64(self):
        with open(self.path("back.toml"), "w") as f:
            f.write("schedule = [[0, 1], [2, 1], [1, 0]]\n")
        with open(self.path("negative.toml"), "w") as f:
            f.write("schedule = [[0, 1], [1, -0.5]]\n")
        cases = [
            (["--pulse", "5", "--pulses", "3", "--period", "4"],
             "pulseheat: --period: given 4; accepted: a period in ms of at least the pulse's 5 ms and at most 1e6"),
            (["--case", "back.toml"],
             "pulseheat: back.toml:1: schedule: given point 3 [1, 0] earlier than point 2 [2, 1]; accepted: a "
             "schedule [[ms, fraction], ...] of at least two points: times from 0 to 10000 ms, none before the one "
             "above it and none given more than twice (twice: a step), fractions of the power from 0 to 1000, some "
             "power, lasting at least 0.001 ms"),
            (["--case", "negative.toml"],
             "pulseheat: negative.toml:1: schedule: given point 2 [1, -0.5]; accepted: a schedule [[ms, fraction], "
             "...] of at least two points: times from 0 to 10000 ms, none before the one above it and none given "
             "more than twice (twice: a step), fractions of the power from 0 to 1000, some power, lasting at least "
             "0.001 ms"),
            (["--thickness", "0"], "pulseheat: --thickness: given 0; accepted: a plate thickness in mm from 0.001 to "
                                   "1000"),
            (["--thickness", "0.2", "--depth", "0.3"],
             "pulseheat: --depth: given 0.3; accepted: a depth in mm from 0.001 to the plate's thickness 0.2"),
            (["--thickness", "0.2", "--depths", "0,0.1,0.3"],
             "pulseheat: --depths: given 0.3 in the list; accepted: depths in mm from 0 to the plate's thickness "
             "0.2, separated by commas, rising"),
            (["--thickness", "0.2", "--depths", "0,0.2001", "--spot", "disc:1", "--power", "200",
              "--absorptivity", "0.5"],
             "pulseheat: --depths: given 0.2001 in the list; accepted: depths in mm from 0 to the plate's "
             "thickness 0.2, separated by commas, rising"),
            (["--case", "back.toml", "--pulse", "2"],
             "pulseheat: --pulse: given 2 with back.toml:1: schedule; accepted: either a pulse length or a schedule, "
             "not both (the schedule's last time is its length)"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                status, out, err = self.run_program(*args, "--batch")
                self.assertEqual((status, out, err), (64, "", line + "\n"))
        self.assertFalse(os.path.exists(self.path("data.out")))
        # The back face itself is a depth of the plate.
        status, out, err = self.run_program("--thickness", "0.2", "--depths", "0,0.2", "--batch", "--no-report")
        self.assertEqual((status, err), (0, ""))

    def test_a_trains_solve_and_window(self):
        status, out, err = self.run_program(*C45_TRAIN[:4], *C45_TRAIN[6:], "--solve", "--target-depth", "0.3",
                                            "--json", "solved.json", "--lang", "en")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("Solved for the power density that brings Ac3 798 °C to 0.3 mm (c45)", out)
        with open(self.path("solved.json")) as f:
            solved = json.load(f)
        ac3 = next(t for t in solved["answers"]["thresholds"] if t["name"] == "Ac3")
        self.assertAlmostEqual(ac3["depth_reached_mm"], 0.3, places=10)
        self.assertEqual(solved["case"]["pulses"], 10)
        status, out, err = self.run_program("--material", "c45", "--pulses", "3", "--period", "20", "--window-pulse",
                                            "1:20:3", "--window-power-density", "1e4:4e4:3", "--csv", "w.csv",
                                            "--lang", "en")
        self.assertEqual((status, err), (0, ""))
        with open(self.path("w.csv")) as f:
            self.assertEqual(len(list(csv.DictReader(f))), 9)

    def test_compute_on_the_terminal_gives_the_trains_figures_as_batch_does(self):
        from test_batch import menu_shown
        from test_command_line import WithArgs
        with WithArgs(C45_TRAIN + ["--json", "run.json", "--report", "run.out"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.assertEqual(t.wait_exit(), 0)
            terminal = json.loads(t.file("run.json"))
            report = t.file("run.out")
        batch = self.json_of(*C45_TRAIN)
        self.assertEqual(terminal["points"], batch["points"])
        self.assertEqual(terminal["answers"], batch["answers"])
        self.assertIn(b"Tmax= 2046.", report)


if __name__ == "__main__":
    unittest.main()
