#!/usr/bin/env python3
"""Document API through Python: every query on a real-sized PDF, pages per second and peak memory.

Run from the repository root after `make build`:
    .venv/bin/python bench/document_api_bench.py [pdf ...]
Without arguments it writes (once) a 200-page report-like PDF with bench/make_pdf_capture_input.py
and also runs every PDF of ../shared/corpus/pdf-pdfplumber. Each query is timed on a freshly opened
document, so it pays for the decoding, structuring or rendering it needs; the second timing of the
same query shows the cached cost.
"""
import resource
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import zirivar

ROOT = Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus" / "pdf-pdfplumber"

QUERIES = [
    ("text", lambda doc: doc.text()),
    ("markdown", lambda doc: doc.markdown()),
    ("search", lambda doc: doc.search("the")),
    ("chunks_by_page", lambda doc: doc.chunks_by_page()),
    ("links", lambda doc: doc.links()),
    ("images", lambda doc: doc.images()),
    ("tables", lambda doc: doc.tables()),
    ("to_json", lambda doc: doc.to_json()),
    ("processability", lambda doc: doc.processability()),
]


def peak_rss_mib() -> float:
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def generated_pdf() -> Path:
    path = Path(tempfile.gettempdir()) / "kivo_document_api_bench_200.pdf"
    if not path.exists():
        subprocess.run([sys.executable, str(ROOT / "bench" / "make_pdf_capture_input.py"), str(path), "200"], check=True)
    return path


def time_queries(paths: list[Path]) -> None:
    pages = 0
    totals = {name: [0.0, 0.0] for name, _ in QUERIES}
    open_time = 0.0
    for path in paths:
        data = path.read_bytes()
        try:
            start = time.perf_counter()
            doc = zirivar.Document.open_bytes(data)
            open_time += time.perf_counter() - start
        except zirivar.KivoError:
            continue
        pages += doc.page_count
        for name, query in QUERIES:
            fresh = zirivar.Document.open_bytes(data)
            start = time.perf_counter()
            query(fresh)
            first = time.perf_counter() - start
            start = time.perf_counter()
            query(fresh)
            totals[name][0] += first
            totals[name][1] += time.perf_counter() - start
    print(f"  {len(paths)} file(s), {pages} pages; open {open_time * 1000:.1f} ms")
    print(f"  {'query':<16}{'first call':>12}{'pages/s':>10}{'cached':>12}")
    for name, (first, cached) in totals.items():
        rate = pages / first if first > 0 else float("inf")
        print(f"  {name:<16}{first * 1000:>10.1f}ms{rate:>10.0f}{cached * 1000:>10.2f}ms")
    print(f"  peak RSS so far: {peak_rss_mib():.0f} MiB")


def main() -> None:
    if len(sys.argv) > 1:
        time_queries([Path(arg) for arg in sys.argv[1:]])
        return
    print("generated 200-page report:")
    time_queries([generated_pdf()])
    if CORPUS.is_dir():
        print("corpus (pdf-pdfplumber):")
        time_queries(sorted(CORPUS.glob("*.pdf")))


if __name__ == "__main__":
    main()
