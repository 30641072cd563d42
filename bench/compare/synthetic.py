"""Seeded synthetic images with known regions, as a labelled data set.

Each image is a Voronoi partition of random sites drawn on a smoothly warped
plane, so the region boundaries are smooth curves rather than straight lines.
Every region is filled with a flat colour, a linear gradient or a texture
(stripes or smoothed noise), then the whole image gets Gaussian noise and a
slight blur.  The ground truth is the partition, with every connected piece
its own segment and pieces of under 64 pixels given to their nearest
neighbour."""
import numpy as np
from scipy import ndimage

MIN_SEGMENT = 64


def _smooth_field(rng, shape, sigma, amplitude):
    field = ndimage.gaussian_filter(rng.standard_normal(shape), sigma)
    return field * (amplitude / max(field.std(), 1e-9))


def _partition(rng, height, width):
    sites = rng.integers(20, 60)
    sy = rng.uniform(0, height, sites)
    sx = rng.uniform(0, width, sites)
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    warp = 0.06 * max(height, width)
    wy = yy + _smooth_field(rng, (height, width), 0.08 * max(height, width), warp)
    wx = xx + _smooth_field(rng, (height, width), 0.08 * max(height, width), warp)
    d = (wy[..., None] - sy) ** 2 + (wx[..., None] - sx) ** 2
    cells = np.argmin(d, axis=2)
    # Each connected piece becomes a segment; slivers join their neighbours.
    truth = np.zeros((height, width), dtype=np.int32)
    next_label = 1
    for cell in range(sites):
        pieces, count = ndimage.label(cells == cell)
        for piece in range(1, count + 1):
            where = pieces == piece
            if where.sum() >= MIN_SEGMENT:
                truth[where] = next_label
                next_label += 1
    _, nearest = ndimage.distance_transform_edt(truth == 0, return_indices=True)
    truth = truth[nearest[0], nearest[1]]
    _, truth = np.unique(truth, return_inverse=True)
    return truth.reshape(height, width).astype(np.int32)


def _fill(rng, truth):
    height, width = truth.shape
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    image = np.zeros((height, width, 3))
    bases = []
    for label in range(truth.max() + 1):
        where = truth == label
        # Four in ten regions take a colour near an earlier one: weak edges.
        if bases and rng.uniform() < 0.4:
            base = np.clip(bases[rng.integers(len(bases))] + rng.uniform(-25, 25, 3), 20, 235)
        else:
            base = rng.uniform(20, 235, 3)
        bases.append(base)
        kind = rng.integers(0, 4)
        if kind == 0:  # flat
            values = np.broadcast_to(base, (where.sum(), 3))
        elif kind == 1:  # linear gradient towards a second colour
            angle = rng.uniform(0, 2 * np.pi)
            t = np.cos(angle) * xx[where] + np.sin(angle) * yy[where]
            t = (t - t.min()) / max(np.ptp(t), 1.0)
            other = np.clip(base + rng.uniform(-60, 60, 3), 0, 255)
            values = base + t[:, None] * (other - base)
        elif kind == 2:  # stripes
            angle = rng.uniform(0, np.pi)
            period = rng.uniform(4, 14)
            phase = np.cos(angle) * xx[where] + np.sin(angle) * yy[where]
            values = base + rng.uniform(10, 30) * np.sin(2 * np.pi * phase / period)[:, None]
        else:  # smoothed noise texture
            texture = _smooth_field(rng, (height, width), 1.5, rng.uniform(8, 25))
            values = base + texture[where][:, None]
        image[where] = values
    image += rng.normal(0, rng.uniform(4, 14), image.shape)
    image = ndimage.gaussian_filter(image, sigma=(0.7, 0.7, 0))
    return np.clip(np.rint(image), 0, 255).astype(np.uint8)


def make_image(seed, height, width):
    """(image uint8 H x W x 3, ground truth int32 H x W) for one seed."""
    rng = np.random.default_rng(seed)
    truth = _partition(rng, height, width)
    return _fill(rng, truth), truth


def make_dataset(count, height, width, first_seed=1000):
    return [make_image(first_seed + i, height, width) for i in range(count)]
