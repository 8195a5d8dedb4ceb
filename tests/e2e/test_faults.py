"""Faults from outside, in a real terminal: a report that cannot be written,
odd data.inp files, a terminal made too small, and signals in the middle of
an animation and of a key wait. Each must end with a clear message (or the
signal's status) and the terminal exactly as it was: the same stty settings,
the cursor shown, the colours back to the terminal's own, no mode left on."""

import os
import shlex
import signal
import tempfile
import time
import unittest

import harness
from harness import Session

# Printed by the wrapper after the program ends, in whatever colours the
# program left behind.
END_MARK = "<<ended>>"
# tmux's view of the pane's modes: cursor shown, normal screen, no keypad
# modes, no insert or origin mode, autowrap on; as in a fresh pane.
MODES = "#{cursor_flag} #{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag} #{origin_flag} #{wrap_flag}"
FRESH_MODES = ["1", "0", "0", "0", "0", "0", "1"]

ENGLISH_ITEM = " 1. Compute     "
RUSSIAN_ITEM = " 1. Вычисления  "
HIGHLIGHT = 62
BAR = 31  # the progress bars: light grey shade on blue


def menu_in(item):
    return lambda s: s.at(8, 47, 16) == item and s.attr(8, 47) == HIGHLIGHT


menu_shown = menu_in(ENGLISH_ITEM)


class Program(Session):
    """A session whose program runs inside a small wrapper: `setup` (shell
    lines run first in the session's folder) and the end mark afterwards."""

    def __init__(self, data_inp="English\n", setup="", after="", **kwargs):
        real = os.path.abspath(harness.BINARY)
        self.real_binary = real
        fd, self.wrapper = tempfile.mkstemp(prefix="pulseheat-wrap-", suffix=".sh")
        with os.fdopen(fd, "w") as f:
            f.write("#!/bin/sh\n%s\n%s\nstatus=$?\n%s\nprintf '%%s' %s\nexit $status\n" % (
                setup, shlex.quote(real), after, shlex.quote(END_MARK)))
        os.chmod(self.wrapper, 0o755)
        super().__init__(data_inp=data_inp, binary=self.wrapper, **kwargs)

    def close(self):
        super().close()
        os.unlink(self.wrapper)

    def program_pid(self):
        """The program's own process (not the wrapper's), found by its folder."""
        here = os.path.realpath(self.dir)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if (os.readlink("/proc/%s/exe" % entry) == self.real_binary
                        and os.readlink("/proc/%s/cwd" % entry) == here):
                    return int(entry)
            except OSError:
                pass
        return None

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def modes(self):
        return self._tmux("display-message", "-p", "-t", "t", MODES).stdout.split()


class FaultCase(unittest.TestCase):
    def assertEndsRestored(self, t, status):
        """The exit status, and the terminal as the program found it."""
        self.assertEqual(t.wait_exit(), status)
        before, after = t.stty_before_after()
        self.assertEqual(before, after, "terminal settings changed")
        self.assertEqual(t.modes(), FRESH_MODES, "terminal modes left changed")
        s = t.wait_text(END_MARK, timeout=5)
        for r in range(1, t.height + 1):
            c = s.row(r).find(END_MARK)
            if c >= 0:
                self.assertEqual(s.attr(r, c + 1), 7, "colours left set")
                break
        return s

    def assertMessage(self, s, *words):
        """A message line below the screen holding all `words`."""
        lines = [line for line in s.lines if all(w in line for w in words)]
        self.assertTrue(lines, "no message with %r; screen:\n%s" % (words, s.text()))
        self.assertTrue(lines[0].startswith("pulseheat: "), lines[0])

    def wait_pid(self, t):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            pid = t.program_pid()
            if pid:
                return pid
            time.sleep(0.02)
        self.fail("the program's process was not found")


class ReportCannotBeWritten(FaultCase):
    def test_a_device_in_place_of_the_report(self):
        # Refused before anything is written: the link and the device stay.
        with Program(setup="ln -s /dev/full data.out") as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            s = self.assertEndsRestored(t, status=1)
            self.assertMessage(s, "data.out", "character device", "not a regular file")
            # Below the menu, which stays whole.
            self.assertEqual(s.at(9, 46, 18), "║ 2. Trace       ║")
            self.assertTrue(os.path.islink(os.path.join(t.dir, "data.out")))

    def test_file_size_limit_reached_in_the_middle_of_the_report(self):
        # 20 blocks of the shell's ulimit: less than the report. The earlier
        # report stays byte for byte and no temporary file is left.
        old = b"an earlier report\r\n" * 3
        with Program(setup="ulimit -f 20", data_out=old) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            s = self.assertEndsRestored(t, status=1)
            self.assertMessage(s, "data.out", "cannot write", "File too large")
            self.assertEqual(t.file("data.out"), old)
            self.assertEqual(stray_files(t), [])
            self.assertEqual(s.attr(23, 1), BAR)  # the chart was drawn


def stray_files(t):
    """Whatever the program may have left in its folder besides its two files."""
    known = {"data.inp", "data.out", "tmux.sock", "stty.before", "stty.after", "status", "status.tmp"}
    return sorted(set(os.listdir(t.dir)) - known)


