#!/usr/bin/python3
"""What the Python module costs against what a Python user would otherwise
do: evaluate the closed form with numpy and scipy, or run the program and
read its JSON.

    /usr/bin/python3 bench/python_bench.py [BUILD_DIR] [--repeats N]

BUILD_DIR (default build) holds python/pulseheat, the program and
bench/pulseheat_bench. Two parts:

  temperature   pulseheat.temperature on maps of 1000 depths by 1000 times
                (10^6 points, a column against a row, so broadcast) on every
                core and on one thread, against the same closed form written
                with numpy and scipy.special on the same broadcast arrays:
                the surface flux switched on at 0 and off at the end of the
                pulse, T = To + q0/k·(F(t) - F(t - to)) with
                F(s) = 2·sqrt(a·s)·ierfc(z / (2·sqrt(a·s))) for s > 0. Both
                give the same figures to 1e-11 (checked here). Two maps of
                a 5 ms pulse, 0 to 1 mm deep: to 20 ms (four pulse lengths,
                the examples' map) and to 30 ms, whose last sixth lies long
                enough after the pulse for the program to take the rise
                from its late series where the two steps' difference would
                cancel.
  run           pulseheat.run(**case) against the program's own time for the
                same case inside its process (`pulseheat --batch --lang=en
                --json - OPTIONS` as BM_CommandLineJsonRun of pulseheat_bench
                runs it: the parse, the calculation, the report written to a
                file, the JSON), and against BM_JsonDocumentWithoutReport,
                the same without the report.

Each Python figure is the median of N repeats (7 by default) after one
warm-up call, the field's three calls (numpy, every core, one thread) taken
in turn in each repeat so that a change of the machine's load falls on all
three; the Google benchmark's are its medians of 5 repetitions.
Prints a table and ends with status 1 when a target is missed:
temperature on both maps at least 3x numpy's speed on every core and at
least 1x on one thread, run at most 1.2x the program's in-process time.
"""

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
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
    return interleaved_medians([call], repeats)[0]


def interleaved_medians(calls, repeats):
    """The median time of each call, the calls taken in turn in every
    repeat, so that a change of the machine's load falls on all of them."""
    for call in calls:
        call()
    times = [[] for _ in calls]
    for _ in range(repeats):
        for call, spent in zip(calls, times):
            start = time.perf_counter()
            call()
            spent.append(time.perf_counter() - start)
    return [statistics.median(t) for t in times]


failed = []


def verdict(ok, label):
    if not ok:
        failed.append(label)
    return "yes" if ok else "MISSED"


# --- temperature -------------------------------------------------------------
cores = os.cpu_count()
print(f"temperature, 1000 depths x 1000 times, 5 ms pulse ({cores} CPUs), median of {args.repeats}")
for end_ms in (20.0, 30.0):
    depth = np.linspace(0.0, 1.0, 1000)[:, None]
    times = np.linspace(0.0, end_ms, 1000)[None, :]
    reference = numpy_field(depth, times)
    ours = pulseheat.temperature(CASE, depth, times)
    rise = reference.max() - AMBIENT
    np.testing.assert_allclose(ours, reference, rtol=1e-11, atol=1e-11 * rise)

    t_numpy, t_all, t_one = interleaved_medians(
        [lambda: numpy_field(depth, times), lambda: pulseheat.temperature(CASE, depth, times),
         lambda: pulseheat.temperature(CASE, depth, times, threads=1)], args.repeats)
    label = f"0-1 mm x 0-{end_ms:g} ms"
    print(f"  {label}: numpy + scipy.special {t_numpy * 1e3:7.2f} ms")
    print(f"    pulseheat, every core   {t_all * 1e3:7.2f} ms  {t_numpy / t_all:5.2f} x numpy  "
          f"target >= 3 x: {verdict(t_numpy / t_all >= 3, label + ' on every core')}")
    print(f"    pulseheat, one thread   {t_one * 1e3:7.2f} ms  {t_numpy / t_one:5.2f} x numpy  "
          f"target >= 1 x: {verdict(t_numpy / t_one >= 1, label + ' on one thread')}")

# --- run ---------------------------------------------------------------------
RUNS = [
    ("built-in", {}),
    ("c45", dict(material="c45", pulse=5, surface_max=1350)),
    ("c45, fine ladder", dict(material="c45", pulse=5, surface_max=1350, level_step=2.32)),
]
bench = build / "bench" / "pulseheat_bench"
done = subprocess.run([str(bench), "--benchmark_filter=CommandLineJsonRun|JsonDocumentWithoutReport",
                       "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                       "--benchmark_format=json"], capture_output=True, text=True, check=True)
medians = {b["run_name"]: b["real_time"] * {"ms": 1e-3, "us": 1e-6, "ns": 1e-9}[b["time_unit"]]
           for b in json.loads(done.stdout)["benchmarks"] if b.get("aggregate_name") == "median"}

runs = max(args.repeats, 21)
print(f"\nrun() against the program's in-process time (its median of 5 repetitions; "
      f"run()'s of {runs})")
for k, (name, case) in enumerate(RUNS):
    program = medians[f"BM_CommandLineJsonRun/{k}"]
    document = medians[f"BM_JsonDocumentWithoutReport/{k}"]
    t_run = median_seconds(lambda: pulseheat.run(**case), runs)
    ratio = t_run / program
    print(f"  {name:18} program {program * 1e3:6.2f} ms (without the report {document * 1e3:6.2f} ms);"
          f"  run() {t_run * 1e3:6.2f} ms = {ratio:4.2f} x ({t_run / document:4.2f} x)  "
          f"target <= 1.2 x: {verdict(ratio <= 1.2, 'run ' + name)}")

if failed:
    print("\nmissed: " + ", ".join(failed))
    sys.exit(1)
