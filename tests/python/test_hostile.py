"""Hostile PDFs: each query ends in bounded time and memory, with a sane result.

Every case runs in a child interpreter with a wall-clock timeout and an address-space limit, so a
regression shows up as a failed test rather than a hung or killed test run.
"""
import json
import os
import resource
import subprocess
import sys
import time
from pathlib import Path

import pytest
import zirivar

HOSTILE = Path(__file__).resolve().parents[1] / "fixtures" / "hostile"
MEMORY_LIMIT = 2 << 30
# Under AddressSanitizer (make test-sanitize) the address space and resident size are the
# sanitizer's shadow memory, so the memory bounds are not checked there.
SANITIZED = bool(os.environ.get("KIVO_SANITIZED"))

CHILD = r"""
import json, resource, sys, zirivar
doc = zirivar.Document.open(sys.argv[1])
text = doc.text()
markdown = doc.markdown()
pages = [page.text() for page in doc.pages()]
tables = doc.tables()
tree = doc.to_json()
hits = doc.search("e")
print(json.dumps({"text": text, "markdown": markdown, "pages": pages, "tables": tables, "hits": len(hits),
                  "warnings": doc.warnings(),
                  "peak_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024}))
"""


def limit_memory():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_queries(path):
    done = subprocess.run([sys.executable, "-c", CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 60,
                          preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


@pytest.mark.parametrize(
    "name, expected_text",
    [
        # Form XObjects drawing the next level twice, 30 levels deep.
        ("form_fanout.pdf", "Readable"),
        # A small stream that inflates to millions of path operators.
        ("operator_bomb.pdf", "Readable"),
        # One visual line of 200000 spans: grouping it must not walk the line once per span.
        ("long_line.pdf", "Readable"),
        # One 20 MiB string running far off the page.
        ("offpage_string.pdf", "Readable"),
        # 16 million q/Q operators that draw nothing.
        ("idle_operators.pdf", "Readable"),
        # One annotation listed 6,000 times, its appearance drawing itself twice before its word.
        ("annotation_flood.pdf", "Note"),
        # A form asking for its fields to be drawn afresh, listing one field 6,000 times.
        ("field_flood.pdf", "Field words"),
    ],
)
def test_page_work_is_bounded(name, expected_text):
    result = run_queries(HOSTILE / name)
    assert expected_text in result["text"]
    assert expected_text in result["pages"][0]
    assert SANITIZED or result["peak_mib"] < 1024
    assert isinstance(result["tables"], list)


def test_gradients_painted_on_the_page_are_not_loaded():
    # Nothing of a gradient painted with `sh` is kept, so none is loaded: loading each of these
    # samples a 40,000-operator function (8 s a capture, every query together over half a minute).
    started = time.monotonic()
    result = run_queries(HOSTILE / "costly_shadings.pdf")
    assert result["text"] == "Readable" and result["pages"] == ["Readable"]
    assert result["warnings"] == []
    assert SANITIZED or time.monotonic() - started < 10


@pytest.mark.parametrize("name", ["offpage_string.pdf", "idle_operators.pdf"])
def test_budget_cut_is_reported_and_memory_stays_small(name):
    result = run_queries(HOSTILE / name)
    assert any(w.startswith("[p0] TruncatedContent: Page content truncated") for w in result["warnings"])
    # A 30-60 KiB file: every query together stays within a few hundred MiB.
    assert SANITIZED or result["peak_mib"] < 400
    # What is drawn off the page is not text: one line of "Wide" fits on it, not millions.
    assert len(result["text"]) < 1000


LARGE_FILE_CHILD = r"""
import json, resource, sys, zirivar
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
doc = zirivar.Document.open(sys.argv[1])
text = doc.text()
doc.links()
doc.markdown()
print(json.dumps({"text": text, "growth_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024 - before}))
"""


def test_large_file_bytes_are_shared_not_copied(tmp_path):
    # One page of text and a 64 MiB stream no page uses: opening, rendering and decoding all read the
    # one copy of the file the document holds.
    content = b"BT /F1 12 Tf 72 700 Td (Big file) Tj ET\n"
    padding = os.urandom(64 << 20)
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Length %d >>\nstream\n" % len(padding) + padding + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for num, body in enumerate(objs, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    path = tmp_path / "large.pdf"
    path.write_bytes(bytes(out))
    del out, padding
    done = subprocess.run([sys.executable, "-c", LARGE_FILE_CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 60)
    assert done.returncode == 0, done.stderr[-2000:]
    result = json.loads(done.stdout)
    assert result["text"] == "Big file"
    # The file itself is 64 MiB; a second copy of it would take the growth past 128 MiB.
    assert SANITIZED or result["growth_mib"] < 100


# ---- DOCX, XLSX and HTML: the attacks of the generators in tests/robustness ----

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "robustness"))
import hostile_html  # noqa: E402


def html_attack(tmp_path, name):
    data = dict(hostile_html.attacks())[name]
    path = tmp_path / f"attack_{name}.html"
    path.write_bytes(data)
    return path


@pytest.mark.parametrize("name, source_chars", [
    ("attack_table_padding.docx", 1 << 20),
    ("attack_table_padding.xlsx", 1 << 20),
    ("table_padding.html", 64 << 10),
])
def test_one_wide_cell_does_not_pad_every_row(tmp_path, name, source_chars):
    # A column of 1,000 or more short cells under one very long cell: padded to it, the table
    # would be rows x the long cell (a gigabyte for the DOCX); it stays near its own text.
    path = html_attack(tmp_path, "table_padding") if name.endswith(".html") else HOSTILE / name
    result = run_queries(path)
    for rendered in (result["text"], result["markdown"], "".join(result["pages"])):
        assert "x" * source_chars in rendered
        assert len(rendered) < source_chars + 400_000
    assert SANITIZED or result["peak_mib"] < 400


def test_html_row_spans_pushing_cells_right_are_cut(tmp_path):
    # 1,500 rows of 100 cells each spanning 256 rows push every row's cells right past the spans
    # of the rows above: a grid 25,600 columns wide, 230 MB of padded text and 2 GB. The spans are
    # cut where they push a row past twice the columns a row holds; every cell is kept.
    started = time.monotonic()
    result = run_queries(html_attack(tmp_path, "shifted_spans"))
    assert SANITIZED or time.monotonic() - started < 20
    for rendered in (result["text"], result["markdown"]):
        assert rendered.count("x") == 150_000
        assert len(rendered) < 5_000_000
    assert ("[p0] TruncatedContent: HTML table row spans were cut at row 3: the rows above covered its"
            " columns up to column 300, far past the columns any row holds; its cells and those below"
            " are kept, placed as if the spans ended there") in result["warnings"]
    assert SANITIZED or result["peak_mib"] < 600


@pytest.mark.parametrize("name, last_cell", [
    # A format of 10,000 placeholders on 10,000 cells: each cell shows its General text.
    ("attack_long_number_format.xlsx", "10000"),
    # One format of 10,000 characters named by 200,000 cell styles: 4 GB when copied per style.
    ("attack_long_number_format_many_styles.xlsx", "1000"),
])
def test_format_code_too_long_gives_general_text_with_a_warning(name, last_cell):
    started = time.monotonic()
    result = run_queries(HOSTILE / name)
    assert SANITIZED or time.monotonic() - started < 10
    assert f"\n{last_cell}" in result["text"]
    assert len(result["text"]) < 200_000
    # Said once for the sheet, with the number of cells, not once per cell.
    said = [w for w in result["warnings"] if "format code longer than 255 characters" in w]
    assert len(said) == 1 and said[0].endswith(f") in {last_cell} cells")
    assert SANITIZED or result["peak_mib"] < 400


@pytest.mark.parametrize("name, expected_text, warning", [
    # 100,000 attributes on one element: 46 s when each name is compared with all before it.
    ("many_attributes", "before\n\ninside\n\nafter",
     "TruncatedContent: HTML elements with more than 256 attributes: 1; their further attributes were not read"),
    # <pre> nested 100,000 deep: each start tag checks scopes through every open element. Past
    # 1,000 levels the start tags are dropped and the text of every level kept.
    ("deep_pre", "before\n\n" + "x" * 100_000,
     "TruncatedContent: HTML blocks nest deeper than 1000 levels: 99000 start tags were not read"
     " (their text was)"),
    # Formatting elements left open 200,000 deep: 20 s when each tag looks them up among the open
    # ones. Past 8 open, their start tags are dropped and their text kept.
    ("deep_formatting", "before\n\n" + "x" * 100_000,
     "TruncatedContent: HTML formatting elements left open beyond 8: 199992 start tags were not read"
     " (their text was)"),
    # Bold left open with its own attributes in 100,000 paragraphs: each paragraph opens all the
    # earlier ones again (time and memory in their square).
    ("formatting_left_open", "before" + "\n\nx" * 100_000,
     "TruncatedContent: HTML formatting elements left open beyond 8: 99992 start tags were not read"
     " (their text was)"),
])
def test_html_is_bounded_before_parsing(tmp_path, name, expected_text, warning):
    started = time.monotonic()
    result = run_queries(html_attack(tmp_path, name))
    assert SANITIZED or time.monotonic() - started < 10
    assert result["text"].startswith(expected_text)
    assert "[p0] " + warning in result["warnings"]
    assert SANITIZED or result["peak_mib"] < 600


def read_damaged(name):
    result = run_queries(HOSTILE / name)
    return result["text"], result["warnings"]


def test_pages_that_cannot_be_loaded_are_reported():
    # Cut after page 9's last object: the page tree still lists eighteen pages.
    text, warnings = read_damaged("cut_after_endobj.pdf")
    assert "Page 9 line 3 of readable text" in text and "Page 10 " not in text
    assert "PartialExtraction: Page tree declares 18 pages but holds 9" in " ".join(warnings)
    lost = [w for w in warnings if "Page tree node" in w and "unreadable" in w]
    assert len(lost) == 9, warnings


def test_file_cut_inside_a_dictionary_is_read_up_to_its_last_complete_object():
    text, warnings = read_damaged("cut_in_dict.pdf")
    assert all(f"Page {page} line 3 of readable text" in text for page in range(1, 18))
    assert any(w.startswith("TruncatedContent: PDF cut short inside an object: read up to the end "
                            "of its last complete object (") for w in warnings), warnings


def test_stray_array_opener_does_not_swallow_the_page():
    text, warnings = read_damaged("stray_bracket.pdf")
    assert all(f"Line {line} after a stray bracket" in text for line in range(1, 21))
    assert ("[p0] PartialExtraction: Page content has 1 array opener(s) never closed; read as if "
            "they were not there") in warnings


def test_array_nested_too_deep_for_the_library_no_longer_costs_its_page():
    # Page 2 holds an unused entry nested 256 deep, past what the PDF library parses: read with
    # that entry flattened, the page keeps its text.
    text, warnings = read_damaged("deep_unused_key.pdf")
    assert all(f"Page {page} line 3 of readable text" in text for page in (1, 2, 3))
    assert ("MalformedContent: PDF holds 1 value(s) of arrays nested deeper than 32 levels; their "
            "inner levels were read as one array") in warnings


def damage_report(name):
    import zirivar
    return zirivar.Document.open(str(HOSTILE / name)).processability()


def test_repaired_file_names_the_pages_whose_content_is_lost():
    # Page tree and page objects first, the content streams after them; cut just past half the
    # file, so the library rebuilds the cross-reference table and pages 10 to 18 load empty.
    text, warnings = read_damaged("repaired_half.pdf")
    assert "Page 9 line 40 of readable text" in text and "Page 10 line" not in text
    assert ("MalformedContent: PDF file is damaged and was repaired: its cross-reference table was "
            "rebuilt from the objects found (cannot find startxref; trying to repair broken xref; "
            "repairing PDF document)") in warnings
    for page in range(9, 18):
        assert (f"[p{page}] PartialExtraction: Page {page}: content stream {40 + page} 0 R cannot be "
                "loaded; what it draws is missing") in warnings
    report = damage_report("repaired_half.pdf")
    assert report.blockers == [] and report.pages_with_content == 9
    assert {"kind": "PartialExtraction", "count": 9} in report.degradations
    assert {"kind": "MalformedContent", "count": 1} in report.degradations


def test_the_same_file_whole_gives_no_warning():
    text, warnings = read_damaged("repaired_whole.pdf")
    assert "Page 18 line 40 of readable text" in text
    assert warnings == []
    assert [issue["kind"] for issue in damage_report("repaired_whole.pdf").degradations] == [
        "HeuristicStructure"]


def test_unknown_stream_filter_is_named_and_blocks_as_a_decode_failure():
    # The page tree lies in an object stream the library cannot decode: no page can be found.
    text, warnings = read_damaged("brotli_object_stream.pdf")
    assert text == ""
    assert ("PartialExtraction: stream filter /BrotliDecode is not supported; the data it encodes "
            "cannot be read") in warnings
    report = damage_report("brotli_object_stream.pdf")
    assert report.blockers == [{"kind": "DecodeFailed"}] and report.health == "blocked"
    # Only one page's content stream is filtered so (its data stored, not compressed, which the
    # library then reads as it stands): that page says what it could not decode.
    text, warnings = read_damaged("brotli_content.pdf")
    assert "Page 1 line 3 of readable text" in text
    assert ("[p1] PartialExtraction: Page 1: stream filter /BrotliDecode is not supported; the data "
            "it encodes cannot be read") in warnings
    assert damage_report("brotli_content.pdf").blockers == []


@pytest.mark.parametrize("name, kept, warning", [
    # The string swallows the rest of its stream and the page's next stream.
    ("unterminated_string.pdf", "Shown before the string",
     "[p1] MalformedContent: Page 1: errors in the page's content: syntax error in content stream"),
    ("damaged_flate.pdf", "Page 1 line 3 of readable text",
     "[p1] MalformedContent: Page 1: errors in the page's content: zlib error: invalid distance too "
     "far back; read error; treating as end of file"),
    # What is left of the clip's `re` encloses nothing: the page's text stays text.
    ("malformed_clip.pdf", "Kept line 20 of the damaged page",
     "[p1] MalformedContent: Page 1: errors in the page's content: unknown keyword: '59..275'"),
    ("malformed_clip.pdf", "Kept line 20 of the damaged page",
     "[p2] MalformedContent: Page 2: errors in the page's content: unknown keyword: '1..5'"),
])
def test_library_errors_in_page_content_become_page_warnings(name, kept, warning):
    text, warnings = read_damaged(name)
    assert kept in text
    assert warning in warnings
    assert "MalformedContent" in [issue["kind"] for issue in damage_report(name).degradations]


def test_clip_left_broken_by_a_malformed_number_hides_nothing():
    import zirivar
    doc = zirivar.Document.open(str(HOSTILE / "malformed_clip.pdf"))
    page = doc.pages()[1]
    assert "Kept line 1 of the damaged page" in page.text()
    assert "Kept line 20 of the damaged page" in page.markdown()
    assert "Kept line 20 of the damaged page" in json.dumps(doc.to_json())


def test_page_tree_the_library_cannot_parse_is_reported():
    # The pages the tree cannot give are found among the file's objects and read in its place.
    text, warnings = read_damaged("damaged_kids.pdf")
    assert all(f"Page {page} line 3 of readable text" in text for page in (1, 2, 3))
    assert ("MalformedContent: PDF library reported problems opening the document: cannot parse "
            "indirect reference in array") in warnings
    assert ("MalformedContent: PDF page tree cannot be read (cannot parse indirect reference in "
            "array); the 3 page object(s) found in the file are read in its place, in "
            "object-number order") in warnings
    assert damage_report("damaged_kids.pdf").blockers == []


@pytest.mark.parametrize("page, font, problem", [
    (0, "CutShortSans", "unknown file format"),
    (1, "CutShort", "broken file"),
    (2, "CutShortCompact", "invalid stream operation"),
])
def test_font_program_cut_short_keeps_its_text_and_says_so(page, font, problem):
    # A TrueType, a Type 1 and a CFF program, each cut short: the page is read in a stand-in
    # font, and its warning names the font the library could not load.
    text, warnings = read_damaged("font_cut_short.pdf")
    assert text.count(f"Page {page + 1} set in a font cut short") == 2
    assert (f"[p{page}] MalformedContent: Page {page}: errors in the page's content: "
            f"FT_New_Memory_Face({font}): {problem}; ignored error when loading embedded font; "
            "attempting to load system font") in warnings


def test_damaged_stream_length_keeps_the_text_and_says_so():
    # /Length too short, too long, and a reference to an object that does not exist.
    text, warnings = read_damaged("damaged_length.pdf")
    for page in (1, 2, 3):
        assert all(f"Page {page} line {line} of readable text" in text for line in range(1, 11))
    assert "[p0] MalformedContent: Page 0: errors in the page's content: PDF stream Length incorrect" in warnings
    assert any(w.startswith("[p2] MalformedContent: Page 2: errors in the page's content: object out of "
                            "range (99 0 R)") for w in warnings), warnings


@pytest.mark.parametrize("name, library", [
    ("root_missing.pdf", None),
    ("root_garbled.pdf", "MalformedContent: PDF library reported problems opening the document: "
                         "invalid indirect reference in dict"),
])
def test_catalog_the_trailer_does_not_lead_to_is_found(name, library):
    text, warnings = read_damaged(name)
    assert all(f"Page {page} line 3 of readable text" in text for page in (1, 2))
    assert ("MalformedContent: PDF trailer's /Root does not lead to the document catalog; the "
            "catalog was found as object 1 0 R and read in its place") in warnings
    assert library is None or library in warnings
    assert damage_report(name).blockers == []


def test_page_tree_that_cannot_be_read_says_the_content_is_lost():
    # The page tree and the only page lie in an object stream the library cannot decode.
    _, warnings = read_damaged("brotli_object_stream.pdf")
    assert ("PartialExtraction: No page can be found: the document's page tree cannot be read "
            "(corrupt object stream (6 0 R)); its content is lost") in warnings


def test_library_messages_outside_the_pages_become_document_warnings():
    # The XMP stream's flate data is damaged; only the metadata read meets it.
    text, warnings = read_damaged("damaged_side_objects.pdf")
    assert "Page 2 line 3 of readable text" in text
    assert ("MalformedContent: PDF library reported problems reading the document: ignoring zlib "
            "error: incorrect data check") in warnings


def test_page_that_cannot_be_read_keeps_what_the_library_said():
    _, warnings = read_damaged("type3_self_drawing.pdf")
    assert ("[p0] MalformedContent: Page 0: errors in the page's content: recursive type3 font; "
            "dropping unclosed PDF processor") in warnings


# ---- damaged packages: what is lost is reported ----

import hostile_docx  # noqa: E402
import hostile_xlsx  # noqa: E402

DAMAGED_CHILD = r"""
import json, sys, time, zirivar
doc = zirivar.Document.open(sys.argv[1])
answers, seconds = {}, {}
for query in ["text", "markdown", "tables", "outline", "to_json", "warnings"]:
    started = time.monotonic()
    try:
        answer = getattr(doc, query)()
        answers[query] = answer if query != "to_json" else [w["message"] for w in answer.get("warnings", [])]
    except zirivar.KivoError as error:
        answers[query] = "KivoError: %s" % error
    seconds[query] = time.monotonic() - started
print(json.dumps({"answers": answers, "seconds": seconds, "page_count": doc.page_count}))
"""


def run_damaged(path):
    done = subprocess.run([sys.executable, "-c", DAMAGED_CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 60, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


def test_docx_main_part_that_cannot_be_read_answers_every_query_alike(tmp_path):
    # A CRC error: every query answers from what is left (the footer) and the warnings say why.
    result = run_damaged(HOSTILE / "damaged_main_part_crc.docx")
    answers = result["answers"]
    assert answers["text"] == answers["markdown"] == "Footer text"
    assert answers["tables"] == [] and answers["outline"] == []
    assert [w for w in answers["to_json"] if w.startswith("Main document part word/document.xml")]
    assert [w for w in answers["warnings"] if w.startswith(
        "MissingPart: Main document part word/document.xml could not be read; the document body is missing:"
        " I/O error: CRC error")]


def test_docx_main_part_over_the_size_limit_is_inflated_once(tmp_path):
    # 600 MiB of blanks in the main part: the failure is met by the decode and kept, so the queries
    # after the first answer at once instead of inflating the part again.
    path = tmp_path / "over_limit.docx"
    path.write_bytes(dict(hostile_docx.damaged_packages())["main_part_over_limit"])
    result = run_damaged(path)
    assert result["answers"]["text"] == "Footer text"
    assert any("entry exceeds the decompression limit" in w for w in result["answers"]["warnings"])
    later = [seconds for query, seconds in result["seconds"].items() if query != "text"]
    assert SANITIZED or max(later) < 0.5


@pytest.mark.parametrize("name, kept, lost, warning", [
    ("damaged_main_part_cut_in_text.docx", "Paragraph 11 of the body", "Paragraph 13",
     "[p0] TruncatedContent: DOCX body flow on page 0 part ends early, inside 5 open elements; what followed is"
     " missing"),
    ("damaged_footer_cut_after_start_tag.docx", "Paragraph 19 of the body", "Footer text",
     "[p0] TruncatedContent: DOCX footer story part ends early, inside 4 open elements; what followed is missing"),
    ("damaged_main_part_empty.docx", "Footer text", "Paragraph",
     "[p0] TruncatedContent: DOCX body flow on page 0 part holds no XML element"),
    # Cells read before the cut keep their date format; the cut is reported.
    ("damaged_sheet_cut_in_value.xlsx", "2023-03-16\n", "45040",
     "[p0] TruncatedContent: Sheet 'Dates': worksheet part xl/worksheets/sheet1.xml ends early; the cells"
     " after the cut are missing"),
])
def test_part_ending_early_is_reported(name, kept, lost, warning):
    answers = run_damaged(HOSTILE / name)["answers"]
    assert kept in answers["text"]
    assert lost not in answers["text"]
    assert warning in answers["warnings"]


def test_docx_comments_aimed_at_the_main_part_do_not_repeat_the_body():
    answers = run_damaged(HOSTILE / "comments_at_main_part.docx")["answers"]
    assert answers["text"] == "Body paragraph 1\n\nBody paragraph 2\n\nBody paragraph 3\n\nFooter text"
    assert ("UnresolvedRelationship: DOCX comments relationship rIdC points at word/document.xml, the main"
            " document part already read as the body; it is not read again") in answers["warnings"]


ORDER_CHILD = r"""
import json, resource, sys, time, zirivar
QUERIES = ["text", "markdown", "tables", "outline", "to_json", "links", "images", "warnings", "processability"]

def ask(doc, query):
    answer = getattr(doc, query)()
    if query == "images":
        return [(image["alt_text"], image["format"], image["size"]) for image in answer]
    if query == "processability":
        return [repr(answer), answer.degradations]
    return answer if query != "to_json" else [answer.get("warnings", []), len(answer.get("elements", []))]

orders, started = {}, time.monotonic()
for first in QUERIES:
    doc = zirivar.Document.open(sys.argv[1])
    answers = {first: ask(doc, first)}
    answers.update({query: ask(doc, query) for query in QUERIES if query != first})
    orders[first] = answers
print(json.dumps({"answers": orders["text"], "alike": all(answers == orders["text"] for answers in orders.values()),
                  "seconds": time.monotonic() - started,
                  "peak_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024}))
"""


def run_in_every_order(path):
    """Every query of a file, on a fresh Document for each query asked first: the answers, whether
    they are alike whatever came first, and the time and memory of it all (under 2 GiB)."""
    done = subprocess.run([sys.executable, "-c", ORDER_CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    result = json.loads(done.stdout)
    assert result["alike"]
    assert SANITIZED or result["seconds"] < 20, result["seconds"]
    return result


@pytest.mark.parametrize("name, text, warning", [
    # One 50 KB header named by 1,000 relationships of a 6 KB file: read for each, 17 MB of text
    # and 2.5 GB of memory. It is read once, for the first relationship.
    ("header_named_many_times.docx", "header line 999", "UnexpectedStructure: DOCX story part word/header1.xml"
     " is named by 1000 relationships; it is read once, as the header of relationship rId1"),
    ("footnotes_named_many_times.docx", "footnotes line 999", "UnexpectedStructure: DOCX story part"
     " word/footnotes.xml is named by 1000 relationships; it is read once, as the footnotes of relationship rId1"),
])
def test_a_story_part_named_by_many_relationships_is_read_once(name, text, warning):
    answers = run_in_every_order(HOSTILE / name)["answers"]
    assert answers["text"].startswith("Body text\n\n")
    assert answers["text"].count(text) == 1 and answers["text"].endswith(text)
    assert warning in answers["warnings"]
    assert "OtherWarnings" in [issue["kind"] for issue in answers["processability"][1]]


def test_links_laid_over_each_other_are_looked_up_at_once():
    # 200,000 links, each over the whole sheet, on 40,000 cells: 25 s a query when each cell looked
    # at every link holding it.
    result = run_damaged(HOSTILE / "attack_overlapping_hyperlinks.xlsx")
    assert result["answers"]["text"].startswith("Links\n\n1   | 2   | 3 ")
    assert SANITIZED or max(result["seconds"].values()) < 5, result["seconds"]
    links = zirivar.Document.open(str(HOSTILE / "attack_overlapping_hyperlinks.xlsx")).links()
    assert links and {link["url"] for link in links} == {"#Links!A1"}


@pytest.mark.parametrize("name, links, lost", [
    # B2's own link lay under the range over A1:B2 and was never listed: a cell shows the link of
    # the smallest range holding it, and the range keeps the cells no other link claims.
    ("links_over_each_other.xlsx", [("A1", "https://example.com/a1"), ("B1 A2", "https://example.com/range"),
                                    ("B2", "https://example.com/b2")], None),
    # With only A1 and B2 filled the range shows on no cell: that is told.
    ("links_over_each_other_sparse.xlsx", [("A1", "https://example.com/a1"), ("B2", "https://example.com/b2")],
     "[p0] PartialExtraction: Sheet 'Links': 1 of its 3 hyperlinks are shown on no cell with content and are not"
     " listed, the first over A1:B2 to https://example.com/range; a cell shows the link of the smallest range"
     " holding it"),
])
def test_links_over_each_other_keep_each_cells_own_link(name, links, lost):
    answers = run_in_every_order(HOSTILE / name)["answers"]
    assert [(link["text"], link["url"]) for link in answers["links"]] == links
    assert [w for w in answers["warnings"] if "hyperlinks" in w] == ([lost] if lost else [])
    assert ("PartialExtraction" in [issue["kind"] for issue in answers["processability"][1]]) == bool(lost)


def test_links_to_distinct_urls_over_the_whole_sheet_that_no_cell_shows_are_told(tmp_path):
    # 200,000 links to distinct urls, each over the whole sheet: one is shown, the others were
    # dropped without a word.
    path = tmp_path / "distinct_whole_sheet_links.xlsx"
    path.write_bytes(hostile_xlsx.distinct_whole_sheet_links())
    answers = run_in_every_order(path)["answers"]
    assert {link["url"] for link in answers["links"]} == {"https://example.com/0"}
    assert ("[p0] PartialExtraction: Sheet 'Links': 199999 of its 200000 hyperlinks are shown on no cell with"
            " content and are not listed, the first over A1:XFD1048576 to https://example.com/1; a cell shows"
            " the link of the smallest range holding it") in answers["warnings"]


DOCX_UNRESOLVED = ("[p0] UnresolvedRelationship: DOCX body flow on page 0 references hyperlink relationship"
                   " 'rIdNone{}' which was not found in document relationships")
XLSX_UNRESOLVED = ("[p0] UnresolvedRelationship: Hyperlink relationship 'rIdNone{}' could not be resolved for sheet"
                   " 'Links'")
ALIKE_LEFT = "; 199980 more warnings like it but for their numbers not listed"


@pytest.mark.parametrize("suffix, generator, distinct, told", [
    (".docx", hostile_docx, False, [DOCX_UNRESOLVED.format("") + " in 200000 places"]),
    (".docx", hostile_docx, True, [DOCX_UNRESOLVED.format(0) + ALIKE_LEFT, DOCX_UNRESOLVED.format(19)]),
    (".xlsx", hostile_xlsx, False, [XLSX_UNRESOLVED.format("") + " in 200000 places"]),
    (".xlsx", hostile_xlsx, True, [XLSX_UNRESOLVED.format(0) + ALIKE_LEFT, XLSX_UNRESOLVED.format(19)]),
])
def test_warnings_of_many_links_without_relationships_stay_few(tmp_path, suffix, generator, distinct, told):
    # 200,000 links whose relationship the package does not hold gave a warning each (279 MB of warnings): one
    # warning said by many links is told once with their count, and of those alike but for their numbers the
    # first 20 are listed.
    path = tmp_path / f"links_without_relationships{suffix}"
    path.write_bytes(generator.links_without_relationships(200_000, distinct))
    warnings = run_damaged(path)["answers"]["warnings"]
    assert all(warning in warnings for warning in told), warnings[:30]
    assert len(warnings) < 30, len(warnings)
    if suffix == ".docx":
        assert ("[p0] UnresolvedRelationship: DOCX body flow on page 0 contains 200000 unresolved relationships; some"
                " hyperlink or drawing targets could not be resolved") in warnings


def test_a_worksheet_part_named_by_many_sheets_is_read_once():
    # One worksheet part named by 3,000 sheets: 31 s for the text when it was read for each. It is
    # read for the first; the others keep their page and name.
    result = run_damaged(HOSTILE / "attack_sheet_listed_many_times.xlsx")
    assert result["page_count"] == 3001
    text = result["answers"]["text"]
    assert "Copy 2999\n\nCopy 3000\n\nOwn\n\nown sheet" in text
    assert len(text) < 100_000
    assert ("[p0] UnexpectedStructure: Worksheet part xl/worksheets/sheet1.xml is named by 3000 sheets; its"
            " cells are read once, for sheet 'Copy 1', and the other 2999 sheets show only their names"
            ) in result["answers"]["warnings"]
    assert SANITIZED or max(result["seconds"].values()) < 5, result["seconds"]


def test_workbook_listing_no_sheets_reads_the_worksheets_it_holds():
    result = run_damaged(HOSTILE / "damaged_no_sheets_listed.xlsx")
    assert result["page_count"] == 2
    text = result["answers"]["text"]
    assert "alpha" in text and "beta" in text
    assert ("MalformedContent: xl/workbook.xml lists no sheets; read the 2 worksheet parts the package holds"
            " instead") in result["answers"]["warnings"]


TINY_PARAGRAPHS_CHILD = r"""
import sys, zirivar
doc = zirivar.Document.open(sys.argv[1])
print(len(doc.text()), len(doc.tables()), len(doc.to_json()["elements"]))
"""


TINY_PARAGRAPHS_TEXT_CHILD = r"""
import sys, zirivar
def peak_mib():
    for line in open("/proc/self/status"):
        if line.startswith("VmHWM"):
            return int(line.split()[1]) // 1024
    return 0
before = peak_mib()
text = getattr(zirivar.Document.open(sys.argv[1]), sys.argv[2])()
print(len(text), peak_mib() - before)
"""


@pytest.mark.skipif(SANITIZED, reason="memory figures do not hold under the sanitizer")
@pytest.mark.parametrize("query", ["text", "markdown"])
def test_text_of_a_million_tiny_docx_paragraphs_holds_little_beyond_the_decode(tmp_path, query):
    # 1,000,000 one-letter paragraphs (a 34 MB main part). The decode holds about 250 bytes a
    # paragraph; writing the text once held a block of every paragraph beside it, and the decode's
    # list grew by doubling and was copied to be trimmed: 346 MiB at the peak, now about 265.
    path = tmp_path / "million_paragraphs.docx"
    path.write_bytes(hostile_docx.package(
        {"word/document.xml": hostile_docx.document("<w:p><w:r><w:t>x</w:t></w:r></w:p>" * 1_000_000)}))
    done = subprocess.run([sys.executable, "-c", TINY_PARAGRAPHS_TEXT_CHILD, str(path), query],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    length, peak_mib = map(int, done.stdout.split())
    assert length == 1_000_000 * 3 - 2
    assert peak_mib < 300, f"{query}() peaked {peak_mib} MiB above import"


@pytest.mark.skipif(SANITIZED, reason="address-space limits do not hold under the sanitizer")
def test_many_tiny_docx_paragraphs_fit_in_bounded_memory(tmp_path):
    # 500,000 one-letter paragraphs (a 17 MB main part): decoding, structuring and the JSON tree
    # together fit in 580 MiB of address space (the structure engine took 170 MB more when it grew
    # its node list by doubling and kept room for a page after the last; 20 MB more when a text
    # primitive, a hint and a node held their rarely used fields inline).
    path = tmp_path / "tiny_paragraphs.docx"
    path.write_bytes(hostile_docx.package({"word/document.xml": dict(hostile_docx.attacks())["tiny_paragraphs"]}))

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (580 << 20, 580 << 20))

    done = subprocess.run([sys.executable, "-c", TINY_PARAGRAPHS_CHILD, str(path)], capture_output=True,
                          text=True, timeout=120, preexec_fn=limit)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.split() == [str(500_000 * 3 - 2), "0", "500000"]


# ---- many links in one block ----

LINK_COUNT = 100_000
RELATIONSHIP = ('<Relationship Id="rId{0}" Target="https://example.com/{0}" TargetMode="External" '
                'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"/>')


def one_block_of_links(tmp_path, extension):
    """One paragraph holding LINK_COUNT links, each to its own address, with words 'link <i>'."""
    path = tmp_path / f"one_block_of_links.{extension}"
    if extension == "html":
        path.write_text("<html><body><p>" + "".join(
            f'<a href="https://example.com/{index}">link {index}</a> ' for index in range(LINK_COUNT))
            + "</p></body></html>")
        return path
    body = "<w:p>" + "".join(
        f'<w:hyperlink r:id="rId{index}"><w:r><w:t>link {index}</w:t></w:r></w:hyperlink>'
        '<w:r><w:t xml:space="preserve"> </w:t></w:r>'
        for index in range(LINK_COUNT)) + "</w:p>"
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + "".join(RELATIONSHIP.format(index) for index in range(LINK_COUNT)) + "</Relationships>")
    main = hostile_docx.document(body).replace(
        b"<w:document ", b'<w:document xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
                         b'relationships" ', 1)
    path.write_bytes(hostile_docx.package({"word/document.xml": main, "word/_rels/document.xml.rels": rels}))
    return path


@pytest.mark.parametrize("extension", ["docx", "html"])
def test_a_block_of_a_hundred_thousand_links_is_read_in_linear_time(tmp_path, extension):
    # Each link compared with every one before it in its block made these queries take 20 s and
    # more; and nothing was kept between the link queries, so each paid again.
    doc = zirivar.Document.open(str(one_block_of_links(tmp_path, extension)))
    seconds = {}

    def timed(name, query):
        started = time.monotonic()
        answer = query()
        seconds[name] = time.monotonic() - started
        return answer

    text = timed("text", doc.text)
    links = timed("links", doc.links)
    assert timed("link_count", doc.link_count) == LINK_COUNT
    page_links = timed("page links", lambda: doc.page(1).links())
    assert timed("page link_count", lambda: doc.page(1).link_count()) == LINK_COUNT
    assert "link 0 link 1 link 2" in text and f"link {LINK_COUNT - 1}" in text
    assert [(link["text"], link["url"]) for link in links[:2] + links[-1:]] == [
        ("link 0", "https://example.com/0"), ("link 1", "https://example.com/1"),
        (f"link {LINK_COUNT - 1}", f"https://example.com/{LINK_COUNT - 1}")]
    assert page_links == links
    assert SANITIZED or max(seconds.values()) < 2, seconds


# ---- pictures that inflate to hundreds of MiB ----

IMAGE_BOMB_CHILD = r"""
import json, sys, time, zirivar
doc = zirivar.Document.open(sys.argv[1])
started = time.monotonic()
answers = {query: getattr(doc, query)() for query in sys.argv[2:]}
answers["seconds"] = time.monotonic() - started
answers["warnings"] = doc.warnings()
answers["image_count"] = doc.image_count()
if "images" in answers:
    answers["images"] = [(image["alt_text"], image["format"],
                          image["data"].hex() if image["size"] < 4096 else image["size"]) for image in answers["images"]]
print(json.dumps(answers))
"""


def run_image_bomb(tmp_path, pictures, picture_bytes, *queries):
    path = tmp_path / "image_bomb.docx"
    path.write_bytes(hostile_docx.image_bomb(pictures, picture_bytes))
    return run_picture_queries(path, *queries)


def run_picture_queries(path, *queries):
    done = subprocess.run([sys.executable, "-c", IMAGE_BOMB_CHILD, str(path), *queries], capture_output=True,
                          text=True, timeout=600 if SANITIZED else 60, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


def left_out(picture, size, left):
    return (f"[p0] MissingMedia: DOCX picture word/media/{picture} (rel rId{picture[:-4].capitalize()}) would"
            f" inflate to {size} bytes, past the {left} bytes left of the decompression budget for pictures;"
            " the picture is left out")


PICTURE_BUDGET = 128 << 20


def test_pictures_inflating_past_the_budget_cost_the_text_nothing(tmp_path):
    # Eight pictures of 300 MiB each (2.4 MB of file): inflated before the body they took 2.2 GB,
    # spent the archive's 2 GiB budget and left the main part, the header and the footer unread.
    # Now the text is read first and inflates no picture; none of them fits the 128 MiB the images
    # may hold together (each image holds its bytes, and each caller gets a copy of them all), so
    # each is left out by name, and only the real chart after them is listed.
    result = run_image_bomb(tmp_path, 8, 300 << 20, "text")
    assert result["text"] == ("Text before the pictures\n\nText after the pictures\n\nHeader text\n\n"
                              "Footer text")
    assert [w for w in result["warnings"] if "picture" in w or "Media" in w or "could not" in w] == [
        left_out(f"image{index}.png", 300 << 20, PICTURE_BUDGET) for index in range(1, 9)]
    assert result["image_count"] == 1
    assert SANITIZED or result["seconds"] < 1


def test_a_picture_shown_many_times_is_charged_for_each_image():
    # One 100 MiB picture shown 30 times: every image returned holds its bytes, 3,000 MiB in all
    # (6 GB at the peak with Python's copies). One showing fits the picture budget; the other 29
    # are left out under one warning naming the picture.
    result = run_picture_queries(HOSTILE / "picture_shown_many_times.docx", "images")
    assert result["images"] == [["Bomb 1", "png", 100 << 20], ["Chart", "png", hostile_docx.TINY_PNG.hex()]]
    assert [w for w in result["warnings"] if "picture" in w] == [
        left_out("image1.png", 100 << 20, PICTURE_BUDGET - (100 << 20))
        + ", and so are its 28 other showings"]
    assert result["image_count"] == 2
    assert SANITIZED or result["seconds"] < 5


@pytest.mark.parametrize("first", [[], ["text"]])
def test_pictures_inflating_past_what_their_entries_record_are_stopped(first):
    # Twenty pictures whose entries record 100 bytes each but inflate to 100 MiB (2,000 MiB in all):
    # each is inflated no further than its entry records, and is listed without its bytes, named in
    # the warnings whether or not the text was asked for before the images.
    result = run_picture_queries(HOSTILE / "understated_pictures.docx", *first, "images")
    assert result["images"] == [[f"Bomb {index}", "png", ""] for index in range(1, 21)] + [
        ["Chart", "png", hostile_docx.TINY_PNG.hex()]]
    assert [w for w in result["warnings"] if "picture" in w] == [
        f"[p0] MissingMedia: DOCX picture word/media/image{index}.png (rel rIdImage{index}) could not be"
        " read: entry inflates past 100 bytes; its bytes are left out" for index in range(1, 21)]
    assert SANITIZED or result["seconds"] < 2


def test_pictures_whose_bytes_are_lost_are_told_whatever_is_asked_first():
    # The loss was found only when images() inflated the pictures: warnings() told it only after
    # images() ran, and processability() never. Each picture is now inflated once with the package
    # (keeping nothing unless the images are asked for), so the loss is told whatever came first.
    answers = run_in_every_order(HOSTILE / "understated_pictures.docx")["answers"]
    lost = [f"[p0] MissingMedia: DOCX picture word/media/image{index}.png (rel rIdImage{index}) could not be"
            " read: entry inflates past 100 bytes; its bytes are left out" for index in range(1, 21)]
    assert [w for w in answers["warnings"] if "picture" in w] == lost
    assert {"kind": "MissingMedia", "count": 20} in answers["processability"][1]
    assert answers["images"] == [[f"Bomb {index}", "png", 0] for index in range(1, 21)] + [
        ["Chart", "png", len(hostile_docx.TINY_PNG)]]


def test_pictures_past_the_entry_limit_are_left_out_and_the_others_keep_their_bytes(tmp_path):
    # Three pictures of 600 MiB each are past the 512 MiB entry limit (and the picture budget):
    # images() leaves them out by name, without inflating them, and the real chart after them comes
    # with its bytes.
    result = run_image_bomb(tmp_path, 3, 600 << 20, "images", "text")
    assert result["images"] == [["Chart", "png", hostile_docx.TINY_PNG.hex()]]
    assert result["text"].startswith("Text before the pictures\n\nText after the pictures")
    assert [w for w in result["warnings"] if "picture" in w] == [
        f"[p0] MissingMedia: DOCX picture word/media/image{index}.png (rel rIdImage{index}) would inflate to"
        f" {600 << 20} bytes, past the {PICTURE_BUDGET} bytes left of the decompression budget for pictures; the"
        " picture is left out" for index in (1, 2, 3)]
    assert result["image_count"] == 1
    assert SANITIZED or result["seconds"] < 1


# ---- page budgets that hold while reading, losses that are said ----

ALIKE_CHILD = r"""
import hashlib, json, sys, time, zirivar
from concurrent.futures import ThreadPoolExecutor
QUERIES = ["text", "markdown", "tables", "to_json", "images", "warnings", "links", "outline", "processability"]

def peak_mib():
    # The high-water mark of this program's own memory (rusage's counts the parent's before exec).
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) // 1024

def ask(doc, query):
    started = time.monotonic()
    try:
        answer = getattr(doc, query)()
        answer = repr(answer) if query == "processability" else answer
        if query == "images":
            answer = [dict(image, data=hashlib.sha256(image["data"]).hexdigest()) for image in answer]
    except zirivar.KivoError as error:
        answer = "KivoError: %s" % error
    return answer, time.monotonic() - started

try:
    alone_doc, shared_doc = zirivar.Document.open(sys.argv[1]), zirivar.Document.open(sys.argv[1])
except zirivar.KivoError as error:
    print(json.dumps({"open": str(error), "peak_mib": peak_mib()}))
    sys.exit()
alone = [ask(alone_doc, query) for query in QUERIES]
with ThreadPoolExecutor(max_workers=8) as pool:
    together = list(pool.map(lambda query: ask(shared_doc, query), QUERIES))
print(json.dumps({"answers": dict(zip(QUERIES, [answer for answer, _ in alone])),
                  "alike": [answer for answer, _ in alone] == [answer for answer, _ in together],
                  "seconds": max(seconds for _, seconds in alone + together),
                  "peak_mib": peak_mib()}))
"""


def run_alike(name):
    """Every query of a file on one Document, then on another from eight threads at once."""
    done = subprocess.run([sys.executable, "-c", ALIKE_CHILD, str(HOSTILE / name)], capture_output=True,
                          text=True, timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    result = json.loads(done.stdout)
    assert SANITIZED or result["peak_mib"] < 1024, result["peak_mib"]
    if "open" not in result:
        assert result["alike"]
        assert SANITIZED or result["seconds"] < 20, result["seconds"]
    return result


@pytest.mark.parametrize("name, truncated", [
    # 5 million `re` operators in one stream (55 MB inflated) after a line drawn as an artifact.
    ("artifact_operator_bomb.pdf", None),
    # One stream of 1,000 `re` operators listed 20,000 times in the page's /Contents (220 MB). The
    # library opens every listed stream before the first operator (200 MB a capture): the page
    # reads the first 4096.
    ("contents_flood.pdf", "[p0] TruncatedContent: Page content truncated: its /Contents lists 20001 content"
                           " streams; the 15905 past the first 4096 were not read"),
])
def test_artifact_scan_stops_at_its_budget_while_reading(name, truncated):
    # The scan parsed the whole page into a list of its operations before counting them: 2.6 GB.
    answers = run_alike(name)["answers"]
    assert "Readable" in answers["text"]
    warnings = answers["warnings"]
    assert ("[p0] PartialExtraction: Stopped scanning PDF vector artifacts after 2000000 operators or "
            "10000 Form XObjects") in warnings
    assert "[p0] FilteredArtifact: Filtered 1 PDF vector artifact(s) on this page (1 artifact)" in warnings
    assert truncated is None or truncated in warnings


@pytest.mark.parametrize("name, highest, size", [
    # A 473-byte file naming object 8,000,000 cost every session a table of 8 million entries
    # (1 GB each; under a cap, some queries failed while others answered). It is refused from its
    # bytes, before the library builds the table (660 MB once, 5 GB for eight threads opening it).
    ("huge_object_number.pdf", 8000000, 473),
    # A cross-reference stream of 2,000,000 entries in 12 KB: 90 MB a session.
    ("xref_stream_two_million_entries.pdf", 1999999, 12276),
])
def test_object_numbers_far_past_the_file_size_are_refused_at_open(name, highest, size):
    result = run_alike(name)
    assert result["open"] == ("Unsupported format: Failed to open PDF: PDF numbers its objects up to %d in a"
                              " file of only %d bytes, past the 1048576 it may use; a table of that many objects"
                              " is not built for it" % (highest, size))
    assert SANITIZED or result["peak_mib"] < 100, result["peak_mib"]


@pytest.mark.parametrize("name", ["inflated_size.pdf", "inflated_size_xref_stream.pdf"])
def test_a_trailer_size_past_the_numbers_used_costs_nothing(name):
    # Six objects under a trailer saying /Size 2000000 were refused as if they were two million.
    result = run_alike(name)
    assert "open" not in result, result["open"]
    assert result["answers"]["text"] == "Readable"
    assert result["answers"]["warnings"] == []
    assert SANITIZED or result["peak_mib"] < 100, result["peak_mib"]


def test_notice_that_the_rest_of_a_page_was_not_read_is_never_cut_off():
    # 100 distinct unknown operators: the library's 101st message says it stopped reading the page,
    # and was counted among the "more" past the first 16.
    answers = run_alike("syntax_errors_before_text.pdf")["answers"]
    assert answers["text"] == "Readable"
    [warning] = answers["warnings"]
    assert warning.startswith("[p0] MalformedContent: Page 0: errors in the page's content: unknown keyword: 'junkaa';")
    assert warning.endswith("; unknown keyword: 'junkap'; too many syntax errors; ignoring rest of page; and 84 more")


def test_pages_found_outside_a_lost_tree_keep_their_links_and_bounded_warnings():
    # 1,000 pages the catalog does not lead to, every other one with its content stream missing:
    # each page lost its links with a warning of its own, and each missing stream had one too.
    answers = run_alike("lost_tree_pages.pdf")["answers"]
    links = answers["links"]
    assert [(link["text"], link["url"], link["page"]) for link in links[:2] + links[-1:]] == [
        ("Page 1 link", "https://example.com/1", 1), ("Page 3 link", "https://example.com/3", 3),
        ("Page 999 link", "https://example.com/999", 999)]
    assert len(links) == 500
    warnings = answers["warnings"]
    assert not [w for w in warnings if "link annotations" in w]
    lost = [w for w in warnings if "cannot be loaded; what it draws is missing" in w]
    assert lost[0] == "[p1] PartialExtraction: Page 1: content stream 14 0 R cannot be loaded; what it draws is missing"
    assert len(lost) == 100
    assert ("PartialExtraction: Content streams of 400 more page(s) cannot be loaded (400 stream(s)); what they"
            " draw is missing; only the first 100 such pages are named") in warnings
    assert len(warnings) == 102


# ---- form fields drawn afresh: bounded, and every value read or its loss told ----

FIRST_CHILD = r"""
import json, sys, zirivar
out = {}
for first in sys.argv[2:]:
    doc = zirivar.Document.open(sys.argv[1])
    answer = getattr(doc, first)()
    out[first] = {"warnings": doc.warnings(), "report": repr(doc.processability()), "text": doc.text()}
print(json.dumps(out))
"""


def answers_whatever_came_first(name):
    """warnings(), the report and the text of a file, after each query asked first on a fresh document: alike."""
    firsts = ["text", "to_json", "warnings", "processability", "tables"]
    done = subprocess.run([sys.executable, "-c", FIRST_CHILD, str(HOSTILE / name), *firsts], capture_output=True,
                          text=True, timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    after = json.loads(done.stdout)
    assert all(after[first] == after[firsts[0]] for first in firsts), after
    return after[firsts[0]]


def test_a_field_value_of_megabytes_is_drawn_up_to_a_bound_and_the_cut_is_told():
    # A multi-line field whose value is 16 MB of short lines (24 KB packed) took minutes to draw:
    # the library lays a value out in time quadratic in its length. Its box shows its first lines.
    answers = run_alike("field_long_value.pdf")["answers"]
    lines = [line.strip() for line in answers["text"].splitlines()]
    assert lines[:4] == ["Readable", "Note 0", "Note 1", "Note 2"] and "Note 9" in lines and "line" in lines
    cut = ("[p0] PartialExtraction: Form field values cut: 1 field(s) drawn afresh with a part of their values only"
           " (at most 65536 bytes a value and 1048576 a page; the longest value 16000070 bytes)")
    assert answers["warnings"] == [cut]
    after = answers_whatever_came_first("field_long_value.pdf")
    assert after["warnings"] == [cut]
    assert "degradations=2" in after["report"] and "warning_count=1" in after["report"], after["report"]


def test_every_value_of_a_page_of_many_fields_is_read():
    # 300 filled fields on one page: the 257th and later were left undrawn, their values lost
    # without a word.
    answers = run_alike("field_many.pdf")["answers"]
    text = answers["text"]
    assert all(f"v{index}" in text.split() for index in range(300)), text
    assert answers["warnings"] == []
    assert answers_whatever_came_first("field_many.pdf")["warnings"] == []


def test_a_page_of_fields_of_many_line_breaks_reads_in_bounded_time():
    # 16 multi-line fields, each value 65,000 line breaks between two words, under the caps of a value and of a
    # page: the library lays each line out scanning the rest of the value, and the page took minutes. Only the
    # lines a field's box shows are laid out; the last words stand far below the boxes, and leaving them out is
    # told.
    started = time.monotonic()
    result = run_queries(HOSTILE / "field_many_line_breaks.pdf")
    assert SANITIZED or time.monotonic() - started < 10
    words = result["text"].split()
    assert [word for word in words if word.startswith("First")] == [f"First{index}" for index in range(16)]
    assert "Last" not in words
    assert result["warnings"] == [
        "[p0] PartialExtraction: Form field values cut: 16 field(s) drawn afresh with a part of their values only"
        " (at most 65536 bytes a value and 1048576 a page; the longest value 65011 bytes)"]


def test_fields_whose_font_size_cannot_be_drawn_at_are_drawn_at_the_automatic_size_and_told():
    # Default appearances setting -5, 1e30 and nan points (one of them on a multi-line field): each value was lost
    # from the text without a word.
    answers = run_alike("field_broken_font_sizes.pdf")["answers"]
    assert answers["text"].split() == ["Readable", "Value0", "Value1", "Value2", "Value3"]
    told = ("[p0] PartialExtraction: Form field font sizes no text can be drawn at: 4 field(s) drawn afresh at the"
            " automatic size in place of the size their default appearance sets (the first -5)")
    assert answers["warnings"] == [told]
    assert answers_whatever_came_first("field_broken_font_sizes.pdf")["warnings"] == [told]


# ---- one element the library cannot read costs that element, not its page ----

@pytest.mark.parametrize("name, text, lost", [
    # Form XObjects 33 deep: the innermost word is not drawn; the 33rd form raised an error that ended the page.
    ("forms_too_deep.pdf", "Readable\nAfter forms",
     "Form XObjects nested more than 32 deep: 1 not run; what they draw is missing"),
    # An inline image 100,000 pixels wide, which the library refuses to load.
    ("inline_image_wide.pdf", "Readable\nAfter image",
     "Page content read without what the library cannot read: 1 inline image(s) wider or higher than 65536 pixels"
     " skipped; the rest of the page is read"),
    # A marked-content property dictionary nested 1,000 deep: the library runs out of error frames parsing it.
    ("deep_marked_properties.pdf", "Readable\nMarked\nAfter marks",
     "Page content read without what the library cannot read: 1 operand(s) nested more than 32 deep read as empty;"
     " the rest of the page is read"),
    # The same two inside Form XObjects: the forms run from copies without them.
    ("forms_holding_unreadable_elements.pdf", "Readable\nIn image form\nIn marked form\nAfter forms",
     "Page content read without what the library cannot read: 1 inline image(s) wider or higher than 65536 pixels"
     " skipped; 1 operand(s) nested more than 32 deep read as empty; the rest of the page is read"),
])
def test_an_element_the_library_cannot_read_leaves_the_rest_of_its_page(name, text, lost):
    # Each of these ended its page where it stood: the page was blocked, the text before it lost too.
    answers = run_alike(name)["answers"]
    assert answers["text"] == text
    assert answers["warnings"] == ["[p0] PartialExtraction: " + lost]
    after = answers_whatever_came_first(name)
    assert after["text"] == text and after["warnings"] == answers["warnings"]
    assert "blockers=0" in after["report"] and "pages_with_content=1/1" in after["report"], after["report"]


@pytest.mark.parametrize("name, text, library_said", [
    # The wide inline image inside a tiling pattern filling a rectangle.
    ("wide_image_in_pattern.pdf", "Readable\nAfter image", "image is too wide"),
    # The same inside the group of a soft mask, which the library runs at every drawing under the mask.
    ("wide_image_in_soft_mask.pdf", "Readable\nAfter image", "image is too wide"),
])
def test_an_image_the_library_cannot_read_where_content_is_not_copied_costs_only_its_operator(
        name, text, library_said):
    # Each ended its page (its text lost) where the page is read from copies of its content without such images:
    # the library runs these places itself, so the operator drawing them is skipped instead.
    answers = run_alike(name)["answers"]
    assert answers["text"] == text
    assert answers["warnings"] == [
        "[p0] MalformedContent: Page 0: errors in the page's content: " + library_said,
        "[p0] PartialExtraction: Page content read without what the library cannot read: 1 inline image(s) wider or"
        " higher than 65536 pixels skipped; the rest of the page is read"]
    after = answers_whatever_came_first(name)
    assert after["text"] == text and after["warnings"] == answers["warnings"]
    assert "blockers=0" in after["report"] and "pages_with_content=1/1" in after["report"], after["report"]


def test_a_form_whose_content_decodes_past_what_can_be_copied_is_copied_squeezed():
    # The wide image inside a Form XObject whose content decodes to more than 100 MB, nearly all of it blank: read
    # whole, it was too large to copy, and the form lost what it drew after the image. Read in parts with its blank
    # runs squeezed, its copy is small and the form is read whole.
    text = "Readable\nIn big form\nAfter image in big form\nAfter image"
    answers = run_alike("wide_image_in_big_form.pdf")["answers"]
    assert answers["text"] == text
    assert answers["warnings"] == [
        "[p0] PartialExtraction: Page content read without what the library cannot read: 1 inline image(s) wider or"
        " higher than 65536 pixels skipped; the rest of the page is read"]
    after = answers_whatever_came_first("wide_image_in_big_form.pdf")
    assert after["text"] == text and after["warnings"] == answers["warnings"]


WARNINGS_AFTER_CHILD = r"""
import json, sys, zirivar
out = {}
for first in sys.argv[2:]:
    doc = zirivar.Document.open(sys.argv[1])
    getattr(doc, first)()
    out[first] = {"warnings": doc.warnings(), "report": repr(doc.processability())}
print(json.dumps(out))
"""


def test_warnings_are_folded_alike_whatever_query_came_first():
    # 50 fonts of one name whose glyphs have no Unicode on each of 40 pages: warnings() alone told one
    # folded warning a page, but after text(), markdown() or text_by_page() all 2,000 of them.
    firsts = ["warnings", "text", "markdown", "text_by_page", "processability"]
    path = HOSTILE / "fonts_of_one_name_without_unicode.pdf"
    done = subprocess.run([sys.executable, "-c", WARNINGS_AFTER_CHILD, str(path), *firsts], capture_output=True,
                          text=True, timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    after = json.loads(done.stdout)
    alone = after["warnings"]["warnings"]
    folded = ("[p0] PartialExtraction: Page content shows 1 character(s) in font Samename whose glyphs the file"
              " gives no Unicode for; each reads as U+FFFD in 50 places")
    assert alone[0] == folded
    assert not [warning for warning in alone if warning.endswith("U+FFFD")]
    assert "warning_count=%d" % len(alone) in after["warnings"]["report"]
    for first in firsts:
        assert after[first]["warnings"] == alone, first
        assert after[first]["report"] == after["warnings"]["report"], first


def test_a_field_value_running_past_its_box_tells_the_cut():
    # A multi-line field of a first line, 30 line breaks and a last line far below its box: the box
    # shows the first line only, and the lines left out were lost without a word.
    answers = run_alike("field_past_its_box.pdf")["answers"]
    assert answers["text"].split() == ["Readable", "First", "line", "shown"]
    assert answers["warnings"] == [
        "[p0] PartialExtraction: Form field values cut: 1 field(s) drawn afresh with a part of their values only"
        " (at most 65536 bytes a value and 1048576 a page; the longest value 76 bytes)"]
    assert answers_whatever_came_first("field_past_its_box.pdf")["warnings"] == answers["warnings"]


BLANK_CHILD = r"""
import json, resource, sys, time, zirivar
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
started = time.process_time()
doc = zirivar.Document.open(sys.argv[1])
text = doc.text()
print(json.dumps({"text": text, "warnings": doc.warnings(), "cpu_seconds": time.process_time() - started,
                  "growth_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024 - before}))
"""


def blank_forms():
    # Twelve forms each holding 80 MB of spaces, an inline image too wide for the library and a word.
    import make_blank_content_fixtures as blank
    forms = 12
    return (blank.forms_of_blank_content(forms, 80 << 20),
            ["First page line", *["Form%d" % idx for idx in range(forms)], "Last page line"], forms)


def blank_page():
    # The page's own content: a line, 400 MB of spaces, the wide image and a last line.
    import make_blank_content_fixtures as blank
    return blank.page_of_blank_content(400 << 20), ["First page line", "Last page line"], 1


@pytest.mark.parametrize(
    "make, cpu_seconds",
    [
        # Each form's decoded content was read whole, then scanned byte by byte twice (for the elements,
        # then for the blank runs): 66 MiB held at the peak and 7.7 s of CPU for these twelve; 45 forms of
        # 90 MB took 29 s.
        (blank_forms, 6),
        # The page's decoded content was held whole while it was cleaned: 385 MiB.
        (blank_page, 8),
    ],
    ids=["forms", "page"],
)
def test_blank_content_read_again_is_read_in_parts_and_not_kept(tmp_path, make, cpu_seconds):
    sys.path.insert(0, str(HOSTILE.parent))
    data, lines, images = make()
    path = tmp_path / "blank_content.pdf"
    path.write_bytes(data)
    done = subprocess.run([sys.executable, "-c", BLANK_CHILD, str(path)], capture_output=True, text=True,
                          timeout=600 if SANITIZED else 120, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    result = json.loads(done.stdout)
    assert result["text"].splitlines() == lines
    assert result["warnings"] == [
        "[p0] PartialExtraction: Page content read without what the library cannot read: %d inline image(s)"
        " wider or higher than 65536 pixels skipped; the rest of the page is read" % images]
    assert SANITIZED or result["growth_mib"] < 32, result["growth_mib"]
    assert SANITIZED or result["cpu_seconds"] < cpu_seconds, result["cpu_seconds"]


def test_field_values_are_decoded_whole_and_characters_no_font_draws_are_told():
    # A value holding the byte 0x9F (undefined in PDFDocEncoding) read "before" and lost the rest; a UTF-16 value
    # holding U+1F600 read "bef · aft". Neither said a word.
    answers = run_alike("field_values_no_font_draws.pdf")["answers"]
    assert [line.strip() for line in answers["text"].splitlines()] == ["Readable", "before \u00b7 after",
                                                                       "bef \u00b7 aft"]
    told = ["[p0] PartialExtraction: Form field values with characters no field font draws: 2 character(s) in 2"
            " field(s) drawn afresh (codes their encoding leaves undefined, read as U+FFFD, and characters past"
            " U+FFFF), each drawn as a placeholder"]
    assert answers["warnings"] == told
    assert answers_whatever_came_first("field_values_no_font_draws.pdf")["warnings"] == told
