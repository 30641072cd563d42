"""Peer superpixel methods and exact distance transforms, timed in this process.

One invocation measures one method on one input and writes one JSON file
(same fields as spx_compare), so every measurement has its own process and
its own peak memory:

    peers.py segment <method> <image.npy> <K> <out.json> [--labels out.npy]
             [--reps 5] [--warmup 1] [--warmup-crop 0] [--param name=value ...]
    peers.py edt <cv2|scipy> <labels.npy> <out.json> [--reps ...]
"""
import argparse
import json
import os
import resource
import sys
import time

import numpy as np

os.environ.setdefault("OMP_NUM_THREADS", "1")
import cv2  # noqa: E402

cv2.setNumThreads(1)  # the plug-ins are single-threaded; so is every peer here

from scipy import ndimage  # noqa: E402
from skimage.color import rgb2gray  # noqa: E402
from skimage.filters import sobel  # noqa: E402
from skimage.segmentation import felzenszwalb, slic, watershed  # noqa: E402


def region_size(shape, k):
    return max(2, int(round((shape[0] * shape[1] / k) ** 0.5)))


def opencv_slic_family(algorithm):
    def run(img, k, params):
        lab = cv2.cvtColor(img, cv2.COLOR_RGB2Lab)
        sp = cv2.ximgproc.createSuperpixelSLIC(lab, algorithm, region_size(img.shape, k),
                                               float(params.get("ruler", 10.0)))
        sp.iterate(10)
        sp.enforceLabelConnectivity(25)
        return sp.getLabels()
    return run


def opencv_seeds(img, k, params):
    # HSV input, as in OpenCV's own SEEDS sample.
    hsv = cv2.cvtColor(img, cv2.COLOR_RGB2HSV)
    h, w = img.shape[:2]
    sp = cv2.ximgproc.createSuperpixelSEEDS(w, h, 3, int(k), 4, 2, 5, False)
    sp.iterate(hsv, 4)
    return sp.getLabels()


def opencv_lsc(img, k, params):
    lab = cv2.cvtColor(img, cv2.COLOR_RGB2Lab)
    sp = cv2.ximgproc.createSuperpixelLSC(lab, region_size(img.shape, k), 0.075)
    sp.iterate(10)
    sp.enforceLabelConnectivity(25)
    return sp.getLabels()


def skimage_slic(img, k, params):
    return slic(img, n_segments=int(k), compactness=10.0, start_label=0)


def felzenszwalb_params(shape, k, params):
    """Felzenszwalb takes no count: `scale` (calibrated per K by the quality
    run, else a fixed default) and a minimum size of a quarter of N / K."""
    n = shape[0] * shape[1]
    return float(params.get("scale", 50.0)), max(2, int(n / (4 * k)))


def skimage_felzenszwalb(img, k, params):
    scale, min_size = felzenszwalb_params(img.shape, k, params)
    return felzenszwalb(img, scale=scale, sigma=0.8, min_size=min_size)


def skimage_watershed(img, k, params):
    return watershed(sobel(rgb2gray(img)), markers=int(k), compactness=0.001)


def spx_korval(img, k, params):
    import spx  # the Python package of this build (run.py puts it on PYTHONPATH)
    return spx.korval(img, int(k))


def spx_pimbrel(img, k, params):
    import spx
    return spx.pimbrel(img, int(k), 10.0)[0]


SEGMENTERS = {
    "opencv_slic": opencv_slic_family(cv2.ximgproc.SLIC),
    "opencv_slico": opencv_slic_family(cv2.ximgproc.SLICO),
    "opencv_seeds": opencv_seeds,
    "opencv_lsc": opencv_lsc,
    "skimage_slic": skimage_slic,
    "skimage_felzenszwalb": skimage_felzenszwalb,
    "skimage_watershed": skimage_watershed,
    "spx_korval": spx_korval,
    "spx_pimbrel": spx_pimbrel,
}


def boundary_mask(labels):
    """Pixels with a 4-neighbour of another label (both sides of a contact)."""
    mask = np.zeros(labels.shape, dtype=bool)
    dx = labels[:, 1:] != labels[:, :-1]
    dy = labels[1:, :] != labels[:-1, :]
    mask[:, 1:] |= dx
    mask[:, :-1] |= dx
    mask[1:, :] |= dy
    mask[:-1, :] |= dy
    return mask


def edt_cv2(mask):
    return cv2.distanceTransform(np.where(mask, 0, 1).astype(np.uint8), cv2.DIST_L2,
                                 cv2.DIST_MASK_PRECISE)


def edt_scipy(mask):
    return ndimage.distance_transform_edt(~mask)


EDTS = {"cv2": edt_cv2, "scipy": edt_scipy}


def peak_rss_kb():
    """VmHWM: the peak of this process alone (getrusage's maxrss keeps the
    peak of the forking parent across exec)."""
    try:
        with open("/proc/self/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss


def measure(warmups, warmup, reps, work):
    result = {"peak_rss_before_kb": peak_rss_kb(), "seconds": [], "error": ""}
    out = None
    try:
        for _ in range(warmups):
            warmup()
        for _ in range(reps):
            start = time.perf_counter()
            out = work()
            result["seconds"].append(time.perf_counter() - start)
    except Exception as error:  # recorded in the report, not hidden
        result["error"] = f"{type(error).__name__}: {error}"
    result["peak_rss_after_kb"] = peak_rss_kb()
    return result, out


def crop(array, side):
    return array if side <= 0 else np.ascontiguousarray(array[:side, :side])


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["segment", "edt"])
    parser.add_argument("method")
    parser.add_argument("input")
    parser.add_argument("rest", nargs="*")
    parser.add_argument("--labels")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--warmup-crop", type=int, default=0)
    parser.add_argument("--param", action="append", default=[])
    args = parser.parse_args(argv)
    params = dict(p.split("=", 1) for p in args.param)
    data = np.load(args.input)
    if args.kind == "segment":
        k, out_path = float(args.rest[0]), args.rest[1]
        run = SEGMENTERS[args.method]
        small = crop(data, args.warmup_crop)
        result, labels = measure(args.warmup, lambda: run(small, min(k, 200.0) if args.warmup_crop else k,
                                                           params),
                                 args.reps, lambda: run(data, k, params))
        if labels is not None:
            labels = np.ascontiguousarray(labels, dtype=np.int32)
            result["label_max"] = int(labels.max())
            result["segments"] = int(np.unique(labels).size)
            if args.labels:
                np.save(args.labels, labels)
    else:
        out_path = args.rest[0]
        transform = EDTS[args.method]
        mask = boundary_mask(data)
        small = crop(mask, args.warmup_crop)
        result, _ = measure(args.warmup, lambda: transform(small), args.reps, lambda: transform(mask))
        start = time.perf_counter()
        boundary_mask(data)
        result["mask_seconds"] = time.perf_counter() - start
    result["pixels"] = int(data.shape[0] * data.shape[1])
    with open(out_path, "w") as f:
        json.dump(result, f)
    return 0 if not result["error"] else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
