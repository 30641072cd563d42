"""Image files in, label and distance files out, as the spx command-line
tool reads and writes them: the data set functions of spx.dask use these."""
import os
import tempfile

import numpy as np


class InputFileError(Exception):
    """An input file that could not be read, or whose contents a function
    refused; ``path`` names the file and ``reason`` says what was wrong."""

    def __init__(self, path, reason):
        super().__init__(path, reason)
        self.path = path
        self.reason = reason

    def __str__(self):
        return f"{self.path}: {self.reason}"


def _imageio():
    """imageio's v2 interface, under its name since imageio 2.16 or as the
    package itself before."""
    try:
        import imageio.v2 as imageio
    except ImportError:
        import imageio
    return imageio


def _imread(path):
    return _imageio().imread(path)


def _colour_png_bit_depth(path):
    """The bit depth of a colour PNG, from its header; None for other files."""
    try:
        with open(path, "rb") as f:
            header = f.read(26)
    except OSError:
        return None
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR" or len(header) < 26:
        return None
    return header[24] if header[25] in (2, 6) else None  # colour types RGB, RGBA


def read_image(path):
    """An image file as the plug-ins get it from spx: alpha dropped, 16-bit
    samples as round(v / 257), 1-bit samples as 0 and 255; uint8.  A 16-bit
    colour PNG is refused: imageio's reader keeps only the high byte of its
    samples, which is not spx's rounding."""
    if _colour_png_bit_depth(path) == 16:
        raise InputFileError(path, "a 16-bit colour PNG, which imageio reads at 8 bits only; "
                                   "convert it to 8 bits, or run the spx command on it")
    try:
        image = np.asarray(_imread(path))
    except Exception as error:
        raise InputFileError(path, f"cannot read the image: {error}") from None
    if image.ndim == 3 and image.shape[2] in (2, 4):
        image = image[:, :, :-1]
    if image.ndim not in (2, 3) or (image.ndim == 3 and image.shape[2] not in (1, 3)):
        raise InputFileError(path, f"not a gray or colour image: shape {image.shape}")
    if image.dtype == np.bool_:
        return image.astype(np.uint8) * np.uint8(255)
    if image.dtype == np.uint16:
        # round(v / 257) in integers: v / 257 is never halfway between two.
        return ((image.astype(np.uint32) * 2 + 257) // 514).astype(np.uint8)
    if image.dtype != np.uint8:
        raise InputFileError(path, f"unsupported sample type {image.dtype}; expected 1 to 16 bits")
    return image


def read_label_map(path):
    """A label map from an integer .npy file or a single-channel PNG."""
    try:
        if path.lower().endswith(".npy"):
            labels = np.load(path, allow_pickle=False)
        else:
            labels = np.asarray(_imread(path))
    except Exception as error:
        raise InputFileError(path, f"cannot read the label map: {error}") from None
    if labels.ndim != 2 or labels.dtype.kind not in "iub":
        raise InputFileError(path, f"not a label map: {labels.dtype} array of shape {labels.shape}; "
                                   f"expected integers of shape (H, W)")
    return labels


def write_array(path, array, fmt):
    """Writes `array` to `path` in one step (a temporary file beside it,
    renamed into place), so that there is never a partial file: .npy as
    numpy.save writes it, or a 16-bit gray PNG for labels 0 to 65535."""
    if fmt == "png":
        if array.size and (array.min() < 0 or array.max() > 65535):
            bad = array.min() if array.min() < 0 else array.max()
            raise ValueError(f"label {bad} does not fit a 16-bit PNG (0 to 65535); write npy instead")
    directory = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=directory, prefix=".spx-", suffix="." + fmt)
    try:
        with os.fdopen(handle, "wb") as out:
            if fmt == "npy":
                np.save(out, array)
            else:
                out.write(_imageio().imwrite("<bytes>", array.astype(np.uint16), format="png"))
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise
