"""Runs the whole comparison: speed of the plug-ins, their floors and their
peers on photos and upscaled photos, fennick against exact distance
transforms, and quality on a synthetic labelled data set; then writes the
report.  Called by bench/run_benchmarks.sh."""
import argparse
import concurrent.futures
import json
import os
import platform
import shutil
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import metrics  # noqa: E402
import report  # noqa: E402
import synthetic  # noqa: E402

PHOTO_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "samples"))
PHOTOS = ["chelsea.png", "coffee.png", "astronaut.png", "rocket.jpg", "hubble_deep_field.jpg"]
UPSCALE_SOURCE = "rocket.jpg"
OURS = ["korval", "pimbrel"]
PEERS = ["opencv_slic", "opencv_slico", "opencv_seeds", "opencv_lsc", "skimage_slic",
         "skimage_felzenszwalb", "skimage_watershed"]
# The Python package's functions, timed like the Python peers; their labels are
# the plug-ins' (the Python tests check it), so they take no part in the
# quality runs.
PYTHON_OURS = ["spx_korval", "spx_pimbrel"]
# Rough seconds per megapixel, only to start the longest jobs first.
COST = {"korval": 6, "opencv_lsc": 4, "skimage_felzenszwalb": 4, "skimage_watershed": 1.2,
        "skimage_slic": 1, "opencv_slico": 1, "opencv_slic": 0.7, "korval_floor": 2, "spx_korval": 6}
PIMBREL_COMPACTNESS = 10.0
LARGE_IMAGE = 1.0e6      # above this many pixels, warm up on a crop
WARMUP_CROP = 512
FEW_REGIONS = (2, 4)     # region counts of the fennick maps with only a few regions


class Job:
    def __init__(self, key, argv, out, cost, timeout):
        self.key, self.argv, self.out, self.cost, self.timeout = key, argv, out, cost, timeout
        self.result = None


def load_rgb(path):
    import cv2
    image = cv2.imread(path, cv2.IMREAD_COLOR)
    if image is None:
        raise SystemExit(f"cannot read {path}")
    return np.ascontiguousarray(image[:, :, ::-1])


def speed_images(work, quick):
    """(name, path, height, width) of every image of the speed runs."""
    import cv2
    images = []
    def add(name, array):
        path = os.path.join(work, f"img_{name}.npy")
        np.save(path, array)
        images.append({"name": name, "path": path, "height": array.shape[0], "width": array.shape[1]})
    if quick:
        add("coffee-crop-200x300", load_rgb(os.path.join(PHOTO_DIR, "coffee.png"))[100:300, 150:450])
        add("chelsea", load_rgb(os.path.join(PHOTO_DIR, "chelsea.png")))
        return images
    for photo in PHOTOS:
        add(os.path.splitext(photo)[0], load_rgb(os.path.join(PHOTO_DIR, photo)))
    source = load_rgb(os.path.join(PHOTO_DIR, UPSCALE_SOURCE))
    for w, h in ((1920, 1080), (3840, 2160)):
        add(f"rocket-{w}x{h}", np.ascontiguousarray(cv2.resize(source, (w, h), interpolation=cv2.INTER_CUBIC)))
    return sorted(images, key=lambda i: i["height"] * i["width"])


def few_region_map(path, height, width, regions, seed):
    """A Voronoi map of a handful of cells: large regions, long boundaries."""
    rng = np.random.default_rng(seed)
    sy, sx = rng.uniform(0, height, regions), rng.uniform(0, width, regions)
    yy, xx = np.mgrid[0:height, 0:width]
    best = np.full((height, width), np.inf)
    labels = np.zeros((height, width), dtype=np.int32)
    for r in range(regions):
        d = (yy - sy[r]) ** 2 + (xx - sx[r]) ** 2
        closer = d < best
        best[closer], labels[closer] = d[closer], r
    np.save(path, labels)


def timing_args(image, reps):
    large = image["height"] * image["width"] > LARGE_IMAGE
    return ["--reps", str(reps), "--warmup", "1", "--warmup-crop", str(WARMUP_CROP if large else 0)]


def run_jobs(jobs, workers, log):
    """Runs the jobs `workers` at a time, each pinned to its own CPU."""
    cpus = sorted(os.sched_getaffinity(0))
    taskset = shutil.which("taskset")
    free = list(cpus[-workers:]) if len(cpus) >= workers else list(cpus)
    pool_lock = __import__("threading").Lock()

    def run(job):
        with pool_lock:
            cpu = free.pop()
        argv = ([taskset, "-c", str(cpu)] if taskset else []) + job.argv
        start = time.time()
        try:
            proc = subprocess.run(argv, capture_output=True, text=True, timeout=job.timeout,
                                  env=dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1"))
            if os.path.exists(job.out):
                with open(job.out) as f:
                    job.result = json.load(f)
            else:
                job.result = {"error": (proc.stderr.strip().splitlines() or ["no output"])[-1],
                              "seconds": []}
        except subprocess.TimeoutExpired:
            job.result = {"error": f"timeout after {job.timeout} s", "seconds": []}
        finally:
            with pool_lock:
                free.append(cpu)
        job.result["wall"] = time.time() - start
        state = job.result.get("error") or "ok"
        log(f"  {job.key}: {state} ({job.result['wall']:.1f} s)")
        return job

    jobs = sorted(jobs, key=lambda j: -j.cost)
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(free)) as pool:
        list(pool.map(run, jobs))
    return jobs


