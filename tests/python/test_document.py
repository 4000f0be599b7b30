"""Document: opening by path and bytes, format hints, getters, pages, text maps, search and chunks."""

import array
import gc
import inspect
from pathlib import Path

import pytest

import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
THREE_PAGES = FIXTURES / "api" / "three_pages.pdf"


@pytest.fixture(scope="module")
def three_pages():
    return zirivar.Document.open(str(THREE_PAGES))


def pdf_bytes():
    return THREE_PAGES.read_bytes()


# ---- opening ----

def test_open_missing_file_raises_io_error():
    with pytest.raises(zirivar.KivoError) as caught:
        zirivar.Document.open("/nonexistent/file.pdf")
    assert str(caught.value).startswith("I/O error: ")
    assert len(caught.value.args) == 1


@pytest.mark.parametrize(
    "data, message",
    [
        (b"", "Unsupported format: could not detect format from byte signature (expected PDF, DOCX, XLSX, or HTML)"),
        (b"%PDF-", "Unsupported format: Failed to open PDF: "),
        (b"PK\x03\x04", "Unsupported format: ZIP signature present but archive is invalid: "),
    ],
)
def test_open_bytes_errors(data, message):
    with pytest.raises(zirivar.KivoError) as caught:
        zirivar.Document.open_bytes(data)
    assert str(caught.value).startswith(message)


@pytest.mark.parametrize("hint", ["pdf", "PDF", "Pdf"])
def test_hint_is_folded(hint):
    assert zirivar.Document.open_bytes(pdf_bytes(), hint).format == "PDF"


@pytest.mark.parametrize("hint", ["pdf ", "xlsm", "xhtml", "", "PDF\u00e9"])
def test_unknown_hint_refused(hint):
    folded = "".join(ch.lower() if "A" <= ch <= "Z" else ch for ch in hint)
    with pytest.raises(zirivar.KivoError) as caught:
        zirivar.Document.open_bytes(pdf_bytes(), hint)
    assert str(caught.value) == f"unknown format hint '{folded}' (expected: pdf, docx, xlsx, html)"


def test_valid_hint_skips_detection():
    with pytest.raises(zirivar.KivoError, match="^Unsupported format"):
        zirivar.Document.open_bytes(b"plain text, not a PDF", format="pdf")


@pytest.mark.parametrize("name", ["encrypted_no_copy.pdf", "encrypted_user_secret.pdf"])
def test_encrypted_pdf_refused(fixtures, name):
    with pytest.raises(zirivar.KivoError) as caught:
        zirivar.Document.open(str(fixtures / "pdf" / name))
    assert str(caught.value) == "Document is encrypted and text extraction is restricted"


@pytest.mark.parametrize("name", ["encrypted_empty_user.pdf", "encrypted_accessibility_only.pdf"])
def test_encrypted_pdf_that_permits_extraction_opens(fixtures, name):
    doc = zirivar.Document.open(str(fixtures / "pdf" / name))
    assert doc.encrypted
    assert "Hello World" in doc.text()
    assert doc.processability().is_processable


def _strided_view(data):
    doubled = bytearray(len(data) * 2)
    doubled[::2] = data
    return memoryview(doubled)[::2]


