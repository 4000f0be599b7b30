"""Layout-preserving PDF text and Markdown: Kivo's renderers beside PyMuPDF's page.get_text() and pymupdf4llm's
to_markdown(), on a generated 200-page text PDF and on the committed fixtures.

Run from the repository root after `make build` (it uses build/py/bench/spatial_bench):
    .venv/bin/pip install pymupdf pymupdf4llm    # for this benchmark only; not dependencies of the library
    .venv/bin/python bench/spatial_bench.py [--reps N]

Each measurement runs in its own process, so the peak resident set (peak_rss) is that of one renderer alone; the
Python figures include the interpreter and the imported package. Times are the best of N runs, opening the document
from bytes already in memory and rendering every page.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BENCH = ROOT / "build" / "py" / "bench" / "spatial_bench"
FIXTURES = sorted((ROOT / "tests" / "fixtures" / "spatial").glob("*.pdf"))

PY_RUNNER = r"""
import resource, sys, time
mode, path, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(path, "rb").read()
import pymupdf
if mode == "markdown":
    import pymupdf4llm
    warm = pymupdf.open(stream=data, filetype="pdf")  # first call loads what the package loads lazily
    pymupdf4llm.to_markdown(warm, pages=[0], show_progress=False)
    warm.close()
best, pages = float("inf"), 0
for _ in range(reps):
    start = time.perf_counter()
    doc = pymupdf.open(stream=data, filetype="pdf")
    if mode == "markdown":
        pymupdf4llm.to_markdown(doc, show_progress=False)
    else:
        for page in doc:
            page.get_text()
    pages = doc.page_count
    doc.close()
    best = min(best, time.perf_counter() - start)
print(f"pages={pages} seconds={best:.6f} peak_rss_kib={resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}")
"""


def make_text_pdf(path, pages=200):
    """A 200-page report: a heading, two paragraphs of running text and a small ruled table per page."""
    from reportlab.lib.pagesizes import letter
    from reportlab.pdfgen import canvas

    words = ("layout preserving extraction keeps every word near its place on the page while columns "
             "tables and headings stay readable for indexing and search").split()
    c = canvas.Canvas(str(path), pagesize=letter, invariant=1)
    for page in range(pages):
        c.setFont("Helvetica-Bold", 16)
        c.drawString(72, 740, f"Section {page + 1}: Generated report page")
        c.setFont("Helvetica", 10)
        y = 710
        for line in range(40):
            text = " ".join(words[(page + line + k) % len(words)] for k in range(14))
            if line % 9 == 4:
                c.setFont("Helvetica-Oblique", 10)
            c.drawString(72, y, text)
            c.setFont("Helvetica", 10)
            y -= 13
        for row in range(4):
            c.line(72, 170 - row * 18, 400, 170 - row * 18)
            c.drawString(78, 157 - row * 18, f"Row {row + 1}")
            c.drawString(250, 157 - row * 18, f"{(page * 7 + row * 13) % 1000}.{row}0")
        c.showPage()
    c.save()


def parse(line):
    return {k: v for k, v in re.findall(r"(\w+)=(\S+)", line)}


def kivo(mode, path, reps):
    out = subprocess.run([str(BENCH), "--mode", mode, "--reps", str(reps), str(path)], capture_output=True, text=True,
                         check=True).stdout
    return parse(out.strip().splitlines()[-1])


def pymupdf(mode, path, reps):
    out = subprocess.run([sys.executable, "-c", PY_RUNNER, mode, str(path), str(reps)], capture_output=True, text=True,
                         check=True).stdout
    return parse(out.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--ref-markdown-reps", type=int, default=1, help="pymupdf4llm is slow; default one run")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        big = Path(tmp) / "report_200_pages.pdf"
        make_text_pdf(big)
        files = [big] + FIXTURES
        header = (f"{'file':<24} {'mode':<8} {'pages':>5} {'kivo ms':>9} {'kivo p/s':>9} {'kivo MiB':>8} "
                  f"{'ref ms':>9} {'ref p/s':>9} {'ref MiB':>8} {'kivo/ref time':>13}")
        print("reference: text = PyMuPDF page.get_text(), markdown = pymupdf4llm.to_markdown()")
        print(header)
        print("-" * len(header))
        for path in files:
            for mode in ("text", "markdown"):
                k = kivo(mode, path, args.reps)
                r = pymupdf(mode, path, args.reps if mode == "text" else args.ref_markdown_reps)
                k_s, r_s = float(k["seconds"]), float(r["seconds"])
                k_pages, r_pages = int(k["pages"]), int(r["pages"])
                print(f"{path.name:<24} {mode:<8} {k_pages:>5} {k_s * 1000:>9.2f} "
                      f"{(k_pages / k_s if k_s else 0):>9.1f} {int(k['peak_rss_kib']) / 1024:>8.1f} "
                      f"{r_s * 1000:>9.2f} {(r_pages / r_s if r_s else 0):>9.1f} "
                      f"{int(r['peak_rss_kib']) / 1024:>8.1f} {(k_s / r_s if r_s else 0):>13.3g}")


if __name__ == "__main__":
    main()
