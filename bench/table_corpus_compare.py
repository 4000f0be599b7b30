#!/usr/bin/env python3
"""Tables per PDF page: zirivar's tables() beside pdfplumber's extract_tables() and PyMuPDF's
find_tables(union=True, refine=True), in one run, with the time each takes.

Run with the project's interpreter; the peers run in their own interpreter (never a dependency):
    .venv/bin/python bench/table_corpus_compare.py [folder] [--peers PYTHON] [--detail]
For each file it prints, per tool, the tables found and their non-empty cells, and lists the pages
where one tool finds a table and another finds none.

Agreement: one of our tables agrees with a peer when a table the peer finds on the same page has the
same grid once blank rows and columns are dropped and cell texts are trimmed with white space runs
made single. Bag-of-cells F1 compares the multiset of non-empty cell texts per page with PyMuPDF's.
Uncovered words: of the words in each peer's tables, the share that stand in no table of ours on the
same page (counted as multisets).
--save FILE keeps our grids; --before FILE (an earlier --save) lists the pages where fewer of our
tables agree with a peer than then, with the tables that agreed then, and every page whose tables
changed.
"""
import argparse
import json
import subprocess
import sys
import time
from pathlib import Path

import zirivar
from peers import PEER_PYTHON

PEER_SCRIPT = r"""
import json, sys, time, warnings
warnings.filterwarnings("ignore")
path = sys.argv[1]
out = {"pdfplumber": None, "pymupdf": None, "times": {}}
try:
    import pdfplumber
    start = time.perf_counter()
    pages = {}
    with pdfplumber.open(path) as pdf:
        for number, page in enumerate(pdf.pages, start=1):
            found = []
            for table in page.extract_tables():
                found.append([[cell or "" for cell in row] for row in table])
            if found:
                pages[number] = found
    out["pdfplumber"] = pages
    out["times"]["pdfplumber"] = time.perf_counter() - start
except Exception as error:
    out["pdfplumber_error"] = repr(error)[:200]
try:
    import pymupdf
    start = time.perf_counter()
    pages = {}
    doc = pymupdf.open(path)
    for number, page in enumerate(doc, start=1):
        found = []
        for table in page.find_tables(union=True, refine=True).tables:
            found.append([[cell or "" for cell in row] for row in table.extract()])
        if found:
            pages[number] = found
    out["pymupdf"] = pages
    out["times"]["pymupdf"] = time.perf_counter() - start
except Exception as error:
    out["pymupdf_error"] = repr(error)[:200]
print(json.dumps(out))
"""


def ours(path):
    start = time.perf_counter()
    try:
        doc = zirivar.Document.open(str(path))
        tables = doc.tables()
    except Exception as error:  # a file the library refuses (encrypted, damaged)
        return None, time.perf_counter() - start, repr(error)[:120]
    pages = {}
    for table in tables:
        grid = [[""] * table["cols"] for _ in range(table["rows"])]
        for cell in table["cells"]:
            if cell["row"] < table["rows"] and cell["col"] < table["cols"]:
                grid[cell["row"]][cell["col"]] = cell["text"]
        # A table continued across pages counts as found on each page it covers; its cells are
        # listed once, on its first page.
        pages.setdefault(table["first_page"], []).append(grid)
        for page in range(table["first_page"] + 1, table["last_page"] + 1):
            pages.setdefault(page, [])
    return pages, time.perf_counter() - start, None


def filled(tables):
    return sum(1 for table in tables for row in table for cell in row if cell and cell.strip())


def summary(pages):
    if pages is None:
        return "error"
    tables = [t for found in pages.values() for t in found]
    return "%d t/%d c" % (len(tables), filled(tables))


def normalised(grid):
    """The grid with trimmed, single-spaced texts and without blank rows or columns."""
    rows = [[" ".join((cell or "").split()) for cell in row] for row in grid]
    rows = [row for row in rows if any(row)]
    width = max((len(row) for row in rows), default=0)
    rows = [row + [""] * (width - len(row)) for row in rows]
    keep = [col for col in range(width) if any(row[col] for row in rows)]
    return [[row[col] for col in keep] for row in rows]


