"""Tables found in untagged PDFs from their rules and text alignment, compared with what the pages
show. The fixtures are drawn by tests/fixtures/make_table_fixtures.py."""

import re
from pathlib import Path

import pytest

import zirivar
from conftest import rows_of

TABLES = Path(__file__).resolve().parents[1] / "fixtures" / "tables"


def open_fixture(name):
    return zirivar.Document.open(str(TABLES / name))


def only_table(doc):
    tables = doc.tables()
    assert len(tables) == 1, [t["cells"][:3] for t in tables]
    return tables[0]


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


def test_figure_table_under_a_lone_header_rule_is_found():
    doc = open_fixture("figures_45.pdf")
    table = only_table(doc)
    # Heads wrapped over three header lines, one header row, and 45 rows of figures; the row
    # labels and six columns of figures.
    heads = ["Sector", "Coal and coke", "Oil and tar", "Gas and LPG", "Power from grid",
             "Heat from plant", "All fuels used"]
    assert (table["rows"], table["cols"]) == (46, 7)
    assert_grid_covers_cells(doc, table)
    rows = rows_of(table)
    assert rows[0] == heads
    for number, row in enumerate(rows[1:], start=1):
        assert row[0] == "Sector %d" % number and len(row) == 7, row
    assert rows[1] == ["Sector 1", "4.9", "..", "0.7", "..", "1.2", "7.4"]
    assert rows[45] == ["Sector 45", "13,809.9", "55,978.2", "3,337.2", "51,353.5", "41,070.6", "6.7"]
    (tree,) = json_tables(doc, 1)
    assert tree["headers"] == heads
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

# Each case: a fixture with one table, and what the page shows of it. Keys, each optional:
#   shape: (rows, cols), either None when not checked;  pages: (first, last, is_cross_page)
#   grid: the whole table, each text at its own row and column;  rows: rows_of(table) whole
#   row: [(index or slice, rows_of(table)[index])];  row_starts / row_ends: [(index, first or last
#   texts of that row)];  has_rows: rows found somewhere in the table
#   at: {(row, col): (text, rowspan, colspan)};  placed: {text: (row, col, rowspan, colspan)}
#   row_of: {text: row};  single_cells: every cell spans one row and one column
#   words_from_row: no text of the rows from there on holds a space
#   outside: pieces in no cell's text;  page_text: pieces of the page text;  page_pattern: regex
#   elements: element_texts(doc) whole;  element_types: the tree's element types whole
#   after_table: element texts read after the table;  tree_grid: assert_grid_covers_cells
#   first_cell: the text of the table's first cell;  around: (a piece of the element just before
#   the table, the start of the element just after it)
#   top_between: the table's top lies between these fractions of the page's height
#   table_counts: {page: table_count()}
# A ruled table whose empty cells (None) each hold a small shaded square.
MARKED_ROWS = [["Measure", "Age 4", "Kindergarten", "Grade 1"],
               ["Letter Naming", "0.25", None, None],
               ["Spelling", "0.15", None, "0.09"],
               ["Vocabulary", None, "0.12", None],
               ["Counting", "0.31", None, None],
               ["Reading", None, "0.08", "0.11"],
               ["Math Skills", "0.22", None, None]]

