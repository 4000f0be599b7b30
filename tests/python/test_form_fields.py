"""Filled form fields a viewer draws afresh (the form asks for it, or the field's stored appearance does not show its
value) read with their values, through the layout text, the decoded tree, search and the report. The fixtures come
from tests/fixtures/make_form_fixtures.py."""

import pytest

from conftest import SHARED_CORPUS, tree_texts

import zirivar


def open_form(fixtures, name):
    return zirivar.Document.open(str(fixtures / "forms" / name))


def squeeze(text):
    return " ".join(text.split())


def tree_strings(doc):
    """Every text of the decoded tree (paragraph texts, table cells), in order, as one text."""
    return squeeze(" ".join(tree_texts(doc)))


# name, lines the layout text reads (squeezed), texts the tree holds, texts absent everywhere, queries search finds
FORM_CASES = [
    # The form asks viewers to draw its fields: a stale value gives way to the field's value, an empty multi-line
    # field shows its value wrapped (also in a box lower than its line, which cuts the letters' tops), a comb field
    # one character a cell, a combo box its choice; the check box shows its state as its own appearance draws it; a
    # hidden field and an emptied field show nothing.
    ("needs_appearances.pdf",
     ["Full name Alice Example", "Comments The quick brown fox jumps over", "the lazy dog beside the quiet",
      "river bank", "Postcode 9 0 2 1 0", "Country France", "Subscribed Ticked", "Remarks Low box"],
     ["Alice Example", "The quick brown fox jumps over the lazy dog beside the quiet river bank", "9 0 2 1 0",
      "France", "Ticked", "Low box"],
     ["Old Name", "Not ticked", "Hidden value", "Leftover"],
     ["Alice Example", "quick brown fox", "France"]),
    # The form does not ask: a field with no appearance and one with an empty appearance show their values, a combo
    # box the text of its chosen option (not its export value), a widget the value of its parent field (also in a
    # box lower than its line); a field whose appearance shows text shows that, as a viewer does.
    ("missing_appearances.pdf",
     ["Reference REF-2024-117", "Notes Fresh note", "Status Pending", "Language Spanish", "Holder Carol Inherited",
      "Memo Low note"],
     ["REF-2024-117", "Fresh note", "Pending", "Spanish", "Carol Inherited", "Low note"],
     ["Approved", "LANG-ES", "French"],
     ["REF-2024-117", "Fresh note", "Spanish", "Carol Inherited", "Low note"]),
    # Comb fields whose cells are too narrow for their letters (1,000 and 10,000 cells in 200 pt) show their
    # values as plain text; a comb of five cells one character a cell.
    ("comb_cells.pdf",
     ["Code 9 0 2 1 0", "Wide XYZ", "Wider QRS"],
     ["9 0 2 1 0", "XYZ", "QRS"],
     [],
     ["XYZ", "QRS"]),
]


@pytest.mark.parametrize("name,lines,tree_texts,absent,queries", FORM_CASES, ids=[case[0] for case in FORM_CASES])
def test_fields_drawn_afresh_read_their_values(fixtures, name, lines, tree_texts, absent, queries):
    doc = open_form(fixtures, name)
    text = doc.text()
    shown = [squeeze(line) for line in text.splitlines()]
    tree = tree_strings(doc)
    for line in lines:
        assert line in shown, (line, text)
    for value in tree_texts:
        assert value in tree, (value, tree)
    for wrong in absent:
        assert wrong not in text and wrong not in tree, wrong
    for query in queries:
        hits = doc.search(query)
        assert [hit["page"] for hit in hits] == [1], (query, hits)
        assert hits[0]["match"] == query, hits
    report = doc.processability()
    assert report.is_processable and report.blockers == [] and report.pages_with_content == 1, report


def test_page_whose_only_text_is_a_field_value_without_appearance_has_content(fixtures):
    doc = open_form(fixtures, "field_value_only.pdf")
    assert doc.text().strip() == "Bob Builder"
    assert tree_strings(doc) == "Bob Builder"
    assert [hit["snippet"] for hit in doc.search("Builder")] == ["Bob Builder"]
    report = doc.processability()
    assert report.is_processable and report.blockers == [] and report.pages_with_content == 1, report


def test_libreoffice_form_reads_the_values_its_form_asks_to_draw():
    path = SHARED_CORPUS / "pdf-samples" / "libreoffice-form.pdf"
    if not path.is_file():
        pytest.skip("shared corpus not present")
    doc = zirivar.Document.open(str(path))
    text = doc.text()
    # The first field sits in a frame the page draws, whose left edge the layout text shows before the value.
    assert "First Name |Alice" in squeeze(text), text
    assert [squeeze(hit["snippet"]) for hit in doc.search("Alice")] == ["First Name |Alice Last Name"]
    assert [squeeze(hit["snippet"]) for hit in doc.search("Bob")] == ["Bob"]
    tree = tree_strings(doc)
    assert "First Name Alice Last Name" in tree and tree.endswith("Bob"), tree


@pytest.mark.parametrize("name", ["needs_appearances.pdf", "missing_appearances.pdf", "comb_cells.pdf"])
def test_pages_read_again_read_the_same(fixtures, name):
    # The library writes the fields it draws afresh into the document it holds open; a page read again there drew
    # nothing the second time and lost the value of a field lower than its line.
    doc = open_form(fixtures, name)
    page = doc.pages()[0]
    first = page.text()
    assert [page.text() for _ in range(3)] == [first] * 3
    assert doc.text() == first
