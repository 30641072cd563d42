"""A LocalCluster of worker processes against a serial loop over the same
image files, both writing every output file (spx.dask.process_file).  The
cluster's start-up is timed apart from the run.

    cluster.py <out.json> [--quick] [--workers N]
"""
import json
import os
import sys
import tempfile
import time

import images
import spx.dask

N_SEGMENTS = 200


def main(argv):
    import imageio
    from distributed import Client, LocalCluster, wait

    quick = "--quick" in argv
    workers = int(argv[argv.index("--workers") + 1]) if "--workers" in argv else (2 if quick else 4)
    crops = images.crops(8, 80, 120) if quick else images.crops(64, 321, 481)
    results = {"files": len(crops), "shape": list(crops[0].shape), "workers": workers,
               "cpus": len(os.sched_getaffinity(0)), "load_before": os.getloadavg()[0]}
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for i, crop in enumerate(crops):
            paths.append(os.path.join(work, f"image{i:03d}.png"))
            imageio.imwrite(paths[-1], crop)
        start = time.perf_counter()
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
        results["cluster_start_seconds"] = time.perf_counter() - start
        for name in ("korval", "pimbrel"):
            serial_dir, cluster_dir = os.path.join(work, name, "serial"), os.path.join(work, name, "cluster")
            os.makedirs(serial_dir)
            outputs = spx.dask.output_paths(paths, serial_dir)
            start = time.perf_counter()
            for path, out in zip(paths, outputs):
                spx.dask.process_file(name, path, out, n_segments=N_SEGMENTS)
            serial = time.perf_counter() - start
            start = time.perf_counter()
            futures = spx.dask.map_files(client, name, paths, cluster_dir, n_segments=N_SEGMENTS)
            wait(futures)
            parallel = time.perf_counter() - start
            assert all(f.status == "finished" for f in futures)
            results[name] = {"serial_seconds": serial, "cluster_seconds": parallel,
                             "speedup": serial / parallel}
        client.close()
        cluster.close()
    results["load_after"] = os.getloadavg()[0]
    with open(argv[0], "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
