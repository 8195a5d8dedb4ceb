#!/usr/bin/env python3
"""The real program without a terminal: what one --batch run costs, from the
process's start to its exit.

    python3 bench/batch_bench.py [BUILD_DIR] [--runs N]

Each run starts BUILD_DIR/pulseheat --batch in a fresh folder without
data.inp, standard input from /dev/null and standard output into a pipe that
is read to its end, and takes the wall time from the start to wait4's return
and the user + system CPU time from its rusage. Three cases:

  built-in      no option: the original calculation and its report;
  c45           --material c45 --pulse 5 --surface-max 1350: the exact
                calculation of an entered case, its answers and summary;
  c45, fine ladder
                the same with --level-step 2.32, 985 rows at the surface.

Prints the median and the fastest run of each, and the built-in case's wall
time against `true` started the same way (the cost of a process start).
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

CASES = [
    ("built-in", []),
    ("c45", ["--material", "c45", "--pulse", "5", "--surface-max", "1350"]),
    ("c45, fine ladder", ["--material", "c45", "--pulse", "5", "--surface-max", "1350",
                       "--level-step", "2.32"]),
]


def one_run(argv, folder):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"batch_bench: {' '.join(argv)} ended with {proc.returncode}: {err.decode()}")
    return wall, out


def measure(argv, runs):
    walls, cpus = [], []
    with tempfile.TemporaryDirectory(prefix="pulseheat-batch-bench-") as folder:
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            wall, _ = one_run(argv, folder)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            walls.append(wall * 1000)
            cpus.append(((after.ru_utime - before.ru_utime) +
                         (after.ru_stime - before.ru_stime)) * 1000)
    return walls, cpus


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "pulseheat"))
    if not os.access(binary, os.X_OK):
        sys.exit(f"batch_bench: no program at {binary}; build it first")

    base, _ = measure(["true"], args.runs)
    print(f"{'case':16} {'wall median':>12} {'fastest':>9} {'CPU median':>11}")
    print(f"{'(true)':16} {statistics.median(base):9.2f} ms {min(base):6.2f} ms")
    for name, options in CASES:
        walls, cpus = measure([binary, "--batch", *options], args.runs)
        print(f"{name:16} {statistics.median(walls):9.2f} ms {min(walls):6.2f} ms "
              f"{statistics.median(cpus):8.2f} ms")


if __name__ == "__main__":
    main()
