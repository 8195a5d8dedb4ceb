"""What the program refuses, the module refuses with the exception of the
exit status (64 ValueError, 1 OSError) and the program's line, its options
named as the keywords; what only Python can get wrong is a TypeError."""

import pytest

import pulseheat
from conftest import as_keywords, options

EXCEPTION = {64: ValueError, 1: OSError, 70: RuntimeError}

RUN = {
    "pulse out of range": dict(pulse=0),
    "unknown material": dict(material="steel"),
    "both fluxes": dict(power_density=10000, surface_max=1400),
    "surface above 10000": dict(material="c45", surface_max=20000),
    "ambient above the first level": dict(ambient=300),
    "ladder too fine": dict(material="tungsten", surface_max=9000, level_step=1),
    "too few points": dict(points=2),
    "points not whole": dict(points=16.0),
    "threshold name": dict(threshold="bad name=5"),
    "threshold below ambient": dict(threshold={"X": 5}),
    "threshold without value": dict(threshold=["X="]),
    "language": dict(lang="de"),
    "not finite": dict(density=float("inf")),
    "unknown hardening threshold": dict(material="c45", target_threshold="Xyz"),
    "least time above out of range": dict(material="c45", min_time_above=0),
    "least time above without Ac3": dict(material="copper", min_time_above=1),
    "depths not rising": dict(material="c45", depths=[0.2, 0.1]),
    "depths beyond 100 mm": dict(material="c45", depths="0,150"),
    "no depths": dict(material="c45", depths=[]),
}
SOLVE = {
    "both pulse and power density": dict(pulse=5, power_density=1e4, target_depth=0.3),
    "no target depth": dict(material="c45", pulse=5),
    "unknown target threshold": dict(material="c45", pulse=5, target_depth=0.3,
                                     target_threshold="Xyz"),
    "surface maximum given": dict(material="c45", pulse=5, target_depth=0.3, surface_max=1400),
    "no Ac3 to default to": dict(material="copper", pulse=5, target_depth=0.1),
    "no melting to default to": dict(pulse=5, target_depth=0.1, threshold="Ac3=800"),
    "the target depth cools too slowly": dict(material="c45", pulse=2000, target_depth=1.5),
    "a real material past the limit": dict(material="c45", pulse=5, target_depth=0.3, properties="tables"),
    "least time above no pulse gives": dict(material="c45", power_density=1e6, target_depth=0.3,
                                            min_time_above=5000),
}
WINDOW = {
    "one axis": dict(material="c45", window_pulse=(1, 100, 5)),
    "bounds reversed": dict(material="c45", window_pulse=(100, 1, 5),
                            window_power_density=(1e3, 1e5, 5)),
    "one value": dict(material="c45", window_pulse=(1, 100, 1),
                      window_power_density=(1e3, 1e5, 5)),
    "pulse as well": dict(material="c45", pulse=5, window_pulse="1:100:5",
                          window_power_density="1000:100000:5"),
}


def check(program, function, args, case):
    status, line = program.refusal(args)
    with pytest.raises(EXCEPTION[status]) as refused:
        function(**case)
    assert str(refused.value) == as_keywords(line)
    return status


@pytest.mark.parametrize("case", RUN.values(), ids=RUN.keys())
def test_run_refuses_as_the_command_line_does(program, case):
    assert check(program, pulseheat.run, options(**case), case) == 64


@pytest.mark.parametrize("case", SOLVE.values(), ids=SOLVE.keys())
def test_solve_refuses_as_the_command_line_does(program, case):
    assert check(program, pulseheat.solve, ["--solve", *options(**case)], case) == 64


@pytest.mark.parametrize("case", WINDOW.values(), ids=WINDOW.keys())
def test_window_refuses_as_the_command_line_does(program, case):
    assert check(program, pulseheat.window, options(**case), case) == 64


CASE_FILES = {
    "missing": (None, 1),
    "not TOML": ("pulse = = 5\n", 64),
    "unknown key": ('material = "c45"\npulse-ms = 5\n', 64),
    "wrong type": ('pulse = "long"\n', 64),
    "out of range": ('material = "c45"\npower-density = 0.5\n', 64),
}


@pytest.mark.parametrize("text,status", CASE_FILES.values(), ids=CASE_FILES.keys())
def test_case_files_are_refused_as_the_command_line_refuses_them(program, tmp_path, text,
                                                                  status):
    job = tmp_path / "job.toml"
    if text is not None:
        job.write_text(text, encoding="utf-8")
    assert check(program, pulseheat.run, ["--case", str(job)], dict(case=job)) == status


def test_messages_name_keywords_not_options():
    with pytest.raises(ValueError) as refused:
        pulseheat.run(power_density=10000, surface_max=1400)
    message = str(refused.value)
    assert message.startswith("surface_max: ") and "power_density" in message
    assert "--" not in message and "pulseheat:" not in message
    with pytest.raises(ValueError, match=r"see materials\(\)\)$"):
        pulseheat.run(material="steel")


TYPE_ERRORS = {
    "unknown keyword": (pulseheat.run, dict(pulse_ms=5), r"^run\(\) got an unexpected keyword "
                        r"argument 'pulse_ms'; accepted: case, material, density, "),
    "solve's keyword to run": (pulseheat.run, dict(target_depth=0.3), r"'target_depth'"),
    "text for a number": (pulseheat.run, dict(pulse="5"),
                          r"^pulse: given '5' \(str\); accepted: a number$"),
    "bool for a number": (pulseheat.run, dict(depth=True), r"^depth: given True"),
    "number for a name": (pulseheat.run, dict(material=45), r"^material: given 45 \(int\)"),
    "number in a threshold list": (pulseheat.run, dict(threshold=["A=700", 800]),
                                   r"^threshold: given 800"),
    "two bounds for a grid": (pulseheat.window, dict(window_pulse=(1, 100),
                                                     window_power_density=(1, 2, 3)),
                              r"^window_pulse: given \(1, 100\)"),
    "a window without its grid": (pulseheat.window, dict(material="c45"),
                                  r"^window\(\) needs window_pulse and window_power_density"),
    "threads below 0": (pulseheat.window, dict(window_pulse=(1, 100, 3),
                                               window_power_density=(1e3, 1e5, 3), threads=-1),
                        r"threads: given -1"),
    "depths as one number": (pulseheat.run, dict(depths=0.5), r"^depths: given 0.5 \(float\)"),
    "depths with a window": (pulseheat.window, dict(window_pulse=(1, 100, 3),
                                                    window_power_density=(1e3, 1e5, 3), depths=[0.1]),
                             r"unexpected keyword argument 'depths'"),
    "a key twice": (pulseheat.run, {"heat_capacity": 480, "heat-capacity": 480},
                    r"heat_capacity given twice"),
}


@pytest.mark.parametrize("function,case,message", TYPE_ERRORS.values(), ids=TYPE_ERRORS.keys())
def test_what_only_python_gets_wrong_is_a_type_error(function, case, message):
    with pytest.raises(TypeError, match=message):
        function(**case)
