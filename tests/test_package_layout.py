"""The companion package stacks: its modules import one another without a
circle, only at the top of a module, and never another module's private
names; each imports on its own in a fresh interpreter."""
import ast
import subprocess
import sys

import pytest

from conftest import ROOT

PACKAGE = ROOT / "netstrain_tools"


def module_name(path):
    parts = list(path.relative_to(ROOT).with_suffix("").parts)
    if parts[-1] == "__init__":
        parts.pop()
    return ".".join(parts)


def package_modules():
    return {module_name(path): path for path in sorted(PACKAGE.rglob("*.py"))}


MODULES = package_modules()


def imports_of(name, path):
    """(module imported, names imported from it, line, at top level) for
    every import of the package's own modules in `path`."""
    tree = ast.parse(path.read_text())
    package = name if path.name == "__init__.py" else name.rpartition(".")[0]
    top = set(id(node) for node in tree.body)
    found = []
    for node in ast.walk(tree):
        if isinstance(node, ast.ImportFrom):
            if node.level:
                base = package.split(".")
                base = base[:len(base) - node.level + 1]
                target = ".".join(base + ([node.module] if node.module else []))
            else:
                target = node.module or ""
            if not target.startswith("netstrain_tools"):
                continue
            names = [alias.name for alias in node.names]
            # `from . import cli` imports the submodule cli.
            submodules = [f"{target}.{item}" for item in names if f"{target}.{item}" in MODULES]
            for module in submodules or [target]:
                found.append((module, [] if submodules else names, node.lineno,
                              id(node) in top))
        elif isinstance(node, ast.Import):
            for alias in node.names:
                if alias.name.startswith("netstrain_tools"):
                    found.append((alias.name, [], node.lineno, id(node) in top))
    return found


def import_graph(modules):
    return {name: [(target, names, line, top) for target, names, line, top
                   in imports_of(name, path) if target != name and target in modules]
            for name, path in modules.items()}


def cycle_in(graph):
    """A list of modules that import one another round, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for target, *_ in graph.get(node, ()):
            if state.get(target) == "open":
                return trail[trail.index(target):] + [target]
            if target not in state:
                found = visit(target, trail + [target])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


@pytest.mark.parametrize("graph, expected", [
    ({"a": [("b", [], 1, True)], "b": [("c", [], 1, True)], "c": []}, None),
    ({"a": [("b", [], 1, True)], "b": [("a", [], 1, True)]}, ["a", "b", "a"]),
    ({"a": [("b", [], 1, True)], "b": [("c", [], 1, True)], "c": [("b", [], 1, True)]},
     ["b", "c", "b"]),
])
def test_cycle_in_finds_circles(graph, expected):
    assert cycle_in(graph) == expected


def test_import_graph_has_no_circle():
    graph = import_graph(MODULES)
    assert cycle_in(graph) is None


def test_package_imports_only_at_module_top():
    """An import of the package's own modules inside a function hides a
    circle; only optional packages (matplotlib, networkx, ...) and the
    compiled module are imported where they are used."""
    nested = [f"{name}:{line} imports {target}"
              for name, imports in import_graph(MODULES).items()
              for target, _, line, top in imports if not top]
    assert nested == []


def test_no_module_imports_a_private_name_of_another():
    private = [f"{name}:{line} imports {target}.{item}"
               for name, imports in import_graph(MODULES).items()
               for target, names, line, _ in imports
               for item in names if item.startswith("_") and item != "__version__"]
    assert private == []


def private_attributes(name, path):
    """`module._name` uses in `path` of a package module it imported whole
    (`from . import attack`, `import netstrain_tools.x as x`)."""
    tree = ast.parse(path.read_text())
    package = name if path.name == "__init__.py" else name.rpartition(".")[0]
    bound = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.ImportFrom) and node.level:
            base = package.split(".")
            base = ".".join(base[:len(base) - node.level + 1]
                            + ([node.module] if node.module else []))
            bound.update(alias.asname or alias.name for alias in node.names
                         if f"{base}.{alias.name}" in MODULES)
        elif isinstance(node, ast.Import):
            bound.update(alias.asname for alias in node.names
                         if alias.asname and alias.name in MODULES)
    return [f"{name}:{node.lineno} uses {node.value.id}.{node.attr}"
            for node in ast.walk(tree)
            if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name)
            and node.value.id in bound and node.attr.startswith("_")
            and not node.attr.startswith("__")]


def test_no_module_uses_a_private_name_of_another():
    used = [use for name, path in MODULES.items() for use in private_attributes(name, path)]
    assert used == []


def test_every_module_imports_first_in_a_fresh_interpreter():
    """Each module imported first (the others not yet loaded), as a
    circle shows only when a module of it is the first one imported
    (`__main__` runs the command, so it is left out)."""
    names = sorted(name for name in MODULES if not name.endswith("__main__"))
    script = (
        "import importlib, sys\n"
        "failed = []\n"
        f"for name in {names!r}:\n"
        "    for loaded in [m for m in sys.modules if m.startswith('netstrain_tools')]:\n"
        "        del sys.modules[loaded]\n"
        "    try:\n"
        "        importlib.import_module(name)\n"
        "    except ImportError as error:\n"
        "        failed.append(f'{name}: {error}')\n"
        "print('\\n'.join(failed))\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=120, cwd=ROOT)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == ""
