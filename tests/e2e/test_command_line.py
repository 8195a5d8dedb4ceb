"""The command line of the real binary: the requests that only print
(--help, --version, --list-materials, --print-case) need neither a terminal
nor data.inp; every bad option or value ends with status 64 and one line on
standard error before the terminal is touched; --lang and the UTF-8 data.inp
choose the language."""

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
        cases = [
            (["--pulse", "0"], 64, "pulseheat: --pulse: given 0; accepted: a pulse length in ms from 0.001 to 10000"),
            (["--nonsense"], 64, 'pulseheat: unknown option "--nonsense"; accepted: the options of pulseheat --help'),
            (["--case", "bad.toml"], 64,
             'pulseheat: bad.toml:3: unknown key "frequency"; accepted: the keys material, density, heat-capacity, '
             "conductivity, boiling, pulse, power-density, surface-max, power, absorptivity, spot, speed, offset, ambient, first-level, level-step, depth, points, "
             "error, threshold"),
            (["--case", "missing.toml"], 1,
             "pulseheat: cannot open the case file missing.toml: No such file or directory"),
        ]
        for args, status, line in cases:
            got, out, err = self.run_program(*args)
            self.assertEqual((got, out, err), (status, "", line + "\n"))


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
