"""Workbooks: one page per sheet, formatted cell values, tables, links, notes and damaged parts."""

from pathlib import Path

import pytest

import zirivar
from conftest import zip_bytes

CORPUS = Path(__file__).resolve().parents[3] / "shared" / "corpus" / "office-docling" / "xlsx"


def open_xlsx(fixtures, name):
    return zirivar.Document.open(str(fixtures / "xlsx" / name))


def test_formatted_values_match_what_a_spreadsheet_shows(fixtures):
    # Column A holds the formatted cells, column B the text a spreadsheet application shows for
    # each, as a plain string: every row must read the same twice.
    doc = open_xlsx(fixtures, "formatted.xlsx")
    rows = [line for line in doc.page(1).text().splitlines() if "|" in line and "---" not in line]
    pairs = [[part.strip() for part in line.split("|")] for line in rows[1:]]
    assert len(pairs) == 12
    for shown, expected in pairs:
        assert shown == expected


def test_pages_titles_and_hidden_sheets(fixtures):
    doc = open_xlsx(fixtures, "structure.xlsx")
    assert doc.format == "XLSX"
    assert doc.page_count == 3
    pages = doc.text_by_page()
    assert pages[1].startswith("Sales & Costs")
    assert pages[2].startswith("Notes")
    assert pages[3].startswith("Hidden")
    assert "Hidden value" in pages[3]
    outline = [(entry["text"], entry["page"]) for entry in doc.outline()]
    assert outline == [("Sales & Costs", 1), ("Notes", 2), ("Hidden", 3)]


def test_notes_links_and_tables(fixtures):
    doc = open_xlsx(fixtures, "structure.xlsx")
    text = doc.text()
    assert "120 [note: Ann: Includes returns]" in text
    # A placeholder author is not shown; a note on an empty cell still appears.
    assert "[note: Empty cell note]" in text
    links = {link["text"]: link["url"] for link in doc.links()}
    assert links == {"Homepage": "https://example.com/home", "Go to notes": "#'Notes'!C3"}
    assert all(link["page"] == 1 for link in doc.links())
    cells = {cell["text"] for table in doc.tables() for cell in table["cells"]}
    assert {"Region", "Quarter", "Amount", "North", "130", "Offset start", "true"} <= cells


def test_offset_data_keeps_its_sheet_position(fixtures):
    doc = open_xlsx(fixtures, "structure.xlsx")
    # Without a native table the whole sheet is one table, addressed by sheet row and column.
    cells = {(cell["row"], cell["col"]): cell["text"] for table in doc.page(2).tables() for cell in table["cells"]}
    assert cells[(2, 2)] == "Offset start"
    assert cells[(3, 3)] == "true"
    hits = doc.page(2).search("offset start")
    assert [hit["match"] for hit in hits] == ["Offset start"]


def test_cells_read_as_a_spreadsheet_shows_them(fixtures):
    # Column A holds the cell under test (General numbers stored with float noise, a CDATA inline
    # string, shared strings with a phonetic reading and with escapes, currency tags, escaped
    # literals between digits); column B the text a spreadsheet shows for it.
    doc = open_xlsx(fixtures, "cell_text.xlsx")
    assert doc.text_by_page()[1].startswith("Cells shown")
    cells = {(cell["row"], cell["col"]): cell["text"] for table in doc.page(1).tables() for cell in table["cells"]}
    rows = sorted({row for row, _ in cells})
    assert len(rows) == 10
    for row in rows:
        assert (row, cells.get((row, 0))) == (row, cells[(row, 1)])


def test_a_cell_with_a_malformed_reference_is_reported(fixtures):
    doc = open_xlsx(fixtures, "cell_text.xlsx")
    assert "kept" in doc.text_by_page()[2]
    assert "[p1] PartialExtraction: Sheet 'Broken': skipped 1 cell(s) whose reference is malformed" in doc.warnings()


