"""Helpers shared by the test modules: the entry point names, the bits of a
result, generated networks, and Python children run with a timeout."""
import os
import re
import struct
import subprocess
import sys
import textwrap

import numpy as np

ROBUSTNESS = ("critical_fraction_random", "critical_fraction_targeted",
              "size_largest_component_random", "size_largest_component_targeted")
CURVES = ("largest_component_curve_random", "largest_component_curve_targeted")
EDGE_SEEDS = (0, 1, 2**31 - 1, 2**31, 2**32 - 1)
EDGE_MULTIPLIERS = (0, 1, -1, 7, -3, 2**31 - 1, -(2**31))


def bits(value):
    """A result as its exact bits: a float's IEEE bytes, an array's bytes,
    a list's entries in order."""
    if isinstance(value, np.ndarray):
        return value.tobytes().hex()
    if isinstance(value, (list, tuple)):
        return "/".join(bits(entry) for entry in value)
    return struct.pack("<d", value).hex()


def random_network(rng, max_nodes):
    """Sparse or dense, with parallel edges, self-loops, isolated nodes and
    disconnected pieces."""
    n = int(rng.integers(1, max_nodes + 1))
    kind = rng.integers(4)
    if kind == 0:      # sparse, often in pieces
        m = int(rng.integers(0, n + 1))
    elif kind == 1:    # dense
        m = int(rng.integers(n, n * (n - 1) // 2 + 2))
    else:              # a few edges per node
        m = int(rng.integers(0, 3 * n + 1))
    # Edges within a leading block leave the remaining nodes isolated.
    span = int(rng.integers(1, n + 1)) if rng.random() < 0.3 else n
    edges = rng.integers(0, span, size=(m, 2))
    if m and rng.random() < 0.3:   # repeat some rows, reversed: parallel edges
        repeat = edges[rng.integers(0, m, size=m // 4 + 1)][:, ::-1]
        edges = np.concatenate([edges, repeat])
    if rng.random() < 0.3:         # self-loops
        loops = rng.integers(0, n, size=int(rng.integers(1, 4)))
        edges = np.concatenate([edges, np.stack([loops, loops], axis=1)])
    rng.shuffle(edges)
    return n, edges.astype(np.int32).reshape(-1, 2)


def random_seed_and_multiplier(rng):
    seed = int(rng.choice(EDGE_SEEDS)) if rng.random() < 0.2 else int(rng.integers(0, 2**32))
    if rng.random() < 0.5:
        multiplier = int(rng.choice(EDGE_MULTIPLIERS))
    else:
        multiplier = int(rng.integers(-(2**31), 2**31))
    return seed, multiplier


# AddressSanitizer reserves terabytes of address space for its shadow
# memory: a limit on the address space (RLIMIT_AS) stops it from working.
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")

# Every child starts with Python's own Ctrl-C handler, also when the suite
# runs with SIGINT ignored (started in the background by a script), which
# the child would inherit.
CHILD_PREAMBLE = """\
import signal
signal.signal(signal.SIGINT, signal.default_int_handler)
"""


TESTS = os.path.dirname(os.path.abspath(__file__))


def child_environment(env):
    """The suite's environment with the tests folder importable (conftest,
    helpers) and env's entries on top."""
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(
        [TESTS] + ([os.environ["PYTHONPATH"]] if "PYTHONPATH" in os.environ else []))
    environment.update(env or {})
    return environment


def run_python(code, timeout=120, env=None):
    """Runs code in a fresh interpreter; the timeout guards against a hang
    and is never a measure of speed."""
    environment = child_environment(env)
    return subprocess.run([sys.executable, "-c", CHILD_PREAMBLE + textwrap.dedent(code)],
                          capture_output=True, text=True, env=environment,
                          timeout=timeout)


def start_python(code, env=None):
    """Like run_python, for a child the test talks to while it runs."""
    environment = child_environment(env)
    return subprocess.Popen([sys.executable, "-c", CHILD_PREAMBLE + textwrap.dedent(code)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=environment)


PTY_TAIL = """
output = b""
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:   # the terminal closes with EIO once the child is gone
        break
    if not chunk:
        break
    output += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.write(output.decode("utf-8", "replace"))
sys.exit(os.waitstatus_to_exitcode(status))
"""


def pty_script(child, before=""):
    """A script for `python -c` that runs the code child under a
    pseudo-terminal, prints what the terminal showed and exits with the
    child's status. The code before runs first, in the parent; both see os,
    pty and sys, and child ends by exiting (os._exit or os.execv)."""
    return ("import os, pty, sys\n" + textwrap.dedent(before)
            + "pid, fd = pty.fork()\nif pid == 0:\n"
            + textwrap.indent(textwrap.dedent(child), "    ") + PTY_TAIL)


def docstring_signatures(function):
    """(parameters, their defaults as text or None, positional only, returns)
    of each signature line that opens a compiled function's docstring: the
    array form, then the Graph form when the function takes one."""
    name = function.__name__
    head = function.__doc__.strip().split("\n\n", 1)[0]
    forms = []
    for form in re.split(r"\n(?=" + name + r"\()", head):
        line = re.fullmatch(name + r"\(([^)]*)\)\s*->\s*(.+)", form, re.S)
        assert line, function.__doc__
        parts = [part.strip() for part in line.group(1).split(",")]
        positional_only = parts[-1] == "/"
        assert "/" not in parts[:-1], function.__doc__
        params = [part.partition("=") for part in parts if part != "/"]
        forms.append(([name.strip() for name, _, _ in params],
                      [default.strip() or None for _, _, default in params],
                      positional_only, " ".join(line.group(2).split())))
    return forms


def docstring_signature(function):
    """The array form's signature line of docstring_signatures."""
    return docstring_signatures(function)[0]


def module_functions(ns):
    """The names of the module's functions (not its classes)."""
    return {name for name in dir(ns) if not name.startswith("_")
            and callable(getattr(ns, name)) and not isinstance(getattr(ns, name), type)}
