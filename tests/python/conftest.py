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


def walk_tree(doc):
    """Every element of the decoded document tree (a dict with a "type"), depth first in reading order, with
    its 0-based page (an element without one is on the page of the element it stands in)."""

    def walk(value, page):
        if isinstance(value, dict):
            page = value.get("page", page)
            if "type" in value:
                yield value, page
            for item in value.values():
                yield from walk(item, page)
        elif isinstance(value, list):
            for item in value:
                yield from walk(item, page)

    yield from walk(doc.to_json()["elements"], 0)


def node_texts(node):
    """An element's own texts: its text, and a table's cell texts, headers first."""
    texts = [node["text"]] if isinstance(node.get("text"), str) else []
    if node.get("type") == "table":
        rows = [node.get("headers") or []] + list(node.get("data") or [])
        texts += [cell for row in rows for cell in row if isinstance(cell, str)]
    return texts


def tree_texts(doc):
    """The texts of the decoded document tree, table cells included, in order."""
    return [text for node, _ in walk_tree(doc) for text in node_texts(node)]


def rows_of(table):
    """A table's cell texts row by row, each row in column order."""
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], []).append((cell["col"], cell["text"]))
    return [[text for _, text in sorted(rows[r])] for r in sorted(rows)]
