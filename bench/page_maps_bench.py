#!/usr/bin/env python3
"""text(), markdown() and to_json() of one PDF, alone and together on one document in every order:
CPU time (best of REPEAT) and peak resident memory above the import, each run in a fresh process.

    .venv/bin/python bench/page_maps_bench.py [--repeat N] PDF [PDF ...]

The last column is each scenario's time over the cheapest order of the three queries.
"""
import itertools
import json
import resource
import subprocess
import sys
import time

QUERIES = ("text", "markdown", "to_json")
SCENARIOS = {name: [name] for name in QUERIES}
SCENARIOS.update({"+".join(order): list(order) for order in itertools.permutations(QUERIES)})


def child(path, queries):
    import zirivar

    base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.process_time()
    doc = zirivar.Document.open(path)
    for query in queries:
        getattr(doc, query)()
    cpu = time.process_time() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"cpu_s": cpu, "peak_mib": (peak - base) / 1024}))


def run(path, queries, repeat):
    best = None
    for _ in range(repeat):
        out = subprocess.run([sys.executable, __file__, "--child", path, ",".join(queries)],
                             check=True, capture_output=True, text=True).stdout
        figures = json.loads(out)
        if best is None or figures["cpu_s"] < best["cpu_s"]:
            best = figures
    return best


def main():
    args = sys.argv[1:]
    if len(args) > 2 and args[0] == "--child":
        child(args[1], args[2].split(","))
        return
    repeat = 3
    if len(args) > 1 and args[0] == "--repeat":
        repeat = int(args[1])
        args = args[2:]
    print("| document | scenario | CPU s | peak MiB above import | × best order |")
    print("|---|---|---:|---:|---:|")
    for path in args:
        results = {name: run(path, queries, repeat) for name, queries in SCENARIOS.items()}
        best = min(figures["cpu_s"] for name, figures in results.items() if "+" in name)
        for name, figures in results.items():
            ratio = f"{figures['cpu_s'] / best:.2f}" if "+" in name else ""
            print(f"| {path.rsplit('/', 1)[-1]} | {name} | {figures['cpu_s']:.3f} | "
                  f"{figures['peak_mib']:.1f} | {ratio} |", flush=True)


if __name__ == "__main__":
    main()
