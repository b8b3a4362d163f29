""".npy arrays read from a stream of `opening.open_binary`: once, front to
back, never seeked, and no larger than the stream may still hand out."""
from __future__ import annotations

from typing import Any

import numpy as np
from numpy.typing import NDArray

from ..network import NetworkFormatError
from .opening import InputTooLargeError


def load_npy(handle: Any, source: str) -> NDArray[Any]:
    """The array of a .npy stream (an `open_binary` stream: read once, front
    to back, never seeked), whose declared size must fit in what the stream
    may still hand out. Object arrays are refused, never unpickled; a .npz
    archive and anything else that is no .npy array raise NetworkFormatError
    naming `source`. Time: O(array size).

    Examples
    --------
    >>> import io
    >>> import numpy as np
    >>> from netstrain_tools.readers.arrays import load_npy
    >>> data = io.BytesIO()
    >>> np.save(data, np.arange(4))
    >>> data.seek(0)
    0
    >>> load_npy(io.BufferedReader(data), "a.npy").tolist()
    [0, 1, 2, 3]
    """
    from numpy.lib import format as npy

    head = handle.peek(6)[:6] if hasattr(handle, "peek") else b""
    if head.startswith(b"PK\x03\x04"):
        raise NetworkFormatError(source, "expected one array (.npy), not an archive (.npz)")
    try:
        # numpy.lib.format declares no types.
        version = npy.read_magic(handle)  # type: ignore[no-untyped-call]
        read_header = getattr(npy, "_read_array_header", None)   # all header versions
        if read_header is not None:
            shape, fortran, dtype = read_header(handle, version)
        elif version == (1, 0):
            shape, fortran, dtype = npy.read_array_header_1_0(  # type: ignore[no-untyped-call]
                handle)
        else:
            shape, fortran, dtype = npy.read_array_header_2_0(  # type: ignore[no-untyped-call]
                handle)
    except (ValueError, EOFError, SyntaxError) as error:
        raise NetworkFormatError(source, f"not a readable .npy array ({error})") from None
    if dtype.hasobject:
        raise NetworkFormatError(source, "not a readable .npy array (an object array, "
                                 "which is never unpickled)")
    count = 1
    for length in shape:
        count *= length
    size = count * dtype.itemsize
    remaining = getattr(handle, "remaining", None)
    if remaining is not None and size > remaining():
        raise InputTooLargeError(source, f"the array's {size} bytes of data would pass the "
                                 f"input size limit of {handle.limit} bytes (--max-input-size "
                                 "or max_input_size= raises it)")
    array = np.empty(count, dtype=dtype)
    view = array.view(np.uint8).reshape(-1).data if size else memoryview(b"")
    done = 0
    while done < size:
        got = handle.readinto(view[done:min(size, done + (1 << 20))])
        if not got:
            raise NetworkFormatError(source, f"not a readable .npy array (it ends after "
                                     f"{done} of its {size} bytes)")
        done += got
    if fortran:
        return array.reshape(shape[::-1]).transpose()
    return array.reshape(shape)
