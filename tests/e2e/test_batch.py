"""Batch runs of the real binary: no terminal, standard input and output
files or pipes. The report is the interactive Compute's byte for byte, the
JSON holds the report's rows and an exact computation of its own, the CSV
and the plots are made, and every failure is one line naming what failed
while the other outputs are still written. The interactive program writes
the same outputs after a completed calculation only."""

import csv
import datetime
import io
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from field_oracle import Field
from test_command_line import WithArgs

GOLDEN = os.path.join(harness.SOURCE_DIR, "tests", "golden", "data")
BINARY = os.path.abspath(harness.BINARY)


def golden(name):
    with open(os.path.join(GOLDEN, name), "rb") as f:
        return f.read()


def with_date(report, day):
    """The recorded report with the head's date line (line 9) made `day`'s."""
    lines = report.split(b"\r\n")
    date = b"%2d.%02d.%02d" % (day.day, day.month, day.year % 100)
    lines[8] = lines[8][:-8] + date
    return b"\r\n".join(lines)


class Folder:
    """A working folder of its own, removed afterwards."""

    def __init__(self, data_inp=None):
        self.path = tempfile.mkdtemp(prefix="pulseheat-batch-")
        if data_inp is not None:
            with open(os.path.join(self.path, "data.inp"), "w") as f:
                f.write(data_inp)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        path = os.path.join(self.path, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def run(self, *args, env=None, stdin=subprocess.DEVNULL):
        """The program with no controlling terminal at all (a new session),
        so that one opened by mistake would fail."""
        days = [datetime.date.today()]
        p = subprocess.run([BINARY, "--batch", *args], cwd=self.path, stdin=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=env, start_new_session=True, timeout=120)
        days.append(datetime.date.today())
        return p, days

    def assertReport(self, test, name, recorded, days):
        got = self.file(name)
        test.assertIsNotNone(got, name)
        test.assertIn(got, [with_date(golden(recorded), d) for d in days])


class Pipes(unittest.TestCase):
    def test_pipe_without_data_inp_gives_the_english_compute_report(self):
        with Folder() as d:
            days = [datetime.date.today()]
            p = subprocess.run(["sh", "-c", "%s --batch </dev/null | cat" % BINARY], cwd=d.path,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                               timeout=120)
            days.append(datetime.date.today())
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertEqual(p.stderr, b"")
            d.assertReport(self, "data.out", "en_compute.data.out", days)
            text = p.stdout.decode("utf-8")
            self.assertIn("j  depth, mm  Tmax, °C", text)
            # Points that cross no level (the last two) are marked after their number.
            rows = [l for l in text.splitlines() if re.match(r"^\s*\d+\**\s+[0-9.e+-]+\s+\d+\.\d", l)]
            self.assertEqual(len(rows), 16, text)

    def test_input_from_a_pipe_and_a_russian_data_inp(self):
        with Folder("Russian\n") as d:
            # A pipe that would deliver keys if the program read any.
            days = [datetime.date.today()]
            p = subprocess.run([BINARY, "--batch"], cwd=d.path, input=b"1\r\x1b\r\n" * 100,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True, timeout=120)
            days.append(datetime.date.today())
            self.assertEqual(p.returncode, 0, p.stderr)
            d.assertReport(self, "data.out", "ru_compute.data.out", days)
            self.assertIn("глубина, мм", p.stdout.decode("utf-8"))

    def test_report_elsewhere_and_lang(self):
        with Folder("Russian\n") as d:
            p, days = d.run("--lang", "en", "--report", "run.out")
            self.assertEqual(p.returncode, 0, p.stderr)
            d.assertReport(self, "run.out", "en_compute.data.out", days)
            self.assertIsNone(d.file("data.out"))


def printed_ulp(text):
    """Half the unit of the last digit a report field shows."""
    text = text.strip()
    m = re.match(r"^-?(\d*)\.?(\d*)(?:E([+-]\d+))?$", text)
    assert m, text
    return 0.5 * 10.0 ** ((int(m.group(3)) if m.group(3) else 0) - len(m.group(2)))


class Report:
    """The sections of an English data.out: per point the seven extreme
    lines' figures, the crossing table and the time-above table."""

    NUMBER = r"-?\d*\.?\d+(?:E[+-]\d+)?|-?\d+\."

    def __init__(self, data):
        lines = data.decode("cp866").split("\r\n")
        self.points = []
        k = 0
        while k < len(lines):
            if re.match(r"^ {25}(1\.     z=0 mm|\s*\d+\.     z=)", lines[k]):
                self.points.append({"extremes": [], "table": [], "above": []})
            elif lines[k].startswith("    i       t, ms"):
                k += 2
                while k < len(lines) and lines[k].strip():
                    self.points[-1]["table"].append(lines[k].split())
                    k += 1
                continue
            elif lines[k].startswith("      i                T, oC"):
                k += 2
                while k < len(lines) and lines[k].strip():
                    self.points[-1]["above"].append(lines[k].split())
                    k += 1
                continue
            elif self.points and re.match(r"^ {2,7}(max |wnen )", lines[k]):
                self.points[-1]["extremes"].append(re.findall(self.NUMBER, lines[k].split("  ", 1)[1]))
            k += 1


# The built-in set in the shared field oracle: its flux is
# q0 = Tmax·sqrt(G·c·k·pi/to)/2.
BUILT_IN = Field(7800.0, 500.0, 16.7, 1.0, 2000.0 * math.sqrt(7800.0 * 8350.0 * math.pi / 1.0e-3) / 2.0 / 1e4)


class Outputs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Folder()
        p, cls.days = cls.folder.run("--threshold", "hard=800", "--json", "run.json", "--csv", "run.csv")
        assert p.returncode == 0, p.stderr
        cls.summary = p.stdout.decode("utf-8")
        cls.json = json.loads(cls.folder.file("run.json"))
        cls.report = Report(cls.folder.file("data.out"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.__exit__()

    def test_the_report_is_unchanged_by_the_outputs(self):
        self.folder.assertReport(self, "data.out", "en_compute.data.out", self.days)

    def test_json_has_the_keys(self):
        j = self.json
        self.assertEqual(list(j), ["program", "case", "points", "answers", "warnings"])
        self.assertEqual(j["program"]["name"], "pulseheat")
        for key in ("pulse_ms", "density_kg_m3", "heat_capacity_J_kgK", "conductivity_W_mK", "ambient_C",
                    "diffusivity_m2_s", "flux_W_m2", "thresholds"):
            self.assertIn(key, j["case"])
        self.assertEqual(len(j["points"]), 16)
        for p in j["points"]:
            for key in ("j", "depth_mm", "max_temperature_C", "time_of_max_ms", "max_heating_rate_K_s",
                        "max_heating_rate_time_ms", "max_cooling_rate_K_s", "steepest_gradient_K_m",
                        "crossings"):
                self.assertIn(key, p)
            for c in p["crossings"]:
                self.assertEqual(set(c), {"level_C", "heating_time_ms", "cooling_time_ms", "heating_rate_K_s",
                                          "cooling_rate_K_s", "heating_gradient_K_m", "cooling_gradient_K_m",
                                          "time_above_ms"})
        # The surface's levels at every point; a level a point never reaches is null, not 0.
        last = j["points"][-1]["crossings"]
        self.assertEqual(len(last), len(j["points"][0]["crossings"]))
        self.assertIsNone(last[-1]["heating_time_ms"])
        self.assertIsNone(j["points"][0]["max_cooling_rate_K_s"])
        self.assertIsInstance(j["warnings"], list)

    def test_json_holds_the_reports_rows_as_it_prints_them(self):
        self.assertEqual(len(self.report.points), 16)
        for p, r in zip(self.json["points"], self.report.points):
            levels = p["crossings"]
            i0 = sum(1 for c in levels if c["heating_time_ms"] is not None) + 1
            self.assertEqual(len(r["table"]), 2 * i0 - 1, p["j"])
            for row in r["table"]:
                i = int(row[0])
                if i < i0:
                    c, side = levels[i - 1], "heating"
                elif i > i0:
                    c, side = levels[2 * i0 - i - 1], "cooling"
                want = ([p["time_of_max_ms"], p["max_temperature_C"]] if i == i0 else
                        [c[side + "_time_ms"], c["level_C"], c[side + "_rate_K_s"], c[side + "_gradient_K_m"]])
                for printed, value in zip(row[1:], want):
                    self.assertLessEqual(abs(float(printed) - value), printed_ulp(printed) * (1 + 1e-6),
                                         (p["j"], i, printed, value))
            for row in r["above"]:
                i = int(row[0])
                value = 0.0 if i == i0 else levels[i - 1]["time_above_ms"]
                self.assertLessEqual(abs(float(row[2]) - value), printed_ulp(row[2]) * (1 + 1e-6) + 1e-7 * value)
            if p["j"] > 1:
                e = r["extremes"]
                want = [[p["max_temperature_C"], p["time_of_max_ms"]],
                        [p["max_heating_rate_K_s"]],
                        [p["max_heating_rate_temperature_C"], p["max_heating_rate_time_ms"]],
                        [p["max_cooling_rate_K_s"]],
                        [p["max_cooling_rate_temperature_C"], p["max_cooling_rate_time_ms"]],
                        [p["steepest_gradient_K_m"]],
                        [p["steepest_gradient_temperature_C"], p["steepest_gradient_time_ms"]]]
                self.assertEqual([len(x) for x in e], [len(x) for x in want], e)
                for printed_line, values in zip(e, want):
                    for printed, value in zip(printed_line, values):
                        self.assertLessEqual(abs(float(printed) - value), printed_ulp(printed) * (1 + 1e-6),
                                             (p["j"], printed, value))

    def test_answers_hold_against_an_exact_computation_of_their_own(self):
        hard = self.json["answers"]["thresholds"][0]
        self.assertEqual(hard["name"], "hard")
        exact = BUILT_IN.depth_reached(800.0) * 1e3
        self.assertAlmostEqual(exact, 0.068240226623970959, delta=1e-12)
        self.assertLessEqual(abs(hard["depth_reached_mm"] - exact), 1e-6 * exact)
        for p, at in zip(self.json["points"], hard["points"]):
            z = p["depth_mm"] * 1e-3
            if z == 0 or BUILT_IN.peak(z) <= 800.0:
                continue
            tp = BUILT_IN.peak_time(z)
            up = BUILT_IN.crossing_before(z, tp, 800.0)
            down = BUILT_IN.crossing_after(z, tp, 800.0)
            self.assertLessEqual(abs(at["heating_time_ms"] - up * 1e3), 1e-6 * up * 1e3, p["j"])
            self.assertLessEqual(abs(at["cooling_time_ms"] - down * 1e3), 1e-6 * down * 1e3, p["j"])
            self.assertLessEqual(abs(at["time_above_ms"] - (down - up) * 1e3), 1e-6 * (down - up) * 1e3)

    def test_csv_and_summary_name_the_same_figures(self):
        text = self.folder.file("run.csv").decode("utf-8")
        self.assertNotIn("\r", text)
        rows = list(csv.reader(io.StringIO(text)))
        self.assertEqual(rows[0][:4], ["j", "depth_mm", "max_temperature_C", "time_of_max_ms"])
        self.assertIn("hard_time_above_ms", rows[0])
        self.assertEqual(len(rows), 17)
        for row, p in zip(rows[1:], self.json["points"]):
            self.assertEqual(int(row[0]), p["j"])
            self.assertEqual(float(row[2]), p["max_temperature_C"])
        self.assertIn("hard (800 °C): 0.0682402 mm", self.summary)


class Plots(unittest.TestCase):
    def test_svg_and_png(self):
        with Folder() as d:
            p, _ = d.run("--threshold", "hard=800", "--plot", "run.svg")
            self.assertEqual(p.returncode, 0, p.stderr)
            svg = d.file("run.svg").decode("utf-8")
            self.assertIn("<svg", svg)
            self.assertIn("hard", svg)
            p, _ = d.run("--lang", "ru", "--plot", "run.png")
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertTrue(d.file("run.png").startswith(b"\x89PNG\r\n\x1a\n"))

    def test_russian_labels(self):
        with Folder() as d:
            p, _ = d.run("--lang", "ru", "--plot", "run.svg")
            self.assertEqual(p.returncode, 0, p.stderr)
            self.assertRegex(d.file("run.svg").decode("utf-8"), "[а-яА-Я]")


class Failures(unittest.TestCase):
    def test_missing_gnuplot(self):
        with Folder() as d:
            empty = os.path.join(d.path, "bin")
            os.mkdir(empty)
            p, days = d.run("--plot", "run.svg", "--json", "run.json", "--csv", "run.csv", env={"PATH": empty})
            self.assertEqual(p.returncode, 1)
            err = p.stderr.decode()
            self.assertEqual(err.count("\n"), 1, err)
            self.assertIn("gnuplot", err)
            d.assertReport(self, "data.out", "en_compute.data.out", days)
            self.assertIsNotNone(d.file("run.json"))
            self.assertIsNotNone(d.file("run.csv"))
            self.assertIsNone(d.file("run.svg"))

    def test_unwritable_json(self):
        with Folder() as d:
            os.mkdir(os.path.join(d.path, "locked"), 0o500)
            for path in ("missing/run.json", "locked/run.json"):
                if path.startswith("locked") and os.geteuid() == 0:
                    continue  # root writes anywhere
                p, days = d.run("--json", path, "--csv", "run.csv")
                self.assertNotEqual(p.returncode, 0, path)
                self.assertEqual(p.returncode, 1, path)
                err = p.stderr.decode()
                self.assertEqual(err.count("\n"), 1, err)
                self.assertIn(path, err)
                d.assertReport(self, "data.out", "en_compute.data.out", days)
                self.assertIsNotNone(d.file("run.csv"))

    def test_standard_output_that_cannot_be_written_is_named_with_its_reason(self):
        with Folder() as d:
            for stdout, reason in (("/dev/full", "No space left on device"), (None, "Bad file descriptor")):
                argv = [BINARY, "--batch", "--csv", "run.csv"]
                if stdout is None:  # standard output closed
                    p = subprocess.run(argv, cwd=d.path, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       pass_fds=(), close_fds=True, timeout=120,
                                       preexec_fn=lambda: os.close(1))
                else:
                    with open(stdout, "wb") as out:
                        p = subprocess.run(argv, cwd=d.path, stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=subprocess.PIPE, timeout=120)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1, err)
                self.assertEqual(err, "pulseheat: cannot write standard output: %s\n" % reason)
                self.assertIsNotNone(d.file("data.out"))
                self.assertIsNotNone(d.file("run.csv"))
                os.remove(os.path.join(d.path, "data.out"))

    def test_usage_errors_touch_nothing(self):
        with Folder() as d:
            for args in (["--json", "-", "--csv", "-"], ["--plot", "run.pdf"]):
                p, _ = d.run(*args)
                self.assertEqual(p.returncode, 64, args)
                self.assertEqual(p.stderr.decode().count("\n"), 1)
                self.assertIsNone(d.file("data.out"))

    def test_report_that_cannot_be_written(self):
        with Folder() as d:
            p, _ = d.run("--report", "missing/run.out", "--json", "run.json")
            self.assertEqual(p.returncode, 1)
            self.assertIn("run.out", p.stderr.decode())
            self.assertIsNone(d.file("run.json"))


def menu_shown(s):
    return s.at(8, 47, 16) == " 1. Compute     "


class Interactive(unittest.TestCase):
    """The outputs of the terminal program: after Compute, after a Trace run
    to its end, never after Esc."""

    def finish(self, t):
        self.assertEqual(t.wait_exit(), 0)
        before, after = t.stty_before_after()
        self.assertEqual(before, after)

    def test_compute_writes_the_outputs_and_report_where_asked(self):
        with WithArgs(["--report", "run.out", "--json", "run.json", "--csv", "run.csv"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.finish(t)
            self.assertIsNone(t.file("data.out"))
            report = t.file("run.out")
            self.assertTrue(report.startswith(b" pulseheat\r\n"))
            self.assertEqual(report.count(b"-------------------\r\n"), 15)
            self.assertEqual(len(json.loads(t.file("run.json"))["points"]), 16)
            self.assertTrue(t.file("run.csv").startswith(b"j,depth_mm,max_temperature_C,time_of_max_ms"))

    def test_trace_to_its_end_writes_them_and_esc_does_not(self):
        with WithArgs(["--json", "run.json"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("2")
            t.wait_text("number of the Peak i0= 19")
            for _ in range(16):
                t.keys("Enter")
            self.finish(t)
            self.assertEqual(len(json.loads(t.file("run.json"))["points"]), 16)
        with WithArgs(["--json", "run.json"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("2")
            t.wait_text("number of the Peak i0= 19")
            t.keys("Escape")
            self.finish(t)
            self.assertIsNotNone(t.file("data.out"))
            self.assertIsNone(t.file("run.json"))

    def test_an_entered_case_reports_alike_in_both_modes(self):
        args = ["--material", "c45", "--pulse", "5", "--surface-max", "1350", "--depth", "0.5", "--points", "9"]
        with WithArgs(args) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.finish(t)
            interactive = t.file("data.out")
        with Folder() as d:
            p, _ = d.run(*args)
            self.assertEqual(p.returncode, 0, p.stderr)
            batch = d.file("data.out")
        # The same day's report, unless midnight fell between the runs.
        self.assertEqual(batch.split(b"\r\n")[9:], interactive.split(b"\r\n")[9:])
        self.assertEqual(batch.split(b"\r\n")[:8], interactive.split(b"\r\n")[:8])

    def test_unwritable_json_is_named_below_the_screen(self):
        with WithArgs(["--json", "missing/run.json"]) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.assertEqual(t.wait_exit(), 1)
            s = t.wait_text("missing/run.json")
            row = next(r for r in range(1, 26) if "missing/run.json" in s.row(r))
            self.assertGreaterEqual(row, 24)
            self.assertEqual(t.file("data.out").count(b"-------------------\r\n"), 15)


if __name__ == "__main__":
    unittest.main()
