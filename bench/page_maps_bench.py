#!/usr/bin/env python3
"""text(), markdown() and to_json() of one PDF, alone and together on one document: CPU time and
peak resident memory above the import, each scenario in a fresh process.

    .venv/bin/python bench/page_maps_bench.py PDF [PDF ...]
"""
import json
import resource
import subprocess
import sys
import time

SCENARIOS = {
    "text": ["text"],
    "markdown": ["markdown"],
    "to_json": ["to_json"],
    "text+markdown+to_json": ["text", "markdown", "to_json"],
    "to_json+text+markdown": ["to_json", "text", "markdown"],
}


def child(path, queries):
    import zirivar

    base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.process_time()
    doc = zirivar.Document.open(path)
    for query in queries:
        getattr(doc, query)()
    cpu = time.process_time() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"cpu_s": round(cpu, 2), "peak_mib": round((peak - base) / 1024, 1)}))


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--child":
        child(sys.argv[2], sys.argv[3].split(","))
        return
    print("| document | scenario | CPU s | peak MiB above import |")
    print("|---|---|---|---|")
    for path in sys.argv[1:]:
        for name, queries in SCENARIOS.items():
            out = subprocess.run(
                [sys.executable, __file__, "--child", path, ",".join(queries)],
                check=True, capture_output=True, text=True).stdout
            figures = json.loads(out)
            print(f"| {path.rsplit('/', 1)[-1]} | {name} | {figures['cpu_s']} | {figures['peak_mib']} |",
                  flush=True)


if __name__ == "__main__":
    main()
