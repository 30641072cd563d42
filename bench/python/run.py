"""The Python package's measurements: the call's overhead over the bare
algorithm, threads against one thread, a LocalCluster against a serial loop.
Each runs in its own process (the overhead pinned to the CPU idlest at its
start); the figures go
to python.json and PYTHON.md in the output directory.  Called by
bench/run_benchmarks.sh.

    run.py --build <build-dir> --out <dir> [--quick]
"""
import argparse
import json
import os
import platform
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OVERHEAD_LIMIT = 0.05
THREAD_GOAL, THREAD_GOAL_CPUS = 5.0, 8


def run(script, out, arguments, environment, cpu=None):
    prefix = ["taskset", "-c", str(cpu)] if cpu is not None and shutil.which("taskset") else []
    subprocess.run(prefix + [sys.executable, os.path.join(HERE, script), out] + arguments,
                   env=environment, check=True)
    with open(out) as f:
        return json.load(f)


def idlest_cpu(cpus, seconds=1.0):
    """The CPU of `cpus` that was idle longest over the next `seconds`
    (/proc/stat), for the one-CPU measurement: on a busy machine, a fixed
    choice may share its CPU with someone else's work."""
    def idle_times():
        times = {}
        with open("/proc/stat") as f:
            for line in f:
                name, *fields = line.split()
                if name.startswith("cpu") and name != "cpu":
                    times[int(name[3:])] = int(fields[3]) + int(fields[4])  # idle + iowait
        return times
    try:
        before = idle_times()
        time.sleep(seconds)
        after = idle_times()
    except (OSError, ValueError, IndexError):
        return cpus[-1]
    return max(cpus, key=lambda cpu: after.get(cpu, 0) - before.get(cpu, 0))


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            return next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        return platform.processor() or "unknown"


def report(data):
    env = data["environment"]
    lines = ["# Python package: overhead, threads, LocalCluster", "",
             f"Written by `bench/run_benchmarks.sh`{' --quick' if env['quick'] else ''} on {env['date']}. "
             f"Machine: {env['cpu']}, {env['cpus']} CPUs available; load average {env['load']:.1f} at the "
             f"start (other work on the machine slows the threaded and clustered runs).", "",
             "## The Python call against the bare algorithm", "",
             "One process pinned to one CPU (the idlest at the start); each repetition times the Python function on a C-ordered "
             "uint8 image (int32 labels for fennick) and then the same core called from C++ on its input "
             "already in its working layout (the feature grid, the double planes, the label grid), so "
             "the Python side also pays for reading the array into that layout, the argument checks and "
             "the result array. K = 200, compactness 10. The overhead is the ratio of the least "
             "times of the repetitions, the figure that other work on the machine disturbs least; the "
             "ratio of the medians is beside it.", "",
             "| image | function | repetitions | Python ms (least, median) | bare core ms (least, median) | "
             "overhead | overhead of the medians | at most 5 % |",
             "|---|---|---|---|---|---|---|---|"]
    for size, row in data["overhead"].items():
        for function in ("korval", "pimbrel", "fennick"):
            r = row[function]
            good = r["overhead"] <= OVERHEAD_LIMIT
            lines.append(f"| {size} | {function} | {len(r['python_seconds'])} | "
                         f"{1e3 * min(r['python_seconds']):.2f}, {1e3 * r['python_median']:.2f} | "
                         f"{1e3 * min(r['bare_seconds']):.2f}, {1e3 * r['bare_median']:.2f} | "
                         f"{100 * r['overhead']:+.1f} % | {100 * r['overhead_median']:+.1f} % | "
                         f"{'met' if good else '**missed**'} |")
    t = data["threads"]
    applicable = t["cpus"] >= THREAD_GOAL_CPUS and t["threads"] >= 8
    lines += ["", "## Threads", "",
              f"{t['images']} images of {t['shape'][1]} x {t['shape'][0]}, K = 200, through a "
              f"ThreadPoolExecutor: one thread, then {t['threads']} (load average {t['load_before']:.1f} before, "
              f"{t['load_after']:.1f} after).", "",
              f"| function | 1 thread s | {t['threads']} threads s | speed-up | cores the threaded run got "
              f"(CPU s / wall s) | at least {THREAD_GOAL:g}x |",
              "|---|---|---|---|---|---|"]
    for function in ("korval", "pimbrel"):
        r = t[function]
        verdict = ("met" if r["speedup"] >= THREAD_GOAL else "**missed**") if applicable else \
            f"n/a (needs {THREAD_GOAL_CPUS} threads on {THREAD_GOAL_CPUS}+ CPUs)"
        lines.append(f"| {function} | {r['one_thread_seconds']:.2f} | {r['threads_seconds']:.2f} | "
                     f"{r['speedup']:.2f}x | {r['cores_obtained']:.2f} | {verdict} |")
    c = data["cluster"]
    lines += ["", "## A LocalCluster against a serial loop", "",
              f"{c['files']} PNG files of {c['shape'][1]} x {c['shape'][0]}, K = 200, each read, segmented and "
              f"written as .npy: a serial loop of `spx.dask.process_file`, then `spx.dask.map_files` on a "
              f"LocalCluster of {c['workers']} worker processes of one thread each (started in "
              f"{c['cluster_start_seconds']:.1f} s, not counted; load average {c['load_before']:.1f} before, "
              f"{c['load_after']:.1f} after).", "",
              "| function | serial s | cluster s | speed-up |", "|---|---|---|---|"]
    for function in ("korval", "pimbrel"):
        r = c[function]
        lines.append(f"| {function} | {r['serial_seconds']:.2f} | {r['cluster_seconds']:.2f} | {r['speedup']:.2f}x |")
    lines.append("")
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args(argv)
    build = os.path.abspath(args.build)
    environment = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1",
                       PYTHONPATH=os.pathsep.join([os.path.join(build, "python"),
                                                   os.path.join(build, "bench", "python"), HERE]))
    work = os.path.join(build, "bench-python-quick" if args.quick else "bench-python")
    os.makedirs(work, exist_ok=True)
    quick = ["--quick"] if args.quick else []
    cpus = sorted(os.sched_getaffinity(0))
    data = {"environment": {"date": time.strftime("%Y-%m-%d %H:%M:%S %Z"), "cpu": cpu_model(),
                            "cpus": len(cpus), "load": os.getloadavg()[0], "quick": args.quick}}
    print("python: overhead over the bare algorithm", flush=True)
    data["overhead"] = run("overhead.py", os.path.join(work, "overhead.json"), quick, environment,
                           idlest_cpu(cpus))
    print("python: threads", flush=True)
    data["threads"] = run("threads.py", os.path.join(work, "threads.json"), quick, environment)
    print("python: LocalCluster", flush=True)
    data["cluster"] = run("cluster.py", os.path.join(work, "cluster.json"), quick, environment)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "python.json"), "w") as f:
        json.dump(data, f, indent=1)
    with open(os.path.join(args.out, "PYTHON.md"), "w") as f:
        f.write(report(data))
    print(f"python: report {os.path.join(args.out, 'PYTHON.md')}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
