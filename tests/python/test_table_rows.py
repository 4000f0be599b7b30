"""Rows of ruled tables on shared pages: wrapped column heads stay one row."""

import json
from pathlib import Path

import pytest

import zirivar

SHARED_TABLES = Path(__file__).resolve().parents[2].parent / "shared" / "corpus" / "pdf-tables"


def squeezed_rows(table):
    """The table's rows, each cell's text without white space."""
    grid = [[""] * table["cols"] for _ in range(table["rows"])]
    for cell in table["cells"]:
        grid[cell["row"]][cell["col"]] = "".join(cell["text"].split())
    return grid


def test_wrapped_heads_over_an_empty_key_column_stay_one_row():
    # Five lines of column heads between two rules, the state column empty beside them.
    path = SHARED_TABLES / "us-012.pdf"
    if not path.exists():
        pytest.skip("shared corpus not present")
    heads = ["".join(text.split()) for text in
             json.loads(path.with_suffix(".tables.json").read_text(encoding="utf-8"))[0][1]]
    (table,) = zirivar.Document.open(str(path)).tables()
    rows = squeezed_rows(table)
    assert heads in rows, rows[:6]
    assert rows[rows.index(heads) + 1][0] == "NC"
