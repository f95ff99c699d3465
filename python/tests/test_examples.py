"""The example of docs/python.md runs as printed and draws its picture."""

import os
import subprocess
import sys

import numpy as np
from matplotlib import image

from conftest import ROOT


def test_the_documented_example_runs(tmp_path):
    page = (ROOT / "docs" / "python.md").read_text()
    example = (ROOT / "python" / "examples" / "cylinder.py").read_text()
    # The page shows the example's code, from its imports to its figure.
    body = example[example.index("import matplotlib.pyplot"): example.index("fig.savefig")]
    assert body in page
    picture = tmp_path / "cylinder.png"
    run = subprocess.run([sys.executable, str(ROOT / "python" / "examples" / "cylinder.py"), str(picture)],
                         capture_output=True, text=True, env=os.environ.copy())
    assert run.returncode == 0, run.stderr
    pixels = image.imread(picture)
    assert pixels.shape[0] > 300 and (pixels[..., :3].sum(axis=2) < 1.5).mean() > 0.01
