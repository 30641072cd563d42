"""Threads over a list of images: 1 thread against `--threads` threads,
each call of spx.korval / spx.pimbrel running with the GIL released.

    threads.py <out.json> [--quick] [--threads N]
"""
import json
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import images
import spx

N_SEGMENTS = 200


def timed_run(call, work, threads):
    """Wall seconds, and the CPU seconds the process got over them: their
    ratio is the number of cores the run actually had, which other work on
    the machine can hold below the thread count."""
    cpu, start = os.times(), time.perf_counter()
    with ThreadPoolExecutor(max_workers=threads) as pool:
        list(pool.map(call, work))
    wall, after = time.perf_counter() - start, os.times()
    return wall, (after.user - cpu.user + after.system - cpu.system) / wall


def main(argv):
    quick = "--quick" in argv
    threads = int(argv[argv.index("--threads") + 1]) if "--threads" in argv else (2 if quick else 8)
    work = images.crops(8, 80, 120) if quick else images.crops(64, 321, 481)
    calls = {"korval": lambda image: spx.korval(image, N_SEGMENTS),
             "pimbrel": lambda image: spx.pimbrel(image, N_SEGMENTS)}
    results = {"images": len(work), "shape": list(work[0].shape), "threads": threads,
               "cpus": len(os.sched_getaffinity(0)), "load_before": os.getloadavg()[0]}
    for name, call in calls.items():
        call(work[0])  # warm-up
        one, _ = timed_run(call, work, 1)
        many, cores = timed_run(call, work, threads)
        results[name] = {"one_thread_seconds": one, "threads_seconds": many, "speedup": one / many,
                         "cores_obtained": cores}
    results["load_after"] = os.getloadavg()[0]
    with open(argv[0], "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
