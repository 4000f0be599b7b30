"""Faults of the document tree on untagged PDFs, counted per file from `to_json()`.

- cut: a leaf text node ending in a letter followed by one starting in lower case (a sentence cut
  between two nodes);
- hyphen: a word broken at a line end left broken in a node ("com- pile"), or a soft hyphen shown;
- marker: a list item, or any leaf, holding nothing but an item's marker ("•", "1.", "(a)", "[1]");
- spaced: a node holding a run of four or more single letters ("R e c o rd");
- unmarked: a list item starting with no marker (a bullet or dash, a number, letter or Roman
  numeral closed by "." or ")", a label in parentheses, "[n]"): a paragraph taken for an item.

    .venv/bin/python bench/structure_tree_faults.py [--files] [PDF ...]

Without arguments it counts over the shared corpus PDFs. `--files` lists the counts per file.
"""

from __future__ import annotations

import re
import sys
from pathlib import Path

import zirivar

CORPUS = Path(__file__).resolve().parents[2] / "shared" / "corpus"

LEAF_TYPES = {"paragraph", "heading", "list_item", "aligned_line", "block_quote", "code_block"}
HYPHEN_RE = re.compile(r"[^\W\d_]{2}- [a-z]{2}")
SPACED_RE = re.compile(r"(?:^|\s)(?:[^\W\d_] ){3,}[^\W\d_](?:\s|$)")
MARKER_RE = re.compile(
    r"^\s*(?:[\u2013\u2014\u2022\u2023\u25a0\u25a1\u25aa\u25b8\u25b9\u25ba\u25cb\u25cf\u25e6\uf0a7\uf0b7*-]"
    r"|[0-9]{1,3}[.)]|\([0-9a-zA-Z]{1,4}\)|[a-zA-Z][.)]|[ivxIVX]{1,5}[.)]|\[[0-9]{1,3}\])\s*$"
)

# What starts a list item: a bullet or dash (symbol fonts' private-use glyphs too), a label.
ITEM_START_RE = re.compile(
    r"^\s*(?:[\u2013\u2014\u2022\u2023\u25a0\u25a1\u25aa\u25b8\u25b9\u25ba\u25cb\u25cf\u25e6"
    r"\u2212\u00b7\uf000-\uf0ff*-]|(?:[0-9]{1,3}|[a-zA-Z]|[ivxlIVXL]{1,5})[.)](?:\s|$)"
    r"|\([0-9a-zA-Z]{1,4}\)|\[[0-9]{1,3}\])"
)


def leaves(elements):
    for element in elements:
        if element.get("type") in LEAF_TYPES and "text" in element:
            yield element
        if element.get("type") == "aligned_line":
            continue
        yield from leaves(element.get("children", []))


def text_of(element) -> str:
    if element.get("type") == "aligned_line":
        return " ".join(span.get("text", "") for span in element.get("spans", []))
    return element.get("text", "")


def counts(path: Path) -> dict[str, int]:
    doc = zirivar.Document.open(str(path))
    nodes = list(leaves(doc.to_json()["elements"]))
    result = {"cut": 0, "hyphen": 0, "marker": 0, "spaced": 0, "unmarked": 0}
    for before, after in zip(nodes, nodes[1:]):
        first, second = text_of(before).rstrip(), text_of(after).lstrip()
        if before["type"] == "paragraph" and after["type"] == "paragraph" and first and second:
            if first[-1].isalpha() and second[0].islower():
                result["cut"] += 1
    for node in nodes:
        text = text_of(node)
        result["hyphen"] += len(HYPHEN_RE.findall(text)) + text.count("\u00ad")
        result["marker"] += 1 if MARKER_RE.match(text) and node["type"] != "heading" else 0
        result["spaced"] += 1 if SPACED_RE.search(text) else 0
        result["unmarked"] += 1 if node["type"] == "list_item" and not ITEM_START_RE.match(text) else 0
    return result


def main(argv: list[str]) -> int:
    per_file = "--files" in argv
    paths = [Path(arg) for arg in argv if not arg.startswith("--")]
    if not paths:
        paths = sorted(CORPUS.glob("pdf-*/*.pdf"))
    total = {"cut": 0, "hyphen": 0, "marker": 0, "spaced": 0, "unmarked": 0}
    for path in paths:
        try:
            found = counts(path)
        except zirivar.KivoError:
            continue
        for key, value in found.items():
            total[key] += value
        if per_file and any(found.values()):
            print(f"{path.name:50s} " + " ".join(f"{k}={v}" for k, v in found.items()))
    print("total " + " ".join(f"{k}={v}" for k, v in total.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
