"""Queries release the interpreter lock while the library works, and threads agree with one."""
import os
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest
import zirivar

from conftest import SHARED_CORPUS

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures"
# Under AddressSanitizer (make test-sanitize) the time bounds are not checked.
SANITIZED = bool(os.environ.get("KIVO_SANITIZED"))
DOCUMENTS = [FIXTURES / "spatial" / name for name in ("two_column.pdf", "ruled_table.pdf", "markup.pdf", "rotated.pdf")] + [
    FIXTURES / "pdf_decode" / name for name in ("styles.pdf", "link_cases.pdf", "two_column.pdf", "lang_xmp.pdf")
]


def answers(path):
    return answers_of(zirivar.Document.open(str(path)))


def answers_of(doc):
    return (
        doc.text(),
        doc.markdown(),
        doc.to_json(),
        doc.links(),
        doc.tables(),
        doc.outline(),
        doc.search("e"),
        doc.chunks_by_page(),
        [page.text() for page in doc.pages()],
        doc.processability().health,
        doc.warnings(),
    )


def test_eight_threads_on_eight_documents_agree_with_one():
    paths = DOCUMENTS[:8]
    assert len(paths) == 8
    alone = [answers(path) for path in paths]
    assert any(result[0].strip() for result in alone)
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(answers, paths))
    assert together == alone


def hostile_answers(doc, with_images):
    # text() first, as most callers ask; the images' own pass may add warnings (pictures it could
    # not read), so warnings() comes last.
    answered = answers_of(doc)[:-1]
    images = [(image["alt_text"], image["size"]) for image in doc.images()] if with_images else doc.image_count()
    return answered + (images, doc.warnings())


@pytest.mark.parametrize("name, with_images", [
    ("attack_overlapping_hyperlinks.xlsx", False),
    ("attack_sheet_listed_many_times.xlsx", False),
    ("understated_pictures.docx", True),
    ("picture_shown_many_times.docx", True),
])
def test_eight_threads_on_one_hostile_document_agree_with_one(name, with_images):
    # Each of these took from 20 s to minutes a query, or gigabytes for its pictures.
    path = str(FIXTURES / "hostile" / name)
    started = time.monotonic()
    alone = hostile_answers(zirivar.Document.open(path), with_images)
    assert alone[0].strip()
    doc = zirivar.Document.open(path)
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(lambda _: hostile_answers(doc, with_images), range(8)))
    assert all(result == alone for result in together)
    assert SANITIZED or time.monotonic() - started < 20


def test_other_threads_run_while_a_document_renders():
    # A page that shows a 20 MiB string takes the library a while (a page of 200000 spans is
    # rendered in under 50 ms now). Holding the interpreter lock through it would stop a ticking
    # thread for the whole call; released, the thread keeps ticking.
    doc = zirivar.Document.open(str(FIXTURES / "hostile" / "offpage_string.pdf"))
    window = [float("inf"), float("inf")]  # the call's start and end, once known
    longest_pause = [0.0]
    stop = threading.Event()

    def tick():
        last = time.perf_counter()
        while not stop.is_set():
            now = time.perf_counter()
            if now > window[0] and last < window[1]:  # this gap overlaps the call
                longest_pause[0] = max(longest_pause[0], now - last)
            last = now

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        window[0] = time.perf_counter()
        text = doc.text()
        window[1] = time.perf_counter()
    finally:
        stop.set()
        ticker.join()
    call = window[1] - window[0]
    assert "Readable" in text
    assert call > 0.05, call  # long enough for the check to mean something
    # Held through the call, the pause would span all of it; the margin allows for the scheduler.
    assert longest_pause[0] < call * 0.75, (longest_pause[0], call)


# The runs of each document. With the decode stored before the structure built from it (the fault
# below), on a shared eight-core machine four threads keeping it busy made about one run in 50
# differ on the form and one in 70 on the fixture (two threads: one in 170 and one in 250), and
# 300 runs failed in 10 of 10 trials on each; without the fault they take about 2 s a document.
RUNS_ASKING_FIRST = 300


@pytest.mark.parametrize("path", [
    FIXTURES / "tables" / "straddling_text.pdf",
    # The form where it showed first: its table lost a column.
    SHARED_CORPUS / "pdf-samples" / "libreoffice-form.pdf",
])
def test_eight_threads_asking_first_agree_with_one_on_every_run(path):
    # Threads that found the decode stored a moment before its structure structured text whose
    # character boxes the engine had already taken, and could store that structure: a table lost a
    # cell now and then while the machine was busy. Other documents are read beside the runs to
    # keep it busy; half the threads ask for the tables first, half for the JSON tree.
    if not path.is_file():
        pytest.skip("shared corpus not present")
    path = str(path)
    alone_doc = zirivar.Document.open(path)
    alone = (alone_doc.to_json(), alone_doc.tables())
    assert alone[1] and alone[1][0]["cells"]
    stop = threading.Event()

    def keep_busy():
        while not stop.is_set():
            zirivar.Document.open(str(DOCUMENTS[0])).to_json()

    def ask(doc, tables_first):
        if tables_first:
            tables = doc.tables()
            return doc.to_json(), tables
        return doc.to_json(), doc.tables()

    busy = [threading.Thread(target=keep_busy) for _ in range(4)]
    for thread in busy:
        thread.start()
    try:
        differing = []
        with ThreadPoolExecutor(max_workers=8) as pool:
            for run in range(RUNS_ASKING_FIRST):
                doc = zirivar.Document.open(path)
                together = list(pool.map(lambda index: ask(doc, index % 2 == 1), range(8)))
                if any(answer != alone for answer in together):
                    differing.append(run)
    finally:
        stop.set()
        for thread in busy:
            thread.join()
    assert differing == []
