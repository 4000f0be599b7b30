"""Tables set in a monospaced font beside code listings in the same font: the table is read in its
rows and columns, the listing stays text. The fixtures are drawn by
tests/fixtures/make_mono_table_fixtures.py."""

from pathlib import Path

import pytest

import zirivar
from conftest import rows_of

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"

RANGED_SIZES = [
    ["Proportion", "1.0", "1.1", "1.2", "1.3"],
    ["0.99", "800", "880", "960", "1,040"],
    ["0.95", "160", "176", "192", "208"],
    ["0.56-0.74", "30", "33", "36", "39"],
    ["0.50", "30", "33", "36", "39"],
    ["0.26-0.44", "30", "33", "36", "39"],
    ["0.05", "160", "176", "192", "208"],
    ["0.01", "800", "880", "960", "1,040"],
]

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
    # The same with the labels' head centred over them and two ranged labels ending together.
    ("mono_centred_head.pdf", RANGED_SIZES),
    # Ruled cells holding tags and dashes, which a listing's comment markers must not be taken for.
    ("mono_ruled_table.pdf", WORDS),
])
def test_monospaced_table_is_read_in_its_cells_and_the_listing_stays_text(name, rows):
    doc = zirivar.Document.open(str(TABLES / name))
    tables = doc.tables()
    assert len(tables) == 1, [rows_of(t)[:2] for t in tables]
    assert rows_of(tables[0]) == rows
    # No column stands empty between them.
    assert tables[0]["cols"] == len(rows[0])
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


SHARED = Path(__file__).resolve().parents[2].parent / "shared" / "corpus"


def shared_doc(name):
    path = SHARED / name
    if not path.is_file():
        pytest.skip(f"no shared corpus file {name}")
    return zirivar.Document.open(str(path))


def test_shared_monospaced_table_reads_in_its_columns():
    # Rows set as one Courier string each, figures right-aligned under their design effects.
    doc = shared_doc("pdf-tables/us-034.pdf")
    found = [rows_of(t) for t in doc.tables()]
    assert any(["0.99", "1,360", "1,440", "1,520", "1,600", "2,000", "2,400", "2,800"] in rows
               and ["0.56-.74", "51", "54", "57", "60", "75", "90", "105"] in rows
               for rows in found), [rows[:2] for rows in found]
    assert not any("---" in text for rows in found for row in rows for text in row)


@pytest.mark.parametrize("name, line", [
    # Code whose comments stand in a column of their own, and SQL whose block comments close in one.
    ("pdf-realworld/tracemonkey.pdf", "// load primes from the trace activation record"),
    ("pdf-regress/docling/redp5110_sampled.pdf", "*/"),
])
def test_shared_listings_in_aligned_columns_are_no_tables(name, line):
    doc = shared_doc(name)
    cells = [cell["text"] for t in doc.tables() for cell in t["cells"]]
    assert not any(line in text for text in cells)
    assert any(line in text for text in tree_texts(doc))


def test_shared_key_figures_total_row_is_a_table_row_not_a_heading():
    doc = shared_doc("pdf-camelot/edge_tol.pdf")
    (table,) = doc.tables()
    assert rows_of(table)[-1] == ["Total investment result per unit", "3.78"]
    assert [entry["text"] for entry in doc.outline()] == ["Key figures"]
