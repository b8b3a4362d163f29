"""The compiled module `netstrain`, imported on first use so that the
readers, conversions and the command line's argument checks work without
it (the command then reports it missing in one line)."""
from __future__ import annotations

from types import ModuleType


def compiled() -> ModuleType:
    """The compiled module netstrain; ModuleNotFoundError when it is not
    importable.

    Examples
    --------
    >>> from netstrain_tools.engine import compiled
    >>> compiled().__name__
    'netstrain'
    """
    import netstrain

    return netstrain