def test_format_features_show_what_a_spreadsheet_shows(fixtures):
    # Column A holds a cell under a number format with scaling commas, General beside literal text,
    # conditions choosing General sections, a negative duration, an engineering exponent or an
    # accounting zero; column B the text a spreadsheet shows for it.
    # Later rows: an accounting fill, General's fifteen digits, escaped minus signs in a lone
    # section, written denominators, and empty sections (column B empty, column C naming the case).
    doc = open_xlsx(fixtures, "format_features.xlsx")
    cells = {(cell["row"], cell["col"]): cell["text"] for table in doc.tables() for cell in table["cells"]}
    rows = sorted({row for row, _ in cells if row > 0})
    for row in rows:
        assert (row, cells.get((row, 0), "").strip()) == (row, cells.get((row, 1), "").strip())
    hidden = [cells[(row, 2)] for row in rows if (row, 2) in cells]
    assert hidden == ["hidden by 0;-0;;@", "hidden by ;;;"]
    text = doc.text()
    for shown in ["1,234.6", "1.235 M", "5 units", "-30", "-28", "1.2E+6", "$-", "$1,234.50", "$1,400.00",
                  "4006381333931", "2.92842138745913E+23", "-00000-0001", "-123-45-6789", "123 2/4", "1 4/8"]:
        assert f"\n{shown} " in text
    assert not any("number format" in warning for warning in doc.warnings())


def test_cells_shown_as_a_spreadsheet_shows_them_or_said(fixtures):
    # Column A holds the cell under test: a date or a time of day before the first day, which no
    # spreadsheet can show (the General text, and a warning in column C), a duration, date codes
    # made of letters only, a number under the text format, literals between fraction digits;
    # column B the text shown.
    doc = open_xlsx(fixtures, "shown_or_said.xlsx")
    cells = {(cell["row"], cell["col"]): cell["text"] for table in doc.tables() for cell in table["cells"]}
    rows = sorted({row for row, _ in cells})
    assert len(rows) == 15
    for row in rows:
        assert (row, cells[(row, 0)]) == (row, cells[(row, 1)])
    said = [cells[(row, 2)] for row in rows if cells.get((row, 2))]
    assert said == ["-45000.75", "-0.25", "-45000.75", "-1.2", "-0.5", "-2"]
    # One warning per format of a sheet, naming the format and the first cell's value: the date
    # codes "m/d/yy" and "[$-409]m/d/yy;@" share their date section.
    warnings = [w for w in doc.warnings() if "number format" in w]
    assert warnings == [
        '[p0] MalformedContent: xlsx number format [malformed_format_code]: date serial out of range'
        f' (format_code="{code}", value="{value}") in {count} cells (value of the first)'
        for code, value, count in [("m/d/yy", "-45000.75", 4), ("h:mm AM/PM", "-0.25", 2)]
    ]


def test_bold_comes_from_the_cell_not_from_its_text(fixtures):
    # A bold header row over body cells, two of which repeat header texts in the header's columns.
    doc = open_xlsx(fixtures, "bold_header.xlsx")
    lines = doc.markdown().splitlines()
    assert "| **Name** | **Team** | **Count** |" in lines
    body = [line for line in lines if line.startswith("| ") and "---" not in line][1:]
    assert [cell.strip() for cell in body[1].strip("|").split("|")] == ["Name", "Team", "5"]
    assert not any("**" in line for line in body)
    cells = {(cell["row"], cell["col"]): cell["text"] for table in doc.tables() for cell in table["cells"]}
    assert (cells[(2, 0)], cells[(2, 1)]) == ("Name", "Team")


def test_a_merge_over_the_whole_sheet_says_what_it_hides(fixtures):
    doc = open_xlsx(fixtures, "merged_whole_sheet.xlsx")
    assert "Corner" in doc.text()
    assert "Under the merge" not in doc.text()
    assert doc.warnings() == [
        "[p0] PartialExtraction: Sheet 'Merged': merged ranges hide 3 cell(s) with content, the first at B1; "
        "only the top-left cell of a merged range is read"
    ]


def test_a_sheet_aimed_at_the_workbook_part_says_why_it_is_empty(fixtures):
    doc = open_xlsx(fixtures, "sheet_aimed_at_workbook.xlsx")
    assert doc.text() == ""
    assert doc.warnings() == [
        "[p0] UnresolvedRelationship: Worksheet relationship 'rId1' for sheet 'Aimed' points at xl/workbook.xml, "
        "whose root element is <workbook>, not a worksheet; the sheet reads empty"
    ]


