"""The command line of the real binary: the requests that only print
(--help, --version, --list-materials, --print-case) need neither a terminal
nor data.inp; every bad option or value ends with status 64 and one line on
standard error before the terminal is touched; --lang and the UTF-8 data.inp
choose the language."""

import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import Session

BEFORE_MARK = "<<before>>"
MODES = "#{cursor_flag} #{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag} #{origin_flag} #{wrap_flag}"
FRESH_MODES = ["1", "0", "0", "0", "0", "0", "1"]
ENGLISH_ITEM = " 1. Compute     "
RUSSIAN_ITEM = " 1. Вычисления  "


def project_version():
    with open(os.path.join(harness.SOURCE_DIR, "CMakeLists.txt")) as f:
        m = re.search(r"project\(pulseheat VERSION ([0-9.]+)", f.read())
    parts = (m.group(1).split(".") + ["0", "0"])[:3]
    return ".".join(parts)


class WithArgs(Session):
    """A session whose program gets `args`, after a mark printed on the
    screen that a program which took the terminal would clear."""

    def __init__(self, args, data_inp="English\n", **kwargs):
        real = os.path.abspath(harness.BINARY)
        fd, self.wrapper = tempfile.mkstemp(prefix="pulseheat-args-", suffix=".sh")
        with os.fdopen(fd, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' %s\nexec %s %s\n" % (
                shlex.quote(BEFORE_MARK), shlex.quote(real), " ".join(shlex.quote(a) for a in args)))
        os.chmod(self.wrapper, 0o755)
        saved = harness.BINARY
        harness.BINARY = self.wrapper
        try:
            super().__init__(data_inp=data_inp, **kwargs)
        finally:
            harness.BINARY = saved

    def close(self):
        super().close()
        os.unlink(self.wrapper)

    def modes(self):
        return self._tmux("display-message", "-p", "-t", "t", MODES).stdout.split()