ONE_TABLE_CASES = [
    ("ruled_4x4.pdf", dict(
        shape=(4, 4), pages=(1, 1, False), single_cells=True,
        grid=[["Item", "North", "South", "Total"], ["Bolts", "120", "80", "200"],
              ["Nuts", "300", "150", "450"], ["Washers", "75", "25", "100"]],
        # The heading and the sentence above the grid stay outside it.
        outside=["Inventory summary"], top_between=(0.0, 0.2))),
    ("spanned_title.pdf", dict(
        shape=(4, 3), at={(0, 0): ("Regional sales in thousands of euros, 2024", 1, 3)},
        first_cell="Regional sales in thousands of euros, 2024",
        row=[(slice(1, None), [["Region", "First half", "Second half"], ["Alpine", "410", "455"],
                               ["Coastal", "388", "402"]])])),
    # Each text column keeps one grid column from row to row; no cell spans the alignments of its
    # own column.
    ("horizontal_rules.pdf", dict(
        shape=(4, 3), single_cells=True,
        grid=[["Country", "Capital", "Population"], ["Norway", "Oslo", "5.5 million"],
              ["Chile", "Santiago", "19.6 million"], ["Kenya", "Nairobi", "54.0 million"]])),
    # Words of one cell drawn apart, a word space between them, once parted the cell's words into
    # columns of their own ("Privacy" | "model") in a table ruled across its rows only.
    ("word_cells.pdf", dict(
        shape=(3, 4),
        grid=[["Privacy model", "Mean", "Spread of two", "Spread of three"],
              ["95% interval", "[-3,3]", "[-101.7,101.7]", "[-34.2,34.2]"],
              ["99% interval", "[-5,5]", "[-180.2,180.2]", "[-60.1,60.1]"]])),
    ("ruleless.pdf", dict(
        rows=[["Month", "Rain (mm)", "Days"], ["January", "48", "9"], ["February", "41", "8"],
              ["March", "52", "10"], ["April", "60", "11"]],
        outside=["Monthly rainfall"])),
    # Page 2 starts with the table's next row; the note under it there is not part of it.
    ("continued.pdf", dict(
        shape=(13, 3), pages=(1, 2, True), table_counts={1: 1, 2: 1},
        row=[(0, ["Part", "Supplier", "Price"]), (1, ["P-001", "Acme", "3.00"]),
             (8, ["P-008", "Acme", "24.00"]), (9, ["P-009", "Acme", "27.00"]),
             (12, ["P-012", "Acme", "36.00"])],
        outside=["Prices are"])),
    # Text beside a table does not split it and reads after it.
    ("row_labels.pdf", dict(outside=["revised"], after_table=["revised"])),
    ("empty_row.pdf", dict(shape=(5, None), row_of={"Arden": 1, "Bexley": 3, "Corran": 4})),
    # Two groups of a long label and a rate, a white band about two ems wide between them, the
    # rules between the rows drawn across it: one table, each row with its own four cells.
    ("rates_groups.pdf", dict(
        shape=(None, 4), element_types=["heading", "table"],
        rows=[["Principal and interest", "Rate p.a.", "Interest only", "Rate p.a."],
              ["Standard variable rate", "5.37% (5.51%)", "Variable interest only", "5.92% (5.73%)"],
              ["One year fixed rate", "4.04% (5.38%)", "One year interest only", "4.69% (5.45%)"],
              ["Two year fixed rate", "3.94% (5.25%)", "Two year interest only", "4.44% (5.34%)"],
              ["Three year fixed rate", "3.94% (5.13%)", "Three year interest only",
               "4.49% (5.27%)"],
              ["Four year fixed rate", "4.24% (5.12%)", "Four year interest only", "4.79% (5.31%)"],
              ["Five year fixed rate", "4.24% (5.04%)", "Five year interest only",
               "5.04% (5.37%)"]])),
    # Two header rows, three region rows and fourteen district rows; the row labels and ten years.
    # Each group label spans the five years its rule covers; the head of the row labels, beside
    # them, spans both header rows; a region row holds its label alone.
    ("grouped_header.pdf", dict(
        shape=(19, 11), tree_grid=True,
        at={(0, 0): ("District", 2, 1), (0, 1): ("Actual", 1, 5), (0, 6): ("Projected", 1, 5),
            (2, 0): ("Northern region", 1, 1)},
        row=[(0, ["District", "Actual", "Projected"]),
             (1, [str(year) for year in range(2019, 2029)]),
             (2, ["Northern region"]), (3, ["Ashby"] + ["%.1f" % (10 + 0.4 * k) for k in range(10)]),
             (8, ["Central region"])],
        row_starts=[(9, ["Fenwick", "11.3"]), (18, ["Norley"])], row_ends=[(18, ["31.0"])],
        # The title above and the note below are text around the table.
        around=("Households by district", "Source: district returns."))),
    # Header cells over two rows and over two columns keep their spans; a region's name centred
    # beside its rows belongs to its first row and spans them all.
    ("merged_cells.pdf", dict(
        shape=(7, 3), tree_grid=True,
        placed={"Region": (0, 0, 2, 1), "Sales": (0, 1, 1, 2), "Q1": (1, 1, 1, 1),
                "Q2": (1, 2, 1, 1), "North": (2, 0, 3, 1), "South": (5, 0, 2, 1)},
        row=[(slice(2, 5), [["North", "10", "12"], ["11", "13"], ["14", "15"]]),
             (slice(5, None), [["South", "20", "21"], ["22", "23"]])])),
    # A column beyond the last rule and a total row under the bottom rule are in the table; the
    # note under it stays text after it.
    ("beyond_rules.pdf", dict(
        shape=(6, 4),
        rows=[["Region", "2002", "2003", "2004"], ["North", "112", "120", "128"],
              ["South", "97", "104", "109"], ["East", "131", "140", "146"],
              ["West", "118", "125", "131"], ["Total", "458", "489", "514"]],
        elements=[("heading", "Visitors by region (thousands)"), ("table", ""),
                  ("paragraph", "Figures for 2004 are provisional.")])),
    # Columns parted by white without a rule are two columns: the group head spans them, the heads
    # under it stand one a column.
    ("unruled_pair.pdf", dict(
        shape=(7, 4),
        at={(0, 1): ("Population", 1, 2), (1, 1): ("Male", 1, 1), (1, 2): ("Female", 1, 1)},
        row=[(0, ["Province", "Population", "Share"]),
             (slice(2, 4), [["Arlen", "1,087,948", "1,022,490", "21.4"],
                            ["Bresk", "842,117", "860,305", "17.3"]])])),
    # Group labels underlined over their columns head a table without other rules; the title
    # above and the note under it stay text around it.
    ("underlined_groups.pdf", dict(
        shape=(8, 5),
        at={(0, 1): ("Fused aluminum oxide", 1, 2), (0, 3): ("Silicon carbide", 1, 2)},
        row=[(slice(1, 4), [["2003", "2004", "2003", "2004"],
                            ["United States", "10,000", "10,000", "35,000", "35,000"],
                            ["Canada", "40,000", "40,000", "18,000", "18,000"]]),
             (-1, ["Japan", "25,000", "25,000", "60,000", "60,000"])],
        elements=[("paragraph", "Table 2. Abrasives produced, by kind (metric tons)"),
                  ("table", ""), ("paragraph", "Figures are rounded to two significant digits.")])),
    # Figures one text run apart by a run of spaces are cells of their columns; a note a double
    # space after its figure stays in the figure's cell; the page text keeps each run as set.
    ("spaced_figure_runs.pdf", dict(
        shape=(7, 4),
        row=[(1, ["Salaries", "1,314,000", "141,000", "799,750"]),
             (4, ["Staff travel", "94,000", "11,100", "62,900"])],
        row_starts=[(5, ["Bad debts", "10,000  (1)"])], page_pattern=r"141,000 {6,}799,750")),
    # Figures padded with spaces from their column's rule stay in their column.
    ("padded_figures.pdf", dict(
        placed={"373,250": (1, 2, 1, 1), "99,988": (2, 2, 1, 1), "10,000": (3, 1, 1, 1)})),
    # The note and the panel labels under the bottom rule stay out of the table.
    ("note_under_rules.pdf", dict(
        shape=(4, 4), row=[(-1, ["Coastal", "58", "47", "15"])], page_text=["p < 0.0005"])),
    # The chart's ticks and legend beside the table are no table.
    ("chart_beside_table.pdf", dict(
        row=[(0, ["Measure", "2001", "2002", "2003", "2004", "2005"]),
             (-1, ["Gini index", "0.462", "0.466", "0.458", "0.471", "0.469"])],
        page_text=["38,000", "0.40"])),
    # An unruled table under underlined year heads between paragraphs.
    ("underlined_heads.pdf", dict(
        has_rows=[["Fused aluminum oxide", "Silicon carbide"], ["2009", "2010", "2009", "2010"],
                  ["China", "700,000", "700,000", "455,000", "455,000"]],
        row=[(-1, ["Norway", "\u2014", "\u2014", "80,000", "80,000"])],
        outside=["Imports", "Although"])),
    # Figure columns a space apart under their heads are columns: the group labels, each over its
    # two columns, and the heads under them are two rows.
    ("close_figure_columns.pdf", dict(
        shape=(8, 5), words_from_row=2,
        at={(0, 1): ("Group A", 1, 2), (0, 3): ("Group B", 1, 2)},
        row=[(0, ["Age", "Group A", "Group B"]), (1, ["Male", "Female", "Male", "Female"]),
             (2, ["2-11m", "1,087,948", "1,022,490", "292,652", "255,744"]),
             (5, ["20-29", "13,340,788", "14,032,118", "2,194,990", "2,776,284"])])),
    # Figure columns a little more than a space apart under their heads are columns too.
    ("headed_figure_pairs.pdf", dict(
        shape=(8, 6),
        row=[(slice(None, 2), [["Age (years)", "Group A", "Group B", "Total"],
                               ["Male", "Female", "Male", "Female"]]),
             (-5, ["20-29", "13,340,788", "14,032,118", "2,194,990", "2,776,284", "39,174,269"]),
             (-1, ["All", "90,057,499", "94,823,234", "14,392,149", "16,622,916",
                   "251,097,002"])])),
    # Two-line row labels with figures level with their middle are one row each.
    ("centred_row_labels.pdf", dict(
        shape=(5, 5),
        row=[(slice(2, 4), [
            ["Between-state income inequality (Gini index)", "0.0624", "0.0701", "0.0677",
             "0.0713"],
            ["Premature mortality (years of potential life lost before age 75 yrs/100,000 "
             "population)", "6970.7", "6841.5", "6912.9", "6882.0"]])])),
    # Half of a two-line label's lines lie closer than the rows; the group label over the years
    # lies further above them than that and still heads the table, spanning the year columns.
    ("grouped_years_centred_rows.pdf", dict(
        shape=(6, 5), at={(0, 0): ("Inequality measure", 2, 1), (0, 1): ("Year", 1, 4)},
        row=[(0, ["Inequality measure", "Year"]), (1, ["2003", "2004", "2005", "2006"])])),
    # The same group label a line's height above the years: the rule under it, across the gap,
    # joins it to the heads below.
    ("grouped_years_gap.pdf", dict(
        shape=(6, 5), at={(0, 0): ("Inequality measure", 2, 1), (0, 1): ("Year", 1, 4)},
        row=[(0, ["Inequality measure", "Year"]), (1, ["2003", "2004", "2005", "2006"])])),
    # A table whose header has a rule under it and none above ends at its header: the block of
    # labels a blank line above it, though its columns line up, is no row of it and reads whole.
    ("ruled_under_labels.pdf", dict(
        shape=(7, 6), outside=["north", "east", "south", "west"],
        rows=[["Station", "Mon", "Tue", "Wed", "Thu", "Fri"]]
        + [["st%02d" % (r + 1)] + ["%d.%d" % (10 + r + k, (3 * r + k) % 10) for k in range(5)]
           for r in range(6)],
        elements=[("heading", "Stations and readings"),
                  ("paragraph", " ".join(
                      "north%d east%d south%d west%d" % (k, k, k, k) for k in range(1, 5))
                   + " north5 south5"),
                  ("table", ""), ("paragraph", "Readings in degrees at noon.")])),
    # Heads set on up to three lines beside and under group labels, each over its rule: each head
    # is one cell, the header two rows, a head beside the labels spanning both; two figure columns
    # a few spaces apart under the second label are two columns; a group label wrapped onto a
    # second line is one row.
    ("stacked_heads.pdf", dict(
        shape=(10, 7), tree_grid=True,
        at={(0, 0): ("Characteristic", 2, 1), (0, 1): ("Percent who borrowed", 2, 1),
            (0, 2): ("Share by level", 1, 2),
            (0, 4): ("Average amount borrowed (by borrowers)", 1, 3)},
        row=[(1, ["Neither", "Both", "Under- graduate only", "Graduate only", "Both"]),
             (2, ["Total", "44.8", "31.4", "27.2", "$9,600", "$36,900", "$41,700"]),
             (7, ["Highest level of study reached after graduation by 2003"]),
             (8, ["Master's degree", "37.9", "34.3", "24.3", "9,500", "22,600", "29,000"])])),
    # The running head between the page frame's top rules is no row of the table the frame
    # holds, nor is the caption over the table; both stay the page's text.
    ("running_head_over_table.pdf", dict(
        shape=(9, 3), outside=["page 46", "Chapter 2", "Exhibit", "Display"],
        page_text=["page 46", "Exhibit"],
        row=[(0, ["LINE", "POSITION", "DESCRIPTION"]), (8, ["9", "65", "Reference Kind"])])),
    # Marks standing in the cells of a fully ruled grid are what those cells hold, not a drawn
    # figure's: every row stays in the table.
    ("ruled_marks_table.pdf", dict(
        shape=(7, 4), outside=["A shaded square"],
        placed={text: (r, col, 1, 1) for r, row in enumerate(MARKED_ROWS)
                for col, text in enumerate(row) if text})),
    # Show times set so close under their row's top rule that their boxes poke over it stay in
    # the row whose rules enclose most of them, not spanning up into the empty cell above.
    ("times_under_row_rules.pdf", dict(
        shape=(6, 5), single_cells=True,
        at={(0, 2): ("Mon", 1, 1), (1, 1): ("90 min", 1, 1), (1, 4): ("20:30", 1, 1),
            (2, 3): ("19:00", 1, 1), (3, 2): ("18:15", 1, 1), (4, 4): ("16:45", 1, 1),
            (5, 2): ("21:00", 1, 1), (5, 3): ("21:00", 1, 1)},
        row_starts=[(2, ["The Long Field Original version", "104 min", "19:00"])])),
    # The labels of a plot's slanted axes, evenly stepping numbers along each, under the table
    # are no table: they stay text after it.
    ("slanted_axes_beside_table.pdf", dict(
        rows=[["Sample", "Height", "Width"], ["A", "0.82", "0.31"], ["B", "0.64", "0.27"],
              ["C", "0.47", "0.22"]],
        after_table=["Figure 1. The surface over the unit square", "0.1", "0.3",
                     "The peak stands over the middle of the square."])),
]


