"""REPORT.md and its plots from the results of run.py."""
import os
from collections import defaultdict

import numpy as np

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SEGMENTERS = ["pimbrel", "korval", "opencv_slic", "opencv_slico", "opencv_seeds", "opencv_lsc",
              "skimage_slic", "skimage_felzenszwalb", "skimage_watershed", "spx_pimbrel", "spx_korval"]
GROWTH_SLACK = 0.05
_PALETTE = plt.get_cmap("tab20").colors
COLORS = {m: _PALETTE[(2 * n) % 20 + (n >= 10)]
          for n, m in enumerate(SEGMENTERS + ["korval_floor", "pimbrel_queue_floor"])}  # exponent above N log N's that still counts as "no faster"


def median(row):
    return float(np.median(row["seconds"])) if row.get("seconds") else float("nan")


def ok(row):
    return row is not None and not row.get("error") and row.get("seconds")


def fmt(value, digits=3):
    if value is None or not np.isfinite(value):
        return "n/a"
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.{digits}g}"


class Speed:
    def __init__(self, data):
        self.rows = {(r["method"], r["image"], str(r["k"])): r for r in data["speed"]}
        self.images = data["images"]
        self.pixels = {i["name"]: i["height"] * i["width"] for i in data["images"]}
        self.ks = [str(k) for k in data["ks"]]

    def get(self, method, image, k):
        row = self.rows.get((method, image, str(k)))
        return row if ok(row) else None

    def seconds(self, method, image, k):
        row = self.get(method, image, k)
        return median(row) if row else float("nan")


def segments_of(row):
    if "segments" in row:
        return row["segments"]
    if "label_max" in row:
        return int(row["label_max"]) + 1
    return None


def growth_exponent(pixels, seconds):
    """Least-squares slope of log time against log pixel count."""
    pairs = [(p, s) for p, s in zip(pixels, seconds) if np.isfinite(s) and s > 0]
    if len(pairs) < 3:
        return float("nan"), float("nan")
    n = np.log([p for p, _ in pairs])
    t = np.log([s for _, s in pairs])
    slope = np.polyfit(n, t, 1)[0]
    reference = np.polyfit(n, np.log(np.exp(n) * n), 1)[0]
    return float(slope), float(reference)


def ratios(speed, numerator, denominator):
    """numerator(image, k) / denominator(image, k) over every image and K
    where both exist."""
    out = []
    for image in speed.images:
        for k in speed.ks:
            a, b = numerator(image["name"], k), denominator(image["name"], k)
            if np.isfinite(a) and np.isfinite(b) and b > 0:
                out.append((a / b, image["name"], k))
    return out


def summary(values):
    if not values:
        return "n/a", float("nan"), float("nan")
    v = [x for x, _, _ in values]
    worst_max = max(values)
    worst_min = min(values)
    return f"median {fmt(np.median(v))} (range {fmt(min(v))} to {fmt(max(v))})", worst_min, worst_max


def fennick_rows(data):
    out = defaultdict(dict)
    for r in data["speed"]:
        if r["method"] in ("fennick", "edt_cv2", "edt_scipy"):
            image, map_name = r["image"], r["k"]
            out[(image, map_name)][r["method"]] = r
    return out


