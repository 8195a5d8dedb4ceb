"""The hardened depth as the real binary states it in the summary and the
JSON, for the cases a heat-treatment engineer quotes: a pulse whose cooling is
fast enough wherever Ac3 is reached, one whose cooling ends the depth above
Ac3's, one that does not reach Ac3 at all (not applicable, never "not
exceeded"), a least time above Ac3, and a threshold without a critical rate.
The depths are checked against the e2e tests' field oracle (the textbook
closed form, bisection in time and in depth)."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

import harness
from field_oracle import Field


CRMO = (7850, 473, 42.6)
C45 = (7850, 480, 49.8)


class Hardening(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pulseheat-hardening-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_batch(self, *args):
        r = subprocess.run([os.path.abspath(harness.BINARY), "--batch", "--lang", "en", "--json", "run.json", *args],
                           cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=60)
        self.assertEqual((r.returncode, r.stderr), (0, b""), args)
        with open(os.path.join(self.dir, "run.json")) as f:
            return r.stdout.decode("utf-8"), json.load(f)["answers"]["hardening"]

    def test_cooling_fast_enough_wherever_ac3_is_reached(self):
        out, h = self.run_batch("--material", "42crmo4", "--pulse", "100", "--power-density", "4000",
                                "--depth", "1.5")
        field = Field(*CRMO, 100, 4000)
        ac3 = field.depth_reached(790.0) * 1e3
        self.assertEqual((h["threshold"], h["verdict"], h["applicable"]), ("Ac3", "threshold_depth", True))
        self.assertEqual(h["hardened_depth_mm"], h["threshold_depth_mm"])
        self.assertLess(abs(h["hardened_depth_mm"] - ac3), 1e-9 * ac3)
        self.assertEqual(h["criterion"], {"cooling_measure": "mean cooling rate from min(800 °C, peak) to 500 °C",
                                          "critical_rate_K_s": 30.0, "min_time_above_ms": None})
        # Below 800 °C the measure starts at the point's peak.
        self.assertLess(h["cooling_from_C"], 800)
        rate = field.mean_rate(ac3 * 1e-3)
        self.assertLess(abs(h["mean_cooling_rate_K_s"] - rate), 1e-7 * rate)
        self.assertIn("Hardening by Ac3 (790 °C), cooling at least 30 K/s (the mean rate from min(800 °C, peak) to "
                      "500 °C):\n  hardened depth 0.450562 mm, the depth Ac3 reaches: the criterion holds wherever it "
                      "is reached (cooling there at 3503.83 K/s)\n", out)
        self.assertNotIn("exceeded", out)

    def test_cooling_that_ends_the_depth_above_ac3s(self):
        out, h = self.run_batch("--material", "c45", "--pulse", "1560", "--power-density", "1000", "--depth", "2")
        field = Field(*C45, 1560, 1000)
        want = field.hardened_depth(798.0, 300.0) * 1e3
        self.assertEqual(h["verdict"], "cooling")
        self.assertLess(h["hardened_depth_mm"], h["threshold_depth_mm"])
        self.assertLess(abs(h["hardened_depth_mm"] - want), 1e-7 * want)
        self.assertLess(h["threshold_depth_mean_cooling_rate_K_s"], 300)
        self.assertIn("  hardened depth %.6g mm: below it the cooling is slower than 300 K/s" % h["hardened_depth_mm"],
                      out)

    def test_ac3_not_reached_is_not_applicable(self):
        out, h = self.run_batch("--material", "42crmo4", "--pulse", "5", "--power-density", "12000")
        self.assertEqual((h["verdict"], h["applicable"], h["hardened_depth_mm"]),
                         ("threshold_not_reached", False, None))
        self.assertIn("  not applicable: Ac3 (790 °C) is not reached (the surface peaks at 781.292 °C)\n", out)
        self.assertNotIn("not exceeded", out)

    def test_a_least_time_above_and_a_threshold_without_a_critical_rate(self):
        out, h = self.run_batch("--material", "42crmo4", "--pulse", "100", "--power-density", "4000",
                                "--min-time-above", "20")
        self.assertEqual((h["verdict"], h["criterion"]["min_time_above_ms"]), ("time_above", 20.0))
        self.assertLess(h["hardened_depth_mm"], h["threshold_depth_mm"])
        self.assertIn("at least 20 ms above Ac3:\n  hardened depth ", out)

        out, h = self.run_batch("--material", "al6061", "--threshold", "soften=300", "--target-threshold", "soften",
                                "--pulse", "20", "--power-density", "2e4")
        self.assertEqual((h["threshold"], h["verdict"], h["criterion"]["critical_rate_K_s"]),
                         ("soften", "threshold_depth", None))
        # Nothing hardens by a softening: the summary names it a treatment
        # and gives the depth its threshold reaches.
        self.assertIn("Treatment by soften (300 °C), judged by its depth alone:\n  soften reaches "
                      f"{h['threshold_depth_mm']:.6g} mm\n", out)
        self.assertNotIn("hardened depth", out)

    def test_presets_in_either_case_and_a_ladder_out_of_order(self):
        out, h = self.run_batch("--material", "42CrMo4", "--threshold", "Ac3=700", "--pulse", "20",
                                "--power-density", "8000")
        self.assertIn("case 42crmo4:", out)
        line = "threshold Ac3 (700 °C) is not above Ac1 (745 °C): a steel's Ac1, Ac3 and melting temperature rise " \
               "in that order; check the values"
        self.assertIn("  " + line + "\n", out)
        with open(os.path.join(self.dir, "run.json")) as f:
            self.assertIn(line, json.load(f)["warnings"])
        # A window has no summary: the warning goes to standard error, the
        # run going on with status 0.
        r = subprocess.run([os.path.abspath(harness.BINARY), "--material", "42CRMO4", "--threshold", "Ac3=700",
                            "--window-pulse", "1:10:2", "--window-power-density", "1e4:2e4:2", "--lang", "en"],
                           cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual((r.returncode, r.stderr.decode("utf-8")), (0, "pulseheat: warning: " + line + "\n"))

    def test_the_terminal_programs_outputs_judge_by_the_criterion_asked(self):
        # After a Compute on the terminal the JSON's hardening is the one the
        # command line asks for, as --batch's is.
        from test_batch import menu_shown
        from test_command_line import WithArgs
        args = ["--material", "42crmo4", "--pulse", "100", "--power-density", "4000", "--min-time-above", "20"]
        with WithArgs(args + ["--json", "run.json"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.assertEqual(t.wait_exit(), 0)
            terminal = json.loads(t.file("run.json"))["answers"]["hardening"]
        _, batch = self.run_batch(*args)
        self.assertEqual((terminal["verdict"], terminal["criterion"]["min_time_above_ms"]), ("time_above", 20.0))
        self.assertEqual(terminal["hardened_depth_mm"], batch["hardened_depth_mm"])


if __name__ == "__main__":
    unittest.main()
