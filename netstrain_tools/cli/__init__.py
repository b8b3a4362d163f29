"""The `netstrain` command line, one module per command (`score`, `curve`,
`efficiency` with `attack`, `dismantle`), on the shared `options`, `inputs`,
`writing` and `running`; `main` runs it.

    from netstrain_tools.cli import main
    main(["score", "examples/data/karate.edges", "--json"])
"""
from .errors import EXIT_BROKEN_PIPE, EXIT_MISSING, EXIT_USAGE, MissingError, OutputError, UserError
from .main import build_parser, main

__all__ = ["build_parser", "EXIT_BROKEN_PIPE", "EXIT_MISSING", "EXIT_USAGE", "main",
           "MissingError", "OutputError", "UserError"]
