#!/usr/bin/python3
"""What the Python module costs against what a Python user would otherwise
do: evaluate the closed form with numpy and scipy, or run the program and
read its JSON.

    /usr/bin/python3 bench/python_bench.py [BUILD_DIR] [--repeats N]

BUILD_DIR (default build) holds python/pulseheat and the program. Two parts:

  temperature   pulseheat.temperature on a map of 1000 depths by 1000 times
                (10^6 points; a column against a row, so broadcast) on every
                core and on one, against the same closed form written with
                numpy and scipy.special on the same broadcast arrays: the
                surface flux switched on at 0 and off at the end of the
                pulse, T = To + q0/k·(F(t) - F(t - to)) with
                F(s) = 2·sqrt(a·s)·ierfc(z / (2·sqrt(a·s))) for s > 0. Both
                give the same figures to 1e-11 (checked here).
  run           pulseheat.run(**case) against the program's own time for the
                same case, `pulseheat --batch --json - OPTIONS`, without its
                process start: the median wall time of that run less the
                median of `pulseheat --version` started the same way, which
                loads the same program and libraries and parses a command
                line. The program also writes its report (data.out) to the
                folder, which run() does not.

Each figure is the median of N repeats (7 by default) after one warm-up
call. Prints a table and ends with status 1 when a target is missed:
temperature at least 3x numpy's speed on every core and at least 1x on one,
run at most 1.2x the program's in-process time.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("build", nargs="?", default="build")
parser.add_argument("--repeats", type=int, default=7)
args = parser.parse_args()
build = Path(args.build).resolve()
sys.path.insert(0, str(build / "python"))

import numpy as np  # noqa: E402
from scipy import special  # noqa: E402

import pulseheat  # noqa: E402

RHO, CP, K = 7850.0, 480.0, 49.8
PULSE_MS, Q_W_CM2, AMBIENT = 5.0, 20000.0, 20.0
CASE = dict(density=RHO, heat_capacity=CP, conductivity=K, pulse=PULSE_MS,
            power_density=Q_W_CM2, ambient=AMBIENT)


def numpy_field(depth_mm, time_ms):
    """The closed form, vectorised: one pass of numpy per operation."""
    a = K / (RHO * CP)
    z = depth_mm * 1e-3
    t = time_ms * 1e-3
    to = PULSE_MS * 1e-3

    def flux_on(s):
        s = np.maximum(s, 0.0)
        root = np.sqrt(a * s)
        with np.errstate(divide="ignore", invalid="ignore"):
            x = z / (2 * root)
            ierfc = np.exp(-x * x) / math.sqrt(math.pi) - x * special.erfc(x)
            return np.where(s > 0, 2 * root * ierfc, 0.0)

    return AMBIENT + (Q_W_CM2 * 1e4 / K) * (flux_on(t) - flux_on(t - to))


def median_seconds(call, repeats):
    call()
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def program_seconds(argv, folder, repeats):
    def once():
        done = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
        if done.returncode != 0:
            sys.exit(f"python_bench: {' '.join(argv)} ended with {done.returncode}: "
                     f"{done.stderr.decode()}")
    return median_seconds(once, repeats)


failed = []


def verdict(ok, label):
    if not ok:
        failed.append(label)
    return "yes" if ok else "MISSED"


# --- temperature -------------------------------------------------------------
depth = np.linspace(0.0, 1.0, 1000)[:, None]
times = np.linspace(0.0, 30.0, 1000)[None, :]
reference = numpy_field(depth, times)
ours = pulseheat.temperature(CASE, depth, times)
rise = reference.max() - AMBIENT
np.testing.assert_allclose(ours, reference, rtol=1e-11, atol=1e-11 * rise)

t_numpy = median_seconds(lambda: numpy_field(depth, times), args.repeats)
t_all = median_seconds(lambda: pulseheat.temperature(CASE, depth, times), args.repeats)
t_one = median_seconds(lambda: pulseheat.temperature(CASE, depth, times, threads=1),
                       args.repeats)
cores = os.cpu_count()
print(f"temperature, 10^6 points ({cores} CPUs), median of {args.repeats}")
print(f"  numpy + scipy.special      {t_numpy * 1e3:8.2f} ms")
print(f"  pulseheat, every core      {t_all * 1e3:8.2f} ms   {t_numpy / t_all:5.1f} x numpy   "
      f"target >= 3 x: {verdict(t_numpy / t_all >= 3, 'temperature on every core')}")
print(f"  pulseheat, one thread      {t_one * 1e3:8.2f} ms   {t_numpy / t_one:5.1f} x numpy   "
      f"target >= 1 x: {verdict(t_numpy / t_one >= 1, 'temperature on one thread')}")

# --- run ---------------------------------------------------------------------
program = str(build / "pulseheat")
RUNS = [
    ("built-in", {}),
    ("c45", dict(material="c45", pulse=5, surface_max=1350)),
    ("c45, fine ladder", dict(material="c45", pulse=5, surface_max=1350, level_step=2.32)),
]


def options(case):
    return [f"--{k.replace('_', '-')}={v}" for k, v in case.items()]


runs = max(args.repeats, 31)  # a process start varies more than a call
print(f"\nrun() against the program's in-process time, median of {runs}")
with tempfile.TemporaryDirectory(prefix="pulseheat-python-bench-") as folder:
    start_up = program_seconds([program, "--version"], folder, runs)
    print(f"  pulseheat --version (the start): {start_up * 1e3:.2f} ms")
    for name, case in RUNS:
        whole = program_seconds([program, "--batch", "--lang=en", "--json", "-", *options(case)],
                                folder, runs)
        inside = max(whole - start_up, 1e-9)
        t_run = median_seconds(lambda: pulseheat.run(**case), runs)
        ratio = t_run / inside
        print(f"  {name:18} program {whole * 1e3:6.2f} ms - start = {inside * 1e3:6.2f} ms;"
              f"  run() {t_run * 1e3:6.2f} ms = {ratio:4.2f} x   target <= 1.2 x: "
              f"{verdict(ratio <= 1.2, 'run ' + name)}")

if failed:
    print("\nmissed: " + ", ".join(failed))
    sys.exit(1)
