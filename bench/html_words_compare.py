"""Compares the words of zirivar's HTML text with BeautifulSoup's get_text() on every file of a folder.

Run by hand with the project's Python (zirivar installed); BeautifulSoup runs in the peers' own
environment, never as a dependency of the library:

    .venv/bin/python bench/html_words_compare.py ../shared/corpus/office-docling/html

For each file it prints the words BeautifulSoup finds that zirivar's text does not hold at all, not
even inside a longer word (lost), and the words of zirivar that are two neighbouring words of
BeautifulSoup run together where BeautifulSoup's own unseparated text keeps them apart (glued).
get_text(' ') separates every text node, so "word<b>.</b>" counts as glued only by that second test.
"""

import collections
import json
import subprocess
import sys
from pathlib import Path

import zirivar
from peers import BS4_PAGES, PEER_PYTHON

PEER_SCRIPT = BS4_PAGES + r"""    out[path] = [soup.get_text(' ').split(), soup.get_text()]
print(json.dumps(out))
"""


def main(folder: str) -> int:
    files = sorted(str(p) for p in Path(folder).glob("*.htm*"))
    peer = json.loads(subprocess.run([PEER_PYTHON, "-c", PEER_SCRIPT, *files], check=True,
                                     capture_output=True, text=True).stdout)
    total_lost = total_glued = total_words = 0
    for path in files:
        text = zirivar.Document.open(path).text()
        ours = text.split()
        theirs, plain = peer[path]
        total_words += len(theirs)
        lost = collections.Counter(word for word in theirs if word not in text)
        pairs = {a + b for a, b in zip(theirs, theirs[1:])}
        glued = [word for word in ours if word not in theirs and word in pairs and word not in plain]
        total_lost += sum(lost.values())
        total_glued += len(glued)
        if lost or glued:
            print(f"{Path(path).name}: {len(theirs)} words; lost {sum(lost.values())}: "
                  f"{list(lost)[:8]}; glued {len(glued)}: {glued[:5]}")
    print(f"{len(files)} files, {total_words} BeautifulSoup words, lost {total_lost}, "
          f"glued {total_glued}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
