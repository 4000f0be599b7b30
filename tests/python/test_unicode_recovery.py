"""Characters whose Unicode only the font itself tells (an embedded program's cmap, glyph names over a /ToUnicode that
maps them to nothing, a blank glyph at code 32, the glyph order of a TrueType font not embedded), read on both roads
(the layout text and the decoded tree); a character truly unreadable keeps U+FFFD and is told. The fixture comes from
tests/fixtures/make_unicode_recovery_fixtures.py; the shared files are described in ../shared/corpus/README.md."""

import unicodedata

import pytest

from conftest import SHARED_CORPUS, open_text_fidelity as open_fixture, tree_texts

import zirivar

REALWORLD = SHARED_CORPUS / "pdf-realworld"

# The fixture's lines, as each of its two pages shows them.
FIXTURE_LINES = ["Allgäu Käferhofen 10", "Käfer © Müller", "Allgäu Käferhofen 10", "Lost \ufffd here", "2017"]


def squeeze(text):
    return " ".join(text.split())


def test_fixture_lines_read_what_the_fonts_hold(fixtures):
    doc = open_fixture(fixtures, "unicode_recovery.pdf")
    for page in doc.pages():
        assert [squeeze(line) for line in page.text().split("\n") if line.strip()] == FIXTURE_LINES
    tree = squeeze(" ".join(tree_texts(doc)))
    for line in FIXTURE_LINES:
        assert tree.count(line) == (4 if line.startswith("Allg") else 2), (line, tree)


def test_unreadable_glyph_is_told_once_per_page_and_font(fixtures):
    doc = open_fixture(fixtures, "unicode_recovery.pdf")
    told = [warning for warning in doc.warnings() if "U+FFFD" in warning]
    assert told == [
        f"[p{page}] PartialExtraction: Page content shows 1 character(s) in font Helvetica whose glyphs the file gives"
        " no Unicode for; each reads as U+FFFD" for page in (0, 1)]
    # With the glyph-order guess told on each page (test_guessed_glyph_order_is_told).
    assert {"kind": "PartialExtraction", "count": 4} in doc.processability().degradations


# (file, words the page shows)
SHARED = [
    ("issue5256.pdf", "printed circuit board feasible"),
    ("issue15910.pdf", "Allgäu Käferhofen 10"),
    ("issue7014.pdf", "Copyright © 2009 ACM"),
    ("bug1365930.pdf", "2017"),
    # A damaged /ToUnicode over CIDs that are Unicode values, which the embedded program's cmap maps.
    ("issue8061.pdf", "Factuurdatum:"),
    # Two bytes a letter in a simple font: the zero bytes name no glyph and show nothing.
    ("issue18059.pdf", "DEFGHIJKLMNOPQRSTUVWXYZ[\\]"),
]


@pytest.mark.parametrize("name,words", SHARED, ids=[case[0] for case in SHARED])
def test_shared_files_read_what_their_fonts_hold(name, words):
    path = REALWORLD / name
    if not path.exists():
        pytest.skip(f"corpus file {name} not present")
    doc = zirivar.Document.open(str(path))
    text = doc.text()
    assert "\ufffd" not in text
    assert words in squeeze(text), (words, text)
    assert words in squeeze(" ".join(tree_texts(doc)))


def test_arabic_letters_under_editor_texts_read_whole():
    path = REALWORLD / "issue19971.pdf"
    if not path.exists():
        pytest.skip("corpus file issue19971.pdf not present")
    doc = zirivar.Document.open(str(path))
    page = unicodedata.normalize("NFKC", doc.pages()[5].text())
    tree = unicodedata.normalize("NFKC", " ".join(tree_texts(doc)))
    # Words with shifted texts on the first line and later ones (the shift drifts line by line), and words whose every
    # glyph is under an empty text inside those chains.
    for word in ("حفظ", "مجرد", "أكثر", "دراسة", "القسم", "والتفاعلات", "وإدارة", "لترابط", "أعمق"):
        assert word in page.split(), (word, page)
        assert word in tree.split(), (word, tree)


def test_zapf_dingbats_chart_reads_its_symbols():
    path = REALWORLD / "standard_fonts.pdf"
    if not path.exists():
        pytest.skip("corpus file standard_fonts.pdf not present")
    doc = zirivar.Document.open(str(path))
    page = doc.pages()[13].text()
    assert "FONT: zapfdingbats" in page
    words = page.split()
    for symbol in "✁✂✃✄☎✆✓✔★●■▲▼◆❨❵♣♠①⑩❶➔→↔➾":
        assert symbol in words, (symbol, page)
    # The chart's last line, "The quick brown fox..." set in the font.
    assert "✴❈❅ ❑◆❉❃❋ ❂❒❏◗■" in " ".join(words), page
    for letter in ("!", "#", "A", "a", "Ê"):
        assert letter not in words, (letter, page)


