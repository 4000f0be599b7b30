"""DOCX documents through the public API: text, Markdown, outline, links, images, tables and warnings.

The fixtures are written by tests/fixtures/make_docx_reader_fixtures.py (hand-built markup) and
tests/fixtures/make_docx_fixtures.py (a python-docx document).
"""
from pathlib import Path

import pytest

import zirivar
from conftest import zip_bytes

CORPUS = Path(__file__).resolve().parents[2] / ".." / "shared" / "corpus" / "office-docling" / "docx"


FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"


@pytest.fixture(scope="module")
def features():
    return zirivar.Document.open(str(FIXTURES / "docx" / "reader_features.docx"))


def paragraphs(text):
    return [block for block in text.split("\n\n") if block]


def test_opens_as_docx_with_estimated_page_count(features):
    assert features.format == "DOCX"
    assert features.page_count == 2
    assert sorted(features.text_by_page()) == [1, 2]


def test_tracked_changes_revision_marks_and_text_boxes(features):
    text = features.text()
    # Deleted and moved-from text is dropped, inserted text kept, so moved text is not read twice.
    assert "Kept inserted text." in paragraphs(text)
    assert "deleted" not in text and "moved " not in text
    # The former style inside pPrChange is not the paragraph's style: no heading from it.
    assert "Moved sentence." not in [entry["text"] for entry in features.outline()]
    # The paragraph holding a text box keeps its own runs on both sides of the box; the box's
    # paragraphs are read once (the mc:Choice copy is skipped).
    assert "Host before host after." in paragraphs(text)
    assert text.count("Box line one") == 1 and text.count("Box line two") == 1


def test_headings_lists_and_links(features):
    assert [(entry["level"], entry["text"], entry["page"]) for entry in features.outline()] == [
        (1, "Quarterly report", 1),
        (2, "Results", 2),
    ]
    markdown = features.markdown()
    assert markdown.startswith("# Quarterly report\n")
    assert "- First bullet" in markdown and "1. First step" in markdown
    # The linked chart on page 2 is a link too, named by its description.
    assert [(link["text"], link["url"], link["page"]) for link in features.links()] == [
        ("full results", "https://example.com/results", 1),
        ("Sales chart", "https://example.com/results", 2),
    ]


def test_secondary_stories_follow_the_main_story(features):
    blocks = paragraphs(features.text_by_page()[2])
    assert blocks[-4:] == ["Company confidential", "Page footer text", "The footnote body.", "A reviewer comment."]


def test_pictures_and_embedded_objects_become_images(features):
    images = features.images()
    assert [(image["format"], image["page"], image["alt_text"]) for image in images] == [
        ("png", 2, "Sales chart"),
        ("unknown", 2, "[Embedded OLE Object]"),
    ]
    assert images[0]["data"].startswith(b"\x89PNG") and images[1]["data"] == b""


def test_tables_keep_header_spans_and_merges(features):
    tables = features.tables()
    outer = tables[0]
    cells = {(cell["row"], cell["col"]): (cell["rowspan"], cell["colspan"], cell["text"]) for cell in outer["cells"]}
    assert cells[(0, 0)] == (1, 1, "Name")
    assert cells[(1, 0)] == (2, 1, "Ada")
    assert cells[(1, 1)] == (1, 2, "Merged across two columns")
    assert cells[(2, 1)] == (1, 1, "90")
    assert (outer["rows"], outer["cols"], outer["first_page"]) == (3, 3, 2)


def test_warnings_name_their_position(features):
    warnings = features.warnings()
    assert "[p0] TrackedChangeResolved: DOCX body flow on page 0 contains 2 skipped deletions from tracked changes" in warnings
    assert "[p1] UnsupportedElement: DOCX body flow on page 1 contains an embedded OLE object; emitted a placeholder primitive" in warnings
    assert warnings[-1] == "ApproximatePagination: DOCX page count (2) was inferred from explicit page breaks only"


@pytest.fixture(scope="module")
def structure():
    return zirivar.Document.open(str(FIXTURES / "docx" / "reader_structure.docx"))


