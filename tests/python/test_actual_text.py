"""Glyphs inside marked content whose /ActualText says what they read as: missing-glyph boxes a browser prints for
characters it has no font for, ligatures, nested and empty sequences, named property lists and form XObjects, on both
roads (the layout renderings and the decoded tree). The fixtures come from tests/fixtures/make_text_fidelity_fixtures.py
(each draws its content on two pages, since a document's first page is read its own way); cjk-article.pdf is described
in ../shared/corpus/README.md."""

import time
from pathlib import Path

import pytest

import zirivar
from conftest import open_text_fidelity as open_fixture, tree_texts

BROWSER = Path(__file__).resolve().parents[2] / ".." / "shared" / "corpus" / "pdf-regress" / "browser"
UNMAPPED = "no Unicode mapping"


def roads(doc):
    return {"text": doc.text(), "markdown": doc.markdown(), "tree": "\n".join(tree_texts(doc))}


CJK_LINES = ["這是一個測試段落，文字提取很重要。", "これは日本語の文章です。", "한국어 문장도 하나 있습니다."]


def test_missing_glyph_boxes_read_as_their_actual_text(fixtures):
    doc = open_fixture(fixtures, "actual_text_cjk.pdf")
    for road, text in roads(doc).items():
        assert "\ufffd" not in text, (road, text)
        for line in CJK_LINES:
            assert text.count(line) == 2, (road, line, text)
    for page in doc.pages():
        assert page.text().split("\n") == CJK_LINES
    assert not any(UNMAPPED in warning for warning in doc.warnings())
    assert not any(issue["kind"] == "PartialExtraction" for issue in doc.processability().degradations)
    for query in ("測試", "文字提取", "日本語", "있습니다"):
        assert sorted(hit["page"] for hit in doc.search(query)) == [1, 2], query


# (case, what both roads read, words neither may read)
CASES = [
    ("a ligature glyph read as three letters", "efficient engines", ["e\ufffdcient"]),
    ("the outer of two nested sequences stands for both", "Result: kept", ["lost", "lostefgh", "abcdefgh"]),
    ("an empty /ActualText over a hyphen leaves it unread", "Hidden marker", ["-", "Hidden-"]),
    ("letters under texts misplaced by a glyph keep their own reading", "Whole words", ["hole"]),
    ("a chain of texts misplaced by a glyph keeps every word, those under empty texts too",
     "Shifted chain kept whole", ["hifted", "hain", "ept", "hole"]),
    ("a named property list of the page", "Named page property", []),
    ("a named property list inside a form XObject", "Form text in a xobject", []),
    ("a word hyphenated over a line break reads whole once", "A hyphenated word", ["hyphen-", "ated"]),
]


@pytest.mark.parametrize("case,phrase,absent", CASES, ids=[case[0] for case in CASES])
def test_actual_text_cases(fixtures, case, phrase, absent):
    doc = open_fixture(fixtures, "actual_text_cases.pdf")
    for road, text in roads(doc).items():
        words = text.split()
        assert " ".join(words).count(phrase) == 2, (road, phrase, text)
        for wrong in absent:
            assert wrong not in words, (road, wrong, text)


# (case, what both roads read, words neither may read): a text replaces the glyphs it covers, an empty one hides them.
MENDS = [
    ("a glyph mapped to one letter read as a ligature's three", "very efficient code", ["efcient"]),
    ("a wrong letter read as the right one", "Hello World again.", ["WorId"]),
    ("a word drawn a glyph a sequence, one of them wrong", "Say Hello there.", ["Hxllo"]),
    ("letters read as letters of another script", "Greek \u03b1\u03b2\u03b3 letters.", ["abg"]),
    ("one glyph read as a cluster", "Cluster \u0915\u094d\u0937 sign.", ["k"]),
    ("an empty text hides a shadow copy of a line", "has a Shadow line. The last", []),
    ("an empty text hides a word inside a line", "will Keep this line.", ["hidden"]),
]


@pytest.mark.parametrize("case,phrase,absent", MENDS, ids=[case[0] for case in MENDS])
def test_actual_text_mends_or_hides_what_it_covers(fixtures, case, phrase, absent):
    doc = open_fixture(fixtures, "actual_text_mends.pdf")
    for road, text in roads(doc).items():
        words = text.split()
        assert " ".join(words).count(phrase) == 2, (road, phrase, text)
        assert words.count("Shadow") == 2, (road, text)
        for wrong in absent:
            assert wrong not in words, (road, wrong, text)


def test_search_finds_actual_text_and_not_the_glyphs_it_replaces(fixtures):
    doc = open_fixture(fixtures, "actual_text_cases.pdf")
    for query in ("efficient", "Result: kept", "page property", "text in a", "hyphenated", "chain kept whole"):
        assert sorted(hit["page"] for hit in doc.search(query)) == [1, 2], query
    for query in ("lost", "abcd", "Hidden-", "hain whole"):
        assert doc.search(query) == [], query


def test_hostile_actual_text_is_bounded_and_reported(fixtures):
    start = time.perf_counter()
    doc = open_fixture(fixtures, "actual_text_bounds.pdf")
    text = doc.text()
    warnings = doc.warnings()
    assert time.perf_counter() - start < 10
    # A text of 100,000 letters over three glyphs and a sequence never closed leave their glyphs as drawn.
    assert text.split("\n")[:3] == ["Long one", "n", "Open unclosed"]
    for page in (0, 1):
        for message in (
            "PartialExtraction: Page content has 1 /ActualText text(s) far longer than the glyphs they stand for "
            "(the longest: 100000 characters for 3 character(s) drawn); those glyphs keep their own text",
            "PartialExtraction: Page content leaves 1 marked-content sequence(s) with /ActualText open at the end of "
            "its content stream; their glyphs keep their own text",
            "PartialExtraction: Page content nests marked content more than 256 levels deep; the deeper levels were "
            "read as part of the level around them",
        ):
            assert f"[p{page}] {message}" in warnings, (message, warnings)


def test_browser_print_without_cjk_fonts_reads_its_sentences():
    path = BROWSER / "cjk-article.pdf"
    if not path.exists():
        pytest.skip("corpus file cjk-article.pdf not present")
    doc = zirivar.Document.open(str(path))
    # The printer gave the first box of each of its two fonts no text at all (not even /ActualText): the heading's
    # first character and the first paragraph's are lost in the file itself.
    sentences = ["件提取的簡短說明", "是一個用來測試文字提取的短文。每個段落都有幾個句子，並且包含一個連結在句子中間。",
                 "日本語の段落", "これは日本語の文章です。文字が正しく読めるかどうかを確かめます。表と一覧もあります。",
                 "第一の項目", "第二の項目", "한국어 문장도 하나 있습니다. 끝."]
    text = doc.text()
    tree = "\n".join(tree_texts(doc))
    for sentence in sentences:
        assert sentence in text, (sentence, text)
        assert sentence in tree, (sentence, tree)
    for cell in ("名前", "數量", "蘋果", "香蕉"):
        assert cell in text.split(), (cell, text)
    table = doc.tables()[0]
    assert [cell["text"] for cell in table["cells"]] == ["名前", "數量", "蘋果", "12", "香蕉", "7"]
    assert [link["text"] for link in doc.links()] == ["連結"]
    assert not any(UNMAPPED in warning for warning in doc.warnings())
