"""Reading order of the structure tree on untagged PDFs, measured against poppler's pdftotext.

For every page: the words of the tree's leaf nodes (paragraphs, headings, list items, aligned
lines, table cells) in tree order against the words `pdftotext` reads on that page. Both word
lists keep only words present in both; the score is 2 * LCS / (len(a) + len(b)) over those words,
summed over the pages of a file. A second count: leaf nodes holding words on both sides of a
column gutter, a vertical band of white at least GUTTER_PT wide that runs beside at least
MIN_SIDE_WORDS words on each side, found on the page from pdftotext's word boxes.

    .venv/bin/python bench/structure_order_compare.py [PDF ...]

Without arguments it measures the shared multi-column files and a few single-column and tagged
ones. pdftotext (poppler-utils) must be on PATH.
"""

from __future__ import annotations

import html
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

import zirivar

CORPUS = Path(__file__).resolve().parents[2] / "shared" / "corpus"
DEFAULT_FILES = [
    # columns
    "pdf-realworld/tracemonkey.pdf",
    "pdf-pdfplumber/federal-register-2020-17221.pdf",
    "pdf-pdfplumber/issue-982-example.pdf",
    "pdf-pdfplumber/la-precinct-bulletin-2014-p1.pdf",
    "pdf-pdfplumber/issue-848.pdf",
    # single column
    "pdf-pdfplumber/issue-33-lorem-ipsum.pdf",
    "pdf-pdfplumber/scotus-transcript-p1.pdf",
    "pdf-pdfplumber/2023-06-20-PV.pdf",
    # tagged
    "pdf-pdfplumber/word365_structure.pdf",
    "pdf-pdfplumber/pdf_structure.pdf",
]

GUTTER_PT = 6.0
MIN_SIDE_WORDS = 10
MIN_GUTTER_HEIGHT = 0.08  # of the page height

WORD_RE = re.compile(r"<word xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"([\d.]+)\" yMax=\"([\d.]+)\">(.*?)</word>")
PAGE_RE = re.compile(r"<page width=\"([\d.]+)\" height=\"([\d.]+)\">(.*?)</page>", re.S)


def norm(word: str) -> str:
    word = unicodedata.normalize("NFKC", word).lower()
    return word.strip(".,;:!?()[]{}\"'`*\u2217\u2019\u201c\u201d")


def words_of(text: str) -> list[str]:
    return [w for w in (norm(part) for part in text.split()) if w]


def poppler_pages(path: Path) -> list[dict]:
    out = subprocess.run(["pdftotext", "-bbox", str(path), "-"], capture_output=True, text=True).stdout
    pages = []
    for match in PAGE_RE.finditer(out):
        width, height = float(match.group(1)), float(match.group(2))
        boxes = []
        for w in WORD_RE.finditer(match.group(3)):
            x0, y0, x1, y1 = (float(w.group(i)) for i in range(1, 5))
            boxes.append((x0 / width, y0 / height, x1 / width, y1 / height, norm(html.unescape(w.group(5)))))
        pages.append({"width": width, "height": height, "boxes": boxes})
    return pages


def poppler_page_words(path: Path, count: int) -> list[list[str]]:
    out = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True).stdout
    pages = out.split("\f")
    return [words_of(pages[idx]) if idx < len(pages) else [] for idx in range(count)]


def leaves(elements):
    for element in elements:
        kind = element.get("type")
        if "children" in element:
            yield from leaves(element["children"])
        elif kind == "table":
            if element.get("cells"):
                for cell in element["cells"]:
                    yield {**cell, "page": element["page"]}
            else:
                rows = [element.get("headers", [])] + element.get("data", [])
                yield {"page": element["page"], "bbox": element["bbox"], "type": "table",
                       "text": " ".join(c or "" for row in rows for c in row)}
        elif "spans" in element:
            yield {**element, "text": " ".join(s["text"] for s in element["spans"])}
        elif "text" in element:
            yield element


def lcs_len(a: list[str], b: list[str]) -> int:
    """Bit-parallel LCS length (one big-integer step per word of a)."""
    if not a or not b:
        return 0
    masks: dict[str, int] = {}
    for idx, word in enumerate(b):
        masks[word] = masks.get(word, 0) | (1 << idx)
    full = (1 << len(b)) - 1
    row = full
    for word in a:
        match = masks.get(word, 0)
        keep = row & match
        row = ((row + keep) | (row - keep)) & full
    return len(b) - bin(row).count("1")


