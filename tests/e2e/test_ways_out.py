"""Every way out, tried from outside in a real terminal: each signal whose
default action ends the program, Ctrl+C and Ctrl+Z wherever the program is,
keys typed ahead, files that are not regular files, a full disk and a kill in
the middle of the report, a terminal that stops reading, a storm of resizes.

Cases that do not depend on each other run at once, each in its own tmux
server, so that the whole table costs about as much as its slowest case."""

import concurrent.futures
import fcntl
import os
import platform
import pty
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import harness
from test_faults import BAR, END_MARK, FaultCase, Program, menu_shown, stray_files

OLD_REPORT = b"an earlier report\r\n" * 5

# Every signal whose default action ends the process or dumps core, but for
# the faults a sanitizer takes over (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
TERMINATING = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE,
               signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGXCPU, signal.SIGVTALRM,
               signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGTRAP, signal.SIGSYS,
               signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX]
if hasattr(signal, "SIGSTKFLT"):
    TERMINATING.append(signal.SIGSTKFLT)

NO_CORE = "ulimit -c 0"
# Shell lines around the program that time it.
STARTED = "date +%s.%N > time.started"
ENDED = "date +%s.%N > time.ended"


def took(t):
    """Seconds from the program's start to its end, as the wrapper timed them."""
    return float(t.file("time.ended")) - float(t.file("time.started"))


def bars_growing(s):
    # Point 1's bar stands, point 16's number is not written yet.
    return s.attr(24, 1) == BAR and s.at(24, 1, 4) == "░░░░" and s.at(25, 77, 2) != "16"


def in_parallel(cases, check, workers=8):
    """check(case) for every case, several at once; the failures as text."""
    failures = []
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = [(case, pool.submit(check, case)) for case in cases]
        for case, future in futures:
            try:
                future.result()
            except Exception as e:  # an assertion or a timeout of that case
                failures.append("%s: %s: %s" % (case, type(e).__name__, e))
    return failures


def signame(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return str(int(sig))


class WaysOut(FaultCase):
    def assertAtPromptRow(self, s):
        """What the shell writes first after the program (its report of the signal, or the
        wrapper's end mark) stands at row 24, column 1, over the program's last screen."""
        if s.at(24, 1, len(END_MARK)) == END_MARK:
            return
        shell_report = s.row(24)[:4]
        self.assertTrue(s.row(25).startswith(END_MARK) and shell_report.strip() and "░" not in shell_report,
                        "the prompt's place:\n" + s.text())

    def wait_key_wait(self, t):
        """Until the program is blocked waiting for a key (not in a pause)."""
        pid = self.wait_pid(t)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/wchan" % pid) as f:
                    if "poll" in f.read():
                        return pid
            except OSError:
                pass
            time.sleep(0.01)
        self.fail("no key wait")


class TerminatingSignals(WaysOut):
    def check_signal(self, sig, during_animation):
        with Program(setup=NO_CORE, data_out=OLD_REPORT) as t:
            t.wait_for(menu_shown, what="the menu")
            if during_animation:
                t.type("1")
                t.wait_for(bars_growing, what="the bars")
            else:
                self.wait_key_wait(t)
            t.signal(sig)
            s = self.assertEndsRestored(t, status=128 + sig)
            self.assertAtPromptRow(s)
            self.assertEqual(t.file("data.out"), OLD_REPORT)
            self.assertEqual(stray_files(t), [])

    def test_each_at_the_menu(self):
        self.assertEqual(in_parallel(TERMINATING, lambda sig: self.check_signal(sig, False)), [])

    def test_each_during_the_animation(self):
        self.assertEqual(in_parallel(TERMINATING, lambda sig: self.check_signal(sig, True)), [])

    def test_ignored_signals_stay_ignored(self):
        # As under nohup, or a background job of a shell without job control.
        with Program(setup="trap '' HUP USR1 INT") as t:
            t.wait_for(menu_shown, what="the menu")
            pid = self.wait_key_wait(t)
            for sig in (signal.SIGHUP, signal.SIGUSR1, signal.SIGINT):
                os.kill(pid, sig)
            time.sleep(0.3)
            self.assertFalse(os.path.exists(os.path.join(t.dir, "status")), "the program ended")
            t.keys("Down")
            t.wait_for(lambda s: s.attr(9, 47) == 62, what="item 2 highlighted")
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)

    def test_killed_in_the_middle_of_the_report(self):
        # Nothing can be restored after SIGKILL, but the earlier report stays and no file is left.
        with Program(data_out=OLD_REPORT) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            t.wait_for(bars_growing, what="the bars")
            t.signal(signal.SIGKILL)
            self.assertEqual(t.wait_exit(), 128 + signal.SIGKILL)
            self.assertEqual(t.file("data.out"), OLD_REPORT)
            self.assertEqual(stray_files(t), [])


