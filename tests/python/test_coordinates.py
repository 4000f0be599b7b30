"""The README's "Coordinates" section held to what the library returns: PDF boxes lie in 0..1, the
synthetic page of DOCX and HTML grows downward past 1, and XLSX boxes are measured in the sheet's
used columns and rows."""

from pathlib import Path

import pytest

import zirivar
from conftest import zip_bytes

README = Path(__file__).resolve().parents[2] / "README.md"
FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
RELS = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
WORKSHEET = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"


def coordinates_section():
    text = README.read_text(encoding="utf-8")
    section = text.split("## Coordinates", 1)[1].split("\n## ", 1)[0]
    return " ".join(section.split())


def every_box(doc):
    boxes = [link["bbox"] for link in doc.links()] + [image["bbox"] for image in doc.images()]
    boxes += [table["bbox"] for table in doc.tables()]
    boxes += [entry["bbox"] for entry in doc.outline() if entry.get("bbox")]
    return boxes


def long_docx(paragraphs):
    """Paragraphs without a page break, then a table of one cell."""
    body = "".join(f"<w:p><w:r><w:t>Paragraph {n}</w:t></w:r></w:p>" for n in range(paragraphs))
    body += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Last</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
    return zip_bytes({
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
        "word/document.xml": f'<?xml version="1.0"?><w:document {W}><w:body>{body}</w:body></w:document>',
    })


def workbook(cells, after=""):
    """One sheet 'S' of the given sheetData, `after` following it."""
    return zip_bytes({
        "xl/workbook.xml": f'<workbook {MAIN} {REL}><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships {RELS}><Relationship Id="rId1" Type="{WORKSHEET}" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": f"<worksheet {MAIN}><sheetData>{cells}</sheetData>{after}</worksheet>",
    })


def text_cell(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def test_pdf_boxes_lie_on_the_page():
    assert "For PDF the page is its media box as the file draws on it, so all four lie in 0..1;" in coordinates_section()
    boxes = []
    for path in sorted((FIXTURES / "pdf").glob("*.pdf")) + sorted((FIXTURES / "tables").glob("*.pdf")):
        try:
            doc = zirivar.Document.open(str(path))
        except zirivar.KivoError:
            continue  # the damaged and encrypted fixtures
        boxes += every_box(doc)
    assert len(boxes) > 50
    for box in boxes:
        assert all(0.0 <= box[key] <= 1.0 for key in ("x", "y", "width", "height")), box


@pytest.mark.parametrize("format_name", ["docx", "html"])
def test_the_synthetic_page_grows_downward_past_one(format_name):
    assert ("DOCX and HTML have no page geometry: their boxes lie on a synthetic page one unit wide on which "
            "blocks follow one another downward, and that page grows downward with the document, so `y` and "
            "`height` can exceed 1") in coordinates_section()
    if format_name == "docx":
        doc = zirivar.Document.open_bytes(long_docx(300))
    else:
        paragraphs = "".join(f"<p>Paragraph {n}</p>" for n in range(300))
        doc = zirivar.Document.open_bytes(
            f"<html><body>{paragraphs}<table><tr><td>Last</td></tr></table></body></html>".encode(), format="html")
    assert doc.page_count == 1
    [table] = doc.tables()
    box = table["bbox"]
    assert box["y"] > 5.0
    assert 0.0 <= box["x"] and box["x"] + box["width"] <= 1.0


def test_xlsx_boxes_are_measured_in_the_used_columns_and_rows():
    assert ("XLSX boxes lie on the sheet's cell grid, one page per sheet: a column is 1/n of the width and a "
            "row 1/m of the height, n and m being the columns from A and the rows from 1 up to the last one "
            "holding a cell or a note, so the cells lie in 0..1 and a table or a link over a merged range that "
            "reaches past them ends beyond 1.") in coordinates_section()
    # Cells up to D4, a link on C3: a quarter of the width and of the height from the middle.
    rows = "".join(f'<row r="{r}">' + "".join(text_cell(f"{c}{r}", f"{c}{r}") for c in "ABCD") + "</row>"
                   for r in range(1, 5))
    doc = zirivar.Document.open_bytes(workbook(rows, '<hyperlinks><hyperlink ref="C3" location="S!A1"/></hyperlinks>'))
    [link] = doc.links()
    assert link["bbox"] == {"x": 0.5, "y": 0.5, "width": 0.25, "height": 0.25}
    # Cells in columns A and B, a link over the merged range B1:C2: it ends one column past the page.
    rows = (f'<row r="1">{text_cell("A1", "a")}{text_cell("B1", "Go")}</row>'
            f'<row r="2">{text_cell("A2", "b")}</row>')
    doc = zirivar.Document.open_bytes(workbook(rows, '<mergeCells count="1"><mergeCell ref="B1:C2"/></mergeCells>'
                                                     '<hyperlinks><hyperlink ref="B1:C2" location="S!A1"/></hyperlinks>'))
    [link] = doc.links()
    assert link["bbox"]["x"] + link["bbox"]["width"] == 1.5
    assert doc.tables()[0]["bbox"]["width"] == 1.5
