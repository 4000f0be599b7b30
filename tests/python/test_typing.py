"""Type checkers see the installed package's stubs."""

import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]

pytest.importorskip("mypy")

CASES = [
    # (name, source, whether mypy --strict accepts it)
    ("typed example", (ROOT / "examples" / "typed_usage.py").read_text(), True),
    ("page count is an int", "import zirivar\nn: str = zirivar.Document.open('a.pdf').page_count\n", False),
    ("no such member", "import zirivar\nzirivar.Document.open('a.pdf').no_such_query()\n", False),
    ("open takes a path", "import zirivar\nzirivar.Document.open(42)\n", False),
]


@pytest.mark.parametrize("name,source,accepted", CASES, ids=[case[0] for case in CASES])
def test_mypy_uses_the_stubs(tmp_path: Path, name: str, source: str, accepted: bool) -> None:
    script = tmp_path / "check.py"
    script.write_text(source)
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), str(script)],
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    # A missing stub is an error of its own; never let it pass as "rejected".
    assert "import-not-found" not in result.stdout, result.stdout
    assert "import-untyped" not in result.stdout, result.stdout
    assert (result.returncode == 0) == accepted, result.stdout
