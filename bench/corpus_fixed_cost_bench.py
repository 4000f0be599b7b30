#!/usr/bin/env python3
"""The fixed cost of a PDF beside pypdfium2 and PyMuPDF: over every PDF of ../shared/corpus, CPU
seconds (best of KIVO_BENCH_REPEAT, default 3, per document, summed) of

    open + page count;  open + the first page's text;  open + the text of every page.

Each tool runs in its own process (bench/bench_child.py): zirivar with this interpreter, the peers
with the bench venv's (build/bench-venv, made by `make bench`). A document that any tool cannot
read is left out of every row, so that each row times the same files. The ratios are zirivar's time
over the peer's (below 1: zirivar is faster).

    .venv/bin/python bench/corpus_fixed_cost_bench.py [--peers build/bench-venv/bin/python] [pdf ...]
"""
import argparse
import json
import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CORPUS = ROOT.parent / "shared" / "corpus"
CHILD = str(ROOT / "bench" / "bench_child.py")
REPEAT = int(os.environ.get("KIVO_BENCH_REPEAT", "3"))

# (row, the tool of zirivar, pypdfium2 and PyMuPDF in bench_child.py)
ROWS = [
    ("open + page count", ("kivo open", "pypdfium2 open", "PyMuPDF open")),
    ("open + first page's text", ("kivo page 1", "pypdfium2 page 1", "PyMuPDF page 1")),
    ("open + text() of every page", ("kivo text", "pypdfium2 text", "PyMuPDF text")),
]
NAMES = ("zirivar", "pypdfium2", "PyMuPDF")


def corpus_pdfs() -> list[Path]:
    return sorted(CORPUS.rglob("*.pdf"))


def run_tool(python: str, tool: str, paths: list[Path]) -> dict | None:
    done = subprocess.run([python, CHILD, tool, str(REPEAT)] + [str(p) for p in paths],
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip():
        print(f"{tool}: failed to run\n{done.stderr[-2000:]}", file=sys.stderr)
        return None
    return json.loads(done.stdout.strip().splitlines()[-1])


def measure(pythons: list[str], paths: list[Path]) -> tuple[list[list[dict | None]], list[Path]]:
    """Every row for every tool; run again without the documents some tool could not read."""
    left_out: set[str] = set()
    while True:
        kept = [p for p in paths if str(p) not in left_out]
        table = [[run_tool(python, tool, kept) for python, tool in zip(pythons, tools)]
                 for _, tools in ROWS]
        failed = {path for row in table for result in row if result for path in result["failed"]}
        if not failed - left_out:
            return table, sorted(Path(p) for p in left_out)
        left_out |= failed


def report(table: list[list[dict | None]], names: list[str], count: int, left_out: list[Path]) -> dict:
    print(f"\n## Fixed cost over {count} PDFs (CPU s, best of {REPEAT} per document)\n")
    ratio_heads = "".join(f" | zirivar / {name}" for name in names[1:])
    print("| work | " + " | ".join(names) + ratio_heads + " |")
    print("|---|" + "---:|" * (len(names) * 2 - 1))
    figures = {"documents": count, "repeat": REPEAT, "left_out": [str(p) for p in left_out], "rows": []}
    for (row, _), results in zip(ROWS, table):
        times = [result["cpu_s"] if result else None for result in results]
        cells = [f"{t:.3f}" if t is not None else "failed" for t in times]
        ratios = [f"{times[0] / t:.2f}" if times[0] is not None and t else "" for t in times[1:]]
        print(f"| {row} | " + " | ".join(cells + ratios) + " |")
        figures["rows"].append({"work": row, **dict(zip(names, times))})
    if left_out:
        print(f"\nleft out (some tool could not read them): {', '.join(p.name for p in left_out)}")
    return figures


def run(peers: str | None, paths: list[Path]) -> dict:
    """Runs the rows over `paths` and prints the table; peers are skipped without their venv."""
    pythons, names = [sys.executable], [NAMES[0]]
    if peers is not None:
        pythons += [peers, peers]
        names += list(NAMES[1:])
    table, left_out = measure(pythons, paths)
    return report(table, names, len(paths) - len(left_out), left_out)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--peers", default=str(ROOT / "build" / "bench-venv" / "bin" / "python"))
    parser.add_argument("--json", help="also write the figures here")
    parser.add_argument("pdfs", nargs="*", type=Path)
    args = parser.parse_args()
    paths = args.pdfs or corpus_pdfs()
    if not paths:
        sys.exit(f"no PDFs under {CORPUS}")
    peers = args.peers if Path(args.peers).exists() else None
    if peers is None:
        print(f"(no peers at {args.peers}: zirivar only)")
    figures = run(peers, paths)
    if args.json:
        Path(args.json).write_text(json.dumps(figures, indent=1))


if __name__ == "__main__":
    main()
