"""The subcommands of `netstrain`, one module each.

A command module has `register(subparsers)`, which adds its parser and sets
`run(args, out)` as its default; adding a command is one module here plus
its name in COMMANDS.
"""
from __future__ import annotations

import importlib
from types import ModuleType
from typing import List

COMMANDS = (
    "score",
    "curve",
    "efficiency",
    "dismantle",
)


def load_commands() -> List[ModuleType]:
    """The command modules, in the order of COMMANDS.

    Examples
    --------
    >>> from netstrain_tools.commands import load_commands
    >>> [module.__name__.split(".")[-1] for module in load_commands()]
    ['score', 'curve', 'efficiency', 'dismantle']
    """
    return [importlib.import_module(f"{__name__}.{name}") for name in COMMANDS]
