"""Progress of a long placement, streamline by streamline: a tqdm bar when
tqdm is there, else a line on standard error, or a callable of the
program's own."""

import sys


def _reporter(progress):
    """A function of the count placed so far, and one to call at the end."""
    if callable(progress):
        return progress, lambda: None
    try:
        from tqdm import tqdm
    except ImportError:
        def line(count):
            sys.stderr.write(f"\rplacing: {count} streamlines")
            sys.stderr.flush()

        return line, lambda: sys.stderr.write("\n")
    bar = tqdm(desc="placing", unit=" streamlines")
    return (lambda count: bar.update(count - bar.n)), bar.close


def placed_with_progress(field, parameters, progress):
    """The whole placement on the field; with progress, stepped one
    streamline at a time (the engine gives the same lines either way) so
    that each one is reported: progress True for a bar or a line on
    standard error, or a callable taking the number of streamlines placed."""
    if progress is None or progress is False:
        return field.place(**parameters)
    if progress is not True and not callable(progress):
        raise TypeError(f"progress must be True, False, None or a callable taking the count, got {progress!r}")
    report, done = _reporter(progress)
    placement = field.start(**parameters)
    try:
        reported = len(placement)
        report(reported)
        # A step whose line the even mode drops again (a stub) adds none.
        while placement.next_streamline():
            if len(placement) != reported:
                reported = len(placement)
                report(reported)
    finally:
        done()
    return placement
