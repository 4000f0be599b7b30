"""A page's text, search and chunk before any whole-document query (the page rendered on its own)
equal that page's entry of the document-wide maps, a page's size read alone equals its entry in the
document's list, and the document facts stay what they were, on a page tree of several levels and on
a broken one."""

import sys
from pathlib import Path

import pytest

import zirivar

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "robustness"))
from hostile_pdf import write_pdf  # noqa: E402  (the raw PDF writer of the hostile set)

BROKEN_TREE = Path(__file__).resolve().parents[1] / "fixtures" / "pdf" / "broken_page_tree.pdf"


def tree_pdf(page_count, fan_out=3):
    """A PDF whose page tree has nested /Pages nodes of `fan_out` kids; every fourth page has no
    text, and page i (0-based) is 600 + i points wide."""
    objs = {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    }
    next_num = 4
    leaves = []
    for index in range(page_count):
        page_num, content_num = next_num, next_num + 1
        next_num += 2
        text = b"" if index % 4 == 3 else b"BT /F1 12 Tf 72 700 Td (Page %d says hello) Tj ET\n" % (index + 1)
        objs[content_num] = b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream"
        objs[page_num] = (b"<< /Type /Page /MediaBox [0 0 %d 792] /Contents %d 0 R"
                          b" /Resources << /Font << /F1 3 0 R >> >> >>" % (600 + index, content_num))
        leaves.append((page_num, 1))
    level = leaves
    while len(level) > 1:
        parents = []
        for start in range(0, len(level), fan_out):
            group = level[start:start + fan_out]
            num = 2 if len(level) <= fan_out else next_num
            if num != 2:
                next_num += 1
            kids = b" ".join(b"%d 0 R" % kid for kid, _ in group)
            count = sum(leaf_count for _, leaf_count in group)
            objs[num] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, count)
            parents.append((num, count))
        level = parents
    if 2 not in objs:
        objs[2] = b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % level[0][0]
    return write_pdf(objs)


def check_pages_alone(open_doc, numbers):
    reference = open_doc()
    by_page = reference.text_by_page()
    chunks = {chunk["page"]: chunk for chunk in reference.chunks_by_page()}
    hits = reference.search("page")
    dimensions = [page.dimensions for page in reference.pages()]
    assert by_page, "the reference document has text"
    for number in numbers:
        doc = open_doc()  # nothing rendered yet: the page is rendered on its own
        page = doc.page(number)
        if number < 1 or number > reference.page_count:
            assert page is None
            continue
        assert page.text() == by_page.get(number, ""), number
        assert open_doc().page(number).search("page") == [hit for hit in hits if hit["page"] == number]
        assert open_doc().page(number).chunk() == chunks.get(number)
        assert open_doc().page(number).dimensions == dimensions[number - 1]


@pytest.mark.parametrize("page_count", [1, 2, 40])
def test_generated_tree(page_count):
    data = tree_pdf(page_count)
    numbers = sorted({1, 2, (page_count + 1) // 2, page_count, 4, page_count + 1, 0})
    check_pages_alone(lambda: zirivar.Document.open_bytes(data), numbers)
    doc = zirivar.Document.open_bytes(data)
    assert doc.page_count == page_count
    assert [page.dimensions["width_pt"] for page in doc.pages()] == [600.0 + idx for idx in range(page_count)]
    assert repr(doc) == f"Document(format='PDF', page_count={page_count}, encrypted=false, title=None)"
    assert [entry["page"] for entry in doc.to_json()["pages"]] == list(range(page_count))
    if page_count >= 4:
        assert doc.page(4).text() == ""


def test_broken_page_tree():
    # A /Count of 2, a node that lists the root again, a kid that does not exist and a page listed
    # twice: the pages are the four leaves the walk finds, in its order.
    check_pages_alone(lambda: zirivar.Document.open(str(BROKEN_TREE)), [0, 1, 2, 3, 4, 5])
    doc = zirivar.Document.open(str(BROKEN_TREE))
    assert doc.page_count == 4
    assert doc.text_by_page() == {1: "First page", 2: "Middle page", 4: "Last page"}
    assert [(page.dimensions["width_pt"], page.dimensions["height_pt"]) for page in doc.pages()] == [
        (612.0, 792.0), (300.0, 400.0), (612.0, 792.0), (612.0, 792.0)]
    assert doc.to_json()["source"] == {"encrypted": False, "file_size": BROKEN_TREE.stat().st_size,
                                       "format": "PDF", "page_count": 4, "title": None}
    # What the walk skipped is reported.
    assert doc.warnings() == [
        "PartialExtraction: Page tree node 2 0 R seen twice; skipped",
        "PartialExtraction: Page tree node 12 0 R unreadable: object out of range (12 0 R); xref size 12",
        "PartialExtraction: Page tree node 3 0 R seen twice; skipped",
        "PartialExtraction: Page tree declares 2 pages but holds 4"]
    assert str(doc.processability()) == (
        "Processability(health='degraded', is_processable=true, blockers=0, degradations=2, "
        "pages_with_content=3/4, warning_count=4)")
