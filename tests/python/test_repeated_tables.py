"""A table a document sets page after page under the same head row is found on every page, also
where a page's rows fill its columns too thinly to pass for a table on their own. The fixture is
drawn by tests/fixtures/make_repeated_layout_fixtures.py."""

from pathlib import Path

import pytest

import zirivar
from conftest import rows_of

REPEATED = Path(__file__).resolve().parents[1] / "fixtures" / "tables" / "repeated_layout.pdf"
HEAD = ["LINE", "POSITION", "DESCRIPTION"]


@pytest.fixture(scope="module")
def tables_by_page():
    found = {}
    for table in zirivar.Document.open(str(REPEATED)).tables():
        found.setdefault(table["first_page"], []).append(rows_of(table))
    return found


@pytest.mark.parametrize("page, first_record, last_record", [
    # Most lines list codes under one description: the head row leads the table.
    (3, ["13", "54-55"], ["13", "79", "Cross Reference Type"]),
    # The head row set off from a few records by a blank line still heads them.
    (4, ["14", "01-03", "Transaction Code"], ["14", "06-15"]),
])
def test_later_page_of_a_repeated_layout_keeps_its_table(tables_by_page, page, first_record,
                                                         last_record):
    (rows,) = tables_by_page.get(page, [[]])
    assert rows[:1] == [HEAD], rows
    assert rows[1][:len(first_record)] == first_record, rows
    assert any(row[:len(last_record)] == last_record for row in rows[1:]), rows


@pytest.mark.parametrize("page", [3, 4])
def test_note_and_footer_under_a_repeated_layout_stay_out_of_it(tables_by_page, page):
    (rows,) = tables_by_page.get(page, [[]])
    texts = " ".join(" ".join(row) for row in rows)
    assert rows[:1] == [HEAD] and len(rows) > 2, rows
    assert "Note:" not in texts and "printed" not in texts, rows
