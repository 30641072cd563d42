"""Out of memory: MemoryError, nothing the call allocated left behind, and
the next call as good as ever.  Each case runs in a child process whose
address space is capped a little above what it already uses, so that the
allocations of the call fail at different points depending on the room left."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent("""
    import ctypes, json, resource, sys
    import numpy as np
    import spx

    class MallocInfo(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in (
            "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
            "uordblks", "fordblks", "keepcost")]

    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = MallocInfo

    def bytes_in_use():
        info = libc.mallinfo2()
        return info.uordblks + info.hblkhd

    def address_space():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024

    function, room_mb = sys.argv[1], int(sys.argv[2])
    rng = np.random.default_rng(1)
    if function == "korval":
        big = rng.integers(0, 256, (1200, 1200, 3)).astype(np.uint8)
        small = big[:30, :40]
        run = lambda image: spx.korval(image, 20)
    elif function == "pimbrel":
        big = rng.integers(0, 256, (4000, 4000, 3)).astype(np.uint8)
        small = big[:30, :40]
        run = lambda image: spx.pimbrel(image, 20)[0]
    else:
        big = np.broadcast_to(np.arange(6000, dtype=np.int32) // 7, (6000, 6000))
        small = np.ascontiguousarray(big[:30, :40])
        run = lambda labels: spx.fennick(labels, 6000)
    expected = run(small)
    np.seterr(all="ignore")
    outcome = {}
    before = bytes_in_use()
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + room_mb * 2**20, resource.RLIM_INFINITY))
    try:
        run(big)
        outcome["raised"] = None
    except MemoryError:
        outcome["raised"] = "MemoryError"
    outcome["leaked"] = bytes_in_use() - before
    outcome["next call unchanged"] = bool(np.array_equal(run(small), expected))
    print(json.dumps(outcome))
""")

CASES = [("korval", room) for room in (20, 40, 160)] + \
        [("pimbrel", room) for room in (60, 300)] + [("fennick", room) for room in (60, 200)]


@pytest.mark.parametrize("function,room_mb", CASES)
def test_out_of_memory_raises_memory_error_and_leaks_nothing(function, room_mb):
    child = subprocess.run([sys.executable, "-c", CHILD, function, str(room_mb)],
                           capture_output=True, text=True, env=dict(os.environ, OPENBLAS_NUM_THREADS="1"),
                           timeout=300)
    assert child.returncode == 0, child.stderr
    outcome = json.loads(child.stdout.strip().splitlines()[-1])
    assert outcome["raised"] == "MemoryError"
    # Python's own small objects (the exception, its traceback) may stay in
    # the allocator's pools; the call's buffers are megabytes.
    assert abs(outcome["leaked"]) < 256 * 1024
    assert outcome["next call unchanged"]
