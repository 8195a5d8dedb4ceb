#!/usr/bin/env python3
"""The real program on a spot's cases and windows, from the process's start to
its exit, against the times a spot's case is held to: one case (16 depths,
every answer) in 20 ms on one core, a scanning Gaussian or rectangle in 50 ms,
a disc off its axis or scanning in 200 ms, a 100 x 100 power by speed window in
5 s on the machine's cores.

    python3 bench/spot_timing.py [BUILD_DIR] [--runs N] [--window N] [--plate MM,...]

Each case runs BUILD_DIR/pulseheat --batch (its summary to /dev/null, its
report to a fresh folder) pinned to one core with taskset; each window runs on
every core with its CSV. Printed per row: the median wall time of the runs,
the CPU time (user + system) of the median run, and the target. With --plate,
each case also runs on plates of those thicknesses (mm), with its time over the
half-space's, held to 2 x.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

C45 = ["--material", "c45", "--absorptivity", "0.5", "--lang", "en"]

CASES = [
    ("disc 0.6 mm, 5 ms", ["--spot", "disc:0.6", "--power", "300", "--pulse", "5"], 0.020),
    ("Gaussian 0.6 mm, 5 ms", ["--spot", "gaussian:0.6", "--power", "300", "--pulse", "5"], 0.020),
    ("rectangle 0.6 x 0.3 mm, 5 ms", ["--spot", "rectangle:0.6x0.3", "--power", "300", "--pulse", "5"], 0.020),
    ("disc 0.6 mm, 5 ms, 0.2 mm off its axis",
     ["--spot", "disc:0.6", "--power", "300", "--pulse", "5", "--offset", "0.2"], 0.200),
    ("Gaussian 0.6 mm scanning at 50 mm/s", ["--spot", "gaussian:0.6", "--power", "300", "--speed", "50"], 0.050),
    ("rectangle 1 x 0.5 mm scanning at 50 mm/s", ["--spot", "rectangle:1x0.5", "--power", "300", "--speed", "50"],
     0.050),
    ("disc 0.6 mm scanning at 50 mm/s", ["--spot", "disc:0.6", "--power", "300", "--speed", "50"], 0.200),
]


def timed(binary, args, pin):
    folder = tempfile.mkdtemp(prefix="pulseheat-spot-bench-")
    try:
        command = (["taskset", "-c", "0"] if pin and shutil.which("taskset") else []) + [binary, *args]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        r = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if r.returncode != 0:
            sys.exit("pulseheat %s: status %d: %s" % (" ".join(args), r.returncode, r.stderr.decode()))
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return wall, cpu
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def row(name, binary, args, runs, target, pin, against=None):
    results = sorted(timed(binary, args, pin) for _ in range(runs))
    wall, cpu = results[len(results) // 2]
    if against:
        target = 2 * against
        verdict = "%.1f x the half-space, %s" % (wall / against, "ok" if wall <= target else "over")
    else:
        verdict = "ok" if wall <= target else "over"
    print("%-44s %9.1f ms %9.1f ms %8.0f ms  %s" % (name, wall * 1e3, cpu * 1e3, target * 1e3, verdict))
    sys.stdout.flush()
    return wall


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--window", type=int, default=100)
    parser.add_argument("--plate", default="", help="thicknesses in mm, comma-separated")
    a = parser.parse_args()
    plates = [p for p in a.plate.split(",") if p]
    binary = os.path.abspath(os.path.join(a.build, "pulseheat"))
    print("%-44s %12s %12s %11s" % ("", "wall", "CPU", "target"))
    for name, args, target in CASES:
        half = row(name, binary, [*C45, *args, "--batch"], a.runs, target, True)
        for thickness in plates:
            row("  on a %s mm plate" % thickness, binary, [*C45, *args, "--thickness", thickness, "--batch"], a.runs,
                target, True, half)
    n = a.window
    for name, axis in (("power x speed, Gaussian 2 mm", ["--spot", "gaussian:2", "--window-speed", f"5:500:{n}"]),
                       ("power x pulse, disc 2 mm", ["--spot", "disc:2", "--window-pulse", f"5:200:{n}"])):
        row("%s, %d x %d window" % (name, n, n), binary,
            [*C45, *axis, "--window-power", f"100:3000:{n}", "--csv", "w.csv"], max(1, a.runs // 3), 5.0, False)


if __name__ == "__main__":
    main()
