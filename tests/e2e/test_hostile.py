"""The real binary against hostile input and a hostile system, with no
terminal: case files that would crash the parser or never end, devices and
pipes where files belong, outputs to a full disk, past a file-size limit or
cut by a kill, a standard output that takes nothing. Each ends with its
documented status and one line, and whatever an earlier run wrote survives."""

import json
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness

BINARY = os.path.abspath(harness.BINARY)
EARLIER = b"an earlier file\n"


def can_mount_tmpfs():
    return subprocess.run(["unshare", "-rm", "true"], stderr=subprocess.DEVNULL).returncode == 0


class Folder(unittest.TestCase):
    """Each test in a folder of its own, the program started there with no
    controlling terminal."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pulseheat-hostile-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_program(self, *args, shell=None, stdout=subprocess.PIPE, preexec_fn=None, timeout=60):
        """args for the binary, or a shell command line (the binary is $P)."""
        argv = ["bash", "-c", shell] if shell is not None else [BINARY, *args]
        env = dict(os.environ, P=BINARY)
        r = subprocess.run(argv, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=stdout,
                           stderr=subprocess.PIPE, timeout=timeout, env=env, start_new_session=True,
                           preexec_fn=preexec_fn)
        out = r.stdout.decode("utf-8", "replace") if r.stdout is not None else ""
        return r.returncode, out, r.stderr.decode("utf-8", "replace")

    def assertOneLine(self, err, *parts):
        self.assertEqual(err.count("\n"), 1, err)
        self.assertTrue(err.startswith("pulseheat: "), err)
        for part in parts:
            self.assertIn(part, err)


class CaseFiles(Folder):
    def test_bounds_refused_at_once_with_64(self):
        # Each was a crash (a 61 KB header of 31 000 parts: SIGSEGV) or minutes of work
        # (10^6 thresholds); now one line each, at once.
        thousands = ",".join('"t%d=800"' % i for i in range(10 ** 6))
        cases = [
            ("header", "[" + ".".join(["a"] * 31000) + "]\n", "given a key of more than 16 dotted parts"),
            ("dotted", ".".join(["a"] * 31000) + " = 1\n", "given a key of more than 16 dotted parts"),
            ("nested", "a = " + "[" * 5000 + "]" * 5000 + "\n", "given values nested more than 32 deep"),
            ("million", "threshold = [" + thousands + "]\n", "bytes; accepted: a case file of at most"),
            ("thresholds", "threshold = [" + thousands[:thousands.index('"t101=')] + "]\n",
             "given more than 100 thresholds"),
            ("empty", "", "given a case file with no key"),
            ("comments", "# pulse = 5\n\n", "given a case file with no key"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                self.write(name + ".toml", text)
                started = time.monotonic()
                status, out, err = self.run_program("--case", name + ".toml", "--print-case")
                self.assertLess(time.monotonic() - started, 5)
                self.assertEqual((status, out), (64, ""), err)
                self.assertOneLine(err, name + ".toml", message)

    def test_what_is_not_a_regular_file_is_refused_with_1(self):
        # /dev/zero read 7.9 GB in 20 s, a named pipe hung in open(), /dev/null ran the
        # built-in case, /proc/self/mem was an internal error.
        os.mkfifo(self.path("fifo.toml"))
        os.symlink("loop.toml", self.path("loop.toml"))
        cases = [("/dev/zero", "it is a character device"), ("/dev/urandom", "it is a character device"),
                 ("/dev/null", "it is a character device"), ("fifo.toml", "it is a named pipe"),
                 (".", "it is a directory"), ("loop.toml", "Too many levels of symbolic links"),
                 ("missing.toml", "No such file or directory"),
                 ("/proc/self/mem", "cannot read the case file /proc/self/mem: Input/output error")]
        for name, reason in cases:
            for mode in ([], ["--batch"]):
                with self.subTest(name, mode=mode):
                    status, out, err = self.run_program("--case", name, *mode, timeout=10)
                    self.assertEqual((status, out), (1, ""), err)
                    self.assertOneLine(err, "the case file " + name, reason)
                    self.assertFalse(os.path.exists(self.path("data.out")))

    def test_an_anonymous_pipe_is_read(self):
        self.write("c.toml", "pulse = 5\n")
        for line in ('$P --case <(cat c.toml) --print-case',
                     'cat c.toml | $P --case /dev/stdin --print-case',
                     '$P --case <(sleep 0.3; cat c.toml) --print-case',
                     # the writer gone before the file is opened
                     'exec 3< <(cat c.toml); sleep 0.3; $P --case /dev/fd/3 --print-case'):
            with self.subTest(line):
                status, out, err = self.run_program(shell=line)
                self.assertEqual((status, err), (0, ""))
                self.assertIn("\npulse = 5.0 ", out)


class StandardOutput(Folder):
    def test_print_requests_that_cannot_be_written_fail_with_1(self):
        # Each exited 0 with nothing written, and the empty file then read as the built-in case.
        for request in ("--help", "--version", "--list-materials", "--print-case"):
            for target, reason in (("/dev/full", "No space left on device"), ("closed", "Bad file descriptor")):
                with self.subTest(request, target=target):
                    redirect = ">&-" if target == "closed" else "> " + target
                    status, _, err = self.run_program(shell="$P %s %s" % (request, redirect))
                    self.assertEqual(status, 1, err)
                    self.assertEqual(err, "pulseheat: cannot write standard output: %s\n" % reason)
        # What such a run leaves, an empty file, is no case either.
        status, _, err = self.run_program(shell="$P --material c45 --print-case > lost.toml 2>&- < /dev/null; "
                                                ": > lost.toml; $P --case lost.toml --batch")
        self.assertEqual(status, 64, err)
        self.assertOneLine(err, "lost.toml: given a case file with no key")
        self.assertFalse(os.path.exists(self.path("data.out")))

    def test_a_window_summary_lost_fails_with_1(self):
        status, _, err = self.run_program(shell="$P --material c45 --window-pulse 1:10:3 "
                                                "--window-power-density 1e4:1e5:3 --csv w.csv > /dev/full")
        self.assertEqual(status, 1, err)
        self.assertEqual(err, "pulseheat: cannot write standard output: No space left on device\n")
        self.assertEqual(len(self.read("w.csv").splitlines()), 10)


def file_size_limit(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


class OutputsSurvive(Folder):
    """An output replaces an earlier file only once it is whole."""

    def test_a_file_size_limit_fails_the_write_in_every_mode(self):
        # The JSON (about 100 KB) passes 50 KB; the report (30 KB) and CSV (4 KB) do not.
        # SIGXFSZ killed the run (153) with the JSON cut short and the CSV never written.
        cases = [
            ("batch", ["--batch", "--lang", "en", "--json", "c.json", "--csv", "c.csv"], 50 * 1024, "c.json",
             "c.csv"),
            ("solve", ["--material", "42crmo4", "--solve", "--pulse", "20", "--target-depth", "0.3", "--json",
                       "c.json", "--csv", "c.csv"], 50 * 1024, "c.json", "c.csv"),
            ("window", ["--material", "c45", "--window-pulse", "1:10:100", "--window-power-density",
                        "1e4:1e5:100", "--csv", "c.csv"], 50 * 1024, "c.csv", None),
            ("print", ["--print-case"], 512, None, None),
        ]
        for name, args, limit, lost, written in cases:
            with self.subTest(name):
                for f in ("c.json", "c.csv", "data.out", "out.txt"):
                    if os.path.exists(self.path(f)):
                        os.remove(self.path(f))
                if lost:
                    self.write(lost, EARLIER)
                with open(self.path("out.txt"), "wb") as out:
                    status, _, err = self.run_program(*args, stdout=out, preexec_fn=file_size_limit(limit))
                self.assertEqual(status, 1, err)
                self.assertOneLine(err, "cannot write %s: File too large" % (lost or "standard output"))
                if lost:
                    self.assertEqual(self.read(lost), EARLIER)
                if written:
                    self.assertTrue(self.read(written).endswith(b"\n"))
                self.assertEqual(sorted(f for f in os.listdir(self.dir) if f.startswith(".")), [])

    def test_a_full_disk_keeps_every_earlier_output(self):
        if not can_mount_tmpfs():
            self.skipTest("no mount namespace for a small file system")
        self.write("full.sh",
                   "mkdir disk && mount -t tmpfs -o size=256k tmpfs disk || exit 99\n"
                   "for f in c.json c.csv c.svg; do printf 'an earlier file\\n' > disk/$f; done\n"
                   "dd if=/dev/zero of=disk/fill bs=4k 2>/dev/null\n"
                   "$P --batch --lang en --json disk/c.json --csv disk/c.csv --plot disk/c.svg > /dev/null\n"
                   "echo $? > status; ls -A disk > list\n"
                   "for f in c.json c.csv c.svg; do cat disk/$f > $f.after; done\n")
        status, _, err = self.run_program(shell="unshare -rm bash full.sh")
        if status == 99:
            self.skipTest("no tmpfs: " + err)
        argv_status = int(self.read("status"))
        self.assertEqual(argv_status, 1, err)
        lines = err.splitlines()
        self.assertEqual(len(lines), 3, err)  # the plot's line names the file, or gnuplot missing
        for f, line in zip(("c.json", "c.csv"), lines):
            self.assertEqual(line, "pulseheat: cannot write disk/%s: No space left on device" % f)
        for f in ("c.json", "c.csv", "c.svg"):
            self.assertEqual(self.read(f + ".after"), EARLIER, f)
        self.assertEqual(self.read("list"), b"c.csv\nc.json\nc.svg\nfill\n")

    def test_a_kill_mid_write_leaves_the_earlier_file_or_the_whole_new_one(self):
        # A 300 x 300 window's CSV: 90 000 rows, some 0.4 s of work; killed at moments across it.
        args = [BINARY, "--material", "c45", "--window-pulse", "0.1:100:300", "--window-power-density",
                "1e3:1e6:300", "--csv", "w.csv"]
        for delay in (0.02, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.5):
            self.write("w.csv", EARLIER)
            p = subprocess.Popen(args, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
            time.sleep(delay)
            p.send_signal(signal.SIGKILL)
            p.wait()
            got = self.read("w.csv")
            if got != EARLIER:
                self.assertTrue(got.endswith(b"\n"), delay)
                self.assertEqual(len(got.splitlines()), 90001, delay)
            self.assertEqual(sorted(os.listdir(self.dir)), ["w.csv"], delay)


SLOW_GNUPLOT = "#!/bin/sh\necho $$ > \"$FAKE_GNUPLOT_PID\"\nexec sleep 60\n"


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Plots(Folder):
    def test_a_signal_during_the_plot_removes_its_folder_and_ends_gnuplot(self):
        # The folder was left in TMPDIR (13 of 20 runs) and a slow gnuplot orphaned.
        os.mkdir(self.path("bin"))
        self.write("bin/gnuplot", SLOW_GNUPLOT)
        os.chmod(self.path("bin/gnuplot"), 0o755)
        os.mkdir(self.path("tmp"))
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1):
            with self.subTest(signal.Signals(sig).name):
                self.write("p.svg", EARLIER)
                pid_file = self.path("gnuplot.pid")
                if os.path.exists(pid_file):
                    os.remove(pid_file)
                env = dict(os.environ, PATH=self.path("bin") + ":" + os.environ["PATH"], TMPDIR=self.path("tmp"),
                           FAKE_GNUPLOT_PID=pid_file)
                p = subprocess.Popen([BINARY, "--batch", "--lang", "en", "--plot", "p.svg"], cwd=self.dir,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     env=env, start_new_session=True)
                deadline = time.monotonic() + 20
                while not (os.path.exists(pid_file) and os.path.getsize(pid_file)) and time.monotonic() < deadline:
                    time.sleep(0.01)
                with open(pid_file) as f:
                    gnuplot = int(f.read())
                p.send_signal(sig)
                _, err = p.communicate(timeout=10)
                self.assertEqual(p.returncode, -sig, err)
                self.assertEqual(os.listdir(self.path("tmp")), [])
                self.assertFalse(alive(gnuplot), "gnuplot still running")
                self.assertEqual(self.read("p.svg"), EARLIER)

    def test_a_tmpdir_no_script_can_quote_falls_back_to_tmp(self):
        if shutil.which("gnuplot") is None:
            self.skipTest("no gnuplot")
        odd = self.path("a\nb")
        os.mkdir(odd)
        env = dict(os.environ, TMPDIR=odd)
        r = subprocess.run([BINARY, "--batch", "--lang", "en", "--plot", "p.svg"], cwd=self.dir,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                           timeout=60)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertTrue(self.read("p.svg").startswith(b"<?xml"))
        self.assertEqual(os.listdir(odd), [])
        # A TMPDIR that cannot take the folder is named, with status 1; the report is written.
        env["TMPDIR"] = self.path("missing")
        r = subprocess.run([BINARY, "--batch", "--lang", "en", "--plot", "q.svg"], cwd=self.dir,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                           timeout=60)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "pulseheat: cannot make a temporary folder in %s: No such file or "
                                            "directory\n" % self.path("missing"))

    def test_a_degenerate_window_axis_is_refused_with_64(self):
        # Ends equal but for rounding: gnuplot failed on the axis (70).
        for axis in (["--window-pulse", "1:10:3", "--window-power-density", "9999999999.999998:1e10:2"],
                     ["--window-pulse", "5:5.000004:3", "--window-power-density", "1e3:1e4:3"]):
            with self.subTest(axis):
                status, out, err = self.run_program("--material", "c45", *axis, "--plot", "w.svg")
                self.assertEqual((status, out), (64, ""))
                self.assertOneLine(err, "by at least a part in a million")
                self.assertEqual(os.listdir(self.dir), [])


class Refusals(Folder):
    def test_two_outputs_of_one_file_are_refused_and_nothing_is_written(self):
        # Each overwrote the other in silence.
        self.write("job.toml", "pulse = 5\n")
        self.write("o.txt", EARLIER)
        cases = [(["--batch", "--report", "o.txt", "--json", "o.txt"], "--json: given \"o.txt\", the file of --report"),
                 (["--batch", "--json", "a", "--csv", "a"], "--csv: given \"a\", the file of --json \"a\""),
                 (["--batch", "--json", "o.txt", "--csv", "./o.txt"], "--csv: given \"./o.txt\", the file of --json"),
                 (["--batch", "--case", "job.toml", "--csv", "job.toml"], "the file of --case \"job.toml\""),
                 (["--batch", "--lang", "en", "--json", "data.inp"], "the language file data.inp")]
        for args, message in cases:
            with self.subTest(args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, out), (64, ""))
                self.assertOneLine(err, message)
                self.assertEqual(sorted(os.listdir(self.dir)), ["job.toml", "o.txt"])
                self.assertEqual(self.read("o.txt"), EARLIER)
                self.assertEqual(self.read("job.toml"), b"pulse = 5\n")

    def test_print_case_with_a_mode_that_finds_the_flux_is_refused(self):
        # It printed placeholders (pulse = 1.0, surface-max = 2000.0) and lost --pulse.
        for mode, name in ((["--solve", "--pulse", "20", "--target-depth", "0.3"], "with --solve"),
                           (["--window-pulse", "1:10:3", "--window-power-density", "1e4:1e5:3"],
                            "with a process window")):
            with self.subTest(name):
                status, out, err = self.run_program("--material", "c45", *mode, "--print-case")
                self.assertEqual((status, out), (64, ""))
                self.assertOneLine(err, "--print-case: given " + name)


class Limits(Folder):
    def test_a_window_under_a_process_limit_computes_on_the_threads_it_has(self):
        # Ended with 70, "Resource temporarily unavailable". The limit counts the user's
        # processes and binds only one that is neither root nor privileged: nobody.
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root to run as nobody")
        os.chmod(self.dir, 0o777)
        status, out, err = self.run_program(
            shell="exec setpriv --reuid=65534 --regid=65534 --clear-groups bash -c "
                  "'ulimit -u 2 && exec \"$P\" --material c45 --window-pulse 1:10:20 "
                  "--window-power-density 1e4:1e5:20 --csv w.csv'")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Process window of c45: 400 cells"), out)
        self.assertEqual(len(self.read("w.csv").splitlines()), 401)

    def test_data_inp_that_cannot_be_looked_at_is_status_1_in_batch(self):
        # A loop of links was taken for a missing data.inp (English, status 0).
        os.symlink("data.inp", self.path("data.inp"))
        status, out, err = self.run_program("--batch")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "pulseheat: cannot open data.inp in the working folder: Too many levels of "
                              "symbolic links\n")
        self.assertFalse(os.path.exists(self.path("data.out")))
        # Not there at all, or a link to nothing: English, as ever.
        os.remove(self.path("data.inp"))
        for setup in (lambda: None, lambda: os.symlink("nowhere", self.path("data.inp"))):
            setup()
            status, out, err = self.run_program("--batch")
            self.assertEqual((status, err), (0, ""))
            self.assertIn("case builtin: pulse 1 ms", out)


class Figures(Folder):
    def test_every_point_asked_for_is_given(self):
        # 7 of 16 points were given, the warning saying they "cross no level".
        status, out, err = self.run_program("--batch", "--lang", "en", "--material", "tungsten", "--pulse", "10000",
                                            "--power-density", "300", "--depth", "100", "--level-step", "25",
                                            "--json", "t.json", "--csv", "t.csv")
        self.assertEqual((status, err), (0, ""))
        points = json.loads(self.read("t.json"))["points"]
        self.assertEqual([p["j"] for p in points], list(range(1, 17)))
        self.assertEqual([p["in_report"] for p in points], [True] * 7 + [False] * 9)
        self.assertEqual([p["crosses_levels"] for p in points], [True] * 6 + [False] * 10)
        for p in points[7:]:
            self.assertLess(p["max_temperature_C"], 200)
            self.assertIsNotNone(p["max_heating_rate_K_s"])
            self.assertIsNotNone(p["steepest_gradient_K_m"])
        rows = self.read("t.csv").decode().splitlines()
        self.assertEqual(len(rows), 17)
        self.assertTrue(rows[0].endswith(",crosses_levels,in_report"))
        self.assertTrue(rows[16].startswith("16,100,") and rows[16].endswith(",0,0"), rows[16])
        table = [l for l in out.splitlines() if re.match(r"^\s*\d+\**\s+[0-9.e+-]+\s+\d+\.\d", l)]
        self.assertEqual(len(table), 16, out)
        self.assertTrue(table[6].startswith(" 7* ") and table[15].startswith("16**"), out)
        # data.out keeps the design's table: it ends at the first point that crosses no level.
        sections = re.findall(rb"^ +(\d+)\. +z=", self.read("data.out"), re.M)
        self.assertEqual(sections, [b"%d" % j for j in range(1, 8)])

    def test_the_built_in_sets_known_deviations_are_warned_of(self):
        status, out, err = self.run_program("--batch", "--lang", "en", "--json", "b.json")
        self.assertEqual((status, err), (0, ""))
        warnings = json.loads(self.read("b.json"))["warnings"]
        self.assertTrue(any("peaks at 2000 °C" in w and "to 2020 °C" in w for w in warnings), warnings)
        self.assertTrue(any("0.01 µm" in w and "97.56 % / 99.75 %" in w for w in warnings), warnings)
        for w in warnings:
            self.assertIn("  " + w + "\n", out)

    def test_a_surface_past_the_boiling_point_is_warned_of(self):
        # 3298 °C for x5crni18-10 and 89 739 °C in a window cell went without a word.
        status, out, err = self.run_program("--batch", "--lang", "en", "--material", "x5crni18-10",
                                            "--surface-max", "3298", "--json", "s.json")
        self.assertEqual((status, err), (0, ""))
        doc = json.loads(self.read("s.json"))
        self.assertEqual(doc["case"]["boiling_C"], 2861)
        self.assertTrue(any(w.startswith("the surface peak 3298 °C passes the boiling point 2861 °C down to ")
                            for w in doc["warnings"]), doc["warnings"])
        status, out, err = self.run_program("--material", "c45", "--window-pulse", "0.1:100:30",
                                            "--window-power-density", "1e3:1e6:30", "--csv", "w.csv")
        self.assertEqual((status, err), (0, ""))
        peaks = [float(r.split(",")[2]) for r in self.read("w.csv").decode().splitlines()[1:]]
        self.assertIn(", %d boil (surface peak above 2861 °C);" % sum(p > 2861 for p in peaks), out)
        self.assertGreater(max(peaks), 80000)
        # An entered boiling point, in a case file or on the command line.
        self.write("b.toml", 'material = "copper"\nboiling = 1500\n')
        status, out, err = self.run_program("--batch", "--lang", "en", "--case", "b.toml", "--surface-max", "2000")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("passes the boiling point 1500 °C", out)
        status, out, err = self.run_program("--list-materials")
        self.assertIn(" boiling ", out.splitlines()[0])
        self.assertRegex(out, r"\ntungsten +19300 +132 +173 +3422 +5555 ")


if __name__ == "__main__":
    unittest.main()
