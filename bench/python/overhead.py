"""The Python call's cost over the bare algorithm, in one process: each
repetition times spx.korval / spx.pimbrel / spx.fennick on a C-ordered image
and then the same core from C++ (_bare_core) on its input already in its
working layout.  The overhead is the ratio of the least times, minus 1: the
least of the repetitions is the figure that other work on the machine
disturbs least.  The ratio of the medians is kept beside it.

    overhead.py <out.json> [--quick]
"""
import json
import statistics
import sys
import time

import _bare_core
import images
import spx

N_SEGMENTS = 200
COMPACTNESS = 10.0


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def compare(python_call, bare_call, repetitions):
    python_call(), bare_call(1)  # warm-up
    python, bare = [], []
    for _ in range(repetitions):
        python.append(timed(python_call))
        bare.append(bare_call(1)[0])
    p, b = statistics.median(python), statistics.median(bare)
    return {"python_seconds": python, "bare_seconds": bare, "python_median": p, "bare_median": b,
            "overhead_median": p / b - 1.0, "overhead": min(python) / min(bare) - 1.0}


def main(argv):
    quick = "--quick" in argv
    sizes = {"481x321": images.coffee_crop(), "1920x1080": images.upscaled()}
    if quick:
        sizes = {"120x80": images.coffee_crop(80, 120), "240x160": images.coffee_crop(160, 240)}
    results = {}
    for name, image in sizes.items():
        labels, count = spx.pimbrel(image, N_SEGMENTS, COMPACTNESS)
        heavy = image.shape[0] * image.shape[1] > 1e6
        results[name] = {
            "korval": compare(lambda: spx.korval(image, N_SEGMENTS),
                              lambda r: _bare_core.korval(image, N_SEGMENTS, r),
                              1 if quick else (5 if heavy else 9)),
            "pimbrel": compare(lambda: spx.pimbrel(image, N_SEGMENTS, COMPACTNESS),
                               lambda r: _bare_core.pimbrel(image, N_SEGMENTS, COMPACTNESS, r),
                               1 if quick else 21),
            "fennick": compare(lambda: spx.fennick(labels, count),
                               lambda r: _bare_core.fennick(labels, r), 1 if quick else 41),
        }
        results[name]["pixels"] = int(image.shape[0] * image.shape[1])
    with open(argv[0], "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
