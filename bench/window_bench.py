#!/usr/bin/env python3
"""The real program's process window, from the process's start to its exit:
what the grid costs, and what its CSV and its plot add.

    python3 bench/window_bench.py [BUILD_DIR] [--runs N] [--sizes 20,300,1000]
                                  [--threads N]

For each N x N window of C45 (pulses 0.1 to 100 ms, power densities 1e3 to
1e5 W/cm2, the README's kind of window) it starts BUILD_DIR/pulseheat in a
fresh folder, standard input from /dev/null, and takes:

  wall      from the start to wait4's return (median of the runs);
  own peak  the program's own resident peak (VmHWM of /proc/PID/status, read
            every few milliseconds until it exits), gnuplot not included;
  gnuplot   gnuplot's resident peak and time, from a stand-in first on PATH
            that runs the real gnuplot under GNU time (only where --plot is
            given; needs /usr/bin/time).

Rows: the grid alone (no output but the summary line), --csv, --plot .png,
--plot .svg, and --csv with --plot .png; the last column is the row's wall
time over the grid's.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WINDOW = ["--material", "c45", "--lang", "en"]


def window_args(n):
    return ["--window-pulse", f"0.1:100:{n}", "--window-power-density", f"1e3:1e5:{n}"]


def stand_in_gnuplot(folder, report):
    """A gnuplot first on PATH that runs the real one under GNU time."""
    real = shutil.which("gnuplot")
    timer = "/usr/bin/time"
    if not real or not os.access(timer, os.X_OK):
        return None
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    path = os.path.join(bin_dir, "gnuplot")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nexec {timer} -a -o {report} -f '%e %M' {real} \"$@\"\n")
    os.chmod(path, 0o755)
    return bin_dir


def own_peak_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def one_run(argv, folder, env):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    peak = 0
    while proc.poll() is None:
        kb = own_peak_kb(proc.pid)
        if kb:
            peak = max(peak, kb)
        time.sleep(0.002)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"window_bench: {' '.join(argv)} ended with {proc.returncode}: "
                 f"{proc.stderr.read().decode()}")
    return wall, peak


def measure(binary, n, outputs, runs, threads):
    with tempfile.TemporaryDirectory(prefix="pulseheat-window-bench-") as folder:
        report = os.path.join(folder, "gnuplot.time")
        env = dict(os.environ)
        bin_dir = stand_in_gnuplot(folder, report) if "--plot" in outputs else None
        if bin_dir:
            env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        argv = [binary, *WINDOW, *window_args(n), *outputs]
        if threads:
            argv += ["--threads", str(threads)]
        walls, peaks = [], []
        for _ in range(runs):
            wall, peak = one_run(argv, folder, env)
            walls.append(wall)
            peaks.append(peak)
        gnuplot = None
        if bin_dir and os.path.exists(report):
            with open(report) as f:
                rows = [line.split() for line in f if line.strip() and line[0].isdigit()]
            if rows:
                gnuplot = (statistics.median(float(r[0]) for r in rows),
                           max(int(r[1]) for r in rows))
        return statistics.median(walls), max(peaks), gnuplot


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="20,300,1000")
    parser.add_argument("--threads", type=int, default=0)
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "pulseheat"))
    if not os.access(binary, os.X_OK):
        sys.exit(f"window_bench: no program at {binary}; build it first")

    rows = [("grid", []), ("--csv", ["--csv", "w.csv"]), ("--plot png", ["--plot", "w.png"]),
            ("--plot svg", ["--plot", "w.svg"]), ("--csv --plot png", ["--csv", "w.csv", "--plot", "w.png"])]
    print(f"{'window':>11} {'outputs':18} {'wall':>8} {'own peak':>10} {'gnuplot':>16} {'/ grid':>7}")
    for n in (int(s) for s in args.sizes.split(",")):
        grid = None
        for name, outputs in rows:
            wall, peak, gnuplot = measure(binary, n, outputs, args.runs, args.threads)
            grid = grid or wall
            g = f"{gnuplot[0]:5.2f} s {gnuplot[1] / 1024:5.0f} MB" if gnuplot else ""
            print(f"{n:>5} x {n:<5} {name:18} {wall:6.3f} s {peak / 1024:7.1f} MB {g:>16} {wall / grid:6.2f}")


if __name__ == "__main__":
    main()
