"""Tables found in untagged PDFs from their rules and text alignment, compared with what the pages
show. The fixtures are drawn by tests/fixtures/make_table_fixtures.py."""

import re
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


def json_tables(doc, page):
    elements = doc.to_json()["elements"]
    return [e for e in elements if e["type"] == "table" and e["page"] == page - 1]


def assert_grid_covers_cells(doc, table):
    """rows and cols cover every cell, the grid starts at row 0 and column 0, and the JSON tree's
    table places each cell's text at its own row and column."""
    cells = table["cells"]
    assert cells
    assert min(c["row"] for c in cells) == 0 and min(c["col"] for c in cells) == 0
    for cell in cells:
        assert cell["row"] + cell["rowspan"] <= table["rows"], cell
        assert cell["col"] + cell["colspan"] <= table["cols"], cell
    (tree,) = json_tables(doc, table["first_page"])
    assert (tree["rows"], tree["cols"]) == (table["rows"], table["cols"])
    grid = [tree["headers"]] + tree["data"]
    assert len(grid) == table["rows"] and all(len(row) == table["cols"] for row in grid)
    for cell in cells:
        assert grid[cell["row"]][cell["col"]] == cell["text"]


def body_rows_of(table):
    """The non-empty rows' cell texts, each row in column order."""
    return [row for row in rows_of(table) if any(text.strip() for text in row)]


LONG_LABEL_TABLE = [
    ["2022", "2023", "2022", "2023"],
    ["Eastern and Central Lowlands", "60,400", "61,200", "42,600", "43,100"],
    ["Ashby", "50,000", "50,500", "15,000", "15,200"],
    ["Brill", "70,000", "71,200", "45,500", "46,000"],
    ["Colne", "40,000", "40,800", "16,000", "16,400"],
    ["Dunmore", "80,000", "81,000", "36,000", "36,900"],
    ["Eldon", "25,000", "25,300", "60,000", "61,000"],
    ["Other southern producers", "80,000", "80,900", "19,000", "19,100"],
]

# One PDF per way a table's grid went wrong; each table stands alone on its page between
# paragraphs of running text, which stay outside it.
GRID_CASES = [
    (
        "empty_row.pdf",
        1,
        [["Office", "Staff", "Budget"], ["Arden", "12", "340"], ["Bexley", "9", "215"],
         ["Corran", "15", "402"]],
    ),
    (
        "row_labels.pdf",
        1,
        [["2021", "2022", "2023"]]
        + [[label] + [str(100 + 7 * r + 3 * k) for k in range(3)]
           for r, label in enumerate(["Wheat", "Barley", "Oats", "Rye", "Maize"])],
    ),
    (
        "sparse_rules.pdf",
        1,
        [["Name", "Count", "Share"], ["Alpha", "14", "21%"], ["Beta", "22", "33%"],
         ["Gamma", "9", "13%"], ["Delta", "22", "33%"], ["Total", "67", "100%"]],
    ),
    (
        "sparse_rules.pdf",
        2,
        [["Name", "Count", "Share"], ["Alpha", "14", "21%"], ["Beta", "22", "33%"],
         ["Gamma", "9", "13%"], ["Delta", "22", "33%"], ["Total", "67", "100%"]],
    ),
    (
        "ruleless_dense.pdf",
        1,
        [["District", "Schools", "Pupils", "Teachers"]]
        + [["District %s" % name, str(10 + 3 * k), str(1200 + 157 * k), str(80 + 11 * k)]
           for k, name in enumerate(["North", "East", "South", "West", "Upper", "Lower", "Inner",
                                     "Outer"])],
    ),
    ("long_row_labels.pdf", 1, LONG_LABEL_TABLE),
    ("long_row_labels.pdf", 2, LONG_LABEL_TABLE),
    (
        "shaded_cells.pdf",
        1,
        [["Region name", "Sales 2023", "Sales 2024"], ["Harbour", "310", "344"],
         ["Uplands", "205", "231"], ["Valley", "188", "190"]],
    ),
    (
        "doubled_rules.pdf",
        1,
        [["Item", "Unit", "Price"], ["Paper", "ream", "4.20"], ["Toner", "box", "38.00"],
         ["Pens", "pack", "2.75"]],
    ),
]


