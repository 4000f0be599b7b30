"""Input handling mended after a hostile and real-world document set: paths, PDF headers after
leading bytes, and documents without a page."""
import os
import shutil
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
THREE_PAGES = FIXTURES / "api" / "three_pages.pdf"


def test_path_with_embedded_nul_is_a_value_error():
    # Python's open() refuses it; silently opening the part before the NUL would read another file.
    with pytest.raises(ValueError, match="embedded null byte"):
        zirivar.Document.open(str(THREE_PAGES) + "\x00junk")


def test_path_that_is_not_utf8_opens(tmp_path):
    raw_name = os.fsencode(str(tmp_path)) + b"/r\xe9sum\xe9.pdf"
    shutil.copyfile(THREE_PAGES, raw_name)
    name = os.fsdecode(raw_name)  # as os.listdir gives it: lone surrogates stand for the bytes
    assert os.path.basename(name) in os.listdir(tmp_path)
    doc = zirivar.Document.open(name)
    assert doc.page_count == 3
    assert doc.text() == zirivar.Document.open(str(THREE_PAGES)).text()


@pytest.mark.parametrize(
    "prefix",
    [b"HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n\r\n", b"\xef\xbb\xbf", b"\n\n  \n", b"\x00" * 900],
    ids=["http headers", "bom", "blank lines", "900 NULs"],
)
def test_pdf_header_after_leading_bytes(prefix):
    original = THREE_PAGES.read_bytes()
    doc = zirivar.Document.open_bytes(prefix + original)
    assert doc.format == "PDF"
    expected = zirivar.Document.open_bytes(original).text()
    assert expected.strip()
    assert doc.text() == expected


def test_pdf_header_past_the_first_kilobyte_is_not_detected():
    with pytest.raises(zirivar.KivoError, match="could not detect format"):
        zirivar.Document.open_bytes(b" " * 1100 + THREE_PAGES.read_bytes())


def test_document_without_pages_is_not_processable():
    doc = zirivar.Document.open(str(FIXTURES / "pdf_decode" / "zero_pages.pdf"))
    assert doc.page_count == 0
    report = doc.processability()
    assert not report.is_processable
    assert report.health == "blocked"
    assert [blocker["kind"] for blocker in report.blockers] == ["EmptyContent"]


def test_image_that_cannot_be_loaded_costs_only_the_images():
    # The library stops a page's run at an image it cannot load; the page's text must survive it,
    # in the layout text and in the decoded tree alike, with the loss reported once.
    doc = zirivar.Document.open(str(FIXTURES / "pdf" / "unloadable_image.pdf"))
    assert doc.text().split("\n") == ["Before the picture", "After the picture"]
    tree_text = str(doc.to_json()["elements"])
    assert "Before the picture" in tree_text and "After the picture" in tree_text
    assert doc.image_count() == 0 and doc.images() == []
    warnings = [str(w) for w in doc.warnings()]
    assert len(warnings) == 1
    assert warnings[0].startswith("[p0] PartialExtraction: Failed to extract images on this page: ")
