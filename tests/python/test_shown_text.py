"""What a page shows is read, and what it does not show is not: text painted over by an opaque fill drawn after
it, the contents of a free-text note without an appearance, and the placeholder page of a dynamic XFA form, which
is told as such.

The fixtures come from tests/fixtures/make_shown_text_fixtures.py.
"""

import pytest

import zirivar
from conftest import tree_texts


def open_fixture(fixtures, name):
    return zirivar.Document.open(str(fixtures / "shown_text" / name))


def tree_words(doc):
    return [word for text in tree_texts(doc) for word in text.split()]


CASES = [
    # A header drawn twice at one place: the band of the second paints over the first title.
    ("covered_header.pdf",
     ["APPENDIX A", "The body of the page reads on.", "Boxed note shows.", "Tinted note shows."],
     ["EXECUTIVE", "SUMMARY"]),
    # A free-text note without an appearance shows its contents in its box, line by line.
    ("free_text_note.pdf", ["Meeting moved to Thursday", "الاجتماع يوم الخميس"], []),
]


@pytest.mark.parametrize("name, lines, unseen", CASES)
def test_layout_text_reads_what_the_page_shows(fixtures, name, lines, unseen):
    text = open_fixture(fixtures, name).text()
    got = [line.strip() for line in text.split("\n") if line.strip()]
    assert got == lines
    for word in unseen:
        assert word not in text


@pytest.mark.parametrize("name, lines, unseen", CASES)
def test_tree_reads_what_the_page_shows(fixtures, name, lines, unseen):
    words = tree_words(open_fixture(fixtures, name))
    assert sorted(words) == sorted(" ".join(lines).split())
    for word in unseen:
        assert word not in words


def test_a_free_text_note_is_page_content(fixtures):
    report = open_fixture(fixtures, "free_text_note.pdf").processability()
    assert report.is_processable and report.blockers == []
    assert report.pages_with_content == 1


def test_a_dynamic_xfa_form_is_told_and_degraded(fixtures):
    doc = open_fixture(fixtures, "dynamic_xfa.pdf")
    assert "Please wait while the form loads." in doc.text()
    assert any("dynamic XFA form" in warning for warning in doc.warnings())
    report = doc.processability()
    assert report.health == "degraded"
    assert {"kind": "PartialExtraction", "count": 1} in report.degradations
