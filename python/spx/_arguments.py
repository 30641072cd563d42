"""Normalising the arguments of spx's functions once, before the compiled
calls: dtypes the compiled module reads, shapes with a channel axis, whole
numbers and finite reals.  Each refusal says what was wrong and what to pass
instead."""
import math
import numbers
import operator

import numpy as np

# Element types the compiled module reads as they are; other real types are
# converted to float64 first.
_READ_AS_IS = {"b": (1,), "i": (1, 2, 4, 8), "u": (1, 2, 4, 8), "f": (4, 8)}


def _native(array):
    return array if array.dtype.isnative else array.astype(array.dtype.newbyteorder("="))


def real_image(image):
    """`image` as an (H, W, C) array the compiled korval reads: any real
    dtype, any layout; an (H, W) image becomes one channel (a view)."""
    array = np.asarray(image)
    kind = array.dtype.kind
    if kind == "c":
        raise TypeError(f"image is {array.dtype.name}; korval takes real values: pass image.real")
    if kind not in _READ_AS_IS:
        raise TypeError(f"image has dtype {array.dtype}; expected a real numeric array (bool, "
                        f"integer or floating point), for instance image.astype(np.float64)")
    if array.dtype.itemsize not in _READ_AS_IS[kind]:
        array = array.astype(np.float64)
    return with_channel_axis(_native(array))


def uint8_image(image):
    """`image` as an (H, W, C) uint8 array; an (H, W) image becomes one
    channel (a view)."""
    array = np.asarray(image)
    if array.dtype != np.uint8:
        raise TypeError(f"image has dtype {array.dtype}; pimbrel takes uint8 images (values 0 to "
                        f"255): convert with skimage.util.img_as_ubyte(image) for an image scaled "
                        f"0 to 1, or image.astype(np.uint8) for whole numbers 0 to 255")
    return with_channel_axis(array)


def with_channel_axis(array):
    if array.ndim == 2:
        return array[:, :, np.newaxis]
    if array.ndim != 3:
        raise ValueError(f"image has shape {array.shape}; expected (H, W) or (H, W, C): call the "
                         f"function once per image of a stack")
    return array


def integer_labels(labels):
    """`labels` as an (H, W) array of a native integer (or bool) dtype."""
    array = np.asarray(labels)
    if array.dtype.kind not in "biu":
        raise TypeError(f"labels have dtype {array.dtype}; fennick takes integer labels: convert "
                        f"with labels.astype(np.int32) if they are whole numbers")
    if array.ndim != 2:
        raise ValueError(f"labels have shape {array.shape}; expected a label map of shape (H, W)")
    return _native(array)


def whole_number(value, name):
    """`value` as a Python int; floats are refused rather than truncated."""
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer; got {type(value).__name__} {value!r}: pass "
                        f"int({name}) if truncation is meant") from None


def whole_number_as_float(value):
    """A whole number for the compiled range checks, which take doubles; one
    too large for a double stays out of range as an infinity."""
    try:
        return float(value)
    except OverflowError:
        return math.inf if value > 0 else -math.inf


def int32(value, name):
    number = whole_number(value, name)
    if not -2**31 <= number < 2**31:
        raise ValueError(f"{name} is {number}; expected an integer from -2147483648 to 2147483647")
    return number


def finite_real(value, name):
    if not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number; got {type(value).__name__} {value!r}")
    number = float(value)
    if not math.isfinite(number):
        raise ValueError(f"{name} is {number}; expected a finite number")
    return number
