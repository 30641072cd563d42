"""What the Python tests share: where this build's files are, the plug-in
files called through the replacement host, and the bundled photos."""
import os

import numpy as np
import pytest

import _plugin_host

MEX_DIR = os.environ["SPX_MEX_DIR"]
SPX_BINARY = os.environ["SPX_BINARY"]
SOURCE_DIR = os.environ["SPX_SOURCE_DIR"]
SAMPLES = os.path.join(SOURCE_DIR, "samples")


class PluginError(Exception):
    def __init__(self, call):
        super().__init__(f"{call['error_id']}: {call['error_message']}")
        self.error_id = call["error_id"]


def call_plugin(name, nlhs, *inputs):
    """The plug-in file's outputs for these inputs (numpy arrays in the
    host's sense: an (H, W, C) array is H x W x C), as C-ordered arrays;
    PluginError when it refuses."""
    call = _plugin_host.call(os.path.join(MEX_DIR, name + ".mexa64"), nlhs,
                             [np.asarray(x) for x in inputs])
    if call["failed"]:
        raise PluginError(call)
    return [np.ascontiguousarray(out) for out in call["outputs"]]


def plugin_korval(image, n_segments, lambda_=0.5, sigma=5.0, conn8=1.0):
    image = np.asarray(image, dtype=np.float64)
    (labels,) = call_plugin("korval", 1, image, np.float64(n_segments), np.float64(lambda_),
                            np.float64(sigma), np.float64(conn8))
    # korval returns its labels as doubles holding whole numbers.
    assert np.array_equal(labels, np.round(labels))
    return labels.astype(np.int32)


def plugin_pimbrel(image, n_segments, compactness):
    labels, count = call_plugin("pimbrel", 2, image, np.float64(n_segments), np.float64(compactness))
    return labels, int(count[0, 0])


def plugin_fennick(labels, count):
    labels = np.asarray(labels, dtype=np.int32)
    out_labels, distances = call_plugin("fennick", 2, np.zeros(labels.shape, np.uint8), labels,
                                        np.float64(count))
    assert np.array_equal(out_labels, labels)
    return distances


def photo(name):
    import imageio
    return np.asarray(imageio.imread(os.path.join(SAMPLES, name)))


@pytest.fixture(scope="session")
def chelsea():
    return photo("chelsea.png")


@pytest.fixture(scope="session")
def coffee():
    return photo("coffee.png")
