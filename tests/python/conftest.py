"""What the Python module's tests share: the real program, run as a user runs
it, is the oracle the module's results and messages are held to."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

BINARY = os.path.abspath(os.environ["PULSEHEAT_BINARY"]) if os.environ.get("PULSEHEAT_BINARY") else ""
SOURCE_DIR = Path(os.environ.get("PULSEHEAT_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session")
def binary():
    if not BINARY or not os.access(BINARY, os.X_OK):
        pytest.fail("PULSEHEAT_BINARY names no program (run the tests through ctest)")
    return BINARY


class Program:
    """The command-line program in a folder of its own, without data.inp."""

    def __init__(self, binary, folder):
        self.binary = binary
        self.folder = folder

    def run(self, args):
        return subprocess.run([self.binary, *args], cwd=self.folder, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)

    def json(self, args):
        """The --json document of a --batch run (or of --solve's found case)."""
        mode = [] if "--solve" in args else ["--batch"]
        done = self.run([*mode, "--json", "-", *args])
        assert done.returncode == 0, done.stderr
        return json.loads(done.stdout)

    def refusal(self, args):
        """The exit status and the one line on standard error of a refused run."""
        done = self.run(["--batch", *args] if "--solve" not in args and
                        not any(a.startswith("--window") for a in args) else args)
        assert done.returncode != 0, done.stdout
        lines = done.stderr.splitlines()
        assert len(lines) == 1, done.stderr
        return done.returncode, lines[0]


@pytest.fixture
def program(binary, tmp_path):
    return Program(binary, tmp_path)


def as_keywords(message):
    """The command line's message as the module words it: without the
    program's name, "--power-density" as "power_density", "--solve" as
    "solve()", "--list-materials" as "materials()", "pulseheat --help" as
    "help(pulseheat)"."""
    message = re.sub(r"^pulseheat: ", "", message)
    message = re.sub(r"(?<![\w-])(pulseheat )?--help\b", "help(pulseheat)", message)
    names = {"solve": "solve()", "list-materials": "materials()"}
    return re.sub(r"(?<![\w-])--([a-z][a-z0-9-]*)",
                  lambda m: names.get(m.group(1), m.group(1).replace("-", "_")), message)


def options(**case):
    """Keyword arguments as the command line's options, the same values as
    the same text (Python's repr of a float, the digits of an int)."""
    args = []
    for key, value in case.items():
        option = "--" + key.replace("_", "-")
        if key == "threshold":
            items = value.items() if isinstance(value, dict) else None
            texts = [f"{k}={v!r}" for k, v in items] if items is not None else \
                [value] if isinstance(value, str) else list(value)
            args += [f"{option}={t}" for t in texts]
        elif key == "depths" and not isinstance(value, str):
            args.append(f"{option}={','.join(repr(v) for v in value)}")
        elif isinstance(value, tuple):
            args.append(f"{option}={':'.join(repr(v) for v in value)}")
        else:
            args.append(f"{option}={value if isinstance(value, str) else repr(value)}")
    return args
