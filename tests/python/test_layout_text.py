"""Layout-preserving text and Markdown of PDFs, as users see them through Document.text() and .markdown().

The fixtures come from tests/fixtures/make_spatial_fixtures.py; their full expected renderings are the .txt and .md
files beside them (checked exactly by the C++ fixture test).
"""

import pytest

import zirivar


def open_fixture(fixtures, name):
    return zirivar.Document.open(str(fixtures / "spatial" / name))


def golden_pages(fixtures, name):
    """{1-based page: text} from a golden file of "=== page N" sections."""
    pages, current = {}, None
    for line in (fixtures / "spatial" / name).read_text(encoding="utf-8").splitlines():
        if line.startswith("=== page "):
            current = int(line[len("=== page "):]) + 1
            pages[current] = []
        else:
            pages[current].append(line)
    return {page: "\n".join(lines) for page, lines in pages.items()}


@pytest.mark.parametrize("name", ["two_column", "ruled_table", "markup", "rotated", "blank_page"])
def test_pages_match_the_goldens(fixtures, name):
    doc = open_fixture(fixtures, f"{name}.pdf")
    assert doc.text_by_page() == golden_pages(fixtures, f"{name}.txt")
    assert doc.markdown_by_page() == golden_pages(fixtures, f"{name}.md")


def test_columns_stay_aligned(fixtures):
    lines = open_fixture(fixtures, "two_column.pdf").text().split("\n")
    assert len(lines) == 8
    assert len({line.index("Right column") for line in lines}) == 1


def test_markdown_marks_bold_italic_and_links(fixtures):
    md = open_fixture(fixtures, "markup.pdf").markdown()
    assert "**bold**" in md
    assert "*italic*" in md
    assert "](https://example.com/docs)" in md
    assert "  <https://example.com/docs>" in open_fixture(fixtures, "markup.pdf").text()


def test_page_without_characters_is_left_out(fixtures):
    doc = open_fixture(fixtures, "blank_page.pdf")
    assert doc.text() == "First page\n\nThird page"
    assert sorted(doc.text_by_page()) == [1, 3]


def test_turned_pages_read_upright(fixtures):
    pages = open_fixture(fixtures, "rotated.pdf").text_by_page()
    assert pages[1].startswith("Turned page heading\nsecond line of the turned page")
    assert pages[3] == "Upside down heading\nand its second line"
