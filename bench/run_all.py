#!/usr/bin/env python3
"""`make bench`: every format's throughput and peak memory beside the tools a user would otherwise
pick, in one run, as one Markdown table per format; the figures also go to a JSON file.

    .venv/bin/python bench/run_all.py [--peers build/bench-venv/bin/python] [--json build/bench.json]

Sizes scale with KIVO_BENCH_SCALE (default 1: 1,000 and 5,000-page text PDFs, a 200-page PDF of
ruled tables, a 20-page scanned-like PDF, a 1,000,000-cell workbook, a 1,000-page DOCX, a 1 MB HTML
page; 0.1 runs in well under a minute). Generated documents are kept in build/bench-docs. Every
tool runs in its own process (bench/bench_child.py); times are CPU seconds, best of KIVO_BENCH_REPEAT
(default 3), so a busy machine disturbs them little. Ratios are the tool's time over Kivo's on the
same documents in the same run (above 1: Kivo is faster). Also measured: the time to the first
page's text, the fixed cost of every PDF of the corpus (open, first page, all pages:
bench/corpus_fixed_cost_bench.py), `to_json()` per page as the page count grows, peak memory
beyond the output per page, text + Markdown + JSON of one document, and 8 documents read by 8
threads against one thread (wall time: threads are about parallelism).
"""
import argparse
import itertools
import json
import os
import subprocess
import sys
import time
from pathlib import Path

import corpus_fixed_cost_bench

ROOT = Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus"
DOCS = ROOT / "build" / "bench-docs"
CHILD = str(ROOT / "bench" / "bench_child.py")
SCALE = float(os.environ.get("KIVO_BENCH_SCALE", "1"))
REPEAT = int(os.environ.get("KIVO_BENCH_REPEAT", "3"))


def scaled(count: int) -> int:
    return max(1, int(count * SCALE))


def generate(name: str, command: list[str]) -> Path:
    path = DOCS / name
    if not path.exists():
        DOCS.mkdir(parents=True, exist_ok=True)
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return path


def pdf_sets() -> dict[str, list[Path]]:
    sets = {}
    corpus = sorted((CORPUS / "pdf-pdfplumber").glob("*.pdf")) + sorted((CORPUS / "pdf-realworld").glob("*.pdf"))
    if corpus:
        sets["corpus"] = corpus
    for pages in (1000, 5000):
        name = f"text-{scaled(pages)}p.pdf"
        sets[f"text {scaled(pages)} pages"] = [generate(name, [sys.executable, str(ROOT / "bench" / "make_untagged_report.py"),
                                                                str(DOCS / name), str(scaled(pages))])]
    name = f"tables-{scaled(200)}p.pdf"
    sets[f"ruled tables {scaled(200)} pages"] = [generate(name, [sys.executable, str(ROOT / "bench" / "make_pdf_capture_input.py"),
                                                                 str(DOCS / name), str(scaled(200))])]
    name = f"scanned-{scaled(20)}p.pdf"
    sets[f"scanned {scaled(20)} pages"] = [generate(name, [sys.executable, str(ROOT / "bench" / "make_scanned_pdf.py"),
                                                           str(DOCS / name), str(scaled(20))])]
    return sets


def docx_sets() -> dict[str, list[Path]]:
    sets = {}
    corpus = sorted((CORPUS / "office-docling" / "docx").glob("*.docx"))
    if corpus:
        sets["corpus"] = corpus
    pages = scaled(1000)
    path = DOCS / f"report-{pages}p.docx"
    if not path.exists():
        DOCS.mkdir(parents=True, exist_ok=True)
        sys.path.insert(0, str(ROOT / "bench"))
        from docx_text_bench import make_document

        make_document(path, pages)
    sets[f"generated {pages} pages"] = [path]
    return sets


def xlsx_sets() -> dict[str, list[Path]]:
    sets = {}
    corpus = sorted((CORPUS / "office-docling" / "xlsx").glob("*.xlsx"))
    if corpus:
        sets["corpus"] = corpus
    rows = scaled(100_000)
    path = DOCS / f"sheet-{rows}x10.xlsx"
    if not path.exists():
        DOCS.mkdir(parents=True, exist_ok=True)
        sys.path.insert(0, str(ROOT / "bench"))
        from xlsx_bench import make_workbook

        make_workbook(str(path), rows, 10)
    sets[f"generated {rows * 10:,} cells"] = [path]
    return sets