def test_list_numbering_from_paragraph_styles(structure):
    markdown = structure.markdown()
    # Styles with numbering (directly or through basedOn) make list items; numId 0 on the
    # paragraph takes the style's numbering away.
    # A nested item is indented under the item before it.
    assert "- Tent\n    - Poles and pegs\n- Stove\n1. Pitch the tent\n" in markdown
    assert "Not a list item" in paragraphs(markdown)
    lists = [(element["ordered"], [item["text"] for item in element["children"]])
             for element in structure.to_json()["elements"] if element["type"] == "list"]
    assert lists == [(False, ["Tent", "Poles and pegs", "Stove"]), (True, ["Pitch the tent"])]


def test_headings_numbered_by_their_styles_are_headings_everywhere():
    # Numbered heading styles (and a heading numbered by its paragraph) made list items in the
    # tree and left the outline empty, while the Markdown wrote them as headings.
    doc = zirivar.Document.open(str(FIXTURES / "docx" / "reader_numbered_headings.docx"))
    headings = [(1, "Scope"), (2, "Terms"), (3, "Acronyms"), (1, "Steps"), (2, "Checks")]
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == headings
    elements = doc.to_json()["elements"]
    assert [(element["level"], element["text"]) for element in elements if element["type"] == "heading"] == headings
    assert [[item["text"] for item in element["children"]] for element in elements if element["type"] == "list"] == [
        ["Pitch the tent", "Light the stove"]]
    assert [line for line in doc.markdown().splitlines() if line.startswith("#")] == [
        "#" * level + " " + text for level, text in headings]


@pytest.mark.parametrize("name, outline", [
    ("bug65738.docx", [(1, "Heading Level 1"), (2, "Heading Level 2"), (3, "Heading Level 3")]),
    ("65099.docx", [(3, "Acronyms")]),
])
def test_numbered_heading_styles_of_real_documents_make_their_outline(name, outline):
    path = CORPUS.parent.parent / "office-poi" / name
    if not path.is_file():
        pytest.skip("shared corpus not present")
    doc = zirivar.Document.open(str(path))
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == outline
    assert [line for line in doc.markdown().splitlines() if line.startswith("#")] == [
        "#" * level + " " + text for level, text in outline]


def cell_texts(table):
    return {(cell["row"], cell["col"]): cell["text"] for cell in table["cells"]}


def test_rows_of_empty_cells_and_paragraphs_of_the_first_cell_keep_the_grid(structure):
    sparse = structure.tables()[0]
    assert (sparse["rows"], sparse["cols"]) == (3, 2)
    assert cell_texts(sparse) == {
        (0, 0): "Key (name)", (0, 1): "Value", (1, 0): "", (1, 1): "", (2, 0): "colour", (2, 1): "green",
    }


def test_equation_text_is_read(structure):
    maths = structure.tables()[1]
    assert (maths["rows"], maths["cols"]) == (1, 2)
    assert cell_texts(maths) == {(0, 0): "Circle area", (0, 1): "A=\u03c0r2"}
    assert "Circle area | A=\u03c0r2" in structure.text()


def test_nested_table_text_stays_in_its_enclosing_cell(structure, features):
    for document in (structure.text(), structure.markdown()):
        rows = [[cell.strip() for cell in line.strip("|").split("|")]
                for line in document.splitlines() if "|" in line]
        assert ["Name", "Notes"] in rows
        assert ["Ada", "before inner inner one inner two after inner"] in rows
        assert ["Grace", "last cell"] in rows
    # In the tables the outer grid stays whole and the nested table follows it as its own table.
    outer, inner = structure.tables()[2:4]
    assert cell_texts(outer) == {
        (0, 0): "Name", (0, 1): "Notes", (1, 0): "Ada", (1, 1): "before inner after inner",
        (2, 0): "Grace", (2, 1): "last cell",
    }
    assert cell_texts(inner) == {(0, 0): "inner one", (0, 1): "inner two"}
    rows = [[cell.strip() for cell in line.split("|")] for line in features.text().splitlines() if "|" in line]
    assert rows[0] == ["Name", "Score", "Note"] and ["", "90", "inner"] in rows


def test_truncated_main_part_keeps_what_came_before(fixtures):
    document = zirivar.Document.open(str(fixtures / "docx" / "reader_truncated.docx"))
    assert document.text() == "Complete paragraph."
    assert any(
        warning.startswith("[p0] UnexpectedStructure: DOCX body flow on page 0 XML parse error: ")
        for warning in document.warnings()
    )