def segment_job(driver, mex, method, image, k, out_dir, reps, timeout, labels=None, extra=()):
    tag = f"{method}|{image['name']}|{k}"
    out = os.path.join(out_dir, tag.replace("|", "__") + ".json")
    megapixels = image["height"] * image["width"] / 1e6
    if method in OURS:
        argv = [driver, "plugin", mex, method, image["path"], str(k), out]
        if method == "pimbrel":
            argv += ["--compactness", str(PIMBREL_COMPACTNESS)]
    else:
        argv = [sys.executable, os.path.join(HERE, "peers.py"), "segment", method, image["path"], str(k), out]
    argv += list(extra) + (["--labels", labels] if labels else [])
    return Job(tag, argv + timing_args(image, reps) if reps else argv, out,
               COST.get(method, 0.5) * megapixels, timeout)


def calibrate_felzenszwalb(dataset, k, log):
    """The scale at which felzenszwalb gives about k segments on the first
    images of the data set (bisection in log scale)."""
    import peers
    lo, hi = np.log(0.01), np.log(2000.0)
    for _ in range(9):
        mid = (lo + hi) / 2
        counts = [np.unique(peers.skimage_felzenszwalb(img, k, {"scale": np.exp(mid)})).size
                  for img, _ in dataset[:3]]
        if np.mean(counts) > k:
            lo = mid
        else:
            hi = mid
    scale = float(np.exp((lo + hi) / 2))
    log(f"  felzenszwalb scale for K={k}: {scale:.3g}")
    return scale


