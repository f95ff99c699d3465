"""corvane.streamplot against matplotlib's streamplot on 512² and 2048²
fields at the same density, each whole call timed with the drawing on Agg;
and the styled lines (colour and width arrays) of each against its plain ones;
the unbroken lines (broken_streamlines=False) of both on the 512² field; how
much of corvane's call the engine's placement takes; then how much line each
draws at density 1.

Run by hand, not by the tests:
    PYTHONPATH=build/python /usr/bin/python3 bench/python_streamplot.py [repeats]
"""

import gc
import sys
import time

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import corvane  # noqa: E402


def field(n):
    """A smooth swirling field of a few Fourier modes of a stream function."""
    rng = np.random.default_rng(1)
    y, x = np.mgrid[0:1:n * 1j, 0:1:n * 1j]
    u = np.zeros_like(x)
    v = np.zeros_like(x)
    for _ in range(6):
        kx, ky = rng.integers(1, 4, size=2)
        argument = 2 * np.pi * (kx * x + ky * y) + rng.uniform(0, 2 * np.pi)
        amplitude = rng.uniform(0.5, 1.5)
        u += amplitude * 2 * np.pi * ky * np.cos(argument)
        v -= amplitude * 2 * np.pi * kx * np.cos(argument)
    return x[0], y[:, 0], u + 0.3, v + 0.1


def timed(draws, repeats):
    """The best of `repeats` whole calls of each of the draws, each drawing
    its figure on Agg. The calls take turns, so that the load of a shared
    machine, which comes and goes, weighs on all of them alike; the garbage
    of the call before is collected first, so that no call pays for
    another's (each still pays for collecting its own)."""
    best = [float("inf")] * len(draws)
    for _ in range(repeats):
        for k, draw in enumerate(draws):
            figure, ax = plt.subplots(figsize=(8, 8), dpi=100)
            gc.collect()
            start = time.perf_counter()
            draw(ax)
            figure.canvas.draw()
            best[k] = min(best[k], time.perf_counter() - start)
            plt.close(figure)
    return best


def drawn_length(lines):
    """The length of line a collection draws, in widths of the unit domain:
    how dense each one's "density 1" comes out."""
    total = 0.0
    for path in lines.get_paths():
        steps = np.diff(path.vertices, axis=0)
        if path.codes is not None:
            steps = steps[path.codes[1:] != path.MOVETO]
        total += np.hypot(steps[:, 0], steps[:, 1]).sum()
    return total


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    # Every call pays for drawing the axes themselves; shown apart so that
    # the speed-up of the streamlines' own work can be read off too.
    print(f"an empty axes drawn: {timed([lambda ax: None], repeats)[0]:.3f}s")
    print(f"{'grid':>6} {'matplotlib':>11} {'corvane':>9} {'speed-up':>9} {'styled':>9} {'styling':>8} "
          f"{'mpl styled':>11} {'mpl styling':>12}")
    lengths = []
    for n in (512, 2048):
        x, y, u, v = field(n)
        speed = np.hypot(u, v)
        widths = 0.5 + 2.0 * speed / speed.max()
        theirs, plain, styled, theirs_styled = timed([
            lambda ax: ax.streamplot(x, y, u, v, density=1),
            lambda ax: corvane.streamplot(ax, x, y, u, v, density=1),
            lambda ax: corvane.streamplot(ax, x, y, u, v, density=1, color=speed, linewidth=widths),
            lambda ax: ax.streamplot(x, y, u, v, density=1, color=speed, linewidth=widths)], repeats)
        print(f"{n:>5}² {theirs:>10.3f}s {plain:>8.3f}s {theirs / plain:>8.1f}x {styled:>8.3f}s "
              f"{(styled / plain - 1) * 100:>7.0f}% {theirs_styled:>10.3f}s {(theirs_styled / theirs - 1) * 100:>11.0f}%")
        lengths.append((n, drawn_length(plt.gca().streamplot(x, y, u, v, density=1).lines),
                        drawn_length(corvane.streamplot(plt.gca(), x, y, u, v, density=1).lines)))
        plt.close("all")
    x, y, u, v = field(512)
    theirs, ours = timed([lambda ax: ax.streamplot(x, y, u, v, density=1, broken_streamlines=False),
                          lambda ax: corvane.streamplot(ax, x, y, u, v, density=1, broken_streamlines=False)],
                         max(1, repeats // 3))
    print(f"  512² unbroken: matplotlib {theirs:.3f}s, corvane {ours:.3f}s, {theirs / ours:.1f}x")
    for n in (512, 2048):
        x, y, u, v = field(n)
        engine = min(corvane.place(u, v, x, y, mode="even", separating_distance=1 / 25)._run.placement_seconds
                     for _ in range(repeats))
        print(f"{n:>5}²: the engine's even placement at density 1 alone: {engine:.3f}s")
    for n, theirs, ours in lengths:
        print(f"{n:>5}²: line drawn at density 1, in domain widths: matplotlib {theirs:.1f}, corvane {ours:.1f}")


if __name__ == "__main__":
    main()
