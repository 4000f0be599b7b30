"""Figures whose labels line up like a table's cells read as text, never as a table. The fixtures
are drawn by tests/fixtures/make_table_figure_fixtures.py."""

from pathlib import Path

import pytest

import zirivar

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"

# Each case: the fixture and words of its labels that the page's text must hold.
FIGURE_CASES = [
    # A sentence's words turned upright in a row above and again below, joined by slanted strokes.
    ("rotated_labels_figure.pdf", ["Layer 3 connections", "river", "course", "asking"]),
]


@pytest.mark.parametrize("name,words", FIGURE_CASES, ids=[name for name, _ in FIGURE_CASES])
def test_figure_of_labels_is_no_table(name, words):
    doc = zirivar.Document.open(str(TABLES / name))
    assert doc.tables() == []
    assert not [e for e in doc.to_json()["elements"] if e["type"] == "table"]
    text = doc.text()
    missing = [word for word in words if word not in text]
    assert not missing, text
