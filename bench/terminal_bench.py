#!/usr/bin/env python3
"""The real program in a pseudo-terminal: how its speed looks to a user.

    python3 bench/terminal_bench.py [BUILD_DIR] [--runs N]

BUILD_DIR (default: build) holds the program `pulseheat` and the replay tool
`bench/pulseheat_replay`. Each run starts the program in a fresh folder
holding the English data.inp, in a pseudo-terminal of 80 x 25, waits for the
menu and then:

  idle run     waits 5 s at the menu and sends Esc;
  compute run  sends '1' (Compute) at once and waits for the end.

and measures

  (a) wall time from the '1' to the program's end, against the nominal
      pauses that run asks for (the replay tool counts every delayMs of the
      same run on the in-memory platform);
  (b) user + system CPU time of the whole compute run (wait4's rusage,
      start-up and menu included), against that wall time;
  (c) bytes written to the terminal in the whole compute run, against the
      number of cell changes between screen updates (also from the replay);
  (d) CPU time used during the 5 s at the menu (the scheduler's run time of
      the process, /proc/PID/schedstat, read at both ends of the wait).

The figure of each is the median over the runs. Prints the four figures with
their targets and exits with status 1 when one is missed.
"""

import argparse
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

COLS, ROWS = 80, 25
IDLE_SECONDS = 5.0

# Targets.
WALL_RATIO_MAX = 1.005
CPU_SHARE_MAX = 0.05
BYTES_PER_CELL_MAX = 8.0
IDLE_CPU_MS_MAX = 20.0