class CtrlC(WaysOut):
    def check(self, where):
        with Program(data_out=OLD_REPORT) as t:
            t.wait_for(menu_shown, what="the menu")
            if where == "menu":
                self.wait_key_wait(t)
            elif where == "animation":
                t.type("1")
                t.wait_for(bars_growing, what="the bars")
            else:
                t.type("2")
                t.wait_text("number of the Peak i0= 19")
                self.wait_key_wait(t)
            t.keys("C-c")
            s = self.assertEndsRestored(t, status=0)
            self.assertAtPromptRow(s)
            if where == "animation":
                self.assertNotEqual(s.at(25, 77, 2), "16", "the animation ran to its end")
            self.assertEqual(t.file("data.out"), OLD_REPORT)
            self.assertEqual(stray_files(t), [])

    def test_ends_at_once_wherever_it_is(self):
        self.assertEqual(in_parallel(["menu", "animation", "trace pause"], self.check), [])


class InteractiveShell(WaysOut):
    """The program run from an interactive bash, as a user runs it."""

    PROMPT = "READY> "

    def start(self, t):
        t.type("PS1=%r; stty -g > stty.before; clear; %s" % (self.PROMPT, t.program_line))
        t.keys("Enter")
        t.wait_for(menu_shown, what="the menu")

    def wait_shell(self, t):
        """Until the shell has run everything it was given: a command typed now is answered."""
        t.type("echo DONE-$((6*7))")
        t.keys("Enter")
        t.wait_text("DONE-42", timeout=10)

    def prompt_rows(self, s):
        return [r for r in range(1, 26) if s.row(r).startswith(self.PROMPT)]

    def test_keys_typed_ahead_never_reach_the_shell(self):
        def case(where):
            with harness.Session(shell=True) as t:
                self.start(t)
                if where == "animation":
                    t.type("1")
                    t.wait_for(bars_growing, what="the bars")
                    t.type("touch INJECTED")
                    t.keys("Enter")
                else:
                    # Enter for each pause of Trace, and more keys behind them.
                    t.type("2")
                    t.wait_text("number of the Peak i0= 19")
                    t.type("\r" * 16 + "touch INJECTED\r")
                t.wait_for(lambda s: self.prompt_rows(s), what="the prompt")
                self.wait_shell(t)
                self.assertFalse(os.path.exists(os.path.join(t.dir, "INJECTED")), "typed-ahead keys ran")

        self.assertEqual(in_parallel(["animation", "trace"], case), [])

    def test_the_prompt_after_sigterm_and_ctrl_c(self):
        def case(how):
            with harness.Session(shell=True) as t:
                self.start(t)
                t.type("1")
                t.wait_for(bars_growing, what="the bars")
                if how == "SIGTERM":
                    t.signal(signal.SIGTERM)
                else:
                    t.keys("C-c")
                s = t.wait_for(lambda s: self.prompt_rows(s), what="the prompt")
                if how == "SIGTERM":
                    # The shell's report of the signal stands on row 24, its prompt below.
                    self.assertTrue(s.row(24).startswith("Terminated"), s.text())
                    self.assertEqual(self.prompt_rows(s), [25])
                else:
                    self.assertEqual(self.prompt_rows(s), [24], s.text())
                    self.assertEqual(s.cursor, (24, len(self.PROMPT) + 1))

        self.assertEqual(in_parallel(["SIGTERM", "Ctrl+C"], case), [])

    def test_ctrl_z_suspends_under_job_control(self):
        with harness.Session(shell=True) as t:
            self.start(t)
            t.keys("Down")
            t.wait_for(lambda s: s.attr(9, 47) == 62, what="item 2 highlighted")
            pid = t.program_pid()
            t.keys("C-z")
            t.wait_text("Stopped", timeout=10)
            self.assertEqual(harness.process_state(pid), "T")
            t.type("stty -g > stty.stopped; clear; fg")
            t.keys("Enter")
            t.wait_for(lambda s: s.attr(9, 47) == 62 and s.at(12, 2, 15) == "number of the c",
                       what="the screen repainted after fg")
            t.keys("Escape")
            t.wait_for(lambda s: self.prompt_rows(s), what="the prompt")
            t.type("echo $? > status.tmp; stty -g > stty.after; mv status.tmp status")
            t.keys("Enter")
            self.assertEqual(t.wait_exit(), 0)
            before, after = t.stty_before_after()
            self.assertEqual(before, after)
            with open(os.path.join(t.dir, "stty.stopped")) as f:
                self.assertEqual(f.read().strip(), before, "the terminal was not given back while stopped")


    def test_ctrl_z_stops_a_script_around_the_program_too(self):
        # The suspend key stops the terminal's foreground group, as the terminal's own
        # Ctrl+Z does: the script waiting for the program stops with it, so the shell gets
        # the terminal back; fg continues both.
        with harness.Session(shell=True) as t:
            with open(os.path.join(t.dir, "wrapper.sh"), "w") as f:
                f.write("%s\necho \"after $?\" > after\n" % t.program_line)
            t.type("PS1=%r; clear; sh ./wrapper.sh" % self.PROMPT)
            t.keys("Enter")
            t.wait_for(menu_shown, what="the menu")
            pid = t.program_pid()
            t.keys("C-z")
            s = t.wait_for(lambda s: self.prompt_rows(s), timeout=10, what="the prompt after Ctrl+Z")
            self.assertIn("Stopped", s.text())
            self.assertEqual(harness.process_state(pid), "T")
            with open("/proc/%d/stat" % pid) as f:
                wrapper = int(f.read().rsplit(")", 1)[1].split()[1])  # the parent: the script's shell
            self.assertEqual(harness.process_state(wrapper), "T")
            t.type("clear; fg")
            t.keys("Enter")
            t.wait_for(menu_shown, what="the menu again after fg")
            t.keys("Escape")
            t.wait_for(lambda s: self.prompt_rows(s), what="the prompt")
            deadline = time.monotonic() + 10
            while t.file("after") is None and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual(t.file("after"), b"after 0\n")


