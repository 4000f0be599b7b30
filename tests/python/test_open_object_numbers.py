"""The check of the object numbers a PDF names, made from its bytes before the library opens it:
linear in the file's size, never refusing a valid file, and refusing what would really cost the
memory before the library builds its table."""
import json
import os
import resource
import subprocess
import sys
from pathlib import Path

import pytest
import zirivar

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
HOSTILE = FIXTURES / "hostile"
sys.path.insert(0, str(FIXTURES))
import make_object_number_fixtures as fixtures  # noqa: E402

SANITIZED = bool(os.environ.get("KIVO_SANITIZED"))

OPEN_CHILD = r"""
import json, resource, sys, time, zirivar
from concurrent.futures import ThreadPoolExecutor
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
data = open(sys.argv[1], "rb").read()
threads = int(sys.argv[2])
def open_and_read(_):
    started = time.process_time()
    try:
        doc = zirivar.Document.open_bytes(data)
    except zirivar.KivoError as error:
        return {"open": str(error), "seconds": time.process_time() - started}
    opened = time.process_time() - started
    return {"text": doc.text(), "warnings": doc.warnings(), "open_seconds": opened}
with ThreadPoolExecutor(max_workers=threads) as pool:
    results = list(pool.map(open_and_read, range(threads)))
growth = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024 - before
print(json.dumps({"results": results, "growth_mib": growth}))
"""


def limit_memory():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def open_in_child(path, threads=1):
    done = subprocess.run([sys.executable, "-c", OPEN_CHILD, str(path), str(threads)], capture_output=True,
                          text=True, timeout=600 if SANITIZED else 60, preexec_fn=limit_memory)
    assert done.returncode == 0, done.stderr[-2000:]
    return json.loads(done.stdout)


@pytest.mark.parametrize("name", [
    # /Info /Title "5000000 0 obj": a string of an object is no object.
    "title_naming_an_object.pdf",
    # A comment line "3000000 0 obj".
    "comment_naming_an_object.pdf",
    # A table whose subsection starts at 1 and 39 zeros: the library gives it up and repairs.
    "subsection_of_forty_digits.pdf",
])
def test_valid_files_naming_big_numbers_where_no_object_stands_are_read(name):
    doc = zirivar.Document.open(str(HOSTILE / name))
    assert doc.page_count == 1
    assert doc.text().strip() == "Readable"


def test_an_object_header_split_by_a_comment_is_refused_before_the_table_is_built():
    # The library's repair reads "8388607 0%c\nobj" as an object and made room for 8 million
    # entries (690 MB a session, 4 GB for eight threads) before the refusal.
    path = HOSTILE / "header_split_by_a_comment.pdf"
    result = open_in_child(path, threads=8)
    for answer in result["results"]:
        assert answer["open"] == (
            "Unsupported format: Failed to open PDF: PDF numbers its objects up to 8388607 in a file of only"
            " %d bytes, past the 1048576 it may use; a table of that many objects is not built for it"
            % path.stat().st_size)
    assert SANITIZED or result["growth_mib"] < 100, result["growth_mib"]


def test_xref_keywords_packed_in_a_string_are_read_once(tmp_path):
    # 4 MB of "0 1\nxref" blocks in one string: the check walked the rest of the string from each
    # "xref" (34.8 s at 2 MB; 4 MB past a minute).
    path = tmp_path / "xref_keywords_in_a_string.pdf"
    path.write_bytes(fixtures.xref_keywords_in_a_string(4 << 20))
    [answer] = open_in_child(path)["results"]
    assert answer["text"].strip() == "Readable"
    assert SANITIZED or answer["open_seconds"] < 1.0, answer["open_seconds"]


def test_cross_reference_streams_nothing_points_to_are_not_inflated(tmp_path):
    # Twenty /Type /XRef streams, each inflating to 200 MB, that no startxref or /Prev names: the
    # check inflated them all (4.8 s for the 4 MB file).
    path = tmp_path / "unreferenced_xref_streams.pdf"
    path.write_bytes(fixtures.unreferenced_xref_streams())
    result = open_in_child(path)
    [answer] = result["results"]
    assert answer["text"].strip() == "Readable"
    assert SANITIZED or answer["open_seconds"] < 1.0, answer["open_seconds"]
    assert SANITIZED or result["growth_mib"] < 150, result["growth_mib"]
