"""cmake --install puts the package where Debian's python3 imports it from:
here the user's site-packages of a prefix that is the user base, with no
PYTHONPATH."""

import os
import subprocess
import sys

import pytest


def test_the_installed_package_imports_without_pythonpath(tmp_path):
    build = os.environ.get("PULSEHEAT_BUILD_DIR")
    cmake = os.environ.get("PULSEHEAT_CMAKE", "cmake")
    if not build:
        pytest.fail("PULSEHEAT_BUILD_DIR is not set (run the tests through ctest)")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONUSERBASE"] = str(tmp_path)
    done = subprocess.run([cmake, "--install", build, "--prefix", str(tmp_path)], env=env,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    probe = ("import pulseheat, pathlib; p = pathlib.Path(pulseheat.__file__).parent; "
             "print(p); print(sorted(f.name.split('.')[0] for f in p.iterdir() "
             "if f.is_file())); print(pulseheat.run(pulse=2)['case']['pulse_ms'])")
    done = subprocess.run([sys.executable, "-c", probe], env=env, cwd="/", capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    folder, files, pulse = done.stdout.splitlines()
    assert folder.startswith(str(tmp_path) + "/lib/python3")
    assert files == "['__init__', '__init__', '_core', 'py']"
    assert pulse == "2.0"
