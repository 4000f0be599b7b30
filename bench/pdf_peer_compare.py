#!/usr/bin/env python3
"""Word recall of Document.text() for PDF files against PyMuPDF and pdftotext.

Run with the project's interpreter (zirivar installed); PyMuPDF runs in the peers' interpreter
(PEER_PYTHON, default the `make bench` peers: bench/peers.py), one subprocess for all files, and pdftotext
(poppler) once per file:
    .venv/bin/python bench/pdf_peer_compare.py ../shared/corpus            # every PDF below it
    .venv/bin/python bench/pdf_peer_compare.py a.pdf b.pdf --json out.json

A file's recall against a peer is the share of the peer's words (counted with repeats) that our
text holds as often: sum over words of min(ours, peer) / the peer's word count. Words are split at
white space, stripped of surrounding punctuation and compared after NFC normalisation, so line
breaks, columns, spacing and the ruling lines the layout draws ("|", runs of "-") do not count, only
words lost, split or glued. Files a peer reads no
word from are left out of that peer's figures. The report gives the median recall per peer and
every file below the threshold (0.95) for either peer, worst first.
"""
import argparse
import collections
import json
import os
import statistics
import subprocess
import sys
import unicodedata
from pathlib import Path

import zirivar
from peers import PEER_PYTHON

THRESHOLD = 0.95

PEER_SCRIPT = r"""
import json, sys
import fitz

out = {}
for path in sys.argv[1:]:
    try:
        with fitz.open(path) as document:
            out[path] = "\n".join(page.get_text() for page in document)
    except Exception:
        out[path] = None
json.dump(out, sys.stdout)
"""

PUNCTUATION = "\"'()[]{}<>.,;:!?*\u2018\u2019\u201c\u201d\u00ab\u00bb"


# The layout rendering draws ruling lines as "|" and "-"; they are not words and must not glue to one.
RULES = str.maketrans({"|": " "})


def words(text):
    out = collections.Counter()
    for raw in unicodedata.normalize("NFC", text or "").translate(RULES).split():
        if set(raw) <= {"-"}:
            continue
        word = raw.strip(PUNCTUATION)
        if word:
            out[word] += 1
    return out


def recall(ours, peer):
    total = sum(peer.values())
    if total == 0:
        return None
    return sum(min(count, ours[word]) for word, count in peer.items()) / total


def pymupdf_texts(paths):
    result = subprocess.run([PEER_PYTHON, "-c", PEER_SCRIPT, *map(str, paths)], capture_output=True,
                            text=True, check=True)
    return json.loads(result.stdout)


def pdftotext(path):
    try:
        result = subprocess.run(["pdftotext", "-q", "-enc", "UTF-8", str(path), "-"], capture_output=True,
                                timeout=120)
        return result.stdout.decode("utf-8", "replace")
    except (OSError, subprocess.TimeoutExpired):
        return None


def our_text(path):
    try:
        return zirivar.Document.open(str(path)).text()
    except zirivar.KivoError:
        return None


def pdf_paths(arguments):
    for argument in arguments:
        path = Path(argument)
        if path.is_dir():
            yield from sorted(p for p in path.rglob("*") if p.suffix.lower() == ".pdf")
        else:
            yield path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="+", help="PDF files or folders")
    parser.add_argument("--json", help="write the per-file figures here")
    args = parser.parse_args()
    paths = list(pdf_paths(args.paths))
    peer_mupdf = pymupdf_texts(paths)
    rows = []
    for path in paths:
        ours = words(our_text(path) or "")
        row = {"file": str(path), "pymupdf": recall(ours, words(peer_mupdf.get(str(path)))),
               "pdftotext": recall(ours, words(pdftotext(path)))}
        rows.append(row)
    for peer in ("pymupdf", "pdftotext"):
        values = [row[peer] for row in rows if row[peer] is not None]
        if values:
            print(f"median word recall against {peer}: {statistics.median(values):.4f} over {len(values)} files")
    low = [row for row in rows
           if any(row[peer] is not None and row[peer] < THRESHOLD for peer in ("pymupdf", "pdftotext"))]
    low.sort(key=lambda row: min(v for v in (row["pymupdf"], row["pdftotext"]) if v is not None))
    print(f"files below {THRESHOLD} against either peer: {len(low)}")
    for row in low:
        shown = {peer: "-" if row[peer] is None else f"{row[peer]:.3f}" for peer in ("pymupdf", "pdftotext")}
        print(f"  pymupdf {shown['pymupdf']}  pdftotext {shown['pdftotext']}  {row['file']}")
    if args.json:
        Path(args.json).write_text(json.dumps(rows, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