def make_html(path: Path, target_bytes: int) -> None:
    parts = ["<!DOCTYPE html><html><head><title>Bench page</title></head><body>"]
    size, section = 0, 0
    while size < target_bytes:
        section += 1
        block = (f"<h2>Section {section}</h2>"
                 + "".join(f"<p>Paragraph {k} of section {section} with <b>bold</b>, <i>italic</i> and a "
                           f"<a href=\"https://example.org/{section}/{k}\">link</a> among plain words.</p>"
                           for k in range(6))
                 + "<ul>" + "".join(f"<li>Item {k}</li>" for k in range(4)) + "</ul>"
                 + "<table><tr><th>Key</th><th>Value</th></tr>"
                 + "".join(f"<tr><td>row {k}</td><td>{k * section}</td></tr>" for k in range(5)) + "</table>")
        parts.append(block)
        size += len(block)
    parts.append("</body></html>")
    path.write_text("".join(parts), encoding="utf-8")


def html_sets() -> dict[str, list[Path]]:
    sets = {}
    corpus = sorted((CORPUS / "office-docling" / "html").glob("*.htm*"))
    if corpus:
        sets["corpus"] = corpus
    size = scaled(1_000_000)
    path = DOCS / f"page-{size}.html"
    if not path.exists():
        DOCS.mkdir(parents=True, exist_ok=True)
        make_html(path, size)
    sets[f"generated {size / 1e6:.1f} MB"] = [path]
    return sets


def run_child(python: str, tool: str, paths: list[Path], timeout: float = 900,
              repeat: int | None = None) -> dict | None:
    if repeat is None:
        repeat = 1 if tool in SLOW_TOOLS else REPEAT
    try:
        done = subprocess.run([python, CHILD, tool, str(repeat)] + [str(p) for p in paths],
                              capture_output=True, text=True, timeout=timeout)
    except (subprocess.TimeoutExpired, OSError):
        return None
    if done.returncode != 0 or not done.stdout.strip():
        return None
    return json.loads(done.stdout.strip().splitlines()[-1])


def units_of(fmt: str, paths: list[Path]) -> tuple[float, str]:
    """Pages (PDF, DOCX), cells (the generated workbook) or MB (HTML, workbooks of the corpus)."""
    generated = [p for p in paths if p.name.startswith("sheet-")]
    if fmt == "xlsx" and generated:
        rows, cols = generated[0].name[len("sheet-"):-len(".xlsx")].split("x")
        return float(int(rows) * int(cols)), "cells"
    if fmt in ("html", "xlsx"):
        return sum(p.stat().st_size for p in paths) / 1e6, "MB"
    code = ("import sys, zirivar\nn = 0\nfor p in sys.argv[1:]:\n    try:\n"
            "        n += zirivar.Document.open(p).page_count\n    except Exception:\n        pass\nprint(n)\n")
    out = subprocess.run([sys.executable, "-c", code] + [str(p) for p in paths], capture_output=True, text=True)
    return float(out.stdout.strip() or 0), "pages"


FORMATS = {
    "pdf": (pdf_sets, "kivo text", ["kivo text", "kivo markdown", "kivo to_json",
                                    *(f"kivo {'+'.join(order)}"
                                      for order in itertools.permutations(("text", "markdown", "to_json"))),
                                    "kivo links", "kivo images",
                                    "PyMuPDF text", "pymupdf4llm",
                                    "pypdfium2 text", "pdfplumber", "pypdf"]),
    "docx": (docx_sets, "kivo text", ["kivo text", "kivo markdown", "python-docx", "mammoth"]),
    "xlsx": (xlsx_sets, "kivo text", ["kivo text", "openpyxl", "pandas"]),
    "html": (html_sets, "kivo text", ["kivo text", "kivo markdown", "BeautifulSoup", "html2text"]),
}
# Peers that take minutes on large sets run once (not best of REPEAT) and only on sets of at most
# this many pages.
SLOW_TOOLS = {"pdfplumber": 220, "pymupdf4llm": 25, "pypdf": 1200}


