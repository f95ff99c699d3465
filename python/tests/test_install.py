"""The package installs with pip from Debian's packages alone (no index, no
build isolation) and the installed copy places as corvane-place does."""

import os
import subprocess

from conftest import EXAMPLES, ROOT, run_place


def test_pip_installs_a_working_package(tmp_path):
    target = tmp_path / "site"
    install = subprocess.run(
        ["/usr/bin/python3", "-m", "pip", "install", "--no-build-isolation", "--no-deps", "--no-index",
         "--target", str(target), str(ROOT / "python")],
        capture_output=True, text=True, env={**os.environ, "PIP_NO_INPUT": "1"})
    assert install.returncode == 0, install.stdout + install.stderr

    script = (
        "import sys, corvane\n"
        "assert corvane.__file__.startswith(sys.argv[1]), corvane.__file__\n"
        "corvane.read(sys.argv[2]).place().save(sys.argv[3])\n"
    )
    out = tmp_path / "installed.vtk"
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(target)
    run = subprocess.run(["/usr/bin/python3", "-c", script, str(target), str(EXAMPLES / "vortex.vec"), str(out)],
                         capture_output=True, text=True, env=env, cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    status, err = run_place(EXAMPLES / "vortex.vec", "--vtk", tmp_path / "cli.vtk", "--quiet")
    assert status == 0, err
    assert out.read_bytes() == (tmp_path / "cli.vtk").read_bytes()
