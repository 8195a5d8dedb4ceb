"""temperature() against the closed form written out here with numpy and
scipy, against Duhamel's integral of the surface flux, and against run()'s
peaks; its broadcasting, its reading of the inputs in place, its threads and
its release of the GIL."""

import math
import threading
import tracemalloc

import numpy as np
import pytest
from scipy import integrate, special

import pulseheat

# A steel given by its values (not a preset), so that the oracle needs
# nothing of the module's.
RHO, CP, K = 7850.0, 480.0, 49.8
PULSE_MS, Q_W_CM2, AMBIENT = 5.0, 20000.0, 20.0
CASE = dict(density=RHO, heat_capacity=CP, conductivity=K, pulse=PULSE_MS,
            power_density=Q_W_CM2, ambient=AMBIENT)
A = K / (RHO * CP)
Q0 = Q_W_CM2 * 1e4
TO = PULSE_MS * 1e-3
SURFACE_RISE = 2 * Q0 * math.sqrt(A * TO / math.pi) / K


def ierfc(x):
    return np.exp(-x * x) / np.sqrt(np.pi) - x * special.erfc(x)


def closed_form(depth_mm, time_ms):
    """The flux step at 0 less the one at the end of the pulse."""
    z = np.asarray(depth_mm, float) * 1e-3
    t = np.asarray(time_ms, float) * 1e-3
    with np.errstate(divide="ignore", invalid="ignore"):
        def step(x):
            x = np.maximum(x, 0)
            root = np.sqrt(A * x)
            term = 2 * root * ierfc(np.where(x > 0, z / (2 * np.where(root > 0, root, 1)), 0))
            return np.where(x > 0, term, 0.0)
        return AMBIENT + Q0 / K * (step(t) - step(t - TO))


def duhamel(depth_mm, time_ms):
    """The surface flux's heat spread by the half-space's Green function,
    integrated in v = sqrt(t - tau) where it is smooth."""
    z, t = depth_mm * 1e-3, time_ms * 1e-3
    if t <= 0:
        return AMBIENT
    lo, hi = math.sqrt(max(0.0, t - TO)), math.sqrt(t)
    f = lambda v: 2 * math.exp(-z * z / (4 * A * v * v)) / math.sqrt(math.pi * A) if v > 0 else \
        (2 / math.sqrt(math.pi * A) if z == 0 else 0.0)
    # Near the surface the integrand steps from 0 to its full value about
    # v = z/(2 sqrt(a)), where quad is told to look.
    edge = z / (2 * math.sqrt(A))
    points = [edge] if lo < edge < hi else None
    value, _ = integrate.quad(f, lo, hi, epsabs=0, epsrel=1e-13, limit=200, points=points)
    return AMBIENT + Q0 / (RHO * CP) * value


def test_a_map_of_depths_by_times_is_the_closed_form():
    depth = np.linspace(0, 1.2, 61)[:, None]
    # Before the pulse, during it, its end, just after it and long after,
    # where the two steps nearly cancel.
    time = np.concatenate([[-1.0, 0.0], np.linspace(0.01, 40, 97), [PULSE_MS, PULSE_MS + 1e-6]])
    field = pulseheat.temperature(CASE, depth, time)
    assert field.shape == (61, time.size) and field.dtype == np.float64
    np.testing.assert_allclose(field, closed_form(depth, time), rtol=1e-11,
                               atol=1e-11 * SURFACE_RISE)
    assert (field[:, :2] == AMBIENT).all()
    assert field[0, -2] == pytest.approx(AMBIENT + SURFACE_RISE, rel=1e-13)


@pytest.mark.parametrize("depth_mm,time_ms", [
    (0.0, 2.0), (0.0, 5.0), (1e-5, 5.0), (0.05, 3.0), (0.05, 5.0001), (0.2, 7.5), (0.8, 30.0),
    (0.3, 200.0)])
