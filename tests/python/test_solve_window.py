"""solve() and window() against the program's --solve and process window:
the found case and its figures, the window's cells from its CSV; and the
GIL left free while they and a long run() compute."""

import csv
import io
import json
import math
import re
import threading

import numpy as np
import pytest
from scipy import optimize

import pulseheat
from conftest import as_keywords, options

SOLVES = {
    "power density for a pulse": dict(material="c45", pulse=5, target_depth=0.3,
                                      surface_limit=2500),
    "pulse for a power density": dict(material="42crmo4", power_density=12000, target_depth=0.2),
    "own threshold, Russian": dict(material="c45", pulse=2, target_depth=0.1,
                                   threshold="HAZ=600", target_threshold="HAZ", lang="ru"),
    "a least time above": dict(material="c45", pulse=20, target_depth=0.3, min_time_above=2),
    "the found case at chosen depths": dict(material="42crmo4", pulse=20, target_depth=0.25,
                                            depths=[0, 0.1, 0.25, 0.4]),
}


def printed(stderr, label):
    """The figure after `label` in the solution's lines."""
    return float(re.search(rf"{label}\s+([-+0-9.e]+)", stderr).group(1))


@pytest.mark.parametrize("case", SOLVES.values(), ids=SOLVES.keys())
def test_solve_finds_what_the_command_line_finds(program, case):
    args = ["--solve", *options(**case)] + ([] if "lang" in case else ["--lang=en"])
    done = program.run([*args, "--json", "-"])
    assert done.returncode == 0, done.stderr
    s = pulseheat.solve(**case)
    # The found case's document is the command line's, key for key.
    assert s["run"] == json.loads(done.stdout)
    given_pulse = "pulse" in case
    assert s["solved_for"] == ("power_density" if given_pulse else "pulse")
    # The solution's lines print the found figure to nine digits.
    english = "lang" not in case
    if english:
        found = printed(done.stderr, "power density" if given_pulse else "pulse length")
        got = s["power_density_W_cm2"] if given_pulse else s["pulse_ms"]
        assert got == pytest.approx(found, rel=1e-8)
    assert s["run"]["case"]["pulse_ms"] == s["pulse_ms"]
    assert s["run"]["case"]["power_density_W_cm2"] == pytest.approx(s["power_density_W_cm2"],
                                                                      rel=1e-15)
    # The threshold reaches the target depth in the found case's field; with
    # a least time above it, it stays above it that long there instead.
    assert s["checked_depth_mm"] == pytest.approx(case["target_depth"], rel=1e-6)
    field = dict({k: v for k, v in case.items() if k not in (
        "target_depth", "target_threshold", "surface_limit", "lang", "pulse", "power_density",
        "depths", "min_time_above")}, pulse=s["pulse_ms"], power_density=s["power_density_W_cm2"])
    at_depth = lambda x: pulseheat.temperature(field, case["target_depth"], x)
    t = np.linspace(s["pulse_ms"], 50 * s["pulse_ms"], 2001)
    coarse = t[at_depth(t).argmax()]
    best = optimize.minimize_scalar(lambda x: -at_depth(x), bounds=(coarse / 1.05, coarse * 1.05),
                                    method="bounded", options={"xatol": 1e-9})
    if "min_time_above" not in case:
        assert -best.fun == pytest.approx(s["target_temperature_C"], abs=1e-5)
    else:
        assert s["time_above_at_target_ms"] == pytest.approx(case["min_time_above"], rel=1e-9)
        above = lambda x: at_depth(x) - s["target_temperature_C"]
        rise = optimize.brentq(above, 1e-6, best.x, xtol=1e-12)
        fall = optimize.brentq(above, best.x, 50 * s["pulse_ms"], xtol=1e-12)
        assert fall - rise == pytest.approx(case["min_time_above"], rel=1e-6)
        assert s["min_time_above_ms"] == case["min_time_above"]
        assert s["cooling_at_target"]["mean_rate_K_s"] >= s["critical_rate_K_s"]
    assert s["margin_K"] == pytest.approx(s["surface_limit_C"] - s["surface_peak_C"])


def test_a_real_material_solves_as_the_command_line_does_with_its_error(program):
    case = dict(material="c45", properties="tables", pulse=5, target_depth=0.08)
    done = program.run(["--solve", *options(**case), "--lang=en", "--json", "-"])
    assert done.returncode == 0, done.stderr
    s = pulseheat.solve(**case)
    assert s["run"] == json.loads(done.stdout)
    assert s["power_density_W_cm2"] == pytest.approx(printed(done.stderr, "power density"), rel=1e-8)
    n = s["numerical"]
    assert n["converged"] and n["tolerance"] == 1e-4
    assert 0 < n["found_error"] < 1e-4 and 0 < n["estimated_error"] < 1e-4
    # The forward check meets the target far inside the stated error, and
    # the found case's own numerical statement is the solution's.
    assert s["checked_depth_mm"] == pytest.approx(0.08, rel=2.5e-5)
    assert s["run"]["numerical"]["estimated_error"] == n["estimated_error"]
    assert pulseheat.solve(**dict(case, properties="constants"))["numerical"] is None


