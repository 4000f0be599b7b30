"""Links, images, tables, outline, JSON, warnings and the processability report."""

from pathlib import Path

import pytest

import zirivar

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = ROOT / "tests" / "fixtures"
SAMPLE = ROOT / "examples" / "sample_report.pdf"


@pytest.fixture
def sample():
    return zirivar.Document.open(str(SAMPLE))


def test_links_from_annotations(sample):
    links = sample.links()
    assert [link["url"] for link in links] == ["https://example.com/report"]
    link = links[0]
    assert list(link) == ["text", "url", "page", "bbox"]
    assert link["page"] == 1
    assert "example.com" in link["text"]
    assert list(link["bbox"]) == ["x", "y", "width", "height"]
    assert 0.0 <= link["bbox"]["x"] <= 1.0
    assert sample.link_count() == len(links)
    assert sample.page(1).links() == links
    assert sample.page(2).links() == [] and sample.page(2).link_count() == 0


def test_images_with_bytes(fixtures):
    doc = zirivar.Document.open(str(fixtures / "pdf" / "images.pdf"))
    images = doc.images()
    assert images, "the fixture draws images"
    for image in images:
        assert list(image) == ["page", "format", "alt_text", "bbox", "data", "size"]
        assert image["page"] == 1
        assert image["format"] in {"png", "jpeg"}
        assert image["size"] == len(image["data"])
    jpeg = [image for image in images if image["format"] == "jpeg"]
    assert all(image["data"].startswith(b"\xff\xd8") for image in jpeg)
    png = [image for image in images if image["format"] == "png"]
    assert all(image["data"].startswith(b"\x89PNG") for image in png)
    assert doc.image_count() == len(images)
    assert doc.page(1).image_count() == len(images)


@pytest.mark.parametrize("name", ["pdf/images.pdf", "tagged/artifacts.pdf"])
def test_images_and_warnings_do_not_depend_on_query_order(name):
    path = str(FIXTURES / name)
    images_first = zirivar.Document.open(path)
    expected = images_first.images()
    assert expected and all(image["data"] for image in expected)
    expected_warnings = images_first.warnings()
    images_last = zirivar.Document.open(path)
    images_last.text()
    images_last.to_json()
    assert images_last.warnings() == expected_warnings
    assert images_last.image_count() == len(expected)
    assert images_last.page(1).image_count() == len(expected)
    assert images_last.images() == expected
    assert images_last.images() == expected
    assert images_last.warnings() == expected_warnings


def test_to_json_hands_out_fresh_objects_each_call(sample):
    first = sample.to_json()
    assert first["elements"]
    first["elements"].clear()
    second = sample.to_json()
    assert second["elements"]
    assert second == zirivar.Document.open(str(SAMPLE)).to_json()


@pytest.mark.parametrize("path", [SAMPLE, FIXTURES / "api" / "three_pages.pdf",
                                  FIXTURES / "pdf" / "two_column.pdf"])
def test_page_queries_before_and_after_the_whole_document_agree(path):
    whole = zirivar.Document.open(str(path))
    assert whole.text()
    for page in whole.pages():
        alone = zirivar.Document.open(str(path)).page(page.number)
        assert alone.text() == page.text()
        word = (page.text().split() or ["absent"])[0]
        assert alone.search(word) == page.search(word)
        assert alone.chunk() == page.chunk()
    assert any(page.text() for page in whole.pages())


def test_tables_and_counts_agree(sample):
    tables = sample.tables()
    assert sample.table_count() == len(tables)
    for table in tables:
        assert list(table) == ["rows", "cols", "first_page", "last_page", "is_cross_page", "bbox", "cells"]
        assert table["is_cross_page"] == (table["last_page"] > table["first_page"])
    for page in sample.pages():
        assert page.table_count() == len(page.tables())


def test_outline_entries(sample):
    for entry in sample.outline():
        assert list(entry) == ["level", "text", "page", "bbox"]
        assert entry["text"] == entry["text"].strip()


def test_to_json_is_fresh_and_sorted(sample):
    first = sample.to_json()
    second = sample.to_json()
    assert first == second and first is not second
    assert list(first) == sorted(first)
    assert first["kivo_version"] == "0.1.0"
    assert len(first["pages"]) == 2


def test_processability_of_a_text_pdf(sample):
    report = sample.processability()
    assert report.pages_total == 2
    assert report.pages_with_content == 2
    assert report.is_processable is True
    assert report.health in {"ok", "degraded"}
    assert report.is_ok() == (report.health == "ok")
    assert report.is_degraded() == (report.health == "degraded")
    assert report.is_blocked() is False
    assert report.blockers == []
    assert repr(report) == (
        f"Processability(health='{report.health}', is_processable=true, blockers=0, "
        f"degradations={len(report.degradations)}, pages_with_content=2/2, warning_count={report.warning_count})"
    )
    assert sample.is_processable is True


def test_processability_blocks_pages_without_text(fixtures):
    doc = zirivar.Document.open(str(fixtures / "api" / "blank_pages.pdf"))
    report = doc.processability()
    assert report.health == "blocked"
    assert report.is_blocked() and not report.is_processable
    assert report.blockers == [{"kind": "EmptyContent"}]
    assert report.pages_with_content == 0 and report.pages_total == 2
    with pytest.raises(AttributeError):
        report.health = "ok"


def test_processability_degraded_by_reader_warnings(fixtures):
    doc = zirivar.Document.open(str(fixtures / "api" / "bad_mediabox.pdf"))
    report = doc.processability()
    assert report.health == "degraded"
    assert report.is_degraded() and report.is_processable
    assert {"kind": "MalformedContent", "count": 1} in report.degradations
    assert report.warning_count >= 1
    assert doc.warnings()  # the report decoded the document


@pytest.mark.parametrize(
    "fixture, expected",
    [
        ("hostile/form_fanout.pdf", "[p0] TruncatedContent: Page content truncated"),
        ("pdf/huge_image.pdf", "[p0] PartialExtraction: Image skipped, larger than 100 megapixels"),
    ],
)
def test_capture_problems_reach_the_warnings(fixtures, fixture, expected):
    doc = zirivar.Document.open(str(fixtures / fixture))
    doc.links()
    assert any(warning.startswith(expected) for warning in doc.warnings()), doc.warnings()


@pytest.mark.parametrize(
    "fixture, expected",
    [
        ("api/bad_mediabox.pdf", "[p0] MalformedContent: "),
        ("hostile/type3_self_drawing.pdf", "[p0] MalformedContent: Failed to extract text from page 0: "),
        ("hostile/idle_operators.pdf", "[p0] TruncatedContent: Page content truncated"),
    ],
)
def test_warnings_do_not_depend_on_query_order(fixtures, fixture, expected):
    path = str(fixtures / fixture)
    fresh = zirivar.Document.open(path).warnings()
    after_text = zirivar.Document.open(path)
    after_text.text()
    after_markdown = zirivar.Document.open(path)
    after_markdown.markdown()
    after_links = zirivar.Document.open(path)
    after_links.links()
    assert any(warning.startswith(expected) for warning in fresh), fresh
    assert after_text.warnings() == fresh
    assert after_markdown.warnings() == fresh
    assert after_links.warnings() == fresh
