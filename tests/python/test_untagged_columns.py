"""Untagged pages set in columns: the tree reads each column in order, no node holds text of two
columns, lines of one paragraph form one node and the runs of one line stay in their order. The
fixtures are drawn by tests/fixtures/make_structure_fixtures.py, whose line builder gives the
expected text of every paragraph."""

import importlib.util
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
STRUCTURE = FIXTURES / "structure"

_spec = importlib.util.spec_from_file_location("make_structure_fixtures",
                                               FIXTURES / "make_structure_fixtures.py")
make = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(make)

WORD_COLUMN = {word: letter for letter, words in make.COLUMN_WORDS.items() for word in words}


def paragraph_text(letter, first, count, width, size=10):
    return " ".join(make.column_lines(letter, first, count, width, size=size))


def leaves(elements):
    for element in elements:
        if "children" in element:
            yield from leaves(element["children"])
        else:
            yield element


def leaf_text(element):
    if "spans" in element:
        return " ".join(span["text"] for span in element["spans"])
    return element.get("text", "")


def columns_of(text):
    return {WORD_COLUMN[word.strip(".")] for word in text.split() if word.strip(".") in WORD_COLUMN}


@pytest.fixture(scope="module")
def two_columns():
    return zirivar.Document.open(str(STRUCTURE / "two_columns.pdf")).to_json()["elements"]


# Column widths of the fixture: 10 pt gutters on pages 1 and 3, 20 pt on page 2.
NARROW = (612 - 2 * 72 - 10) / 2
WIDE = (612 - 2 * 72 - 20) / 2
FULL = 612 - 2 * 72

COLUMN_PAGES = {
    # page: the leaves in reading order, as (type, letter, first, line count, width)
    0: [("heading", None, None, None, None),
        ("paragraph", "a", 0, 6, NARROW), ("paragraph", "a", 1, 5, NARROW),
        ("paragraph", "b", 0, 5, NARROW), ("paragraph", "b", 1, 6, NARROW),
        ("paragraph", "c", 0, 2, FULL),
        ("paragraph", "a", 2, 4, NARROW), ("paragraph", "b", 2, 4, NARROW)],
    1: [("paragraph", "a", 3, 7, WIDE), ("paragraph", "a", 4, 6, WIDE),
        ("paragraph", "b", 3, 6, WIDE), ("paragraph", "b", 4, 7, WIDE)],
    2: [("paragraph", "a", 5, 6, NARROW), ("paragraph", "a", 6, 6, NARROW),
        ("paragraph", "b", 5, 6, NARROW), ("paragraph", "b", 6, 6, NARROW)],
}


@pytest.mark.parametrize("page", sorted(COLUMN_PAGES), ids=[
    "10 pt gutter under a full-width title, columns above and below a full-width paragraph",
    "20 pt gutter on a later page",
    "staggered baselines"])
def test_columns_read_in_order_one_paragraph_per_node(two_columns, page):
    got = [element for element in leaves(two_columns) if element["page"] == page]
    want = COLUMN_PAGES[page]
    assert [element["type"] for element in got] == [kind for kind, *_ in want]
    for element, (kind, letter, first, count, width) in zip(got, want):
        if letter is None:
            assert leaf_text(element) == "Columns Under One Wide Title"
            continue
        assert columns_of(leaf_text(element)) == {letter}
        assert leaf_text(element) == paragraph_text(letter, first, count, width)


def test_title_heads_the_first_page(two_columns):
    assert two_columns[0]["type"] == "heading"
    assert two_columns[0]["level"] == 1


def test_three_columns_with_a_list_item_on_the_first_line():
    # The item is its marker line and its indented second line; the paragraph below it and the
    # other columns are no part of it.
    elements = zirivar.Document.open(str(STRUCTURE / "three_columns.pdf")).to_json()["elements"]
    width = (612 - 2 * 72 - 24) / 3
    item = make.column_lines("a", 0, 2, width - 10)
    assert [element["type"] for element in elements] == ["list"] + ["paragraph"] * 5
    assert [child["text"] for child in elements[0]["children"]] == ["\u2022 " + " ".join(item)]
    assert [leaf_text(element) for element in elements[1:]] == [
        paragraph_text("a", 1, 8, width),
        paragraph_text("b", 0, 6, width), paragraph_text("b", 1, 5, width),
        paragraph_text("c", 0, 7, width), paragraph_text("c", 1, 4, width)]


def test_columns_whose_baselines_step_across_the_gutters_keep_their_words():
    # In the upper half each column sits 2.5 pt below the one before: read across the gutters, its
    # lines stepped down like a skewed scan's words, and the page levelled for that slant ran the
    # lower half's lines into each other letter by letter on the later page ("a m b e r").
    elements = zirivar.Document.open(str(STRUCTURE / "stepped_columns.pdf")).to_json()["elements"]
    assert [leaf_text(element) for element in leaves(elements)] == [
        paragraph_text(letter, first, 10, make.STEPPED_WIDTH, size=9.5)
        for _ in range(2) for letter in "abc" for first in (0, 1)]


@pytest.fixture(scope="module")
def form_lines():
    return list(leaves(zirivar.Document.open(str(STRUCTURE / "form_lines.pdf")).to_json()["elements"]))


def test_label_and_larger_value_on_one_baseline_keep_their_order(form_lines):
    # The 14 pt value starts higher than the 10 pt label but sits on its line: label first.
    first_page = [(element["type"], leaf_text(element).split()) for element in form_lines
                  if element["page"] == 0]
    assert first_page == [("aligned_line", ["Name:", "John", "Doe"]),
                          ("aligned_line", ["City:", "Lakeside"]),
                          ("paragraph", "The form above was filled in by hand.".split())]


def test_lines_of_a_paragraph_form_one_node_on_a_later_page(form_lines):
    # Six lines, the third starting with a word in italics, then a blank line and three lines.
    second_page = [(element["type"], leaf_text(element)) for element in form_lines
                   if element["page"] == 1]
    assert second_page == [("paragraph", paragraph_text("d", 0, 6, 400)),
                           ("paragraph", paragraph_text("c", 3, 3, 400))]