class CtrlZWithoutJobControl(WaysOut):
    def test_keeps_the_bell(self):
        with Program() as t:
            t.wait_for(menu_shown, what="the menu")
            pid = self.wait_key_wait(t)
            t.keys("C-z")
            time.sleep(0.3)
            self.assertNotEqual(harness.process_state(pid), "T")
            t.keys("Down")
            t.wait_for(lambda s: s.attr(9, 47) == 62, what="keys still read")
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)


class FilesThatAreNotRegular(WaysOut):
    def test_data_inp(self):
        def case(c):
            setup, kind = c
            with Program(data_inp=None, setup=setup + "\n" + STARTED, after=ENDED) as t:
                s = self.assertEndsRestored(t, status=1)
                self.assertLess(took(t), 2.0)
                self.assertMessage(s, "data.inp", kind)
                self.assertIsNone(t.file("data.out"))

        cases = [("mkfifo data.inp", "a named pipe"), ("ln -s /dev/zero data.inp", "a character device"),
                 ("ln -s /dev/tty data.inp", "a character device"),
                 ("ln -s data.inp data.inp", "Too many levels")]
        self.assertEqual(in_parallel(cases, case), [])

    def test_data_inp_that_cannot_be_read(self):
        # A regular file whose read fails: the program's own memory at address 0 answers EIO.
        with Program(data_inp=None, setup="ln -s /proc/self/mem data.inp") as t:
            s = self.assertEndsRestored(t, status=1)
            self.assertMessage(s, "cannot read data.inp", "Input/output error")
            self.assertIsNone(t.file("data.out"))

    def test_data_out(self):
        def case(c):
            setup, kind = c
            with Program(setup=setup) as t:
                t.wait_for(menu_shown, what="the menu")
                t.type("1")
                started = time.monotonic()
                s = self.assertEndsRestored(t, status=1)
                self.assertLess(time.monotonic() - started, 2.0)
                self.assertMessage(s, "data.out", kind)
                path = os.path.join(t.dir, "data.out")
                self.assertTrue(os.path.islink(path) or os.path.exists(path))

        cases = [("mkfifo data.out", "a named pipe"), ("ln -s /dev/tty data.out", "a character device")]
        self.assertEqual(in_parallel(cases, case), [])


