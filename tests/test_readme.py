"""The README's Python examples run and print what their comments say."""
import contextlib
import io
import re

from conftest import ROOT


def python_blocks():
    text = (ROOT / "README.md").read_text()
    return re.findall(r"```python\n(.*?)```", text, flags=re.S)


def test_readme_examples_run_and_print_stated_values(ns):
    blocks = python_blocks()
    assert blocks
    for block in blocks:
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            exec(compile(block, "README.md", "exec"), {})
        printed = iter(output.getvalue().splitlines())
        for line in block.splitlines():
            if line.startswith("print("):
                value = next(printed)
                stated = re.search(r"#\s*(.+?)\s*$", line)
                if stated:
                    assert value == stated.group(1), line