@pytest.mark.parametrize("name,want", ONE_TABLE_CASES, ids=[name for name, _ in ONE_TABLE_CASES])
def test_one_table_reads_as_the_page_shows_it(name, want):
    doc = open_fixture(name)
    table = only_table(doc)
    rows = rows_of(table)
    cells = table["cells"]
    if "shape" in want:
        for got, expected in zip((table["rows"], table["cols"]), want["shape"]):
            assert expected is None or got == expected, (table["rows"], table["cols"])
    if "pages" in want:
        assert (table["first_page"], table["last_page"], table["is_cross_page"]) == want["pages"]
    if "grid" in want:
        assert {(c["row"], c["col"]): c["text"] for c in cells} == {
            (r, col): text for r, row in enumerate(want["grid"]) for col, text in enumerate(row)}
    if "rows" in want:
        assert rows == want["rows"]
    for index, expected in want.get("row", []):
        assert rows[index] == expected, (index, rows)
    for index, expected in want.get("row_starts", []):
        assert rows[index][: len(expected)] == expected, (index, rows[index])
    for index, expected in want.get("row_ends", []):
        assert rows[index][-len(expected):] == expected, (index, rows[index])
    for expected in want.get("has_rows", []):
        assert expected in rows, (expected, rows)
    by_position = {(c["row"], c["col"]): (c["text"], c["rowspan"], c["colspan"]) for c in cells}
    for position, expected in want.get("at", {}).items():
        assert by_position[position] == expected, position
    by_text = {c["text"]: (c["row"], c["col"], c["rowspan"], c["colspan"]) for c in cells}
    for text, expected in want.get("placed", {}).items():
        assert by_text[text] == expected, text
    for text, row in want.get("row_of", {}).items():
        assert by_text[text][0] == row, text
    if want.get("single_cells"):
        assert {(c["rowspan"], c["colspan"]) for c in cells} == {(1, 1)}
    if "words_from_row" in want:
        assert not any(" " in text for row in rows[want["words_from_row"]:] for text in row)
    for piece in want.get("outside", []):
        assert all(piece not in c["text"] for c in cells), piece
    for piece in want.get("page_text", []):
        assert piece in doc.text(), piece
    if "page_pattern" in want:
        assert re.search(want["page_pattern"], doc.text())
    if "elements" in want:
        assert element_texts(doc) == want["elements"]
    if "element_types" in want:
        assert [element["type"] for element in doc.to_json()["elements"]] == want["element_types"]
    for text in want.get("after_table", []):
        elements = [e["type"] if e["type"] == "table" else e.get("text")
                    for e in doc.to_json()["elements"]]
        assert elements.index("table") < elements.index(text)
    if "first_cell" in want:
        assert cells[0]["text"] == want["first_cell"]
    if "around" in want:
        elements = element_texts(doc)
        at_table = elements.index(("table", ""))
        assert want["around"][0] in elements[at_table - 1][1]
        assert elements[at_table + 1][1].startswith(want["around"][1])
    if want.get("tree_grid"):
        assert_grid_covers_cells(doc, table)
    if "top_between" in want:
        low, high = want["top_between"]
        assert low < table["bbox"]["y"] < high
    for page, count in want.get("table_counts", {}).items():
        assert doc.page(page).table_count() == count, page