class Report(WaysOut):
    def test_full_disk_keeps_the_earlier_report(self):
        # A small tmpfs, mounted in a mount namespace of the program's own, filled up; data.out
        # a link into it.
        if subprocess.run(["unshare", "-rm", "true"], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("no mount namespace for a small file system")
        setup = ("if [ -z \"$PH_NS\" ]; then PH_NS=1 exec unshare -rm \"$0\"; fi\n"
                 "mkdir -p disk && mount -t tmpfs -o size=128k tmpfs disk\n"
                 "printf 'an earlier report\\r\\n' > disk/real.out\n"
                 "ln -s disk/real.out data.out\n"
                 "dd if=/dev/zero of=disk/fill bs=4k 2>/dev/null")
        after = "cp disk/real.out real.after; ls -A disk > disk.list"
        with Program(setup=setup, after=after) as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            s = self.assertEndsRestored(t, status=1)
            self.assertMessage(s, "data.out", "cannot write", "No space left on device")
            self.assertEqual(t.file("real.after"), b"an earlier report\r\n")
            self.assertEqual(t.file("disk.list"), b"fill\nreal.out\n")
            self.assertTrue(os.path.islink(os.path.join(t.dir, "data.out")))

    def test_a_link_is_replaced_at_its_target(self):
        with Program(setup="mkdir reports && printf old > reports/real.out && ln -s reports/real.out data.out",
                     data_inp="English\n") as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.assertEndsRestored(t, status=0)
            self.assertTrue(os.path.islink(os.path.join(t.dir, "data.out")))
            with open(os.path.join(t.dir, "reports", "real.out"), "rb") as f:
                report = f.read()
            self.assertTrue(report.startswith(b" pulseheat\r\n"), report[:40])
            self.assertEqual(report.count(b"-------------------\r\n"), 15)
            self.assertEqual(os.listdir(os.path.join(t.dir, "reports")), ["real.out"])


class Terminal(WaysOut):
    def test_dumb_terminal_is_refused(self):
        with Program(term="dumb") as t:
            s = self.assertEndsRestored(t, status=2)
            self.assertMessage(s, "TERM=dumb", "cursor")
            self.assertNotIn("Compute", s.text())

    def test_resize_storm_costs_one_repaint(self):
        with Program() as t:
            t.wait_for(menu_shown, what="the menu")
            pid = self.wait_key_wait(t)
            before = _written(pid)
            end = time.monotonic() + 1.0
            sent = 0
            while time.monotonic() < end:
                os.kill(pid, signal.SIGWINCH)
                sent += 1
                time.sleep(0.001)
            time.sleep(0.3)
            written = _written(pid) - before
            # One full screen is about 10 KB.
            self.assertLess(written, 40000, "%d bytes for %d resizes" % (written, sent))
            self.assertGreater(written, 2000, "no repaint at all")
            t.wait_for(menu_shown, what="the menu after the storm")
            t.keys("Escape")
            self.assertEndsRestored(t, status=0)

    def test_a_terminal_that_stops_reading(self):
        # A pseudo-terminal nobody reads: the program's writes fill it and block. SIGTERM and
        # SIGHUP must end it all the same, within a second.
        def case(sig):
            master, slave = pty.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            folder = tempfile.mkdtemp(prefix="pulseheat-stall-")
            try:
                with open(os.path.join(folder, "data.inp"), "w") as f:
                    f.write("English\n")
                p = subprocess.Popen([os.path.abspath(harness.BINARY)], stdin=slave, stdout=slave, stderr=slave,
                                     cwd=folder, env={"TERM": "xterm-256color", "LANG": "C.UTF-8"},
                                     start_new_session=True)
                os.close(slave)
                os.set_blocking(master, False)
                keys = b"2" + b"\r" * 64
                deadline = time.monotonic() + 20
                last, still_since = -1, time.monotonic()
                while True:
                    self.assertIsNone(p.poll(), "the program ended: everything it wrote fitted")
                    self.assertLess(time.monotonic(), deadline, "the program never blocked in a write")
                    try:
                        keys = keys[os.write(master, keys[:16]):] if keys else keys
                    except BlockingIOError:
                        pass
                    now = _written(p.pid)
                    if now != last:
                        last, still_since = now, time.monotonic()
                    elif time.monotonic() - still_since > 0.5 and _in_write(p.pid):
                        break
                    time.sleep(0.02)
                started = time.monotonic()
                p.send_signal(sig)
                try:
                    p.wait(timeout=5)
                finally:
                    if p.poll() is None:
                        p.kill()
                        p.wait()
                took = time.monotonic() - started
                self.assertEqual(p.returncode, -sig)
                self.assertLess(took, 1.0, "%.2f s to end" % took)
            finally:
                os.close(master)
                shutil.rmtree(folder, ignore_errors=True)

        self.assertEqual(in_parallel([signal.SIGTERM, signal.SIGHUP], case), [])


def _written(pid):
    with open("/proc/%d/io" % pid) as f:
        return int(next(line for line in f if line.startswith("wchar")).split()[1])


def _in_write(pid):
    """Blocked in a system call that waits for the terminal (write, or poll for room)."""
    if platform.machine() != "x86_64":
        return True  # the numbers below are x86-64's; the stalled byte count must do
    try:
        with open("/proc/%d/syscall" % pid) as f:
            number = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return number in ("1", "7", "271")  # write, poll, ppoll on x86-64


if __name__ == "__main__":
    unittest.main()
