import io
import os
import zipfile
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
# Real documents made by others, beside the project; a plain clone of the repository has none, and
# the tests that read them skip. KIVO_REQUIRE_CORPUS=1 (set by .ci/run when the corpus is beside
# the clone) turns its absence into an error, so that those tests cannot quietly stop running.
SHARED_CORPUS = Path(__file__).resolve().parents[2].parent / "shared" / "corpus"


def pytest_sessionstart(session):
    if os.environ.get("KIVO_REQUIRE_CORPUS") == "1" and not SHARED_CORPUS.is_dir():
        raise pytest.UsageError(f"KIVO_REQUIRE_CORPUS=1 but there is no corpus at {SHARED_CORPUS}")


@pytest.fixture
def fixtures() -> Path:
    return FIXTURES


def zip_bytes(parts, compression=zipfile.ZIP_STORED):
    """A ZIP archive holding `parts` ({name: text or bytes}), in that order, as bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as archive:
        for name, data in parts.items():
            archive.writestr(name, data)
    return out.getvalue()


def open_text_fidelity(fixtures, name):
    """A fixture of tests/fixtures/make_text_fidelity_fixtures.py, opened."""
    return zirivar.Document.open(str(fixtures / "text_fidelity" / name))


def tree_texts(doc):
    """The texts of the decoded document tree, table cells included, in order."""
    out = []

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "text" and isinstance(value, str):
                    out.append(value)
                else:
                    walk(value)
        elif isinstance(node, list):
            for value in node:
                if isinstance(value, str):
                    out.append(value)
                else:
                    walk(value)

    walk(doc.to_json()["elements"])
    return out