def test_every_hyperlink_with_its_own_words(fixtures):
    document = zirivar.Document.open(str(fixtures / "docx" / "reader_hyperlinks.docx"))
    assert [(link["text"], link["url"]) for link in document.links()] == [
        ("the first", "https://a.example/"),
        ("the second", "https://b.example/doc"),
        ("one", "https://a.example/"),
        ("another", "https://a.example/"),
        ("Part two", "https://b.example/doc#part2"),
        ("the guide", "https://c.example/guide"),
        ("Company logo", "https://a.example/"),
        ("Map", "https://b.example/doc"),
    ]
    markdown = document.markdown()
    assert "See [the first](https://a.example/) and [the second](https://b.example/doc) site.\n" in markdown
    assert "[Part two](https://b.example/doc#part2)\n" in markdown
    assert "Read [the guide](https://c.example/guide) first.\n" in markdown
    assert markdown.endswith("\n\nBack to the top")


def test_python_docx_document(fixtures):
    document = zirivar.Document.open(str(fixtures / "docx" / "python_docx_package.docx"))
    assert document.page_count == 3
    # The list paragraphs take their numbering from the "List Bullet", "List Bullet 2" and
    # "List Number" styles.
    assert document.text_by_page()[1].splitlines() == [
        "Package fixture", "", "A body paragraph.", "- First bullet", "- Second bullet", "  - First step",
    ]
    assert "- Second bullet\n1. First step\n" in document.markdown()
    assert [entry["text"] for entry in document.outline()] == ["Package fixture", "After the break"]
    assert [(image["format"], image["page"]) for image in document.images()] == [("png", 1), ("png", 1)]
    assert document.text_by_page()[3] == "Last page."


def test_heading_styles_stay_headings_one_per_paragraph(fixtures):
    # Worded like sentences, in a row: the styles say they are headings, and each is its own.
    document = zirivar.Document.open(str(fixtures / "docx" / "declared_headings.docx"))
    assert [(entry["level"], entry["text"]) for entry in document.outline()] == [
        (2, "What is it?"), (2, "Two"),
        (3, "Results, discussion and the long list of everything seen on the coast"), (2, "Summary."),
    ]


def test_open_bytes_with_hint_and_refusals(fixtures):
    data = (fixtures / "docx" / "reader_features.docx").read_bytes()
    assert zirivar.Document.open_bytes(data, "docm").text().startswith("Quarterly report")
    with pytest.raises(zirivar.KivoError, match="^ZIP error: "):
        zirivar.Document.open_bytes(b"not a zip archive", "docx")
    with pytest.raises(zirivar.KivoError, match="^Unsupported format: ZIP archive does not contain word/document.xml$"):
        zirivar.Document.open_bytes(zip_bytes({"word/other.xml": "<x/>"}), "docx")


W_MAIN = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def one_paragraph_docx(prefix, declarations, text="ref"):
    q = f"{prefix}:" if prefix else ""
    document = (f'<?xml version="1.0"?><{q}document {declarations}><{q}body><{q}p><{q}r><{q}t>{text}'
                f"</{q}t></{q}r></{q}p></{q}body></{q}document>")
    return zip_bytes({"word/document.xml": document})


