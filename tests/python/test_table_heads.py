"""Where a table's first row starts: a caption or notes inside its frame stay out of it, and a head
row between its own rules stays in it."""

import pytest

import zirivar
from conftest import rows_of, tree_texts

CASES = [
    # A bold caption across the frame's top band and notes in another font across its bottom band:
    # the table starts with its heads and ends with its last record; caption and notes are text.
    ("framed_exhibit.pdf",
     [["Designation", "Identified", "Not identified"], ["Low-performing", "34%", "3%"],
      ["No special designation", "11%", "33%"], ["High-performing", "2%", "18%"],
      ["Other or not sure", "14%", "9%"]],
     ["Exhibit 7", "Note: percentages are of the schools in each column."]),
    # Side heads and paragraphs under a running head's rule as wide as the table: the table's head
    # row of years between its top rules is its first row, the page's text none of it.
    ("years_under_running_rule.pdf",
     [["1994", "1997", "2003"], ["Lowest", "$9,594 or less", "$22,400 or less", "$34,000 or less"],
      ["Lower middle", "$9,595-$17,992", "$22,401-$29,992", "$34,001-$48,000"],
      ["Upper middle", "$17,993-$25,771", "$29,993-$40,888", "$48,001-$66,900"],
      ["Highest", "Over $25,771", "Over $40,888", "Over $66,900"]],
     ["AGEDEG", "Salary in three years"]),
]


@pytest.mark.parametrize("name, rows, outside", CASES, ids=[case[0] for case in CASES])
def test_table_starts_at_its_first_row(fixtures, name, rows, outside):
    doc = zirivar.Document.open(str(fixtures / "tables" / name))
    (table,) = doc.tables()
    assert rows_of(table) == rows
    cell_texts = " ".join(cell["text"] for cell in table["cells"])
    texts = " ".join(tree_texts(doc))
    for piece in outside:
        assert piece not in cell_texts
        assert piece in texts
