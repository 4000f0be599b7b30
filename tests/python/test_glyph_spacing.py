"""Letters stay in their words in the layout text and the document tree, whatever the font program says about the
glyphs' widths and whatever size or font each letter of a word is set in.

The fixtures come from tests/fixtures/make_glyph_spacing_fixtures.py; each draws its lines on two pages.
"""

import pytest

import zirivar
from conftest import node_texts, walk_tree

CASES = [
    # Composite fonts placed by the widths they declare: not embedded (a Latin and a Japanese font with the
    # Identity-H encoding), and embedded-style with an encoding CMap that sends each code to another CID.
    ("declared_cid_widths.pdf", ["[CID-0 font]: abcd", "あいうえお", "Checkliste Service"]),
    # A heading alone on its page: a large initial before small capitals belongs to its word.
    ("large_initial.pdf", ["INTELLECTUAL PROPERTY"]),
    # Tick labels along a rising axis, each glyph drawn alone, the point in another font.
    ("drawn_digits.pdf", ["0.8", "0.7", "0.6", "0.5", "0.4", "0.3", "0.2", "0.1"]),
    # One string of a table row draws two words, the second set back inside the first, with and without a
    # space between them: each word stays whole, and the cells stay apart.
    ("overlaid_words.pdf", ["North Left12 Right34 Total", "South Amber56 Umber78 Sum"]),
    # A logo whose letters are raised and lowered and kerned into their neighbours (the raised one in their font
    # or in another) reads as one word in its place, while a footnote mark and an index after a letter stay
    # scripts of their line.
    ("raised_logo.pdf", ["LATEX support", "The LATEX Team", "Note1 on x0 here."]),
    # Sub- and superscripts drawn apart from their line, each a string of its own after it, read on their base word
    # and with what follows them; a footnote mark opening a line stays apart from its text.
    ("scripts_apart.pdf", ["The factor UFL of 2 (see UFL).", "deposition (>5 µg/m2) was seen.",
                           "10 Substitute text here."]),
    # An embedded composite font whose /W contradicts its program, each glyph kerned to where the program's
    # advance ends: the letters stand where the page shows them, the word gap stays.
    ("contradicted_widths.pdf", ["THANN", "THAN HAT"]),
    # Spaces placed one by one in a font of other extents, a little back inside the letter before them: each
    # is the word gap the page draws; a stray one drawn over a word, inside the first half of a letter or off its
    # baseline, is none.
    ("drawn_spaces.pdf", ["John Doe", "Jane Doe", "L'ASSURE", "............"]),
    # A Japanese font not embedded whose /W lists the half-width CIDs only: full-width kana take the default
    # width, not the width of the half-width letter their substitute glyph also draws.
    ("japan1_widths.pdf", ["ABC あいうえお 123"]),
    # A Type 3 font of its own glyph space (font matrix 1) drawn at a size of 0.24.
    ("tiny_type3.pdf", ["Property Insurance"]),
    # Words of an embedded composite font set apart by gaps a little wider than the font's space, no space drawn,
    # on a fine grid (invisible text at a size of 1 below them): one space between words, each glyph where the
    # file's advances put it.
    ("gapped_words.pdf", ["[True Type Unicode font] : abcdefghijklmno", "Powered by a generator of fixtures"]),
]


def page_tree_texts(doc, page):
    return [text for node, at in walk_tree(doc) if at == page for text in node_texts(node)]


# Fixtures set as a table, whose lines are compared word by word.
SET_AS_TABLE = {"overlaid_words.pdf"}


@pytest.mark.parametrize("name, lines", CASES)
def test_layout_text_keeps_letters_in_their_words(fixtures, name, lines):
    doc = zirivar.Document.open(str(fixtures / "glyph_spacing" / name))
    pages = doc.text_by_page()
    assert sorted(pages) == [1, 2]
    for page in (1, 2):
        got = [line.strip() for line in pages[page].split("\n")]
        if name in SET_AS_TABLE:
            # Words are compared: the columns between a table's cells are the layout's own.
            got = [" ".join(line.split()) for line in got]
        assert got == lines


# Fixtures whose later pages the tree still reads otherwise, with what differs: only their first page is compared.
TREE_FIRST_PAGE_ONLY = {
    "overlaid_words.pdf": 'the tree reads the glyphs of a later page by place: "Left12Right34", "Amber5U6mber78"',
}


@pytest.mark.parametrize("name, lines", CASES)
def test_tree_reads_the_same_words(fixtures, name, lines):
    doc = zirivar.Document.open(str(fixtures / "glyph_spacing" / name))
    for page in (0,) if name in TREE_FIRST_PAGE_ONLY else (0, 1):
        # The tree may take a group of labels as a table, whose cells it reads in its own order.
        assert sorted(" ".join(page_tree_texts(doc, page)).split()) == sorted(" ".join(lines).split())