class DataInpFaults(FaultCase):
    def test_a_folder_named_data_inp(self):
        with Program(data_inp=None, setup="mkdir data.inp") as t:
            s = self.assertEndsRestored(t, status=1)
            self.assertMessage(s, "data.inp", "directory")
            self.assertIsNone(t.file("data.out"))

    def test_binary_data_inp(self):
        # Line 1 starts (after NULs, which count as blanks) with an escape
        # sequence; line 2 with NULs, a blank and the CP866 letter р.
        data = (b"\x00\x00\x1b[2J\x1b]0;title\x07\xff\xfe\x01\x7f\r\n"
                b"\x00 \xe0\x00\x1b[31m\xff\x80\n" + bytes(range(256)))
        with Program(data_inp=data) as t:
            s = t.wait_for(menu_in(RUSSIAN_ITEM), what="the Russian menu")
            self.assertEqual(s.at(1, 1, 80).strip(), "")  # nothing of the file is shown
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)
        # Every byte value, no line end: the first non-blank byte is 1.
        with Program(data_inp=bytes(range(256)) * 64) as t:
            t.wait_for(menu_shown, what="the English menu")
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)

    def test_a_100_mb_line(self):
        # An R beyond column 64 of the huge line does not count; line 2 does.
        data = b" " * (100 * 1024 * 1024) + b"R\nEnglish\n"
        started = time.monotonic()
        with Program(data_inp=data) as t:
            t.wait_for(menu_shown, timeout=30, what="the English menu")
            took = time.monotonic() - started
            self.assertLess(took, 10.0, "the menu came %.1f s after the start" % took)
            # The line was read a piece at a time, not held in memory.
            with open("/proc/%d/status" % self.wait_pid(t)) as f:
                peak_kb = int(next(line for line in f if line.startswith("VmHWM")).split()[1])
            self.assertLess(peak_kb, 90 * 1024)
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)

    def test_no_final_newline(self):
        for data, item in ((b"English", ENGLISH_ITEM), (b"\r\n   \r\n\x00 russian", RUSSIAN_ITEM),
                           (b"\n\n  \xe0", RUSSIAN_ITEM), (b"   ", ENGLISH_ITEM)):
            with Program(data_inp=data) as t:
                t.wait_for(menu_in(item), what="the menu for %r" % data)
                t.keys("Escape")
                self.assertEndsRestored(t, status=0)


class Resized(FaultCase):
    def test_made_too_small_at_the_menu(self):
        with Program() as t:
            t.wait_for(menu_shown, what="the menu")
            t.resize(70, 20)
            s = self.assertEndsRestored(t, status=2)
            self.assertMessage(s, "80 x 25")
            self.assertIsNone(t.file("data.out"))

    def test_one_row_short_during_the_animation(self):
        with Program() as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            t.wait_for(lambda s: s.attr(12, 40) == BAR, what="the screen paint")
            t.resize(80, 24)
            s = self.assertEndsRestored(t, status=2)
            self.assertMessage(s, "80 x 25")

    def test_made_larger_is_fine(self):
        with Program() as t:
            t.wait_for(menu_shown, what="the menu")
            t.resize(100, 30)
            t.type("1")
            self.assertEndsRestored(t, status=0)
            self.assertEqual(t.file("data.out").count(b"-------------------\r\n"), 15)


class Signals(FaultCase):
    SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)

    def test_during_the_bar_chart(self):
        def bars_growing(s):
            # Point 1's bar stands, point 16's number is not written yet.
            return s.attr(24, 1) == BAR and s.at(24, 1, 4) == "░░░░" and s.at(25, 77, 2) != "16"

        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name), Program() as t:
                t.wait_for(menu_shown, what="the menu")
                t.type("1")
                t.wait_for(bars_growing, what="the bars")
                t.signal(sig)
                self.assertEndsRestored(t, status=128 + sig)
                self.assertIsNone(t.file("data.out"))  # an unfinished report never takes the name
                self.assertEqual(stray_files(t), [])

    def test_at_a_trace_pause(self):
        for sig in self.SIGNALS:
            with self.subTest(signal=sig.name), Program() as t:
                t.wait_for(menu_shown, what="the menu")
                t.type("2")
                t.wait_text("number of the Peak i0= 19")
                pid = self.wait_pid(t)
                deadline = time.monotonic() + 10
                while not self._waiting_for_input(pid):
                    self.assertLess(time.monotonic(), deadline, "no key wait")
                    time.sleep(0.01)
                t.signal(sig)
                self.assertEndsRestored(t, status=128 + sig)
                self.assertIsNone(t.file("data.out"))
                self.assertEqual(stray_files(t), [])

    @staticmethod
    def _waiting_for_input(pid):
        """Blocked in poll() on the keyboard, not in a pause of the scrolling."""
        try:
            with open("/proc/%d/wchan" % pid) as f:
                return "poll" in f.read()
        except OSError:
            return False


if __name__ == "__main__":
    unittest.main()
