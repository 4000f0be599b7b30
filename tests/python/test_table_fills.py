"""Tables drawn with filled rectangles read as their pages show them: a boundary between two fills
of one colour shows nothing and parts no row, and a group label set off above its records is a
row of its own. The fixtures are drawn by tests/fixtures/make_fill_table_fixtures.py."""

import json
from pathlib import Path

import pytest

import zirivar

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"


def rows_of(table):
    """The cell texts row by row, each row in column order, empty cells as ""."""
    grid = [[""] * table["cols"] for _ in range(table["rows"])]
    for cell in table["cells"]:
        grid[cell["row"]][cell["col"]] = cell["text"]
    return grid


@pytest.mark.parametrize(
    "name, expected",
    [
        (
            # Cells laid as fills 3 pt apart; two of them carry a second fill of their own colour.
            "filled_cells.pdf",
            [
                ["Programme", "Budget"],
                ["Harbour works", "$1.1M"],
                ["Regional rail link between the northern towns and the capital (stage two)", "$0.3M"],
                ["Road repairs", "$0.44M"],
                ["Total", "$1.84M"],
            ],
        ),
        (
            # A label column shaded by stripes one line high; group labels above their records.
            "striped_labels.pdf",
            [
                ["Source", "Definition", "Examples"],
                ["Fixed:", "", ""],
                ["Large", "Ten tons a year or more of any one pollutant",
                 "Refineries, steel works, power plants"],
                ["Small", "Less than ten tons a year of any pollutant", "Dry cleaners, petrol stations"],
                ["Moving:", "", ""],
                ["Road", "Vehicles on public roads", "Cars, buses, trucks"],
                ["Other", "Engines off public roads", "Boats, tractors"],
            ],
        ),
    ],
)
def test_fill_drawn_tables_read_as_the_page_shows(name, expected):
    tables = zirivar.Document.open(str(TABLES / name)).tables()
    assert len(tables) == 1, [rows_of(t) for t in tables]
    assert rows_of(tables[0]) == expected


SHARED_TABLES = Path(__file__).resolve().parents[2].parent / "shared" / "corpus" / "pdf-tables"


def normalised(grid):
    return [[" ".join(text.split()) for text in row] for row in grid]


@pytest.mark.parametrize(
    "name, which",
    [
        ("us-010.pdf", [0]),  # cells laid as fills, a second fill of the cell's colour inside some
        ("us-011a.pdf", [0, 1]),  # budget tables of fills parted by white rules, wrapped names
    ],
)
def test_shared_fill_drawn_tables_read_as_their_truth(name, which):
    path = SHARED_TABLES / name
    if not path.exists():
        pytest.skip("shared corpus not present")
    truth = json.loads(path.with_suffix(".tables.json").read_text(encoding="utf-8"))
    found = [normalised(rows_of(t)) for t in zirivar.Document.open(str(path)).tables()]
    for table in (truth[k] for k in which):
        assert normalised(table) in found, (table[:3], [f[:3] for f in found])