def bench_format(fmt: str, peers: str | None, figures: dict) -> None:
    make_sets, reference, tools = FORMATS[fmt]
    try:
        sets = make_sets()
    except Exception as failure:  # a generator without its library: the format is skipped
        print(f"\n## {fmt.upper()}\n\nskipped: {failure}")
        return
    print(f"\n## {fmt.upper()}\n")
    print("| documents | tool | units/s | CPU s | peak MiB | × Kivo time |")
    print("|---|---|---:|---:|---:|---:|")
    for set_name, paths in sets.items():
        units, unit = units_of(fmt, paths)
        ours = None
        for tool in tools:
            is_kivo = tool.startswith("kivo")
            if not is_kivo and peers is None:
                continue
            if not is_kivo and unit == "pages" and units > SLOW_TOOLS.get(tool, float("inf")):
                continue
            result = run_child(sys.executable if is_kivo else peers, tool, paths)
            if result is None:
                print(f"| {set_name} | {tool} | failed | | | |")
                continue
            if tool == reference:
                ours = result["cpu_s"]
            rate = units / result["cpu_s"] if result["cpu_s"] > 0 else float("inf")
            ratio = f"{result['cpu_s'] / ours:.2f}" if ours else ""
            failed = f" ({result['failures']} failed)" if result["failures"] else ""
            shown = f"{rate:,.0f}" if rate >= 10 else f"{rate:.2f}"
            print(f"| {set_name} | {tool}{failed} | {shown} {unit} | {result['cpu_s']:.3f} | "
                  f"{result['peak_mib']:.0f} | {ratio} |", flush=True)
            figures.setdefault(fmt, []).append({"documents": set_name, "tool": tool, "units": units, "unit": unit,
                                                **result})


def first_page(peers: str | None, figures: dict) -> None:
    print("\n## Time to the first page's text (open + page 1)\n")
    print("| documents | tool | CPU ms | × Kivo time |")
    print("|---|---|---:|---:|")
    for pages in (200, 5000):
        name = f"text-{scaled(pages)}p.pdf"
        path = generate(name, [sys.executable, str(ROOT / "bench" / "make_untagged_report.py"),
                               str(DOCS / name), str(scaled(pages))])
        ours = None
        for tool in ("kivo page 1", "PyMuPDF page 1", "pypdfium2 page 1"):
            if not tool.startswith("kivo") and peers is None:
                continue
            result = run_child(sys.executable if tool.startswith("kivo") else peers, tool, [path])
            if result is None:
                continue
            ours = ours or result["cpu_s"]
            print(f"| {scaled(pages)} pages | {tool} | {result['cpu_s'] * 1000:.1f} | "
                  f"{result['cpu_s'] / ours:.2f} |", flush=True)
            figures.setdefault("first_page", []).append({"pages": scaled(pages), "tool": tool, **result})


def scaling(figures: dict) -> None:
    print("\n## `to_json()` and `text()` per page as the document grows\n")
    print("| pages | text ms/page | to_json ms/page | to_json / text | to_json peak MiB |")
    print("|---:|---:|---:|---:|---:|")
    for pages in (10, 1000, 5000):
        count = scaled(pages)
        name = f"text-{count}p.pdf"
        path = generate(name, [sys.executable, str(ROOT / "bench" / "make_untagged_report.py"),
                               str(DOCS / name), str(count)])
        text = run_child(sys.executable, "kivo text", [path])
        tree = run_child(sys.executable, "kivo to_json", [path])
        if text is None or tree is None:
            continue
        print(f"| {count} | {text['cpu_s'] * 1000 / count:.2f} | {tree['cpu_s'] * 1000 / count:.2f} | "
              f"{tree['cpu_s'] / text['cpu_s']:.2f} | {tree['peak_mib']:.0f} |", flush=True)
        figures.setdefault("scaling", []).append({"pages": count, "text": text, "to_json": tree})


OUTPUT_SIZE = r"""
import sys, tracemalloc, zirivar
doc = zirivar.Document.open(sys.argv[1])
getattr(doc, sys.argv[2])()  # the document's own caches are filled first
tracemalloc.start()
result = getattr(doc, sys.argv[2])()
print(tracemalloc.get_traced_memory()[0])
"""


