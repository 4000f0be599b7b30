"""A table of key figures without vertical rules: its year between two rules across the page, labels
left, figures right-aligned, group labels alone on their rows, and a footnote set word by word
under it. The fixture is drawn by tests/fixtures/make_key_figures_fixture.py."""

import re
from pathlib import Path

import zirivar
from conftest import rows_of

FIXTURE = Path(__file__).resolve().parents[1] / "fixtures" / "tables" / "key_figures.pdf"


def test_key_figures_are_a_table_whose_total_row_is_no_heading():
    doc = zirivar.Document.open(str(FIXTURE))
    (table,) = doc.tables()
    # One column of labels, one of figures right-aligned whatever their widths.
    assert table["cols"] == 2
    figures = [cell for cell in table["cells"] if re.fullmatch(r"\(?[0-9.,]+\)?", cell["text"])]
    assert len(figures) == 10 and {cell["col"] for cell in figures} == {1}
    rows = rows_of(table)
    assert rows[0] == ["2024"]
    assert ["Class A"] in rows and ["Net asset value at 31 December", "5,111,372"] in rows
    assert rows[-1] == ["Total result per unit", "3.78"]
    assert [entry["text"] for entry in doc.outline()] == ["Key figures"]
    headings = [e["text"] for e in doc.to_json()["elements"] if e["type"] == "heading"]
    assert headings == ["Key figures"]
