"""Superpixel quality against a ground-truth segmentation, both int label maps
of the same shape."""
import numpy as np
from scipy import ndimage

from peers import boundary_mask

BOUNDARY_TOLERANCE = 2.0  # pixels, Euclidean


def contingency(labels, truth):
    """Overlap counts n[s, g] as (superpixel, segment, count) triples."""
    s = np.unique(labels.ravel(), return_inverse=True)[1]
    g = np.unique(truth.ravel(), return_inverse=True)[1]
    pairs, counts = np.unique(s.astype(np.int64) * (g.max() + 1) + g, return_counts=True)
    return pairs // (g.max() + 1), pairs % (g.max() + 1), counts, s


def boundary_recall(labels, truth):
    """Share of ground-truth boundary pixels that have a superpixel boundary
    pixel within BOUNDARY_TOLERANCE."""
    truth_edges = boundary_mask(truth)
    if not truth_edges.any():
        return 1.0
    distance = ndimage.distance_transform_edt(~boundary_mask(labels))
    return float(np.mean(distance[truth_edges] <= BOUNDARY_TOLERANCE))


def undersegmentation_error(sp, counts, sizes, n):
    """Corrected form: every superpixel S pays, for each segment G it
    overlaps, the smaller of |S and G| and |S without G|."""
    remainder = sizes[sp] - counts
    return float(np.minimum(counts, remainder).sum() / n)


def achievable_accuracy(sp, counts, n):
    best = np.zeros(sp.max() + 1, dtype=np.int64)
    np.maximum.at(best, sp, counts)
    return float(best.sum() / n)


def compactness(labels):
    """Area-weighted isoperimetric quotient 4 pi A / P^2, the perimeter P
    counted in pixel sides facing another label or the image border."""
    _, index = np.unique(labels.ravel(), return_inverse=True)
    index = index.reshape(labels.shape)
    regions = index.max() + 1
    area = np.bincount(index.ravel(), minlength=regions).astype(np.float64)
    padded = np.pad(index, 1, constant_values=-1)
    perimeter = np.zeros(regions)
    centre = padded[1:-1, 1:-1]
    for neighbour in (padded[:-2, 1:-1], padded[2:, 1:-1], padded[1:-1, :-2], padded[1:-1, 2:]):
        differs = neighbour != centre
        perimeter += np.bincount(centre[differs], minlength=regions)
    quotient = 4 * np.pi * area / np.maximum(perimeter, 1) ** 2
    return float(np.sum(area / labels.size * quotient))


def evaluate(labels, truth):
    labels = np.asarray(labels)
    truth = np.asarray(truth)
    sp, _, counts, s_index = contingency(labels, truth)
    sizes = np.bincount(s_index)
    n = labels.size
    return {
        "boundary_recall": boundary_recall(labels, truth),
        "undersegmentation_error": undersegmentation_error(sp, counts, sizes, n),
        "achievable_accuracy": achievable_accuracy(sp, counts, n),
        "compactness": compactness(labels),
        "segments": int(sizes.size),
    }
