#!/usr/bin/env python3
"""The real program on trains, shaped pulses and plates: what one --batch run
costs, from the process's start to its exit, against the single pulse's.

    python3 bench/trains_bench.py [BUILD_DIR] [--runs N]

Each run starts BUILD_DIR/pulseheat --batch in a fresh folder (16 depths,
every answer, the report and the summary), standard input from /dev/null and
standard output into a pipe read to its end. The targets:

  a 10-pulse train          within 10 x the single pulse's time;
  1000 pulses of 1 ms every 10 ms (C45, 3839 W/cm2, the surface at about
  1100 C at the end)        within 1 s;
  a plate                   within 2 x the half-space: the same case with
                            --thickness, one pulse and a train.

Prints the median and the fastest wall time and the median CPU time of each,
the ratios of the median wall times and whether each target is met; --strict makes a missed target the script's failure.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

C45 = ["--material", "c45", "--pulse", "5", "--surface-max", "1350"]
TRAIN = ["--pulses", "10", "--period", "100"]
LONG = ["--material", "c45", "--pulse", "1", "--power-density", "3839", "--pulses", "1000", "--period", "10"]
PLATE = ["--thickness", "2"]

CASES = [
    ("single pulse", C45),
    ("10-pulse train", C45 + TRAIN),
    ("1000 pulses", LONG),
    ("plate, one pulse", C45 + PLATE),
    ("plate, 10 pulses", C45 + TRAIN + PLATE),
]


def wall_times(binary, options, runs):
    walls, cpus = [], []
    with tempfile.TemporaryDirectory(prefix="pulseheat-trains-bench-") as folder:
        for _ in range(runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            proc = subprocess.run([binary, "--batch", "--lang", "en", *options], cwd=folder,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            walls.append((time.perf_counter() - start) * 1000)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpus.append(((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000)
            if proc.returncode != 0:
                sys.exit(f"trains_bench: {' '.join(options)} ended with {proc.returncode}: {proc.stderr.decode()}")
    return walls, cpus


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--strict", action="store_true")
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "pulseheat"))
    if not os.access(binary, os.X_OK):
        sys.exit(f"trains_bench: no program at {binary}; build it first")
    median = {}
    print(f"{'case':18} {'wall median':>12} {'fastest':>10} {'CPU median':>11}")
    for name, options in CASES:
        walls, cpus = wall_times(binary, options, 3 if name == "1000 pulses" else args.runs)
        median[name] = statistics.median(walls)
        print(f"{name:18} {median[name]:9.1f} ms {min(walls):7.1f} ms {statistics.median(cpus):8.1f} ms")
    targets = [
        ("10-pulse train / single pulse", median["10-pulse train"] / median["single pulse"], 10),
        ("1000 pulses, s", median["1000 pulses"] / 1000, 1),
        ("plate / half-space, one pulse", median["plate, one pulse"] / median["single pulse"], 2),
        ("plate / half-space, 10 pulses", median["plate, 10 pulses"] / median["10-pulse train"], 2),
    ]
    missed = 0
    for name, value, target in targets:
        met = value <= target
        missed += not met
        print(f"{name:32} {value:8.2f}  (target {target}: {'met' if met else 'MISSED'})")
    if args.strict and missed:
        sys.exit(1)


if __name__ == "__main__":
    main()