def goals(data, speed):
    lines = []
    verdict = lambda good: "met" if good else "**missed**"  # noqa: E731

    def pimbrel_floor(image, k):
        q = speed.seconds("pimbrel_queue_floor", image, k)
        p = speed.seconds("pass_floor", image, 0)
        return q + p
    r = ratios(speed, lambda i, k: speed.seconds("pimbrel", i, k), pimbrel_floor)
    text, _, worst = summary(r)
    if r:
        lines.append(("pimbrel / its floor (seedCount + 4N queue pushes and pops, one pixel pass)", "<= 1.5",
                      text, verdict(worst[0] <= 1.5) + f" (worst {fmt(worst[0])} at {worst[1]}, K={worst[2]})"))
    r = ratios(speed, lambda i, k: speed.seconds("opencv_slic", i, k), lambda i, k: speed.seconds("pimbrel", i, k))
    text, worst, _ = summary(r)
    if r:
        lines.append(("OpenCV SLIC time / pimbrel time", ">= 3", text,
                      verdict(worst[0] >= 3) + f" (worst {fmt(worst[0])} at {worst[1]}, K={worst[2]})"))
    r = ratios(speed, lambda i, k: speed.seconds("pimbrel", i, k), lambda i, k: speed.seconds("opencv_seeds", i, k))
    text, _, _ = summary(r)
    if r:
        lines.append(("pimbrel time / OpenCV SEEDS time", "as close to 1 as possible", text, "reported"))
    r = ratios(speed, lambda i, k: speed.seconds("korval", i, k), lambda i, k: speed.seconds("korval_floor", i, k))
    text, _, worst = summary(r)
    if r:
        lines.append(("korval / its floor (features, initial gains, 4N-edge heap built and popped empty, one "
                      "re-evaluation per merge)", "<= 2", text,
                      verdict(worst[0] <= 2) + f" (worst {fmt(worst[0])} at {worst[1]}, K={worst[2]})"))
    r = ratios(speed, lambda i, k: speed.seconds("skimage_felzenszwalb", i, k),
               lambda i, k: speed.seconds("korval", i, k))
    text, worst, _ = summary(r)
    if r:
        lines.append(("skimage felzenszwalb time / korval time", "> 1", text,
                      verdict(worst[0] > 1) + f" (worst {fmt(worst[0])} at {worst[1]}, K={worst[2]})"))
    for method in ("korval", "pimbrel"):
        r = ratios(speed, lambda i, k, m=method: speed.seconds(f"spx_{m}", i, k),
                   lambda i, k, m=method: speed.seconds(m, i, k))
        text, _, _ = summary(r)
        if r:
            lines.append((f"spx.{method} (Python) time / {method} plug-in time", "about 1", text, "reported"))
    fr = fennick_rows(data)
    for label, select in (("superpixel maps (pimbrel's, K = 200 to 5000)", lambda m: m.startswith("pimbrel")),
                          ("maps with only a few regions (Voronoi, 2 and 4 cells)", lambda m: m.startswith("voronoi"))):
        values = []
        for (image, map_name), row in fr.items():
            if not select(map_name) or not ok(row.get("fennick")):
                continue
            refs = [median(row[m]) for m in ("edt_cv2", "edt_scipy") if ok(row.get(m))]
            if refs:
                values.append((median(row["fennick"]) / min(refs), image, map_name))
        if values:
            text, _, worst = summary(values)
            lines.append((f"fennick / fastest exact EDT of the boundary mask, {label}", "<= 2", text,
                          verdict(worst[0] <= 2) + f" (worst {fmt(worst[0])} at {worst[1]}, {worst[2]})"))
    large = [r for r in data["speed"] if r["method"] == "korval" and ok(r)
             and speed.pixels.get(r["image"], 0) >= 2e6]
    if large:
        per_pixel = [((r["peak_rss_after_kb"] - r["peak_rss_before_kb"]) * 1024 / speed.pixels[r["image"]],
                      r.get("peak_own_bytes", float("nan")) / speed.pixels[r["image"]], r["image"], r["k"])
                     for r in large]
        worst = max(per_pixel, key=lambda v: max(v[0], v[1]))
        lines.append(("korval peak memory per pixel at 1920 x 1080 and larger (VmHWM growth; bytes its own "
                      "allocations held at most)", "<= 150",
                      "; ".join(f"{v[2]} K={v[3]}: {v[0]:.0f} and {v[1]:.0f} B/px" for v in per_pixel),
                      verdict(max(worst[0], worst[1]) <= 150)))
    floors = {"pimbrel": lambda n, k: speed.seconds("pimbrel_queue_floor", n, k) + speed.seconds("pass_floor", n, 0),
              "korval": lambda n, k: speed.seconds("korval_floor", n, k)}
    for method in ("pimbrel", "korval"):
        for k in speed.ks:
            names = [i["name"] for i in speed.images if speed.get(method, i["name"], k)]
            pixels = [speed.pixels[n] for n in names]
            slope, ref = growth_exponent(pixels, [speed.seconds(method, n, k) for n in names])
            floor_slope, _ = growth_exponent(pixels, [floors[method](n, k) for n in names])
            if np.isfinite(slope):
                lines.append((f"{method} growth exponent, K={k} ({len(names)} sizes)",
                              f"<= N log N's {fmt(ref)} (+{GROWTH_SLACK})",
                              f"{fmt(slope)} (its floor's: {fmt(floor_slope)})",
                              verdict(slope <= ref + GROWTH_SLACK)))
    for map_name in sorted({m for _, m in fr}):
        names = [i for (i, m), row in fr.items() if m == map_name and ok(row.get("fennick"))]
        names.sort(key=lambda n: speed.pixels[n])
        pixels = [speed.pixels[n] for n in names]
        slope, ref = growth_exponent(pixels, [median(fr[(n, map_name)]["fennick"]) for n in names])
        edt = [min([median(fr[(n, map_name)][m]) for m in ("edt_cv2", "edt_scipy") if ok(fr[(n, map_name)].get(m))]
                   or [float("nan")]) for n in names]
        edt_slope, _ = growth_exponent(pixels, edt)
        if np.isfinite(slope) and map_name in ("pimbrel-K1000", "voronoi-4"):
            lines.append((f"fennick growth exponent, {map_name} maps ({len(names)} sizes)",
                          f"<= N log N's {fmt(ref)} (+{GROWTH_SLACK})",
                          f"{fmt(slope)} (fastest exact EDT's: {fmt(edt_slope)})",
                          verdict(slope <= ref + GROWTH_SLACK)))
    return lines


