"""Where a table's rows start: a caption or notes inside its frame stay out of it, a head row
between its own rules stays in it, and heads wrapped over several lines are one row."""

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
    # Heads wrapped onto a second line under a group label set without a rule: the label's line is
    # one row, the heads under it another, each head one cell.
    ("wrapped_heads.pdf",
     [["Age group", "Population"], ["Share (all ages)", "Share (adults)", "Total"],
      ["Under 5", "0.061", "3,533,692"], ["5 to 19", "0.207", "12,001,880"],
      ["20 to 39", "0.281", "0.362", "16,302,455"], ["40 to 59", "0.254", "0.327", "14,719,004"],
      ["60 and over", "0.197", "0.311", "11,426,110"]],
     ["Table 3. Population by age group"]),
    # Bold heads without rules, two lines over each code column and one centred between them over
    # each name column, over records one text a cell: the heads are the table's first row, each
    # head's lines in reading order, and no record loses its code.
    ("bold_heads_unruled.pdf",
     [["Code State", "State name", "Code Town", "Town name"],
      ["01", "Northland", "001", "Harbour"], ["01", "Northland", "002", "Riverside"],
      ["01", "Northland", "005", "Old Mill"], ["02", "Eastfield", "001", "Kingsbridge"],
      ["02", "Eastfield", "003", "Stonecross"], ["02", "Eastfield", "004", "Fairhaven"]],
     []),
    # Bold group labels alone in the first column, set at the records' pitch in one ruled band:
    # each label is a row of its own, and each record's values stay on the record's line.
    ("close_group_labels.pdf",
     [["Sample group", "Took part", "Did not", "Total"], ["All assigned (N=400):"],
      ["Younger cohort"], ["Program group", "85.1%", "14.9%", "100%"],
      ["Control group", "17.3%", "82.7%", "100%"], ["Older cohort"],
      ["Program group", "79.8%", "20.2%", "100%"], ["Control group", "13.9%", "86.1%", "100%"]],
     []),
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


def test_labelled_caption_over_a_framed_table_is_text(fixtures):
    # A caption opening with its label and number, and its second line set close under it, stand
    # between the page frame's running head and the table's head row: they are text, and the
    # table starts at its head row.
    doc = zirivar.Document.open(str(fixtures / "tables" / "labelled_caption_frame.pdf"))
    (table,) = doc.tables()
    rows = rows_of(table)
    assert rows[0][-1] == "DESCRIPTION AND VALIDITY"
    assert rows[-1][-1] == "Tax period ending"
    cell_texts = " ".join(cell["text"] for cell in table["cells"])
    texts = tree_texts(doc)
    for caption in ("Exhibit 4.2-7 (Cont. 2) (01-15-2019)", "Command Code ACCT Entity Display"):
        assert caption not in cell_texts
        assert caption in texts
