"""The whole program in a real terminal: the menu screen, Compute, Trace, Esc,
Exit, Ctrl+C and signals, each ending with the terminal as it was."""

import os
import signal
import subprocess
import time
import unittest

from harness import BINARY, Session, process_state

ENGLISH_ITEMS = [" 1. Compute     ", " 2. Trace       ", " 3. Exit        "]
RUSSIAN_ITEMS = [" 1. Вычисления  ", " 2. Трассировка ", " 3. Стоп        "]

# PC attributes of the colour table.
HIGHLIGHT, NORMAL, HOT_HIGHLIGHT, HOT_NORMAL, FRAME = 62, 113, 60, 112, 127


def menu_shown(s):
    return s.at(8, 47, 16) in (ENGLISH_ITEMS[0], RUSSIAN_ITEMS[0]) and s.attr(8, 47) == HIGHLIGHT


def highlighted(item):
    return lambda s: s.attr(7 + item, 47) == HIGHLIGHT and s.cursor == (7 + item, 48)


class TerminalRestored:
    def assertRestored(self, session, status=0):
        self.assertEqual(session.wait_exit(), status)
        before, after = session.stty_before_after()
        self.assertEqual(before, after, "terminal settings changed")


class MenuScreen(unittest.TestCase, TerminalRestored):
    def check_panel(self, s, items):
        # The panel: a blank column, a double box, a blank column, rows 7 to 11.
        self.assertEqual(s.at(7, 46, 18), "╔" + "═" * 16 + "╗")
        self.assertEqual(s.at(11, 46, 18), "╚" + "═" * 16 + "╝")
        for row in (8, 9, 10):
            self.assertEqual(s.at(row, 45), " ")
            self.assertEqual(s.at(row, 46), "║")
            self.assertEqual(s.at(row, 63), "║")
            self.assertEqual(s.at(row, 64), " ")
            self.assertEqual(s.attr(row, 46), FRAME)
            self.assertEqual(s.at(row, 47, 16), items[row - 8])
        self.assertEqual(s.attr(7, 45), FRAME)
        self.assertEqual(s.attr(11, 64), FRAME)
        # Item 1 highlighted with its hot key, the others normal.
        self.assertEqual(s.attr(8, 47), HIGHLIGHT)
        self.assertEqual(s.attr(8, 48), HOT_HIGHLIGHT)
        self.assertEqual(s.attr(9, 47), NORMAL)
        self.assertEqual(s.attr(9, 48), HOT_NORMAL)
        self.assertEqual(s.attr(10, 62), NORMAL)
        self.assertEqual(s.cursor, (8, 48))

    def test_english_menu_screen(self):
        with Session("English\n") as t:
            s = t.wait_for(menu_shown, what="the menu")
            self.assertEqual(s.at(2, 1, 10), "pulseheat ")
            self.assertEqual(s.at(5, 5, 53), "heating of a semi-infinite body by rectangular pulse ")
            self.assertEqual(s.at(6, 5, 56), "*" * 56)
            self.assertEqual(s.at(8, 25, 10), "input date")
            self.assertRegex(s.at(10, 26, 8), r"[ 1-3][0-9]\.[01][0-9]\.[0-9][0-9]")
            self.assertEqual(s.at(12, 2, 48), "number of the calculated points            n   =")
            self.assertEqual(s.at(12, 50, 5), "   16")
            self.assertEqual(s.at(13, 50, 11), "    .33    ")
            self.assertEqual(s.at(13, 63, 2), "mm")
            self.assertEqual(s.at(22, 2, 48), "relative error                             err =")
            self.assertEqual(s.at(22, 50, 12), "    1.00E-04")
            self.check_panel(s, ENGLISH_ITEMS)
            t.keys("Escape")
            self.assertRestored(t)

    def test_russian_menu_screen(self):
        with Session(b"\x90\xe3\xe1\xe1\xaa\xa8\xa9\n") as t:
            s = t.wait_for(menu_shown, what="the menu")
            self.assertEqual(s.at(5, 5, 33), "нагревание полубесконечного тела ")
            self.assertEqual(s.at(8, 25, 15), "исходные данные")
            self.assertEqual(s.at(12, 2, 21), "число расчетных точек")
            self.assertEqual(s.at(21, 63, 8), "Вт/(m*K)")
            self.assertEqual(s.at(22, 2, 10).strip(), "")  # no error-bound line in Russian
            self.check_panel(s, RUSSIAN_ITEMS)
            t.keys("Escape")
            self.assertRestored(t)

    def test_menu_keys_move_the_highlight(self):
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            for key, item in [("Up", 3), ("Up", 2), ("Down", 3), ("Down", 1), ("NPage", 3), ("PPage", 1),
                              ("Home", 1)]:
                t.keys(key)
                t.wait_for(highlighted(item), what="item %d after %s" % (item, key))
            t.keys("Down")
            t.wait_for(highlighted(2))
            t.keys("Escape")
            s = t.wait_for(lambda s: os.path.exists(os.path.join(t.dir, "status")), what="the end")
            self.assertEqual(s.attr(9, 47), HIGHLIGHT)  # the last highlighted item stays drawn
            self.assertRestored(t)
            self.assertIsNone(t.file("data.out"))

    def test_exit_and_esc_leave_an_existing_report(self):
        old = b"an earlier report\r\n"
        for how in (["3"], ["Down", "Down", "Enter"], ["Escape"]):
            with Session(data_out=old) as t:
                t.wait_for(menu_shown, what="the menu")
                t.keys(*how)
                self.assertRestored(t)
                self.assertEqual(t.file("data.out"), old, how)

    def test_ctrl_c_at_the_menu(self):
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            t.keys("C-c")
            self.assertRestored(t, status=0)
            s = t.screen()
            self.assertIsNone(t.file("data.out"))
            # The stream's colours are back to the screen's own.
            self.assertEqual(s.attr(s.cursor[0], 1), 7)