def speed_tables(speed):
    out = []
    for k in speed.ks:
        out.append(f"\n#### K = {k}: milliseconds per megapixel (median of the repetitions)\n")
        header = "| method | " + " | ".join(
            f"{i['name']} ({i['height'] * i['width'] / 1e6:.2f} Mpx)" for i in speed.images) + " | exponent |"
        out.append(header)
        out.append("|" + "---|" * (len(speed.images) + 2))
        for method in SEGMENTERS + ["korval_floor", "pimbrel_queue_floor"]:
            cells = []
            for i in speed.images:
                s = speed.seconds(method, i["name"], k)
                cells.append(fmt(1e3 * s / (speed.pixels[i["name"]] / 1e6)))
            if all(c == "n/a" for c in cells):
                continue
            names = [i["name"] for i in speed.images if speed.get(method, i["name"], k)]
            slope, _ = growth_exponent([speed.pixels[n] for n in names],
                                       [speed.seconds(method, n, k) for n in names])
            out.append(f"| {method} | " + " | ".join(cells) + f" | {fmt(slope)} |")
    cells = [fmt(1e3 * speed.seconds("pass_floor", i["name"], 0) / (speed.pixels[i["name"]] / 1e6))
             for i in speed.images]
    out.append("| pass_floor (any K) | " + " | ".join(cells) + " | |")
    return out


