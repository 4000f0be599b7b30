"""A page of record cards: equal stroked boxes set a little apart in rows and columns, each with a
number box, an identifier and a photo box inside it. The fixture is drawn by
tests/fixtures/make_card_grid_fixture.py."""

from pathlib import Path

import zirivar

FIXTURE = Path(__file__).resolve().parents[1] / "fixtures" / "tables" / "card_grid.pdf"


def test_each_card_is_one_cell_holding_its_own_record():
    doc = zirivar.Document.open(str(FIXTURE))
    (table,) = doc.tables()
    assert (table["rows"], table["cols"]) == (4, 3)
    cells = {(cell["row"], cell["col"]): cell["text"] for cell in table["cells"]}
    assert len(cells) == 12
    for (row, col), text in cells.items():
        number = row * 3 + col + 1
        # The card's number, identifier and lines, in reading order, and nothing of another card.
        assert text == (f"{number} ID{number:07d} Name : Person {number} "
                        f"House No : {number * 7} Age : {20 + number}")
