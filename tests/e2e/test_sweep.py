"""Sweeps and depths as the real binary writes them: a grid of 120 cases in
one run (cases whose surface stays below the first level answered, those
above 10 000 °C refused with their reason, every row written before the
status 64), CSVs of several sweeps that concatenate, the JSON array, no
report left behind; 200 depths of the user's choosing through the summary,
JSON, CSV and plot; a solved case tabulated past its target."""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from field_oracle import Field


MATERIALS = {"c45": (7850, 480, 49.8), "42crmo4": (7850, 473, 42.6)}


class Sweep(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pulseheat-sweep-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_program(self, *args):
        r = subprocess.run([os.path.abspath(harness.BINARY), "--lang", "en", *args], cwd=self.dir,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def grid(self, name, ambient):
        rows = ["material,pulse,power-density,ambient"]
        for material in MATERIALS:
            for pulse in ["0.1", "1", "10", "100", "1000"]:
                for density in ["100", "1000", "1e4", "1e5", "1e6", "3e6"]:
                    rows.append(",".join([material, pulse, density, ambient]))
        self.write(name, "\n".join(rows) + "\n")
        return len(rows) - 1

    def test_a_grid_of_cases_is_answered_row_by_row(self):
        n = self.grid("warm.csv", "20") + self.grid("hot.csv", "100")
        self.assertEqual(n, 120)
        status, out, err = self.run_program("--cases", "warm.csv", "--csv", "warm.out.csv", "--json", "warm.json")
        status2, out2, err2 = self.run_program("--cases", "hot.csv", "--csv", "hot.out.csv", "--json", "hot.json")
        # No report of any row is left, only what was asked for.
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["hot.csv", "hot.json", "hot.out.csv", "warm.csv", "warm.json", "warm.out.csv"])
        tables = []
        for name, code, line, errors in [("warm", status, out, err), ("hot", status2, out2, err2)]:
            with open(os.path.join(self.dir, name + ".out.csv")) as f:
                text = f.read()
            tables.append(text)
            rows = list(csv.DictReader(io.StringIO(text)))
            self.assertEqual(len(rows), 60)
            refused = [r for r in rows if r["status"] == "refused"]
            below = [r for r in rows if r["status"] == "ok" and "not above the first level" in r["warnings"]]
            self.assertEqual(code, 64 if refused else 0)
            self.assertTrue(refused and below, name)
            self.assertEqual(len(errors.splitlines()), len(refused))
            self.assertIn("%d answered, %d refused" % (60 - len(refused), len(refused)), line)
            for r in rows:
                peak = Field(*MATERIALS[r["material"]], float(r["pulse"]), float(r["power-density"]),
                             float(r["ambient"])).surface_peak()
                # Refused exactly where the surface passes 10 000 °C.
                self.assertEqual(r["status"] == "refused", peak > 10000, r)
                if r["status"] == "refused":
                    self.assertIn("accepted: a surface maximum of at most 10000 °C", r["reason"])
                    self.assertEqual(r["surface_peak_C"], "")
                    continue
                self.assertEqual(r["reason"], "")
                self.assertLess(abs(float(r["surface_peak_C"]) - peak), 1e-9 * peak)
                if peak <= 200:
                    self.assertIn(r, below)
                    self.assertEqual(r["hardening"], "threshold_not_reached")
            with open(os.path.join(self.dir, name + ".json")) as f:
                docs = json.load(f)
            self.assertEqual([d["status"] for d in docs], [r["status"] for r in rows])
            self.assertEqual(docs[0]["case_columns"], {"material": "c45", "pulse": "0.1", "power-density": "100",
                                                       "ambient": rows[0]["ambient"]})
        # The two sweeps' CSVs concatenate: the same columns, the case's own first.
        warm, hot = (t.splitlines() for t in tables)
        self.assertEqual(warm[0], hot[0])
        self.assertTrue(warm[0].startswith("material,pulse,power-density,ambient,status,reason,pulse_ms,"))

    def test_a_repeatable_option_in_one_cell_and_the_command_line_as_defaults(self):
        self.write("t.csv", "pulse,threshold\n100,hard=850;soft=600\n10,\n")
        status, out, err = self.run_program("--cases", "t.csv", "--material", "42crmo4", "--power-density", "4000",
                                            "--threshold", "hard=800")
        self.assertEqual((status, err.splitlines()[-1]), (0, "Sweep of t.csv: 2 cases, 2 answered, 0 refused."))
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertEqual([r["threshold"] for r in rows], ["hard=850;soft=600", "hard=800"])
        self.assertNotEqual(rows[0]["soft_depth_mm"], "")
        self.assertEqual(rows[1]["soft_depth_mm"], "")  # the second row has no such threshold
        self.assertEqual(rows[0]["material"], "42crmo4")
        self.assertEqual(rows[1]["power_density_W_cm2"], "4000")

    def test_depths_of_the_users_choosing(self):
        depths = ",".join("%g" % (i * 0.005) for i in range(200))
        status, out, err = self.run_program("--batch", "--material", "c45", "--pulse", "20", "--power-density",
                                            "6000", "--depths", depths, "--json", "r.json", "--csv", "r.csv",
                                            "--plot", "r.png")
        self.assertEqual((status, err), (0, ""))
        # A point's number is followed by * where it crosses no level.
        table = [l for l in out.splitlines() if re.match(r"\s*\d+\**\s", l)]
        self.assertEqual(len(table), 200)
        self.assertEqual(table[-1].split()[:2], ["200**", "0.995"])
        self.assertIn("depths: the 200 of --depths, from 0 to 0.995 mm; the report keeps the case's own points "
                      "down to 0.33 mm\n", out)
        with open(os.path.join(self.dir, "r.json")) as f:
            j = json.load(f)
        self.assertEqual(len(j["points"]), 200)
        self.assertEqual(j["depths_mm"][-1], 0.995)
        with open(os.path.join(self.dir, "r.csv")) as f:
            self.assertEqual(len(f.read().splitlines()), 201)
        with open(os.path.join(self.dir, "r.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        with open(os.path.join(self.dir, "data.out"), "rb") as f:
            report = f.read().decode("cp866")
        self.assertTrue(report.endswith(" depths of --depths (0 to 0.995 mm) are in the summary, JSON, CSV and "
                                        "plot.\r\n"))

    def test_a_solved_case_is_tabulated_past_its_target(self):
        status, out, err = self.run_program("--material", "42crmo4", "--solve", "--power-density", "5000",
                                            "--target-depth", "0.3", "--no-report")
        self.assertEqual((status, err), (0, ""))
        table = [l for l in out.splitlines() if re.match(r"\s*\d+\**\s", l) and "mm" not in l]
        self.assertEqual(table[-1].split()[:2], ["16", "0.45"])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "data.out")))


if __name__ == "__main__":
    unittest.main()