def replay(replay_tool, folder, *keys):
    out = subprocess.run([replay_tool, folder] + [str(k) for k in keys], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    figures = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[1].lstrip("-").isdigit():
            figures[parts[0]] = int(parts[1])
    return figures


def cpu_ns(pid):
    """Time the process has run on a CPU so far, in nanoseconds."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        return ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class Child:
    """The program on the slave side of a fresh pseudo-terminal."""

    def __init__(self, binary, folder):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        pid = os.fork()
        if pid == 0:  # the child: a session of its own with the pty as its terminal
            try:
                os.close(master)
                os.login_tty(slave)
                os.chdir(folder)
                os.execve(binary, [binary], env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.master = pid, master
        self.pidfd = os.pidfd_open(pid)
        self.output = bytearray()
        self.last_output = time.monotonic()
        self.exit_time = None
        self.status = None
        self.rusage = None

    def pump(self, timeout):
        """Reads what the program wrote for up to `timeout` s; True once it has ended."""
        if self.exit_time is not None:
            return True
        ready, _, _ = select.select([self.master, self.pidfd], [], [], max(timeout, 0))
        now = time.monotonic()
        if self.master in ready:
            self._read()
            self.last_output = now
        if self.pidfd in ready:
            self.exit_time = now
            _, self.status, self.rusage = os.wait4(self.pid, 0)
            while self._read():
                pass
            return True
        return False

    def _read(self):
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the slave side is closed
            return False
        self.output += data
        return bool(data)

    def wait_menu(self, timeout=20.0):
        """Until the menu is drawn and the program sits waiting for a key."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.pump(0.02):
                raise RuntimeError("the program ended before its menu:\n" + self.output.decode(errors="replace"))
            quiet = time.monotonic() - self.last_output
            if b"Exit" in self.output and quiet > 0.3 and state(self.pid) == "S":
                return
        raise RuntimeError("no menu within %.0f s" % timeout)

    def send(self, data):
        os.write(self.master, data)

    def wait_end(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while not self.pump(deadline - time.monotonic()):
            if time.monotonic() >= deadline:
                os.kill(self.pid, 9)
                raise RuntimeError("the program did not end within %.0f s" % timeout)
        os.close(self.master)
        os.close(self.pidfd)
        if not os.WIFEXITED(self.status) or os.WEXITSTATUS(self.status) != 0:
            raise RuntimeError("the program ended with status %r" % self.status)


def idle_run(binary, folder):
    child = Child(binary, folder)
    child.wait_menu()
    before = cpu_ns(child.pid)
    end = time.monotonic() + IDLE_SECONDS
    while time.monotonic() < end:
        child.pump(end - time.monotonic())
    used = cpu_ns(child.pid) - before
    child.send(b"\x1b")
    child.wait_end()
    return used / 1e6


def compute_run(binary, folder):
    child = Child(binary, folder)
    child.wait_menu()
    before_key = cpu_ns(child.pid)
    start = time.monotonic()
    child.send(b"1")
    child.wait_end()
    wall = child.exit_time - start
    cpu = child.rusage.ru_utime + child.rusage.ru_stime
    return wall * 1e3, cpu * 1e3, before_key / 1e6, len(child.output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each kind (default: 5)")
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "pulseheat"))
    replay_tool = os.path.abspath(os.path.join(args.build, "bench", "pulseheat_replay"))
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    for path in (binary, replay_tool):
        if not os.access(path, os.X_OK):
            sys.exit("terminal_bench: %s is missing; build the project first" % path)

    work = tempfile.mkdtemp(prefix="pulseheat-bench-")
    try:
        folder = os.path.join(work, "run")
        os.mkdir(folder)
        shutil.copy(os.path.join(source, "examples", "english", "data.inp"), folder)
        # The same run on the in-memory platform: Compute, and the menu alone.
        computed = replay(replay_tool, folder, ord("1"))
        menu_only = replay(replay_tool, folder, 27)
        nominal_ms = computed["nominal_pause_ms"] - menu_only["nominal_pause_ms"]
        cells = computed["changed_cells"]

        walls, cpus, starts, sizes, idles = [], [], [], [], []
        for _ in range(args.runs):
            wall, cpu, start, size = compute_run(binary, folder)
            walls.append(wall)
            cpus.append(cpu)
            starts.append(start)
            sizes.append(size)
            idles.append(idle_run(binary, folder))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    wall = statistics.median(walls)
    cpu = statistics.median(cpus)
    size = statistics.median(sizes)
    idle = statistics.median(idles)
    rows = [
        ("(a) wall time, key to end", "%.0f ms = %.3f x nominal pauses %d ms (%d pauses)" % (
            wall, wall / nominal_ms, nominal_ms, computed["pauses"] - menu_only["pauses"]),
         "<= %.3f x" % WALL_RATIO_MAX, wall <= WALL_RATIO_MAX * nominal_ms),
        ("(b) CPU time, user + system", "%.1f ms = %.2f %% of wall (%.1f ms before the key)" % (
            cpu, 100 * cpu / wall, statistics.median(starts)),
         "<= %.0f %%" % (100 * CPU_SHARE_MAX), cpu <= CPU_SHARE_MAX * wall),
        ("(c) bytes to the terminal", "%d bytes / %d changed cells = %.2f bytes per cell" % (
            size, cells, size / cells), "<= %.0f" % BYTES_PER_CELL_MAX, size <= BYTES_PER_CELL_MAX * cells),
        ("(d) CPU in %.0f s at the menu" % IDLE_SECONDS, "%.2f ms" % idle, "<= %.0f ms" % IDLE_CPU_MS_MAX,
         idle <= IDLE_CPU_MS_MAX),
    ]
    print("pulseheat in a %d x %d pseudo-terminal, Compute, median of %d runs" % (COLS, ROWS, args.runs))
    for name, figure, target, met in rows:
        print("%-30s %-58s target %-10s %s" % (name, figure, target, "met" if met else "MISSED"))
    print("each run: wall ms %s; cpu ms %s; bytes %s; idle cpu ms %s" % (
        " ".join("%.0f" % w for w in walls), " ".join("%.1f" % c for c in cpus),
        " ".join(str(s) for s in sizes), " ".join("%.2f" % i for i in idles)))
    return 0 if all(met for _, _, _, met in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
