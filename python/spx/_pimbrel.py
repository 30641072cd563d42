from __future__ import annotations

import operator

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _arguments, _core


def pimbrel(image: ArrayLike, n_segments: int = 200,
            compactness: float = 10.0) -> tuple[NDArray[np.int32], int]:
    """Superpixels grown from a regular grid of seeds with one priority queue.

    Seeds are laid out on a square grid chosen for about ``n_segments``
    regions.  All regions grow at once: the pixel with the smallest distance
    anywhere is absorbed next through its four side neighbours, the distance
    being the squared colour difference to the region's running mean plus the
    compactness-weighted squared offset from its mean position.  The labels
    and the count are bit for bit those of the ``pimbrel`` MEX plug-in.

    Parameters
    ----------
    image : (H, W) or (H, W, C) array_like of uint8
        Any memory layout.  An (H, W) image is one channel.
    n_segments : int, optional
        Number of superpixels requested; the seed grid gives about as many.
    compactness : float, optional
        Weight of position against colour: 0 gives pure colour distances,
        larger values more regular regions.  Its sign does not matter.

    Returns
    -------
    labels : (H, W) ndarray of int32
        C-ordered.  Labels run from 0 to ``count`` - 1; a seed whose region
        was taken over by others leaves its label unused.  When no seed fits
        (``n_segments`` below 1, or a seed spacing wider than the image),
        ``count`` is 0, pixel (0, 0) holds 0 and every other pixel -1, as
        the plug-in returns.
    count : int
        The number of seeds, which is the number of labels.

    Raises
    ------
    TypeError
        If ``image`` is not uint8, ``n_segments`` is not an integer or
        ``compactness`` is not a real number.
    ValueError
        If ``image`` is not 2-D or 3-D, ``n_segments`` is outside
        -2147483648 to 2147483647, ``compactness`` is not finite, or the
        image has more than 65536 rows or columns or more than 2147483647
        pixels.
    MemoryError
        If memory runs out; everything the call allocated is released.

    Notes
    -----
    Labels start at 0.  scikit-image's ``regionprops`` skips label 0, so pass
    ``labels + 1`` to it.  The GIL is released while the algorithm runs, so
    calls on several threads run in parallel; calls are independent of each
    other.

    Examples
    --------
    >>> import numpy as np
    >>> import spx
    >>> image = np.zeros((10, 8), dtype=np.uint8)
    >>> image[5:] = 100
    >>> labels, count = spx.pimbrel(image, n_segments=3, compactness=0)
    >>> count
    2
    >>> labels[:, 0]
    array([0, 0, 0, 0, 0, 1, 1, 1, 1, 1], dtype=int32)
    """
    array = _arguments.uint8_image(image)
    count = _arguments.int32(n_segments, "n_segments")
    compactness = _arguments.finite_real(compactness, "compactness")
    labels, label_count = _core.pimbrel(array, count, compactness)
    return labels, operator.index(label_count)