def minimal_parts(sheets):
    sheet_list = "".join(
        f'<sheet name="{name}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, (name, _) in enumerate(sheets)
    )
    rels = "".join(
        f'<Relationship Id="rId{i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        f'relationships/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
        for i in range(len(sheets))
    )
    parts = {
        "xl/workbook.xml": '<workbook xmlns:r="r"><sheets>' + sheet_list + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": "<Relationships>" + rels + "</Relationships>",
    }
    for i, (_, data) in enumerate(sheets):
        parts[f"xl/worksheets/sheet{i + 1}.xml"] = "<worksheet><sheetData>" + data + "</sheetData></worksheet>"
    return parts


def test_one_damaged_sheet_does_not_fail_the_workbook():
    parts = minimal_parts(
        [
            ("Good", '<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>'),
            ("Bad ref", '<row r="1"><c r="A1"><v>1</v></c><c r="C0"><v>2</v></c></row>'),
            ("Also good", '<row r="1"><c r="B2"><v>3</v></c></row>'),
        ]
    )
    doc = zirivar.Document.open_bytes(zip_bytes(parts), "xlsx")
    pages = doc.text_by_page()
    assert "first" in pages[1]
    assert "1" in pages[2].split("\n", 1)[1]
    assert "3" in pages[3]


def test_cell_text_keeps_entities_and_rich_runs():
    parts = minimal_parts(
        [
            (
                "S",
                '<row r="1"><c r="A1" t="str"><f>X</f><v>Tom &amp; Jerry</v></c></row>'
                '<row r="2"><c r="A2" t="inlineStr"><is><r><t xml:space="preserve">Hello </t></r>'
                "<r><t>World</t></r></is></c></row>",
            )
        ]
    )
    text = zirivar.Document.open_bytes(zip_bytes(parts), "xlsx").text()
    assert "Tom & Jerry" in text
    assert "Hello World" in text


def test_not_a_workbook():
    with pytest.raises(zirivar.KivoError, match="^Unsupported format: Not a valid XLSX ZIP: "):
        zirivar.Document.open_bytes(b"not a zip at all", "xls")
    no_workbook = zip_bytes({"word/document.xml": "<document/>"})
    with pytest.raises(zirivar.KivoError) as caught:
        zirivar.Document.open_bytes(no_workbook, "xlsx")
    assert str(caught.value) == "Unsupported format: Not a valid XLSX: Missing required part: xl/workbook.xml"


def test_each_declared_link_is_one_link(fixtures):
    # Two cells one under the other, each linking the same place with a link of its own, are two
    # links; a link declared once over two cells is one.
    doc = open_xlsx(fixtures, "twin_links.xlsx")
    links = [(link["text"].replace(" ", ""), link["url"]) for link in doc.links()]
    assert links == [("Firstlink", "#Twins!C9"), ("Secondlink", "#Twins!C9"), ("Rangewide", "#Twins!C9")]


def test_a_password_protected_workbook_says_it_is_encrypted(fixtures):
    path = fixtures / "xlsx" / "password_protected.xlsx"
    expected = "^Document is encrypted and text extraction is restricted$"
    with pytest.raises(zirivar.KivoError, match=expected):
        zirivar.Document.open(str(path))
    with pytest.raises(zirivar.KivoError, match=expected):
        zirivar.Document.open_bytes(path.read_bytes(), "xlsx")
    # The same bytes opened as a document say so too; a compound file that holds no encrypted
    # package (a legacy workbook) is still refused as no ZIP archive.
    with pytest.raises(zirivar.KivoError, match=expected):
        zirivar.Document.open_bytes(path.read_bytes(), "docx")
    legacy = path.read_bytes().replace("EncryptedPackage".encode("utf-16-le"), "Workbook\0\0\0\0\0\0\0\0".encode("utf-16-le"))
    with pytest.raises(zirivar.KivoError, match="^Unsupported format: Not a valid XLSX ZIP: "):
        zirivar.Document.open_bytes(legacy, "xlsx")


MORE_CORPUS = CORPUS.parents[1]


def more_corpus(*parts):
    path = MORE_CORPUS.joinpath(*parts)
    if not path.is_file():
        pytest.skip("shared corpus not present")
    return path


def test_corpus_values_links_and_encryption_as_a_spreadsheet_shows_them():
    text = zirivar.Document.open(str(more_corpus("office-poi", "decimal-format.xlsx"))).text()
    assert "1.01" in text.split()
    links = zirivar.Document.open(str(more_corpus("office-more", "sheetjs", "internal_link.xlsx"))).links()
    assert [link["text"] for link in links] == [
        "Link to Sheet2", "Link to Name (WB)", "Link to Name (WS1)", "Link to Name (WS2)", "Link to Self"]
    with pytest.raises(zirivar.KivoError, match="encrypted"):
        zirivar.Document.open(str(more_corpus("office-more", "calamine", "pass_protected.xlsx")))