# The three small tables of arrivals that stand side by side on a page, each with its own header.
ARRIVALS = [
    [["Country", "Visitors"], ["Spain", "268"], ["France", "241"], ["Italy", "190"],
     ["Greece", "88"]],
    [["Origin", "Nights"], ["Spain", "153"], ["Norway", "120"], ["Poland", "97"],
     ["Ireland", "64"]],
    [["Market", "Trips"], ["Germany", "91"], ["Austria", "77"], ["Belgium", "52"],
     ["Denmark", "40"]],
]


def with_totals(tables):
    return [table + [["Total", str(sum(int(value) for _, value in table[1:]))]] for table in tables]


# Each case: a fixture with several tables, each table's (first page, last page, rows, cols)
# when given, and each table's rows (whole, or the rows given by index). Optional keys:
#   headings: element texts of the tree;  elements_from: element_texts(doc)[index:] whole
#   first_element: the tree's first element text;  tree_headers: each table's headers in the tree
#   outside_prefixes: no cell text starts with one of these;  outside: pieces in no cell's text
MANY_TABLE_CASES = [
    # Tables side by side with their own headers stay apart; the tree reads the title, then each
    # table whole, left to right.
    ("side_by_side.pdf", dict(
        shapes=[(1, 1, 5, 2)] * 3, rows=ARRIVALS, first_element="Arrivals in the first quarter",
        elements_from=(1, [("table", "")] * 3), tree_headers=[rows[0] for rows in ARRIVALS])),
    ("ruled_side_by_side.pdf", dict(rows=ARRIVALS)),
    # Header and total rows level with a heading beside the tables stay in them.
    ("side_by_side_titles.pdf", dict(
        rows=with_totals(ARRIVALS),
        headings=[("heading", "Visitors by country"), ("heading", "Nights by origin")])),
    # A table on the next page in other columns is a new table.
    ("next_page_table.pdf", dict(
        shapes=[(1, 1, 5, 3), (2, 2, 5, 3)],
        row=[(0, -1, ["P-004", "Acme", "4.00"]), (1, 0, ["Town", "Depot", "Staff"])])),
    # Ruled grids of numbers and signs are tables.
    ("ruled_number_grids.pdf", dict(
        shapes=[(1, 1, 5, 7), (2, 2, 6, 6), (3, 3, 2, 4)],
        row=[(0, 0, [str(day) for day in range(1, 8)]), (0, -1, ["29", "30", "31"])],
        whole={1: [[str(row * col) for col in range(1, 7)] for row in range(1, 7)],
               2: [["+", "\u2212", "\u00d7", "\u00f7"],
                   ["plus", "minus", "times", "divided by"]]})),
    # Prose and titles under a running head's rule stay out of framed tables.
    ("tables_among_prose.pdf", dict(
        shapes=[(1, 1, 8, 5), (2, 2, 30, 5)],
        row=[(0, 0, ["Characteristic", "Percent", "Average", "Less", "More"]),
             (1, 0, ["Characteristic", "Percent who borrowed", "Under", "Graduate"]),
             (1, 1, ["Under", "Graduate"])],
        row_starts=[(0, -1, "Humanities"), (1, -1, "Humanities, part 3")],
        outside_prefixes=("Table 4.", "Table 5.", "The figures below", "NOTE"))),
    # Small typed tables between paragraphs that run over their columns: each head row, set off
    # by a blank line, heads its table.
    ("typed_tables_among_prose.pdf", dict(
        shapes=[(None, None, 8, 2), (None, None, 6, 2)],
        row=[(0, 0, ["Age Group", "Proportion"]), (1, 0, ["Age Group", "Proportion"]),
             (0, 1, ["20-29", "0.2650"]), (0, -1, ["80 +", "0.0336"]),
             (1, -1, ["60-74", "0.1781"])],
        outside=["census", "analyses"])),
]


