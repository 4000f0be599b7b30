"""A fully ruled table whose labels and descriptions wrap onto further lines within their cells:
each ruled band is one row. The fixture is drawn by tests/fixtures/make_wrapped_ruled_fixture.py."""

from pathlib import Path

import zirivar
from conftest import rows_of

FIXTURE = Path(__file__).resolve().parents[1] / "fixtures" / "tables" / "wrapped_ruled_cells.pdf"


def test_each_ruled_band_is_one_row_whatever_its_lines():
    (table,) = zirivar.Document.open(str(FIXTURE)).tables()
    rows = rows_of(table)
    assert [row[0] for row in rows] == [
        "Type", "Visual analog scale (VAS)", "Likert scale", "Recording of events as they occur",
        "Checklist"]
    assert rows[3][1] == ("Specific events are recorded as they occur using an event log that can "
                          "be included in a patient diary or other reporting system.")