def detail_table(data, speed):
    out = ["| method | image | K | median s | min s | max s | ms/Mpx | segments | peak RSS MB | RSS growth MB | "
           "own peak B/px |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    order = {m: n for n, m in enumerate(SEGMENTERS + ["korval_floor", "pimbrel_queue_floor", "pass_floor"])}
    rows = [r for r in data["speed"] if r["method"] in order]
    rows.sort(key=lambda r: (speed.pixels.get(r["image"], 0), int(r["k"]), order[r["method"]]))
    for r in rows:
        px = speed.pixels[r["image"]] / 1e6
        if not ok(r):
            out.append(f"| {r['method']} | {r['image']} | {r['k']} | {r.get('error', 'failed')} | | | | | | | |")
            continue
        s = r["seconds"]
        seg = segments_of(r)
        out.append(f"| {r['method']} | {r['image']} | {r['k']} | {fmt(median(r))} | {fmt(min(s))} | "
                   f"{fmt(max(s))} | {fmt(1e3 * median(r) / px)} | {seg if seg is not None else ''} | "
                   f"{r['peak_rss_after_kb'] / 1024:.0f} | "
                   f"{(r['peak_rss_after_kb'] - r['peak_rss_before_kb']) / 1024:.0f} | "
                   f"{own_per_pixel(r, speed)} |")
    return out


def own_per_pixel(r, speed):
    """The plug-in's own allocations at their peak, per pixel (plug-in rows only)."""
    own = r.get("peak_own_bytes")
    return f"{own / speed.pixels[r['image']]:.0f}" if own is not None else ""


def fennick_table(data, speed):
    out = ["| image | map | regions | fennick ms | cv2 EDT ms | scipy EDT ms | fennick / fastest EDT | "
           "fennick peak RSS growth MB |", "|---|---|---|---|---|---|---|---|"]
    fr = fennick_rows(data)
    for (image, map_name) in sorted(fr, key=lambda key: (speed.pixels.get(key[0], 0), key[1])):
        row = fr[(image, map_name)]
        f = row.get("fennick")
        times = {m: median(row[m]) if ok(row.get(m)) else float("nan") for m in ("fennick", "edt_cv2", "edt_scipy")}
        refs = [t for m, t in times.items() if m != "fennick" and np.isfinite(t)]
        ratio = times["fennick"] / min(refs) if refs and np.isfinite(times["fennick"]) else float("nan")
        regions = int(f["regions"]) if ok(f) else ""
        growth = f"{(f['peak_rss_after_kb'] - f['peak_rss_before_kb']) / 1024:.0f}" if ok(f) else (
            (f or {}).get("error", "not run"))
        out.append(f"| {image} | {map_name} | {regions} | {fmt(1e3 * times['fennick'])} | "
                   f"{fmt(1e3 * times['edt_cv2'])} | {fmt(1e3 * times['edt_scipy'])} | {fmt(ratio)} | {growth} |")
    return out


def quality_summary(data):
    table = defaultdict(lambda: defaultdict(list))
    errors = defaultdict(int)
    for r in data["quality"]:
        if "error" in r:
            errors[(r["method"], r["k"])] += 1
            continue
        for key in ("boundary_recall", "undersegmentation_error", "achievable_accuracy", "compactness", "segments"):
            table[(r["method"], r["k"])][key].append(r[key])
    return table, errors


def quality_table(data):
    table, errors = quality_summary(data)
    out = ["| method | K | segments | boundary recall | undersegmentation error | achievable accuracy | compactness |",
           "|---|---|---|---|---|---|---|"]
    for k in data["quality_ks"]:
        for method in SEGMENTERS:
            cell = table.get((method, k))
            if not cell:
                if errors.get((method, k)):
                    out.append(f"| {method} | {k} | failed on {errors[(method, k)]} images | | | | |")
                continue
            m = lambda key: f"{np.mean(cell[key]):.3f} ± {np.std(cell[key]):.3f}"  # noqa: E731
            out.append(f"| {method} | {k} | {np.mean(cell['segments']):.0f} | {m('boundary_recall')} | "
                       f"{m('undersegmentation_error')} | {m('achievable_accuracy')} | {m('compactness')} |")
    return out


def plot_speed(speed, path):
    fig, axes = plt.subplots(1, len(speed.ks), figsize=(5 * len(speed.ks), 4.2), sharey=True, squeeze=False)
    for ax, k in zip(axes[0], speed.ks):
        for method in SEGMENTERS + ["korval_floor", "pimbrel_queue_floor"]:
            names = [i["name"] for i in speed.images if speed.get(method, i["name"], k)]
            if not names:
                continue
            mpx = [speed.pixels[n] / 1e6 for n in names]
            per = [1e3 * speed.seconds(method, n, k) / m for n, m in zip(names, mpx)]
            style = "--" if "floor" in method else ("-o" if method in ("pimbrel", "korval") else "-.")
            ax.plot(mpx, per, style, label=method, lw=2 if method in ("pimbrel", "korval") else 1, ms=4,
                    color=COLORS[method])
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel("image size (megapixels)")
        ax.set_title(f"K = {k}")
        ax.grid(True, which="both", alpha=0.3)
    axes[0][0].set_ylabel("milliseconds per megapixel")
    handles, names = axes[0][0].get_legend_handles_labels()
    fig.legend(handles, names, fontsize=8, loc="center right")
    fig.tight_layout(rect=(0, 0, 0.86, 1))
    fig.savefig(path, dpi=110)
    plt.close(fig)


def plot_quality(data, path):
    table, _ = quality_summary(data)
    keys = [("boundary_recall", "boundary recall (2 px)"),
            ("undersegmentation_error", "undersegmentation error (corrected)"),
            ("achievable_accuracy", "achievable segmentation accuracy"), ("compactness", "compactness")]
    fig, axes = plt.subplots(1, 4, figsize=(18, 4.2))
    for ax, (key, title) in zip(axes, keys):
        for method in SEGMENTERS:
            ks = [k for k in data["quality_ks"] if table.get((method, k))]
            if not ks:
                continue
            x = [np.mean(table[(method, k)]["segments"]) for k in ks]
            y = [np.mean(table[(method, k)][key]) for k in ks]
            ax.plot(x, y, "-o" if method in ("pimbrel", "korval") else "-.", label=method,
                    lw=2 if method in ("pimbrel", "korval") else 1, ms=4, color=COLORS[method])
        ax.set_xlabel("superpixels produced (requested K = 200, 500, 1000)")
        ax.set_title(title)
        ax.grid(True, alpha=0.3)
    handles, names = axes[0].get_legend_handles_labels()
    fig.legend(handles, names, fontsize=8, loc="center right")
    fig.tight_layout(rect=(0, 0, 0.89, 1))
    fig.savefig(path, dpi=110)
    plt.close(fig)


def plot_sample(sample, path):
    (image, truth), work = sample
    from peers import boundary_mask
    panels = [("synthetic image", image, None), ("ground truth", image, truth)]
    for method in ("pimbrel", "korval"):
        labels_path = os.path.join(work, "quality", f"{method}__00__200.npy")
        if os.path.exists(labels_path):
            panels.append((f"{method}, K = 200", image, np.load(labels_path)))
    fig, axes = plt.subplots(1, len(panels), figsize=(4 * len(panels), 3.3))
    for ax, (title, img, labels) in zip(axes, panels):
        shown = img.copy()
        if labels is not None:
            shown[boundary_mask(labels)] = (255, 0, 0)
        ax.imshow(shown)
        ax.set_title(title)
        ax.axis("off")
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def write_report(data, out_dir, sample=None):
    speed = Speed(data)
    env = data["environment"]
    plot_speed(speed, os.path.join(out_dir, "time_per_megapixel.png"))
    plot_quality(data, os.path.join(out_dir, "quality_vs_k.png"))
    if sample is not None:
        plot_sample(sample, os.path.join(out_dir, "synthetic_sample.png"))
    large = [i["name"] for i in data["images"] if i["height"] * i["width"] > data["large_image"]]
    q = data["quality_set"]
    lines = [
        "# Benchmark report: korval, pimbrel, fennick and their peers",
        "",
        f"Written by `bench/run_benchmarks.sh`{' --quick' if env['quick'] else ''} on {env['date']} "
        f"(revision {env['revision'] or 'unknown'}, {'quick smoke run' if env['quick'] else 'full run'}, "
        f"{env['total_seconds'] / 60:.1f} min).",
        "",
        f"Machine: {env['cpu']}, {env['cores']} logical CPUs. Python {env['python']}, NumPy {env['numpy']}, "
        f"SciPy {env['scipy']}, scikit-image {env['skimage']}, OpenCV {env['opencv']} "
        f"(ximgproc {'present' if env['ximgproc'] else 'MISSING: its methods were not measured'}).",
        "",
        "Plug-ins measured: " + (", ".join(data["available"]) or "none") + "." + (
            " Not built, so left out: " + ", ".join(m for m in ("korval", "pimbrel", "fennick")
                                                   if m not in data["available"]) + "."
            if len(data["available"]) < 3 else ""),
        "",
        "## How it was measured",
        "",
        f"- Every measurement runs in its own process: the plug-in files through the replacement host "
        f"(`spx_compare`, `mexhost::Plugin::Call`, input arrays made before timing), the peers in "
        f"`peers.py`. Everything is single-threaded (`cv2.setNumThreads(1)`, `OMP_NUM_THREADS=1`); "
        f"{env['workers']} measurements ran at a time, each pinned to its own CPU.",
        f"- One warm-up call, then {env['reps']} timed repetitions; tables give the median (the detail "
        f"table also min and max). Images above {data['large_image'] / 1e6:.0f} Mpx "
        f"({', '.join(large) or 'none'}) are warmed up on their top-left {data['warmup_crop']} x "
        f"{data['warmup_crop']} crop (K at most 200), to bound the run time.",
        "- Peak memory: the measuring process's peak resident set (VmHWM) after all repetitions, and its growth "
        "from just before the first call (inputs already loaded; the Python processes start at about "
        "200 MB for the interpreter and libraries); for the plug-ins also the most bytes their own "
        "allocations (operator new, counted by the test suite's allocation hook) held at once.",
        "- Images: the sample photos (`samples/`) and `rocket.jpg` upscaled (bicubic) to 1920 x 1080 and "
        "3840 x 2160." + (" korval runs at 3840 x 2160 only for K = 1000 (one call takes tens of seconds)."
                          if not env["quick"] else ""),
        f"- pimbrel: compactness {data['pimbrel_compactness']}. korval: its defaults (lambda 0.5, sigma 5, "
        "8-connected), on the same RGB values as doubles 0 to 255.",
        "- Peers: OpenCV ximgproc SLIC and SLICO (Lab input, region size sqrt(N/K), ruler 10, 10 iterations, "
        "connectivity enforced with minimum 25 px), SEEDS (HSV input as in OpenCV's sample, 4 levels, prior 2, "
        "5 bins, 4 iterations), LSC (Lab, ratio 0.075, 10 iterations, connectivity enforced); scikit-image "
        "slic (n_segments K, compactness 10), felzenszwalb (sigma 0.8, min_size N/(4K), scale 50 for speed, "
        "calibrated per K for quality; felzenszwalb takes no count, so its segment counts differ from K) and "
        "watershed on the Sobel gradient of the grey image (K markers, compactness 0.001). Colour "
        "conversions and gradients are inside the timed call.",
        "- spx_korval and spx_pimbrel: the Python package's `spx.korval` and `spx.pimbrel` on the same "
        "uint8 image as a numpy array (same parameters as the plug-ins), timed like the Python peers.",
        "- Floors, in `spx_compare`: korval's (a contiguous feature vector per pixel, the 8-connected edges "
        "with L1 distances, Gaussian similarities, loop weights and initial gains, a binary max-heap of all "
        "4N 24-byte edge records built bottom-up and popped empty, one gain re-evaluation per merge); "
        "pimbrel's queue (seedCount + 4N pushes and pops of 16-byte entries on a binary min-heap held at about "
        "N / 4 entries, near the peak of pimbrel's own queue, random keys) plus one pass over the pixels (column-major bytes to row-major "
        "double planes, one int32 label written back column-major).",
        "- fennick: timed on pimbrel's label maps of each image and K, and on Voronoi maps of 2 and 4 cells "
        "(few, large regions); the references are OpenCV `distanceTransform` (DIST_L2, DIST_MASK_PRECISE) and "
        "SciPy `distance_transform_edt` of the same map's boundary mask (pixels with a 4-neighbour of another "
        "label), the mask made outside the timing.",
        f"- Quality: {q['count']} seeded synthetic images of {q['width']} x {q['height']} (warped Voronoi "
        "regions filled with flat colour, gradients, stripes or smoothed noise; Gaussian noise and a slight "
        "blur; the regions are the ground truth). Boundary recall with 2 px tolerance; undersegmentation "
        "error in the corrected form (each superpixel pays, per overlapped segment, the smaller of overlap "
        "and remainder); achievable segmentation accuracy; compactness as the area-weighted 4 pi A / P^2 "
        "with P counted in pixel sides. Means ± standard deviations over the set.",
        "",
        "## Goals",
        "",
        "| goal | target | measured | verdict |",
        "|---|---|---|---|",
    ]
    for name, target, measured, verdict in goals(data, speed):
        lines.append(f"| {name} | {target} | {measured} | {verdict} |")
    lines += ["", f"Growth exponents are least-squares slopes of log time against log pixel count; the "
              f"N log N reference is the slope that N log N itself has over the same sizes, and a slope up to "
              f"{GROWTH_SLACK} above it counts as no faster.", "",
              "## Speed", "", "![time per megapixel](time_per_megapixel.png)", ""]
    lines += speed_tables(speed)
    lines += ["", "## fennick against exact distance transforms", ""]
    lines += fennick_table(data, speed)
    lines += ["", "## Quality on the synthetic set", "", "![quality against K](quality_vs_k.png)", ""]
    if sample is not None:
        lines += ["![a synthetic image, its truth and the plug-ins' boundaries](synthetic_sample.png)", ""]
    lines += quality_table(data)
    scales = ", ".join(f"K={k}: {v:.3g}" for k, v in data["felzenszwalb_scales"].items())
    lines += ["", f"felzenszwalb's calibrated scales: {scales}.", "",
              "## All speed measurements", ""]
    lines += detail_table(data, speed)
    lines.append("")
    with open(os.path.join(out_dir, "REPORT.md"), "w") as f:
        f.write("\n".join(lines))
