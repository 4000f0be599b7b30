"""Links and word order of zirivar's HTML reading next to BeautifulSoup's, file by file.

Run by hand with the project's Python (zirivar installed); BeautifulSoup runs in the peers' own
environment, never as a dependency of the library:

    .venv/bin/python bench/html_corpus_compare.py ../shared/corpus/office-docling/html

Links: BeautifulSoup's `a[href]` whose text is not blank, against zirivar's links(); a link counts
as matched when a link of zirivar has the same URL and the same anchor text (white space
collapsed), each of zirivar's links matching at most one.

Word order: both texts are cut into word tokens (runs of letters, digits and underscores). Common
is the multiset intersection of the two token lists; in order is the size of the matching blocks
that difflib finds between the two sequences (zirivar's tokens in BeautifulSoup's order); moved is
common minus in order.
"""

import collections
import difflib
import json
import re
import subprocess
import sys
from pathlib import Path

import zirivar
from peers import BS4_PAGES, PEER_PYTHON

PEER_SCRIPT = BS4_PAGES + r"""    links = []
    for a in soup.select('a[href]'):
        text = ' '.join(a.get_text().split())
        if text:
            links.append([a['href'], text])
    out[path] = {'text': soup.get_text(' '), 'links': links}
print(json.dumps(out))
"""

WORD = re.compile(r"\w+")


def words(text):
    return WORD.findall(text)


def compare_words(theirs, ours):
    common = sum((collections.Counter(theirs) & collections.Counter(ours)).values())
    matcher = difflib.SequenceMatcher(None, theirs, ours, autojunk=False)
    in_order = sum(block.size for block in matcher.get_matching_blocks())
    return common, in_order


def compare_links(theirs, ours):
    available = collections.Counter((link["url"], " ".join(link["text"].split())) for link in ours)
    matched = 0
    for url, text in theirs:
        if available[(url, text)] > 0:
            available[(url, text)] -= 1
            matched += 1
    return matched


def main(folder: str) -> int:
    files = sorted(str(p) for p in Path(folder).glob("*.htm*"))
    peer = json.loads(subprocess.run([PEER_PYTHON, "-c", PEER_SCRIPT, *files], check=True,
                                     capture_output=True, text=True).stdout)
    totals = collections.Counter()
    print(f"{'file':40} {'bs links':>8} {'ours':>5} {'match':>5} {'bs words':>8} "
          f"{'common':>6} {'inorder':>7} {'moved':>5}")
    for path in files:
        doc = zirivar.Document.open(path)
        theirs_words = words(peer[path]["text"])
        common, in_order = compare_words(theirs_words, words(doc.text()))
        ours_links = doc.links()
        theirs_links = peer[path]["links"]
        matched = compare_links(theirs_links, ours_links)
        row = {"bs_links": len(theirs_links), "links": len(ours_links), "matched": matched,
               "bs_words": len(theirs_words), "common": common, "in_order": in_order,
               "moved": common - in_order}
        totals.update(row)
        print(f"{Path(path).name:40} {row['bs_links']:8} {row['links']:5} {row['matched']:5} "
              f"{row['bs_words']:8} {row['common']:6} {row['in_order']:7} {row['moved']:5}")
    print(f"{len(files)} files: links {totals['links']} found, {totals['matched']} of "
          f"{totals['bs_links']} BeautifulSoup links matched (url and text); words "
          f"{totals['common']} of {totals['bs_words']} common, {totals['in_order']} in order, "
          f"{totals['moved']} moved")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
