"""Tables set in a monospaced font beside code listings in the same font: the table is read in its
rows and columns, the listing stays text. The fixtures are drawn by
tests/fixtures/make_mono_table_fixtures.py."""

from pathlib import Path

import pytest

import zirivar

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"

SIZES = [
    ["Proportion", "1.0", "1.1", "1.2", "1.3"],
    ["0.99", "800", "880", "960", "1,040"],
    ["0.95", "160", "176", "192", "208"],
    ["0.90", "80", "88", "96", "104"],
    ["0.56-0.74", "30", "33", "36", "39"],
    ["0.50", "30", "33", "36", "39"],
    ["0.10", "80", "88", "96", "104"],
    ["0.01", "800", "880", "960", "1,040"],
]

WORDS = [
    ["Score", "Word", "Kind", "Count"],
    ["0.91", "#jobs", "tag", "412"],
    ["0.88", "great", "adjective", "--"],
    ["0.85", "#hiring", "tag", "377"],
    ["0.80", "team", "noun", "--"],
    ["0.77", "remote", "adjective", "260"],
    ["0.71", "#work", "tag", "--"],
    ["0.66", "apply", "verb", "198"],
    ["0.62", "today", "adverb", "--"],
]

LISTING_WORDS = "def totals(groups): # one sum per group"


def rows_of(table):
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], []).append((cell["col"], cell["text"]))
    return [[text for _, text in sorted(rows[r])] for r in sorted(rows)]


def tree_texts(doc):
    """The texts of the tree's top elements other than tables, white space made single."""
    out = []
    for element in doc.to_json()["elements"]:
        if element["type"] != "table" and "text" in element:
            out.append(" ".join(element["text"].split()))
    return out


@pytest.mark.parametrize("name, rows", [
    # Each row one string: columns parted by spaces and dot leaders only, figures right-aligned
    # ("960 1,040" one space apart), a line of dashes under the head row.
    ("mono_text_table.pdf", SIZES),
    # Ruled cells holding tags and dashes, which a listing's comment markers must not be taken for.
    ("mono_ruled_table.pdf", WORDS),
])
def test_monospaced_table_is_read_in_its_cells_and_the_listing_stays_text(name, rows):
    doc = zirivar.Document.open(str(TABLES / name))
    tables = doc.tables()
    assert len(tables) == 1, [rows_of(t)[:2] for t in tables]
    assert rows_of(tables[0]) == rows
    # The listing under the table is no table and reads on its lines as the page sets them.
    texts = tree_texts(doc)
    assert any(LISTING_WORDS in text for text in texts), texts
    assert not any("-----" in cell["text"] for cell in tables[0]["cells"])


def test_listing_with_block_comments_lined_up_is_no_table():
    # Two block comments whose closing marks stand in one column over the statement they explain.
    doc = zirivar.Document.open(str(TABLES / "mono_sql_listing.pdf"))
    assert doc.tables() == []
    words = " ".join(tree_texts(doc))
    assert "/* Rows each user may read */ /* Columns each user may read */ ALTER TABLE" in words, words
