"""Tables found in untagged PDFs from their rules and text alignment, compared with what the pages
show. The fixtures are drawn by tests/fixtures/make_table_fixtures.py."""

from pathlib import Path

import pytest

import zirivar

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"


def open_fixture(name):
    return zirivar.Document.open(str(TABLES / name))


def only_table(doc):
    tables = doc.tables()
    assert len(tables) == 1, [t["cells"][:3] for t in tables]
    return tables[0]


def rows_of(table):
    """The cell texts row by row, each row in column order."""
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], []).append((cell["col"], cell["text"]))
    return [[text for _, text in sorted(rows[r])] for r in sorted(rows)]


def test_ruled_grid_with_bold_header():
    table = only_table(open_fixture("ruled_4x4.pdf"))
    assert (table["rows"], table["cols"]) == (4, 4)
    assert (table["first_page"], table["last_page"], table["is_cross_page"]) == (1, 1, False)
    expected = [
        ["Item", "North", "South", "Total"],
        ["Bolts", "120", "80", "200"],
        ["Nuts", "300", "150", "450"],
        ["Washers", "75", "25", "100"],
    ]
    cells = {(c["row"], c["col"]): c for c in table["cells"]}
    for r, row in enumerate(expected):
        for col, text in enumerate(row):
            cell = cells[(r, col)]
            assert cell["text"] == text
            assert (cell["rowspan"], cell["colspan"]) == (1, 1)
    # The heading and the sentence above the grid stay outside it.
    texts = {c["text"] for c in table["cells"]}
    assert "Inventory summary" not in texts
    assert 0.0 < table["bbox"]["y"] < 0.2


def test_title_cell_spans_the_columns():
    table = only_table(open_fixture("spanned_title.pdf"))
    assert (table["rows"], table["cols"]) == (4, 3)
    title = table["cells"][0]
    assert title["text"] == "Regional sales in thousands of euros, 2024"
    assert (title["row"], title["col"], title["rowspan"], title["colspan"]) == (0, 0, 1, 3)
    assert rows_of(table)[1:] == [
        ["Region", "First half", "Second half"],
        ["Alpine", "410", "455"],
        ["Coastal", "388", "402"],
    ]


def test_table_ruled_between_rows_only():
    table = only_table(open_fixture("horizontal_rules.pdf"))
    assert table["rows"] == 4
    assert rows_of(table) == [
        ["Country", "Capital", "Population"],
        ["Norway", "Oslo", "5.5 million"],
        ["Chile", "Santiago", "19.6 million"],
        ["Kenya", "Nairobi", "54.0 million"],
    ]
    # Each text column keeps one grid column from row to row.
    by_text = {c["text"]: c["col"] for c in table["cells"]}
    assert by_text["Country"] == by_text["Norway"] == by_text["Kenya"]
    assert by_text["Capital"] == by_text["Oslo"] == by_text["Nairobi"]
    assert by_text["Population"] == by_text["5.5 million"] < table["cols"]
    # One grid column per text column, and no cell spans the alignments of its own column.
    assert table["cols"] == 3
    assert {(c["rowspan"], c["colspan"]) for c in table["cells"]} == {(1, 1)}


def test_ruleless_columns():
    table = only_table(open_fixture("ruleless.pdf"))
    assert rows_of(table) == [
        ["Month", "Rain (mm)", "Days"],
        ["January", "48", "9"],
        ["February", "41", "8"],
        ["March", "52", "10"],
        ["April", "60", "11"],
    ]
    assert "Monthly rainfall" not in {c["text"] for c in table["cells"]}


def test_table_continued_on_the_next_page():
    doc = open_fixture("continued.pdf")
    table = only_table(doc)
    assert (table["first_page"], table["last_page"], table["is_cross_page"]) == (1, 2, True)
    assert (table["rows"], table["cols"]) == (13, 3)
    rows = rows_of(table)
    assert rows[0] == ["Part", "Supplier", "Price"]
    assert rows[1] == ["P-001", "Acme", "3.00"]
    assert rows[8] == ["P-008", "Acme", "24.00"]
    assert rows[9] == ["P-009", "Acme", "27.00"], "first row of the second page"
    assert rows[12] == ["P-012", "Acme", "36.00"]
    # The note under the table on page 2 is not part of it.
    assert all("Prices are" not in c["text"] for c in table["cells"])
    assert doc.page(1).table_count() == 1 and doc.page(2).table_count() == 1


@pytest.mark.parametrize("name", ["prose.pdf", "two_column_prose.pdf"])
def test_prose_is_not_a_table(name):
    doc = open_fixture(name)
    assert "committee met on three occasions" in doc.text()
    assert doc.tables() == []
    assert doc.table_count() == 0


def test_next_page_table_in_other_columns_is_a_new_table():
    tables = open_fixture("next_page_table.pdf").tables()
    assert [(t["first_page"], t["last_page"], t["rows"], t["cols"]) for t in tables] == [
        (1, 1, 5, 3),
        (2, 2, 5, 3),
    ]
    assert rows_of(tables[0])[-1] == ["P-004", "Acme", "4.00"]
    assert rows_of(tables[1])[0] == ["Town", "Depot", "Staff"]


def test_backgrounds_and_off_page_marks_make_no_table():
    doc = open_fixture("backgrounds.pdf")
    assert "committee met on three occasions" in doc.text()
    assert doc.tables() == []