@pytest.mark.parametrize("name,want", MANY_TABLE_CASES, ids=[name for name, _ in MANY_TABLE_CASES])
def test_tables_of_a_page_read_as_the_page_shows_them(name, want):
    doc = open_fixture(name)
    tables = doc.tables()
    all_rows = [rows_of(table) for table in tables]
    if "shapes" in want:
        got = [(t["first_page"], t["last_page"], t["rows"], t["cols"]) for t in tables]
        assert len(got) == len(want["shapes"]), got
        for shape, expected in zip(got, want["shapes"]):
            assert all(e is None or g == e for g, e in zip(shape, expected)), got
    if "rows" in want:
        assert all_rows == want["rows"]
    for which, index, expected in want.get("row", []):
        assert all_rows[which][index] == expected, (which, index)
    for which, index, first in want.get("row_starts", []):
        assert all_rows[which][index][0] == first, (which, index)
    for which, expected in want.get("whole", {}).items():
        assert all_rows[which] == expected, which
    texts = [cell["text"] for table in tables for cell in table["cells"]]
    if "outside_prefixes" in want:
        assert not any(text.startswith(want["outside_prefixes"]) for text in texts)
    for piece in want.get("outside", []):
        assert all(piece not in text for text in texts), piece
    elements = element_texts(doc)
    for heading in want.get("headings", []):
        assert heading in elements
    if "first_element" in want:
        assert elements[0][1] == want["first_element"]
    if "elements_from" in want:
        start, expected = want["elements_from"]
        assert elements[start:] == expected
    if "tree_headers" in want:
        assert [t["headers"] for t in doc.to_json()["elements"] if t["type"] == "table"] == (
            want["tree_headers"])