@pytest.mark.parametrize(
    "prefix, declarations, text",
    [
        ("w", f'xmlns:w="{W_MAIN}"', "ref"),
        ("ns0", f'xmlns:ns0="{W_MAIN}"', "ref"),
        ("", f'xmlns="{W_MAIN}"', "ref"),
        ("a", 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"', ""),
        ("wp", 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"', ""),
    ],
    ids=["w", "ns0", "default", "drawing prefix", "drawing placement prefix"],
)
def test_wordprocessing_elements_are_known_by_their_namespace(prefix, declarations, text):
    doc = zirivar.Document.open_bytes(one_paragraph_docx(prefix, declarations), "docx")
    assert doc.text().strip() == text


def test_corpus_document_with_another_prefix_reads():
    path = CORPUS.parents[1] / "office-more" / "pandoc" / "ns0-reference.docx"
    if not path.is_file():
        pytest.skip("shared corpus not present")
    doc = zirivar.Document.open(str(path))
    assert doc.text().strip() == "ref"
    assert doc.processability().health != "blocked"


CORPUS_FILES = sorted(CORPUS.glob("*.docx")) if CORPUS.is_dir() else []


@pytest.mark.skipif(not CORPUS_FILES, reason="shared corpus not present")
@pytest.mark.parametrize("path", CORPUS_FILES, ids=lambda path: path.name)
def test_corpus_documents_answer_every_query(path):
    document = zirivar.Document.open(str(path))
    text = document.text()
    assert text.strip(), "every corpus document has text"
    document.markdown()
    document.text_by_page()
    document.markdown_by_page()
    document.images()
    document.links()
    document.tables()
    document.search("the")
    document.chunks_by_page()
    document.outline()
    document.to_json()
    document.warnings()
    document.processability()
    for page in document.pages():
        page.text()
        page.markdown()
        page.tables()
        page.chunk()


def corpus_document(name):
    path = CORPUS / name
    if not path.is_file():
        pytest.skip("shared corpus not present")
    return zirivar.Document.open(str(path))


def test_corpus_tables_match_their_grids():
    # Shapes as python-docx reports them, rows of empty cells included.
    tables = corpus_document("word_tables.docx").tables()
    assert [(table["rows"], table["cols"]) for table in tables[:6]] == [
        (3, 3), (3, 3), (3, 4), (5, 3), (9, 5), (2, 2),
    ]
    # A table whose second column holds only equations.
    equations = corpus_document("table_with_equations.docx").tables()
    assert [(table["rows"], table["cols"]) for table in equations] == [(2, 2)]
    assert all(cell["text"] for cell in equations[0]["cells"])
    assert [(table["rows"], table["cols"]) for table in corpus_document("word_sample.docx").tables()] == [(4, 3)]


def test_corpus_pictures_keep_bytes_and_descriptions():
    images = corpus_document("word_sample.docx").images()
    assert [(image["format"], image["page"]) for image in images] == [("png", 1)]
    assert images[0]["alt_text"].startswith("A cartoon duck holding a paper")
    assert images[0]["data"].startswith(b"\x89PNG")
    # Pictures given only as VML, and pictures Word wrote with child elements in a:blip.
    assert [image["format"] for image in corpus_document("docx_vml_images.docx").images()] == ["png", "png"]
    assert len(corpus_document("docx_grouped_images.docx").images()) == 6


def test_corpus_headers_footers_and_text_boxes():
    text = corpus_document("docx_page_header_footer_first_page.docx").text()
    blocks = paragraphs(text)
    assert blocks[-4:] == [
        "FIRST PAGE HEADER (page 1 only)",
        "REGULAR HEADER (page 2 onward)",
        "FIRST PAGE FOOTER (page 1 only)",
        "REGULAR FOOTER (page 2 onward)",
    ]
    # The text box is written twice (DrawingML choice, VML fallback) and read once.
    assert corpus_document("textbox.docx").text().count("Student falls ill") == 1


def fixture_document(name):
    return zirivar.Document.open(str(FIXTURES / "docx" / name))


def table_rows(table):
    rows = {}
    for cell in table["cells"]:
        rows.setdefault(cell["row"], {})[cell["col"]] = cell["text"]
    return [[row[col] for col in sorted(row)] for _, row in sorted(rows.items())]


def test_adjacent_tables_stay_the_tables_the_file_declares():
    """Tables with an empty paragraph or nothing between them: each keeps its own cells, in
    tables(), text() and markdown(); a merged first column stays in its table."""
    doc = fixture_document("adjacent_tables.docx")
    assert [table_rows(table) for table in doc.tables()] == [
        [["A00", "A01"], ["A10", "A11"]],
        [["B00", "B01"], ["B10", "B11"]],
        [["", "C01"], ["C10", "C11"]],
        [["M0 M1 M2", "x0"], ["x1"], ["x2"]],
    ]
    assert doc.text() == (
        "Before the tables\n\n"
        "A00 | A01\n----+----\nA10 | A11\n\n"
        "B00 | B01\n----+----\nB10 | B11\n\n"
        "    | C01\n----+----\nC10 | C11\n\n"
        "M0 M1 M2 | x0 \n---------+----\n         | x1 \n         | x2 \n\n"
        "After the tables"
    )
    markdown = doc.markdown()
    assert "| A00 | A01 |\n| --- | --- |\n| A10 | A11 |\n\n| B00 | B01 |\n" in markdown
    assert "|     | C01 |\n| --- | --- |\n| C10 | C11 |\n\n| M0 M1 M2 | x0  |\n" in markdown


def test_a_table_of_one_cell_before_another_table_stays_a_table_of_its_own():
    """A title table of one cell right before a table whose grid starts at the same cell, and title
    tables one after another with or without an empty paragraph between: each w:tbl is one table in
    tables(), text(), markdown() and the tree; two paragraphs of one cell stay in that cell, and
    a table nested in the data table's last cell keeps its text there."""
    doc = fixture_document("title_tables.docx")
    assert [table_rows(table) for table in doc.tables()] == [
        [["The SAS System"]],
        [["Obs No.", "Name"], ["1", "Ada"]],
        [["Lovelace"]],
        [["First title"]],
        [["Second title"]],
        [["Third title"]],
    ]
    assert doc.text() == (
        "Before the tables\n\n"
        "The SAS System\n--------------\n\n"
        "Obs No. | Name        \n--------+-------------\n1       | Ada Lovelace\n\n"
        "First title\n-----------\n\n"
        "Second title\n------------\n\n"
        "Third title\n-----------\n\n"
        "After the tables"
    )
    assert "| The SAS System |\n| -------------- |\n\n| Obs No. | Name         |\n" in doc.markdown()
    assert [element["type"] for element in doc.to_json()["elements"]] == ["paragraph"] + ["table"] * 6 + ["paragraph"]


def test_a_footnote_reference_in_a_cell_keeps_its_table_whole():
    """A table of three rows and two columns whose middle row's first cell holds a footnote
    reference: one table in tables(), text() and markdown(), the cell in its row."""
    doc = fixture_document("footnote_in_table.docx")
    assert [table_rows(table) for table in doc.tables()] == [[["Item", "Price"], ["Apples", "3"], ["Pears", "4"]]]
    assert doc.text() == (
        "Prices\n\n"
        "Item   | Price\n-------+------\nApples | 3    \nPears  | 4    \n\n"
        "After the table\n\nPicked this morning."
    )
    assert "| Item   | Price |\n| ------ | ----- |\n| Apples | 3     |\n| Pears  | 4     |\n" in doc.markdown()


def test_header_rows_stay_rows_under_a_spanning_title():
    """A title cell spanning the column heads, both rows marked as repeated header rows."""
    doc = fixture_document("header_rows.docx")
    (table,) = doc.tables()
    assert (table["rows"], table["cols"]) == (3, 3)
    assert [(cell["row"], cell["col"], cell["colspan"], cell["text"]) for cell in table["cells"]] == [
        (0, 0, 3, "Cases by year"),
        (1, 0, 1, "Year"), (1, 1, 1, "New cases"), (1, 2, 1, "Rate"),
        (2, 0, 1, "1975"), (2, 1, 1, "48"), (2, 2, 1, "0.5"),
    ]
    assert doc.text() == (
        "Cases by year |           |     \n"
        "--------------+-----------+-----\n"
        "Year          | New cases | Rate\n"
        "1975          | 48        | 0.5 \n\n"
        "Below"
    )
    (element,) = [element for element in doc.to_json()["elements"] if element["type"] == "table"]
    assert element["data"] == [["Year", "New cases", "Rate"], ["1975", "48", "0.5"]]


def test_a_drop_cap_opens_its_paragraph():
    doc = fixture_document("drop_cap.docx")
    assert paragraphs(doc.text()) == ["Opening line", "Drop cap. The story goes on.", "Closing line"]
    assert [hit["match"] for hit in doc.search("Drop")] == ["Drop"]


@pytest.mark.parametrize("line", [
    "p \u2228 q \u2192 r",  # Symbol: logical or, right arrow
    "Done \u2713 and \u2611",  # Wingdings: check mark, checked ballot box
    "Letter A sign \u2264",  # another font's private code as its byte; a Unicode code as itself
])
def test_symbols_show_the_character_their_font_code_stands_for(line):
    doc = fixture_document("symbols.docx")
    assert line in paragraphs(doc.text())
    assert line in paragraphs(doc.markdown())


def test_headings_in_comments_and_footnotes_are_not_the_outline():
    doc = fixture_document("comment_heading.docx")
    assert [(entry["level"], entry["text"]) for entry in doc.outline()] == [(1, "Findings")]
    markdown = doc.markdown()
    assert markdown.startswith("# Findings\n")
    assert "Reviewer remark" in paragraphs(markdown)
    assert "Note remark" in doc.text()
    assert not any(line.startswith("#") and "remark" in line for line in markdown.splitlines())
    headings = [element["text"] for element in doc.to_json()["elements"] if element["type"] == "heading"]
    assert headings == ["Findings"]