def test_single_points_are_duhamels_integral(depth_mm, time_ms):
    got = pulseheat.temperature(CASE, depth_mm, time_ms)
    assert isinstance(got, float)
    assert got == pytest.approx(duhamel(depth_mm, time_ms), rel=1e-10, abs=1e-10 * SURFACE_RISE)


def test_the_peaks_of_run_lie_on_the_field():
    # The report's figures, and so run()'s points, are single precision.
    r = pulseheat.run(**CASE, points=8, depth=0.6)
    for p in r["points"]:
        peak = pulseheat.temperature(CASE, p["depth_mm"], p["time_of_max_ms"])
        assert peak == pytest.approx(p["max_temperature_C"], rel=2e-7)
        # a peak: a little earlier and a little later is cooler
        for dt in (-1e-3, 1e-3):
            assert pulseheat.temperature(CASE, p["depth_mm"], p["time_of_max_ms"] * (1 + dt)) <= peak


def test_the_built_in_case_reaches_2000_at_the_end_of_the_pulse():
    assert pulseheat.temperature({}, 0, 1.0) == pytest.approx(2000, rel=1e-13)
    assert pulseheat.temperature(None, [0], [1.0])[0] == pytest.approx(2000, rel=1e-13)


@pytest.mark.parametrize("depth_shape,time_shape,shape", [
    ((), (), None), ((5,), (), (5,)), ((), (4,), (4,)), ((3, 1), (4,), (3, 4)),
    ((2, 1, 1), (3, 4), (2, 3, 4)), ((1, 4), (3, 1), (3, 4)), ((0,), (), (0,)),
    ((2, 0), (1,), (2, 0))])
def test_shapes_broadcast_as_numpy_broadcasts(depth_shape, time_shape, shape):
    rng = np.random.default_rng(7)
    depth = rng.uniform(0, 0.5, depth_shape)
    time = rng.uniform(0, 20, time_shape)
    got = pulseheat.temperature(CASE, depth, time)
    if shape is None:
        assert isinstance(got, float)
    else:
        assert got.shape == shape
    np.testing.assert_allclose(got, closed_form(depth, time), rtol=1e-11,
                               atol=1e-11 * SURFACE_RISE)


def test_a_map_is_the_same_whichever_way_its_axes_are_laid_out():
    # A row of times shared by every depth, a row of depths at each time,
    # and both given in full take different paths to the same figures.
    depth = np.linspace(0, 1.5, 90)
    time = np.concatenate([[-1.0, 0.0, np.inf, np.nan], np.linspace(0.01, 60, 150), [PULSE_MS]])
    by_rows = pulseheat.temperature(CASE, depth[:, None], time)
    by_columns = pulseheat.temperature(CASE, depth, time[:, None])
    full = pulseheat.temperature(CASE, *np.meshgrid(depth, time, indexing="ij"))
    np.testing.assert_array_equal(by_rows, full)
    np.testing.assert_array_equal(by_columns.T, full)
    np.testing.assert_array_equal(pulseheat.temperature(CASE, depth[:, None], time[::-1]),
                                  full[:, ::-1])
    point = [pulseheat.temperature(CASE, depth[i], time[j]) for i, j in [(0, 4), (45, 100), (89, 5)]]
    assert point == [full[0, 4], full[45, 100], full[89, 5]]


def test_views_lists_and_other_dtypes_are_read_as_they_are():
    base = np.linspace(0, 0.5, 40).reshape(8, 5)
    view = base.T[::2]                     # strided, not contiguous
    time = np.linspace(1, 12, 30)[::3]     # strided
    expected = closed_form(view[:, :, None], time)
    np.testing.assert_allclose(pulseheat.temperature(CASE, view[:, :, None], time), expected,
                               rtol=1e-11, atol=1e-11 * SURFACE_RISE)
    np.testing.assert_array_equal(
        pulseheat.temperature(CASE, view.astype(">f8")[:, :, None], time.tolist()),
        pulseheat.temperature(CASE, view[:, :, None], time))
    single = pulseheat.temperature(CASE, base.astype(np.float32), 5)
    np.testing.assert_array_equal(single, pulseheat.temperature(CASE, base.astype(np.float32)
                                                                .astype(float), 5))