# Pages without a table: each case the fixture and the pieces its text reads in this order, in
# the tree's words ("tree") or in the page text ("text").
NO_TABLE_CASES = [
    ("prose.pdf", "text", ["committee met on three occasions"]),
    ("two_column_prose.pdf", "text", ["committee met on three occasions"]),
    # Backgrounds and marks off the page make no table.
    ("backgrounds.pdf", "text", ["committee met on three occasions"]),
    ("formulas_and_plot.pdf", "tree", [
        "Let the sets below be given",
        "U = R \\ N V = S \\ N W = T \\ N",
        "The sequence of the weights is then bounded",
        "The plot below shows the first values",
        "1.0 2 4 6 8 10 12 2.0 2 4 6 8 10 12 3.0 2 4 6 8 10 12",
        "The values rise quickly",
    ]),
    # Formulas, a diagram's letters and stars.
    ("lecture_formulas.pdf", "tree", ["The maps below commute", "grows like the square"]),
    # A patterned background of rules under text: the bands cross every panel and run through its
    # texts; the grid they make is nearly all empty. The panels read as text, top to bottom, each
    # title before its figure and lines.
    ("poster_grid.pdf", "elements", [
        "Friends of the Park", "Volunteers by season", "412",
        "Spring brought the most helpers yet.",
        "Most came back for the autumn work.", "Trees planted", "1,250",
        "Willow by the pond, where it is wet.", "Paths repaired",
        "Gravel covers the stretch by the gate.", "Next year", "3 plans",
        "The meadow will be mown twice."]),
    # A diagram of labelled boxes in a panel, joined by arrows: the boxes' sides line up like a
    # grid's rules, the labels read as text.
    ("box_diagram.pdf", "tree", [
        "Each request passes the stages below", "Receive raw bytes Parse request Route",
        "stage 1 stage 2 stage 3", "Answer page Render records Fetch", "stage 4 stage 5 stage 6",
        "A failed stage sends the request back"]),
    # Code lines with their comments in a column of their own, a caption framed by rules between
    # two listings: the lines of the second listing read one after another.
    ("code_listing.pdf", "tree", [
        "The loop below adds up the items", "Figure 2. Summing a list.",
        "load r1, count // the number of items cmp r1, 0 // nothing to do? jeq done // then leave"
        " at once loop: add r2, r1 // sum the counter in",
        "done: store r2, total // keep the sum", "Both listings run on the same machine."]),
]