class PrintOnly(unittest.TestCase):
    """No terminal, no data.inp: standard input and output are pipes, so a
    program that went on to the terminal would end with status 2."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pulseheat-cli-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_program(self, *args):
        r = subprocess.run([os.path.abspath(harness.BINARY), *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(os.listdir(self.dir), [p for p in os.listdir(self.dir) if p.endswith(".toml")],
                         "the program wrote into its folder")
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_help(self):
        for flag in ("--help", "-h"):
            status, out, err = self.run_program(flag)
            self.assertEqual((status, err), (0, ""))
            self.assertIn("Usage: pulseheat [OPTIONS]", out)
            # Every option of the manual page is in the help.
            with open(os.path.join(harness.SOURCE_DIR, "doc", "pulseheat.1")) as f:
                man = f.read().replace("\\-", "-")
            options = set(re.findall(r"^\.BR? --([a-z-]+)", man, re.M))
            self.assertGreater(len(options), 25)
            for option in options:
                self.assertIn("--" + option + " ", out)

    def test_version(self):
        status, out, err = self.run_program("--version")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[0], "pulseheat " + project_version())

    def test_list_materials(self):
        status, out, err = self.run_program("--list-materials")
        self.assertEqual((status, err), (0, ""))
        rows = {line.split()[0]: line.split()[1:] for line in out.splitlines()[2:10]}
        self.assertEqual(list(rows), ["builtin", "c45", "42crmo4", "x5crni18-10", "ti6al4v", "al6061",
                                      "copper", "tungsten"])
        self.assertEqual(rows["builtin"][:3], ["7800", "500", "16.7"])
        self.assertEqual(rows["copper"][:4], ["8960", "385", "401", "1084.6"])
        self.assertIn("Sources:", out)

    def test_print_case_reads_back_to_the_same_case(self):
        status, out, err = self.run_program("--material", "c45", "--pulse", "5", "--threshold", "hard=850",
                                            "--print-case")
        self.assertEqual((status, err), (0, ""))
        self.assertIn('material = "c45"', out)
        self.assertIn("pulse = 5.0", out)
        with open(os.path.join(self.dir, "job.toml"), "w") as f:
            f.write(out)
        status, again, err = self.run_program("--case", "job.toml", "--print-case")
        self.assertEqual((status, err, again), (0, "", out))
        status, changed, err = self.run_program("--case", "job.toml", "--pulse", "2", "--print-case")
        differ = [(a, b) for a, b in zip(out.splitlines(), changed.splitlines()) if a != b]
        self.assertEqual([b.split("#")[0].strip() for _, b in differ][0], "pulse = 2.0")
        self.assertEqual(len(differ), 2)  # and the power density the surface maximum needs
        self.assertTrue(differ[1][1].startswith("# power-density = "))

    def test_bad_input_without_a_terminal(self):
        with open(os.path.join(self.dir, "bad.toml"), "w") as f:
            f.write('material = "c45"\npulse = 5\nfrequency = 3\n')
        with open(os.path.join(self.dir, "table.toml"), "w") as f:
            f.write('material = "c45"\nconductivity = [[20, 50], [800, 25], [700, 30]]\n')
        with open(os.path.join(self.dir, "negative.toml"), "w") as f:
            f.write('heat-capacity = [[20, 470], [800, 0]]\n')
        cases = [
            (["--case", "table.toml", "--batch"], 64,
             "pulseheat: table.toml:2: conductivity: given point 3's temperature is not above point 2's; accepted: "
             "a conductivity in W/(m·K) from 0.1 to 500, or a table [[°C, W/(m·K)], ...]"),
            (["--material", "c45", "--latent-heat", "2e5", "--solidus", "1500", "--liquidus", "1450", "--batch"], 64,
             "pulseheat: --solidus: given a solidus of 1500 °C above the liquidus 1450 °C; accepted: a solidus at "
             "most the liquidus (equal for a pure metal)"),
            (["--material", "c45", "--properties", "tables", "--solver", "exact", "--batch"], 64,
             'pulseheat: --solver: given "exact" for a material with temperature tables, latent or transformation '
             'heat or surface losses; accepted: "numerical" or "auto" for such a material; "exact" for constant '
             "properties"),
            (["--case", "negative.toml", "--batch"], 64,
             "pulseheat: negative.toml:1: heat-capacity: given point 2's value is not positive; accepted: a specific "
             "heat in J/(kg·K) from 100 to 5000, or a table [[°C, J/(kg·K)], ...]"),
            (["--material", "c45", "--properties", "tables", "--spot", "disc:1", "--power", "100", "--absorptivity",
              "0.5", "--batch"], 64,
             'pulseheat: --spot: given "disc:1" with a material the numerical solver computes; accepted: a spot on a '
             "material of constant properties (no tables, latent heat, losses or --solver numerical)"),
            (["--pulse", "0"], 64, "pulseheat: --pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000"),
            (["--nonsense"], 64, 'pulseheat: unknown option "--nonsense"; accepted: the options of pulseheat --help'),
            (["--case", "bad.toml"], 64,
             'pulseheat: bad.toml:3: unknown key "frequency"; accepted: the keys material, density, heat-capacity, '
             "conductivity, boiling, pulse, power-density, surface-max, power, absorptivity, spot, speed, offset, ambient, first-level, level-step, depth, points, "
             "error, threshold, latent-heat, solidus, liquidus, transformations, convection, emissivity, "
             "properties, solver, schedule, pulses, period, thickness"),
            (["--case", "missing.toml"], 1,
             "pulseheat: cannot open the case file missing.toml: No such file or directory"),
        ]
        for args, status, line in cases:
            got, out, err = self.run_program(*args)
            self.assertEqual((got, out, err), (status, "", line + "\n"))


class RealMaterial(unittest.TestCase):
    """A real material's batch run: the report goes to a folder of its own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pulseheat-real-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_program(self, *args):
        r = subprocess.run([os.path.abspath(harness.BINARY), *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def test_a_preset_with_tables_gives_the_solvers_figures(self):
        status, out, err = self.run_program("--material", "c45", "--properties", "tables", "--pulse", "5",
                                            "--power-density", "25000", "--lang", "en", "--batch", "--json", "-")
        self.assertEqual((status, err), (0, ""))
        run = json.loads(out)
        self.assertTrue(run["numerical"]["converged"])
        self.assertLessEqual(run["numerical"]["estimated_error"], 1e-4)
        melting = run["answers"]["melting"]
        self.assertTrue(melting["melts"])
        self.assertEqual((melting["temperature_C"], melting["liquidus_C"]), (1450, 1500))
        self.assertGreater(melting["mushy_depth_mm"], melting["melted_depth_mm"])
        # The surface peak is the solver's, not the constant properties'.
        self.assertAlmostEqual(run["case"]["surface_max_C"], run["points"][0]["max_temperature_C"], places=3)  # the points in single precision

    def test_the_melts_duration_at_the_surface_is_the_exact_fields_time_above_its_range(self):
        # A latent heat of 1 J/kg on constant properties changes the field by
        # about 4e-5 of its rise: the surface's time above the solidus and
        # above the liquidus are then the exact field's times above those two
        # temperatures, which the exact run gives as thresholds.
        case = ["--material", "c45", "--pulse", "5", "--power-density", "25000", "--lang", "en", "--batch",
                "--no-report"]
        status, out, err = self.run_program(*case, "--threshold", "solidus=1400", "--threshold", "liquidus=1450",
                                            "--json", "-")
        self.assertEqual((status, err), (0, ""))
        exact = {t["name"]: t["points"][0]["time_above_ms"] for t in json.loads(out)["answers"]["thresholds"]}
        latent = [*case, "--latent-heat", "1", "--solidus", "1400", "--liquidus", "1450"]
        status, out, err = self.run_program(*latent, "--json", "-")
        self.assertEqual((status, err), (0, ""))
        run = json.loads(out)
        melting = run["answers"]["melting"]
        slack = 1e-3  # ms; the two agree to about 2e-5 ms
        self.assertAlmostEqual(melting["surface_melting_ms"], exact["solidus"], delta=slack)
        self.assertAlmostEqual(melting["surface_liquid_ms"], exact["liquidus"], delta=slack)
        self.assertGreater(melting["surface_melting_ms"], melting["surface_liquid_ms"])
        status, out, err = self.run_program(*latent)
        self.assertEqual((status, err), (0, ""))
        line = next(l for l in out.splitlines() if l.startswith("Melting from 1400 °C to 1450 °C"))
        self.assertRegex(line, r"; the surface melts for [0-9.]+ ms \(fully liquid for [0-9.]+ ms\)$")
        # Not melting: no duration.
        status, out, err = self.run_program(*case[:5], "12000", *case[6:], "--latent-heat", "1", "--solidus", "1400",
                                            "--liquidus", "1450", "--json", "-")
        self.assertEqual((status, err), (0, ""))
        melting = json.loads(out)["answers"]["melting"]
        self.assertEqual((melting["melts"], melting["surface_melting_ms"], melting["surface_liquid_ms"]),
                         (False, None, None))

    def test_constants_are_the_exact_field_unless_numerical_is_asked(self):
        args = ["--material", "c45", "--pulse", "5", "--power-density", "15000", "--lang", "en", "--batch",
                "--json", "-"]
        _, exact, _ = self.run_program(*args)
        _, again, _ = self.run_program(*args, "--properties", "constants", "--solver", "exact")
        self.assertEqual(exact, again)
        self.assertNotIn('"numerical"', exact)
        status, cross, err = self.run_program(*args, "--solver", "numerical")
        self.assertEqual((status, err), (0, ""))
        e, n = json.loads(exact), json.loads(cross)
        rise = e["points"][0]["max_temperature_C"] - 20
        for a, b in zip(e["points"], n["points"]):
            self.assertLess(abs(a["max_temperature_C"] - b["max_temperature_C"]), 2e-4 * rise)


class BadInputInATerminal(unittest.TestCase):
    def test_status_64_message_and_the_terminal_untouched(self):
        cases = [
            (["--surface-max", "150"], "pulseheat: --surface-max: given 150; accepted: a surface maximum above"),
            (["--lang", "fr"], 'pulseheat: --lang: given "fr"; accepted: en or ru'),
            (["--material", "c45", "--level-step", "1"], "pulseheat: --level-step: given 1; accepted: at most 499"),
        ]
        for args, start in cases:
            with self.subTest(args=args), WithArgs(args, data_out=b"earlier report\r\n") as t:
                self.assertEqual(t.wait_exit(), 64)
                before, after = t.stty_before_after()
                self.assertEqual(before, after, "terminal settings changed")
                self.assertEqual(t.modes(), FRESH_MODES)
                s = t.screen()
                # Nothing drawn: the mark is still on row 1, the message below it.
                self.assertEqual(s.row(1).rstrip(), BEFORE_MARK)
                self.assertTrue(s.row(2).startswith(start), s.text())
                self.assertNotIn("semi-infinite", s.text())
                self.assertEqual(t.file("data.out"), b"earlier report\r\n")


class Language(unittest.TestCase):
    def check_menu(self, item, **kwargs):
        with WithArgs(**kwargs) as t:
            t.wait_for(lambda s: s.at(8, 47, 16) == item, what="menu " + item)
            t.keys("Escape")
            self.assertEqual(t.wait_exit(), 0)
            self.assertIsNone(t.file("data.out"))

    def test_lang_needs_no_data_inp(self):
        self.check_menu(RUSSIAN_ITEM, args=["--lang", "ru"], data_inp=None)
        self.check_menu(ENGLISH_ITEM, args=["--lang=en"], data_inp=None)

    def test_lang_overrides_data_inp(self):
        self.check_menu(ENGLISH_ITEM, args=["--lang", "en"], data_inp="Russian\n")

    def test_a_utf8_russian_data_inp(self):
        self.check_menu(RUSSIAN_ITEM, args=[], data_inp="Русский\n".encode("utf-8"))


if __name__ == "__main__":
    unittest.main()
