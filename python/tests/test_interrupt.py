"""Ctrl+C stops a long placement or read with KeyboardInterrupt at once,
in a real interpreter that gets SIGINT while the call runs without the GIL;
a signal whose handler raises nothing stops nothing."""

import os
import signal
import subprocess
import sys
import time

import pytest

# A placement of about ten seconds in a release build (far longer under the
# sanitizers); interrupted, it must end well within a few.
PLACE = """
import numpy as np, corvane
y, x = np.mgrid[-1:1:256j, -1:1:256j]
field = corvane.Field(-y + 0.3 * np.sin(5 * x), x + 0.3 * np.cos(4 * y))
print("ready", flush=True)
try:
    field.place(separating_percent=0.1, mode="even", integration_step=0.1, sampling_step=0)
    print("finished")
except KeyboardInterrupt:
    # Nothing is left half-made: the field places again as ever.
    print("interrupted", len(field.place(separating_percent=10)) > 0)
"""

READ = """
import signal, sys, corvane
signal.signal(signal.SIGUSR1, lambda *args: None)  # a handler that raises nothing
print("ready", flush=True)
try:
    print("read", corvane.read(sys.argv[1]).shape)
except KeyboardInterrupt:
    print("interrupted True")
"""

# A large column text file read whole once, then read again and interrupted
# early: the second read must stop well before the first took to end.
READ_LARGE = """
import sys, time, corvane
def timed_read():
    start = time.monotonic()
    try:
        corvane.read(sys.argv[1])
    except OSError:
        pass  # every row is the same node: refused once all are read
    return time.monotonic() - start
whole = timed_read()
print("ready", flush=True)
start = time.monotonic()
try:
    timed_read()
    print("finished")
except KeyboardInterrupt:
    print("interrupted", time.monotonic() - start < whole / 2)
"""

# From SIGINT to the end of the interpreter: loose, for a loaded machine.
PROMPTLY = 5.0


def interrupt(
    code, *args, before_signal=lambda: None, after_signal=lambda: None, sent_signal=signal.SIGINT, into_call=0.5
):
    """Runs code in a fresh interpreter, sends it the signal into_call seconds after
    it is ready and returns (its output, seconds from the signal to its end)."""
    child = subprocess.Popen([sys.executable, "-c", code, *map(str, args)], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "ready\n"
        before_signal()
        time.sleep(into_call)
        sent = time.monotonic()
        child.send_signal(sent_signal)
        after_signal()
        output = child.communicate(timeout=60)[0]
        return output, time.monotonic() - sent
    finally:
        child.kill()
        child.wait()


def test_ctrl_c_stops_a_long_placement():
    output, seconds = interrupt(PLACE)
    assert output == "interrupted True\n"
    assert seconds < PROMPTLY


@pytest.mark.parametrize("writer", ["none", "slow"])
@pytest.mark.parametrize("name", ["field.npy", "field.vec"])
def test_ctrl_c_stops_a_read_waiting_on_a_pipe(tmp_path, writer, name):
    fifo = tmp_path / name
    os.mkfifo(fifo)
    held = []

    def feed_a_little():
        # A writer that sends the start of a field and then nothing more.
        if writer == "slow":
            held.append(open(fifo, "wb", buffering=0))
            held[0].write(b"\x93NUMPY\x01\x00" if name.endswith(".npy") else b"2 2\n1 0\n")

    try:
        output, seconds = interrupt(READ, fifo, before_signal=feed_a_little)
    finally:
        for f in held:
            f.close()
    assert output == "interrupted True\n"
    assert seconds < PROMPTLY


def test_ctrl_c_stops_the_parse_of_a_large_file(tmp_path):
    path = tmp_path / "large.csv"
    path.write_bytes(b"1.000000000000,1.000000000000,1.000000000000,1.000000000000\n" * 4_000_000)
    output, seconds = interrupt(READ_LARGE, path, into_call=0.1)
    assert output == "interrupted True\n"
    assert seconds < PROMPTLY


def test_a_signal_whose_handler_raises_nothing_leaves_the_read_going(tmp_path):
    fifo = tmp_path / "field.vec"
    os.mkfifo(fifo)
    held = []

    def start():
        held.append(open(fifo, "wb", buffering=0))
        held[0].write(b"2 3\n1 0\n1 0\n")

    def finish():
        time.sleep(0.5)
        held[0].write(b"1 0\n1 0\n1 0\n1 0\n")
        held[0].close()

    output, _ = interrupt(READ, fifo, before_signal=start, after_signal=finish, sent_signal=signal.SIGUSR1)
    assert output == "read (3, 2)\n"