def gutters(boxes) -> list[tuple[float, float, float]]:
    """(x, top, bottom) of vertical white bands with enough words on both sides."""
    found = []
    if not boxes:
        return found
    half = GUTTER_PT / 2 / 612.0
    for step in range(15, 86):
        x = step / 100.0
        crossing = sorted((b[1], b[3]) for b in boxes if b[0] < x + half and b[2] > x - half)
        # stretches of y with no crossing word
        edges = [0.0]
        for top, bottom in crossing:
            edges.extend([top, bottom])
        edges.append(1.0)
        cursor = 0.0
        stretches = []
        for top, bottom in crossing:
            if top > cursor:
                stretches.append((cursor, top))
            cursor = max(cursor, bottom)
        stretches.append((cursor, 1.0))
        for top, bottom in stretches:
            if bottom - top < MIN_GUTTER_HEIGHT:
                continue
            inside = [b for b in boxes if b[1] >= top and b[3] <= bottom]
            left = sum(1 for b in inside if b[2] <= x)
            right = sum(1 for b in inside if b[0] >= x)
            if left >= MIN_SIDE_WORDS and right >= MIN_SIDE_WORDS:
                found.append((x, top, bottom))
    return found


def spans_gutter(leaf, boxes, page_gutters) -> bool:
    bb = leaf["bbox"]
    x0, y0, x1, y1 = bb["x"] - 0.002, bb["y"] - 0.002, bb["x"] + bb["w"] + 0.002, bb["y"] + bb["h"] + 0.002
    own = set(words_of(leaf.get("text", "")))
    inside = [b for b in boxes if b[4] in own and x0 <= (b[0] + b[2]) / 2 <= x1 and y0 <= (b[1] + b[3]) / 2 <= y1]
    for x, top, bottom in page_gutters:
        if not (x0 < x < x1):
            continue
        near = [b for b in inside if b[1] >= top and b[3] <= bottom]
        if any(b[2] <= x for b in near) and any(b[0] >= x for b in near):
            return True
    return False


def measure(path: Path) -> dict:
    doc = zirivar.Document.open(str(path))
    tree = doc.to_json()
    pages = poppler_pages(path)
    reference = poppler_page_words(path, len(pages))
    by_page: dict[int, list] = {}
    for leaf in leaves(tree["elements"]):
        by_page.setdefault(leaf["page"], []).append(leaf)
    lcs_total = 0.0
    norm_total = 0.0
    worst = []
    two_column = 0
    leaf_count = 0
    one_line_paragraphs = 0
    paragraphs = 0
    for page_idx, page in enumerate(pages):
        page_leaves = by_page.get(page_idx, [])
        ours = [w for leaf in page_leaves for w in words_of(leaf.get("text", ""))]
        theirs = reference[page_idx]
        shared = set(ours) & set(theirs)
        a = [w for w in ours if w in shared]
        b = [w for w in theirs if w in shared]
        if a and b:
            common = lcs_len(a, b)
            lcs_total += 2 * common
            norm_total += len(a) + len(b)
            worst.append((2 * common / (len(a) + len(b)), page_idx))
        page_gutters = gutters(page["boxes"])
        for leaf in page_leaves:
            leaf_count += 1
            if page_gutters and spans_gutter(leaf, page["boxes"], page_gutters):
                two_column += 1
            if leaf.get("type") == "paragraph":
                paragraphs += 1
                if leaf["bbox"]["h"] < 0.02:
                    one_line_paragraphs += 1
    worst.sort()
    return {
        "score": lcs_total / norm_total if norm_total else float("nan"),
        "worst": worst[:3],
        "two_column": two_column,
        "leaves": leaf_count,
        "paragraphs": paragraphs,
        "one_line": one_line_paragraphs,
        "headings": sum(1 for e in tree["elements"] if e.get("type") == "heading"),
    }


def main(argv: list[str]) -> int:
    files = [Path(a) for a in argv] or [CORPUS / f for f in DEFAULT_FILES]
    print(f"{'file':45} {'order':>6} {'2-col':>6} {'leaves':>6} {'paras':>6} {'1-line':>6} {'heads':>5}  worst pages")
    for path in files:
        if not path.exists():
            continue
        try:
            r = measure(path)
        except zirivar.KivoError as error:
            print(f"{path.name:45} error: {error}")
            continue
        worst = " ".join(f"p{p}:{s:.2f}" for s, p in r["worst"])
        print(f"{path.name:45} {r['score']:6.3f} {r['two_column']:6d} {r['leaves']:6d} {r['paragraphs']:6d}"
              f" {r['one_line']:6d} {r['headings']:5d}  {worst}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