@pytest.mark.parametrize(
    "convert",
    [
        bytearray,
        list,
        tuple,
        memoryview,
        lambda data: array.array("B", data),
        # A buffer of another shape or with strides is read as its bytes in C order.
        lambda data: memoryview(data).cast("B", (len(data) // 4, 4)),
        _strided_view,
    ],
    ids=["bytearray", "list", "tuple", "memoryview", "array", "2d-memoryview", "strided-memoryview"],
)
def test_open_bytes_accepts_byte_sequences(convert):
    data = pdf_bytes()
    data += b"\n" * (-len(data) % 4)  # whitespace after %%EOF keeps the PDF whole
    assert zirivar.Document.open_bytes(convert(data)).page_count == 3


@pytest.mark.parametrize(
    "data, error, prefix",
    [
        ("text", TypeError, "argument 'data': "),
        (12, TypeError, "argument 'data': "),
        ([0, 256], TypeError, "argument 'data': "),
        ([0, -1], TypeError, "argument 'data': "),
        ([300], TypeError, "argument 'data': "),
        ([2**64], TypeError, "argument 'data': "),
        ([1.5], TypeError, "argument 'data': "),
    ],
)
def test_open_bytes_argument_errors(data, error, prefix):
    with pytest.raises(error) as caught:
        zirivar.Document.open_bytes(data)
    assert str(caught.value).startswith(prefix)


def test_lying_sequence_length_is_not_trusted():
    class Liar:
        def __len__(self):
            return 2**62

        def __getitem__(self, index):
            if index >= 3:
                raise IndexError
            return 65

    with pytest.raises(zirivar.KivoError):
        zirivar.Document.open_bytes(Liar())
    with pytest.raises(TypeError):
        zirivar.Document.open_bytes(range(2**62))


def test_argument_type_errors_name_the_parameter():
    with pytest.raises(TypeError, match="^argument 'path': "):
        zirivar.Document.open(THREE_PAGES)
    with pytest.raises(TypeError, match="^argument 'format': "):
        zirivar.Document.open_bytes(pdf_bytes(), 1)
    doc = zirivar.Document.open(str(THREE_PAGES))
    with pytest.raises(TypeError, match="^argument 'query': "):
        doc.search(b"total")
    with pytest.raises(TypeError, match="^argument 'number': "):
        doc.page("1")
    with pytest.raises(TypeError):
        doc.text(1)


# ---- getters and representation ----

def test_getters(three_pages):
    assert three_pages.format == "PDF"
    assert three_pages.page_count == 3
    assert three_pages.file_size == THREE_PAGES.stat().st_size
    assert three_pages.encrypted is False
    assert three_pages.is_processable is True
    assert three_pages.title == "untitled"  # the information dictionary's /Title, as the generator wrote it
    with pytest.raises(AttributeError):
        three_pages.page_count = 4
    with pytest.raises(AttributeError):
        three_pages.extra = 1


def test_repr(three_pages):
    assert repr(three_pages) == "Document(format='PDF', page_count=3, encrypted=false, title=Some(\"untitled\"))"
    assert str(three_pages) == repr(three_pages)


# ---- pages ----

def test_pages_and_page_bounds(three_pages):
    pages = three_pages.pages()
    assert [page.number for page in pages] == [1, 2, 3]
    assert three_pages.page(0) is None
    assert three_pages.page(4) is None
    assert three_pages.page(3).number == 3
    assert three_pages.page(True).number == 1
    # Every page number the document does not have is None, whatever its size or sign.
    for missing in (-1, -(2**70), 2**63, 2**64, 10**12):
        assert three_pages.page(missing) is None
    assert repr(three_pages.page(1)) == "Page(number=1)"


def test_page_dimensions(three_pages):
    assert three_pages.page(1).dimensions == {"width_pt": 612.0, "height_pt": 792.0, "rotation": 0}


def test_page_outlives_document():
    doc = zirivar.Document.open(str(THREE_PAGES))
    page = doc.page(1)
    del doc
    gc.collect()
    assert "Total revenue" in page.text()


# ---- text, search, chunks ----

def test_text_maps_skip_pages_without_characters(three_pages):
    by_page = three_pages.text_by_page()
    assert list(by_page) == [1, 3]
    assert "Total revenue grew" in by_page[1]
    assert three_pages.text() == by_page[1] + "\n\n" + by_page[3]
    assert list(three_pages.markdown_by_page()) == [1, 3]
    assert three_pages.page(2).text() == ""
    assert three_pages.page(2).chunk() is None
    assert three_pages.page(2).search("total") == []


def test_search_folds_ascii_case(three_pages):
    hits = three_pages.search("TOTAL")
    assert [(hit["page"], hit["match"]) for hit in hits] == [(1, "Total"), (1, "total"), (3, "TOTAL")]
    assert list(hits[0]) == ["page", "line", "col_start", "match", "snippet"]
    assert hits[0]["line"] == 1
    assert three_pages.search("") == []
    assert three_pages.page(3).search(query="total")[0]["page"] == 3


def test_chunks(three_pages):
    chunks = three_pages.chunks_by_page()
    assert [chunk["page"] for chunk in chunks] == [1, 3]
    assert list(chunks[0]) == ["page", "text", "char_count"]
    assert chunks[0]["char_count"] == len(chunks[0]["text"])
    assert three_pages.page(1).chunk() == chunks[0]


def test_warnings_empty_before_decoding(three_pages):
    assert three_pages.warnings() == []


# ---- signatures ----

@pytest.mark.parametrize(
    "member, parameters",
    [
        (zirivar.Document.open, ["path"]),
        (zirivar.Document.open_bytes, ["data", "format"]),
        (zirivar.Document.page, ["self", "number"]),
        (zirivar.Document.search, ["self", "query"]),
        (zirivar.Document.text, ["self"]),
        (zirivar.Page.search, ["self", "query"]),
        (zirivar.Page.chunk, ["self"]),
    ],
)
def test_signatures(member, parameters):
    assert list(inspect.signature(member).parameters) == parameters


def test_docstrings_drop_signature_line():
    assert zirivar.Document.open.__doc__.startswith("Open a document from a filesystem path.")
    assert zirivar.Document.format.__doc__.startswith("Document format as an uppercase label.")
