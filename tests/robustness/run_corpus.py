#!/usr/bin/env python3
"""Robustness run: every query of Document and Page over real PDFs and over reproducible hostile mutations.

Each file runs in its own child process with a wall-clock timeout and an address-space limit, so a
crash, a hang or a memory blow-up is reported instead of taking the run down. Outcomes per file:
  ok         every query returned
  error      KivoError where the API allows one (open, open_bytes, outline, to_json)
  exception  any other Python exception (a KivoError from a member that must not raise counts here)
  crash      the child died from a signal (segfault, abort on allocation failure, ...)
  timeout    the child did not finish in time and was killed
`make test` runs it over the corpus and the fixtures (every format); by hand, from the project root
with the installed module, e.g.
    .venv/bin/python tests/robustness/run_corpus.py                    # corpus and fixtures
    .venv/bin/python tests/robustness/run_corpus.py --mutations 300    # plus 300 hostile files
    .venv/bin/python tests/robustness/run_corpus.py --only some.pdf    # one file, details printed
Mutated files that did not end ok or error are kept in --keep (default build/robustness/) to replay.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import resource
import signal
import subprocess
import sys
import threading
import time
import traceback

ROOT = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent


def default_corpus():
    """../shared/corpus beside the project; from a git worktree, beside the main checkout."""
    candidates = [ROOT.parent]
    try:
        common = subprocess.run(["git", "rev-parse", "--path-format=absolute", "--git-common-dir"], cwd=str(ROOT),
                                capture_output=True, text=True, check=True).stdout.strip()
        candidates.append(pathlib.Path(common).parent.parent)
    except (OSError, subprocess.CalledProcessError):
        pass
    for base in candidates:
        folder = base / "shared" / "corpus"
        if folder.is_dir():
            return folder
    return candidates[0] / "shared" / "corpus"

FIXTURES = ROOT / "tests" / "fixtures"
# Every format the library opens; other files in the folders (licences, notes, goldens) are skipped.
SUFFIXES = {".pdf", ".docx", ".docm", ".xlsx", ".xlsm", ".html", ".htm"}
MAY_RAISE = {"open", "open_bytes", "outline", "to_json"}
SEARCH_QUERIES = ["the", "e", "", "\u00e9t\u00e9", "a" * 300]


# ---- child: run every query on one file ----

class Runner:
    """Calls members one by one, announcing each on stdout first so a crash names its query."""

    def __init__(self):
        self.timings = {}
        self.errors = []

    def call(self, label, member, func, *args):
        print("Q " + label, flush=True)
        start = time.perf_counter()
        try:
            result = func(*args)
        except Exception as exc:  # noqa: BLE001 - every exception is a finding
            kind = type(exc).__name__
            self.errors.append({"query": label, "kind": kind, "allowed": kind == "KivoError" and member in MAY_RAISE,
                                "message": str(exc)[:300]})
            result = None
        finally:
            elapsed = time.perf_counter() - start
            self.timings[member] = self.timings.get(member, 0.0) + elapsed
        return result


def public_members(obj):
    return [name for name in dir(obj) if not name.startswith("_")]


def exercise_object(runner, label, obj, covered):
    """Reads every public attribute not in `covered`; calls the ones that take no argument."""
    for name in public_members(obj):
        if name in covered:
            continue
        value = runner.call("%s.%s" % (label, name), name, getattr, obj, name)
        if callable(value):
            runner.call("%s.%s()" % (label, name), name, value)


def exercise_page(runner, page):
    label = "page[%s]" % page.number
    runner.call(label + ".number", "Page.number", getattr, page, "number")
    runner.call(label + ".dimensions", "Page.dimensions", getattr, page, "dimensions")
    runner.call(label + ".text()", "Page.text", page.text)
    runner.call(label + ".markdown()", "Page.markdown", page.markdown)
    for query in SEARCH_QUERIES:
        runner.call(label + ".search(%r)" % query[:10], "Page.search", page.search, query)
    runner.call(label + ".chunk()", "Page.chunk", page.chunk)
    exercise_object(runner, label, page, {"number", "dimensions", "text", "markdown", "search", "chunk"})
    runner.call(label + ".repr", "Page.repr", repr, page)


DOCUMENT_METHODS = ["warnings", "text", "markdown", "text_by_page", "markdown_by_page", "chunks_by_page", "links",
                    "link_count", "images", "image_count", "tables", "table_count", "outline", "to_json",
                    "processability"]
DOCUMENT_GETTERS = ["format", "page_count", "is_processable", "title", "file_size", "encrypted"]


def child_main(path, from_bytes):
    import zirivar

    runner = Runner()
    print("Q open", flush=True)
    start = time.perf_counter()
    try:
        if from_bytes:
            doc = zirivar.Document.open_bytes(pathlib.Path(path).read_bytes())
        else:
            doc = zirivar.Document.open(path)
    except zirivar.KivoError as exc:
        report = {"outcome": "error", "open_error": str(exc)[:300], "timings": {"open": time.perf_counter() - start}}
        print("R " + json.dumps(report), flush=True)
        return
    runner.timings["open"] = time.perf_counter() - start

    missing = []
    for name in DOCUMENT_GETTERS:
        runner.call(name, name, getattr, doc, name)
    runner.call("repr", "repr", repr, doc)
    runner.call("warnings (before)", "warnings", doc.warnings)
    for name in DOCUMENT_METHODS:
        method = getattr(doc, name, None)
        if method is None:
            missing.append(name)
            continue
        result = runner.call(name + "()", name, method)
        if name == "processability" and result is not None:
            exercise_object(runner, "processability", result, set())
            runner.call("processability.repr", "processability", repr, result)
    for query in SEARCH_QUERIES:
        runner.call("search(%r)" % query[:10], "search", doc.search, query)
    count = runner.call("page_count", "page_count", getattr, doc, "page_count") or 0
    for number in [0, 1, count, count + 1, 2**63, 2**64 - 1]:
        runner.call("page(%d)" % number, "page", doc.page, number)
    pages = runner.call("pages()", "pages", doc.pages) or []
    for page in pages:
        exercise_page(runner, page)
    covered = set(DOCUMENT_METHODS + DOCUMENT_GETTERS + ["open", "open_bytes", "page", "pages", "search"])
    exercise_object(runner, "document", doc, covered)
    runner.call("warnings (after)", "warnings", doc.warnings)
    # The same queries again must be served from what is already decoded, without a fault.
    runner.call("text() again", "text", doc.text)
    del doc, pages

    bad = [e for e in runner.errors if not e["allowed"]]
    outcome = "exception" if bad else ("error" if runner.errors else "ok")
    report = {"outcome": outcome, "errors": runner.errors, "missing": missing, "pages": count,
              "timings": runner.timings}
    print("R " + json.dumps(report), flush=True)


# ---- parent: one child per file ----

def limit_child(memory_bytes):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (memory_bytes, memory_bytes))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return apply


def run_one(path, args):
    command = [sys.executable, str(pathlib.Path(__file__).resolve()), "--child", str(path)]
    if args.bytes:
        command.append("--bytes")
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=str(ROOT),
                            preexec_fn=limit_child(args.memory_gib << 30), start_new_session=True)
    timed_out = threading.Event()

    def kill():
        timed_out.set()
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    timer = threading.Timer(args.timeout, kill)
    timer.start()
    stderr_chunks = []
    reader = threading.Thread(target=lambda: stderr_chunks.append(proc.stderr.read()))
    reader.start()
    stdout = proc.stdout.read()
    reader.join()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    timer.cancel()
    elapsed = time.monotonic() - start
    lines = stdout.decode("utf-8", "replace").splitlines()
    last_query = next((line[2:] for line in reversed(lines) if line.startswith("Q ")), None)
    report = next((json.loads(line[2:]) for line in reversed(lines) if line.startswith("R ")), None)
    row = {"file": str(path), "seconds": round(elapsed, 3), "peak_rss_mib": round(usage.ru_maxrss / 1024, 1)}
    if timed_out.is_set():
        row.update(outcome="timeout", query=last_query)
    elif os.WIFSIGNALED(status):
        row.update(outcome="crash", signal=signal.Signals(os.WTERMSIG(status)).name, query=last_query)
    elif report is None:
        row.update(outcome="crash", exit=os.WEXITSTATUS(status), query=last_query)
    else:
        row.update(report)
    if row["outcome"] in ("crash", "timeout", "exception"):
        tail = b"".join(stderr_chunks).decode("utf-8", "replace")[-1500:]
        row["stderr"] = tail
    return row


def collect_inputs(args):
    if args.only:
        return [pathlib.Path(p) for p in args.only]
    files = []
    if args.corpus.is_dir():
        files += sorted(p for p in args.corpus.rglob("*") if p.suffix.lower() in SUFFIXES)
    else:
        print("corpus folder missing: %s" % args.corpus, file=sys.stderr)
    files += sorted(p for p in FIXTURES.rglob("*") if p.suffix.lower() in SUFFIXES)
    return files


def make_mutations(args, inputs):
    sys.path.insert(0, str(HERE))
    import hostile_pdf

    bases = [(p.name, p.read_bytes()) for p in inputs
             if p.suffix.lower() == ".pdf" and p.stat().st_size <= args.max_base_kib * 1024]
    out_dir = args.keep / ("mutations-state%d" % args.random_state)
    out_dir.mkdir(parents=True, exist_ok=True)
    paths = []
    for name, data in hostile_pdf.generate(bases, args.mutations, args.random_state):
        target = out_dir / name
        target.write_bytes(data)
        paths.append(target)
    return paths


def summarize(rows, label):
    counts = {}
    for row in rows:
        counts[row["outcome"]] = counts.get(row["outcome"], 0) + 1
    print("\n== %s: %d files: %s" % (label, len(rows), ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    if not rows:
        return
    print("slowest:")
    for row in sorted(rows, key=lambda r: -r["seconds"])[:5]:
        print("  %7.2f s  %7.1f MiB  %-9s %s" % (row["seconds"], row["peak_rss_mib"], row["outcome"], row["file"]))
    peak = max(rows, key=lambda r: r["peak_rss_mib"])
    print("peak RSS: %.1f MiB (%s)" % (peak["peak_rss_mib"], peak["file"]))
    for row in rows:
        if row["outcome"] in ("crash", "timeout", "exception"):
            detail = row.get("signal") or row.get("exit") or ""
            if row["outcome"] == "exception":
                detail = "; ".join("%s: %s %s" % (e["query"], e["kind"], e["message"][:120])
                                   for e in row["errors"] if not e["allowed"])
            print("  %-9s %s  query=%s  %s" % (row["outcome"], row["file"], row.get("query"), detail))
    missing = sorted({name for row in rows for name in row.get("missing", [])})
    if missing:
        print("members not present in this build (not exercised): %s" % ", ".join(missing))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", type=pathlib.Path, default=None)
    parser.add_argument("--only", nargs="+", help="run just these files")
    parser.add_argument("--mutations", type=int, default=0, help="number of hostile files to generate and run")
    parser.add_argument("--random-state", type=int, default=1)
    parser.add_argument("--max-base-kib", type=int, default=512, help="largest input used as a mutation base")
    parser.add_argument("--no-corpus", action="store_true", help="run only the mutations")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds per file")
    parser.add_argument("--memory-gib", type=int, default=4, help="address-space limit per file")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--bytes", action="store_true", help="open through open_bytes instead of open")
    parser.add_argument("--keep", type=pathlib.Path, default=ROOT / "build" / "robustness")
    parser.add_argument("--json", type=pathlib.Path, help="write every row to this file")
    parser.add_argument("--child", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if args.child:
        try:
            child_main(args.child, args.bytes)
        except Exception:  # noqa: BLE001 - a failure of the harness itself
            traceback.print_exc()
            sys.exit(3)
        return

    if args.corpus is None:
        args.corpus = default_corpus()
    inputs = collect_inputs(args)
    groups = []
    if not args.no_corpus:
        groups.append(("corpus and fixtures", inputs))
    if args.mutations:
        groups.append(("mutations (random state %d)" % args.random_state, make_mutations(args, inputs)))
    all_rows = []
    failed = False
    for label, files in groups:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            rows = list(pool.map(lambda p: run_one(p, args), files))
        for row in rows:
            print("%-9s %7.2f s %7.1f MiB  %s" % (row["outcome"], row["seconds"], row["peak_rss_mib"], row["file"]))
        summarize(rows, label)
        if label.startswith("mutations"):
            for row in rows:
                if row["outcome"] in ("ok", "error"):
                    pathlib.Path(row["file"]).unlink()
        all_rows += rows
        failed |= any(r["outcome"] in ("crash", "timeout", "exception") for r in rows)
    if args.json:
        args.json.write_text(json.dumps(all_rows, indent=1))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
