"""Figures whose labels line up like a table's cells, and words of prose between displayed
formulas, read as text, never as a table; tables whose cells hold runs of words, or whose row
labels stand outside their rules, are read whole. The fixtures are drawn by
tests/fixtures/make_table_figure_fixtures.py."""

from pathlib import Path

import pytest

import zirivar
from conftest import rows_of

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"


def open_fixture(name):
    return zirivar.Document.open(str(TABLES / name))


# Each case: the fixture and words of its labels that the page's text must hold.
FIGURE_CASES = [
    # A sentence's words turned upright in a row above and again below, joined by slanted strokes.
    ("rotated_labels_figure.pdf", ["Layer 3 connections", "river", "course", "asking"]),
    # Tokens of a markup sequence, each in a coloured box fitted to it, indented by nesting.
    ("token_figure.pdf", ["HTML sequence of a table", "colspan=2", "rowspan=3", "</table>",
                          "Figure 3."]),
    # A grid of letters, each white in a box coloured by its kind, runs of boxes merged, a tag
    # right of each row.
    ("token_grid_figure.pdf", ["Structure tokens, length 30", "NL", "Figure 2."]),
    # Words of a paragraph standing one under another between displayed fractions, whose bars
    # have the formulas' sides level with them at both ends.
    ("fractions_in_prose.pdf", ["exp(-e) <=", "Pr(z' + N)", "that", "then", "sum"]),
]


@pytest.mark.parametrize("name,words", FIGURE_CASES, ids=[name for name, _ in FIGURE_CASES])
def test_figure_of_labels_is_no_table(name, words):
    doc = open_fixture(name)
    assert doc.tables() == []
    assert not [e for e in doc.to_json()["elements"] if e["type"] == "table"]
    text = doc.text()
    missing = [word for word in words if word not in text]
    assert not missing, text


# Each case: the fixture and some of its table's rows, as the page shows them.
WORD_RUN_TABLE_CASES = [
    # Labels and descriptions of several words set flush right, framed by three long rules.
    ("flush_right_descriptions.pdf", [
        ["Variable", "Assumption"],
        ["Population", "Projections agree with the national population estimates"],
        ["Disposable income per person in constant dollars",
         "Annual percent changes range between -1.9% and 2.2%"],
        ["Age 25 and over", "Remains between 5.3% and 7.9%"],
    ]),
]


@pytest.mark.parametrize("name,rows", WORD_RUN_TABLE_CASES,
                         ids=[name for name, _ in WORD_RUN_TABLE_CASES])
def test_table_of_word_runs_is_a_table(name, rows):
    tables = open_fixture(name).tables()
    assert len(tables) == 1, tables
    found = rows_of(tables[0])
    missing = [row for row in rows if row not in found]
    assert not missing, found


# Each case: the fixture and some of its table's rows, as the page shows them.
LABEL_COLUMN_CASES = [
    # Row labels with leader dots left of the rules, under a head set across two header rows;
    # no rule between the body rows.
    ("open_label_column.pdf", [
        ["Category", "2005", "2010"],
        ["All people . . . . . . . . . . . . .", "18.6", "0.3", "18.1", "0.3", "-0.5"],
        ["Female . . . . . . . . . . . . . .", "19.0", "0.3", "18.3", "0.4", "-0.7"],
        ["Asian alone . . . . . . . . . . .", "14.5", "1.3", "14.5", "1.1", "0.0"],
    ]),
]


@pytest.mark.parametrize("name,rows", LABEL_COLUMN_CASES,
                         ids=[name for name, _ in LABEL_COLUMN_CASES])
def test_row_labels_outside_the_rules_are_the_first_column(name, rows):
    tables = open_fixture(name).tables()
    assert len(tables) == 1, tables
    found = rows_of(tables[0])
    missing = [row for row in rows if row not in found]
    assert not missing, found
