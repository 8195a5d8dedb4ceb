"""The type stubs and the docstrings against the module itself: each
function's keywords in the stub are those it accepts, each returned dict has
the keys its TypedDict names, and every keyword is in the docstring."""

import ast
import re
from pathlib import Path

import pytest

import pulseheat

STUB = Path(pulseheat.__file__).with_name("__init__.pyi")
TREE = ast.parse(STUB.read_text(encoding="utf-8"))
FUNCTIONS = {node.name: node for node in TREE.body if isinstance(node, ast.FunctionDef)}
TYPED = {node.name: [item.target.id for item in node.body if isinstance(item, ast.AnnAssign)]
         for node in TREE.body if isinstance(node, ast.ClassDef)}

# Accepted and left out of the stub: refused with every grid (a window has
# no pulse or flux of its own; a solve finds the flux) or of no effect on a
# window (the ladder and the points belong to a case's report).
UNLISTED = {
    "run": set(),
    "solve": {"surface_max"},
    "window": {"pulse", "power_density", "surface_max", "first_level", "level_step", "depth",
               "points", "error"},
}


def accepted(function, keywords=None):
    """The keywords a function names when it refuses one it does not take."""
    with pytest.raises(TypeError) as refused:
        if keywords is None:
            function(no_such_keyword=1)
        else:
            function(dict(no_such_keyword=1), 0, 0)
    return set(str(refused.value).split("; accepted: ")[1].split(", "))


def stub_keywords(name):
    f = FUNCTIONS[name]
    return {a.arg for a in f.args.args + f.args.kwonlyargs}


@pytest.mark.parametrize("name", ["run", "solve", "window"])
def test_the_stubs_keywords_are_the_functions(name):
    function = getattr(pulseheat, name)
    stub = stub_keywords(name) - {"threads"}
    assert stub <= accepted(function)
    assert accepted(function) - stub == UNLISTED[name]
    # Each keyword is told of, run()'s case keywords by reference.
    doc = function.__doc__
    for keyword in stub | ({"threads"} if name == "window" else set()):
        assert re.search(rf"\b{keyword}\b", doc) or (
            keyword in stub_keywords("run") and "run()'s" in doc), keyword


def test_temperatures_case_takes_runs_case_keywords():
    assert accepted(pulseheat.temperature, keywords="case") == \
        accepted(pulseheat.run) - {"lang", "depths", "target_threshold", "min_time_above"}
    assert stub_keywords("temperature") == {"case", "depth_mm", "time_ms", "threads"}


def test_the_returned_dicts_have_the_stubs_keys():
    presets = pulseheat.materials()
    for m in presets.values():
        assert list(m) == TYPED["Material"]
    s = pulseheat.solve(material="c45", pulse=20, target_depth=0.3)
    assert list(s) == TYPED["Solution"]
    assert list(s["cooling_at_target"]) == TYPED["Cooling"]
    w = pulseheat.window(material="c45", window_pulse=(1, 10, 2), window_power_density=(1e3, 1e4, 2))
    assert list(w) == TYPED["Window"]


def test_every_function_says_what_it_does():
    for name in ("run", "temperature", "solve", "window", "materials"):
        doc = getattr(pulseheat, name).__doc__
        assert doc.startswith(name + "(") and len(doc.splitlines()) > 3, name
    assert "ValueError" in pulseheat.__doc__ or "ValueError" in pulseheat._core.__doc__
