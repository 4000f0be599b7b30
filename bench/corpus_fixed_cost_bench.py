#!/usr/bin/env python3
"""The fixed cost of a PDF beside pypdfium2 and PyMuPDF: over every PDF of ../shared/corpus, CPU
seconds (best of KIVO_BENCH_REPEAT, default 3, per document, summed) of

    open + page count;  open + the first page's text;  open + the text of every page.

Each tool runs in its own process (bench/bench_child.py): zirivar with this interpreter, the peers
with the bench venv's (build/bench-venv, made by `make bench`). The tools take turns, one reading of
every document each per round, so that a machine whose load drifts slows them alike; a document's
time is its best over the rounds. A document that any tool cannot read is left out of every row,
so that each row times the same files. The ratios are zirivar's time over the peer's (below 1:
zirivar is faster).

    .venv/bin/python bench/corpus_fixed_cost_bench.py [--peers build/bench-venv/bin/python]
        [--earlier DIR] [pdf ...]

--earlier DIR adds a column for another build of zirivar (a folder holding its module, as it goes
on PYTHONPATH), timed in the same rounds: the figures before and after a change, side by side.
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


# How a tool's process is started: its interpreter and, for an earlier build, the module's folder.
Runner = tuple[str, str | None]


def run_tool(runner: Runner, tool: str, paths: list[Path]) -> dict | None:
    """One reading of every path by the tool, in its own process."""
    python, module_dir = runner
    env = dict(os.environ, PYTHONPATH=module_dir) if module_dir else None
    done = subprocess.run([python, CHILD, tool, "1"] + [str(p) for p in paths],
                          capture_output=True, text=True, env=env)
    if done.returncode != 0 or not done.stdout.strip():
        print(f"{tool}: failed to run\n{done.stderr[-2000:]}", file=sys.stderr)
        return None
    return json.loads(done.stdout.strip().splitlines()[-1])


def best_of_rounds(runners: list[tuple[Runner, int]], paths: list[Path]) -> list[list[dict | None]]:
    """Per row and runner (with the index of its tool in ROWS): the paths it failed on and each
    path's best time over REPEAT rounds."""
    table: list[list[dict | None]] = [[{"failed": set(), "best_s": {}} for _ in runners] for _ in ROWS]
    for _ in range(REPEAT):
        for row_idx, (_, tools) in enumerate(ROWS):
            for runner_idx, (runner, tool_idx) in enumerate(runners):
                kept = table[row_idx][runner_idx]
                result = run_tool(runner, tools[tool_idx], paths) if kept is not None else None
                if result is None:
                    table[row_idx][runner_idx] = None
                    continue
                kept["failed"].update(result["failed"])
                for path, seconds in result["best_s"].items():
                    kept["best_s"][path] = min(seconds, kept["best_s"].get(path, seconds))
    return table


def measure(runners: list[tuple[Runner, int]],
            paths: list[Path]) -> tuple[list[list[float | None]], list[Path]]:
    """Every row's CPU seconds per runner over the documents that every runner read."""
    table = best_of_rounds(runners, paths)
    left_out = {path for row in table for kept in row if kept for path in kept["failed"]}
    kept_paths = [str(p) for p in paths if str(p) not in left_out]
    seconds = [[sum(kept["best_s"].get(p, 0.0) for p in kept_paths) if kept else None for kept in row]
               for row in table]
    return seconds, sorted(Path(p) for p in left_out)


def report(table: list[list[float | None]], names: list[str], count: int, left_out: list[Path]) -> dict:
    print(f"\n## Fixed cost over {count} PDFs (CPU s, best of {REPEAT} rounds per document)\n")
    ratio_heads = "".join(f" | zirivar / {name}" for name in names[1:])
    print("| work | " + " | ".join(names) + ratio_heads + " |")
    print("|---|" + "---:|" * (len(names) * 2 - 1))
    figures = {"documents": count, "repeat": REPEAT, "left_out": [str(p) for p in left_out], "rows": []}
    for (row, _), times in zip(ROWS, table):
        cells = [f"{t:.3f}" if t is not None else "failed" for t in times]
        ratios = [f"{times[0] / t:.2f}" if times[0] is not None and t else "" for t in times[1:]]
        print(f"| {row} | " + " | ".join(cells + ratios) + " |")
        figures["rows"].append({"work": row, **dict(zip(names, times))})
    if left_out:
        print(f"\nleft out (some tool could not read them): {', '.join(p.name for p in left_out)}")
    return figures


def run(peers: str | None, paths: list[Path], earlier: str | None = None) -> dict:
    """Runs the rows over `paths` and prints the table; peers are skipped without their venv."""
    runners: list[tuple[Runner, int]] = [((sys.executable, None), 0)]
    names = [NAMES[0]]
    if peers is not None:
        runners += [((peers, None), 1), ((peers, None), 2)]
        names += list(NAMES[1:])
    if earlier is not None:
        runners.append(((sys.executable, earlier), 0))
        names.append(f"zirivar at {earlier}")
    table, left_out = measure(runners, paths)
    return report(table, names, len(paths) - len(left_out), left_out)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--peers", default=str(ROOT / "build" / "bench-venv" / "bin" / "python"))
    parser.add_argument("--json", help="also write the figures here")
    parser.add_argument("--earlier", help="a folder holding another build of the zirivar module")
    parser.add_argument("pdfs", nargs="*", type=Path)
    args = parser.parse_args()
    paths = args.pdfs or corpus_pdfs()
    if not paths:
        sys.exit(f"no PDFs under {CORPUS}")
    peers = args.peers if Path(args.peers).exists() else None
    if peers is None:
        print(f"(no peers at {args.peers}: zirivar only)")
    figures = run(peers, paths, args.earlier)
    if args.json:
        Path(args.json).write_text(json.dumps(figures, indent=1))


if __name__ == "__main__":
    main()
