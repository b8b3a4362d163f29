"""One version everywhere: the VERSION file, the compiled module, the
companion package and the newest release in the changelog."""
import re

import netstrain_tools
from conftest import ROOT


def test_module_package_and_version_file_agree(ns):
    version = (ROOT / "VERSION").read_text().strip()
    assert re.fullmatch(r"\d+\.\d+\.\d+", version), version
    assert ns.__version__ == netstrain_tools.__version__ == version


def test_changelog_opens_with_the_current_version():
    releases = re.findall(r"^## (\S+)", (ROOT / "CHANGELOG.md").read_text(), flags=re.M)
    assert releases and releases[0] == (ROOT / "VERSION").read_text().strip()
    assert len(set(releases)) == len(releases), releases