def environment(workers, quick, reps):
    import cv2
    import scipy
    import skimage
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    try:
        revision = subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
                                  capture_output=True, text=True).stdout.strip()
    except OSError:
        revision = ""
    return {"date": time.strftime("%Y-%m-%d %H:%M:%S %Z"), "cpu": cpu, "cores": os.cpu_count(),
            "python": platform.python_version(), "numpy": np.__version__, "scipy": scipy.__version__,
            "skimage": skimage.__version__, "opencv": cv2.__version__,
            "ximgproc": hasattr(cv2, "ximgproc"), "workers": workers, "quick": quick,
            "reps": reps, "revision": revision}


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--plugins", default="korval,pimbrel,fennick",
                        help="the plug-ins that built; others are left out even if an old file exists")
    parser.add_argument("--jobs", type=int, default=max(1, min(6, (os.cpu_count() or 2) // 2)))
    args = parser.parse_args(argv)
    start = time.time()
    log = lambda text: print(text, flush=True)  # noqa: E731
    build = os.path.abspath(args.build)
    driver = os.path.join(build, "bin", "spx_compare")
    mex = os.path.join(build, "mex")
    work = os.path.join(build, "bench-compare-quick" if args.quick else "bench-compare")
    shutil.rmtree(work, ignore_errors=True)
    for sub in ("speed", "labels", "quality"):
        os.makedirs(os.path.join(work, sub))
    quick = args.quick
    reps = 1 if quick else 5
    ks = [200, 1000] if quick else [200, 1000, 5000]
    quality_ks = [200, 500, 1000]
    timeout = 120 if quick else 1200
    available = [name for name in ("korval", "pimbrel", "fennick")
                 if name in args.plugins.split(",") and os.path.exists(os.path.join(mex, name + ".mexa64"))]
    python_package = os.path.join(build, "python")
    python_ours = PYTHON_OURS if os.path.isdir(os.path.join(python_package, "spx")) else []
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [python_package, os.environ.get("PYTHONPATH")]))
    log(f"plug-ins found: {', '.join(available) or 'none'}; Python package: "
        f"{'found' if python_ours else 'not built'}; {args.jobs} measurements at a time")

    images = speed_images(work, quick)
    largest = max(images, key=lambda i: i["height"] * i["width"])
    jobs = []
    for image in images:
        for k in ks:
            for method in [m for m in OURS if m in available] + PEERS + python_ours:
                if method in ("korval", "spx_korval") and image is largest and not quick and k != 1000:
                    continue  # korval at the largest size only at K = 1000, to bound the run time
                labels = None
                if method == "pimbrel":
                    labels = os.path.join(work, "labels", f"pimbrel__{image['name']}__{k}.npy")
                jobs.append(segment_job(driver, mex, method, image, k, os.path.join(work, "speed"),
                                        reps, timeout, labels))
            if "korval" in available and not (image is largest and not quick and k != 1000):
                out = os.path.join(work, "speed", f"korval_floor__{image['name']}__{k}.json")
                jobs.append(Job(f"korval_floor|{image['name']}|{k}",
                                [driver, "floor", "korval", image["path"], str(k), out] + timing_args(image, reps),
                                out, COST["korval_floor"] * image["height"] * image["width"] / 1e6, timeout))
        out = os.path.join(work, "speed", f"pass_floor__{image['name']}.json")
        jobs.append(Job(f"pass_floor|{image['name']}|0",
                        [driver, "floor", "pass", image["path"], "0", out] + timing_args(image, reps), out, 0.1,
                        timeout))
    log(f"speed, first phase: {len(jobs)} measurements")
    done = run_jobs(jobs, args.jobs, log)

    # Second phase: what needs pimbrel's results (its label maps and seed counts).
    results = {job.key: job.result for job in done}
    second = []
    for image in images:
        maps = []
        for k in ks:
            pim = results.get(f"pimbrel|{image['name']}|{k}")
            if pim and not pim.get("error"):
                seeds = int(pim["label_count"])
                out = os.path.join(work, "speed", f"pimbrel_floor__{image['name']}__{k}.json")
                second.append(Job(f"pimbrel_queue_floor|{image['name']}|{k}",
                                  [driver, "floor", "pimbrel-queue", image["path"], str(k), out, "--seeds",
                                   str(seeds)] + timing_args(image, reps), out, 0.3, timeout))
                maps.append((f"pimbrel-K{k}", os.path.join(work, "labels", f"pimbrel__{image['name']}__{k}.npy")))
        for regions in FEW_REGIONS:
            path = os.path.join(work, "labels", f"voronoi{regions}__{image['name']}.npy")
            few_region_map(path, image["height"], image["width"], regions, seed=regions)
            maps.append((f"voronoi-{regions}", path))
        for map_name, path in maps:
            tag = f"{image['name']}|{map_name}"
            for method in (["fennick"] if "fennick" in available else []) + ["edt_cv2", "edt_scipy"]:
                out = os.path.join(work, "speed", f"{method}__{tag.replace('|', '__')}.json")
                if method == "fennick":
                    argv = [driver, "fennick", mex, path, out]
                else:
                    argv = [sys.executable, os.path.join(HERE, "peers.py"), "edt", method[4:], path, out]
                second.append(Job(f"{method}|{tag}", argv + timing_args(image, reps), out, 0.2, timeout))
    log(f"speed, second phase: {len(second)} measurements")
    done += run_jobs(second, args.jobs, log)

    # Quality on the synthetic data set.
    count, height, width = (3, 180, 240) if quick else (12, 321, 481)
    dataset = synthetic.make_dataset(count, height, width)
    quality_jobs = []
    truth_paths = []
    for i, (img, truth) in enumerate(dataset):
        path = os.path.join(work, "quality", f"synthetic{i:02d}.npy")
        np.save(path, img)
        truth_paths.append(os.path.join(work, "quality", f"truth{i:02d}.npy"))
        np.save(truth_paths[-1], truth)
    log("quality: calibrating felzenszwalb's scale")
    scales = {k: calibrate_felzenszwalb(dataset, k, log) for k in quality_ks}
    for i in range(count):
        image = {"name": f"synthetic{i:02d}", "path": os.path.join(work, "quality", f"synthetic{i:02d}.npy"),
                 "height": height, "width": width}
        for k in quality_ks:
            for method in [m for m in OURS if m in available] + PEERS:
                labels = os.path.join(work, "quality", f"{method}__{i:02d}__{k}.npy")
                extra = ["--param", f"scale={scales[k]}"] if method == "skimage_felzenszwalb" else []
                job = segment_job(driver, mex, method, image, k, os.path.join(work, "quality"), 0, timeout,
                                  labels, extra + ["--reps", "1", "--warmup", "0"])
                job.labels, job.truth, job.method, job.k, job.index = labels, truth_paths[i], method, k, i
                quality_jobs.append(job)
    log(f"quality: {len(quality_jobs)} segmentations")
    run_jobs(quality_jobs, max(args.jobs, min(12, os.cpu_count() or 1)), log)
    quality = []
    for job in quality_jobs:
        row = {"method": job.method, "k": job.k, "image": job.index}
        if job.result and not job.result.get("error") and os.path.exists(job.labels):
            row.update(metrics.evaluate(np.load(job.labels), np.load(job.truth)))
        else:
            row["error"] = (job.result or {}).get("error", "no result")
        quality.append(row)

    speed = []
    for job in done:
        method, image_name, k = job.key.split("|")
        row = dict(job.result)
        row.update({"method": method, "image": image_name, "k": k})
        speed.append(row)
    data = {"environment": environment(args.jobs, quick, reps), "images": images, "ks": ks,
            "quality_ks": quality_ks, "felzenszwalb_scales": {str(k): v for k, v in scales.items()},
            "quality_set": {"count": count, "height": height, "width": width},
            "available": available, "speed": speed, "quality": quality,
            "pimbrel_compactness": PIMBREL_COMPACTNESS, "warmup_crop": WARMUP_CROP,
            "large_image": LARGE_IMAGE}
    data["environment"]["total_seconds"] = time.time() - start
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump(data, f, indent=1)
    # A sample of the synthetic set with the plug-ins' boundaries, for the report.
    report.write_report(data, args.out, sample=(dataset[0], work))
    log(f"done in {time.time() - start:.0f} s; report: {os.path.join(args.out, 'REPORT.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