def agrees(grid, peer_tables):
    mine = normalised(grid)
    return bool(mine) and any(normalised(other) == mine for other in peer_tables)


def cell_bag(tables):
    bag = {}
    for table in tables:
        for row in table:
            for cell in row:
                text = " ".join((cell or "").split())
                if text:
                    bag[text] = bag.get(text, 0) + 1
    return bag


def word_bag(tables):
    bag = {}
    for table in tables:
        for row in table:
            for cell in row:
                for word in (cell or "").split():
                    bag[word] = bag.get(word, 0) + 1
    return bag


def shape(found):
    return " ".join("%dx%d" % (len(t), max((len(r) for r in t), default=0)) for t in found) or "none"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", nargs="?", default=str(Path(__file__).resolve().parents[1].parent / "shared" / "corpus" / "pdf-pdfplumber"))
    parser.add_argument("--peers", default=PEER_PYTHON)
    parser.add_argument("--detail", action="store_true", help="print every table's first rows")
    parser.add_argument("--cache", help="JSON file keeping the peers' results between runs")
    parser.add_argument("--only", help="run the files whose name contains this text")
    parser.add_argument("--save", help="JSON file to keep our grids in")
    parser.add_argument("--before", help="an earlier --save: list tables that agreed then, not now")
    args = parser.parse_args()
    files = sorted(p for p in Path(args.folder).iterdir() if p.suffix.lower() == ".pdf")
    if args.only:
        files = [p for p in files if args.only in p.name]
    cache = {}
    if args.cache and Path(args.cache).exists():
        cache = json.loads(Path(args.cache).read_text())
    totals = {"ours": 0.0, "pdfplumber": 0.0, "pymupdf": 0.0}
    saved = {}
    agreement = {"tables": 0, "agree": 0, "matched": 0, "ours_cells": 0, "peer_cells": 0}
    before = json.loads(Path(args.before).read_text()) if args.before else None
    lost = []
    changed = []
    uncovered = {"pdfplumber": [0, 0], "pymupdf": [0, 0]}
    print("%-44s %6s %14s %14s %14s   pages found by one, missed by another" % ("file", "pages", "zirivar", "pdfplumber", "pymupdf"))
    for path in files:
        mine, mine_s, error = ours(path)
        totals["ours"] += mine_s
        if path.name in cache:
            peers = cache[path.name]
        else:
            result = subprocess.run([args.peers, "-c", PEER_SCRIPT, str(path)], capture_output=True, text=True, timeout=1800)
            try:
                peers = json.loads(result.stdout.strip().splitlines()[-1])
            except (IndexError, json.JSONDecodeError):
                peers = {"pdfplumber": None, "pymupdf": None, "times": {}}
            cache[path.name] = peers
            if args.cache:
                Path(args.cache).write_text(json.dumps(cache))
        for tool in ("pdfplumber", "pymupdf"):
            totals[tool] += peers["times"].get(tool, 0.0)
        plumber = {int(k): v for k, v in (peers["pdfplumber"] or {}).items()} if peers["pdfplumber"] is not None else None
        mupdf = {int(k): v for k, v in (peers["pymupdf"] or {}).items()} if peers["pymupdf"] is not None else None
        try:
            page_count = zirivar.Document.open(str(path)).page_count
        except Exception:
            page_count = 0
        notes = []
        for name, pages in (("zirivar", mine), ("pdfplumber", plumber), ("pymupdf", mupdf)):
            if pages is None:
                continue
            for other_name, other in (("zirivar", mine), ("pdfplumber", plumber), ("pymupdf", mupdf)):
                if other is None or other_name == name:
                    continue
                only = sorted(set(pages) - set(other))
                if only:
                    notes.append("%s not %s: p%s" % (name, other_name, ",".join(map(str, only[:8])) + ("…" if len(only) > 8 else "")))
        print("%-44s %6d %14s %14s %14s   %s" % (path.name[:44], page_count, summary(mine), summary(plumber), summary(mupdf), "; ".join(notes) if notes else ("zirivar error " + error if error else "")))
        saved[path.name] = {str(page): found for page, found in (mine or {}).items()}
        for page, found in (mine or {}).items():
            peer_tables = (plumber or {}).get(page, []) + (mupdf or {}).get(page, [])
            for table in found:
                agreement["tables"] += 1
                agreement["agree"] += agrees(table, peer_tables)
        for page in set(mine or {}) | set(mupdf or {}):
            ours_bag = cell_bag((mine or {}).get(page, []))
            peer_bag = cell_bag((mupdf or {}).get(page, []))
            agreement["ours_cells"] += sum(ours_bag.values())
            agreement["peer_cells"] += sum(peer_bag.values())
            agreement["matched"] += sum(min(count, peer_bag.get(text, 0)) for text, count in ours_bag.items())
        for peer_name, peer_pages in (("pdfplumber", plumber), ("pymupdf", mupdf)):
            for page, peer_found in (peer_pages or {}).items():
                peer_words = word_bag(peer_found)
                our_words = word_bag((mine or {}).get(page, []))
                uncovered[peer_name][0] += sum(max(0, n - our_words.get(w, 0)) for w, n in peer_words.items())
                uncovered[peer_name][1] += sum(peer_words.values())
        if before is not None:
            then_pages = before.get(path.name) or {}
            for page in sorted(set(then_pages) | {str(k) for k in (mine or {})}, key=int):
                then_found = then_pages.get(page, [])
                now_found = (mine or {}).get(int(page), [])
                if [normalised(t) for t in then_found] != [normalised(t) for t in now_found]:
                    changed.append("%s p%s: %s -> %s" % (path.name, page, shape(then_found), shape(now_found)))
            # A page loses when fewer of its tables agree with a peer than before.
            for page, found in (before.get(path.name) or {}).items():
                peer_tables = (plumber or {}).get(int(page), []) + (mupdf or {}).get(int(page), [])
                then = [table for table in found if agrees(table, peer_tables)]
                now = [table for table in (mine or {}).get(int(page), []) if agrees(table, peer_tables)]
                if len(now) < len(then):
                    lost.extend("%s p%s %s" % (path.name, page, json.dumps(table[:2])[:120]) for table in then)
        if args.detail:
            for name, pages in (("zirivar", mine), ("pdfplumber", plumber), ("pymupdf", mupdf)):
                for page, found in sorted((pages or {}).items()):
                    for table in found:
                        print("    %-10s p%-3d %dx%d %s" % (name, page, len(table), max((len(r) for r in table), default=0), json.dumps(table[:2])[:160]))
    precision = agreement["matched"] / max(1, agreement["ours_cells"])
    recall = agreement["matched"] / max(1, agreement["peer_cells"])
    print("zirivar tables %d, agreeing with a peer %d; bag-of-cells vs PyMuPDF: precision %.3f recall %.3f F1 %.3f"
          % (agreement["tables"], agreement["agree"], precision, recall,
             2 * precision * recall / max(1e-9, precision + recall)))
    for peer_name, (missing, total) in uncovered.items():
        print("words of %s's tables in no table of ours: %d of %d (%.1f%%)"
              % (peer_name, missing, total, 100.0 * missing / max(1, total)))
    if before is not None:
        print("tables that agreed with a peer before, on pages where fewer agree now: %d" % len(lost))
        for line in lost:
            print("    " + line)
        print("pages whose tables changed: %d" % len(changed))
        for line in changed:
            print("    " + line)
    if args.save:
        Path(args.save).write_text(json.dumps(saved))
    print("time: zirivar %.2f s, pdfplumber %.2f s, pymupdf %.2f s" % (totals["ours"], totals["pdfplumber"], totals["pymupdf"]))


if __name__ == "__main__":
    main()