CORPUS_FILES = sorted(CORPUS.glob("*.xls*")) if CORPUS.is_dir() else []


@pytest.mark.skipif(not CORPUS_FILES, reason="corpus not present")
@pytest.mark.parametrize("path", CORPUS_FILES, ids=lambda p: p.name)
def test_corpus_workbooks_answer_every_query(path):
    doc = zirivar.Document.open(str(path))
    assert doc.page_count >= 1
    text = doc.text()
    doc.markdown()
    doc.text_by_page()
    doc.markdown_by_page()
    doc.links()
    doc.tables()
    doc.images()
    doc.search("a")
    doc.chunks_by_page()
    doc.outline()
    doc.to_json()
    doc.processability()
    doc.warnings()
    for page in doc.pages():
        page.text()
        page.markdown()
        page.tables()
        page.links()
        page.chunk()
    assert text.strip()


def collapsed(text):
    return " ".join(text.split())


@pytest.mark.skipif(not CORPUS_FILES, reason="corpus not present")
@pytest.mark.parametrize("path", CORPUS_FILES, ids=lambda p: p.name)
def test_corpus_strings_are_not_lost(path):
    # Every text cell another reader finds must show up in our text (numbers are formatted, so
    # only strings are compared).
    openpyxl = pytest.importorskip("openpyxl")
    book = openpyxl.load_workbook(path, data_only=True)
    ours = collapsed(zirivar.Document.open(str(path)).text())
    expected = [
        collapsed(cell.value)
        for sheet in book.worksheets
        for row in sheet.iter_rows()
        for cell in row
        if isinstance(cell.value, str) and cell.value.strip()
    ]
    assert expected or path.name in {"xlsx_03_chartsheet.xlsx", "xlsx_emf.xlsx"}
    missing = [value for value in expected if value not in ours]
    assert missing == []


def test_hostile_worksheets_are_bounded():
    # 200000 nested runs inside one inline string: read without recursion.
    deep = '<row r="1"><c r="A1" t="inlineStr"><is>' + "<r>" * 200000 + "<t>deep</t>" + "</r>" * 200000 + "</is></c></row>"
    assert "deep" in zirivar.Document.open_bytes(zip_bytes(minimal_parts([("S", deep)])), "xlsx").text()

    # References far past the sheet limits are skipped with a warning; the last legal cell is kept.
    far = (
        '<row r="4294967295"><c r="XFD4294967295"><v>1</v></c></row>'
        '<row r="1048576"><c r="XFD1048576"><v>2</v></c><c r="XFE1048576"><v>3</v></c></row>'
    )
    doc = zirivar.Document.open_bytes(zip_bytes(minimal_parts([("S", far)])), "xlsx")
    words = doc.text().split()
    assert "2" in words and "1" not in words and "3" not in words
    assert any("outside the spreadsheet limits" in warning for warning in doc.warnings())

    # Many merged ranges: each cell looks its merge up in an index, not in a list.
    rows = "".join(f'<row r="{i}"><c r="A{i}"><v>{i}</v></c><c r="B{i}"><v>x</v></c></row>' for i in range(1, 40001))
    merges = "".join(f'<mergeCell ref="A{2 * i + 1}:B{2 * i + 2}"/>' for i in range(20000))
    parts = minimal_parts([("S", "")])
    parts["xl/worksheets/sheet1.xml"] = (
        "<worksheet><sheetData>" + rows + "</sheetData><mergeCells>" + merges + "</mergeCells></worksheet>"
    )
    doc = zirivar.Document.open_bytes(zip_bytes(parts), "xlsx")
    texts = doc.page(1).text().split()
    assert "1" in texts and "3" in texts and "2" not in texts and "x" not in texts


def table_rows(table):
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], {})[cell["col"]] = cell["text"]
    return [[row[col] for col in sorted(row)] for _, row in sorted(rows.items())]


