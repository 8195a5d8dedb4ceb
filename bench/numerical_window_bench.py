#!/usr/bin/env python3
"""The real program's process window of a real material (C45's temperature
tables and latent heat, each cell solved by the numerical solver with its
error estimate), from the process's start to its exit.

    python3 bench/numerical_window_bench.py [BUILD_DIR] [--size 100] [--runs 3]
                                            [--threads N]

The window is N x N cells, pulses 1 to 100 ms by power densities 2e3 to 5e4
W/cm2: from cells that do not reach Ac3 through the hardening range to cells
that melt and boil, as a process window spans them. For each run it takes:

  wall     from the start to wait4's return;
  cpu      the child's user + system time (wait4's rusage): the work, which
           a shared machine's load does not change as much as the wall time;
  per cell cpu over the cells;
  cores    cpu over wall, the cores the run had on average;
  load     the 1-minute load average before the run (/proc/loadavg), so a
           wall time can be read against what else the machine did.

A second row times a 10 x 10 window of the same ranges on one thread, whose
per-cell cpu is the cost a cell has alone; the ratio of the two per-cell
figures says what the threads cost in contention.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

CASE = ["--material", "c45", "--properties", "tables", "--lang", "en"]


def window(n):
    return ["--window-pulse", f"1:100:{n}", "--window-power-density", f"2e3:5e4:{n}"]


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def one_run(argv, folder):
    before = load()
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    out = proc.stdout.read().decode()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"numerical_window_bench: {' '.join(argv)} ended with {status}: {proc.stderr.read().decode()}")
    return wall, usage.ru_utime + usage.ru_stime, before, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--size", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--threads", type=int)
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "pulseheat"))
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        threads = ["--threads", str(args.threads)] if args.threads else []
        for label, n, extra in [(f"{args.size} x {args.size}, every core", args.size, threads),
                                ("10 x 10, one thread", 10, ["--threads", "1"])]:
            runs = [one_run([binary, *CASE, *window(n), *extra], folder) for _ in range(args.runs)]
            walls = [r[0] for r in runs]
            cpus = [r[1] for r in runs]
            rows.append((label, n * n, statistics.median(walls), min(walls), statistics.median(cpus),
                         statistics.median(r[2] for r in runs), runs[-1][3].strip()))
    print(f"cores on this machine: {os.cpu_count()}")
    print(f"{'window':28} {'cells':>6} {'wall s':>8} {'min s':>8} {'cpu s':>8} {'ms/cell':>8} "
          f"{'cores':>6} {'load':>6}")
    for label, cells, wall, least, cpu, before, _ in rows:
        print(f"{label:28} {cells:6d} {wall:8.2f} {least:8.2f} {cpu:8.2f} {1e3 * cpu / cells:8.2f} "
              f"{cpu / wall:6.1f} {before:6.1f}")
    big, small = rows
    print(f"per-cell cpu, threads over one thread: {big[4] / big[1] / (small[4] / small[1]):.2f}")
    print(big[6])


if __name__ == "__main__":
    main()
