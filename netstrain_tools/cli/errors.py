"""The command line's errors and exit codes."""
EXIT_USAGE = 2      # bad arguments, unreadable or malformed files
EXIT_MISSING = 1    # something this installation lacks
EXIT_BROKEN_PIPE = 141  # 128 + SIGPIPE, as a command killed by it


class UserError(Exception):
    """A fault in what the user gave: reported in one line, exit code 2."""


class MissingError(Exception):
    """Something this installation lacks: one line, exit code 1."""


class OutputError(UserError):
    """Standard output cannot be written (a full disk, an I/O error)."""