def test_workbook_tables_side_by_side_stay_apart(fixtures):
    """Two native tables on the same rows of one sheet: no cell of one lands in the other."""
    doc = open_xlsx(fixtures, "side_by_side_tables.xlsx")
    assert [table_rows(table) for table in doc.tables()] == [
        [["City", "Country"], ["Shanghai, China", "China"], ["Lagos", "Nigeria"]],
        [["Capital", "Country"], ["Pyongyang, North Korea", "North Korea"], ["Lima", "Peru"]],
    ]
    for rendered in (doc.text(), doc.markdown()):
        lines = rendered.splitlines()
        assert any("Shanghai, China" in line and "| China" in line for line in lines), rendered
        assert not any("Shanghai" in line and "Pyongyang" in line for line in lines), rendered
        assert rendered.index("Lagos") < rendered.index("Capital") < rendered.index("Lima")
    tables = [element for element in doc.to_json()["elements"] if element["type"] == "table"]
    assert [(table["headers"], table["data"]) for table in tables] == [
        (["City", "Country"], [["Shanghai, China", "China"], ["Lagos", "Nigeria"]]),
        (["Capital", "Country"], [["Pyongyang, North Korea", "North Korea"], ["Lima", "Peru"]]),
    ]


def test_workbook_table_with_cells_beside_it_is_one_table(fixtures):
    """Cells above, beside and below a native table are read once, in sheet order, after the rows
    of the table they stand beside, the cells of one sheet row together; the table keeps every
    row."""
    doc = open_xlsx(fixtures, "table_with_cells_beside.xlsx")
    want = [["Name", "Age", "AgeGroup"], ["C\u00e4sar", "21", "2"], ["Ada", "36", "3"], ["Bob", "5", "1"]]
    assert [table_rows(table) for table in doc.tables()] == [want]
    assert doc.text() == (
        "People\n\nRoster\n\n"
        "Name   | Age | AgeGroup\n"
        "-------+-----+---------\n"
        "C\u00e4sar  | 21  | 2       \n"
        "Ada    | 36  | 3       \n"
        "Bob    | 5   | 1       \n\n"
        "Checked\n\n[note: Ann: Ask again]\n\nTotal age 62\n\nBelow the table"
    )
    elements = [(element["type"], element.get("text") or element.get("data"))
                for element in doc.to_json()["elements"]]
    assert elements == [
        ("heading", "People"),
        ("paragraph", "Roster"),
        ("table", want[1:]),
        ("paragraph", "Checked"),
        ("paragraph", "[note: Ann: Ask again]"),
        ("paragraph", "Total age 62"),
        ("paragraph", "Below the table"),
    ]
    assert [entry["text"] for entry in doc.outline()] == ["People"]


def test_labels_beside_a_workbook_table_read_with_their_values(fixtures):
    """On a budget sheet the label and value cells beside and below a native table read as one
    line per sheet row in text, Markdown and the tree; the table stays one table and no cell is
    read twice."""
    doc = open_xlsx(fixtures, "budget_beside_table.xlsx")
    want = [["Category", "Planned", "Actual"], ["Rent", "1200", "1200"], ["Food", "600", "650"],
            ["Transport", "150", "120"], ["Savings", "500", "500"]]
    assert [table_rows(table) for table in doc.tables()] == [want]
    lines = ["Total Monthly Income 4200", "Total Monthly Expenses 2470", "Balance 1730",
             "Checked by Ann 2024-01-31"]
    table_text = (
        "Category  | Planned | Actual\n"
        "----------+---------+-------\n"
        "Rent      | 1200    | 1200  \n"
        "Food      | 600     | 650   \n"
        "Transport | 150     | 120   \n"
        "Savings   | 500     | 500   \n"
    )
    assert doc.text() == (
        "Budget\n\nHousehold budget\n\n" + table_text + "\n"
        + "\n\n".join(lines + ["Source Bank statement"])
    )
    markdown = doc.markdown()
    assert markdown.startswith("# Budget\n\nHousehold budget\n\n| **Category** |")
    assert markdown.endswith(
        "\n\n".join(lines + ["Source [Bank statement](https://example.com/statement)"]))
    elements = [(element["type"], element.get("text") or element.get("data"))
                for element in doc.to_json()["elements"]]
    assert elements == [
        ("heading", "Budget"),
        ("paragraph", "Household budget"),
        ("table", want[1:]),
        *[("paragraph", line) for line in lines + ["Source Bank statement"]],
    ]
