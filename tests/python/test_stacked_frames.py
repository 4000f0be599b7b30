"""Statistics tables stacked on one page, each framed by rules across the page with shorter rules
under its group labels, their notes and the next title between them. The fixture is drawn by
tests/fixtures/make_stacked_frames_fixture.py."""

from pathlib import Path

import zirivar
from conftest import rows_of

FIXTURE = Path(__file__).resolve().parents[1] / "fixtures" / "tables" / "stacked_frames.pdf"


def test_each_frame_is_a_table_headed_by_its_group_labels():
    tables = zirivar.Document.open(str(FIXTURE)).tables()
    assert [rows_of(t)[2][0] for t in tables] == ["45-54 (t1)", "45-54 (t2)", "45-54 (t3)"]
    for number, table in enumerate(tables, start=1):
        rows = rows_of(table)
        assert rows[0] == ["Age group", "Women", "Men"]
        assert rows[1] == ["No.", "Rate", "No.", "Rate"]
        assert rows[-1][0] == f"75-84 (t{number})" and len(rows) == 6
        women = next(cell for cell in table["cells"] if cell["text"] == "Women")
        assert (women["row"], women["col"], women["colspan"]) == (0, 1, 2)
        texts = " ".join(cell["text"] for cell in table["cells"])
        assert "confidence interval" not in texts and "TABLE" not in texts
