"""The example script and the notebook in examples/python run to their end
and draw their figures: the script with matplotlib's Agg, the notebook in
Debian's ipykernel through nbclient."""

import os
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR

EXAMPLES = SOURCE_DIR / "examples" / "python"


def test_the_script_writes_its_figure(tmp_path):
    done = subprocess.run([sys.executable, str(EXAMPLES / "hardening.py"), str(tmp_path)],
                          cwd=tmp_path, capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, MPLBACKEND="Agg"))
    assert done.returncode == 0, done.stderr
    assert "deepest without melting" in done.stdout
    png = tmp_path / "hardening.png"
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and png.stat().st_size > 20_000
    assert sorted(p.name for p in tmp_path.iterdir()) == ["hardening.png"]


def test_the_notebook_runs_and_plots(tmp_path, monkeypatch):
    nbformat = pytest.importorskip("nbformat")
    nbclient = pytest.importorskip("nbclient")
    # The kernel inherits this environment (PYTHONPATH included); matplotlib's
    # inline backend, headless too, puts each figure into the notebook.
    monkeypatch.setenv("MPLBACKEND", "module://matplotlib_inline.backend_inline")
    notebook = nbformat.read(EXAMPLES / "pulseheat.ipynb", as_version=4)
    assert all(not c.get("outputs") for c in notebook.cells if c.cell_type == "code")
    nbclient.NotebookClient(notebook, timeout=300, kernel_name="python3",
                            resources={"metadata": {"path": str(tmp_path)}}).execute()
    outputs = [o for c in notebook.cells if c.cell_type == "code" for o in c.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    images = [o for o in outputs if "image/png" in o.get("data", {})]
    assert len(images) == 3
    solved = next(o for c in notebook.cells if "pulseheat.solve" in c.source for o in c.outputs)
    assert "power_density_W_cm2" in solved["data"]["text/plain"]