def test_a_target_out_of_reach_is_the_command_lines_refusal(program):
    case = dict(material="c45", power_density=20000, target_depth=0.3)
    status, line = program.refusal(["--solve", *options(**case), "--lang=en"])
    assert status == 64
    with pytest.raises(ValueError) as refused:
        pulseheat.solve(**case)
    assert str(refused.value) == as_keywords(line)
    assert str(refused.value).startswith("solve(): no solution within the surface limit: ")


WINDOWS = {
    "c45": dict(material="c45", window_pulse=(0.5, 200.0, 7), window_power_density=(500, 2e5, 9)),
    "own limit and threshold": dict(material="42crmo4", window_pulse="1:50:5",
                                    window_power_density="2000:80000:4", threshold="HAZ=650",
                                    target_threshold="HAZ", surface_limit=1300),
    "a least time above": dict(material="c45", window_pulse=(0.2, 50, 6),
                               window_power_density=(2e3, 1e5, 6), min_time_above=2),
    "a real material": dict(material="c45", properties="tables", window_pulse=(1, 20, 3),
                            window_power_density=(5e3, 4e4, 4)),
}


def number(text):
    return math.nan if text == "" else float(text)


@pytest.mark.parametrize("case", WINDOWS.values(), ids=WINDOWS.keys())
def test_window_is_the_command_lines_csv(program, case):
    done = program.run([*options(**case), "--csv", "-"])
    assert done.returncode == 0, done.stderr
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    w = pulseheat.window(**case)
    pulses, densities = w["pulse_ms"], w["power_density_W_cm2"]
    shape = (pulses.size, densities.size)
    assert len(rows) == pulses.size * densities.size
    grids = {"surface_peak_C": "surface_peak_C", "melting_margin_K": "melting_margin_K",
             "hardened_depth_mm": "hardened_depth_mm", "t8_5_ms": "t8_5_ms"}
    target = w["target_threshold"]
    grids[target + "_depth_cooling_from_C"] = "cooling_from_C"
    grids[target + "_depth_mean_cooling_rate_K_s"] = "mean_cooling_rate_K_s"
    for name in [*grids.values(), "melts", "hardening"]:
        assert w[name].shape == shape
    for k, row in enumerate(rows):
        i, j = divmod(k, densities.size)   # the CSV runs pulse by pulse
        assert float(row["pulse_ms"]) == pulses[i]
        assert float(row["power_density_W_cm2"]) == densities[j]
        assert bool(int(row["melts"])) == w["melts"][i, j]
        assert row["hardening"] == w["hardening"][i, j]
        for column, name in grids.items():
            np.testing.assert_equal(number(row[column]), w[name][i, j], err_msg=column)
        for t in w["thresholds"]:
            np.testing.assert_equal(number(row[t["name"] + "_depth_mm"]),
                                    w["depth_reached_mm"][t["name"]][i, j])
        # A real material's cells state their error; the exact field's none.
        if "estimated_error" in row:
            assert float(row["estimated_error"]) == w["estimated_error"][i, j]
            assert bool(int(row["converged"])) == w["converged"][i, j]
        else:
            assert math.isnan(w["estimated_error"][i, j]) and w["tolerance"] is None
    assert w["melts"].any() and not w["melts"].all()
    boils = w["surface_peak_C"] > w["boiling_C"]
    # The window's line, on stderr beside the CSV, counts them as well.
    assert (f", {boils.sum()} boil" in done.stderr) == boils.any()
    # Each way a cell ends is there, and none that cannot be.
    assert "threshold_not_reached" in w["hardening"]
    assert set(w["hardening"].flat) <= {"threshold_depth", "cooling", "time_above",
                                        "threshold_not_reached", "ambient_not_below_500",
                                        "threshold_not_above_500"}


def test_window_axes_are_log_spaced_with_both_ends_and_the_threads_change_nothing():
    case = WINDOWS["c45"]
    w = pulseheat.window(**case)
    assert w["pulse_ms"][0] == 0.5 and w["pulse_ms"][-1] == 200.0
    np.testing.assert_allclose(np.diff(np.log(w["pulse_ms"])), math.log(400) / 6, rtol=1e-12)
    one = pulseheat.window(**case, threads=1)
    assert one["threads_used"] == 1
    for name in ("surface_peak_C", "hardened_depth_mm", "t8_5_ms"):
        np.testing.assert_array_equal(one[name], w[name])


@pytest.mark.parametrize("call", [
    lambda: pulseheat.window(material="c45", window_pulse=(0.5, 200, 60),
                             window_power_density=(1e3, 2e5, 60), threads=1),
    lambda: pulseheat.run(material="c45", pulse=5, surface_max=1350, level_step=2.32),
], ids=["window", "run"])
def test_the_gil_is_free_during_a_long_calculation(call):
    worker = threading.Thread(target=call)
    ticks = 0
    worker.start()
    while worker.is_alive():
        ticks += 1
    worker.join()
    # Held for the whole call, the GIL would leave this thread a tick or two
    # of the 5 ms switch interval.
    assert ticks > 1000
