"""Runs build/pulseheat in a real terminal emulator (tmux) and reads the screen back.

Each Session is a private tmux server (its own socket) with one 80 x 25 pane.
The pane runs a small shell wrapper that records the terminal settings
before and after the program and its exit status into files, then keeps the
pane open so the program's final screen can be read. Tests wait for screen
states with a deadline; nothing sleeps a fixed time.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

BINARY = os.environ.get("PULSEHEAT_BINARY", os.path.join(os.path.dirname(__file__), "../../build/pulseheat"))
SOURCE_DIR = os.environ.get("PULSEHEAT_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))

class ProgramFolder(unittest.TestCase):
    """The program run with pipes for its standard streams (no terminal) in
    a fresh folder of its own, without data.inp, removed after each test."""

    prefix = "pulseheat-"
    timeout = 120  # s, for one run of the program

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.prefix)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_program(self, *args):
        r = subprocess.run([os.path.abspath(BINARY), *args], cwd=self.dir, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=self.timeout)
        return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")

    def path(self, name):
        return os.path.join(self.dir, name)

    def json_of(self, *args):
        """A batch run's JSON in English, which must end without a word on stderr."""
        status, out, err = self.run_program(*args, "--batch", "--lang", "en", "--json", "-")
        self.assertEqual((status, err), (0, ""))
        return json.loads(out)


# ANSI colour number -> PC colour number (the PC order is blue before red).
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def process_state(pid):
    """The process's state letter from /proc (R, S, T, Z, ...), None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


class Timeout(AssertionError):
    pass


class Screen:
    """The pane's cells: characters (str) and PC attributes (bg * 16 + fg)."""

    def __init__(self, text_lines, attrs, cursor):
        self.lines = text_lines
        self.attrs = attrs
        self.cursor = cursor  # (row, col), 1-based

    def row(self, r):
        return self.lines[r - 1]

    def at(self, r, c, length=1):
        return self.lines[r - 1][c - 1:c - 1 + length]

    def attr(self, r, c):
        return self.attrs[r - 1][c - 1]

    def text(self):
        return "\n".join(self.lines)


def _parse_styled(lines, width):
    """Cells of `capture-pane -e` output: a character and a PC attribute each."""
    rows_text, rows_attr = [], []
    for line in lines:
        fg, bg, bold = 7, 0, False
        chars, attrs = [], []
        i = 0
        while i < len(line):
            ch = line[i]
            if ch == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                m = re.match(r"\x1b\[([0-9;:]*)([A-Za-z])", line[i:])
                if not m:
                    i += 1
                    continue
                i += m.end()
                if m.group(2) != "m":
                    continue
                params = [int(p) if p else 0 for p in re.split(r"[;:]", m.group(1))] if m.group(1) else [0]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg, bg, bold = 7, 0, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif 30 <= p <= 37:
                        fg = _ANSI_TO_PC[p - 30]
                    elif p == 39:
                        fg = 7
                    elif 40 <= p <= 47:
                        bg = _ANSI_TO_PC[p - 40]
                    elif p == 49:
                        bg = 0
                    elif 90 <= p <= 97:
                        fg = _ANSI_TO_PC[p - 90] + 8
                    elif 100 <= p <= 107:
                        bg = _ANSI_TO_PC[p - 100]
                    elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                        n = params[k + 2]
                        colour = _ANSI_TO_PC[n % 8] + (8 if 8 <= n < 16 else 0) if n < 16 else 7
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour % 8
                        k += 2
                    k += 1
                continue
            shown_fg = fg + 8 if bold and fg < 8 else fg
            chars.append(ch)
            attrs.append(bg * 16 + shown_fg)
            i += 1
        # capture-pane drops trailing blanks in the default colours
        while len(chars) < width:
            chars.append(" ")
            attrs.append(7)
        rows_text.append("".join(chars[:width]))
        rows_attr.append(attrs[:width])
    return rows_text, rows_attr


