"""Paths as open() takes them."""

import os


def fs_path(path):
    """A str, bytes or os.PathLike path as the bytes the system sees, which
    the core takes whatever the name's encoding; TypeError for anything
    else. A NUL in it is refused by the core with ValueError, as open()
    refuses it."""
    return os.fsencode(os.fspath(path))
