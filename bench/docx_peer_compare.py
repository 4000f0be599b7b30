#!/usr/bin/env python3
"""Compares the words of Document.text() for DOCX files with python-docx's paragraph text.

Run with the project's interpreter (zirivar installed); python-docx runs in the peers' interpreter
(PEER_PYTHON, default the `make bench` peers: bench/peers.py), one subprocess for all files:
    .venv/bin/python bench/docx_peer_compare.py ../shared/corpus/office-docling/docx/*.docx

For each file it prints the words python-docx finds that our text lacks ("lost") and the words of
our text that are two of python-docx's words run together ("glued"). python-docx reads body
paragraphs and table cells only (no headers, notes, text boxes or tracked insertions), so words
only we find are not reported.
"""
import collections
import json
import os
import re
import subprocess
import sys

import zirivar
from peers import PEER_PYTHON


PEER_SCRIPT = r"""
import json, sys
import docx

def distinct_cells(table):
    # python-docx repeats a merged cell for every grid position it covers. The elements are kept
    # alive in `seen`: a freed lxml proxy's id can be reused by the next cell's.
    seen = {}
    for row in table.rows:
        for cell in row.cells:
            if id(cell._tc) not in seen:
                seen[id(cell._tc)] = cell._tc
                yield cell

def cell_texts(table):
    for cell in distinct_cells(table):
        for paragraph in cell.paragraphs:
            yield paragraph.text
        for inner in cell.tables:
            yield from cell_texts(inner)

def shapes(tables):
    for table in tables:
        yield [len(table.rows), len(table.columns)]
        for cell in distinct_cells(table):
            yield from shapes(cell.tables)

out = {}
for path in sys.argv[1:]:
    try:
        document = docx.Document(path)
        texts = [p.text for p in document.paragraphs]
        for table in document.tables:
            texts.extend(cell_texts(table))
        out[path] = {"text": "\n".join(texts), "tables": list(shapes(document.tables))}
    except Exception as error:
        out[path] = None
print(json.dumps(out))
"""

WORD = re.compile(r"\w+", re.UNICODE)


def words(text):
    return WORD.findall(text)


def compare(path, peer_text):
    document = zirivar.Document.open(path)
    ours = words(document.text())
    theirs = words(peer_text)
    our_counts = collections.Counter(ours)
    lost = collections.Counter(theirs) - our_counts
    peer_set = set(theirs)
    glued = sorted({
        word for word in ours if word not in peer_set and any(
            word[:cut] in peer_set and word[cut:] in peer_set for cut in range(1, len(word)))
    })
    our_tables = [[table["rows"], table["cols"]] for table in document.tables()]
    return ours, theirs, lost, glued, our_tables


def main(paths):
    peer = json.loads(subprocess.run([PEER_PYTHON, "-c", PEER_SCRIPT, *paths], check=True,
                                     capture_output=True, text=True).stdout)
    total_lost = 0
    tables_differ = 0
    for path in paths:
        if peer.get(path) is None:
            print(f"{os.path.basename(path)}: python-docx could not read it")
            continue
        ours, theirs, lost, glued, our_tables = compare(path, peer[path]["text"])
        peer_tables = peer[path]["tables"]
        total_lost += sum(lost.values())
        detail = ""
        if lost:
            detail += " lost=" + ", ".join(f"{word}x{count}" for word, count in lost.most_common(8))
        if glued:
            detail += " glued=" + ", ".join(glued[:8])
        if our_tables != peer_tables:
            tables_differ += 1
            shape = lambda tables: " ".join(f"{rows}x{cols}" for rows, cols in tables) or "none"
            detail += f" tables: ours [{shape(our_tables)}] python-docx [{shape(peer_tables)}]"
        print(f"{os.path.basename(path)}: ours {len(ours)} words, python-docx {len(theirs)}{detail}")
    print(f"total words python-docx has and we lack: {total_lost}")
    print(f"files whose table shapes differ from python-docx: {tables_differ}")


if __name__ == "__main__":
    main(sys.argv[1:])
