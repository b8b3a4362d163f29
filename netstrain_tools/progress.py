"""Progress bars on standard error that appear once work has lasted a while.

A compiled call reports nothing until it returns, but it releases the
interpreter lock: a timer thread redraws the bar meanwhile, so its elapsed
time moves and a bar appears after `delay` seconds even in the middle of one
long call. Each bar names the strategy or measure running (`describe`).
"""
from __future__ import annotations

import sys
import threading
import time
from typing import IO, Any, Optional

# Seconds between redraws of a visible bar while nothing else moves it.
REDRAW_SECONDS = 0.5


class _SilentBar:
    """The stand-in when no bar is shown: every method does nothing.

    Examples
    --------
    >>> from netstrain_tools.progress import _SilentBar
    >>> bar = _SilentBar()
    >>> bar.describe("degree"); bar.update(3); bar.close()
    """

    total: Optional[int] = None

    def update(self, count: int = 1) -> None:
        pass

    def describe(self, name: str) -> None:
        pass

    def refresh(self) -> None:
        pass

    def close(self) -> None:
        pass

    def __enter__(self) -> _SilentBar:
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


class _TimedBar(_SilentBar):
    """A tqdm bar on standard error, drawn once `delay` seconds have passed
    and then redrawn every REDRAW_SECONDS until closed.

    Examples
    --------
    >>> import io
    >>> from netstrain_tools.progress import _TimedBar
    >>> stream = io.StringIO()
    >>> with _TimedBar(2, "strategies", 0.0, "degree", stream) as bar:
    ...     bar.update(1)
    >>> "degree" in stream.getvalue() and "1/2" in stream.getvalue()
    True
    """

    def __init__(self, total: Optional[int], unit: str, delay: float,
                 description: Optional[str] = None, stream: Optional[IO[str]] = None,
                 rate: bool = True) -> None:
        from tqdm import tqdm

        # Steps of very unequal cost (one strategy, one measure) have no
        # meaningful rate or time left: such a bar shows the time elapsed.
        steps = None if rate else ("{desc}: {percentage:3.0f}%|{bar}| {n_fmt}/{total_fmt} "
                                   "{unit} [{elapsed}]")
        self._bar = tqdm(total=total, unit=unit, file=stream or sys.stderr, delay=delay,
                         leave=False, dynamic_ncols=True, desc=description,
                         bar_format=steps)
        self.total = total
        self._start = time.monotonic()
        self._delay = delay
        self._lock = threading.Lock()
        self._closed = False
        self._stop = threading.Event()
        self._timer = threading.Thread(target=self._redraw, name="netstrain-progress",
                                       daemon=True)
        self._timer.start()

    def _visible(self) -> bool:
        return time.monotonic() - self._start >= self._delay

    def _draw(self) -> None:
        with self._lock:
            if self._closed:
                return
            # tqdm clears a bar at close only when it thinks it printed one.
            self._bar.last_print_t = self._bar._time()
            self._bar.refresh()

    def _redraw(self) -> None:
        if self._stop.wait(self._delay):
            return
        while True:
            self._draw()
            if self._stop.wait(REDRAW_SECONDS):
                return

    def update(self, count: int = 1) -> None:
        self._bar.update(count)
        if self._visible():
            self._draw()

    def describe(self, name: str) -> None:
        """Names the strategy or measure now running on the bar."""
        self._bar.set_description_str(name, refresh=False)
        if self._visible():
            self._draw()

    def refresh(self) -> None:
        if self._visible():
            self._draw()

    def close(self) -> None:
        self._stop.set()
        if self._timer is not threading.current_thread():
            self._timer.join()
        with self._lock:
            if not self._closed:
                self._closed = True
                self._bar.close()


def progress_bar(total: Optional[int], enabled: bool, unit: str, delay: float = 0.0,
                 description: Optional[str] = None, rate: bool = True) -> "_SilentBar":
    """A bar on standard error when `enabled` (and tqdm is installed) that
    appears after `delay` seconds, named `description` until `describe`
    renames it (with `rate` False: steps of unequal cost, shown without rate
    or time left); else a stand-in whose methods do nothing. Both have
    update(count), describe(name), refresh() and close(), and are context
    managers.

    Examples
    --------
    >>> from netstrain_tools.progress import progress_bar
    >>> type(progress_bar(10, False, "runs")).__name__
    '_SilentBar'
    """
    if enabled:
        try:
            import tqdm  # noqa: F401
        except ImportError:
            enabled = False
    if not enabled:
        return _SilentBar()
    return _TimedBar(total, unit, delay, description, rate=rate)


def silent_bar() -> _SilentBar:
    """A bar that shows nothing: every method does nothing.

    Examples
    --------
    >>> from netstrain_tools.progress import silent_bar
    >>> with silent_bar() as bar:
    ...     bar.describe("degree"); bar.update(3)
    """
    return _SilentBar()