def memory(figures: dict) -> None:
    """Peak memory of each query beyond the size of what it returns, per page of the largest text
    PDF; the bound is 64 KiB per page. The output is the Python objects the query returns."""
    count = scaled(5000)
    name = f"text-{count}p.pdf"
    path = generate(name, [sys.executable, str(ROOT / "bench" / "make_untagged_report.py"),
                           str(DOCS / name), str(count)])
    print(f"\n## Memory beyond the output, {count} pages (bound: 64 KiB per page)\n")
    print("| query | peak MiB | output MiB | beyond the output, KiB per page |")
    print("|---|---:|---:|---:|")
    for query in ("text", "markdown", "to_json", "tables"):
        # One run: the peak of one query on one document, not of several in a row.
        result = run_child(sys.executable, f"kivo {query}", [path], repeat=1)
        done = subprocess.run([sys.executable, "-c", OUTPUT_SIZE, str(path), query], capture_output=True,
                              text=True)
        if result is None or done.returncode != 0:
            continue
        output_mib = int(done.stdout.strip()) / 2**20
        beyond = max(0.0, result["peak_mib"] - output_mib) * 1024 / count
        print(f"| {query} | {result['peak_mib']:.0f} | {output_mib:.0f} | {beyond:.1f} |", flush=True)
        figures.setdefault("memory", []).append({"pages": count, "query": query, "peak_mib": result["peak_mib"],
                                                 "output_mib": output_mib, "beyond_kib_per_page": beyond})


THREADS = r"""
import sys, time, threading, zirivar
paths = sys.argv[1:]
def read(path):
    zirivar.Document.open(path).text()
def once(threads):
    start = time.perf_counter()
    if threads == 1:
        for path in paths:
            read(path)
    else:
        workers = [threading.Thread(target=read, args=(path,)) for path in paths]
        for worker in workers: worker.start()
        for worker in workers: worker.join()
    return time.perf_counter() - start
one = min(once(1) for _ in range(REPEAT))
many = min(once(len(paths)) for _ in range(REPEAT))
print(one, many)
"""


def threads(figures: dict) -> None:
    count = scaled(200)
    name = f"text-{count}p.pdf"
    path = generate(name, [sys.executable, str(ROOT / "bench" / "make_untagged_report.py"),
                           str(DOCS / name), str(count)])
    done = subprocess.run([sys.executable, "-c", THREADS.replace("REPEAT", str(REPEAT))] + [str(path)] * 8,
                          capture_output=True, text=True)
    if done.returncode != 0:
        return
    one, many = (float(v) for v in done.stdout.split())
    print(f"\n## Threads\n\n8 documents of {count} pages, `text()`: one thread {one:.2f} s, "
          f"8 threads {many:.2f} s (wall): {one / many:.1f}× on {os.cpu_count()} cores.")
    figures["threads"] = {"documents": 8, "pages": count, "one_thread_s": one, "eight_threads_s": many}


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--peers", default=str(ROOT / "build" / "bench-venv" / "bin" / "python"))
    parser.add_argument("--json", default=str(ROOT / "build" / "bench.json"))
    parser.add_argument("--formats", default="pdf,docx,xlsx,html")
    args = parser.parse_args()
    peers = args.peers if Path(args.peers).exists() else None
    if peers is None:
        print(f"(no peers at {args.peers}: Kivo only)")
    figures: dict = {"scale": SCALE, "repeat": REPEAT, "time": time.strftime("%Y-%m-%d %H:%M:%S")}
    print(f"CPU seconds, best of {REPEAT}; KIVO_BENCH_SCALE={SCALE:g}")
    for fmt in args.formats.split(","):
        bench_format(fmt, peers, figures)
    if "pdf" in args.formats:
        first_page(peers, figures)
        if pdfs := corpus_fixed_cost_bench.corpus_pdfs():
            figures["fixed_cost"] = corpus_fixed_cost_bench.run(peers, pdfs)
        scaling(figures)
        memory(figures)
        threads(figures)
    Path(args.json).parent.mkdir(parents=True, exist_ok=True)
    Path(args.json).write_text(json.dumps(figures, indent=1))
    print(f"\nfigures: {args.json}")


if __name__ == "__main__":
    main()
