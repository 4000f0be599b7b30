"""Paragraphs, headings and lists on untagged PDF pages: zirivar's JSON tree and outline beside the
block structure a user would otherwise take from PyMuPDF (page.get_text("dict")) or the words of
pdfplumber, on a generated 200-page untagged report.

Run from the repository root after `make build`:
    .venv/bin/python bench/layout_structure_bench.py [--reps N] [--pages N]

The C++ side (build/py/bench/layout_structure_bench) reports the structure stage alone. Each
measurement here runs in its own process, so peak_rss is that of one tool; peers run with the peer
venv (PEER_PYTHON, see bench/peers.py). Times are the best of N runs over every page.
"""

import argparse
import subprocess
import sys
from pathlib import Path
from peers import PEER_PYTHON

ROOT = Path(__file__).resolve().parent.parent
CPP_BENCH = ROOT / "build" / "py" / "bench" / "layout_structure_bench"

RUNNER = r"""
import resource, sys, time
tool, path, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
best, pages = float("inf"), 0
for _ in range(reps):
    start = time.perf_counter()
    if tool == "zirivar":
        import zirivar
        doc = zirivar.Document.open(path)
        doc.to_json()
        doc.outline()
        pages = doc.page_count
    elif tool == "pymupdf":
        import pymupdf
        doc = pymupdf.open(path)
        for page in doc:
            page.get_text("dict")
        pages = doc.page_count
    else:
        import pdfplumber
        with pdfplumber.open(path) as pdf:
            for page in pdf.pages:
                page.extract_words()
            pages = len(pdf.pages)
    best = min(best, time.perf_counter() - start)
print(f"{pages / best:9.1f} pages/s  peak_rss {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss} KiB")
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--pages", type=int, default=200)
    args = parser.parse_args()
    pdf = Path("/tmp") / f"untagged_report_{args.pages}.pdf"
    subprocess.run([sys.executable, str(ROOT / "bench" / "make_untagged_report.py"), str(pdf),
                    str(args.pages)], check=True)
    if CPP_BENCH.exists():
        print(subprocess.run([str(CPP_BENCH), str(pdf), str(args.reps)], check=True,
                             capture_output=True, text=True).stdout)
    for tool, python, reps in (("zirivar", sys.executable, args.reps),
                               ("pymupdf", PEER_PYTHON, args.reps),
                               ("pdfplumber", PEER_PYTHON, 1)):
        result = subprocess.run([python, "-c", RUNNER, tool, str(pdf), str(reps)],
                                capture_output=True, text=True)
        line = result.stdout.strip() or result.stderr.strip().splitlines()[-1]
        print(f"{tool:10s} {line}")


if __name__ == "__main__":
    main()
