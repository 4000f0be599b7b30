#!/usr/bin/env python3
"""DOCX text extraction: Document.text() against python-docx and mammoth on one large document.

Run from the repository root after `make build`:
    .venv/bin/python bench/docx_text_bench.py [pages]
It writes (once, with python-docx from the project's interpreter) a document of `pages` pages
(default 1000), each a heading, twelve body paragraphs, a bulleted and a numbered list and an
explicit page break, then times in the same run, each tool in a fresh subprocess so its peak memory
is its own:
  - ours: Document.open(path).text() (decode, then the per-page primitive renderer);
  - python-docx: "\\n".join(paragraph.text for paragraph in Document(path).paragraphs);
  - mammoth: extract_raw_text and convert_to_html.
Peers run in PEER_PYTHON (default the `make bench` peers: bench/peers.py). Each tool reports the best of three
repetitions, its output size and words, so a fast wrong answer shows.
"""
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path
from peers import PEER_PYTHON

REPEAT = 3

WORDS = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
         "sigma tau upsilon phi chi psi omega").split()


def make_document(path: Path, pages: int) -> None:
    import docx

    document = docx.Document()
    for page in range(pages):
        document.add_heading(f"Section {page + 1}", level=1)
        for index in range(12):
            words = [WORDS[(page * 7 + index * 3 + k) % len(WORDS)] for k in range(28)]
            document.add_paragraph(" ".join(words).capitalize() + ".")
        for index in range(4):
            document.add_paragraph(f"Bullet point {index + 1} of page {page + 1}", style="List Bullet")
        for index in range(3):
            document.add_paragraph(f"Numbered step {index + 1}", style="List Number")
        if page + 1 < pages:
            document.add_page_break()
    document.save(str(path))


TIMER = r"""
import json, resource, sys, time
path, tool, repeat = sys.argv[1], sys.argv[2], int(sys.argv[3])

def ours():
    import zirivar
    return zirivar.Document.open(path).text()

def python_docx():
    import docx
    return "\n".join(paragraph.text for paragraph in docx.Document(path).paragraphs)

def mammoth_text():
    import mammoth
    with open(path, "rb") as handle:
        return mammoth.extract_raw_text(handle).value

def mammoth_html():
    import mammoth
    with open(path, "rb") as handle:
        return mammoth.convert_to_html(handle).value

run = {"ours": ours, "python-docx": python_docx, "mammoth raw text": mammoth_text,
       "mammoth html": mammoth_html}[tool]
best = float("inf")
for _ in range(repeat):
    start = time.perf_counter()
    out = run()
    best = min(best, time.perf_counter() - start)
print(json.dumps({"seconds": best, "chars": len(out), "words": len(out.split()),
                  "peak_mib": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024}))
"""


def measure(python: str, path: Path, tool: str) -> dict:
    done = subprocess.run([python, "-c", TIMER, str(path), tool, str(REPEAT)], check=True,
                          capture_output=True, text=True)
    return json.loads(done.stdout)


def main() -> None:
    pages = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    path = Path(tempfile.gettempdir()) / f"kivo_docx_text_bench_{pages}.docx"
    if not path.exists():
        make_document(path, pages)
    size_mib = path.stat().st_size / 2**20
    print(f"{path.name}: {pages} pages, {size_mib:.1f} MiB, best of {REPEAT}")
    results = {"ours": measure(sys.executable, path, "ours")}
    for tool in ("python-docx", "mammoth raw text", "mammoth html"):
        results[tool] = measure(PEER_PYTHON, path, tool)
    ours = results["ours"]["seconds"]
    for tool, result in results.items():
        ratio = "" if tool == "ours" else f"  ours is {result['seconds'] / ours:.1f}x faster"
        print(f"{tool:>17}: {result['seconds'] * 1000:8.1f} ms  {pages / result['seconds']:9.0f} pages/s  "
              f"peak {result['peak_mib']:6.1f} MiB  {result['words']} words{ratio}")


if __name__ == "__main__":
    main()