class Session:
    def __init__(self, data_inp="English\n", width=80, height=25, data_out=None, term="xterm-256color",
                 extra_env=None, shell=False, binary=None):
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="pulseheat-e2e-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        if data_inp is not None:
            mode = "wb" if isinstance(data_inp, bytes) else "w"
            with open(os.path.join(self.dir, "data.inp"), mode) as f:
                f.write(data_inp)
        if data_out is not None:
            with open(os.path.join(self.dir, "data.out"), "wb") as f:
                f.write(data_out)
        env = {"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        env.update(extra_env or {})
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
        wrapper = (
            "cd %(dir)s; stty -g > stty.before; %(exports)s %(bin)s; echo $? > status.tmp; "
            "stty -g > stty.after; mv status.tmp status; exec sleep 100000"
        ) % {"dir": shlex.quote(self.dir), "exports": exports, "bin": shlex.quote(os.path.abspath(binary or BINARY))}
        self.program_line = "%s %s" % (exports, shlex.quote(os.path.abspath(binary or BINARY)))
        # shell=True: an interactive bash with job control instead of the wrapper; the test types
        # its own command lines (for stopping and continuing the program like a user).
        command = ["bash", "--norc", "--noprofile", "-i"] if shell else ["sh", "-c", wrapper]
        self._tmux("-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                   "-c", self.dir, *command)
        self._tmux("set-option", "-g", "status", "off")
        self._tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height), check=False)

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- input -------------------------------------------------------------
    def keys(self, *names):
        """tmux key names: 'Up', 'Down', 'PPage', 'NPage', 'Enter', 'Escape', 'C-c', 'Home'."""
        for name in names:
            self._tmux("send-keys", "-t", "t", name)

    def type(self, text):
        self._tmux("send-keys", "-t", "t", "-l", text)

    def raw(self, data: bytes):
        """Bytes straight to the program's terminal, as a terminal would send them."""
        hexes = ["%02x" % b for b in data]
        self._tmux("send-keys", "-t", "t", "-H", *hexes)

    def signal(self, sig):
        pid = self.program_pid()
        if pid:
            os.kill(pid, sig)

    def program_pid(self):
        out = subprocess.run(["pgrep", "-f", "-x", os.path.abspath(BINARY)], stdout=subprocess.PIPE,
                             text=True).stdout.split()
        # The newest pulseheat process whose working folder is ours.
        for pid in reversed(out):
            try:
                if os.readlink("/proc/%s/cwd" % pid) == os.path.realpath(self.dir):
                    return int(pid)
            except OSError:
                pass
        return None

    # --- output ------------------------------------------------------------
    def screen(self):
        styled = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "t").stdout.split("\n")[: self.height]
        text, attrs = _parse_styled(styled, self.width)
        pos = self._tmux("display-message", "-p", "-t", "t", "#{cursor_y} #{cursor_x}").stdout.split()
        return Screen(text, attrs, (int(pos[0]) + 1, int(pos[1]) + 1))

    def wait_for(self, predicate, timeout=20.0, what="screen state"):
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            last = self.screen()
            if predicate(last):
                return last
            time.sleep(0.02)
        raise Timeout("timed out waiting for %s; screen was:\n%s\ncursor %s" % (
            what, last.text() if last else "?", last.cursor if last else "?"))

    def wait_text(self, text, timeout=20.0):
        return self.wait_for(lambda s: text in s.text(), timeout, repr(text))

    def wait_exit(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        path = os.path.join(self.dir, "status")
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    return int(f.read().strip() or "-1")
            time.sleep(0.02)
        raise Timeout("program did not end; screen was:\n" + self.screen().text())

    def stty_before_after(self):
        with open(os.path.join(self.dir, "stty.before")) as f:
            before = f.read().strip()
        with open(os.path.join(self.dir, "stty.after")) as f:
            after = f.read().strip()
        return before, after

    def file(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()