def test_embedded_dingbats_marks_read_as_drawn():
    # A subset of the Dingbats font, embedded with its own glyph names, marks a table's column with crosses and
    # check marks.
    path = SHARED_CORPUS / "pdf-regress" / "unstructured" / "multi-column.pdf"
    if not path.exists():
        pytest.skip("corpus file multi-column.pdf not present")
    page = squeeze(zirivar.Document.open(str(path)).pages()[5].text())
    for row in ("Random 7 \u2717 47.0 64.3 77.8", "Gold 7 \u2713 51.1 69.1 80.8", "31+64 \u2713 64.5 76.4 84.0"):
        assert row in page, (row, page)


def test_guessed_glyph_order_is_told(fixtures):
    # F5 of the fixture: Arial, not embedded, shown by glyph index without any map: "2017" is read by
    # the standard order of TrueType glyphs, a guess the warnings tell.
    doc = open_fixture(fixtures, "unicode_recovery.pdf")
    guessed = [warning for warning in doc.warnings() if "guessed from glyph order" in warning]
    assert guessed == [
        f"[p{page}] PartialExtraction: Page content shows 4 character(s) in font Arial whose characters are guessed"
        " from glyph order (the font is not embedded and the file gives no Unicode for its glyphs)"
        for page in (0, 1)]


# The fixture of tests/fixtures/make_font_program_fixtures.py: a damaged /ToUnicode over CIDs that are Unicode values
# (line 1; line 3 adds a CID the program's cmap does not map), a font shown with a zero byte before each letter, and
# an OpenType program of CFF outlines named "gNNN" whose own cmap tells its letters and whose blank glyph is a space.
FONT_PROGRAM_LINES = ["Allgäu Käferhofen 10", "DEFG", "Allg\ufffdufer", "Overview of"]


def test_characters_come_from_what_the_font_program_holds(fixtures):
    doc = open_fixture(fixtures, "font_program_maps.pdf")
    for page in doc.pages():
        assert [squeeze(line) for line in page.text().split("\n") if line.strip()] == FONT_PROGRAM_LINES
    tree = squeeze(" ".join(tree_texts(doc)))
    for line in FONT_PROGRAM_LINES:
        assert line in tree, (line, tree)
    told = [warning for warning in doc.warnings() if "U+FFFD" in warning]
    assert told == [
        f"[p{page}] PartialExtraction: Page content shows 1 character(s) in font AAAAAA+DejaVuSans whose /ToUnicode"
        " map cannot be read and whose glyphs the font does not name otherwise; each reads as U+FFFD"
        for page in (0, 1)]


# Fixtures of tests/fixtures/make_glyph_program_fixtures.py: characters the embedded program tells where the file's map
# gives control characters (a composite font: its cmap, then its glyph names; one glyph nothing names is left out, as a
# control character is, and told) or where its own encoding names glyphs by code points past the first plane (a
# TrueType 'post' table, a CFF charset). Each row: the fixture, the lines of each page, what is told of each page.
PROGRAM_CASES = [
    ("composite_control_unicode.pdf",
     ["Visible lower words UPPER CASE WORDS end", "Smile \U0001F600", "Lost end"],
     ["Page content shows 1 character(s) in font CAAAAA+KivoControls that the file maps to control characters and"
      " whose glyphs the font does not name otherwise; they are left out"]),
    ("program_code_point_names.pdf", ["Smile \U0001F600 \U0001D400 \u2603"] * 2, []),
]


@pytest.mark.parametrize("name,lines,told", PROGRAM_CASES, ids=[case[0] for case in PROGRAM_CASES])
def test_characters_the_embedded_program_names_read_whole(fixtures, name, lines, told):
    doc = open_fixture(fixtures, name)
    for page in doc.pages():
        assert [squeeze(line) for line in page.text().split("\n") if line.strip()] == lines
    tree = squeeze(" ".join(tree_texts(doc)))
    for line in lines:
        assert line in tree, (line, tree)
    lost = [warning for warning in doc.warnings() if "U+FFFD" in warning or "control characters" in warning]
    assert lost == [f"[p{page}] PartialExtraction: {warning}" for page in (0, 1) for warning in told]
