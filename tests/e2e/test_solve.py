"""--solve and the process window of the real binary, run with pipes for
standard input and output: no terminal is needed or touched. A feasible solve
prints its figures and writes the found case's report and JSON; an infeasible
one says why on one line, with status 64, and leaves the folder as it was; a
small window writes N x M CSV rows and its plot."""

import csv
import io
import json
import os
import re
import shutil
import unittest

import harness


class SolveAndWindow(harness.ProgramFolder):
    prefix = "pulseheat-solve-"
    timeout = 60

    def test_a_feasible_solve_prints_its_figures_and_runs_the_found_case(self):
        status, out, err = self.run_program("--material", "42crmo4", "--solve", "--pulse", "20", "--target-depth",
                                            "0.3", "--json", "solved.json")
        self.assertEqual((status, err), (0, ""))
        lines = out.split("\n")
        self.assertEqual(lines[0], "Solved for the power density that brings Ac3 790 °C to 0.3 mm (42crmo4)")
        self.assertEqual(lines[1], "  pulse length   20 ms (given)")
        density = float(re.fullmatch(r"  power density  ([0-9.]+) W/cm² \(found\)", lines[2]).group(1))
        peak, margin = map(float, re.fullmatch(
            r"  surface peak   ([0-9.]+) °C, ([0-9.]+) K below the limit 1416 °C "
            r"\(the melting temperature of 42crmo4\)", lines[3]).groups())
        self.assertAlmostEqual(peak + margin, 1416, delta=0.1)
        # The preset's critical rate joins the criterion: the cooling at the
        # target depth is shown, and the check is of the hardened depth.
        self.assertRegex(lines[4], r"^  cooling        [0-9.]+ K/s at 0\.3 mm from 790 °C to 500 °C, at least 30 K/s "
                                   r"\(the critical rate of 42crmo4\)$")
        self.assertRegex(lines[5], r"^  check          hardened depth 0\.3 mm \(relative deviation from the target "
                                   r"[0-9.]+e-1[0-9]\)$")
        # Then the found case as --batch prints it.
        self.assertEqual(lines[6], "")
        self.assertTrue(lines[7].startswith("pulseheat ") and "case 42crmo4: pulse 20 ms" in lines[7], lines[7])
        self.assertIn("  Ac3 (790 °C):   0.3 mm", out)
        # The found case is computed as an entered one: its surface point
        # peaks at the surface peak found, at the end of the 20 ms pulse.
        surface = re.search(r"\n 1 +0 +([0-9.]+) +([0-9.]+) ", out)
        self.assertIsNotNone(surface, out)
        self.assertAlmostEqual(float(surface.group(1)), peak, delta=0.06)
        self.assertEqual(float(surface.group(2)), 20)

        with open(self.path("solved.json")) as f:
            j = json.load(f)
        self.assertEqual(j["case"]["pulse_ms"], 20)
        self.assertAlmostEqual(j["case"]["power_density_W_cm2"], density, delta=density * 1e-8)
        ac3 = [t for t in j["answers"]["thresholds"] if t["name"] == "Ac3"][0]
        self.assertLess(abs(ac3["depth_reached_mm"] - 0.3) / 0.3, 1e-6)
        self.assertTrue(os.path.getsize(self.path("data.out")) > 0, "the found case's report")

    def test_a_solve_for_the_pulse(self):
        status, out, err = self.run_program("--material", "c45", "--solve", "--power-density", "5000",
                                            "--target-depth", "0.2", "--target-threshold", "Ac1", "--lang", "ru")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Найдена длительность импульса, при которой Ac1 725 °C достигает 0.2 мм (c45)\n"
                                       "  длительность импульса  "), out)
        self.assertIn("  плотность мощности     5000 Вт/см² (задана)\n", out)

    def test_an_infeasible_solve_says_why_and_leaves_the_folder_alone(self):
        with open(self.path("data.out"), "wb") as f:
            f.write(b"an earlier report\r\n")
        status, out, err = self.run_program("--material", "42crmo4", "--solve", "--pulse", "2", "--target-depth",
                                            "0.3", "--json", "solved.json")
        self.assertEqual(status, 64)
        self.assertEqual(out, "")
        self.assertEqual(err.count("\n"), 1, err)
        m = re.fullmatch(r"pulseheat: --solve: no solution within the surface limit: with a 2 ms pulse the surface "
                         r"reaches ([0-9.]+) °C, above the limit 1416 °C; within the limit \(at most ([0-9.]+) "
                         r"W/cm²\) the threshold reaches ([0-9.]+) mm; a pulse of at least ([0-9.]+) ms reaches "
                         r"0\.3 mm\n", err)
        self.assertIsNotNone(m, err)
        self.assertGreater(float(m.group(1)), 1416)
        self.assertLess(float(m.group(3)), 0.3)
        # The nearest feasible figure, given back, is a solution.
        shortest = float(m.group(4))
        status2, out2, err2 = self.run_program("--material", "42crmo4", "--solve", "--pulse", "%.6g" % (shortest * 1.001),
                                               "--target-depth", "0.3", "--report", "again.out")
        self.assertEqual((status2, err2), (0, ""))
        self.assertIn("K below the limit 1416 °C", out2)
        with open(self.path("data.out"), "rb") as f:
            self.assertEqual(f.read(), b"an earlier report\r\n")
        self.assertFalse(os.path.exists(self.path("solved.json")))

    def test_a_target_the_cooling_forbids_is_refused_like_any_infeasible_one(self):
        # Ac3 reaches 3 mm at 700 W/cm² after 3.9 s, but cools there far more
        # slowly than C45's 300 K/s: no hardened depth of 3 mm, status 64.
        status, out, err = self.run_program("--material", "c45", "--solve", "--power-density", "700",
                                            "--target-depth", "3", "--depth", "5", "--json", "solved.json")
        self.assertEqual((status, out), (64, ""))
        self.assertEqual(err.count("\n"), 1, err)
        m = re.fullmatch(r"pulseheat: --solve: the target depth does not harden: at 700 W/cm² the pulse that brings "
                         r"the threshold to 3 mm \(([0-9.]+) ms\) cools that depth from 798 °C to 500 °C at ([0-9.]+) "
                         r"K/s, slower than the critical rate 300 K/s; at this power density the deepest hardened depth "
                         r"is ([0-9.]+) mm \(with a ([0-9.]+) ms pulse\); no power density hardens 3 mm within the "
                         r"surface limit\n", err)
        self.assertIsNotNone(m, err)
        self.assertAlmostEqual(float(m.group(1)), 3924.33, delta=0.01)
        self.assertLess(float(m.group(2)), 300)
        self.assertEqual(os.listdir(self.dir), [])
        # The deepest figure, run as a case, hardens as deep.
        status, out, err = self.run_program("--batch", "--material", "c45", "--power-density", "700", "--pulse",
                                            m.group(4), "--lang", "en")
        self.assertEqual((status, err), (0, ""))
        hardened = re.search(r"\n  hardened depth ([0-9.]+) mm", out)
        self.assertIsNotNone(hardened, out)
        self.assertAlmostEqual(float(hardened.group(1)), float(m.group(3)), delta=2e-5 * float(m.group(3)))

    def test_a_least_time_above_joins_the_target(self):
        status, out, err = self.run_program("--material", "42crmo4", "--solve", "--pulse", "40", "--target-depth",
                                            "0.3", "--min-time-above", "5")
        self.assertEqual((status, err), (0, ""))
        lines = out.split("\n")
        self.assertEqual(lines[0], "Solved for the power density that keeps 0.3 mm above Ac3 790 °C for 5 ms (42crmo4)")
        self.assertEqual(lines[5], "  time above     5 ms at 0.3 mm, at least 5 ms")
        self.assertRegex(lines[6], r"^  check          hardened depth 0\.3 mm ")
        self.assertIn("at least 5 ms above Ac3:\n  hardened depth 0.3 mm: below it the time above Ac3 is shorter than "
                      "5 ms", out)

    def test_what_a_solve_or_a_window_lacks_is_a_usage_error(self):
        for args, line in [
            (["--material", "c45", "--solve", "--target-depth", "0.3"],
             "pulseheat: --solve: given with neither --pulse nor --power-density; accepted: exactly one of --pulse MS "
             "and --power-density W/CM2 on the command line; the other is found\n"),
            (["--material", "copper", "--solve", "--pulse", "2", "--target-depth", "0.3"],
             "pulseheat: --target-threshold: not given, and the material copper has no Ac3, the default; accepted: "
             "one of the thresholds melt\n"),
            (["--material", "c45", "--window-pulse", "1:10:3"],
             "pulseheat: --window-pulse: given \"1:10:3\" alone; accepted: --window-pulse and --window-power-density "
             "together\n"),
        ]:
            status, out, err = self.run_program(*args)
            self.assertEqual((status, out, err), (64, "", line), args)
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_small_window(self):
        args = ["--material", "42crmo4", "--window-pulse", "1:100:4", "--window-power-density", "2e3:2e5:5",
                "--csv", "window.csv"]
        plot = shutil.which("gnuplot") is not None
        if plot:
            args += ["--plot", "window.svg"]
        status, out, err = self.run_program(*args)
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^Process window of 42crmo4: 20 cells \(4 pulse lengths from 1 to 100 ms × 5 power "
                              r"densities from 2000 to 200000 W/cm²\), [0-9]+ melt \(surface peak above 1416 °C\), "
                              r"[0-9]+ boil \(surface peak above 2861 °C\); the "
                              r"deepest hardened depth without melting \(Ac3 790 °C, cooling at least 30 K/s\): "
                              r"[0-9.]+ mm at [0-9.]+ ms and [0-9.]+ W/cm²\.\n$")
        with open(self.path("window.csv"), newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], ["pulse_ms", "power_density_W_cm2", "surface_peak_C", "melts", "melting_margin_K",
                                   "melt_depth_mm", "Ac1_depth_mm", "Ac3_depth_mm", "hardened_depth_mm", "hardening",
                                   "Ac3_depth_cooling_from_C", "Ac3_depth_mean_cooling_rate_K_s", "t8_5_ms"])
        # The preset's 30 K/s holds wherever Ac3 is reached without melting in
        # this grid: the hardened depth is Ac3's in every such cell. Only cells
        # heated far past melting cool more slowly. The cooling measure at the
        # Ac3 depth (from its peak, below 800 °C) is given wherever Ac3 is.
        self.assertTrue([r for r in rows[1:] if r[7] and r[3] == "0"])
        self.assertTrue([r for r in rows[1:] if r[9] == "cooling"])
        for r in rows[1:]:
            if r[3] == "0":
                self.assertEqual(r[8], r[7], r)
                self.assertEqual(r[9], "threshold_depth" if r[7] else "threshold_not_reached", r)
            self.assertEqual(bool(r[11]), bool(r[7]), r)
            self.assertAlmostEqual(float(r[4]), 1416 - float(r[2]), delta=1e-9)
        self.assertEqual(len(rows) - 1, 4 * 5)
        # Log-spaced, both ends exact.
        pulses = sorted({float(r[0]) for r in rows[1:]})
        self.assertEqual((pulses[0], pulses[-1]), (1, 100))
        for got, want in zip(pulses, [1, 100 ** (1 / 3), 100 ** (2 / 3), 100]):
            self.assertAlmostEqual(got, want, delta=want * 1e-12)
        densities = sorted({float(r[1]) for r in rows[1:]})
        self.assertEqual((len(densities), densities[0], densities[-1]), (5, 2e3, 2e5))
        melting = sum(r[3] == "1" for r in rows[1:])
        self.assertIn(", %d melt (" % melting, out)
        for r in rows[1:]:
            self.assertEqual(r[3] == "1", float(r[2]) > 1416, r)
        if plot:
            with open(self.path("window.svg")) as f:
                self.assertIn("<svg", f.read())

    def test_threads_are_a_whole_number_from_1_to_1024_for_a_window(self):
        window = ["--material", "c45", "--window-pulse", "1:10:3", "--window-power-density", "1e4:1e5:3"]
        for given in ["0", "1025", "-2", "2.5", "many", ""]:
            status, out, err = self.run_program(*window, "--threads", given)
            accepted = ("pulseheat: --threads: given \"%s\"; accepted: a whole number of threads from 1 to 1024\n"
                        % given)
            self.assertEqual((status, out, err), (64, "", accepted), given)
        status, out, err = self.run_program(*window, "--threads")
        self.assertEqual((status, err), (64, "pulseheat: --threads: given no value; accepted: N (see pulseheat --help)\n"))
        status, out, err = self.run_program("--material", "c45", "--batch", "--threads", "2")
        self.assertEqual((status, err), (64, "pulseheat: --threads: given \"2\" alone; accepted: --threads with "
                                             "--window-pulse and --window-power-density, or with --cases\n"))
        lines = set()
        for threads in ["1", "3", "1024"]:
            status, out, err = self.run_program(*window, "--threads", threads, "--csv", "-")
            self.assertEqual(status, 0, err)
            lines.add(out)
        self.assertEqual(len(lines), 1, "the CSV depends on the threads")
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_large_window_plot_is_one_picture_without_a_progress_line_off_a_terminal(self):
        if shutil.which("gnuplot") is None:
            self.skipTest("gnuplot is not installed")
        status, out, err = self.run_program("--material", "c45", "--window-pulse", "0.1:100:300",
                                            "--window-power-density", "1e3:1e5:300", "--plot", "w.svg",
                                            "--csv", "w.csv")
        self.assertEqual((status, err), (0, ""))
        with open(self.path("w.svg")) as f:
            svg = f.read()
        self.assertLess(len(svg), 1_000_000)
        self.assertEqual(svg.count("<image"), 2)
        self.assertIn("hardened depth (Ac3 798 °C, cooling at least 300 K/s)", svg)
        with open(self.path("w.csv")) as f:
            self.assertEqual(sum(1 for _ in f), 1 + 300 * 300)
        self.assertEqual(sorted(os.listdir(self.dir)), ["w.csv", "w.svg"])

    def test_a_window_on_standard_output_keeps_its_line_apart(self):
        status, out, err = self.run_program("--material", "c45", "--window-pulse", "1:10:2",
                                            "--window-power-density", "1e4:1e5:3", "--csv", "-")
        self.assertEqual(status, 0)
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual(len(rows), 1 + 6)
        self.assertTrue(err.startswith("Process window of c45: 6 cells"), err)

    def test_a_real_material_solves_and_maps_with_its_error_stated(self):
        tables = ["--material", "c45", "--properties", "tables"]
        status, out, err = self.run_program(*tables, "--solve", "--pulse", "5", "--target-depth", "0.08")
        self.assertEqual((status, err), (0, ""))
        lines = out.split("\n")
        self.assertEqual(lines[0], "Solved for the power density that brings Ac3 798 °C to 0.08 mm (c45)")
        # The steel's tables need more power than its constants (the
        # conductivity falls, the capacity peaks at the Curie point).
        density = float(re.fullmatch(r"  power density    ([0-9.]+) W/cm² \(found\)", lines[2]).group(1))
        status, constants, _ = self.run_program("--material", "c45", "--solve", "--pulse", "5", "--target-depth",
                                                "0.08")
        self.assertEqual(status, 0)
        constant = float(re.search(r"power density  ([0-9.]+) W/cm²", constants).group(1))
        self.assertGreater(density, 1.05 * constant)
        deviation, = re.search(r"relative deviation from the target ([0-9.e+-]+)\)", out).groups()
        self.assertLess(float(deviation), 2.5e-5)
        found, solution = map(float, re.search(
            r"  estimated error  ([0-9.e+-]+) of the power density found, ([0-9.e+-]+) of the solution "
            r"\(tolerance 0\.0001\)\n", out).groups())
        self.assertLess(found, 1e-4)
        self.assertLess(solution, 1e-4)
        # The found case runs as an entered one, by the numerical solver.
        self.assertIn("numerical solution (temperature tables", out)
        self.assertRegex(out, r"  Ac3 \(798 °C\): +0\.0(7999|8000)[0-9]* mm")

        # Past the limit: one line with the nearest figures and their
        # estimated errors, status 64.
        status, out, err = self.run_program(*tables, "--solve", "--pulse", "5", "--target-depth", "0.1")
        self.assertEqual((status, out), (64, ""))
        m = re.fullmatch(r"pulseheat: --solve: no solution within the surface limit: with a 5 ms pulse the "
                         r"surface reaches 14[0-9.]+ °C, above the limit 1450 °C; within the limit \(at most "
                         r"[0-9.]+ W/cm²\) the threshold reaches 0\.09[0-9]+ mm; a pulse of at least "
                         r"5\.[0-9]+ ms reaches 0\.1 mm; estimated error: ([0-9.e+-]+) of the power density found, "
                         r"([0-9.e+-]+) of the power density at the limit, ([0-9.e+-]+) of the depth reached within "
                         r"the limit, ([0-9.e+-]+) of the shortest pulse length that reaches the target depth, "
                         r"([0-9.e+-]+) of the solution \(tolerance 0\.0001\)\n", err)
        self.assertIsNotNone(m, err)
        for e in m.groups():
            self.assertLess(float(e), 1e-3)
        status, _, ru = self.run_program(*tables, "--solve", "--pulse", "5", "--target-depth", "0.1", "--lang", "ru")
        self.assertEqual(status, 64)
        self.assertRegex(ru, r"; оценка погрешности: [0-9.e+-]+ для найденной величины \(плотность мощности\), .* "
                             r"для решения \(допуск 0\.0001\)\n$")

        status, out, err = self.run_program(*tables, "--window-pulse", "1:20:3", "--window-power-density",
                                            "5e3:4e4:4", "--csv", "window.csv")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^Process window of c45: 12 cells .*\. Numerical solution: estimated error at most "
                              r"[0-9.e+-]+ within the surface limit \(tolerance 0\.0001\), [0-9.e+-]+ past it "
                              r"\(tolerance 0\.001\)\.\n$")
        with open(self.path("window.csv"), newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0][-3:], ["t8_5_ms", "estimated_error", "converged"])
        self.assertEqual(len(rows), 1 + 12)
        for r in rows[1:]:
            self.assertEqual(r[-1], "1", r)
            self.assertLessEqual(float(r[-2]), 1e-3 if r[3] == "1" else 1e-4, r)
        self.assertTrue(any(r[3] == "1" for r in rows[1:]) and any(r[3] == "0" for r in rows[1:]))


    def test_a_real_materials_cells_past_the_limit_meet_their_tolerance(self):
        # Melting C45 cells whose first-order estimate missed 1e-3 at the
        # last level by a fifth (1.19e-3 at 36121.4 W/cm²): one more level
        # settles them, and their surface peaks move far less than the
        # looser tolerance allows.
        status, out, err = self.run_program("--material", "c45", "--properties", "tables", "--window-pulse",
                                            "6.428073117284321:6.42808:2", "--window-power-density",
                                            "36121.34746983004:36121.4:2", "--threads", "1", "--csv", "w.csv")
        self.assertEqual((status, err), (0, ""))
        self.assertNotIn("miss their tolerance", out)
        with open(self.path("w.csv"), newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(len(rows), 1 + 4)
        peaks = []
        for r in rows[1:]:
            self.assertEqual((r[3], r[-1]), ("1", "1"), r)
            self.assertLessEqual(float(r[-2]), 1e-3, r)
            peaks.append(float(r[2]))
        # Neighbours a part in 10^6 apart peak within 1e-3 of their rise.
        self.assertLess(max(peaks) - min(peaks), 1e-3 * (max(peaks) - 20))

    def test_a_real_materials_cooling_too_slow_is_refused_with_its_figures_errors(self):
        # The exact refusal's figures, then the estimate of each: C45's
        # tables cool 3 mm far too slowly for 300 K/s at 700 W/cm².
        argv = ["--material", "c45", "--properties", "tables", "--solve", "--power-density", "700",
                "--target-depth", "3", "--depth", "5"]
        status, out, err = self.run_program(*argv)
        self.assertEqual((status, out), (64, ""))
        m = re.fullmatch(r"pulseheat: --solve: the target depth does not harden: at 700 W/cm² the pulse that brings "
                         r"the threshold to 3 mm \(([0-9.]+) ms\) cools that depth from [0-9.]+ °C to 500 °C at "
                         r"([0-9.]+) K/s, slower than the critical rate 300 K/s; at this power density the deepest "
                         r"hardened depth is ([0-9.]+) mm \(with a ([0-9.]+) ms pulse\); no power density hardens "
                         r"3 mm within the surface limit; estimated error: ([0-9.e+-]+) of the pulse length found, "
                         r"([0-9.e+-]+) of the cooling rate, ([0-9.e+-]+) of the deepest hardened depth, "
                         r"([0-9.e+-]+) of the solution \(tolerance 0\.0001\)\n", err)
        self.assertIsNotNone(m, err)
        self.assertLess(float(m.group(2)), 300)
        self.assertLess(float(m.group(5)), 1e-4)
        self.assertLess(float(m.group(6)), 1e-2)
        self.assertLess(float(m.group(7)), 1e-2)
        status, _, ru = self.run_program(*argv, "--lang", "ru")
        self.assertEqual(status, 64)
        self.assertRegex(ru, r"ни одна плотность мощности; оценка погрешности: [0-9.e+-]+ для найденной величины "
                             r"\(длительность импульса\), [0-9.e+-]+ для скорости охлаждения, [0-9.e+-]+ для "
                             r"наибольшей глубины закалки, [0-9.e+-]+ для решения \(допуск 0\.0001\)\n$")

if __name__ == "__main__":
    unittest.main()
