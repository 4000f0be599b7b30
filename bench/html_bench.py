#!/usr/bin/env python3
"""HTML text extraction on a long article: zirivar beside BeautifulSoup's get_text() and html2text.

Run from the repository root after `make build`:
    .venv/bin/python bench/html_bench.py [megabytes=1]
The article is the body of the shared corpus's Wikipedia page repeated until it reaches the size
asked for (real markup: navigation, infobox tables, figures, references). Every tool runs in a
fresh process of its own, so each peak RSS is that tool's alone; the peers run in their own
environment (PEER_PYTHON, see bench/peers.py). Times are the best of five runs of open-and-extract.
"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path
from peers import PEER_PYTHON

ROOT = Path(__file__).resolve().parents[1]
SOURCE = ROOT.parent / "shared" / "corpus" / "office-docling" / "html" / "wiki_duck.html"
REPEATS = 5

RUNNER = r"""
import json, resource, sys, time
path, tool = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
def run():
    if tool == 'zirivar':
        import zirivar
        doc = zirivar.Document.open_bytes(data, format='html')
        return doc.text()
    if tool.startswith('bs4'):
        from bs4 import BeautifulSoup
        parser = 'lxml' if tool == 'bs4-lxml' else 'html.parser'
        return BeautifulSoup(data, parser).get_text()
    import html2text
    return html2text.html2text(data.decode('utf-8'))
best = None
for _ in range(%d):
    start = time.perf_counter()
    text = run()
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(json.dumps({'seconds': best, 'peak_mib': peak, 'words': len(text.split())}))
""" % REPEATS


def make_article(target_bytes: int) -> bytes:
    html = SOURCE.read_text(encoding="utf-8")
    head, body = html.split("<body", 1)
    body_open, body = body.split(">", 1)
    body = body.rsplit("</body>", 1)[0]
    parts = [head, "<body", body_open, ">"]
    size = len(head)
    while size < target_bytes:
        parts.append(body)
        size += len(body.encode("utf-8"))
    parts.append("</body></html>")
    return "".join(parts).encode("utf-8")


def run(python: str, path: Path, tool: str) -> dict:
    out = subprocess.run([python, "-c", RUNNER, str(path), tool], check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)


def main() -> int:
    megabytes = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    article = make_article(int(megabytes * 1_000_000))
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "article.html"
        path.write_bytes(article)
        print(f"article: {len(article) / 1e6:.2f} MB")
        print(f"{'tool':<18}{'ms':>10}{'MB/s':>10}{'peak MiB':>10}{'words':>10}")
        for tool, python in (("zirivar", sys.executable), ("bs4-html.parser", PEER_PYTHON),
                             ("bs4-lxml", PEER_PYTHON), ("html2text", PEER_PYTHON)):
            result = run(python, path, tool)
            print(f"{tool:<18}{result['seconds'] * 1e3:>10.1f}"
                  f"{len(article) / result['seconds'] / 1e6:>10.1f}{result['peak_mib']:>10.1f}"
                  f"{result['words']:>10}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