@pytest.mark.parametrize("name,where,order", NO_TABLE_CASES,
                         ids=[name for name, _, _ in NO_TABLE_CASES])
def test_page_without_a_table_reads_its_text_in_order(name, where, order):
    doc = open_fixture(name)
    assert doc.tables() == []
    assert doc.table_count() == 0
    elements = element_texts(doc)
    assert ("table", "") not in elements
    if where == "tree":
        text = tree_words(doc)
    elif where == "elements":
        text = "\n".join(text for _, text in elements)
    else:
        text = doc.text()
    positions = [text.find(piece) for piece in order]
    assert -1 not in positions and positions == sorted(positions), (positions, text)


# Verse in vertical writing, three tiers of four columns (the third tier set glyph by glyph in a
# font of horizontal writing), each tier's columns from the right.
VERTICAL_VERSE = (["春の野に出でて", "若菜を摘めば", "雪は消えつつ", "風ぞやさしき"],
                  ["夏の川辺に", "蛍の光", "夜もすがら", "水面を照らす"],
                  ["秋の山路に", "紅葉散りしく", "冬の朝には", "白き霜降る"])


def test_columns_of_vertical_writing_are_no_table():
    # The tiers' columns line up like a grid's cells; read as a table, each column became a cell.
    doc = open_fixture("vertical_verse.pdf")
    assert doc.tables() == []
    assert ("table", "") not in element_texts(doc)
    words = tree_words(doc).split()
    # Every column stays whole in the tree, each tier's columns in their order, and the tree holds
    # the page's text, nothing more.
    for tier in VERTICAL_VERSE:
        positions = [words.index(column) for column in tier]
        assert positions == sorted(positions), (tier, words)
    assert sorted(words) == sorted(doc.text().split())
    assert sorted(words) == sorted(sum(VERTICAL_VERSE, []) * len(doc.pages()))


# Vertical writing in boxes a grid of rules closes: heads over their entries, each box one column
# of writing, the boxes read from the right.
RULED_VERTICAL = (["第一項", "第二項", "第三項"],
                  ["歩行者は進行できる", "道路の横断を始めない", "横断をやめて引き返す"])


def test_vertical_writing_in_ruled_boxes_is_a_table_read_in_its_direction():
    doc = open_fixture("ruled_vertical_boxes.pdf")
    tables = doc.tables()
    assert tables, doc.page(1).text()
    # Read in its writing direction, each head starts the row of its entry.
    assert rows_of(tables[0])[:3] == [list(pair) for pair in zip(*RULED_VERTICAL)]