@pytest.mark.parametrize("make", [lambda n: np.linspace(0, 1, n),
                                  lambda n: np.linspace(0, 1, 2 * n)[::2]],
                         ids=["contiguous", "strided"])
def test_float64_inputs_are_not_copied(make):
    n = 400_000
    depth = make(n)
    time = np.full(n, 5.0)
    tracemalloc.start()
    try:
        tracemalloc.reset_peak()
        before = tracemalloc.get_traced_memory()[0]
        result = pulseheat.temperature(CASE, depth, time)
        peak = tracemalloc.get_traced_memory()[1] - before
    finally:
        tracemalloc.stop()
    # The result's 3.2 MB and nothing near the size of a copied input.
    assert result.nbytes <= peak < result.nbytes + depth.size * 8 // 4


def test_threads_give_the_same_figures_bit_for_bit():
    depth = np.linspace(0, 1, 400)[:, None]
    time = np.linspace(-1, 60, 500)
    one = pulseheat.temperature(CASE, depth, time, threads=1)
    np.testing.assert_array_equal(one, pulseheat.temperature(CASE, depth, time))
    np.testing.assert_array_equal(one, pulseheat.temperature(CASE, depth, time, threads=3))


def test_the_gil_is_free_while_the_field_is_computed():
    depth = np.linspace(0, 1, 1500)[:, None]
    time = np.linspace(0, 50, 1000)
    worker = threading.Thread(target=pulseheat.temperature, args=(CASE, depth, time),
                              kwargs={"threads": 1})
    ticks = 0
    worker.start()
    while worker.is_alive():
        ticks += 1
    worker.join()
    # Held for the whole call, the GIL would leave this thread a tick or two
    # of the 5 ms switch interval.
    assert ticks > 1000


def test_the_numerical_solvers_field_is_the_closed_form_to_its_tolerance():
    # The same constant properties by the numerical solver: its stated
    # tolerance (1e-4 of the figures) against the closed form; the same
    # figures whichever way the map is laid out.
    numerical = dict(CASE, solver="numerical")
    depth = np.linspace(0, 0.8, 41)[:, None]
    time = np.linspace(0, 30, 121)
    field = pulseheat.temperature(numerical, depth, time)
    np.testing.assert_allclose(field, closed_form(depth, time), rtol=0, atol=2e-4 * SURFACE_RISE)
    np.testing.assert_array_equal(
        field, pulseheat.temperature(numerical, *np.meshgrid(depth[:, 0], time, indexing="ij")))
    np.testing.assert_array_equal(field, pulseheat.temperature(numerical, depth, time, threads=1))
    with pytest.raises(ValueError, match=r"^depth_mm: given 10000; accepted: depths in mm from 0 "
                                         r"to [0-9.]+, the depth of the numerical solution's mesh$"):
        pulseheat.temperature(numerical, [0.1, 1e4], 1.0)


def test_a_real_materials_peaks_of_run_lie_on_its_field():
    real = dict(material="c45", pulse=5, power_density=20000, properties="tables",
                latent_heat=2.7e5, solidus=1420, liquidus=1480, convection=50)
    r = pulseheat.run(**real, points=8, depth=0.6)
    assert r["numerical"] is not None
    # temperature() follows the whole cooling, run() stops once its lowest
    # level lies behind: two solutions, each to the tolerance of its rise.
    for p in r["points"]:
        peak = pulseheat.temperature(real, p["depth_mm"], p["time_of_max_ms"])
        assert peak == pytest.approx(p["max_temperature_C"], abs=1e-4 * (p["max_temperature_C"] - 20))
    # A map large enough for several threads, each taking depths of its own
    # from the one solution, gives the figures of one thread.
    depth = np.linspace(0, 1, 300)[:, None]
    time = np.linspace(0, 40, 300)
    one = pulseheat.temperature(real, depth, time, threads=1)
    np.testing.assert_array_equal(pulseheat.temperature(real, depth, time, threads=8), one)


