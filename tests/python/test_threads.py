"""Threads: the GIL is released while a core runs, and calls on several
threads at once give each its own serial result."""
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import spx
from conftest import photo


def crops():
    image = photo("coffee.png")
    return [np.ascontiguousarray(image[y:y + 60, x:x + 90]) for y in (0, 150, 300) for x in (0, 250, 500)]


CALLS = {
    "korval": lambda image: spx.korval(image, 30),
    "pimbrel": lambda image: spx.pimbrel(image, 40)[0],
    "fennick": lambda image: spx.fennick(spx.pimbrel(image, 40)[0]),
}


@pytest.mark.parametrize("function", ["korval", "pimbrel", "fennick"])
def test_the_gil_is_released_while_the_core_runs(function):
    # With a switch interval far longer than the call, the interpreter never
    # takes the GIL from the calling thread: the main thread can only run
    # before the call ends if the call itself let go of the GIL.
    image = photo("chelsea.png")
    calls = {"korval": lambda: spx.korval(image, 200), "pimbrel": lambda: spx.pimbrel(image, 200)}
    labels = np.tile(spx.pimbrel(image, 200)[0], (4, 4))
    calls["fennick"] = lambda: spx.fennick(labels)
    state = {"finished": False}

    def worker():
        started.set()
        calls[function]()
        state["finished"] = True

    started = threading.Event()
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        started.wait()
        ran_during_the_call = not state["finished"]
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert ran_during_the_call


def test_calls_on_many_threads_at_once_are_independent():
    images = crops()
    serial = {name: [call(image) for image in images] for name, call in CALLS.items()}
    jobs = [(name, i) for name in CALLS for i in range(len(images))] * 3
    barrier = threading.Barrier(8)

    def run(numbered):
        number, (name, i) = numbered
        if number < 8:  # the first eight start together
            barrier.wait()
        return (name, i), CALLS[name](images[i])

    with ThreadPoolExecutor(max_workers=8) as pool:
        for (name, i), result in pool.map(run, enumerate(jobs)):
            assert np.array_equal(result, serial[name][i]), (name, i)