# The same tables again, each alone on its page without the running text.
# (sparse_rules.pdf's two pages, alone, are one table: below; long_row_labels.pdf is a case of the
# running text around a table only.)
GRID_CASES_ALONE = [(name.replace(".pdf", "_alone.pdf"), page, expected) for name, page, expected in GRID_CASES
                    if name not in ("sparse_rules.pdf", "long_row_labels.pdf")]


@pytest.mark.parametrize(
    "name,page,expected",
    GRID_CASES + GRID_CASES_ALONE,
    ids=["%s-p%d" % (name, page) for name, page, _ in GRID_CASES + GRID_CASES_ALONE],
)
def test_each_row_of_a_table_is_one_grid_row(name, page, expected):
    doc = open_fixture(name)
    tables = doc.page(page).tables()
    assert len(tables) == 1, [t["cells"][:3] for t in tables]
    table = tables[0]
    assert body_rows_of(table) == expected
    if not name.endswith("_alone.pdf"):
        # The paragraphs above and below stay outside the table.
        texts = " ".join(c["text"] for c in table["cells"])
        assert "regional offices" not in texts and "method of collection" not in texts
        assert "regional offices" in doc.page(page).text()
    assert_grid_covers_cells(doc, table)
    # No empty column: every column holds some text.
    assert {c["col"] for c in table["cells"] if c["text"].strip()} == set(range(table["cols"]))


def test_table_repeating_its_header_on_the_next_page_continues_there():
    # The two tables of sparse_rules.pdf without the running text: the second page starts with the
    # first page's header row, so it continues that table; its rows follow, none written twice.
    doc = open_fixture("sparse_rules_alone.pdf")
    (table,) = doc.tables()
    assert (table["first_page"], table["last_page"], table["is_cross_page"]) == (1, 2, True)
    body = [["Alpha", "14", "21%"], ["Beta", "22", "33%"], ["Gamma", "9", "13%"], ["Delta", "22", "33%"],
            ["Total", "67", "100%"]]
    assert body_rows_of(table) == [["Name", "Count", "Share"]] + body + body
    assert_grid_covers_cells(doc, table)


def test_text_beside_a_table_does_not_split_it():
    doc = open_fixture("row_labels.pdf")
    table = only_table(doc)
    assert "revised" not in {c["text"] for c in table["cells"]}
    elements = [e["type"] if e["type"] == "table" else e.get("text") for e in doc.to_json()["elements"]]
    assert elements.index("table") < elements.index("revised")


def test_blank_row_keeps_its_place_inside_the_grid():
    table = only_table(open_fixture("empty_row.pdf"))
    assert table["rows"] == 5
    by_text = {c["text"]: c["row"] for c in table["cells"]}
    assert (by_text["Arden"], by_text["Bexley"], by_text["Corran"]) == (1, 3, 4)


def test_rules_across_the_white_between_column_groups_keep_one_table():
    # Two groups of a long label and a rate, a white band about two ems wide between them, the
    # rules between the rows drawn across it: one table, each row with its own four cells.
    doc = open_fixture("rates_groups.pdf")
    table = only_table(doc)
    assert table["cols"] == 4
    assert rows_of(table) == [
        ["Principal and interest", "Rate p.a.", "Interest only", "Rate p.a."],
        ["Standard variable rate", "5.37% (5.51%)", "Variable interest only", "5.92% (5.73%)"],
        ["One year fixed rate", "4.04% (5.38%)", "One year interest only", "4.69% (5.45%)"],
        ["Two year fixed rate", "3.94% (5.25%)", "Two year interest only", "4.44% (5.34%)"],
        ["Three year fixed rate", "3.94% (5.13%)", "Three year interest only", "4.49% (5.27%)"],
        ["Four year fixed rate", "4.24% (5.12%)", "Four year interest only", "4.79% (5.31%)"],
        ["Five year fixed rate", "4.24% (5.04%)", "Five year interest only", "5.04% (5.37%)"],
    ]
    elements = doc.to_json()["elements"]
    assert [element["type"] for element in elements] == ["heading", "table"]


def element_texts(doc):
    """The tree's top elements in reading order: ("table", "") for a table, else (type, text)."""
    out = []
    for element in doc.to_json()["elements"]:
        if element["type"] == "table":
            out.append(("table", ""))
        elif "text" in element:
            out.append((element["type"], element["text"]))
        elif "spans" in element:
            out.append((element["type"], " ".join(span["text"] for span in element["spans"])))
    return out