def test_nan_gives_nan_and_a_negative_depth_is_refused():
    got = pulseheat.temperature(CASE, [0.1, np.nan, 0.1], [np.nan, 1.0, np.inf])
    assert np.isnan(got[:2]).all() and got[2] == AMBIENT
    with pytest.raises(ValueError, match=r"^depth_mm: given -0\.25; accepted: depths in mm "
                                         r"of at least 0$"):
        pulseheat.temperature(CASE, [0.1, -0.25], 1.0)


def test_shapes_that_do_not_broadcast_are_refused():
    with pytest.raises(ValueError, match=r"^depth_mm and time_ms: given the shapes \(3,\) and "
                                         r"\(4,\); accepted: shapes that broadcast together$"):
        pulseheat.temperature(CASE, np.zeros(3), np.ones(4))


def test_the_case_is_checked_as_run_checks_it():
    with pytest.raises(ValueError, match=r"^pulse: given 0; accepted: a pulse length in ms"):
        pulseheat.temperature(dict(CASE, pulse=0), 0.1, 1.0)
    with pytest.raises(TypeError, match=r"unexpected keyword argument 'lang'"):
        pulseheat.temperature(dict(CASE, lang="ru"), 0.1, 1.0)
    with pytest.raises(TypeError):
        pulseheat.temperature("c45", 0.1, 1.0)


# ---------------------------------------------------------------------------
# Fields beyond one pulse on a half-space: each against a sum of the closed
# form above, or a spot's own closed form, written apart from the module.

def test_a_trains_field_is_its_pulses_superposed():
    period = 12.0
    train = dict(CASE, pulses=4, period=period)
    depth = np.array([0.0, 0.02, 0.1, 0.4])[:, None]
    time = np.concatenate([[-1.0, 0.0], np.linspace(0.5, 80, 120), [period * 3 + PULSE_MS]])
    pulses = sum(closed_form(depth, time - k * period) - AMBIENT for k in range(4))
    np.testing.assert_allclose(pulseheat.temperature(train, depth, time), AMBIENT + pulses,
                               rtol=1e-11, atol=1e-11 * SURFACE_RISE)
    # Each pulse's peak in run() lies on the field at its own moment.
    r = pulseheat.run(**train, points=3, depth=0.1)
    surface = r["points"][0]
    for pulse in surface["pulses"]:
        assert pulseheat.temperature(train, 0.0, pulse["peak_time_ms"]) == \
            pytest.approx(pulse["peak_C"], rel=1e-12)


def test_a_plates_field_is_its_image_series_and_tends_to_its_energy():
    thickness = 0.5  # mm
    plate = dict(CASE, thickness=thickness)
    L = thickness
    depth = np.array([0.0, 0.1, 0.25, 0.5])[:, None]
    time = np.array([0.5, 2.0, 5.0, 6.0, 15.0])
    # The insulated back at L mirrors the heated front: images at 2nL ± z.
    images = sum(closed_form(2 * n * L + depth, time) - AMBIENT + closed_form(2 * (n + 1) * L - depth, time)
                 - AMBIENT for n in range(40))
    np.testing.assert_allclose(pulseheat.temperature(plate, depth, time), AMBIENT + images, rtol=1e-10)
    limit = AMBIENT + Q0 * TO / (RHO * CP * L * 1e-3)
    np.testing.assert_allclose(pulseheat.temperature(plate, depth, math.inf), limit, rtol=1e-12)
    with pytest.raises(ValueError, match=r"^depth_mm: given 0\.6; accepted: depths in mm from 0 to 0\.5, "
                                         r"the plate's thickness$"):
        pulseheat.temperature(plate, 0.6, 1.0)


