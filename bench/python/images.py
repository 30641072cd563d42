"""The images of the Python benchmarks, made from the bundled photos."""
import os

import numpy as np

SAMPLES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "samples"))
# Those at least 321 x 481, the crop size of the benchmarks.
PHOTOS = ["coffee.png", "astronaut.png", "rocket.jpg", "hubble_deep_field.jpg"]


def photo(name):
    import imageio
    return np.asarray(imageio.imread(os.path.join(SAMPLES, name)))[:, :, :3]


def coffee_crop(height=321, width=481):
    """The 481 x 321 crop of coffee.png that the C++ phase benchmarks use."""
    return np.ascontiguousarray(photo("coffee.png")[40:40 + height, 60:60 + width])


def upscaled(width=1920, height=1080):
    """coffee.png resized bilinearly to width x height."""
    from skimage.transform import resize
    resized = resize(photo("coffee.png"), (height, width), order=1, preserve_range=True,
                     anti_aliasing=False)
    return np.ascontiguousarray(np.round(resized).astype(np.uint8))


def crops(count, height, width):
    """`count` different crops of the photos, each height x width x 3."""
    out = []
    photos = [photo(name) for name in PHOTOS]
    rng = np.random.default_rng(7)
    while len(out) < count:
        source = photos[len(out) % len(photos)]
        y = int(rng.integers(0, source.shape[0] - height + 1))
        x = int(rng.integers(0, source.shape[1] - width + 1))
        crop = source[y:y + height, x:x + width]
        out.append(np.ascontiguousarray(crop[:, ::-1] if len(out) % 2 else crop))
    return out