def test_boxed_word_and_chart_beside_a_table_stay_text():
    doc = open_fixture("boxed_word_and_chart.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (4, 3)
    assert rows_of(table) == [
        ["Crop", "2023", "2024"],
        ["Wheat", "7.9", "8.2"],
        ["Barley", "5.6", "5.9"],
        ["Oats", "3.1", "3.4"],
    ]
    # The boxed word, the chart's labels and its legend are text, read before the table they stand
    # above, and the sentence under the table after it.
    elements = element_texts(doc)
    at_table = elements.index(("table", ""))
    before = " ".join(text for _, text in elements[:at_table])
    for word in ["Draft", "Tonnes per hectare", "80%", "30%", "Wheat Barley Oats Rye", "100"]:
        assert word in before, (word, before)
    assert before.index("Harvest report") < before.index("Wheat Barley Oats Rye")
    assert "Yields rose for every crop" in " ".join(text for _, text in elements[at_table + 1:])


def test_table_with_a_two_level_header_and_group_rows_is_one_table():
    doc = open_fixture("grouped_header.pdf")
    table = only_table(doc)
    # Two header rows, three region rows and fourteen district rows; the row labels and ten years.
    assert (table["rows"], table["cols"]) == (19, 11)
    assert_grid_covers_cells(doc, table)
    cells = {(c["row"], c["col"]): c for c in table["cells"]}
    # Each group label spans the five years its rule covers.
    assert {(c["text"], c["col"], c["colspan"]) for c in table["cells"] if c["row"] == 0} == {
        ("Actual", 1, 5),
        ("Projected", 6, 5),
    }
    rows = rows_of(table)
    assert rows[1] == ["District"] + [str(year) for year in range(2019, 2029)]
    # A region row holds its label alone; the district rows under it their own figures.
    assert rows[2] == ["Northern region"] and cells[(2, 0)]["colspan"] == 1
    assert rows[3] == ["Ashby"] + ["%.1f" % (10 + 0.4 * k) for k in range(10)]
    assert rows[8] == ["Central region"]
    assert rows[9][0] == "Fenwick" and rows[9][1] == "11.3"
    assert rows[18][0] == "Norley" and rows[18][-1] == "31.0"
    # The title above and the note below are text around the table.
    elements = element_texts(doc)
    at_table = elements.index(("table", ""))
    assert "Households by district" in elements[at_table - 1][1]
    assert elements[at_table + 1][1].startswith("Source: district returns.")


def test_figure_table_under_a_lone_header_rule_is_found():
    doc = open_fixture("figures_45.pdf")
    table = only_table(doc)
    # Three header lines and 45 rows of figures; the row labels and six columns of figures.
    assert (table["rows"], table["cols"]) == (48, 7)
    assert_grid_covers_cells(doc, table)
    rows = rows_of(table)
    assert rows[0] == ["Coal", "Oil", "Gas", "Power", "Heat", "All"]
    assert rows[1] == ["Sector", "and", "and", "and", "from", "from", "fuels"]
    assert rows[2] == ["coke", "tar", "LPG", "grid", "plant", "used"]
    for number, row in enumerate(rows[3:], start=1):
        assert row[0] == "Sector %d" % number and len(row) == 7, row
    assert rows[3] == ["Sector 1", "4.9", "..", "0.7", "..", "1.2", "7.4"]
    assert rows[47] == ["Sector 45", "13,809.9", "55,978.2", "3,337.2", "51,353.5", "41,070.6", "6.7"]
    (tree,) = json_tables(doc, 1)
    assert tree["headers"] == ["", "Coal", "Oil", "Gas", "Power", "Heat", "All"]
    assert element_texts(doc)[0] == ("heading", "Annex table: consumption of fuels by sector")


def test_wrapped_cells_of_a_framed_table_stay_in_their_record():
    doc = open_fixture("wrapped_cells.pdf")
    table = only_table(doc)
    # The header, two records without document and date, four records whose descriptions wrap onto
    # further lines, and a group row: one row per record, not one per line.
    assert (table["rows"], table["cols"]) == (8, 5)
    assert_grid_covers_cells(doc, table)
    rows = rows_of(table)
    assert rows[0] == ["Document", "Date", "Payee", "Description", "Amount"]
    # Lines with figures of their own are records, though their first columns are empty.
    assert rows[1] == ["Ashby, Jane", "District director", "3,750.00"]
    assert rows[2] == ["Brook, Tom", "Staff assistant", "2,100.00"]
    assert rows[3] == ["D-0001", "05/03/2019", "City Travel",
                       "Staff transport airfare for J Ashby to the capital", "920.68"]
    assert rows[4] == ["D-0002", "05/24/2019", "City Travel",
                       "Staff transport airfare for T Brook to the coast and back by rail", "907.96"]
    # A group label alone in the first column starts a row of its own.
    assert rows[5] == ["Second quarter"]
    assert rows[6] == ["D-0003", "06/13/2019", "Rail Company", "Train fare", "618.00"]
    assert rows[7] == ["D-0004", "06/20/2019", "City Travel",
                       "Member transport airfare to the capital and return", "553.30"]
    elements = element_texts(doc)
    at_table = elements.index(("table", ""))
    assert elements[at_table - 1][1] == "Statement of expenditures, second half"
    assert elements[at_table + 1][1] == "Amounts in dollars, as posted."


def test_wrapped_cells_of_a_ruleless_table_stay_in_their_record():
    # Each description's further lines (words only, code and part empty, close under the line
    # above) belong to its record; the next record starts with its code.
    doc = open_fixture("ruleless_wrapped.pdf")
    table = only_table(doc)
    assert table["rows"] == 6
    assert rows_of(table) == [
        ["Code", "Part", "Description", "Price"],
        ["A-101", "Hinge", "Steel hinge for cabinet doors", "4.20"],
        ["A-102", "Latch", "Magnetic latch", "2.75"],
        ["B-210", "Bracket", "Corner bracket, zinc plated, with four screws", "1.90"],
        ["B-215", "Shelf pin", "Brass pin", "0.35"],
        ["C-330", "Handle", "Oak handle with brass fittings", "6.80"],
    ]
    elements = element_texts(doc)
    assert elements[0] == ("heading", "Hardware price list")
    assert elements[elements.index(("table", "")) + 1:] == [("paragraph", "Prices in euros, before tax.")]


def test_framed_questions_with_answers_under_them_are_no_table():
    # Answer lines under each question's text go on no record of a table: the lines are judged one
    # by one, and only one line in four stands in two columns.
    doc = open_fixture("framed_quiz.pdf")
    assert doc.tables() == []
    text = doc.text()
    order = ["Q1. Which of these statements", "A normal pH rules out", "Q2. Which findings",
             "Stones seen on the scan", "Q3. Which of these can cause", "Q4. Which treatments",
             "Watching the levels"]
    positions = [text.find(piece) for piece in order]
    assert -1 not in positions and positions == sorted(positions), (positions, text)


def test_a_patterned_background_of_rules_under_text_is_no_table():
    # The bands cross every panel and run through its texts; the grid they make is nearly all
    # empty. The panels read as text, top to bottom, each title before its figure and lines.
    doc = open_fixture("poster_grid.pdf")
    assert doc.tables() == []
    elements = element_texts(doc)
    assert ("table", "") not in elements
    text = "\n".join(text for _, text in elements)
    order = ["Friends of the Park", "Volunteers by season", "412", "Spring brought the most helpers yet.",
             "Most came back for the autumn work.", "Trees planted", "1,250",
             "Willow by the pond, where it is wet.", "Paths repaired", "Gravel covers the stretch by the gate.",
             "Next year", "3 plans", "The meadow will be mown twice."]
    positions = [text.find(piece) for piece in order]
    assert -1 not in positions and positions == sorted(positions), (positions, text)


def test_texts_of_merged_ruled_cells_stand_at_the_cells_top_left_with_their_spans():
    doc = open_fixture("merged_cells.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (7, 3)
    assert_grid_covers_cells(doc, table)
    placed = {c["text"]: (c["row"], c["col"], c["rowspan"], c["colspan"]) for c in table["cells"]}
    # Header cells over two rows and over two columns keep their spans.
    assert placed["Region"] == (0, 0, 2, 1)
    assert placed["Sales"] == (0, 1, 1, 2)
    assert placed["Q1"] == (1, 1, 1, 1) and placed["Q2"] == (1, 2, 1, 1)
    # A region's name centred beside its rows belongs to its first row and spans them all.
    assert placed["North"] == (2, 0, 3, 1)
    assert placed["South"] == (5, 0, 2, 1)
    assert rows_of(table)[2:5] == [["North", "10", "12"], ["11", "13"], ["14", "15"]]
    assert rows_of(table)[5:] == [["South", "20", "21"], ["22", "23"]]


SHORT_SENTENCES = [
    "The river rose in the night.", "Boats were tied to the posts.", "Nobody slept in the village.",
    "The mayor rang the old bell.", "Families carried food uphill.", "By noon the water fell again.",
    "Schools opened late that week.", "The baker gave away his bread.", "Farmers counted their sheep.",
    "A new wall was planned at once.", "Children drew maps of the flood.", "The council met on a Friday.",
    "Gardens were cleared of mud.", "The bridge was closed for a day.", "Volunteers came from the town.",
    "The road was mended by spring.", "Old photographs were collected.", "A plaque now marks the level.",
]


@pytest.mark.parametrize("columns", [2, 3])
def test_columns_of_sentence_lines_are_prose_read_column_by_column(columns):
    doc = open_fixture("prose_columns_%d.pdf" % columns)
    assert doc.tables() == []
    elements = element_texts(doc)
    assert elements[0] == ("heading", "After the flood")
    assert all(kind == "paragraph" for kind, _ in elements[1:]), elements
    assert " ".join(text for _, text in elements[1:]) == " ".join(SHORT_SENTENCES[: 6 * columns])


CORPUS_SAMPLES = Path(__file__).resolve().parents[2] / ".." / "shared" / "corpus" / "pdf-samples"


def tree_words(doc):
    """The words of the tree's top elements in reading order, white space made single."""
    return " ".join(" ".join(text for _, text in element_texts(doc)).split())


@pytest.mark.parametrize(
    "name, expected",
    [
        # Each word drawn on its own in justified lines that repeat from paragraph to paragraph.
        ("justified_repeat.pdf", "Hello, here is some text without a meaning. This text should show "
         "what a printed text will look like at this place. If you read this text, you will get no "
         "information."),
        # Every word in a drawn box of its own, one sentence under another.
        ("boxed_words.pdf", "It is legally necessary to enter the site with a pass. Visitors must "
         "sign in at the gate before they go on. Hard hats are worn in every part of the yard, always."),
    ],
)
def test_words_of_running_text_that_line_up_are_no_table(name, expected):
    doc = open_fixture(name)
    assert doc.tables() == []
    assert expected in tree_words(doc)
    # The page text draws the boxes' rules between the words; the words still read in order.
    assert expected in " ".join(re.sub(r"[|-]+", " ", doc.text()).split())


def test_justified_blind_text_of_a_typeset_file_is_no_table():
    path = CORPUS_SAMPLES / "pdflatex-outline.pdf"
    if not path.exists():
        pytest.skip("shared corpus not present")
    doc = zirivar.Document.open(str(path))
    assert doc.tables() == []
    words = tree_words(doc)
    sentence = ("Hello, here is some text without a meaning. This text should show what a printed "
                "text will look like at this place.")
    assert words.count(sentence) >= 9, words[:400]


def cells_by_position(table):
    return {(c["row"], c["col"]): (c["text"], c["rowspan"], c["colspan"]) for c in table["cells"]}


def test_column_beyond_the_last_rule_and_total_row_under_the_bottom_rule_are_in_the_table():
    doc = open_fixture("beyond_rules.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (6, 4)
    assert rows_of(table) == [
        ["Region", "2002", "2003", "2004"],
        ["North", "112", "120", "128"],
        ["South", "97", "104", "109"],
        ["East", "131", "140", "146"],
        ["West", "118", "125", "131"],
        ["Total", "458", "489", "514"],
    ]
    # The note under the table stays text after it.
    elements = element_texts(doc)
    assert elements == [("heading", "Visitors by region (thousands)"), ("table", ""),
                        ("paragraph", "Figures for 2004 are provisional.")]


def test_columns_parted_by_white_without_a_rule_are_two_columns():
    table = only_table(open_fixture("unruled_pair.pdf"))
    assert (table["rows"], table["cols"]) == (7, 4)
    cells = cells_by_position(table)
    # The group head spans its two columns; the heads under it stand one a column.
    assert cells[(0, 1)] == ("Population", 1, 2)
    assert cells[(1, 1)][0] == "Male" and cells[(1, 2)][0] == "Female"
    assert rows_of(table)[2:4] == [
        ["Arlen", "1,087,948", "1,022,490", "21.4"],
        ["Bresk", "842,117", "860,305", "17.3"],
    ]
    assert rows_of(table)[0] == ["Province", "Population", "Share"]


def test_group_labels_underlined_over_their_columns_head_a_table_without_other_rules():
    doc = open_fixture("underlined_groups.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (8, 5)
    cells = cells_by_position(table)
    # Each group label spans the two year columns its rule covers.
    assert cells[(0, 1)] == ("Fused aluminum oxide", 1, 2)
    assert cells[(0, 3)] == ("Silicon carbide", 1, 2)
    assert rows_of(table)[1:4] == [
        ["2003", "2004", "2003", "2004"],
        ["United States", "10,000", "10,000", "35,000", "35,000"],
        ["Canada", "40,000", "40,000", "18,000", "18,000"],
    ]
    assert rows_of(table)[-1] == ["Japan", "25,000", "25,000", "60,000", "60,000"]
    # The title above and the note under the table stay text around it.
    assert element_texts(doc) == [
        ("paragraph", "Table 2. Abrasives produced, by kind (metric tons)"),
        ("table", ""),
        ("paragraph", "Figures are rounded to two significant digits."),
    ]


def test_formulas_and_plot_labels_are_no_table_and_read_in_order():
    doc = open_fixture("formulas_and_plot.pdf")
    assert doc.tables() == []
    words = tree_words(doc)
    expected = [
        "Let the sets below be given",
        "U = R \\ N V = S \\ N W = T \\ N",
        "The sequence of the weights is then bounded",
        "The plot below shows the first values",
        "1.0 2 4 6 8 10 12 2.0 2 4 6 8 10 12 3.0 2 4 6 8 10 12",
        "The values rise quickly",
    ]
    at = [words.find(part) for part in expected]
    assert all(position >= 0 for position in at), (at, words)
    assert at == sorted(at)


def test_tables_side_by_side_with_their_own_headers_stay_apart():
    doc = open_fixture("side_by_side.pdf")
    expected = [
        [["Country", "Visitors"], ["Spain", "268"], ["France", "241"], ["Italy", "190"],
         ["Greece", "88"]],
        [["Origin", "Nights"], ["Spain", "153"], ["Norway", "120"], ["Poland", "97"],
         ["Ireland", "64"]],
        [["Market", "Trips"], ["Germany", "91"], ["Austria", "77"], ["Belgium", "52"],
         ["Denmark", "40"]],
    ]
    tables = doc.tables()
    assert [rows_of(table) for table in tables] == expected
    for table in tables:
        assert (table["rows"], table["cols"]) == (5, 2)
    # The tree reads the title, then each table whole, left to right.
    elements = element_texts(doc)
    assert elements[0][1] == "Arrivals in the first quarter"
    assert elements[1:] == [("table", "")] * 3
    assert [t["headers"] for t in doc.to_json()["elements"] if t["type"] == "table"] == [
        rows[0] for rows in expected]


def test_header_and_total_rows_level_with_a_heading_beside_the_tables_stay_in_them():
    doc = open_fixture("side_by_side_titles.pdf")
    sides = [("Country", "Visitors", [("Spain", "268"), ("France", "241"), ("Italy", "190"), ("Greece", "88")]),
             ("Origin", "Nights", [("Spain", "153"), ("Norway", "120"), ("Poland", "97"), ("Ireland", "64")]),
             ("Market", "Trips", [("Germany", "91"), ("Austria", "77"), ("Belgium", "52"), ("Denmark", "40")])]
    expected = [[[head_a, head_b]] + [list(row) for row in rows] +
                [["Total", str(sum(int(value) for _, value in rows))]]
                for head_a, head_b, rows in sides]
    assert [rows_of(table) for table in doc.tables()] == expected
    elements = element_texts(doc)
    assert ("heading", "Visitors by country") in elements
    assert ("heading", "Nights by origin") in elements


def test_figures_one_text_run_apart_by_a_run_of_spaces_are_cells_of_their_columns():
    doc = open_fixture("spaced_figure_runs.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (7, 4)
    rows = rows_of(table)
    assert rows[1] == ["Salaries", "1,314,000", "141,000", "799,750"]
    assert rows[4] == ["Staff travel", "94,000", "11,100", "62,900"]
    # A note a double space after its figure stays in the figure's cell.
    assert rows[5][:2] == ["Bad debts", "10,000  (1)"]
    # The page text keeps each run as it is set.
    assert re.search(r"141,000 {6,}799,750", doc.text())


def test_figures_padded_with_spaces_from_their_columns_rule_stay_in_their_column():
    table = only_table(open_fixture("padded_figures.pdf"))
    cells = {cell["text"]: (cell["row"], cell["col"], cell["colspan"]) for cell in table["cells"]}
    assert cells["373,250"] == (1, 2, 1)
    assert cells["99,988"] == (2, 2, 1)
    assert cells["10,000"] == (3, 1, 1)


def test_ruled_grids_of_numbers_and_signs_are_tables():
    doc = open_fixture("ruled_number_grids.pdf")
    tables = doc.tables()
    assert [(t["first_page"], t["rows"], t["cols"]) for t in tables] == [(1, 5, 7), (2, 6, 6), (3, 2, 4)]
    calendar, times, signs = (rows_of(table) for table in tables)
    assert calendar[0] == [str(day) for day in range(1, 8)]
    assert calendar[-1] == ["29", "30", "31"]
    assert times == [[str(row * col) for col in range(1, 7)] for row in range(1, 7)]
    assert signs == [["+", "\u2212", "\u00d7", "\u00f7"], ["plus", "minus", "times", "divided by"]]


def test_note_and_panel_labels_under_the_bottom_rule_stay_out_of_the_table():
    doc = open_fixture("note_under_rules.pdf")
    table = only_table(doc)
    assert (table["rows"], table["cols"]) == (4, 4)
    assert rows_of(table)[-1] == ["Coastal", "58", "47", "15"]
    assert "p < 0.0005" in doc.text()


def test_chart_ticks_and_legend_beside_a_table_are_no_table():
    doc = open_fixture("chart_beside_table.pdf")
    table = only_table(doc)
    assert rows_of(table)[0] == ["Measure", "2001", "2002", "2003", "2004", "2005"]
    assert rows_of(table)[-1] == ["Gini index", "0.462", "0.466", "0.458", "0.471", "0.469"]
    assert "38,000" in doc.text() and "0.40" in doc.text()


def test_formulas_diagram_letters_and_stars_are_no_table():
    doc = open_fixture("lecture_formulas.pdf")
    assert doc.tables() == []
    words = tree_words(doc)
    assert "The maps below commute" in words and "grows like the square" in words


def test_prose_and_titles_under_a_running_head_rule_stay_out_of_framed_tables():
    doc = open_fixture("tables_among_prose.pdf")
    tables = doc.tables()
    assert [(t["first_page"], t["rows"], t["cols"]) for t in tables] == [(1, 8, 5), (2, 30, 5)]
    first, second = (rows_of(table) for table in tables)
    assert first[0] == ["Characteristic", "Percent", "Average", "Less", "More"]
    assert first[-1][0] == "Humanities"
    assert second[0] == ["Percent who borrowed"]
    assert second[-1][0] == "Humanities, part 3"
    texts = {cell["text"] for table in tables for cell in table["cells"]}
    assert not any(text.startswith(("Table 4.", "Table 5.", "The figures below", "NOTE")) for text in texts)


def test_unruled_table_under_underlined_year_heads_between_paragraphs_is_found():
    doc = open_fixture("underlined_heads.pdf")
    table = only_table(doc)
    rows = rows_of(table)
    assert ["Fused aluminum oxide", "Silicon carbide"] in rows
    assert ["2009", "2010", "2009", "2010"] in rows
    assert rows[-1] == ["Norway", "\u2014", "\u2014", "80,000", "80,000"]
    assert ["China", "700,000", "700,000", "455,000", "455,000"] in rows
    texts = " ".join(cell["text"] for cell in table["cells"])
    assert "Imports" not in texts and "Although" not in texts


def test_figure_columns_a_space_apart_under_their_heads_are_columns():
    table = only_table(open_fixture("close_figure_columns.pdf"))
    assert (table["rows"], table["cols"]) == (8, 5)
    rows = rows_of(table)
    # The group labels, each over its two columns, and the heads under them are two rows.
    assert rows[0] == ["Age", "Group A", "Group B"]
    assert rows[1] == ["Male", "Female", "Male", "Female"]
    assert [cell["colspan"] for cell in table["cells"] if cell["text"].startswith("Group")] == [2, 2]
    assert rows[2] == ["2-11m", "1,087,948", "1,022,490", "292,652", "255,744"]
    assert rows[5] == ["20-29", "13,340,788", "14,032,118", "2,194,990", "2,776,284"]
    assert not any(" " in text for row in rows[2:] for text in row)


def test_figure_columns_a_little_more_than_a_space_apart_under_their_heads_are_columns():
    table = only_table(open_fixture("headed_figure_pairs.pdf"))
    rows = rows_of(table)
    assert (table["rows"], table["cols"]) == (8, 6)
    assert rows[:2] == [["Age (years)", "Group A", "Group B", "Total"], ["Male", "Female", "Male", "Female"]]
    assert rows[-5] == ["20-29", "13,340,788", "14,032,118", "2,194,990", "2,776,284", "39,174,269"]
    assert rows[-1] == ["All", "90,057,499", "94,823,234", "14,392,149", "16,622,916", "251,097,002"]


def test_small_typed_tables_between_paragraphs_that_run_over_their_columns_are_found():
    doc = open_fixture("typed_tables_among_prose.pdf")
    tables = doc.tables()
    assert [(t["rows"], t["cols"]) for t in tables] == [(8, 2), (6, 2)]
    first, second = (rows_of(table) for table in tables)
    # Each head row, set off by a blank line, heads its table.
    assert first[0] == second[0] == ["Age Group", "Proportion"]
    assert first[1] == ["20-29", "0.2650"] and first[-1] == ["80 +", "0.0336"]
    assert second[-1] == ["60-74", "0.1781"]
    texts = {cell["text"] for table in tables for cell in table["cells"]}
    assert not any("census" in text or "analyses" in text for text in texts)


def test_ruled_tables_side_by_side_with_their_own_headers_stay_apart():
    doc = open_fixture("ruled_side_by_side.pdf")
    expected = [[[head_a, head_b]] + [list(row) for row in rows]
                for head_a, head_b, rows in [
                    ("Country", "Visitors", [("Spain", "268"), ("France", "241"), ("Italy", "190"), ("Greece", "88")]),
                    ("Origin", "Nights", [("Spain", "153"), ("Norway", "120"), ("Poland", "97"), ("Ireland", "64")]),
                    ("Market", "Trips", [("Germany", "91"), ("Austria", "77"), ("Belgium", "52"), ("Denmark", "40")])]]
    assert [rows_of(table) for table in doc.tables()] == expected


def test_two_line_row_labels_with_figures_level_with_their_middle_are_one_row_each():
    table = only_table(open_fixture("centred_row_labels.pdf"))
    assert (table["rows"], table["cols"]) == (5, 5)
    assert rows_of(table)[2:4] == [
        ["Between-state income inequality (Gini index)", "0.0624", "0.0701", "0.0677", "0.0713"],
        ["Premature mortality (years of potential life lost before age 75 yrs/100,000 population)",
         "6970.7", "6841.5", "6912.9", "6882.0"],
    ]


def test_group_label_ruled_over_its_columns_above_a_table_of_two_line_labels_heads_it():
    # Half of a two-line label's lines lie closer than the rows; the group label over the years
    # lies further above them than that and still heads the table, spanning the year columns.
    table = only_table(open_fixture("grouped_years_centred_rows.pdf"))
    assert (table["rows"], table["cols"]) == (6, 5)
    assert [c for c in table["cells"] if c["row"] == 0] == [
        {"row": 0, "col": 1, "rowspan": 1, "colspan": 4, "text": "Year"}]
    assert rows_of(table)[1] == ["Inequality measure", "2003", "2004", "2005", "2006"]
