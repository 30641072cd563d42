"""What the documentation shows: the docstrings' examples run as written,
README's Python example is examples/boundaries.py, and that example still
draws the committed picture."""
import doctest
import os
import subprocess
import sys

import numpy as np
import pytest

import spx._fennick
import spx._korval
import spx._pimbrel
import spx.dask
from conftest import SOURCE_DIR


@pytest.mark.parametrize("module", [spx._korval, spx._pimbrel, spx._fennick, spx.dask])
def test_docstring_examples_run_as_written(module):
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0


def example_lines():
    """examples/boundaries.py without its opening comment."""
    with open(os.path.join(SOURCE_DIR, "examples", "boundaries.py")) as f:
        lines = f.read().splitlines()
    while lines and lines[0].startswith("#"):
        lines.pop(0)
    return lines


def test_readme_shows_the_python_example():
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        readme = f.read().splitlines()
    block = [line[4:] for line in readme if line.startswith("    ") or not line]
    shown = "\n".join(example_lines())
    assert shown in "\n".join(block)


def test_the_python_example_draws_the_committed_picture(tmp_path):
    imageio = pytest.importorskip("imageio")
    pytest.importorskip("skimage")
    os.symlink(os.path.join(SOURCE_DIR, "samples"), tmp_path / "samples")
    (tmp_path / "docs").mkdir()
    run = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "examples", "boundaries.py")],
                         cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("korval: 100 regions; pimbrel: 96 labels")
    drawn = imageio.imread(tmp_path / "docs" / "python_boundaries.png")
    committed = imageio.imread(os.path.join(SOURCE_DIR, "docs", "python_boundaries.png"))
    assert np.array_equal(drawn, committed)