def test_a_shaped_pulse_from_a_case_file_is_its_steps_superposed(tmp_path):
    # Two steps: full power for 2 ms, then half of it to 5 ms.
    f = tmp_path / "steps.toml"
    f.write_text(f"density = {RHO}\nheat-capacity = {CP}\nconductivity = {K}\npower-density = {Q_W_CM2}\n"
                 "schedule = [[0, 1], [2, 1], [2, 0.5], [5, 0.5], [5, 0]]\n")
    time = np.array([1.0, 2.0, 3.5, 5.0, 9.0, 40.0])
    depth = np.array([0.0, 0.05, 0.3])[:, None]

    def rectangle(ms, delay=0.0):
        z = depth * 1e-3
        def step(x):
            x = np.maximum(x, 0) * 1e-3
            root = np.sqrt(A * x)
            with np.errstate(divide="ignore", invalid="ignore"):
                return np.where(x > 0, 2 * root * ierfc(z / (2 * np.where(root > 0, root, 1))), 0.0)
        return Q0 / K * (step(time - delay) - step(time - delay - ms))

    expected = AMBIENT + rectangle(2.0) + 0.5 * rectangle(3.0, 2.0)
    np.testing.assert_allclose(pulseheat.temperature(dict(case=str(f)), depth, time), expected,
                               rtol=1e-11, atol=1e-11 * SURFACE_RISE)


SPOT_POWER, ABSORBED = 400.0, 0.5


def test_a_disc_on_its_axis_is_its_closed_form():
    # A uniform disc on its axis: the 1-D step at z less the one at
    # sqrt(z² + R²), each with its pulse end.
    D = 1.0
    R = D / 2 * 1e-3
    q = SPOT_POWER * ABSORBED / (math.pi * R * R)
    disc = dict(density=RHO, heat_capacity=CP, conductivity=K, pulse=PULSE_MS, spot=f"disc:{D}",
                power=SPOT_POWER, absorptivity=ABSORBED)
    depth = np.array([0.0, 0.05, 0.3])[:, None]
    time = np.array([0.2, 1.0, 5.0, 7.0, 30.0])

    def step(zm, tm):
        t = np.maximum(tm, 0) * 1e-3
        root = np.sqrt(A * t)
        with np.errstate(divide="ignore", invalid="ignore"):
            return np.where(t > 0, 2 * root * ierfc(zm / (2 * np.where(root > 0, root, 1))), 0.0)

    z = depth * 1e-3
    one = lambda tm: step(z, tm) - step(np.sqrt(z * z + R * R), tm)
    expected = AMBIENT + q / K * (one(time) - one(time - PULSE_MS))
    np.testing.assert_allclose(pulseheat.temperature(disc, depth, time), expected, rtol=1e-8)


def test_a_gaussians_surface_centre_is_its_arctan_and_a_scan_passes_once():
    D = 0.8
    w = D / 2 * 1e-3
    gauss = dict(density=RHO, heat_capacity=CP, conductivity=K, pulse=PULSE_MS, spot=f"gaussian:{D}",
                 power=SPOT_POWER, absorptivity=ABSORBED)
    time = np.array([0.1, 1.0, 2.5, 5.0])
    expected = AMBIENT + math.sqrt(2) * SPOT_POWER * ABSORBED / (math.pi ** 1.5 * K * w) * \
        np.arctan(np.sqrt(8 * A * time * 1e-3) / w)
    np.testing.assert_allclose(pulseheat.temperature(gauss, 0.0, time), expected, rtol=1e-8)
    # Scanning, the times are from the centre's passing: ambient far before,
    # run()'s surface peak at its moment, cooler either side.
    scan = dict(gauss, speed=100.0)
    del scan["pulse"]
    r = pulseheat.run(**scan, points=3, depth=0.1)
    top = r["points"][0]
    assert pulseheat.temperature(scan, 0.0, -math.inf) == AMBIENT
    assert pulseheat.temperature(scan, 0.0, -200.0) == pytest.approx(AMBIENT, abs=1e-6)
    at = top["time_of_max_ms"]
    peak = pulseheat.temperature(scan, 0.0, at)
    assert peak == pytest.approx(top["max_temperature_C"], rel=2e-7)
    assert pulseheat.temperature(scan, 0.0, at - 0.05) < peak > pulseheat.temperature(scan, 0.0, at + 0.05)