class Calculation(unittest.TestCase, TerminalRestored):
    def compute(self):
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            self.assertRestored(t)
            return t.screen(), t.file("data.out")

    def test_compute_draws_sixteen_bars_and_writes_the_report(self):
        s, report = self.compute()
        for j in range(1, 17):
            col = 5 * j - 4
            self.assertEqual(s.at(25, col, 4), "%3d " % j, j)
            self.assertEqual(s.at(24, col, 4), "░░░░", j)
            self.assertEqual(s.attr(24, col), 31)
            self.assertEqual(s.attr(25, col + 1), 49)
        # The surface bar is full height with 2000 on top.
        self.assertEqual(s.at(1, 1, 4), "2000")
        self.assertEqual(s.attr(1, 1), 78)
        self.assertEqual(s.at(2, 1, 4), "░░░░")
        # The bottom-left cell in the screen's own colour, the cursor on row 24.
        self.assertEqual(s.attr(25, 1), 7)
        self.assertEqual(s.cursor, (24, 1))
        self.assertTrue(report.startswith(b" pulseheat\r\n\r\n\r\n"), report[:40])
        self.assertTrue(report.endswith(b"\r\n"))
        self.assertEqual(report.count(b"-------------------\r\n"), 15)

    def test_trace_answers_every_pause_and_writes_the_same_report(self):
        _, computed = self.compute()
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("2")
            t.wait_text("number of the Peak i0= 19")
            for _ in range(16):
                t.keys("Enter")
            self.assertRestored(t)
            self.assertEqual(t.file("data.out"), computed)

    def test_esc_at_the_first_volume_pause_keeps_head_and_surface(self):
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("2")
            t.wait_text("number of the Peak i0= 19")
            t.keys("Enter")
            t.wait_text("number of the Peak i0=", timeout=20)
            t.wait_for(lambda s: s.text().count("number of the Peak i0=") >= 1 and "x0  =" in s.text())
            t.keys("Escape")
            self.assertRestored(t)
            report = t.file("data.out")
            self.assertIn(b"1.     z=0 mm", report)
            self.assertNotIn(b"z=0.01", report)


class WaysOut(unittest.TestCase, TerminalRestored):
    def test_signals_restore_the_terminal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with Session() as t:
                t.wait_for(menu_shown, what="the menu")
                t.signal(sig)
                self.assertEqual(t.wait_exit(), 128 + sig)
                before, after = t.stty_before_after()
                self.assertEqual(before, after)

    def test_signal_during_the_animation(self):
        with Session() as t:
            t.wait_for(menu_shown, what="the menu")
            t.type("1")
            t.wait_for(lambda s: s.attr(12, 40) == 31, what="the screen paint")
            t.signal(signal.SIGTERM)
            self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
            before, after = t.stty_before_after()
            self.assertEqual(before, after)

    def test_stop_from_outside_and_continue(self):
        # In an interactive shell, as a user runs it: SIGTSTP from outside stops the program with
        # the terminal given back; fg continues it in raw mode with the screen repainted.
        with Session(shell=True) as t:
            t.type("stty -g > stty.before; " + t.program_line)
            t.keys("Enter")
            t.wait_for(menu_shown, what="the menu")
            t.keys("Down")
            t.wait_for(highlighted(2))
            pid = t.program_pid()
            os.kill(pid, signal.SIGTSTP)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and process_state(pid) != "T":
                time.sleep(0.02)
            self.assertEqual(process_state(pid), "T", "the program did not stop")
            t.wait_text("Stopped")
            t.type("clear; fg; echo $? > status.tmp; stty -g > stty.after; mv status.tmp status")
            t.keys("Enter")
            t.wait_for(lambda s: highlighted(2)(s) and s.at(12, 2, 15) == "number of the c",
                       what="the whole screen repainted after the shell cleared it")
            t.keys("Down")
            t.wait_for(highlighted(3), what="keys read again in raw mode")
            t.keys("Escape")
            self.assertRestored(t)

    def test_small_terminal_is_refused(self):
        with Session(width=70, height=20) as t:
            self.assertNotEqual(t.wait_exit(), 0)
            s = t.screen()
            self.assertIn("80", s.text())
            before, after = t.stty_before_after()
            self.assertEqual(before, after)

    def test_missing_data_inp_is_named(self):
        with Session(data_inp=None) as t:
            self.assertEqual(t.wait_exit(), 1)
            # The file, the folder, and what to do instead: --lang to run
            # without it, --case for a case of one's own.
            text = "".join(t.screen().lines)  # the message wraps at the pane's width
            self.assertIn("cannot open data.inp in the working folder " + t.dir.rstrip("/"), text)
            self.assertIn("give --lang en|ru to run without it (and --case FILE for a case of your own)", text)
            self.assertIsNone(t.file("data.out"))
            before, after = t.stty_before_after()
            self.assertEqual(before, after)

    def test_not_a_terminal(self):
        r = subprocess.run([BINARY], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=10)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn(b"terminal", r.stderr)


if __name__ == "__main__":
    unittest.main()
