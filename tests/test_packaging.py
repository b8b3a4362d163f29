"""The installed companion package holds every module of the source tree."""
import re

from conftest import ROOT

PACKAGE = ROOT / "netstrain_tools"


def test_every_module_is_installed():
    build = (PACKAGE / "meson.build").read_text()
    listed = set(re.findall(r"'([\w/]+\.py)'", build))
    modules = {path.relative_to(PACKAGE).as_posix() for path in PACKAGE.rglob("*.py")}
    # Made from _version.py.in at build time.
    listed.discard("_version.py")
    assert modules - listed == set(), "modules missing from netstrain_tools/meson.build"
    assert listed - modules == set(), "netstrain_tools/meson.build lists missing files"
