"""The package installs with pip from Debian's packages alone, with no
package index to reach and no build isolation, and the installed copy places
as corvane-place does."""

import os
import subprocess

from conftest import EXAMPLES, ROOT, run_place


def test_pip_installs_a_working_package(tmp_path):
    # A virtual environment over Debian's site packages (NumPy, pybind11,
    # setuptools), where pip may install; no index is reachable from it.
    venv = tmp_path / "venv"
    made = subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                          capture_output=True, text=True)
    assert made.returncode == 0, made.stdout + made.stderr
    python = venv / "bin" / "python"
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PIP_INDEX_URL", "PIP_EXTRA_INDEX_URL")}
    env.update(PIP_NO_INDEX="1", PIP_NO_INPUT="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    install = subprocess.run([str(python), "-m", "pip", "install", "--no-build-isolation", str(ROOT / "python")],
                             capture_output=True, text=True, env=env, cwd=tmp_path)
    assert install.returncode == 0, install.stdout + install.stderr

    script = (
        "import sys, corvane\n"
        "assert corvane.__file__.startswith(sys.prefix), corvane.__file__\n"
        "corvane.read(sys.argv[1]).place().save(sys.argv[2])\n"
        # NetCDF-4 goes through the reader program shipped in the package.
        "assert corvane.read(sys.argv[3]).u.shape == (21, 21)\n"
    )
    out = tmp_path / "installed.vtk"
    run = subprocess.run([str(python), "-c", script, str(EXAMPLES / "vortex.vec"), str(out),
                          str(ROOT / "tests" / "data" / "formats" / "common_field.nc")],
                         capture_output=True, text=True, env=env, cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    status, err = run_place(EXAMPLES / "vortex.vec", "--vtk", tmp_path / "cli.vtk", "--quiet")
    assert status == 0, err
    assert out.read_bytes() == (tmp_path / "cli.vtk").read_bytes()
