"""Many placements at once: threads (the placement drops the GIL) and Dask's
distributed scheduler with worker processes."""

import threading
from concurrent.futures import ThreadPoolExecutor

import corvane
from conftest import same_streamlines, swirl

FIELDS = [swirl(48, 40, seed=seed) for seed in range(8)]


def serial_placements():
    return [corvane.place(u, v).streamlines for u, v in FIELDS]


def test_threads_give_the_serial_placements():
    with ThreadPoolExecutor(max_workers=4) as pool:
        placements = list(pool.map(lambda field: corvane.place(*field), FIELDS))
    assert all(same_streamlines(p.streamlines, s) for p, s in zip(placements, serial_placements()))


def test_dask_local_cluster_gives_the_serial_placements():
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            futures = client.map(corvane.place, [u for u, _ in FIELDS], [v for _, v in FIELDS], pure=False)
            placements = client.gather(futures)
            assert len(client.scheduler_info()["workers"]) == 2
    assert all(isinstance(p, corvane.Placement) and p.finished for p in placements)
    assert all(same_streamlines(p.streamlines, s) for p, s in zip(placements, serial_placements()))


def test_threads_stepping_one_placement_take_turns(turbulence):
    started = turbulence.start(separating_percent=1)
    refused = []

    def step_to_the_end():
        while True:
            try:
                if not started.next_streamline():
                    return
            except RuntimeError as error:  # another thread's step is running
                refused.append(str(error))

    threads = [threading.Thread(target=step_to_the_end) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert set(refused) <= {"this placement is in use by another thread"}
    assert same_streamlines(started.streamlines, turbulence.place(separating_percent=1).streamlines)
